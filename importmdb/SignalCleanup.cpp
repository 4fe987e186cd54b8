#include "importmdb/SignalCleanup.h"

#include <QFile>

#include <array>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace importmdb {

namespace {

constexpr const auto& Caught = InterruptSignals;
constexpr std::array<const char*, 4> WorkSuffixes{"", "-journal", "-wal", "-shm"};

// What the handler reads: plain storage, set before it is armed.
char g_paths[WorkSuffixes.size()][4096 + 16];
volatile sig_atomic_t g_armed = 0;
volatile sig_atomic_t g_reader = 0;
std::array<struct sigaction, Caught.size()> g_previous;
std::array<bool, Caught.size()> g_installed{};
bool g_active = false;

extern "C" void onSignal(int sig)
{
    const pid_t reader = pid_t(g_reader);
    if (reader > 0)
        ::kill(reader, SIGKILL);
    if (g_armed) {
        for (const char* path : g_paths) {
            if (path[0])
                ::unlink(path);
        }
    }
    // End as the signal would have: it is delivered again once this handler returns.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(sig, &fallback, nullptr);
    ::raise(sig);
}

}  // namespace

SignalCleanup::SignalCleanup()
{
    Q_ASSERT(!g_active);
    g_active = true;
    g_armed = 0;
    g_reader = 0;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int sig : Caught)
        sigaddset(&action.sa_mask, sig);
    for (size_t i = 0; i < Caught.size(); ++i) {
        g_installed[i] = false;
        if (::sigaction(Caught[i], nullptr, &g_previous[i]) != 0)
            continue;
        // A signal the program was started to ignore stays ignored.
        if (!(g_previous[i].sa_flags & SA_SIGINFO) && g_previous[i].sa_handler == SIG_IGN)
            continue;
        g_installed[i] = ::sigaction(Caught[i], &action, nullptr) == 0;
    }
}

SignalCleanup::~SignalCleanup()
{
    for (size_t i = 0; i < Caught.size(); ++i) {
        if (g_installed[i])
            ::sigaction(Caught[i], &g_previous[i], nullptr);
    }
    g_armed = 0;
    g_reader = 0;
    g_active = false;
}

void SignalCleanup::setWorkFile(const QString& work)
{
    g_armed = 0;
    const QByteArray base = QFile::encodeName(work);
    for (size_t i = 0; i < WorkSuffixes.size(); ++i) {
        const QByteArray path = base + WorkSuffixes[i];
        if (work.isEmpty() || size_t(path.size()) >= sizeof g_paths[i])
            g_paths[i][0] = '\0';
        else
            std::memcpy(g_paths[i], path.constData(), size_t(path.size()) + 1);
    }
    g_armed = work.isEmpty() ? 0 : 1;
}

void SignalCleanup::setReader(pid_t pid)
{
    g_reader = sig_atomic_t(pid);
}

}  // namespace importmdb
