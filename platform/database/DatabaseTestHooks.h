#pragma once

// Fault injection for the compaction, so tests can make it fail half-way.

#include <functional>

namespace platform {

enum class CompactStep {
    CopyWritten,   // the compacted copy has been written to the work file
    BeforeRename,  // the work file is about to replace the database file
};

// The hook returns false to make that step fail; an empty hook removes it.
void setCompactFaultHook(std::function<bool(CompactStep)> hook);

}  // namespace platform
