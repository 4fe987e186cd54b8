#include "authoring/builder/LayoutBuilder.h"

#include "authoring/builder/LayoutDatabaseBuilder.h"
#include "core/forms/Forms.h"
#include "core/forms/FrameCommands.h"
#include "core/forms/HBEFront1.h"
#include "core/model/EngineCommands.h"
#include "core/model/PickProcessing.h"
#include "core/model/ProgramState.h"
#include "core/model/SettingsFile.h"
#include "core/model/Text.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/desktop/MessageBox.h"
#include "platform/profile/AtomicFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace authoring {

using core::NumText;
using platform::Database;
using platform::ExecResult;
using platform::MessageBox;
using platform::Recordset;

namespace {

// The bridge control the main frame hosts.
constexpr const char* BridgeProgId = "TESSELM.TesselMCtrl.1";
// Its event interface and the event for an error of the engine or of the link, as its type
// library gives them.
constexpr com::Guid BridgeEventsIid{0x7C9D4566, 0x76DF, 0x11CF, {0x8B, 0x7A, 0x00, 0xAA, 0x00, 0x4B, 0x16, 0xCF}};
constexpr com::DISPID BridgeDoError = 4;

// The errors the bridge control reports (its DoError events) while it is listened to.
class BridgeErrors {
public:
    explicit BridgeErrors(com::AutoObject& bridge)
        : m_source(bridge.dispatch())
    {
        // The list is shared with the sink, which the control may hold a moment longer than this.
        m_sink = com::makeEventSink(BridgeEventsIid,
                                    [messages = m_messages](com::DISPID id, const std::vector<com::Variant>& args) {
                                        if (id == BridgeDoError && !args.empty())
                                            *messages << args.front().toString();
                                        return com::S_OK;
                                    });
        if (m_source && com::failed(com::advise(m_source.get(), BridgeEventsIid, m_sink.get(), &m_cookie)))
            m_cookie = 0;
    }
    ~BridgeErrors()
    {
        if (m_cookie)
            com::unadvise(m_source.get(), BridgeEventsIid, m_cookie);
    }
    BridgeErrors(const BridgeErrors&) = delete;
    BridgeErrors& operator=(const BridgeErrors&) = delete;

