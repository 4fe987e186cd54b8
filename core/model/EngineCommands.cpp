#include "core/model/EngineCommands.h"

#include "core/model/ModelEvents.h"
#include "core/model/ProgramState.h"
#include "core/model/SettingsFile.h"
#include "core/model/StartupError.h"
#include "core/model/Text.h"
#include "platform/profile/Paths.h"

namespace core {

void OpenEngineModel()
{
    LoadEngineModel(model().Engine, settings().ModelFilePath, ModelDataDir());
}

void LoadEngineModel(com::AutoObject& target, const QString& modelPath, const QString& dataDir)
{
    com::AutoObject engine;
    const com::HRESULT hr = engine.create(QString::fromLatin1(EngineProgId));
    if (com::failed(hr)) {
        throw StartupError{QStringLiteral("The configuration engine \"%1\" is not registered or cannot start.\n%2")
                               .arg(QString::fromLatin1(EngineProgId), engine.errorText()),
                           MessageStyle::Critical, QString()};
    }
    target = engine;
    const auto call = [&target](const QString& command) {
        return target.call(QStringLiteral("Call"), {com::Variant(command)}).toString();
    };
    // The replies are not examined, but for the model load's.
    call(QStringLiteral("unwatch compilations"));
    call(QStringLiteral("clear"));
    // A model that does not load would leave a program where nothing can be picked.
    if (modelPath.isEmpty())
        throw StartupError{QStringLiteral("The model file cannot be loaded:\nNo model file is named: %1.")
                               .arg(PathSettingSource(QStringLiteral("modelpath"))),
                           MessageStyle::Critical, QString()};
    const QString loaded = call(QStringLiteral("oload ") + modelPath);
    if (loaded.startsWith(QLatin1String("Error:")))
        throw StartupError{QStringLiteral("The model file %1 cannot be loaded:\n%2\n(The model file is named by %3.)")
                               .arg(modelPath, loaded.section(u'\n', 0, 0).mid(6).trimmed(),
                                    PathSettingSource(QStringLiteral("modelpath"))),
                           MessageStyle::Critical, QString()};
    call(QStringLiteral("setCurrentModel ") + FileBaseName(modelPath) + QStringLiteral(".XMB"));
    call(QStringLiteral("BEruntimeInit streamout ") + dataDir);
    call(QStringLiteral("BEQFGOut reset.sel"));
}

QString CallEngine(const QString& command)
{
    if (model().Engine.isNull())
        return QString();
    return model().Engine.call(QStringLiteral("Call"), {com::Variant(command)}).toString();
}

void CloseEngine()
{
    CallEngine(QStringLiteral("clear"));
}

qint16 EngineItemCount(const QString& name)
{
    return RoundToInt16(TextNum(CallEngine(QStringLiteral("BEviewItemCountGet ") + name)));
}

void ResetEngineConfiguration()
{
    CallEngine(QStringLiteral("BEreset reset.sel"));
    RefreshProductCounters();
}

void ReadProductCounters()
{
    if (settings().ProductCounterSource1.isEmpty()) {
        settings().ProductCounterSource1 = QStringLiteral("Motherboards_Only");
        settings().ProductCounterCaption1 = QStringLiteral("Motherboards");
    }
    if (settings().ProductCounterSource2.isEmpty()) {
        settings().ProductCounterSource2 = QStringLiteral("Systems");
        settings().ProductCounterCaption2 = QStringLiteral("System solutions");
    }
    if (settings().ProductCounterSource3.isEmpty()) {
        settings().ProductCounterSource3 = QStringLiteral("Cases");
        settings().ProductCounterCaption3 = QStringLiteral("Cases");
    }
    const struct {
        const QString& source;
        const QString& caption;
    } counters[] = {{settings().ProductCounterSource1, settings().ProductCounterCaption1},
                    {settings().ProductCounterSource2, settings().ProductCounterCaption2},
                    {settings().ProductCounterSource3, settings().ProductCounterCaption3}};
    QStringList texts;
    for (const auto& counter : counters)
        texts << counter.caption.left(16) + QStringLiteral(": ") + NumText(qint64(EngineItemCount(counter.source)));
    model().Views.ProductCounterTexts = texts;
}

void RefreshProductCounters()
{
    ReadProductCounters();
    emit modelEvents().productCountersChanged(model().Views.ProductCounterTexts);
}

QString ModelDataDir()
{
    const qsizetype at = platform::lastSeparator(settings().ModelFilePath);
    const QChar separator = at >= 0 ? settings().ModelFilePath.at(at) : QChar(u'/');
    return settings().ModelFilePath.left(at + 1) + QStringLiteral("Data") + separator;
}

} // namespace core
