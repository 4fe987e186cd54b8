#pragma once

#include <QString>

namespace core {

// Reads DesignMode, opens LayoutDb at DbPath and fills ModelWindows and ModelControls.
// A database that cannot be opened or that is not consistent throws StartupError with a message
// naming the table, the row and what is wrong; nothing of the model is kept then.
void LoadModelLayout();
// The same with the database password and the DesignMode setting read already (on another
// thread: it leaves InDesignMode to its caller).
void LoadModelLayout(const QString& password, bool designMode);

// Fills ListItems of model control ix from its product table, rows in stored order. Throws
// StartupError ("Model Record count does not match NAME record count") when the table has fewer
// usable rows than the control's ItemTotal.
void LoadControlList(qint16 ix);

// Index of the first model control whose Name is exactly `name` (letter case counts), or -1.
qint16 FindModelControl(const QString& name);

// The first window control named exactly `name`, windows and controls in index order. On success
// windowIx and controlIx hold its place; otherwise windowIx holds ModelWindowCount.
bool FindWindowControl(const QString& name, qint16& windowIx, qint16& controlIx);

// Every "_" turned into a blank, then the blanks at both ends removed.
QString CleanWindowName(const QString& name);

} // namespace core
