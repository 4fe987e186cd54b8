#include "platform/profile/AtomicFile.h"

#include <QSaveFile>

namespace platform {

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    // Unbuffered, so that a short write is seen here and not lost inside a buffer flush
    // that the commit would not report.
    QSaveFile f(path);
    bool ok = f.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    for (qint64 done = 0; ok && done < bytes.size();) {
        const qint64 n = f.write(bytes.constData() + done, bytes.size() - done);
        ok = n > 0;
        done += n;
    }
    if (ok)
        ok = f.commit();
    else
        f.cancelWriting();
    if (!ok && error)
        *error = QStringLiteral("Cannot write %1: %2").arg(path, f.errorString());
    return ok;
}

} // namespace platform
