#pragma once

#include "waitpane/GageAnimation.h"

#include <QPixmap>
#include <QWidget>

#include <array>

class QLabel;
class QTimer;
namespace platform {
class GaugePanel;
}

// The wait window: an animation, a vertical percentage gauge and a changing text, driven by
// Timer1. Closing it shows the gauge full for a moment before it goes.
class Form_Gage : public QWidget {
    Q_OBJECT
public:
    explicit Form_Gage(QWidget* parent = nullptr);

    static constexpr int ClosingPauseMs = 400;

    const GageAnimation& animation() const { return m_animation; }
    int shownFrame() const { return m_shownFrame; }
    QLabel* pictureDisplay() const { return m_pictureDisplay; }
    platform::GaugePanel* ssPanel1() const { return m_ssPanel1; }
    QLabel* labelLoading() const { return m_labelLoading; }
    QTimer* timer1() const { return m_timer1; }
    bool isClosing() const { return m_closing; }

public slots:
    void Timer1_Timer();

signals:
    // The closing step is over and the form is gone.
    void unloaded();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_QueryUnload();
    void bringToFront();
    void showFrame(int frame);

    GageAnimation m_animation;
    std::array<QPixmap, GageAnimation::FrameCount + 1> m_frames; // [0]: the starting picture
    int m_shownFrame = GageAnimation::StartPicture;
    QLabel* m_pictureDisplay = nullptr;
    platform::GaugePanel* m_ssPanel1 = nullptr;
    QLabel* m_labelLoading = nullptr;
    QTimer* m_timer1 = nullptr;
    bool m_closing = false;
    bool m_unloaded = false;
};
