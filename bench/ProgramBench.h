#pragma once

// What every benchmark shares: the figure lines it prints, the median of repeated runs, and the
// set-up of the benchmarks that run the main program's code on a demo installation.

#include "platform/com/Registry.h"
#include "platform/desktop/MessageBox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace bench {

// "name: value unit", the value with three decimals below 10 and one above; no unit for a ratio.
inline void printFigure(const char* name, double value, const char* unit)
{
    std::printf(value < 10.0 ? "%s: %.3f" : "%s: %.1f", name, value);
    if (unit && *unit)
        std::printf(" %s", unit);
}

// One figure with its target: "name: value unit (target: ...) met", or MISSED.
inline void line(const char* name, double value, const char* unit, const QString& target, bool met)
{
    printFigure(name, value, unit);
    std::printf(" (target: %s) %s\n", qPrintable(target), met ? "met" : "MISSED");
    std::fflush(stdout);
}

// One figure without a target, printed for what it tells beside the others.
inline void reference(const char* name, double value, const char* unit, const QString& note)
{
    printFigure(name, value, unit);
    std::printf(" (reference: %s)\n", qPrintable(note));
    std::fflush(stdout);
}

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The value below which the share q (0 to 1) of the values lie, between neighbours as needed.
inline double quantile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const double at = q * double(values.size() - 1);
    const size_t below = size_t(at);
    if (below + 1 >= values.size())
        return values.back();
    return values[below] + (at - double(below)) * (values[below + 1] - values[below]);
}

inline double milliseconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Figures of a run without its warm-up.
inline std::vector<double> counted(const std::vector<double>& all, int warmUp)
{
    return std::vector<double>(all.begin() + std::min<qsizetype>(warmUp, qsizetype(all.size())), all.end());
}

// A cost measured as the median of paired differences (each the measured path less its bare
// counterpart, taken in turn so that a change of the machine's load reaches both): never printed
// below 0, and its spread beside it.
inline void pairedCost(const char* name, const std::vector<double>& differences, const char* unit, double limit,
                       const QString& target)
{
    const double measured = median(differences);
    const double cost = std::max(0.0, measured);
    line(name, cost, unit, target, cost <= limit);
    const double low = quantile(differences, 0.25);
    const double high = quantile(differences, 0.75);
    QString note = QStringLiteral("interquartile range of %1 paired differences, %2 to %3 %4")
                       .arg(differences.size())
                       .arg(low, 0, 'f', 1)
                       .arg(high, 0, 'f', 1)
                       .arg(QString::fromUtf8(unit));
    if (measured < 0)
        note += QStringLiteral("; their median, %1 %2, is shown as 0").arg(measured, 0, 'f', 1).arg(QString::fromUtf8(unit));
    reference((QByteArray(name) + "_spread").constData(), high - low, unit, note);
}

// Median milliseconds of n runs of the work.
inline double medianMs(int n, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < n; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(milliseconds(timer));
    }
    return median(times);
}

// Milliseconds of each pick's commands sent through `call`, the engine set back to the
// configuration it started with first.
inline std::vector<double> replay(const std::vector<QStringList>& sent, const std::function<void(const QString&)>& call)
{
    call(QStringLiteral("BEreset reset.sel"));
    std::vector<double> times;
    for (const QStringList& commands : sent) {
        QElapsedTimer timer;
        timer.start();
        for (const QString& command : commands)
            call(command);
        times.push_back(milliseconds(timer));
    }
    return times;
}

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

// The benchmarks that run the main program's code in their own process (library vbenchprogram):

// Writes an installation into dir. scale 0: the demo as it is. Otherwise the demo catalogue with
// `scale` items in every priced class and denser rules: each platform eliminates every third item
// of each priced class, so a criteria pick changes the state of thousands of items spread over the
// lists and floating them really reorders. No loading display: these benchmarks start the program
// many times.
bool writeInstall(const QString& dir, int scale, QString* error);

// Starts the program on the installation in dir, the engine tapped; false with a reason.
bool startProgramOn(const QString& dir, QString* error);
void stopProgram();

// The whole set-up: quiet message boxes and the registered engine, an installation at `scale`
// written into dir and the program started on it. False with the reason printed.
bool startOnInstall(const QString& dir, int scale);

} // namespace bench
