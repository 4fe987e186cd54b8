// The type library TESSELMLib as containers see it: its interfaces and their
// members in the library's order.
#pragma once

#include "platform/com/Types.h"

#include <vector>

namespace tesselm {

struct TypeMember {
    com::DISPID id;
    const char* name;
    enum Kind { Method, Property, PropertyGetPut } kind;
    const char* parameters;  // "name: type" joined by ", "
    const char* result;
};

struct TypeInterface {
    com::Guid iid;
    const char* name;
    std::vector<TypeMember> members;
};

// _DTesselM, then _DTesselMEvents. IEngineBridge is not described here.
const std::vector<TypeInterface>& TypeLibrary();

}  // namespace tesselm
