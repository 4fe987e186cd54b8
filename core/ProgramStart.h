#pragma once

// What `main` does before the start-up sequence, the application object made: the program's name
// and fonts, and every command the frame offers supplied.

namespace core {

void InstallProgramCommands();

} // namespace core
