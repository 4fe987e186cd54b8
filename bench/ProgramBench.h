#pragma once

// Set-up shared by the benchmarks that run the main program's code on a demo installation.

#include "platform/com/Registry.h"
#include "platform/desktop/MessageBox.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>

namespace bench {

// Where the built programs and libraries are: the test harness names it, else beside the benchmark.
inline QString binDir()
{
    const QString dir = qEnvironmentVariable("VANTOR_BIN_DIR");
    return dir.isEmpty() ? QCoreApplication::applicationDirPath() : dir;
}

// Message boxes go to standard error instead of waiting for a click, and the in-process engine is
// registered. False (with the reason printed) when the engine cannot be registered.
inline bool prepareProgramBench()
{
    platform::MessageBox::setHandler([](const platform::MessageBox::Request& request) {
        std::fprintf(stderr, "message: %s\n", qPrintable(request.text));
        return platform::MessageBox::Ok;
    });
    if (com::failed(com::registerLibrary(binDir() + QStringLiteral("/libbrantauto.so")))) {
        std::fprintf(stderr, "engine: %s\n", qPrintable(com::lastErrorText()));
        return false;
    }
    return true;
}

} // namespace bench
