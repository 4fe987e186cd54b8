#pragma once

#include <QString>

// What the wait window shows from tick to tick: the gauge, the animation frame, the text and the
// timer interval. The form applies it; a test drives it without waiting for the timer.
class GageAnimation {
public:
    static constexpr int FrameCount = 8;
    static constexpr int StartPicture = 0; // the picture shown before the first tick
    static constexpr int FirstInterval = 500;

    static QString pleaseWaitText();
    static QString loadingText();

    // One timer event. Returns the interval the timer runs at from now on (0: stopped). Once
    // stopped, or after close(), nothing changes any more.
    int tick();
    // The closing step: the timer stops and the gauge is full.
    void close();

    int counter() const { return m_counter; }
    int percent() const { return m_percent; }
    int frame() const { return m_frame; }
    QString label() const { return m_label; }
    int interval() const { return m_interval; }

private:
    qint16 m_counter = 0;
    int m_percent = 0;
    int m_frame = StartPicture;
    QString m_label = pleaseWaitText();
    int m_interval = FirstInterval;
};
