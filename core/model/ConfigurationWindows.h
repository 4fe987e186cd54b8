#pragma once

#include "core/model/ModelCache.h"

#include <QString>

#include <optional>
#include <vector>

namespace core {

// The windows a configuration holds, as its tree shows them (session().ConfigurationNodes):
// under the root keyed "HBRoot", the nodes of the windows the user added, each followed by the
// nodes of its child windows. The tree draws them; the companion file keeps the windows of the
// nodes under the root.

inline const QString RootKey = QStringLiteral("HBRoot");

// The window index a node key begins with: every leading digit counts (123Win gives 123).
// No value when the key does not begin with a digit or names no 16-bit index.
std::optional<qint16> KeyWindowIx(const QString& Key);

// True when a node (the root included) has exactly this key (letter case counts).
bool KeyInConfiguration(const QString& key);

// Adds the node of window w under the root with that key, and the nodes of its child windows
// (those whose WINDOW_PARENT is w in the layout database, keyed by their index and "Win") under
// it. A key already taken adds nothing: no node when the window's key is taken, and a child whose
// key is taken is left out. The nodes added, in tree order.
std::vector<ConfigurationNode> AddConfigurationWindow(qint16 w, const QString& key);

// The node of that key and every node under it go.
void RemoveConfigurationWindow(const QString& key);

// No node is left under the root.
void ClearConfigurationWindows();

// Whether a node stands under the root.
bool ConfigurationHoldsWindows();

// The windows of the nodes directly under the root, in tree order.
std::vector<qint16> ConfigurationWindowsUnderRoot();

} // namespace core
