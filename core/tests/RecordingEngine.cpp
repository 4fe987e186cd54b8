// A stand-in for the engine's automation server that records every command it is sent:
// registered under the engine's identifier in a test's registry, it lets a test check the exact
// command texts. Each command is appended as one line to the file named by
// VANTOR_RECORDING_LOG. Replies come from the file named by VANTOR_RECORDING_SCRIPT: lines
// "COMMAND<TAB>REPLY" ("\t" in COMMAND stands for a TAB, "\n" in REPLY for a line feed); a command
// without a line gets "Done\n".
// The command named by VANTOR_RECORDING_HOLD is held back (before it is recorded) until the file
// named by VANTOR_RECORDING_UNTIL exists, or 30 s have passed: a test keeps a start-up at that
// point while it looks on.

#include "engine/automation/EngineProgId.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Server.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QThread>

namespace {

constexpr com::Guid RecordingClsid{0x5A1E0C3D, 0x7B21, 0x4C6E, {0x9D, 0x11, 0x3E, 0x52, 0x60, 0x7A, 0x1B, 0x04}};

QString scriptedReply(const QString& command)
{
    QFile script(qEnvironmentVariable("VANTOR_RECORDING_SCRIPT"));
    if (script.open(QIODevice::ReadOnly)) {
        for (const QString& line : QString::fromUtf8(script.readAll()).split(u'\n')) {
            const qsizetype tab = line.indexOf(u'\t');
            if (tab > 0 && line.left(tab).replace(QStringLiteral("\\t"), QStringLiteral("\t")) == command)
                return line.mid(tab + 1).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        }
    }
    return QStringLiteral("Done\n");
}

void holdBack(const QString& command)
{
    if (command != qEnvironmentVariable("VANTOR_RECORDING_HOLD"))
        return;
    const QString until = qEnvironmentVariable("VANTOR_RECORDING_UNTIL");
    QDeadlineTimer deadline(30000);
    while (!QFile::exists(until) && !deadline.hasExpired())
        QThread::msleep(20);
}

class RecordingEngine : public com::DispatchObject<RecordingEngine> {
public:
    static const com::DispatchTable<RecordingEngine>& dispatchTable()
    {
        static const com::DispatchTable<RecordingEngine> table =
            com::DispatchTable<RecordingEngine>().method(0x60010000, QStringLiteral("Call"), &RecordingEngine::Call);
        return table;
    }

    QString Call(QString command)
    {
        holdBack(command);
        QFile log(qEnvironmentVariable("VANTOR_RECORDING_LOG"));
        if (log.open(QIODevice::Append))
            log.write(command.toUtf8() + '\n');
        return scriptedReply(command);
    }
};

} // namespace

extern "C" {

com::HRESULT DllRegisterServer()
{
    return com::registerClass(QString::fromLatin1(brant::EngineProgId), RecordingClsid,
                              com::libraryPathOf(reinterpret_cast<const void*>(&DllRegisterServer)));
}

com::HRESULT DllUnregisterServer()
{
    return com::unregisterClass(QString::fromLatin1(brant::EngineProgId), RecordingClsid);
}

com::HRESULT DllGetClassObject(const com::Guid* clsid, const com::Guid* iid, void** out)
{
    if (!clsid || *clsid != RecordingClsid) {
        if (out)
            *out = nullptr;
        return com::CLASS_E_CLASSNOTAVAILABLE;
    }
    return com::classObject<com::ClassFactory<RecordingEngine>>(iid, out);
}

com::HRESULT DllCanUnloadNow()
{
    return com::canUnloadNow();
}
}