    const QStringList& messages() const { return *m_messages; }

private:
    com::Ptr<com::IDispatch> m_source;
    com::Ptr<com::IDispatch> m_sink;
    std::uint32_t m_cookie = 0;
    std::shared_ptr<QStringList> m_messages = std::make_shared<QStringList>();
};

// The tables that survive every run; every other table but the database's own is a product table.
const QStringList& layoutTables()
{
    static const QStringList tables = {QStringLiteral("WINDOW"),        QStringLiteral("CONTROL"),
                                       QStringLiteral("CONTROLCOLUMN"), QStringLiteral("ITEM_MESSAGE"),
                                       QStringLiteral("TOOLBAR"),       QStringLiteral("WINDOW_MESSAGE"),
                                       QStringLiteral("MEMCON")};
    return tables;
}

bool isLayoutTable(const QString& name)
{
    // Table names are one name whatever their letter case, as in the database itself.
    return layoutTables().contains(name, Qt::CaseInsensitive);
}

std::function<QDateTime()>& builderClock()
{
    static std::function<QDateTime()> clock;
    return clock;
}

// The run stamp: now, to the second.
QDateTime runStamp()
{
    QDateTime now = builderClock() ? builderClock()() : QDateTime::currentDateTime();
    const QTime t = now.time();
    now.setTime(QTime(t.hour(), t.minute(), t.second()));
    return now;
}

MessageBox::Result ask(const QString& text, int style)
{
    return MessageBox::show(text, style, QString(), core::HBEFront1::instance());
}

qint32 toInt32(const QString& text)
{
    const qint64 n = core::RoundHalfEven(core::TextNum(text));
    return qint32(std::clamp<qint64>(n, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

QString quoted(const char* table)
{
    return Database::quoteIdentifier(QString::fromLatin1(table));
}

// Item numbers are 16-bit everywhere in the program: a class of more items cannot be numbered.
// The bridge control's count stops at the largest such number, so the engine is asked then.
qint32 itemCount(const QString& name, qint16 bridgeCount)
{
    constexpr qint32 Most = std::numeric_limits<qint16>::max();
    qint64 count = bridgeCount;
    if (count >= Most)
        count = std::max<qint64>(count, core::RoundHalfEven(core::TextNum(
                                            core::CallEngine(QStringLiteral("BEviewItemCountGet ") + name))));
    if (count > Most)
        throw BuildFailure{QStringLiteral("the class %1 has %2 items; a class may have at most %3")
                               .arg(name)
                               .arg(count)
                               .arg(Most)};
    return qint32(count);
}

} // namespace

void SetStatusPanel(int panel, const QString& text)
{
    if (core::HBEFront1* frame = core::HBEFront1::instance())
        frame->SetPanelText(panel, text);
}

QString StatusPanel(int panel)
{
    const core::HBEFront1* frame = core::HBEFront1::instance();
    return frame ? frame->PanelText(panel) : QString();
}

void setBuilderClock(std::function<QDateTime()> clock)
{
    builderClock() = std::move(clock);
}

void UpdateLayoutDatabase()
{
    LayoutBuilder builder;
    builder.Run();
}

void installBuilderCommands()
{
    core::frameCommands().updateLayoutDatabase = [] { UpdateLayoutDatabase(); };
}

platform::Database& LayoutBuilder::db()
{
    if (!core::model().LayoutDb)
        throw BuildFailure{QStringLiteral("the database is not open")};
    return *core::model().LayoutDb;
}

void LayoutBuilder::require(const ExecResult& result, const QString& what)
{
    if (!result)
        throw BuildFailure{what + QStringLiteral(": ") + result.error};
}

Recordset LayoutBuilder::select(const QString& sql, const QVariantList& params, const QString& what)
{
    Recordset rows = db().query(sql, params);
    if (!rows.isValid())
        throw BuildFailure{what + QStringLiteral(": ") + rows.error()};
    return rows;
}

QString LayoutBuilder::controlProperty(const char* name)
{
    return core::model().BridgeCtl.call(QStringLiteral("GetControlProperty"), {QString::fromLatin1(name)}).toString();
}

void LayoutBuilder::Run()
{
    if (!askQuestions())
        return;
    UpdateStamp = runStamp();
    SetStatusPanel(1, QStringLiteral("Preparing to update database"));

    try {
        prepareSources();
        // The whole rebuild is one unit: a run that stops part-way leaves the database as it was.
        platform::Transaction unit(db());
        if (!unit.isActive())
            throw BuildFailure{QStringLiteral("the update cannot begin: ") + db().lastError()};
        WindowCount = core::RoundToInt16(
            core::TextNum(core::model().BridgeCtl.call(QStringLiteral("GetModelProperty"), {QStringLiteral("Windows")}).toString()));
        // A run deletes every row it does not write: with no window a full run would empty the
        // layout, and either run every product table.
        if (WindowCount <= 0)
            throw BuildFailure{QStringLiteral("the engine shows no windows of the model; ")
                               + (JnsOnly ? QStringLiteral("the update would delete every product table of the layout")
                                          : QStringLiteral("a full update would delete every window and control of "
                                                           "the layout"))};
        dropProductTables();
        for (qint16 w = 0; w < WindowCount; ++w)
            processWindow(w);
        if (!JnsOnly) {
            deleteStaleRows();
            storeWindowsInIndexOrder();
        }
        if (!unit.commit())
            throw BuildFailure{QStringLiteral("the changes cannot be saved: ") + db().lastError()};
    } catch (const BuildFailure& failure) {
        m_file.close();
        SetStatusPanel(1, QString());
        SetStatusPanel(2, QString());
        // The connection stays open on the unchanged database, so the layout in memory still
        // describes it.
        MessageBox::show(QStringLiteral("The layout database %1 was not updated: %2\n"
                                        "It is as it was before the update. The program will now terminate.")
                             .arg(QDir::toNativeSeparators(core::settings().DbPath), failure.reason),
                         MessageBox::OkOnly | MessageBox::Critical, QString(), core::HBEFront1::instance());
        return;
    }

    // The layout in memory no longer describes the rebuilt database: nothing of it is to be saved.
    core::model().LayoutDb.reset();
    core::session().LayoutChanged = false;
    SetStatusPanel(1, QStringLiteral("Compacting database"));
    SetStatusPanel(2, QString());
    compactDatabase();
    SetStatusPanel(1, QString());
    reportStoredEmpty();
    ask(QStringLiteral("Vantor has updated UI.MDB. The program will now terminate. You must restart to view the "
                       "updated database"),
        MessageBox::OkOnly | MessageBox::Exclamation);
}

bool LayoutBuilder::askQuestions()
{
    if (ask(QStringLiteral("Do you want to to update UI.MDB from the model and JNS files in directory ") + core::settings().JnsPath
                + QStringLiteral("?"),
            MessageBox::OkCancel | MessageBox::Question)
        != MessageBox::Ok)
        return false;
    core::UnloadSecondaryForms();
    JnsOnly = ask(QStringLiteral("Do you want to update data from JNS files only ? Windows and Controls will not be "
                                 "updated. You would want to answer yes if you only have changed rules or changed "
                                 "products"),
                  MessageBox::YesNo | MessageBox::Question)
              == MessageBox::Yes;
    UpdateExistingControls = !JnsOnly
                             && ask(QStringLiteral("Do you want to update properties of existing Controls?"),
                                    MessageBox::YesNo | MessageBox::Question)
                                    == MessageBox::Yes;
    return true;
}

void LayoutBuilder::prepareSources()
{
    // The bridge control walks the model the engine holds: reconnected and reset, its window
    // list is that model's.
    com::AutoObject& bridge = core::model().BridgeCtl;
    if (bridge.isNull() && com::failed(bridge.create(QString::fromLatin1(BridgeProgId))))
        throw BuildFailure{QStringLiteral("the bridge control %1 cannot be created: %2")
                               .arg(QString::fromLatin1(BridgeProgId), bridge.errorText())};
    {
        // The window list is the engine's model only when the link held and the bridge reported
        // no error on the way; otherwise the run would take a cut or empty list for the model.
        BridgeErrors errors(bridge);
        const auto step = [&](const char* member, const QString& failure) {
            com::HRESULT hr = com::S_OK;
            if (bridge.call(QString::fromLatin1(member), {}, &hr).toBool())
                return;
            QStringList why;
            if (com::failed(hr))
                why << bridge.errorText();
            else
                why << core::FirstLine(bridge.get(QStringLiteral("BrantResult")).toString()).trimmed() << errors.messages();
            why.removeAll(QString());
            throw BuildFailure{why.isEmpty() ? failure : failure + QStringLiteral(": ") + why.join(QStringLiteral("; "))};
        };
        const QString noLink = QStringLiteral("the bridge control cannot connect to the engine");
        step("BrantConnect", noLink);
        step("ResetModel", QStringLiteral("the bridge control cannot read the model from the engine"));
        bridge.call(QStringLiteral("BrantDisconnect"));
        step("BrantConnect", noLink);
        if (!errors.messages().isEmpty())
            throw BuildFailure{QStringLiteral("the bridge control reported an error while reading the model from the "
                                              "engine: ")
                               + errors.messages().join(QStringLiteral("; "))};
    }

    com::AutoObject engine;
    if (com::failed(engine.create(QString::fromLatin1(core::EngineProgId))))
        throw BuildFailure{QStringLiteral("the engine %1 cannot be started: %2")
                               .arg(QString::fromLatin1(core::EngineProgId), engine.errorText())};
    core::model().Engine = engine;

    core::model().LayoutDb.reset();
    QString error;
    core::model().LayoutDb = Database::open(core::settings().DbPath, platform::OpenMode::ReadWrite, core::LayoutDbPasswordSetting(), &error);
    if (!core::model().LayoutDb)
        throw BuildFailure{error};
}

void LayoutBuilder::dropProductTables()
{
    QStringList previous;
    for (;;) {
        QStringList doomed;
        for (const QString& table : db().tables()) {
            if (!isLayoutTable(table) && !Database::isSystemTable(table))
                doomed << table;
        }
        if (doomed.isEmpty())
            return;
        if (doomed == previous)
            throw BuildFailure{QStringLiteral("the table %1 cannot be deleted").arg(doomed.first())};
        for (const QString& table : doomed) {
            SetStatusPanel(1, QStringLiteral("Deleting table ") + table);
            require(db().dropTable(table), QStringLiteral("the table %1 cannot be deleted").arg(table));
        }
        previous = doomed;
    }
}

void LayoutBuilder::processWindow(qint16 w)
{
    com::AutoObject& bridge = core::model().BridgeCtl;
    bridge.call(QStringLiteral("LoadWindow"), {com::Variant(w)});
    const QString caption = bridge.call(QStringLiteral("GetWindowProperty"), {QStringLiteral("Caption")}).toString();
    const qint16 controlCount = bridge.get(QStringLiteral("Controls")).toInt16();
    if (!JnsOnly)
        writeWindowRow(w, caption, controlCount);
    for (qint16 c = 0; c < controlCount; ++c)
        processControl(w, c, caption, controlCount);
}

void LayoutBuilder::writeWindowRow(qint16 w, const QString& caption, qint16 controlCount)
{
    const QString what = QStringLiteral("the window %1 cannot be written").arg(caption);
    const Recordset found = select(
        QStringLiteral("SELECT rowid FROM %1 WHERE WINDOW_NAME = ? ORDER BY rowid LIMIT 1").arg(quoted("WINDOW")),
        {caption}, what);
    if (found.recordCount() == 0) {
        require(db().insertRow(QStringLiteral("WINDOW"),
                               {caption, int(w), int(controlCount), QStringLiteral(" "), QStringLiteral(" "), -1,
                                UpdateStamp},
                               {QStringLiteral("WINDOW_NAME"), QStringLiteral("WINDOW_IX"), QStringLiteral("WINDOW_CONTROLS"),
                                QStringLiteral("WINDOW_PICTUREPATH"), QStringLiteral("WINDOW_PICTURECONFLICTPATH"),
                                QStringLiteral("WINDOW_PARENT"), QStringLiteral("UPDATED")}),
                what);
        return;
    }
    require(db().execute(QStringLiteral("UPDATE %1 SET WINDOW_IX = ?, WINDOW_CONTROLS = ?, UPDATED = ? WHERE rowid = ?")
                             .arg(quoted("WINDOW")),
                         {int(w), int(controlCount), UpdateStamp, found.valueAt(0, 0)}),
            what);
}

void LayoutBuilder::processControl(qint16 w, qint16 c, const QString& windowCaption, qint16 controlCount)
{
    SetStatusPanel(1, QStringLiteral("Processing Window :") + NumText(qint64(w) + 1) + QStringLiteral(" (")
                    + NumText(qint64(WindowCount) + 1) + QStringLiteral(")  ") + windowCaption
                    + QStringLiteral("   Control :") + NumText(qint64(c)) + QStringLiteral(" (")
                    + NumText(qint64(controlCount)) + QStringLiteral(")  "));

    com::AutoObject& bridge = core::model().BridgeCtl;
    if (!bridge.call(QStringLiteral("LoadControl"), {com::Variant(c)}).toBool()) {
        // Nothing can be read of a control that does not load: it is left out like one without
        // a data file.
        ask(QStringLiteral(" Error loading control: ") + NumText(qint64(c)), MessageBox::OkOnly | MessageBox::Critical);
        return;
    }

    ControlValues control;
    control.Caption = controlProperty("Caption");
    control.Name = controlProperty("Name");
    // A product table takes the control's name: a control named like a table of the layout or of
    // the database itself would take that table for its products.
    if (isLayoutTable(control.Name) || Database::isSystemTable(control.Name))
        throw BuildFailure{QStringLiteral("the control %1 has the name of a table of the layout database; "
                                          "rename it in the model")
                               .arg(control.Name)};
    control.MultiSelect = controlProperty("Multiselect") == QLatin1String("yes") ? QStringLiteral("Y") : QStringLiteral("N");
    control.ShowEliminated =
        core::FirstLine(core::CallEngine(QStringLiteral("BEviewIsShowEliminated ") + control.Name + u'"'))
                == QLatin1String("yes")
            ? QStringLiteral("Y")
            : QStringLiteral("N");
    control.Top = toInt32(controlProperty("Ypos"));
    control.Left = toInt32(controlProperty("Xpos"));
    control.Width = toInt32(controlProperty("Width"));
    control.Height = toInt32(controlProperty("Height"));
    control.ItemCount = itemCount(control.Name, bridge.get(QStringLiteral("Items")).toInt16());
    control.Kind = controlProperty("Type");
    const qint16 viewProps = bridge.get(QStringLiteral("ControlViewPropCount")).toInt16();
    control.ColumnCount = viewProps < std::numeric_limits<qint16>::max() ? qint16(viewProps + 1) : viewProps;
    control.SelectionType = SelectionTypeOf(control.Name);
    control.BaseName = core::FirstLine(core::CallEngine(QStringLiteral("BEfilenameGet ") + control.Name + u'"'));
    // The data file is read from the data folder and nowhere else.
    if (control.BaseName.contains(u'/') || control.BaseName.contains(u'\\') || control.BaseName.contains(QStringLiteral("..")))
        throw BuildFailure{QStringLiteral("the data file name \"%1\" of the control %2 names a file outside the data "
                                          "folder %3")
                               .arg(control.BaseName, control.Name, QDir::toNativeSeparators(core::settings().JnsPath))};

    const QString dataFile = core::settings().JnsPath + control.BaseName + QStringLiteral(".jns");
    const QString resolved = core::ResolveDataPath(dataFile);
    if (resolved.isEmpty() || !QFileInfo(resolved).isFile()) {
        ask(QStringLiteral("The file ") + dataFile
                + QStringLiteral(" was not found. This file must exist to supply data to the corresponding control :")
                + control.Name,
            MessageBox::OkOnly | MessageBox::Exclamation);
        return;
    }

    QString error;
    if (!m_file.open(resolved, &error))
        throw BuildFailure{error};
    ReadJnsHeader();
    CurrentItemCount = control.ItemCount;
    BuildColumnList(w, c, control.ColumnCount);
    // One product table per control name, built at the first window that places it.
    if (TableExists(control.Name))
        m_file.close();
    else
        CreateItemTable(control.Name);
    writeControlRow(w, c, control);
}

void LayoutBuilder::writeControlRow(qint16 w, qint16 c, const ControlValues& control)
{
    const QString what = QStringLiteral("the control %1 cannot be written").arg(control.Name);
    const Recordset found = select(QStringLiteral("SELECT rowid, CONTROL_IX FROM %1 WHERE CONTROL_NAME = ? AND "
                                                  "WINDOW_IX = ? ORDER BY rowid LIMIT 1")
                                       .arg(quoted("CONTROL")),
                                   {control.Name, int(w)}, what);
    if (found.recordCount() == 0) {
        if (JnsOnly) {
            ask(QStringLiteral("You selected not to update Windows and Controls. However Control ") + control.Name
                    + QStringLiteral(" could not be found in the database. The new control will not be inserted"),
                MessageBox::OkOnly | MessageBox::Exclamation);
            return;
        }
        require(db().insertRow(QStringLiteral("CONTROL"),
                               {control.Caption, control.Name, control.BaseName, int(w), int(c), control.Kind,
                                control.MultiSelect, control.ShowEliminated, control.Top, control.Left, control.Width,
                                control.Height, int(control.ColumnCount), control.ItemCount, control.SelectionType,
                                QVariant(), UpdateStamp},
                               {QStringLiteral("CONTROL_CAPTION"), QStringLiteral("CONTROL_NAME"),
                                QStringLiteral("CONTROL_HBNAME"), QStringLiteral("WINDOW_IX"), QStringLiteral("CONTROL_IX"),
                                QStringLiteral("CONTROL_TYPE"), QStringLiteral("CONTROL_MULTISELECT"),
                                QStringLiteral("CONTROL_SHOW_ELIMINATED"), QStringLiteral("CONTROL_TOP"),
                                QStringLiteral("CONTROL_LEFT"), QStringLiteral("CONTROL_WIDTH"),
                                QStringLiteral("CONTROL_HEIGHT"), QStringLiteral("CONTROL_COLUMNS"),
                                QStringLiteral("CONTROL_ITEMS"), QStringLiteral("CONTROL_SELECTIONTYPE"),
                                QStringLiteral("CONTROL_COLOR"), QStringLiteral("UPDATED")}),
                what);
        return;
    }

    const QVariant rowId = found.valueAt(0, 0);
    const QVariant storedIx = found.valueAt(0, 1);
    if (JnsOnly) {
        if (!storedIx.isValid() || storedIx.toLongLong() != c)
            ask(QStringLiteral("You selected not to update Windows and Controls. However Control ") + control.Name
                    + QStringLiteral(" have a different index in the database. The updated database will not work"),
                MessageBox::OkOnly | MessageBox::Critical);
    } else if (UpdateExistingControls) {
        require(db().execute(QStringLiteral("UPDATE %1 SET CONTROL_CAPTION = ?, CONTROL_TYPE = ?, CONTROL_MULTISELECT = ?, "
                                            "CONTROL_SHOW_ELIMINATED = ?, CONTROL_TOP = ?, CONTROL_LEFT = ?, "
                                            "CONTROL_WIDTH = ?, CONTROL_HEIGHT = ?, CONTROL_SELECTIONTYPE = ? "
                                            "WHERE rowid = ?")
                                 .arg(quoted("CONTROL")),
                             {control.Caption, control.Kind, control.MultiSelect, control.ShowEliminated, control.Top,
                              control.Left, control.Width, control.Height, control.SelectionType, rowId}),
                what);
    }
    require(db().execute(QStringLiteral("UPDATE %1 SET CONTROL_HBNAME = ?, CONTROL_IX = ?, CONTROL_ITEMS = ?, "
                                        "CONTROL_COLUMNS = ?, UPDATED = ? WHERE rowid = ?")
                             .arg(quoted("CONTROL")),
                         {control.BaseName, int(c), control.ItemCount, int(control.ColumnCount), UpdateStamp, rowId}),
            what);
}

void LayoutBuilder::deleteStaleRows()
{
    // Stamps are compared as points in time, whatever text form a row holds.
    for (const char* table : {"WINDOW", "CONTROL", "CONTROLCOLUMN"}) {
        SetStatusPanel(1, QStringLiteral("Deleting old values from ") + QString::fromLatin1(table));
        require(db().execute(QStringLiteral("DELETE FROM %1 WHERE UPDATED IS NULL OR datetime(UPDATED) IS NULL "
                                            "OR datetime(UPDATED) <> datetime(?)")
                                 .arg(quoted(table)),
                             {UpdateStamp}),
                QStringLiteral("the old rows of %1 cannot be deleted").arg(QString::fromLatin1(table)));
    }
}

void LayoutBuilder::storeWindowsInIndexOrder()
{
    // The program lists WINDOW in stored order and by index, and the two must agree; a window
    // that moved or was added before others would break that.
    const QString what = QStringLiteral("the windows cannot be stored in index order");
    const Recordset rows = select(QStringLiteral("SELECT WINDOW_IX, rowid FROM %1 ORDER BY rowid").arg(quoted("WINDOW")), {},
                                  what);
    bool ordered = true;
    for (int i = 1; i < rows.recordCount() && ordered; ++i)
        ordered = rows.valueAt(i - 1, 0).toLongLong() <= rows.valueAt(i, 0).toLongLong();
    if (ordered)
        return;
    const QVariant lastRow = rows.valueAt(rows.recordCount() - 1, 1);
    require(db().execute(QStringLiteral("INSERT INTO %1 SELECT * FROM %1 ORDER BY WINDOW_IX, rowid").arg(quoted("WINDOW"))),
            what);
    require(db().execute(QStringLiteral("DELETE FROM %1 WHERE rowid <= ?").arg(quoted("WINDOW")), {lastRow}), what);
}

void LayoutBuilder::reportStoredEmpty()
{
    if (m_storedEmpty.isEmpty())
        return;
    // The whole list goes into the run's log beside the database; the message shows its start.
    constexpr int Shown = 20;
    const QString log = core::settings().DbPath.left(std::max<qsizetype>(core::settings().DbPath.size() - 3, 0)) + QStringLiteral("log");
    QByteArray text = UpdateStamp.toString(Qt::ISODate).toUtf8()
                      + " Values of number columns stored empty because they are not numbers:\r\n";
    for (const QString& line : m_storedEmpty)
        text += line.toUtf8() + "\r\n";
    QString error;
    const bool logged = platform::writeFileAtomically(log, text, &error);
    QString message = QStringLiteral("%1 values of the product data files are not numbers and were stored empty:\n")
                          .arg(m_storedEmpty.size());
    const int shown = logged ? std::min<int>(Shown, int(m_storedEmpty.size())) : int(m_storedEmpty.size());
    message += m_storedEmpty.mid(0, shown).join(u'\n');
    if (shown < m_storedEmpty.size())
        message += QStringLiteral("\n... and %1 more.").arg(m_storedEmpty.size() - shown);
    message += logged ? QStringLiteral("\nEvery one is listed in %1.").arg(QDir::toNativeSeparators(log))
                      : QStringLiteral("\nThe list could not be written to %1: %2").arg(QDir::toNativeSeparators(log), error);
    ask(message, MessageBox::OkOnly | MessageBox::Exclamation);
}

void LayoutBuilder::compactDatabase()
{
    // The database is complete already; a compaction that fails leaves it whole, only larger.
    QString error;
    if (!Database::compact(core::settings().DbPath, core::LayoutDbPasswordSetting(), &error))
        ask(QStringLiteral("UI.MDB has been updated but could not be compacted: ") + error,
            MessageBox::OkOnly | MessageBox::Exclamation);
}

} // namespace authoring
