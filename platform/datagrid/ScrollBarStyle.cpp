#include "platform/datagrid/ScrollBarStyle.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionSlider>

#include <cmath>

namespace platform {

namespace {

constexpr double ThumbContrast = 3.0;

double luminance(const QColor& colour)
{
    const auto linear = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

ScrollBarStyle::ScrollBarStyle() : QProxyStyle(QApplication::style() ? QApplication::style()->name() : QString()) {}

void ScrollBarStyle::apply(QScrollBar* bar)
{
    if (!bar)
        return;
    auto* style = new ScrollBarStyle;
    style->setParent(bar);
    bar->setStyle(style);
}

QRect ScrollBarStyle::partRect(const QScrollBar* bar, SubControl part)
{
    if (!bar)
        return {};
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = SC_All;
    option.orientation = bar->orientation();
    if (bar->orientation() == Qt::Horizontal)
        option.state |= State_Horizontal;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    return bar->style()->subControlRect(CC_ScrollBar, &option, part, bar);
}

QColor ScrollBarStyle::trackColor(const QPalette& palette)
{
    return palette.color(QPalette::Button);
}

QColor ScrollBarStyle::thumbColor(const QPalette& palette)
{
    // The palette's shadow side of a button face, taken further from the track until it stands
    // out: darker on a light track, lighter on a dark one.
    const QColor track = trackColor(palette);
    const bool lightTrack = luminance(track) > 0.18;
    QColor thumb = palette.color(QPalette::Dark);
    for (int step = 0; step < 40 && contrastRatio(thumb, track) < ThumbContrast; ++step)
        thumb = lightTrack ? thumb.darker(108) : thumb.lighter(112);
    if (contrastRatio(thumb, track) < ThumbContrast)
        thumb = lightTrack ? QColor(Qt::black) : QColor(Qt::white);
    return thumb;
}

void ScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                        const QWidget* widget) const
{
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar || !(bar->state & State_Enabled) || bar->maximum <= bar->minimum)
        return;
    // Over the style's own: an even track between the arrow buttons and a raised thumb on it.
    const QRect groove = subControlRect(CC_ScrollBar, bar, SC_ScrollBarGroove, widget);
    const QRect thumb = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
    if (!groove.isValid() || !thumb.isValid())
        return;
    painter->save();
    painter->fillRect(groove, trackColor(bar->palette));
    QColor face = thumbColor(bar->palette);
    if ((bar->state & State_Sunken) && (bar->activeSubControls & SC_ScrollBarSlider))
        face = face.darker(115);
    painter->fillRect(thumb, face);
    // A one-pixel bevel: light on the top left, dark on the bottom right.
    const QRect edge = thumb.adjusted(0, 0, -1, -1);
    painter->setPen(face.lighter(135));
    painter->drawLine(edge.topLeft(), edge.topRight());
    painter->drawLine(edge.topLeft(), edge.bottomLeft());
    painter->setPen(face.darker(160));
    painter->drawLine(edge.bottomLeft(), edge.bottomRight());
    painter->drawLine(edge.topRight(), edge.bottomRight());
    painter->restore();
}

} // namespace platform
