#include "importmdb/GuardedRead.h"

#include "importmdb/SignalCleanup.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QIODevice>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// An address space limit cannot be set under AddressSanitizer, which reserves terabytes for its
// shadow memory; the resident size is watched from outside all the same.
#if defined(__SANITIZE_ADDRESS__)
#define VANTOR_NO_ADDRESS_LIMIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTOR_NO_ADDRESS_LIMIT 1
#endif
#endif

namespace importmdb {

// What the reading process sends back, in one stream.
static QDataStream& operator<<(QDataStream& s, const AccessColumn& c)
{
    return s << c.name << qint32(c.accessType) << c.accessTypeName << qint32(c.type);
}
static QDataStream& operator>>(QDataStream& s, AccessColumn& c)
{
    qint32 accessType = 0, type = 0;
    s >> c.name >> accessType >> c.accessTypeName >> type;
    c.accessType = accessType;
    c.type = platform::FieldType(type);
    return s;
}
static QDataStream& operator<<(QDataStream& s, const AccessTable& t) { return s << t.name << t.columns << t.rows; }
static QDataStream& operator>>(QDataStream& s, AccessTable& t) { return s >> t.name >> t.columns >> t.rows; }
static QDataStream& operator<<(QDataStream& s, const AccessQuery& q) { return s << q.name << q.sql; }
static QDataStream& operator>>(QDataStream& s, AccessQuery& q) { return s >> q.name >> q.sql; }
static QDataStream& operator<<(QDataStream& s, const SkippedObject& o) { return s << o.name << o.why; }
static QDataStream& operator>>(QDataStream& s, SkippedObject& o) { return s >> o.name >> o.why; }
static QDataStream& operator<<(QDataStream& s, const AccessContent& c)
{
    return s << c.formatName << c.tables << c.queries << c.skipped << c.skippedQueries;
}
static QDataStream& operator>>(QDataStream& s, AccessContent& c)
{
    return s >> c.formatName >> c.tables >> c.queries >> c.skipped >> c.skippedQueries;
}

namespace {

// The reading process's status when libmdb ended it with exit() of its own.
constexpr int LibmdbGaveUp = 3;
constexpr int ShownLines = 20;
constexpr qsizetype KeptOutput = 16 * 1024;
constexpr int PollMilliseconds = 50;

// Pages of a process's memory, from /proc/PID/statm: field 0 the address space, 1 resident.
qint64 statmBytes(pid_t pid, int field)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/statm", int(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[128];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return -1;
    text[n] = '\0';
    long long pages[2] = {-1, -1};
    if (std::sscanf(text, "%lld %lld", &pages[0], &pages[1]) != 2)
        return -1;
    return pages[field] * qint64(::sysconf(_SC_PAGESIZE));
}

void writeAll(int fd, const QByteArray& bytes)
{
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, size_t(std::min<qsizetype>(left, 1 << 20)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        at += n;
        left -= n;
    }
}

extern "C" void onLibmdbExit()
{
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(LibmdbGaveUp);
}

[[noreturn]] void runReader(const QString& path, const ReadLimits& limits, int dataFd, int outputFd)
{
    // The importing process's handlers are not for this one; a signal it was started to ignore
    // (under nohup, or in a script's background job) stays ignored here too.
    for (int sig : InterruptSignals) {
        struct sigaction inherited {};
        if (::sigaction(sig, nullptr, &inherited) == 0 && !(inherited.sa_flags & SA_SIGINFO)
            && inherited.sa_handler == SIG_IGN)
            continue;
        std::signal(sig, SIG_DFL);
    }
    std::signal(SIGPIPE, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    // libmdb's lines, on either stream, go to the importing process only.
    ::dup2(outputFd, STDOUT_FILENO);
    ::dup2(outputFd, STDERR_FILENO);
    ::close(outputFd);
    if (const int null = ::open("/dev/null", O_RDONLY); null > STDIN_FILENO) {
        ::dup2(null, STDIN_FILENO);
        ::close(null);
    }

    rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    rlimit cpu{rlim_t(limits.cpuSeconds), rlim_t(limits.cpuSeconds) + 2};
    ::setrlimit(RLIMIT_CPU, &cpu);
#ifndef VANTOR_NO_ADDRESS_LIMIT
    if (const qint64 now = statmBytes(::getpid(), 0); now > 0) {
        rlimit space{rlim_t(now + limits.memoryBytes), rlim_t(now + limits.memoryBytes)};
        ::setrlimit(RLIMIT_AS, &space);
    }
#endif
    // libmdb calls exit() on some damage: end at once, without the importing process's own
    // handlers at exit.
    std::atexit(onLibmdbExit);

    AccessContent content;
    QString error;
    const bool ok = readAccessContent(path, &content, &error);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << ok;
        if (ok)
            out << content;
        else
            out << error;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    writeAll(dataFd, bytes);
    ::_exit(0);
}

// libmdb's output as it comes: the first bytes kept to show, the rest only counted.
class OutputCatch {
public:
    void add(const char* bytes, qsizetype size)
    {
        m_total += size;
        if (m_kept.size() < KeptOutput)
            m_kept.append(bytes, std::min(size, KeptOutput - m_kept.size()));
        for (qsizetype i = 0; i < size; ++i) {
            const char c = bytes[i];
            if (c == '\n') {
                if (m_lineHasText)
                    ++m_lines;
                m_lineHasText = false;
            } else if (c != ' ' && c != '\t' && c != '\r') {
                m_lineHasText = true;
            }
        }
    }
    qint64 total() const { return m_total; }

    QStringList lines() const
    {
        const qint64 all = m_lines + (m_lineHasText ? 1 : 0);
        QStringList shown;
        for (const QByteArray& line : m_kept.split('\n')) {
            const QString text = QString::fromUtf8(line).trimmed();
            if (text.isEmpty())
                continue;
            if (shown.size() == ShownLines)
                break;
            shown << text;
        }
        if (all > shown.size())
            shown << QStringLiteral("(%1 more lines not shown)").arg(all - shown.size());
        return shown;
    }

private:
    QByteArray m_kept;
    qint64 m_total = 0;
    qint64 m_lines = 0;
    bool m_lineHasText = false;
};

}  // namespace

ReadLimits ReadLimits::forFileSize(qint64 bytes)
{
    // libmdb reads a sound file at many megabytes a second.
    ReadLimits limits;
    limits.cpuSeconds = int(10 + bytes / (1024 * 1024));
    limits.wallSeconds = 2 * limits.cpuSeconds + 10;
    limits.memoryBytes = qint64(1) * 1024 * 1024 * 1024 + 16 * bytes;
    limits.outputBytes = 1024 * 1024;
    return limits;
}

bool readAccessFileGuarded(const QString& path, const ReadLimits& limits, AccessContent* content,
                           QStringList* libmdbLines, QString* error)
{
    libmdbLines->clear();
    *content = AccessContent();
    auto refuse = [&](const QString& why) {
        *error = QStringLiteral("%1 cannot be read: %2").arg(path, why);
        return false;
    };
    // A standard stream the program was started without would hand its number to a pipe here,
    // which the reading process's own streams then replace: each gets /dev/null instead.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            continue;
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
    int data[2];
    int output[2];
    if (::pipe2(data, O_CLOEXEC) != 0)
        return refuse(QString::fromLocal8Bit(std::strerror(errno)) + QLatin1Char('.'));
    if (::pipe2(output, O_CLOEXEC) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        ::close(data[0]);
        ::close(data[1]);
        return refuse(why + QLatin1Char('.'));
    }
    // Nothing buffered here may be written again by the child.
    std::fflush(stdout);
    std::fflush(stderr);
    const qint64 startResident = statmBytes(::getpid(), 1);

    // No interrupt between the fork and knowing which process to end on one.
    sigset_t interrupts, before;
    sigemptyset(&interrupts);
    for (int sig : InterruptSignals)
        sigaddset(&interrupts, sig);
    ::sigprocmask(SIG_BLOCK, &interrupts, &before);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(data[0]);
        ::close(output[0]);
        runReader(path, limits, data[1], output[1]);
    }
    const int forkErrno = errno;
    if (pid > 0)
        SignalCleanup::setReader(pid);
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    ::close(data[1]);
    ::close(output[1]);
    if (pid < 0) {
        ::close(data[0]);
        ::close(output[0]);
        return refuse(QStringLiteral("no process to read it in (%1).").arg(QString::fromLocal8Bit(std::strerror(forkErrno))));
    }

