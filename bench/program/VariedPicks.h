#pragma once

// The main program on a demo installation, picked as a user picks: option buttons and grid rows
// of the model windows that have them, a different row and window in turn, each pick timed from
// the click to the end of its refresh cascade. The commands the program sends the engine for
// each pick are recorded, so the engine's own share of the same picks can be measured by sending
// them again with no views behind them.

#include <QString>
#include <QStringList>

#include <vector>

namespace bench {

struct PickRun {
    std::vector<double> pickMs;      // the click with its pick and refresh cascade
    std::vector<double> rowsMs;      // then the grids reading and styling the rows they show
    std::vector<QStringList> sent;   // the engine commands of each click
    int warmUp = 0;                  // picks at the start that the figures leave out
};

// `count` picks after one warm-up round over every pick place; rows chosen by a fixed seed.
PickRun runVariedPicks(int count, unsigned seed);

// The picks' own commands sent again, in order, to the program's engine object after setting it
// back to the configuration it started with: milliseconds of each pick's commands.
std::vector<double> replayOnProgramEngine(const std::vector<QStringList>& sent);

} // namespace bench
