// A pick driven through the model alone, with no form: MakePick against the recording engine,
// which answers from a script and writes down every command. The commands of the pick and of
// every read the views need go out in the program's order, the cache holds what the views show,
// and the views are told once, after the last command.

#include "core/model/EngineCommands.h"
#include "core/model/ModelEvents.h"
#include "core/model/ModelHost.h"
#include "core/model/PickProcessing.h"
#include "core/model/ProgramState.h"
#include "core/model/ViewState.h"
#include "platform/com/Registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace core;

namespace {

enum { Criteria = 0, Solutions = 1 };
enum { Platform = 0, Usage = 1, Cases = 2 }; // model controls
using Replies = QList<QPair<QString, QString>>;

// A host that only writes down what the model hands up.
class RecordingHost final : public ModelHost {
public:
    void tell(const Message& message) override { events << QStringLiteral("tell ") + message.text; }
    Answer ask(const Message& question) override
    {
        events << QStringLiteral("ask ") + question.text;
        return Answer::Cancel;
    }
    QString chooseFile(const FileQuestion& question) override
    {
        events << QStringLiteral("file ") + question.title;
        return QString();
    }
    void showBusy(bool busy) override { events << (busy ? QStringLiteral("busy") : QStringLiteral("idle")); }
    void letMessagesRun() override { events << QStringLiteral("messages"); }
    QStringList events;
};

// Arrays hold a spare element behind the last one, as the layout loader leaves them.
ModelControl control(const QString& name, const QString& selectionType, const QStringList& items)
{
    std::vector<ListItem> list;
    for (int i = 0; i < items.size(); ++i)
        list.push_back(ListItem{qint16(i + 1), items.at(i)});
    list.push_back(ListItem());
    return ModelControl{.Caption = name, .Name = name, .SelectionType = selectionType,
                        .ItemTotal = qint16(items.size()), .Picks = std::vector<Pick>(1), .ListItems = list};
}

WindowControl placed(const QString& name, const QString& type, const QString& selectionType, qint16 m)
{
    WindowControl wc;
    wc.Caption = wc.Name = name;
    wc.ControlType = type;
    wc.SelectionType = selectionType;
    wc.ModelControlIx = m;
    return wc;
}

ModelWindow window(const QString& name, std::vector<WindowControl> controls)
{
    ModelWindow w;
    w.Name = name;
    w.ParentIx = -1;
    w.ControlCount = qint16(controls.size());
    w.Controls = std::move(controls);
    w.Controls.push_back(WindowControl());
    return w;
}

// Criteria: the Platform option buttons and the Usage_MO check boxes; Solutions: the priced
// Cases as a grid.
void buildModel()
{
    ModelState& m = model();
    m.ModelControls = {control(QStringLiteral("Platform"), QStringLiteral("SS"), {"Desktop", "Big tower", "Mini tower"}),
                       control(QStringLiteral("Usage_MO"), QStringLiteral("MO"), {"Office work", "Graphics"}),
                       control(QStringLiteral("Cases"), QStringLiteral("  "), {"Small case", "Big case"}),
                       ModelControl()};
    m.ModelControlCount = 3;
    m.ModelWindows = {window(QStringLiteral("Criteria"),
                             {placed(QStringLiteral("Platform"), QStringLiteral("ctrl7"), QStringLiteral("SS"), Platform),
                              placed(QStringLiteral("Usage_MO"), QStringLiteral("ctrl7"), QStringLiteral("MO"), Usage)}),
                      window(QStringLiteral("Solutions"),
                             {placed(QStringLiteral("Cases"), QStringLiteral("ctrl8"), QStringLiteral("  "), Cases)}),
                      ModelWindow()};
    m.ModelWindowCount = 2;
}

const Pick* pickOf(int m, qint16 item)
{
    const ModelControl& mc = model().ModelControls[size_t(m)];
    for (qint16 p = 0; p < mc.PickCount; ++p) {
        if (mc.Picks[size_t(p)].ItemIx == item)
            return &mc.Picks[size_t(p)];
    }
    return nullptr;
}

QString state(int item, int state)
{
    return QStringLiteral("%1\t%2\tx\nDone\n").arg(item).arg(state);
}

} // namespace

class ModelPickTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pick_data();
    void pick();

private:
    QStringList commands() const;
    void script(const Replies& replies);

    QTemporaryDir m_dir;
    QString m_log;
    QString m_script;
    RecordingHost m_host;
};

void ModelPickTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString library = qEnvironmentVariable("VANTOR_BIN_DIR") + QStringLiteral("/librecordingengine.so");
    QVERIFY2(com::succeeded(com::registerLibrary(library)), qPrintable(com::lastErrorText()));
    m_log = m_dir.filePath(QStringLiteral("commands.log"));
    m_script = m_dir.filePath(QStringLiteral("replies.txt"));
    qputenv("VANTOR_RECORDING_LOG", QFile::encodeName(m_log));
    qputenv("VANTOR_RECORDING_SCRIPT", QFile::encodeName(m_script));
}

void ModelPickTest::init()
{
    ResetProgramState();
    QFile::remove(m_log);
    QFile::remove(m_script);
    buildModel();
    com::AutoObject engine;
    QVERIFY2(com::succeeded(engine.create(QString::fromLatin1(EngineProgId))), qPrintable(engine.errorText()));
    model().Engine = engine;
    m_host.events.clear();
    SetModelHost(&m_host);
}

void ModelPickTest::cleanup()
{
    SetModelHost(nullptr);
    ResetProgramState();
}

QStringList ModelPickTest::commands() const
{
    QFile log(m_log);
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts) : QStringList();
}

void ModelPickTest::script(const Replies& replies)
{
    QFile file(m_script);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const auto& [command, reply] : replies) {
        const QString key = QString(command).replace(u'\t', QStringLiteral("\\t"));
        file.write((key + u'\t' + QString(reply).replace(QStringLiteral("\n"), QStringLiteral("\\n")) + u'\n').toUtf8());
    }
}

void ModelPickTest::pick_data()
{
    QTest::addColumn<Replies>("before"); // the engine's answers to the picks made first
    QTest::addColumn<QList<int>>("first"); // model control and item of each pick made first
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("modelControl");
    QTest::addColumn<int>("item");
    QTest::addColumn<Replies>("replies"); // the engine's answers to the pick looked at
    QTest::addColumn<QStringList>("sent"); // what it sends before the reads of the views
    QTest::addColumn<QString>("flags"); // the pick: wanted, selected, state, current item
    QTest::addColumn<QList<bool>>("conflicts"); // Criteria, Solutions
    QTest::addColumn<bool>("repick");

    const QString platform2 = QStringLiteral("BEviewItemsByIndexGet Platform  2");
    const QString usage2 = QStringLiteral("BEviewItemsByIndexGet Usage_MO  2");
    const QString cases2 = QStringLiteral("BEviewItemsByIndexGet Cases  2");
    QTest::newRow("a pick") << Replies() << QList<int>() << int(Criteria) << int(Platform) << 2
                            << Replies{{platform2, state(2, 1)}}
                            << QStringList{QStringLiteral("BEinsPickByIndex Platform  2 1"),
                                           QStringLiteral("BEviewSummaryGet win1"), platform2}
                            << "wanted selected 1 current 2" << QList<bool>{false, false} << false;
    QTest::newRow("a second pick withdraws it")
        << Replies{{platform2, state(2, 1)}} << QList<int>{Platform, 2} << int(Criteria) << int(Platform) << 2
        << Replies{{platform2, state(2, 0)}}
        << QStringList{QStringLiteral("BEinsPickByIndex Platform  2 1"), QStringLiteral("BEviewSummaryGet win1"),
                       platform2}
        << "withdrawn unselected 0 current -1" << QList<bool>{false, false} << false;
    // The big case contradicts the big tower picked on Criteria: both windows are marked.
    QTest::newRow("a contradiction marks the window")
        << Replies{{platform2, state(2, 1)}} << QList<int>{Platform, 2} << int(Solutions) << int(Cases) << 2
        << Replies{{QStringLiteral("BEviewSummaryGet win2"),
                    QStringLiteral("win2\tc\t2\tBig case\tcontradiction\tCases\n"
                                   "win1\tc\t2\tBig tower\tcontradiction\tPlatform\nDone\n")},
                   {platform2, state(2, 5)},
                   {cases2, state(2, 5)}}
        << QStringList{QStringLiteral("BEinsPickByIndex Cases  2 1"), QStringLiteral("BEviewSummaryGet win2"), platform2,
                       cases2}
        << "wanted selected 5 current 2" << QList<bool>{true, true} << true;
    // A pick of the priced Cases dropped the wanted Usage_MO pick: it is sent again, then read.
    QTest::newRow("a re-pick")
        << Replies{{usage2, state(2, 1)}} << QList<int>{Usage, 2} << int(Solutions) << int(Cases) << 2
        << Replies{{usage2, state(2, 0)}, {cases2, state(2, 1)}}
        << QStringList{QStringLiteral("BEinsPickByIndex Cases  2 1"), QStringLiteral("BEviewSummaryGet win2"), usage2,
                       QStringLiteral("BEinsPickByIndex Usage_MO  2 1"), usage2, cases2}
        << "wanted selected 1 current 2" << QList<bool>{false, false} << true;
}

