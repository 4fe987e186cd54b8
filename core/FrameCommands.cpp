#include "core/FrameCommands.h"

namespace core {

FrameCommands& frameCommands()
{
    static FrameCommands commands;
    return commands;
}

} // namespace core
