#pragma once

// Ready for input, seen from outside the program: a program is started on an X server of the
// benchmark's own, its main thread's processor time is sampled every millisecond, and it is ready
// at the last moment its main thread was busy before a quiet spell of 300 ms, with a window of its
// own shown and no window of another process (the loading display) left up. A loading display in
// its closing pause may still be up at that moment: the run ends when it has gone.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

namespace bench {

// An Xvfb server on a free display number, for as long as the object lives.
class VirtualScreen {
public:
    VirtualScreen();
    ~VirtualScreen();
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    bool ok() const { return !m_display.isEmpty(); }
    QString error() const { return m_error; }
    QString display() const { return m_display; } // ":N"

private:
    qint64 m_pid = 0;
    QString m_display;
    QString m_error;
};

struct Launch {
    QString program;
    QStringList arguments;
    QString workingDirectory;
    QProcessEnvironment environment; // DISPLAY and the platform plugin are set by the probe
};

struct ReadyRun {
    double ms = -1;       // from the process start; negative when the run failed
    double peakMb = 0;    // VmHWM at ready
    QString failure;
};

class ReadyProbe {
public:
    explicit ReadyProbe(const VirtualScreen& screen);
    ~ReadyProbe();
    ReadyProbe(const ReadyProbe&) = delete;
    ReadyProbe& operator=(const ReadyProbe&) = delete;

    bool ok() const;
    QString error() const { return m_error; }

    // Starts the program, waits until it is ready (at most 30 s), then ends it and waits for
    // every window it and its helpers showed to go.
    ReadyRun run(const Launch& launch);

    static constexpr int QuietMs = 300;

private:
    struct Windows;
    std::unique_ptr<Windows> m_windows;
    QString m_display;
    QString m_error;
};

} // namespace bench
