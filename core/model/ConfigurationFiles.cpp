#include "core/model/ConfigurationFiles.h"

#include "core/model/CompanionFile.h"
#include "core/model/ConfigurationWindows.h"
#include "core/model/EngineCommands.h"
#include "core/model/LayoutLoader.h"
#include "core/model/ModelEvents.h"
#include "core/model/PickProcessing.h"
#include "core/model/ProgramState.h"
#include "core/model/SettingsFile.h"
#include "core/model/Text.h"
#include "core/model/ViewState.h"
#include "platform/profile/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <sys/stat.h>

namespace core {

namespace {

const QString ConfigurationFilter = QStringLiteral("Configuration .qfg|*.qfg");
// The extension check below is exact, so a name typed without one gets it in lower case.
const QString DefaultExtension = QStringLiteral("qfg");

QString dialogFileName; // the file dialog's FileName, kept between uses

FileResult stopped(const QString& text, int icon)
{
    return FileResult{false, Message{text, MessageStyle::OkOnly | icon, QString()}};
}

void changed(ConfigurationChange::What what)
{
    ConfigurationChange change;
    change.what = what;
    emit modelEvents().configurationChanged(change);
}

QString quotedPath(const QString& path)
{
    return u'"' + DoubleBackslashes(path) + u'"';
}

// A refusal when the engine could not be sent the path.
std::optional<FileResult> unquotablePath(const QString& path)
{
    if (IsQuotablePath(path))
        return std::nullopt;
    return stopped(QStringLiteral("A configuration file name must not contain a double quote or a line break."),
                   MessageStyle::Exclamation);
}

// The first error line of an engine reply, or "".
QString engineError(const QString& reply)
{
    for (const QString& line : reply.split(u'\n')) {
        if (line.startsWith(QLatin1String("Error")))
            return line.trimmed();
    }
    return QString();
}

CompanionRecords currentRecords()
{
    CompanionRecords records;
    records.windows = ConfigurationWindowsUnderRoot();
    for (qint16 m = 0; m < model().ModelControlCount; ++m) {
        const ModelControl& control = model().ModelControls[size_t(m)];
        for (qint16 p = 0; p < control.PickCount; ++p) {
            const Pick& pick = control.Picks[size_t(p)];
            if (pick.Selected)
                records.picks.push_back({control.Name, pick.ItemIx, pick.Text, pick.Quantity, pick.State});
        }
    }
    return records;
}

// The earlier configuration file is set aside on disk (renamed beside itself) while the engine
// writes, so that it is still on disk whatever happens to the program or the engine meanwhile.
// A failed save puts it back; a completed one removes it.
class EarlierFile {
public:
    explicit EarlierFile(const QString& path) : m_path(path), m_aside(path + QStringLiteral(".earlier")) {}

