#pragma once

#include "core/model/ModelHost.h"

#include <QString>

namespace core {

// A failure that ends the start-up: the message box to show before the program ends.
struct StartupError {
    QString text;
    int style = MessageStyle::Critical;
    QString title;
};

} // namespace core
