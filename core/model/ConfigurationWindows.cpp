#include "core/model/ConfigurationWindows.h"

#include "core/model/ProgramState.h"

#include <algorithm>
#include <limits>

namespace core {

std::optional<qint16> KeyWindowIx(const QString& Key)
{
    qsizetype digits = 0;
    while (digits < Key.size() && Key.at(digits) >= u'0' && Key.at(digits) <= u'9')
        ++digits;
    if (digits == 0)
        return std::nullopt;
    bool ok = false;
    const int value = Key.left(digits).toInt(&ok);
    if (!ok || value > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return qint16(value);
}

bool KeyInConfiguration(const QString& key)
{
    if (key == RootKey)
        return true;
    const std::vector<ConfigurationNode>& nodes = session().ConfigurationNodes;
    return std::any_of(nodes.begin(), nodes.end(), [&key](const ConfigurationNode& node) { return node.Key == key; });
}

std::vector<ConfigurationNode> AddConfigurationWindow(qint16 w, const QString& key)
{
    std::vector<ConfigurationNode> added;
    if (w < 0 || w >= model().ModelWindowCount || KeyInConfiguration(key))
        return added;
    std::vector<ConfigurationNode>& nodes = session().ConfigurationNodes;
    nodes.push_back(ConfigurationNode{key, w, QString()});
    added.push_back(nodes.back());
    if (!model().LayoutDb)
        return added;
    const platform::Recordset children =
        model().LayoutDb->query(QStringLiteral("SELECT * FROM WINDOW WHERE WINDOW_PARENT = ?"), {int(w)});
    const int index = children.fieldIndex(QStringLiteral("WINDOW_IX"));
    for (int row = 0; row < children.recordCount() && index >= 0; ++row) {
        bool ok = false;
        const int child = children.valueAt(row, index).toInt(&ok);
        if (!ok || child < 0 || child >= model().ModelWindowCount)
            continue;
        const QString childKey = QString::number(child) + QStringLiteral("Win");
        if (KeyInConfiguration(childKey))
            continue;
        nodes.push_back(ConfigurationNode{childKey, qint16(child), key});
        added.push_back(nodes.back());
    }
    return added;
}

void RemoveConfigurationWindow(const QString& key)
{
    // A node's children stand under it alone: the nodes under the root carry children, theirs none.
    std::vector<ConfigurationNode>& nodes = session().ConfigurationNodes;
    nodes.erase(std::remove_if(nodes.begin(), nodes.end(),
                               [&key](const ConfigurationNode& node) { return node.Key == key || node.ParentKey == key; }),
                nodes.end());
}

void ClearConfigurationWindows()
{
    session().ConfigurationNodes.clear();
}

bool ConfigurationHoldsWindows()
{
    return !session().ConfigurationNodes.empty();
}

std::vector<qint16> ConfigurationWindowsUnderRoot()
{
    std::vector<qint16> windows;
    for (const ConfigurationNode& node : session().ConfigurationNodes) {
        const std::optional<qint16> window = KeyWindowIx(node.Key);
        if (node.ParentKey.isEmpty() && window)
            windows.push_back(*window);
    }
    return windows;
}

} // namespace core
