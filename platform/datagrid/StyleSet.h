#pragma once

#include <QFont>
#include <QPixmap>
#include <QString>

#include <optional>

namespace platform {

// A named look that a grid applies to whole rows or single cells. Every part is optional: what a
// set leaves out comes from the row's set, then from the grid itself. Colours are stored values
// (0x00BBGGRR, or a system colour with the high bit set). A change shows at the next repaint.
struct StyleSet {
    QString name;
    std::optional<quint32> backColor;
    std::optional<quint32> foreColor;
    std::optional<QFont> font;
    QPixmap picture;
};

} // namespace platform
