#include "waitpane/WaitFrames.h"

#include "waitpane/GageAnimation.h"

#include <QPainter>
#include <QtMath>

namespace WaitFrames {

namespace {

// The 16 standard colours, in their usual order.
const QList<QRgb>& standardColours()
{
    static const QList<QRgb> colours{
        qRgb(0x00, 0x00, 0x00), qRgb(0x80, 0x00, 0x00), qRgb(0x00, 0x80, 0x00), qRgb(0x80, 0x80, 0x00),
        qRgb(0x00, 0x00, 0x80), qRgb(0x80, 0x00, 0x80), qRgb(0x00, 0x80, 0x80), qRgb(0xC0, 0xC0, 0xC0),
        qRgb(0x80, 0x80, 0x80), qRgb(0xFF, 0x00, 0x00), qRgb(0x00, 0xFF, 0x00), qRgb(0xFF, 0xFF, 0x00),
        qRgb(0x00, 0x00, 0xFF), qRgb(0xFF, 0x00, 0xFF), qRgb(0x00, 0xFF, 0xFF), qRgb(0xFF, 0xFF, 0xFF),
    };
    return colours;
}

const QColor Black(0x00, 0x00, 0x00);
const QColor Navy(0x00, 0x00, 0x80);
const QColor Teal(0x00, 0x80, 0x80);
const QColor Silver(0xC0, 0xC0, 0xC0);
const QColor Grey(0x80, 0x80, 0x80);
const QColor Lime(0x00, 0xFF, 0x00);
const QColor Yellow(0xFF, 0xFF, 0x00);
const QColor Blue(0x00, 0x00, 0xFF);
const QColor Aqua(0x00, 0xFF, 0xFF);
const QColor White(0xFF, 0xFF, 0xFF);

// A filled box with a 3-D edge: light top-left, dark bottom-right, black outline.
void raisedBox(QPainter& p, const QRect& r, const QColor& face)
{
    p.fillRect(r, Black);
    const QRect inner = r.adjusted(1, 1, -1, -1);
    p.fillRect(inner, face);
    p.fillRect(QRect(inner.left(), inner.top(), inner.width(), 1), White);
    p.fillRect(QRect(inner.left(), inner.top(), 1, inner.height()), White);
    p.fillRect(QRect(inner.left(), inner.bottom(), inner.width(), 1), Grey);
    p.fillRect(QRect(inner.right(), inner.top(), 1, inner.height()), Grey);
}

// A round light of 4 x 4 pixels with its corners left out.
void light(QPainter& p, QPoint topLeft, const QColor& colour)
{
    p.fillRect(QRect(topLeft + QPoint(1, 0), QSize(2, 4)), colour);
    p.fillRect(QRect(topLeft + QPoint(0, 1), QSize(4, 2)), colour);
}

void drawMonitor(QPainter& p)
{
    p.fillRect(QRect(0, 0, Size, Size), White);
    raisedBox(p, QRect(2, 2, 44, 35), Silver); // cabinet
    p.fillRect(QRect(6, 5, 36, 28), Grey); // recessed screen edge
    p.fillRect(QRect(7, 6, 34, 26), Black);
    p.fillRect(QRect(8, 7, 32, 24), Navy); // screen, its middle at (24, 19)
    p.fillRect(QRect(39, 34, 2, 1), Lime); // power light
    p.fillRect(QRect(19, 37, 10, 3), Grey); // neck
    raisedBox(p, QRect(11, 40, 26, 5), Silver); // foot
}

// The ring of lights on the screen; `head` (1..8) is the brightest, the two before it trail
// off; 0 shows the ring at rest with the initial in the middle.
void drawRing(QPainter& p, int head)
{
    const QPointF centre(24.0, 19.0); // middle of the screen
    constexpr double radius = 8.0;
    for (int i = 1; i <= GageAnimation::FrameCount; ++i) {
        const double angle = qDegreesToRadians(-90.0 + (i - 1) * 360.0 / GageAnimation::FrameCount);
        const QPoint at(qRound(centre.x() + radius * qCos(angle) - 2), qRound(centre.y() + radius * qSin(angle) - 2));
        const int behind = head == 0 ? -1 : (head - i + GageAnimation::FrameCount) % GageAnimation::FrameCount;
        const QColor colour = behind == 0 ? White : behind == 1 ? Aqua : behind == 2 ? Teal : Blue;
        light(p, at, colour);
    }
    if (head == 0) {
        // A "V" in the middle of the ring, two pixels thick, narrowing row by row.
        const int left[] = {20, 20, 21, 21, 22, 23, 23};
        for (int row = 0; row < 7; ++row) {
            const int x = left[row];
            const int width = Size - 2 * x; // mirrored about the middle of the screen
            p.fillRect(QRect(x, 16 + row, 2, 1), Yellow);
            p.fillRect(QRect(x + width - 2, 16 + row, 2, 1), Yellow);
        }
    }
}

} // namespace

QImage frame(int index)
{
    QImage image(Size, Size, QImage::Format_RGB32);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        drawMonitor(p);
        drawRing(p, qBound(0, index, int(GageAnimation::FrameCount)));
    }
    // Every pixel is one of the standard colours, so the conversion is exact.
    return image.convertToFormat(QImage::Format_Indexed8, standardColours(), Qt::ThresholdDither | Qt::AvoidDither);
}

} // namespace WaitFrames
