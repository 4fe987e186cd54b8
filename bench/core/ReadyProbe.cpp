#include "bench/core/ReadyProbe.h"

#include <QFile>
#include <QProcess>

#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <map>

extern char** environ;

namespace bench {

namespace {

constexpr qint64 Millisecond = 1000000;
// A millisecond in which the main thread ran this long is busy; a wake-up that finds nothing to
// do takes a few microseconds.
constexpr qint64 BusyNs = 50000;
constexpr qint64 RunLimitNs = 30000 * Millisecond;

qint64 monotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void sleepUntil(qint64 ns)
{
    timespec t{};
    t.tv_sec = time_t(ns / 1000000000);
    t.tv_nsec = long(ns % 1000000000);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

// Processor time of the main thread so far (the first field of its schedstat), or -1 once the
// process has gone.
qint64 mainThreadNs(int fd)
{
    char buf[128];
    const ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
    if (n <= 0)
        return -1;
    buf[n] = 0;
    return std::strtoll(buf, nullptr, 10);
}

double peakResidentMb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& row : status.readAll().split('\n')) {
        if (row.startsWith("VmHWM:"))
            return row.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

} // namespace

VirtualScreen::VirtualScreen()
{
    int fds[2];
    if (pipe(fds) != 0) {
        m_error = QStringLiteral("no pipe for the X server");
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset",
                          nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        m_error = QStringLiteral("Xvfb cannot be started (Debian package xvfb)");
        return;
    }
    m_pid = pid;
    // The server writes its display number when it accepts connections.
    QByteArray number;
    pollfd p{fds[0], POLLIN, 0};
    while (!number.endsWith('\n') && poll(&p, 1, 10000) > 0) {
        char c = 0;
        if (read(fds[0], &c, 1) != 1)
            break;
        number.append(c);
    }
    close(fds[0]);
    if (!number.endsWith('\n')) {
        m_error = QStringLiteral("Xvfb did not start");
        return;
    }
    m_display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
}

VirtualScreen::~VirtualScreen()
{
    if (m_pid <= 0)
        return;
    kill(pid_t(m_pid), SIGTERM);
    waitpid(pid_t(m_pid), nullptr, 0);
}

// The top-level windows shown on the screen and the process each belongs to, followed through
// the root window's structure events.
struct ReadyProbe::Windows {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t pidAtom = 0;
    std::map<xcb_window_t, qint64> shown; // window -> process (0: unknown)

    explicit Windows(const QString& display)
    {
        connection = xcb_connect(display.toLatin1().constData(), nullptr);
        if (xcb_connection_has_error(connection))
            return;
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
        const char name[] = "_NET_WM_PID";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
        if (atom)
            pidAtom = atom->atom;
        free(atom);
        xcb_flush(connection);
    }
    ~Windows() { xcb_disconnect(connection); }

    bool ok() const { return !xcb_connection_has_error(connection) && pidAtom != 0; }

    qint64 processOf(xcb_window_t window)
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        qint64 pid = 0;
        if (reply && xcb_get_property_value_length(reply) == 4)
            pid = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
        free(reply);
        return pid;
    }

    void poll()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            switch (event->response_type & 0x7f) {
            case XCB_MAP_NOTIFY: {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                if (map->event == root)
                    shown[map->window] = processOf(map->window);
                break;
            }
            case XCB_UNMAP_NOTIFY:
                shown.erase(reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window);
                break;
            case XCB_DESTROY_NOTIFY:
                shown.erase(reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window);
                break;
            default:
                break;
            }
            free(event);
        }
    }

    bool shownBy(qint64 pid) const
    {
        for (const auto& [window, owner] : shown) {
            if (owner == pid)
                return true;
        }
        return false;
    }

    bool shownByOthers(qint64 pid) const
    {
        for (const auto& [window, owner] : shown) {
            if (owner != pid)
                return true;
        }
        return false;
    }
};

ReadyProbe::ReadyProbe(const VirtualScreen& screen) : m_display(screen.display())
{
    if (!screen.ok()) {
        m_error = screen.error();
        return;
    }
    m_windows = std::make_unique<Windows>(m_display);
    if (!m_windows->ok())
        m_error = QStringLiteral("cannot watch the windows of X display %1").arg(m_display);
}

ReadyProbe::~ReadyProbe() = default;

bool ReadyProbe::ok() const
{
    return m_windows && m_windows->ok();
}

ReadyRun ReadyProbe::run(const Launch& launch)
{
    ReadyRun result;
    QProcessEnvironment environment = launch.environment;
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess process;
    process.setProgram(launch.program);
    process.setArguments(launch.arguments);
    process.setWorkingDirectory(launch.workingDirectory);
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);

    const qint64 start = monotonicNs();
    process.start();
    if (!process.waitForStarted(10000)) {
        result.failure = QStringLiteral("%1 did not start: %2").arg(launch.program, process.errorString());
        return result;
    }
    const qint64 pid = process.processId();
    const int stat = open(QStringLiteral("/proc/%1/task/%1/schedstat").arg(pid).toLatin1().constData(), O_RDONLY);

    qint64 lastCpu = 0;
    qint64 lastBusy = start;
    qint64 frameShown = 0;
    // The end of the last busy moment before a quiet spell, kept while a loading display is still
    // in its closing pause: when it goes, the frame repaints what it uncovers, and that is not
    // start-up work.
    qint64 quietFrom = 0;
    for (qint64 next = start + Millisecond;; next += Millisecond) {
        sleepUntil(next);
        const qint64 now = monotonicNs();
        if (now > next + Millisecond)
            next = now; // the sampler itself was held up; go on from here
        m_windows->poll();
        const qint64 cpu = stat >= 0 ? mainThreadNs(stat) : -1;
        if (cpu < 0) {
            process.waitForFinished(1000);
            result.failure = QStringLiteral("%1 ended before it was ready (exit status %2)")
                                 .arg(launch.program)
                                 .arg(process.exitCode());
            break;
        }
        const bool othersShown = m_windows->shownByOthers(pid);
        const bool busy = cpu - lastCpu >= BusyNs;
        lastCpu = cpu;
        if (quietFrom && othersShown && busy)
            quietFrom = 0; // the program works on while the display is up
        if (busy && !quietFrom)
            lastBusy = now;
        if (!frameShown && m_windows->shownBy(pid))
            frameShown = now;
        const qint64 ready = std::max(lastBusy, frameShown);
        if (frameShown && !quietFrom && now - ready >= QuietMs * Millisecond)
            quietFrom = ready;
        if (quietFrom && !othersShown) {
            result.ms = double(quietFrom - start) / 1e6;
            result.peakMb = peakResidentMb(pid);
            break;
        }
        if (now - start > RunLimitNs) {
            result.failure = QStringLiteral("%1 was not ready after %2 s (%3)")
                                 .arg(launch.program)
                                 .arg(RunLimitNs / 1000000000)
                                 .arg(frameShown ? QStringLiteral("another window stayed up or the main thread stayed busy")
                                                 : QStringLiteral("no window shown"));
            break;
        }
    }
    if (stat >= 0)
        close(stat);

    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
    // What it started (the loading display) ends with it; the next run starts on an empty screen.
    for (const qint64 until = monotonicNs() + 5000 * Millisecond; monotonicNs() < until;) {
        m_windows->poll();
        if (m_windows->shown.empty())
            break;
        sleepUntil(monotonicNs() + 5 * Millisecond);
    }
    return result;
}

} // namespace bench