    // False (with the reason) when it is there but cannot be moved.
    bool setAside(QString* error)
    {
        struct stat st {};
        if (::lstat(QFile::encodeName(m_path).constData(), &st) != 0)
            return true; // nothing earlier to keep
        if (::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(m_aside).constData()) != 0) {
            *error = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        m_setAside = true;
        return true;
    }
    // Whatever the engine wrote (at `written`, the name it found) goes; the earlier file is back.
    void putBack(const QString& written) const
    {
        if (!written.isEmpty() && written != m_path)
            QFile::remove(written);
        if (m_setAside)
            ::rename(QFile::encodeName(m_aside).constData(), QFile::encodeName(m_path).constData());
        else
            QFile::remove(m_path);
    }
    void drop() const
    {
        if (m_setAside)
            QFile::remove(m_aside);
    }

private:
    QString m_path;
    QString m_aside;
    bool m_setAside = false;
};

FileResult saveFailed(const QString& path, const QString& reason)
{
    return stopped(QStringLiteral("The configuration could not be saved to %1.\n%2").arg(path, reason),
                   MessageStyle::Exclamation);
}

// Checks the companion's records against the layout; the refusal names the first problem.
std::optional<FileResult> checkRecords(const CompanionRecords& records, const QString& path)
{
    QSet<qint16> windows;
    QHash<QString, int> picksOfControl;
    auto damaged = [&](const QString& reason) {
        return stopped(QStringLiteral("The file %1 is damaged: %2.").arg(path, reason), MessageStyle::Critical);
    };
    for (qint16 window : records.windows) {
        if (window < 0 || window >= model().ModelWindowCount)
            return damaged(QStringLiteral("it names the window %1, which the layout does not have").arg(window));
        // The window comes back with its children, and no window may be in the tree twice.
        QList<qint16> added{window};
        for (qint16 child = 0; child < model().ModelWindowCount; ++child) {
            if (model().ModelWindows[size_t(child)].ParentIx == window && child != window)
                added << child;
        }
        for (qint16 each : added) {
            if (windows.contains(each))
                return damaged(QStringLiteral("it names the window %1 twice").arg(each));
            windows.insert(each);
        }
    }
    for (const CompanionPick& pick : records.picks) {
        if (FindModelControl(pick.control) < 0)
            return stopped(QStringLiteral("Control ") + pick.control + QStringLiteral(" in saved configuration does not exist"),
                           MessageStyle::Critical);
        // A control's pick count is 16-bit.
        if (++picksOfControl[pick.control] > std::numeric_limits<qint16>::max())
            return damaged(QStringLiteral("it holds more than %1 picks of the control %2")
                               .arg(std::numeric_limits<qint16>::max())
                               .arg(pick.control));
    }
    return std::nullopt;
}

// Reads the companion of an opened file and checks it; the refusal says what is wrong.
std::optional<FileResult> readCompanion(const QString& companion, CompanionRecords* records)
{
    const QString path = ResolveDataPath(companion);
    if (!QFileInfo::exists(path))
        return stopped(QStringLiteral("The corresponding file ") + companion + QStringLiteral(" does not exist"),
                       MessageStyle::Exclamation);
    QString error;
    if (!ReadCompanionFile(path, records, &error))
        return stopped(error, MessageStyle::Critical);
    return checkRecords(*records, companion);
}

// Leaves a new configuration: the engine's reset, no picks, no windows, the root "VanRoot"; the
// views clear the window and the tree and close the secondary forms.
void startNewConfiguration()
{
    session().CurrentWindowIx = -1;
    ResetEngineConfiguration();
    ClearPicks(true);
    RefreshProductCounters();
    ClearConfigurationWindows();
    session().RootText = QStringLiteral("VanRoot");
    changed(ConfigurationChange::New);
    FloatAvailableItems();
    session().CompanionPath.clear();
}

void applyRecords(const CompanionRecords& records)
{
    for (qint16 window : records.windows)
        AddConfigurationWindow(window, QString::number(window) + QStringLiteral("Win"));
    for (const CompanionPick& record : records.picks) {
        ModelControl& control = model().ModelControls[size_t(FindModelControl(record.control))];
        Pick pick;
        pick.ItemIx = record.itemIx;
        pick.Selected = true;
        pick.Wanted = false;
        pick.Text = record.text;
        pick.Quantity = record.quantity;
        pick.State = record.state;
        control.Picks.resize(size_t(control.PickCount) + 1);
        control.Picks[size_t(control.PickCount)] = pick;
        ++control.PickCount;
        control.Picks.push_back(Pick());
    }
}

} // namespace

void ClearPicks(bool resetCurrentItem)
{
    for (qint16 m = 0; m < model().ModelControlCount; ++m) {
        ModelControl& control = model().ModelControls[size_t(m)];
        control.PickCount = 0;
        control.Picks.assign(1, Pick());
        if (resetCurrentItem)
            control.CurrentItemIx = 0;
    }
}

QString ConfigurationFileName()
{
    return dialogFileName;
}

void SetConfigurationFileName(const QString& path)
{
    dialogFileName = path;
}

QString DoubleBackslashes(const QString& path)
{
    QString doubled;
    doubled.reserve(path.size() * 2);
    for (const QChar c : path) {
        doubled += c;
        if (c == u'\\')
            doubled += u'\\';
    }
    return doubled;
}

bool IsQuotablePath(const QString& path)
{
    return !path.contains(u'"') && !path.contains(u'\n') && !path.contains(u'\r');
}

FileResult AskToSaveConfiguration()
{
    if (session().ConfigurationSaved || !ConfigurationHoldsWindows())
        return FileResult{true, {}};
    const Answer answer = Ask(Message{QStringLiteral("Save current configuration before closing?"),
                                      MessageStyle::YesNoCancel | MessageStyle::Question,
                                      QStringLiteral("Configuration Not Saved")},
                              Answer::Cancel);
    if (answer == Answer::Cancel)
        return FileResult{false, {}};
    // A save that was cancelled or failed would lose the configuration: go no further.
    if (answer != Answer::Yes)
        return FileResult{true, {}};
    return SaveConfiguration(false);
}

FileResult NewConfiguration()
{
    const FileResult asked = AskToSaveConfiguration();
    if (!asked.done)
        return asked;
    startNewConfiguration();
    return FileResult{true, {}};
}

void ResetAllConfiguration()
{
    ResetEngineConfiguration();
    session().CurrentWindowIx = -1;
    ClearPicks(false);
    ClearConfigurationWindows();
    session().RootText = dialogFileName.isEmpty() ? RootKey : FileBaseName(dialogFileName);
    FloatAvailableItems();
    changed(ConfigurationChange::ResetAll);
}

FileResult SaveConfiguration(bool saveAs)
{
    QString fileName = dialogFileName;
    QString companion = session().CompanionPath;
    if (saveAs || session().CompanionPath.isEmpty()) {
        FileQuestion question;
        question.save = true;
        question.fileName = session().CompanionPath.isEmpty() ? QStringLiteral("Config1.qfg") : dialogFileName;
        question.title = QStringLiteral("Save a Configuration");
        question.defaultExt = DefaultExtension;
        question.filter = ConfigurationFilter;
        QString chosen = ChooseFile(question);
        if (chosen.isEmpty())
            return FileResult{false, {}};
        ShowBusy(true);
        SetStatusText(QStringLiteral("Please wait, saving configuration"));
        if (chosen.size() < 4 || chosen.at(chosen.size() - 4) != u'.') {
            chosen += QStringLiteral(".qfg");
        } else if (!chosen.endsWith(QLatin1String(".qfg"))) {
            return stopped(QStringLiteral("Configuration file extension must be .qfg"), MessageStyle::Exclamation);
        }
        fileName = chosen;
        companion = CompanionPathOf(chosen);
    }
    if (const std::optional<FileResult> refused = unquotablePath(fileName))
        return *refused;

    // Both files are found as the engine finds a path: either separator, letter case as on disk.
    const QString configurationFile = ResolveDataPath(fileName);
    const QString companionFile = ResolveDataPath(companion);
    if (QFileInfo(companionFile).isDir())
        return saveFailed(fileName,
                          QStringLiteral("The file %1 cannot be written: a folder of that name is in the way.").arg(companion));
    const QByteArray text = CompanionText(currentRecords());

    // The companion is put in place only once the engine has written its file, so a failure on
    // either side leaves the earlier pair as it was; the earlier configuration file waits on
    // disk meanwhile, and the check below sees only what the engine wrote now.
    EarlierFile earlier(configurationFile);
    QString error;
    if (!earlier.setAside(&error))
        return saveFailed(fileName, QStringLiteral("The earlier file cannot be set aside: %1.").arg(error));
    // Another file that differs only in letter case is the engine's to find; never removed here.
    const bool otherCase = QFileInfo::exists(ResolveDataPath(fileName));
    error = engineError(CallEngine(QStringLiteral("BEQFGOut ") + quotedPath(fileName)));
    const QString written = ResolveDataPath(fileName);
    // An empty file is what a full disk leaves: no configuration.
    if (error.isEmpty() && !(QFileInfo(written).isFile() && QFileInfo(written).size() > 0))
        error = QStringLiteral("The engine did not write the file.");
    if (error.isEmpty() && !platform::writeFileAtomically(companionFile, text, &error))
        error += u'.';
    if (!error.isEmpty()) {
        earlier.putBack(otherCase ? QString() : written);
        return saveFailed(fileName, error);
    }
    earlier.drop();

    dialogFileName = fileName;
    session().CompanionPath = companion;
    session().ConfigurationSaved = true;
    session().RootText = FileBaseName(fileName);
    changed(ConfigurationChange::Name);
    return FileResult{true, {}};
}

FileResult OpenConfiguration()
{
    FileQuestion question;
    question.fileName = dialogFileName;
    question.title = QStringLiteral("Open a Configuration File");
    question.defaultExt = DefaultExtension;
    question.filter = ConfigurationFilter;
    const QString chosen = ChooseFile(question);
    if (chosen.isEmpty())
        return FileResult{false, {}};
    ShowBusy(true);
    SetStatusText(QStringLiteral("Please wait, opening configuration"));
    if (!chosen.endsWith(QLatin1String(".qfg")))
        return stopped(QStringLiteral("Not a configuration file (.qfg)"), MessageStyle::Exclamation);
    if (const std::optional<FileResult> refused = unquotablePath(chosen))
        return *refused;
    const QString companion = CompanionPathOf(chosen);
    // Everything the companion says is read and checked before the current configuration goes.
    CompanionRecords records;
    if (const std::optional<FileResult> refused = readCompanion(companion, &records))
        return *refused;
    // The save question of New saves the configuration being closed under its own name; when
    // that is the file being opened, the companion just written is the one that belongs to the
    // engine's file, so after a save it is read (and checked) again, still before anything is
    // reset.
    const bool savedBefore = session().ConfigurationSaved;
    const FileResult asked = AskToSaveConfiguration();
    if (!asked.done)
        return asked;
    if (!savedBefore && session().ConfigurationSaved) {
        if (const std::optional<FileResult> refused = readCompanion(companion, &records))
            return *refused;
    }
    startNewConfiguration();
    const QString error = engineError(CallEngine(QStringLiteral("BEQFGIn ") + quotedPath(chosen)));
    // The engine kept the new configuration: it stays, without a file.
    if (!error.isEmpty())
        return stopped(QStringLiteral("The configuration %1 cannot be opened.\n%2").arg(chosen, error),
                       MessageStyle::Critical);
    dialogFileName = chosen;
    session().CompanionPath = companion;
    ClearPicks(false);
    applyRecords(records);
    session().RootText = FileBaseName(chosen);
    // The open grids and the lists follow the configuration read back; then the views.
    ReadItemOffers();
    FloatAvailableItems();
    changed(ConfigurationChange::Open);
    // What was just opened is what the files hold: nothing to ask about until the next pick.
    session().ConfigurationSaved = true;
    return FileResult{true, {}};
}

} // namespace core
