#pragma once

#include <QString>

// Where a test keeps the pictures it grabs for looking at: a folder of its own, never a fixed
// path that other runs share. Under the test run that is "grabs" in the temporary folder the run
// gives each test (TMPDIR); a test started by hand gets a new temporary folder, kept and named
// once on its output.
QString GrabPath(const QString& name);
