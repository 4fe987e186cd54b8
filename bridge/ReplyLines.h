// An engine reply split into its non-empty lines, with a cursor and the
// TAB-separated fields of the current line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CReplyLines {
public:
    explicit CReplyLines(const std::string& text = {});

    void SetText(const std::string& text);
    bool MoveFirst();
    bool MoveNext();
    // Removes the current line; true when a line still stands at the cursor.
    bool RemoveCurrent();
    // "" for an index out of range.
    std::string GetLine(std::int32_t index) const;
    std::string GetCurrentLine() const;
    std::int32_t GetColumnCount();
    std::string GetField(std::int16_t n);
    // The lines, less a last line "TRUEDone" or "FALSEDone".
    std::int32_t GetDataLineCount() const;
    void InvalidateColumnCount() { m_columnCount = -1; }
    // Whether the text set last held a closing line ("Done", "TRUEDone" or "FALSEDone", the
    // whole line): a reply without one was cut. Removing lines does not change it.
    bool HadClosingLine() const { return m_closed; }

    std::int32_t GetLineCount() const { return std::int32_t(m_lines.size()); }
    std::int32_t GetCursor() const { return m_cursor; }

private:
    std::vector<std::string> m_lines;
    std::int32_t m_columnCount = -1;
    std::int32_t m_cursor = -1;
    bool m_closed = false;
};