void ModelPickTest::pick()
{
    QFETCH(Replies, before);
    QFETCH(QList<int>, first);
    QFETCH(int, window);
    QFETCH(int, modelControl);
    QFETCH(int, item);
    QFETCH(Replies, replies);
    QFETCH(QStringList, sent);
    QFETCH(QString, flags);
    QFETCH(QList<bool>, conflicts);
    QFETCH(bool, repick);

    // What the window form would have drawn of Criteria, and an item grid open on Cases.
    session().CurrentWindowIx = Criteria;
    for (qint16 i = 1; i <= 3; ++i)
        AddShownOptionButton(0, QStringLiteral("Platform"), i);
    AddShownItemCount(QStringLiteral("Cases"));
    const int offer = OpenItemOffer(Cases);

    const auto controlOf = [](int m, qint16* w, qint16* c) {
        for (*w = 0; *w < model().ModelWindowCount; ++*w) {
            for (*c = 0; *c < model().ModelWindows[size_t(*w)].ControlCount; ++*c) {
                if (model().ModelWindows[size_t(*w)].Controls[size_t(*c)].ModelControlIx == m)
                    return;
            }
        }
    };
    script(before);
    for (qsizetype i = 0; i + 1 < first.size(); i += 2) {
        qint16 w = 0, c = 0;
        controlOf(first.at(i), &w, &c);
        QVERIFY(MakePick(w, c, qint16(first.at(i + 1)), QStringLiteral("first")));
    }

    // Button 3's query finds no state: it is asked once more after the messages ran.
    script(replies + Replies{{QStringLiteral("BEviewItemsByIndexGet Platform\t 1"), state(1, 0)},
                             {QStringLiteral("BEviewItemsByIndexGet Platform\t 2"), state(2, 1)},
                             {QStringLiteral("BEviewItemCountGet Cases"), QStringLiteral("1\nDone\n")},
                             {QStringLiteral("BEviewItemsGet Cases  0  500"), QStringLiteral("1\t0\n2\t1\nDone\n")}});
    QFile::remove(m_log);
    m_host.events.clear();
    QList<ConfigurationChange> changes;
    QStringList sentWhenTold;
    const QMetaObject::Connection told =
        QObject::connect(&modelEvents(), &ModelEvents::configurationChanged, [&](const ConfigurationChange& change) {
            changes << change;
            sentWhenTold = commands();
        });
    qint16 w = 0, c = 0;
    controlOf(modelControl, &w, &c);
    QCOMPARE(int(w), window);
    QVERIFY(MakePick(w, c, qint16(item), QStringLiteral("picked")));
    QObject::disconnect(told);

    // The pick, its window's conflicts, the states of every pick (and a re-pick), then what the
    // views show: the option buttons, the item count, the open grid's offer, the counters.
    QStringList expected = sent;
    for (const int button : {1, 2, 3, 3})
        expected << QStringLiteral("BEviewItemsByIndexGet Platform\t ") + QString::number(button);
    expected << QStringLiteral("BEviewItemCountGet Cases") << QStringLiteral("BEviewItemCountGet Cases")
             << QStringLiteral("BEviewItemsGet Cases  0  500") << QStringLiteral("BEviewItemCountGet Motherboards_Only")
             << QStringLiteral("BEviewItemCountGet Systems") << QStringLiteral("BEviewItemCountGet Cases");
    QCOMPARE(commands(), expected);

    // Told once, with every command sent before.
    QCOMPARE(changes.size(), 1);
    QCOMPARE(int(changes.first().what), int(ConfigurationChange::Pick));
    QCOMPARE(int(changes.first().window), window);
    QCOMPARE(changes.first().repick, repick);
    QCOMPARE(sentWhenTold, expected);
    QCOMPARE(m_host.events, (QStringList{QStringLiteral("busy"), QStringLiteral("busy"), QStringLiteral("messages"),
                                         QStringLiteral("idle"), QStringLiteral("idle")}));

    const ModelControl& picked = model().ModelControls[size_t(modelControl)];
    const Pick* p = pickOf(modelControl, qint16(item));
    QVERIFY(p);
    QCOMPARE(QStringLiteral("%1 %2 %3 current %4")
                 .arg(p->Wanted ? QStringLiteral("wanted") : QStringLiteral("withdrawn"),
                      p->Selected ? QStringLiteral("selected") : QStringLiteral("unselected"))
                 .arg(p->State)
                 .arg(picked.CurrentItemIx),
             flags);
    QCOMPARE(picked.PickCount, qint16(1));
    QCOMPARE(QList<bool>({model().ModelWindows[Criteria].HasConflict, model().ModelWindows[Solutions].HasConflict}),
             conflicts);
    QCOMPARE(picked.HasConflict, conflicts.last());
    if (repick) {
        // The re-pick records nothing: the wanted pick stays the one pick of its control.
        for (qint16 m = 0; m < model().ModelControlCount; ++m)
            QVERIFY(model().ModelControls[size_t(m)].PickCount <= 1);
    }

    // The cache holds what the views show.
    const ViewCache& views = model().Views;
    QCOMPARE(views.OptionButtons.size(), size_t(3));
    QVERIFY(views.OptionButtons[0].StateRead);
    QCOMPARE(views.OptionButtons[0].State, qint16(0));
    QCOMPARE(views.OptionButtons[1].State, qint16(1));
    QVERIFY(!views.OptionButtons[2].StateRead); // "Done" alone holds no state, asked twice
    QCOMPARE(views.ItemCounts.front().Count, qint16(1));
    const ItemOffer* read = FindItemOffer(offer);
    QVERIFY(read && read->Read);
    QCOMPARE(read->Count, qint16(1));
    QVERIFY(read->ItemNos == (std::vector<qint16>{1, 2}));
    QVERIFY(read->States == (std::vector<qint16>{0, 1}));
    QCOMPARE(views.ProductCounterTexts,
             (QStringList{QStringLiteral("Motherboards:  0"), QStringLiteral("System solutions:  0"),
                          QStringLiteral("Cases:  1")}));
}

QTEST_GUILESS_MAIN(ModelPickTest)
#include "tst_model_pick.moc"
