#pragma once

// While an import runs, SIGINT, SIGTERM and SIGHUP first end the process reading the Access file
// and remove the half-built database with its journals, then end the program as the signal
// would have. The target itself is never touched before the final rename.

#include <QString>

#include <array>
#include <csignal>
#include <sys/types.h>

namespace importmdb {

// The signals caught while an import runs.
inline constexpr std::array<int, 3> InterruptSignals{SIGINT, SIGTERM, SIGHUP};

class SignalCleanup {
public:
    SignalCleanup();   // catches the signals
    ~SignalCleanup();  // gives them back as they were
    SignalCleanup(const SignalCleanup&) = delete;
    SignalCleanup& operator=(const SignalCleanup&) = delete;

    // The database being built, removed with "-journal", "-wal" and "-shm" on a signal; an
    // empty path removes nothing.
    void setWorkFile(const QString& work);

    // The process reading the Access file, ended on a signal; 0 for none.
    static void setReader(pid_t pid);
};

}  // namespace importmdb
