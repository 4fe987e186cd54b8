#pragma once

// The object model: identifiers and result codes, reference-counted objects with interface
// queries, late binding through dispatch interfaces and Variants, events through
// connection points, class factories, and creation from the registry file.
#include "platform/com/AutoObject.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Interfaces.h"
#include "platform/com/Registry.h"
#include "platform/com/Types.h"
#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"