    enum class Stop { None, Time, Memory, Output };
    Stop stop = Stop::None;
    QByteArray received;
    OutputCatch caught;
    std::array<pollfd, 2> fds{pollfd{data[0], POLLIN, 0}, pollfd{output[0], POLLIN, 0}};
    QElapsedTimer clock;
    clock.start();
    std::vector<char> buffer(64 * 1024);
    while ((fds[0].fd >= 0 || fds[1].fd >= 0) && stop == Stop::None) {
        const int ready = ::poll(fds.data(), nfds_t(fds.size()), PollMilliseconds);
        if (ready < 0 && errno != EINTR) {
            stop = Stop::Time;
            break;
        }
        for (pollfd& p : fds) {
            if (p.fd < 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = ::read(p.fd, buffer.data(), buffer.size());
            if (n > 0) {
                if (p.fd == data[0])
                    received.append(buffer.data(), n);
                else
                    caught.add(buffer.data(), n);
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                ::close(p.fd);
                p.fd = -1;
            }
        }
        if (caught.total() > limits.outputBytes)
            stop = Stop::Output;
        else if (received.size() > limits.memoryBytes)
            stop = Stop::Memory;
        else if (const qint64 resident = statmBytes(pid, 1);
                 resident > 0 && startResident > 0 && resident - startResident > limits.memoryBytes)
            stop = Stop::Memory;
        else if (clock.elapsed() > qint64(limits.wallSeconds) * 1000)
            stop = Stop::Time;
    }
    if (stop != Stop::None)
        ::kill(pid, SIGKILL);
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    SignalCleanup::setReader(0);
    for (const pollfd& p : fds) {
        if (p.fd >= 0)
            ::close(p.fd);
    }
    *libmdbLines = caught.lines();

    const QString likely = QStringLiteral(" (the file is likely damaged).");
    const QString memory = QStringLiteral("libmdb needed more than %1 MB of memory to read it").arg(limits.memoryBytes >> 20);
    switch (stop) {
    case Stop::Time:
        return refuse(QStringLiteral("libmdb did not finish reading it within %1 seconds").arg(limits.wallSeconds) + likely);
    case Stop::Memory:
        return refuse(memory + likely);
    case Stop::Output:
        return refuse(QStringLiteral("libmdb printed more than %1 KB of warnings about it").arg(limits.outputBytes >> 10) + likely);
    case Stop::None:
        break;
    }
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        const qint64 cpuSeconds = qint64(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec;
        if (sig == SIGXCPU || (sig == SIGKILL && cpuSeconds >= limits.cpuSeconds))
            return refuse(QStringLiteral("libmdb did not finish reading it within %1 seconds of processor time")
                              .arg(limits.cpuSeconds)
                          + likely);
        if (startResident > 0 && qint64(usage.ru_maxrss) * 1024 - startResident >= limits.memoryBytes / 10 * 9)
            return refuse(memory + likely);
        return refuse(QStringLiteral("libmdb failed while reading it (%1)").arg(QString::fromLocal8Bit(strsignal(sig))) + likely);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return refuse(QStringLiteral("libmdb gave up reading it") + likely);

    QDataStream in(received);
    in.setVersion(QDataStream::Qt_6_0);
    bool ok = false;
    in >> ok;
    QString childError;
    if (ok)
        in >> *content;
    else
        in >> childError;
    if (in.status() != QDataStream::Ok || !in.atEnd()) {
        *content = AccessContent();
        return refuse(QStringLiteral("what libmdb read came back incomplete."));
    }
    if (!ok) {
        *error = childError;
        return false;
    }
    return true;
}

}  // namespace importmdb
