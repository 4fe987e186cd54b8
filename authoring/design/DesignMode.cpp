#include "authoring/design/DesignMode.h"

#include "authoring/design/LayoutSave.h"
#include "core/FrameCommands.h"

namespace authoring {

void installDesignMode()
{
    core::frameCommands().saveModelLayout = [] { SaveModelLayout(); };
}

} // namespace authoring
