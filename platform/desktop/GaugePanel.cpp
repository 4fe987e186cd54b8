#include "platform/desktop/GaugePanel.h"

#include <QPainter>

namespace platform {

namespace {

const QColor BevelLight(0xFF, 0xFF, 0xFF);
const QColor BevelDark(0x80, 0x80, 0x80);
constexpr int BorderWidth = 2; // panel face between the outer bevel and the well

// One-pixel bevel around `r`: raised draws light top-left and dark bottom-right.
void drawBevel(QPainter& painter, const QRect& r, bool raised)
{
    painter.setPen(raised ? BevelLight : BevelDark);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(raised ? BevelDark : BevelLight);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

} // namespace

GaugePanel::GaugePanel(QWidget* parent) : QWidget(parent) {}

void GaugePanel::setCaption(const QString& caption)
{
    m_caption = caption;
    update();
}

void GaugePanel::setFloodType(FloodType type)
{
    m_floodType = type;
    update();
}

void GaugePanel::setFloodPercent(int percent)
{
    m_percent = qBound(0, percent, 100);
    update();
}

void GaugePanel::setFloodColor(const QColor& color)
{
    m_floodColor = color;
    update();
}

void GaugePanel::setFloodShowPercent(bool show)
{
    m_showPercent = show;
    update();
}

void GaugePanel::setBackColor(const QColor& color)
{
    m_backColor = color;
    update();
}

QString GaugePanel::text() const
{
    if (m_floodType != FloodType::None && m_showPercent)
        return QStringLiteral("%1%").arg(m_percent);
    return m_floodType == FloodType::None ? m_caption : QString();
}

QSize GaugePanel::sizeHint() const { return QSize(100, 24); }

void GaugePanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect outer = rect();
    painter.fillRect(outer, m_backColor);
    drawBevel(painter, outer, true);

    const int inset = 1 + BorderWidth;
    const QRect bevel = outer.adjusted(inset, inset, -inset, -inset);
    const QRect well = bevel.adjusted(1, 1, -1, -1);
    if (m_floodType != FloodType::None)
        drawBevel(painter, bevel, false);

    QRect flooded;
    if (m_floodType == FloodType::Horizontal) {
        flooded = well;
        flooded.setWidth(well.width() * m_percent / 100);
    } else if (m_floodType == FloodType::Vertical) {
        const int height = well.height() * m_percent / 100;
        flooded = QRect(well.left(), well.bottom() - height + 1, well.width(), height);
    }
    if (!flooded.isEmpty())
        painter.fillRect(flooded, m_floodColor);

    const QString shown = text();
    if (shown.isEmpty())
        return;
    const QRect textArea = m_floodType == FloodType::None ? bevel : well;
    // A narrow upright gauge still shows "100%" whole: the text shrinks until it fits.
    QFont textFont = font();
    while (textFont.pointSizeF() > 5 && QFontMetrics(textFont).horizontalAdvance(shown) > textArea.width() - 2)
        textFont.setPointSizeF(textFont.pointSizeF() - 0.5);
    painter.setFont(textFont);
    // The text reads in the panel's text colour over the open part of the well and in white
    // over the flooded part.
    QRegion open(textArea);
    open -= QRegion(flooded);
    painter.setClipRegion(open);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(textArea, Qt::AlignCenter, shown);
    if (!flooded.isEmpty()) {
        painter.setClipRect(flooded);
        painter.setPen(Qt::white);
        painter.drawText(textArea, Qt::AlignCenter, shown);
    }
}

} // namespace platform
