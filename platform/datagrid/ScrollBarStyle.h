#pragma once

#include <QProxyStyle>

class QScrollBar;

namespace platform {

// The look of a grid's scroll bars: the application's style, with a thumb that stands out from
// its track (a contrast of at least 3 to 1 in any palette). The style's own thumb is a shade of
// the track's colour and all but vanishes on a light grid.
class ScrollBarStyle : public QProxyStyle {
    Q_OBJECT
public:
    ScrollBarStyle();

    // Gives the bar this look; the style lives as long as the bar.
    static void apply(QScrollBar* bar);

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

    // Where a part of the bar (its thumb, the track above or below it) lies, in the bar's pixels.
    static QRect partRect(const QScrollBar* bar, SubControl part);

    // The track's and the thumb's colours in a palette.
    static QColor trackColor(const QPalette& palette);
    static QColor thumbColor(const QPalette& palette);
};

// The contrast ratio of two colours by their relative luminance, from 1 (the same) to 21.
double contrastRatio(const QColor& a, const QColor& b);

} // namespace platform
