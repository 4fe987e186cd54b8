#pragma once

// The layout database builder: rebuilds UI.MDB from the engine model the program loaded and
// from the product data files in JnsPath, then asks the user to restart. The main frame's command
// "Update Database from Model and JNS files" runs it and ends the program afterwards.

#include <QDateTime>

#include <functional>

namespace authoring {

// One run of the builder, from its first question to its last message. The whole rebuild is one
// database transaction: a run that fails part-way reports why and leaves the database as it was.
void UpdateLayoutDatabase();

// Supplies the builder's command to the main frame (core::frameCommands()); call it before the
// frame loads.
void installBuilderCommands();

// The clock of the run stamp (tests give two runs in one second different stamps); an empty
// function restores the system clock.
void setBuilderClock(std::function<QDateTime()> clock);

} // namespace authoring
