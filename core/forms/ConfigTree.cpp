#include "core/forms/ConfigTree.h"

#include "core/forms/FrameCommands.h"
#include "core/forms/HBEFront1.h"
#include "core/forms/KeyedTree.h"
#include "core/model/LayoutLoader.h"
#include "core/model/PickProcessing.h"
#include "core/model/ProgramState.h"
#include "core/forms/frmWindow.h"
#include "platform/desktop/MessageBox.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QToolBar>
#include <QTreeWidgetItemIterator>

#include <limits>

namespace core {

using platform::MessageBox;

namespace {

constexpr int ImageRole = Qt::UserRole + 2;

KeyedTree* tree()
{
    HBEFront1* frame = HBEFront1::instance();
    return frame ? frame->tvwComponents : nullptr;
}

void setNodeImage(QTreeWidgetItem* node, int image)
{
    HBEFront1* frame = HBEFront1::instance();
    if (!node || !frame)
        return;
    node->setData(0, ImageRole, image);
    node->setIcon(0, frame->ilstComponents.icon(image));
}

QTreeWidgetItem* addWindowNode(KeyedTree* tree, const QString& parentKey, qint16 windowIx, const QString& key)
{
    HBEFront1* frame = HBEFront1::instance();
    const QString& name = model().ModelWindows[size_t(windowIx)].Name;
    QTreeWidgetItem* node = tree->addNode(parentKey, key, name, QString());
    if (!node)
        return nullptr;
    setNodeImage(node, frame->ilstComponents.indexOf(name));
    node->setExpanded(false);
    return node;
}

// The nodes in node order (a node's children follow it, as they were added together).
QList<QTreeWidgetItem*> nodesInOrder(KeyedTree* tree)
{
    QList<QTreeWidgetItem*> nodes;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        nodes.append(*it);
    return nodes;
}

bool isRoot(const KeyedTree* tree, const QTreeWidgetItem* node)
{
    return node && tree->keyOf(node).compare(RootKey, Qt::CaseInsensitive) == 0;
}

bool hasPicks(const std::optional<qint16>& window)
{
    return window && WinHasPicks(*window);
}

void buildWindow(qint16 windowIx)
{
    frmWindow::form()->BuildWindow(windowIx);
}

// The tree's mouse and key events.
class TreeEvents : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            tvwComponents_MouseDown();
        else if (event->type() == QEvent::KeyPress && watched == tree())
            tvwComponents_KeyDown(static_cast<QKeyEvent*>(event)->key());
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void AddComponentNode(qint16 WinIx, const QString& Key)
{
    KeyedTree* nodes = tree();
    if (!nodes || WinIx < 0 || WinIx >= model().ModelWindowCount)
        return;
    if (QTreeWidgetItem* root = nodes->node(RootKey))
        root->setExpanded(true);
    for (const ConfigurationNode& added : AddConfigurationWindow(WinIx, Key))
        addWindowNode(nodes, added.ParentKey.isEmpty() ? RootKey : added.ParentKey, added.WindowIx, added.Key);
}

bool KeyNotInTree(const QString& Key)
{
    return !tree() || !KeyInConfiguration(Key);
}

void ShowConfigurationTree()
{
    KeyedTree* nodes = tree();
    if (!nodes)
        return;
    nodes->clearNodes();
    QTreeWidgetItem* root = nodes->addNode(QString(), RootKey, session().RootText, RootKey);
    for (const ConfigurationNode& node : session().ConfigurationNodes)
        addWindowNode(nodes, node.ParentKey.isEmpty() ? RootKey : node.ParentKey, node.WindowIx, node.Key);
    if (root && !session().ConfigurationNodes.empty())
        root->setExpanded(true);
}

void RefreshTreeImages()
{
    KeyedTree* nodes = tree();
    HBEFront1* frame = HBEFront1::instance();
    if (!nodes || !frame)
        return;
    const QList<QTreeWidgetItem*> all = nodesInOrder(nodes);
    for (qsizetype n = 1; n < all.size(); ++n) {
        const std::optional<qint16> w = KeyWindowIx(nodes->keyOf(all.at(n)));
        if (!w || *w >= model().ModelWindowCount)
            continue;
        const ModelWindow& window = model().ModelWindows[size_t(*w)];
        const int image = frame->ilstComponents.indexOf(window.Name);
        setNodeImage(all.at(n), window.HasConflict ? image + model().ModelWindowCount : image);
    }
}

bool WinHasPicks(qint16 WinIndex)
{
    if (WinIndex < 0 || WinIndex >= model().ModelWindowCount)
        return false;
    const ModelWindow& window = model().ModelWindows[size_t(WinIndex)];
    for (qint16 c = 0; c < window.ControlCount; ++c) {
        const qint16 m = FindModelControl(window.Controls[size_t(c)].Name);
        if (m < 0)
            continue;
        const ModelControl& mc = model().ModelControls[size_t(m)];
        for (qint16 p = 0; p < mc.PickCount; ++p) {
            if (mc.Picks[size_t(p)].Selected)
                return true;
        }
    }
    return false;
}

int NodeImage(const QTreeWidgetItem* node)
{
    return node ? node->data(0, ImageRole).toInt() : 0;
}

void tvwComponents_NodeClick(QTreeWidgetItem* node)
{
    KeyedTree* nodes = tree();
    HBEFront1* frame = HBEFront1::instance();
    if (!nodes || !frame || !node)
        return;
    // A window is not rebuilt under a pick that is still being processed.
    if (PickOrBuildRunning())
        return;
    if (!isRoot(nodes, node)) {
        const std::optional<qint16> window = KeyWindowIx(nodes->keyOf(node));
        if (!window) {
            MessageBox::show(QStringLiteral("Error"), MessageBox::OkOnly | MessageBox::Critical, QString(), frame);
            return;
        }
        if (*window != session().CurrentWindowIx) {
            frame->RemoveBackground();
            // The build yields to the message loop: find the node again by its key afterwards.
            const QString key = nodes->keyOf(node);
            buildWindow(*window);
            node = nodes->node(key);
            if (!node)
                return;
        }
    }
    nodes->setCurrentItem(node);
}

void tvwComponents_MouseDown()
{
    if (KeyedTree* nodes = tree())
        nodes->setFocus();
}

void tvwComponents_KeyDown(int keyCode)
{
    KeyedTree* nodes = tree();
    if (keyCode != Qt::Key_Delete || !nodes || PickOrBuildRunning())
        return;
    QTreeWidgetItem* node = nodes->currentItem();
    if (!node || isRoot(nodes, node) || !isRoot(nodes, node->parent()))
        return;
    HBEFront1* frame = HBEFront1::instance();
    QStringList childKeys;
    for (int i = 0; i < node->childCount(); ++i)
        childKeys.append(nodes->keyOf(node->child(i)));
    for (const QString& child : childKeys) {
        if (hasPicks(KeyWindowIx(child))) {
            MessageBox::show(QStringLiteral("Sorry can not delete window with picks"), MessageBox::OkOnly, QString(),
                             frame);
            return;
        }
    }
    const QString key = nodes->keyOf(node);
    if (hasPicks(KeyWindowIx(key))) {
        MessageBox::show(QStringLiteral("Sorry can not delete window with picks"),
                         MessageBox::OkOnly | MessageBox::Exclamation, QString(), frame);
        return;
    }
    for (qsizetype i = childKeys.size() - 1; i >= 0; --i)
        nodes->removeNode(childKeys.at(i));
    nodes->removeNode(key);
    RemoveConfigurationWindow(key);
    frmWindow::form()->ClearForm();
    session().CurrentWindowIx = -1;
    const QList<QTreeWidgetItem*> all = nodesInOrder(nodes);
    if (all.size() > 1) {
        if (const std::optional<qint16> window = KeyWindowIx(nodes->keyOf(all.at(1))))
            buildWindow(*window);
    }
}

void tbrComponents_ButtonClick(int index, const QString& key)
{
    HBEFront1* frame = HBEFront1::instance();
    if (!frame)
        return;
    frame->ToolbarCommand(2, index, key);
    KeyedTree* nodes = tree();
    const QList<QTreeWidgetItem*> all = nodesInOrder(nodes);
    if (!all.isEmpty())
        nodes->scrollToItem(all.last());
    if (QTreeWidgetItem* node = nodes->node(key)) {
        tvwComponents_NodeClick(node);
        if ((node = nodes->node(key)))
            nodes->setCurrentItem(node);
    }
}

void mConfigurationItems_Click(int index)
{
    // Menu entry k names the same window as components button k.
    HBEFront1* frame = HBEFront1::instance();
    if (!frame)
        return;
    const QList<QAction*> buttons = frame->tbrComponents->actions();
    if (index >= 1 && index <= buttons.size())
        tbrComponents_ButtonClick(index, buttons.at(index - 1)->data().toString());
}

void InstallConfigTree(HBEFront1* frame)
{
    FrameCommands& commands = frameCommands();
    commands.keyNotInTree = [](const QString& key) { return KeyNotInTree(key); };
    commands.addComponentNode = [](int windowIx, const QString& key) {
        if (windowIx >= 0 && windowIx <= std::numeric_limits<qint16>::max())
            AddComponentNode(qint16(windowIx), key);
    };
    if (!frame)
        return;
    KeyedTree* nodes = frame->tvwComponents;
    QObject::connect(nodes, &QTreeWidget::itemClicked, nodes,
                     [](QTreeWidgetItem* node, int) { tvwComponents_NodeClick(node); });
    auto* events = new TreeEvents(nodes);
    nodes->installEventFilter(events);
    nodes->viewport()->installEventFilter(events);
}

} // namespace core
