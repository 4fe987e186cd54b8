#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace core {

// The engine's replies as the program reads them, and the one query whose reply it reads most.

// The lines of an engine reply as the program walks them: each line is the text before the next
// line feed; the walk ends at the first line "Done" or where no further line feed follows.
QStringList ReplyLines(const QString& reply);

// Calls `each` with every line of that walk, without copying the lines.
template <class Each>
void forEachReplyLine(const QString& reply, Each each)
{
    const QStringView text(reply);
    qsizetype at = 0;
    for (;;) {
        const qsizetype end = text.indexOf(u'\n', at);
        if (end < 0)
            return;
        const QStringView line = text.sliced(at, end - at);
        if (line == QLatin1String("Done"))
            return;
        each(line);
        at = end + 1;
    }
}

// Fields 1 and 2 of one reply line as TabField reads them, without copying the line: blanks at
// both ends do not count, a run of TABs is one separator.
void leadingFields(QStringView line, QStringView* first, QStringView* second);

// Item lines are asked from the engine in pages of this many items.
inline constexpr int ItemPage = 500;

// "BEviewItemsByIndexGet NAME  N": the state query of one item (two blanks before the number).
QString ItemStateCommand(const QString& controlName, qint16 item);
// The state of an item reply: field 2 as a whole number. False when the field is not a number
// (the reply is then not an item line).
bool ReadItemState(const QString& reply, qint16* state);

} // namespace core
