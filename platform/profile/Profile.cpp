#include "platform/profile/Profile.h"

#include "platform/profile/IniDocument.h"
#include "platform/profile/Paths.h"

#include <algorithm>
#include <climits>

namespace platform {

namespace {

std::optional<QString> readValue(const QString& section, const QString& key, const QString& file)
{
    IniDocument doc;
    if (file.isEmpty() || !doc.load(resolveCaseInsensitive(file)))
        return std::nullopt;
    return doc.value(section, key);
}

} // namespace

QString getProfileString(const QString& section, const QString& key, const QString& defaultValue,
                         const QString& file)
{
    return readValue(section, key, file).value_or(defaultValue);
}

int getProfileInt(const QString& section, const QString& key, int defaultValue, const QString& file)
{
    const std::optional<QString> v = readValue(section, key, file);
    if (!v || v->isEmpty())
        return defaultValue;
    qsizetype i = 0;
    bool negative = false;
    if (i < v->size() && ((*v)[i] == u'-' || (*v)[i] == u'+'))
        negative = (*v)[i++] == u'-';
    // Saturates instead of wrapping: a huge number stays huge.
    qint64 n = 0;
    for (; i < v->size() && (*v)[i] >= u'0' && (*v)[i] <= u'9'; ++i)
        n = std::min<qint64>(n * 10 + ((*v)[i].unicode() - u'0'), qint64(INT_MAX) + 1);
    n = negative ? -n : std::min<qint64>(n, INT_MAX);
    return static_cast<int>(std::max<qint64>(n, INT_MIN));
}

bool writeProfileString(const QString& section, const QString& key, const QString& value,
                        const QString& file)
{
    if (file.isEmpty())
        return false;
    const QString path = resolveCaseInsensitive(file);
    IniDocument doc;
    return doc.load(path) && doc.setValue(section, key, value) && doc.save(path);
}

bool profileKeyExists(const QString& section, const QString& key, const QString& file)
{
    return readValue(section, key, file).has_value();
}

} // namespace platform
