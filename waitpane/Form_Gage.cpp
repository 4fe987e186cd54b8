#include "waitpane/Form_Gage.h"

#include "platform/desktop/FormMetrics.h"
#include "platform/desktop/GaugePanel.h"
#include "waitpane/WaitFrames.h"

#include <QCloseEvent>
#include <QLabel>
#include <QTimer>

using platform::storedColor;
using platform::twipsRect;

namespace {

QFont sansSerif(bool bold)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    font.setBold(bold);
    return font;
}

void setBackground(QWidget* widget, quint32 colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, storedColor(colour));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

Form_Gage::Form_Gage(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Form_Gage"));
    setBackground(this, 0x00FFFFFF);
    const QRect place = twipsRect(210, 2910, 2205, 2940, this);
    move(place.topLeft());
    setFixedSize(place.size());

    for (int i = 0; i <= GageAnimation::FrameCount; ++i)
        m_frames[i] = QPixmap::fromImage(WaitFrames::frame(i));

    m_pictureDisplay = new QLabel(this);
    m_pictureDisplay->setObjectName(QStringLiteral("Picture_Display"));
    m_pictureDisplay->setGeometry(twipsRect(240, 240, 735, 735, this));
    m_pictureDisplay->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    showFrame(GageAnimation::StartPicture);

    m_ssPanel1 = new platform::GaugePanel(this);
    m_ssPanel1->setObjectName(QStringLiteral("SSPanel1"));
    m_ssPanel1->setGeometry(twipsRect(1320, 240, 495, 1815, this));
    m_ssPanel1->setBackColor(storedColor(0x00C0C0C0));
    m_ssPanel1->setFont(sansSerif(true));
    m_ssPanel1->setFloodType(platform::GaugePanel::FloodType::Vertical);
    m_ssPanel1->setFloodPercent(m_animation.percent());

    m_labelLoading = new QLabel(m_animation.label(), this);
    m_labelLoading->setObjectName(QStringLiteral("Label_Loading"));
    m_labelLoading->setGeometry(twipsRect(240, 2160, 1335, 255, this));
    m_labelLoading->setFont(sansSerif(false));
    setBackground(m_labelLoading, 0x00C0C0C0);

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    connect(m_timer1, &QTimer::timeout, this, &Form_Gage::Timer1_Timer);
    m_timer1->start(GageAnimation::FirstInterval);
}

void Form_Gage::Timer1_Timer()
{
    bringToFront();
    const int interval = m_animation.tick();
    m_ssPanel1->setFloodPercent(m_animation.percent());
    if (interval == 0)
        m_timer1->stop();
    m_timer1->setInterval(interval);
    showFrame(m_animation.frame());
    m_labelLoading->setText(m_animation.label());
}

void Form_Gage::Form_QueryUnload()
{
    bringToFront();
    m_timer1->stop();
    m_timer1->setInterval(0);
    m_animation.close();
    m_ssPanel1->setFloodPercent(m_animation.percent());
    repaint();
}

void Form_Gage::closeEvent(QCloseEvent* event)
{
    if (m_unloaded) {
        event->accept();
        return;
    }
    event->ignore();
    if (m_closing)
        return; // already showing the full gauge
    m_closing = true;
    Form_QueryUnload();
    // The full gauge stays up for a moment; the event loop keeps running so the window still
    // paints if it is uncovered meanwhile.
    QTimer::singleShot(ClosingPauseMs, this, [this] {
        m_unloaded = true;
        close();
        emit unloaded();
    });
}

void Form_Gage::bringToFront()
{
    // Keeps the wait window above the main program's windows while they come up.
    if (isVisible())
        raise();
}

void Form_Gage::showFrame(int frame)
{
    m_shownFrame = frame;
    m_pictureDisplay->setPixmap(m_frames[frame]);
}
