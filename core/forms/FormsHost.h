#pragma once

#include "core/model/ConfigurationFiles.h"

namespace core {

// The forms' side of the model's host (core/model/ModelHost.h): the program's message boxes and
// file dialogs over the main frame, the hourglass, the message loop's turn. Installed once by
// the first form that shows the model (ConnectViews).
void InstallFormsHost();

// Shows what a step of the configuration's life cycle had to tell, over the main frame.
void ShowFileResult(const FileResult& result);

} // namespace core
