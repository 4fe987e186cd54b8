#include "platform/com/Server.h"
#include "platform/com/Unknown.h"

#include <QFileInfo>

#include <atomic>
#include <dlfcn.h>

namespace com {

namespace {
std::atomic<long> g_objects{0};
std::atomic<long> g_locks{0};
} // namespace

namespace detail {
void countObject(int delta) { g_objects += delta; }
} // namespace detail

long liveObjectCount() { return g_objects; }

void lockModule(bool lock) { g_locks += lock ? 1 : -1; }

HRESULT canUnloadNow() { return g_objects == 0 && g_locks <= 0 ? S_OK : S_FALSE; }

QString libraryPathOf(const void* addressInsideLibrary)
{
    Dl_info info{};
    if (!addressInsideLibrary || !dladdr(addressInsideLibrary, &info) || !info.dli_fname)
        return QString();
    const QString path = QString::fromLocal8Bit(info.dli_fname);
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical;
}

} // namespace com
