#pragma once

#include "core/model/ConfigurationWindows.h"

#include <QString>

class QTreeWidgetItem;

namespace core {

class HBEFront1;

// The configuration tree of the main frame draws the windows the configuration holds
// (core/model/ConfigurationWindows.h): each a node keyed by its window index followed by "Win"
// (0Win, 7Win, 12Win) under the root "HBRoot"; the child windows of a window under its node.

// Adds the node of window WinIx under the root with key Key, and the nodes of its child windows
// under it, to the configuration and to the tree. The caller checks that the key is not in the
// tree yet.
void AddComponentNode(qint16 WinIx, const QString& Key);
// True when no node has exactly this key (letter case counts).
bool KeyNotInTree(const QString& Key);
// The tree drawn anew from the configuration: its root's text and its nodes, collapsed.
void ShowConfigurationTree();
// Every window node gets its window's picture, or its conflict picture while the window is in
// conflict.
void RefreshTreeImages();
// True when a control of window WinIndex belongs to a model control with a selected pick.
bool WinHasPicks(qint16 WinIndex);

// The image list index a node shows (0 when none).
int NodeImage(const QTreeWidgetItem* node);

// Events of the main frame's tree, components tool bar and Configuration menu.
void tvwComponents_NodeClick(QTreeWidgetItem* node);
void tvwComponents_MouseDown();
void tvwComponents_KeyDown(int keyCode);
void tbrComponents_ButtonClick(int index, const QString& key);
void mConfigurationItems_Click(int index);

// Connects the tree's events and supplies the frame's tree commands; call before the frame
// loads.
void InstallConfigTree(HBEFront1* frame);

} // namespace core
