// The control object itself, against scripted engine servers that check the
// exact commands, with the message-box and file-dialog seams answered here.
#include "BridgeFixture.h"
#include "ScriptedServer.h"
#include "bridge/AboutDlg.h"
#include "bridge/TesselMCtrl.h"
#include "bridge/TesselMIds.h"
#include "bridge/TesselMPropPage.h"
#include "bridge/TypeLib.h"
#include "platform/desktop/CommonDialog.h"
#include "platform/desktop/MessageBox.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <tuple>

using namespace bridgetest;
using com::Variant;
using Commands = std::vector<std::string>;

namespace {

const std::string Done = "Done\n";

ScriptedServer::Reply reply(const std::string& text)
{
    return ScriptedServer::whole(text);
}

// A small engine whose every reply also carries a line that becomes an event: two windows
// that share both their controls, two items each.
std::string noisyEngine(const std::string& command)
{
    const auto is = [&](const char* word) { return command.rfind(word, 0) == 0; };
    if (is("optimizeGet"))
        return "2\toptimized\n" + Done;
    if (is("BEwinGet"))
        return "Status: windows\nwin1\ty\tOne\nwin2\ty\tTwo\n" + Done;
    if (is("BEviewSummaryGet win1"))
        return "Error: summary\nwin1\tctrl3\t-\t-\tcontradiction\tA\tnone\nwin1\tctrl7\t-\t-\tok\tB\tX\n" + Done;
    if (is("BEviewSummaryGet win2"))
        return "Status: summary\nwin2\tctrl3\t-\t-\tcontradiction\tB\tnone\nwin2\tctrl3\t-\t-\tok\tA\tnone\n" + Done;
    if (is("BEwinPropertiesByTypeGet"))
        return "Status: geometry\n-\tA\t1\t2\t3\t4\tCap A\n-\tB\t5\t6\t7\t8\tCap B\n" + Done;
    if (is("BEclsViewPropertyGet"))
        return "Error: views\nsName\ndescription\n" + Done;
    if (is("BEviewItemsGet"))
        return "CMD: MsgBox items\n1\t1\t0\tX\tfirst\n2\t0\t0\tY\tsecond\n" + Done;
    if (is("BEinsValueGet") || is("BEqueryPropertiesByRelation"))
        return "Error: no such property\n" + Done;
    if (is("BEinsPickByIndex"))
        return "CMD: MsgBox picked\n" + Done;
    return Done;
}

// An engine of one window holding one control X, items A to C: `answer` goes first where it
// gives a reply; `noisy` adds a status line to every reply, so that every request raises an event.
// The items the control holds, each as its properties joined by "|".
QStringList heldItems(com::AutoObject& c, std::initializer_list<const char*> properties)
{
    QStringList held;
    for (std::int16_t i = 0; i < c.get("Items").toInt16(); ++i) {
        c.call("LoadItem", {i2(i)});
        QStringList values;
        for (const char* property : properties)
            values << c.call("GetItemProperty", {QString::fromLatin1(property)}).toString();
        held << values.join(u'|');
    }
    return held;
}

ScriptedServer::Answer oneControlEngine(ScriptedServer::Answer answer, bool noisy = false)
{
    return [answer = std::move(answer), noisy](const std::string& command) -> std::string {
        const std::string status = noisy ? "Status: " + command.substr(0, command.find(' ')) + "\n" : std::string();
        if (const std::string own = answer(command); !own.empty())
            return status + own;
        const auto is = [&](const char* word) { return command.rfind(word, 0) == 0; };
        if (is("BEwinGet"))
            return status + "win1\ty\tOne\n" + Done;
        if (is("BEviewSummaryGet"))
            return status + "win1\tctrl3\t-\t-\tok\tX\tnone\n" + Done;
        if (is("BEwinPropertiesByTypeGet"))
            return status + "-\tX\t0\t0\t10\t10\tX\n" + Done;
        if (is("BEclsViewPropertyGet"))
            return status + "sName\ndescription\n" + Done;
        if (is("BEviewItemsGet"))
            return status + "1\t0\t0\tA\ta\n2\t0\t0\tB\tb\n3\t0\t0\tC\tc\n" + Done;
        return status + Done;
    };
}

// A container whose event handler calls back: counted from 0 in each run, at the event
// numbered target (never for 0) the handler runs act on the control. Message boxes are declined.
class CallingBackAt {
public:
    explicit CallingBackAt(std::function<void(com::AutoObject&)> act)
        : m_act(std::move(act))
        , m_sink(com::makeEventSink(tesselm::DIID__DTesselMEvents, [this](com::DISPID, const std::vector<com::Variant>& args) {
            if (!args.empty() && args.back().isByRef())
                args.back().refTarget()->assign(com::Variant(false));
            if (++m_events == m_target && m_current)
                m_act(*m_current);
            return com::S_OK;
        }))
    {
    }

    // A fresh control connected to port: drive runs while the handler may call back, then
    // check without it. The number of events and what check gives.
    template <class Drive, class Check>
    auto run(std::uint16_t port, int target, Drive drive, Check check)
    {
        auto object = com::make<CTesselMCtrl>();
        com::AutoObject c(com::Ptr<com::IDispatch>(object.get()));
        c.call("SetInetServer", {QStringLiteral("127.0.0.1"), com::Variant(std::int16_t(port))});
        std::uint32_t cookie = 0;
        com::advise(static_cast<com::IDispatch*>(object.get()), tesselm::DIID__DTesselMEvents, m_sink.get(), &cookie);
        m_current = &c;
        m_events = 0;
        m_target = target;
        c.call("BrantConnect");
        drive(c);
        m_current = nullptr;
        auto result = check(c);
        com::unadvise(static_cast<com::IDispatch*>(object.get()), tesselm::DIID__DTesselMEvents, cookie);
        return std::pair{m_events, result};
    }

private:
    std::function<void(com::AutoObject&)> m_act;
    com::Ptr<com::IDispatch> m_sink;
    com::AutoObject* m_current = nullptr;
    int m_events = 0;
    int m_target = 0;
};

}  // namespace

class TestControl : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    struct Fixture {
        explicit Fixture(std::vector<ScriptedServer::Reply> script, const CSocketChannel::Timing& timing = {})
            : server(std::move(script))
            , object(com::make<CTesselMCtrl>())
            , c(com::Ptr<com::IDispatch>(object.get()))
        {
            EngineLink->SetSocketTiming(timing);
            c.call("SetInetServer", {QStringLiteral("127.0.0.1"), i2(server.port())});
            ok = c.call("BrantConnect").toBool();
            log.attach(static_cast<com::IDispatch*>(object.get()));
        }
        ScriptedServer server;
        com::Ptr<CTesselMCtrl> object;
        com::AutoObject c;
        EventLog log;
        bool ok = false;
    };

    QString touch(const QString& name)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        return path;
    }

    // Loads, walks, picks and refreshes through the members a container calls.
    static void driveLoadPickRefresh(com::AutoObject& c, const QString& model)
    {
        Variant status(std::int16_t(-7));
        c.call("LoadModel", {model, i2(4), Variant::byRef(&status)});
        c.call("LoadWindow", {i2(0)});
        c.get("Controls");
        c.call("LoadControl", {i2(0)});
        c.call("LoadItem", {i2(0)});
        c.call("GetItemProperty", {QStringLiteral("Colour")});
        c.call("GetControlProperty", {QStringLiteral("Multiselect")});
        c.call("SelectItem", {i2(0), i2(0), i2(1)});
        c.call("GetControlHasChanged", {i2(0), i2(1)});
        c.call("LoadItem", {i2(1)});
        c.call("DoesControlHaveConflict", {i2(0), i2(0)});
        c.call("GetControlWithConflict", {std::int32_t(0)});
        c.call("LoadWindow", {i2(1)});
        c.call("LoadControl", {i2(1)});
        c.call("GetControlDisplayText");
        c.call("SelectItemWithQty", {i2(1), i2(1), i2(0), i2(2)});
    }

private slots:
    void handlerThatUnloadsOrReloads_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("UnloadModel") << "UnloadModel";
        QTest::newRow("ResetModel") << "ResetModel";
        QTest::newRow("LoadModel") << "LoadModel";
    }

    void handlerThatUnloadsOrReloads()
    {
        // The container's handler calls back at the n-th event, for every n: the records it
        // takes away may still be in use further up the stack.
        QFETCH(QString, action);
        const QString model = touch("Noisy.xmb");
        platform::MessageBoxRecorder boxes;
        const auto server = ScriptedServer::answering(noisyEngine);
        CallingBackAt container([&](com::AutoObject& c) {
            if (action == "LoadModel") {
                Variant status(std::int16_t(-7));
                c.call("LoadModel", {model, i2(4), Variant::byRef(&status)});
            } else {
                c.call(action);
            }
        });
        auto run = [&](int n) {
            return container.run(server->port(), n, [&](com::AutoObject& c) { driveLoadPickRefresh(c, model); },
                                 [&](com::AutoObject& c) {
                                     // Whatever happened, the control is whole: a fresh load walks the same model.
                                     Variant status(std::int16_t(-7));
                                     c.call("LoadModel", {model, i2(4), Variant::byRef(&status)});
                                     return walkModel(c);
                                 });
        };
        const auto [total, expected] = run(0);
        QVERIFY(total > 30);
        QCOMPARE(expected.size(), 2 + 2 + 4 + 2 + 4);  // two windows, two controls each, two items each
        for (int n = 1; n <= total; ++n) {
            const auto [count, walked] = run(n);
            QVERIFY2(walked == expected, qPrintable(QStringLiteral("after the handler's %1 at event %2").arg(action).arg(n)));
        }
    }

    void handlerThatPicksWhileItemsAreRead()
    {
        // Every reply carries a status line, so every request raises an event; at the n-th the
        // container's handler picks, which makes the engine hide item B or show it again. For
        // every n, the items the control holds afterwards are those the engine shows.
        std::atomic<bool> hidden{false};
        const auto server = ScriptedServer::answering(oneControlEngine(
            [&](const std::string& command) -> std::string {
                const auto is = [&](const char* word) { return command.rfind(word, 0) == 0; };
                if (is("BEinsPickByIndex"))
                    hidden = !hidden;
                if (is("BEviewItemsGet") && hidden)
                    return "1\t0\t0\tA\ta\n3\t0\t0\tC\tc\n" + Done;
                return is("BEinsValueGet") ? "kept\n" + Done : std::string();
            },
            true));
        CallingBackAt container([](com::AutoObject& c) {
            c.call("SelectItem", {i2(0), i2(0), i2(0)});
            c.call("GetItemProperty", {QStringLiteral("Note")});
        });
        auto drive = [](com::AutoObject& c) {
            c.call("ResetModel");
            c.call("LoadWindow", {i2(0)});
            c.call("LoadControl", {i2(0)});
            c.call("LoadItem", {i2(1)});
            c.call("GetItemProperty", {QStringLiteral("Note")});
            c.call("SelectItem", {i2(0), i2(0), i2(1)});
            c.call("GetItemProperty", {QStringLiteral("Note")});
            c.call("GetItemProperty", {QStringLiteral("Name")});
            c.call("SelectItem", {i2(0), i2(0), i2(0)});
            c.call("GetItemProperty", {QStringLiteral("description")});
        };
        // What the control holds, and what the engine shows.
        auto check = [&](com::AutoObject& c) {
            c.call("LoadWindow", {i2(0)});
            c.call("LoadControl", {i2(0)});
            const QStringList held = heldItems(c, {"Name", "Index", "description"});
            return std::pair{held, hidden ? QStringList{"A|1|a", "C|2|c"} : QStringList{"A|1|a", "B|2|b", "C|3|c"}};
        };
        auto run = [&](int n) {
            hidden = false;
            const auto [events, held] = container.run(server->port(), n, drive, check);
            return std::tuple{events, held.first, held.second};
        };
        const auto [total, held, shown] = run(0);
        QVERIFY(total > 10);
        QCOMPARE(held, shown);
        for (int n = 1; n <= total; ++n) {
            const auto [count, heldNow, shownNow] = run(n);
            QVERIFY2(heldNow == shownNow, qPrintable(QStringLiteral("after a pick at event %1: %2").arg(n).arg(heldNow.join(' '))));
        }
    }

    void handlerThatPicksElsewhereWhileAControlFirstLoads()
    {
        // Window win1 holds X and Y; a pick of Y makes the engine show X's item A chosen and
        // hide B, and a second pick undoes it. At the n-th event, for every n, the container's
        // handler picks in Y and then looks at X again: when that falls inside X's first load,
        // after its item lines were read, the load above it holds the states from before the
        // pick, so the next look at X reads them again. X then holds what the engine shows.
        std::atomic<bool> picked{false};
        const auto server = ScriptedServer::answering(oneControlEngine(
            [&](const std::string& command) -> std::string {
                const auto is = [&](const char* word) { return command.rfind(word, 0) == 0; };
                if (is("BEinsPickByIndex"))
                    picked = !picked;
                if (is("BEviewSummaryGet"))
                    return "win1\tctrl3\t-\t-\tok\tX\tnone\nwin1\tctrl3\t-\t-\tok\tY\tnone\n" + Done;
                if (is("BEwinPropertiesByTypeGet"))
                    return "-\tX\t0\t0\t10\t10\tX\n-\tY\t0\t20\t10\t10\tY\n" + Done;
                if (is("BEviewItemsGet Y"))
                    return "1\t0\t0\tP\tp\n2\t0\t0\tQ\tq\n" + Done;
                if (is("BEviewItemsGet X") && picked)
                    return "1\t1\t0\tA\ta\n3\t0\t0\tC\tc\n" + Done;
                return std::string();
            },
            true));
        CallingBackAt container([](com::AutoObject& c) {
            c.call("SelectItem", {i2(0), i2(1), i2(0)});
            c.call("LoadControl", {i2(0)});
            c.get("Items");
        });
        auto drive = [](com::AutoObject& c) {
            c.call("ResetModel");
            c.call("LoadWindow", {i2(0)});
            c.call("LoadControl", {i2(1)});
            c.call("LoadItem", {i2(0)});
            c.call("LoadControl", {i2(0)});
            c.call("LoadItem", {i2(0)});
        };
        // What X holds, and what the engine shows.
        auto check = [&](com::AutoObject& c) {
            c.call("LoadWindow", {i2(0)});
            c.call("LoadControl", {i2(0)});
            const QStringList held = heldItems(c, {"Name", "tm_i_state"});
            return std::pair{held, picked ? QStringList{"A|1", "C|0"} : QStringList{"A|0", "B|0", "C|0"}};
        };
        auto run = [&](int n) {
            picked = false;
            const auto [events, held] = container.run(server->port(), n, drive, check);
            return std::tuple{events, held.first, held.second};
        };
        const auto [total, held, shown] = run(0);
        QVERIFY(total > 5);
        QCOMPARE(held, shown);
        int pickedRuns = 0;
        for (int n = 1; n <= total; ++n) {
            const auto [count, heldNow, shownNow] = run(n);
            pickedRuns += picked ? 1 : 0;
            QVERIFY2(heldNow == shownNow, qPrintable(QStringLiteral("after a pick at event %1: %2").arg(n).arg(heldNow.join(' '))));
        }
        QVERIFY(pickedRuns > 0);
    }

    void loadSequenceOverTcp()
    {
        const QString path = touch("Shop.XMB");
        Fixture f({reply("optimize level 0\n" + Done), reply(Done), reply(Done), reply(Done),
                   reply("win1\ty\tFirst\nwin2\tn\tHidden\nwin3\tY\tUpper\nwin4\t\tEmpty\nwin5\tyes\tFive\n" + Done),
                   reply(Done)});
        QVERIFY(f.ok);
        Variant status(std::int16_t(-7));
        QVERIFY(f.c.call("LoadModel", {path, i2(4), Variant::byRef(&status)}).toBool());
        QCOMPARE(status.toInt16(), std::int16_t(0));
        const std::string p = path.toStdString();
        const std::string dir = m_dir.path().toStdString() + "/";
        QCOMPARE(f.server.commands(), (Commands{"optimizeGet streamout ", "oload " + p, "setCurrentModel " + p,
                                                "BEruntimeInit streamout " + dir + "DATA/", "BEwinGet "}));
        QCOMPARE(f.c.get("ModelName").toString(), QString("Shop.XMB"));
        QCOMPARE(f.c.get("ModelPath").toString(), QString::fromStdString(dir));
        // only windows whose flag begins with a lower-case y
        QCOMPARE(f.c.get("Windows").toInt16(), std::int16_t(2));
        QCOMPARE(f.log.named("Milestone").size(), 5);
        QVERIFY(f.c.call("LoadWindow", {i2(1)}).toBool());
        QCOMPARE(f.c.call("GetWindowProperty", {QStringLiteral("Caption")}).toString(), QString("Five"));
    }

    void socketRepliesThatMisbehave()
    {
        // Short waits: silence ends an exchange after 0.6 s, any exchange after 1.5 s.
        using P = ScriptedServer::Piece;
        ScriptedServer::Reply trickle;
        for (int i = 0; i < 40; ++i)
            trickle.pieces.push_back(P{100, "x"});
        Fixture f({ScriptedServer::Reply{{P{0, std::string("a\0b\nDone\n", 9)}}, false},
                   ScriptedServer::Reply{{P{0, "1\t0\t0\tNearly Done\n"}, P{100, "2\t0\t0\tB\n" + Done}}, false},
                   reply("second\n" + Done), trickle},
                  CSocketChannel::Timing{100, 2, 600, 1500});
        QVERIFY(f.ok);
        QElapsedTimer t;
        t.start();
        QVERIFY(f.c.call("BrantCall", {QStringLiteral("zero"), QString()}).toBool());
        QVERIFY(t.elapsed() < 400);  // the closing line behind the zero byte counts
        QCOMPARE(f.c.get("BrantResult").toString(), QString("a b\r\nDone\r\n"));
        QVERIFY(f.c.call("BrantCall", {QStringLiteral("items"), QString()}).toBool());
        QCOMPARE(f.c.get("BrantResult").toString(), QString("1\t0\t0\tNearly Done\r\n2\t0\t0\tB\r\nDone\r\n"));
        QVERIFY(f.c.call("BrantCall", {QStringLiteral("next"), QString()}).toBool());
        QCOMPARE(f.c.get("BrantResult").toString(), QString("second\r\nDone\r\n"));
        QVERIFY(f.log.named("DoError").isEmpty());

        t.restart();
        QVERIFY(f.c.call("BrantCall", {QStringLiteral("trickle"), QString()}).toBool());
        QVERIFY(t.elapsed() < 2500);
        QCOMPARE(f.log.named("DoError"), QStringList{"DoError|Error: no complete reply from the engine within 1 s"});
        QVERIFY(f.c.call("BrantCall", {QStringLiteral("after"), QString()}).toBool());
        QCOMPARE(f.log.named("DoError").last(), QString("DoError|Error: the connection to the engine is closed"));
    }

    void itemsAskedAgainAfterACutReply()
    {
        // The link drops while the items come: the control stays without items only until
        // the engine can be reached again.
        Fixture f({reply(Done), reply("win1\ty\tOne\n" + Done), reply("win1\tctrl3\t-\t-\tok\tX\tnone\n" + Done),
                   reply("-\tX\t0\t0\t10\t10\tX\n" + Done), reply("sName\ndescription\n" + Done),
                   ScriptedServer::closing("1\t0\t0\tA\tfirst\n")});
        QVERIFY(f.c.call("ResetModel").toBool());
        QVERIFY(f.c.call("LoadWindow", {i2(0)}).toBool());
        QVERIFY(f.c.call("LoadControl", {i2(0)}).toBool());
        QCOMPARE(f.c.get("Items").toInt16(), std::int16_t(0));
        // Asked again at once, on a link that is now known to be closed.
        QCOMPARE(f.log.named("DoError"), QStringList({"DoError|Error: the engine closed the connection",
                                                      "DoError|Error: the connection to the engine is closed"}));

        ScriptedServer again({reply("1\t0\t0\tA\tfirst\n2\t3\t0\tB\tsecond\n" + Done)});
        f.c.call("SetInetServer", {QStringLiteral("127.0.0.1"), i2(again.port())});
        QVERIFY(f.c.call("BrantConnect").toBool());
        QVERIFY(f.c.call("LoadControl", {i2(0)}).toBool());
        QCOMPARE(f.c.get("Items").toInt16(), std::int16_t(2));
        QVERIFY(f.c.call("LoadItem", {i2(1)}).toBool());
        QCOMPARE(f.c.call("GetItemProperty", {QStringLiteral("tm_i_state")}).toString(), QString("3"));
        QCOMPARE(again.commands(), Commands{"BEviewItemsGet X 1 32768"});
    }

    void dialogOffersTheKindsTheEngineAllows_data()
    {
        QTest::addColumn<std::string>("level");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("patterns");
        QTest::newRow("level 2") << std::string("2\n") << 0 << "*.xmn;*.xma;*.xmb";
        QTest::newRow("level 1") << std::string("level 1\n") << 0 << "*.xma;*.xmb";
        QTest::newRow("no digit") << std::string("none\n") << 0 << "*.xmb";
        QTest::newRow("as named, no level") << std::string() << -2 << "*.xmn;*.xmb";
    }

    void dialogOffersTheKindsTheEngineAllows()
    {
        QFETCH(std::string, level);
        QFETCH(int, type);
        QFETCH(QString, patterns);
        platform::CommonDialogRecorder dialogs;  // no answer: the dialog is cancelled
        Fixture f({reply(level + Done)});
        Variant status(std::int16_t(-7));
        QVERIFY(!f.c.call("LoadModel", {QString(), i2(type), Variant::byRef(&status)}).toBool());
        QCOMPARE(status.toInt16(), std::int16_t(3));
        QCOMPARE(dialogs.fileRequests().size(), 1);
        QCOMPARE(dialogs.fileRequests()[0].title, QString("Open Model"));
        QCOMPARE(dialogs.fileRequests()[0].filter, QString("Tessel Models (%1)|%1||").arg(patterns));
        QCOMPARE(dialogs.fileRequests()[0].flags, unsigned(platform::CommonDialog::HideReadOnly));
        QCOMPARE(f.server.commands().size(), std::size_t(type == -2 ? 0 : 1));
        QVERIFY(f.log.named("Milestone").isEmpty());
    }

    void loadRefusals_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("status");
        QTest::newRow("level too low") << "m.xmn" << 2 << 4;
        QTest::newRow("kind not allowed") << "m.xmn" << 0 << 5;
        QTest::newRow("named file missing") << "missing.xmb" << 4 << 1;
    }

    void loadRefusals()
    {
        QFETCH(QString, file);
        QFETCH(int, type);
        QFETCH(int, status);
        touch("m.xmn");
        platform::CommonDialogRecorder dialogs;
        Fixture f({reply("1\n" + Done)});
        Variant st(std::int16_t(-7));
        QVERIFY(!f.c.call("LoadModel", {m_dir.filePath(file), i2(type), Variant::byRef(&st)}).toBool());
        QCOMPARE(st.toInt16(), std::int16_t(status));
        QCOMPARE(f.server.commands(), Commands{"optimizeGet streamout "});
        QVERIFY(dialogs.fileRequests().isEmpty());
        QVERIFY(!f.c.get("ModelIsLoaded").toBool());
    }

    void namedAsIsSkipsTheChecks()
    {
        const std::string path = m_dir.filePath("notes.txt").toStdString();  // need not exist
        Fixture f({reply(Done), reply(Done), reply(Done)});
        Variant st(std::int16_t(-7));
        QVERIFY(f.c.call("LoadModel", {QString::fromStdString(path), i2(-2), Variant::byRef(&st)}).toBool());
        QCOMPARE(f.server.commands(), (Commands{"setCurrentModel " + path,
                                                "BEruntimeInit streamout " + m_dir.path().toStdString() + "/DATA/",
                                                "BEwinGet "}));
    }

    void summaryLinesMatchTheWholeWindowName()
    {
        Fixture f({reply(Done), reply("win1\ty\tOne\nwin10\ty\tTen\n" + Done),
                   reply("win1\tctrl3\t-\t-\tok\tA\tnone\nwin10\tctrl3\t-\t-\tok\tB\tnone\n"
                         "win1\tctrl9\t-\t-\tok\tC\tnone\nwin1\tctrlx\t-\t-\tok\tD\tnone\n"
                         "win1\tctrl\t-\t-\tok\tE\tnone\nwin1\tlabel\t-\t-\tok\tF\tnone\n" + Done),
                   reply("-\tA\t10\t20\t300\t400\tCaption A\n-\tB\t1\t2\t3\t4\tB\n" + Done)});
        QVERIFY(f.c.call("ResetModel").toBool());
        QCOMPARE(f.c.get("Windows").toInt16(), std::int16_t(2));
        QVERIFY(f.c.call("LoadWindow", {i2(0)}).toBool());
        QCOMPARE(f.c.get("Controls").toInt16(), std::int16_t(4));  // A, C, D, E: not B of win10, not F
        const Commands sent = f.server.commands();
        QCOMPARE(sent, (Commands{"BEreset reset.sel", "BEwinGet ", "BEviewSummaryGet win1",
                                 "BEwinPropertiesByTypeGet win1 ctrl3"}));
        QCOMPARE(f.c.call("GetWindowProperty", {QStringLiteral("Controls")}).toString(), QString("4"));
    }

    void itemsAreAskedInChunksTheEngineCanAnswer()
    {
        const std::string overflow = "DDE/OLE buffer overflow\n" + Done;
        Fixture f({reply(Done), reply("win1\ty\tOne\n" + Done), reply("win1\tctrl3\t-\t-\tok\tX\tnone\n" + Done),
                   reply("-\tX\t0\t0\t10\t10\tX\n" + Done), reply("sName\ndescription\n" + Done), reply(overflow),
                   reply(overflow), reply("1\t0\t0\tA\tfirst\n2\t3\t0\tB\tsecond\n3\t0\t0\tnone\t-*****\n" + Done),
                   reply("3\n" + Done)});
        f.object->SetRelevantItemProperties("Weight");
        QVERIFY(f.c.call("ResetModel").toBool());
        QVERIFY(f.c.call("LoadWindow", {i2(0)}).toBool());
        QVERIFY(f.c.call("LoadControl", {i2(0)}).toBool());
        const Commands sent = f.server.commands();
        // The chunk came back short: the number in view tells that it held them all.
        QCOMPARE(Commands(sent.end() - 5, sent.end()),
                 (Commands{"BEclsViewPropertyGet X", "BEviewItemsGet X 1 32768", "BEviewItemsGet X 1 8192",
                           "BEviewItemsGet X 1 2048", "BEviewItemCountGet X"}));
        QCOMPARE(f.c.get("Items").toInt16(), std::int16_t(2));  // the name "none" is no item
        QVERIFY(f.c.call("LoadItem", {i2(1)}).toBool());
        QCOMPARE(f.c.call("GetItemProperty", {QStringLiteral("Name")}).toString(), QString("B"));
        QCOMPARE(f.c.call("GetItemProperty", {QStringLiteral("tm_i_state")}).toString(), QString("3"));
        QCOMPARE(f.c.call("GetItemProperty", {QStringLiteral("description")}).toString(), QString("second"));
        QCOMPARE(f.c.call("GetItemProperty", {QStringLiteral("Index")}).toString(), QString("2"));
        QCOMPARE(f.c.call("GetControlProperty", {QStringLiteral("Caption")}).toString(), QString("X"));
        QCOMPARE(f.c.get("ControlViewPropCount").toInt16(), std::int16_t(2));
        QCOMPARE(f.c.call("GetControlViewPropName", {i2(2)}).toString(), QString());
    }

    // The engine answers an overflow when a range shows more items than its limit; the view
    // leaves out the eliminated items 3 to 40, so the first range that fits (1 to 32) shows two
    // and a later one of the same size (33 to 64) shows five. Every item the engine shows is
    // read, in smaller pieces where a range overflows; a list that not even one item of fits
    // is reported, not taken for an empty one.
    void aLaterRangeThatOverflowsIsAskedInSmallerPieces_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("reported");
        QTest::newRow("three a reply") << 3 << QStringList({"I1", "I2", "I41", "I42", "I43", "I44", "I45"}) << false;
        QTest::newRow("none a reply") << 0 << QStringList() << true;
    }

    void aLaterRangeThatOverflowsIsAskedInSmallerPieces()
    {
        QFETCH(int, limit);
        QFETCH(QStringList, names);
        QFETCH(bool, reported);
        const std::vector<int> shown = {1, 2, 41, 42, 43, 44, 45};
        const auto server = ScriptedServer::answering(oneControlEngine([&](const std::string& command) -> std::string {
            if (command.rfind("BEviewItemCountGet", 0) == 0)
                return std::to_string(shown.size()) + "\n" + Done;
            if (command.rfind("BEviewItemsGet X ", 0) != 0)
                return {};
            int from = 0, to = 0;
            std::sscanf(command.c_str() + 17, "%d %d", &from, &to);
            std::string lines;
            int count = 0;
            for (const int n : shown) {
                if (n >= from && n <= to) {
                    lines += std::to_string(n) + "\t0\t0\tI" + std::to_string(n) + "\tit\n";
                    ++count;
                }
            }
            return count > limit ? "Error: DDE/OLE buffer overflow\n" + Done : lines + Done;
        }));
        auto object = com::make<CTesselMCtrl>();
        com::AutoObject c(com::Ptr<com::IDispatch>(object.get()));
        EventLog log;
        QVERIFY(log.attach(c.dispatch()));
        c.call("SetInetServer", {QStringLiteral("127.0.0.1"), i2(server->port())});
        QVERIFY(c.call("BrantConnect").toBool());
        QVERIFY(c.call("ResetModel").toBool());
        QVERIFY(c.call("LoadWindow", {i2(0)}).toBool());
        c.call("LoadControl", {i2(0)});
        QCOMPARE(heldItems(c, {"Name"}), names);
        QCOMPARE(!log.named("DoError").filter(QStringLiteral("overflow")).isEmpty(), reported);
        QVERIFY(server->commands().size() < 40);
    }

    void viewQueriesCountInTheEnginesNumbers()
    {
        // The engine shows items 1, 2 and 7 of X: the cache holds those three.
        const auto server = ScriptedServer::answering(oneControlEngine([](const std::string& command) -> std::string {
            if (command.rfind("BEviewItemsGet", 0) == 0)
                return "1\t0\t0\tA\ta\n2\t0\t0\tB\tb\n7\t0\t0\tG\tg\n" + Done;
            if (command.rfind("BEviewItemsByIndexGet X ", 0) == 0)
                return command.substr(24) + "\t0\t0\tP\n" + Done;
            return {};
        }));
        auto object = com::make<CTesselMCtrl>();
        com::AutoObject c(com::Ptr<com::IDispatch>(object.get()));
        c.call("SetInetServer", {QStringLiteral("127.0.0.1"), i2(server->port())});
        QVERIFY(c.call("BrantConnect").toBool());
        QVERIFY(c.call("ResetModel").toBool());
        QVERIFY(c.call("LoadWindow", {i2(0)}).toBool());
        QVERIFY(c.call("LoadControl", {i2(0)}).toBool());
        QCOMPARE(c.get("Items").toInt16(), std::int16_t(3));
        const std::size_t loaded = server->commands().size();

        QStringList answered;
        for (int i = 0; i < 8; ++i)
            answered << c.call("GetViewItemsByIndex", {QStringLiteral("X"), i2(i)}).toString().section('\t', 0, 0);
        QCOMPARE(answered, QStringList({"1", "2", "3", "4", "5", "6", "7", "8"}));
        // A pick names the cached item by the engine's number.
        c.call("SelectItem", {i2(0), i2(0), i2(2)});
        c.call("SelectItemWithQty", {i2(0), i2(0), i2(1), i2(3)});
        Commands sent = server->commands();
        sent.erase(sent.begin(), sent.begin() + std::ptrdiff_t(loaded));
        QCOMPARE(sent, (Commands{"BEviewItemsByIndexGet X 1", "BEviewItemsByIndexGet X 2", "BEviewItemsByIndexGet X 3",
                                 "BEviewItemsByIndexGet X 4", "BEviewItemsByIndexGet X 5", "BEviewItemsByIndexGet X 6",
                                 "BEviewItemsByIndexGet X 7", "BEviewItemsByIndexGet X 8", "BEinsPickByIndex X 7 1",
                                 "BEviewSummaryGet win1", "BEviewItemsGet X 1 32768", "BEinsPickByIndex X 2 3",
                                 "BEviewSummaryGet win1", "BEviewItemsGet X 1 32768"}));
    }

    void onlyTheWholeLineDoneEndsAReply()
    {
        // Without an sName view property the names come from the engine's name list.
        Fixture f({reply(Done), reply("win1\ty\tOne\n" + Done), reply("win1\tctrl3\t-\t-\tok\tX\tnone\n" + Done),
                   reply("-\tX\t0\t0\t10\t10\tX\n" + Done), reply("description\n" + Done),
                   reply("1\t0\t0\ta\n2\t0\t0\tb\n3\t0\t0\tc\n" + Done),
                   reply("Alpha\nDone and dusted\nOmega\n" + Done), reply("Done by hand\n" + Done)});
        QVERIFY(f.c.call("ResetModel").toBool());
        QVERIFY(f.c.call("LoadWindow", {i2(0)}).toBool());
        QVERIFY(f.c.call("LoadControl", {i2(0)}).toBool());
        QCOMPARE(f.c.get("Items").toInt16(), std::int16_t(3));
        QStringList names;
        for (int i = 0; i < 3; ++i) {
            f.c.call("LoadItem", {i2(i)});
            names << f.c.call("GetItemProperty", {QStringLiteral("Name")}).toString() + "|"
                         + f.c.call("GetItemProperty", {QStringLiteral("description")}).toString();
        }
        QCOMPARE(names, QStringList({"Alpha|a", "Done and dusted|b", "Omega|c"}));
        QCOMPARE(f.c.call("GetItemProperty", {QStringLiteral("Note")}).toString(), QString("Done by hand"));
        QCOMPARE(f.server.commands().back(), std::string("BEinsValueGet X Omega Note"));
    }

    void cutWindowListBuildsNoWindows()
    {
        // The link drops in the middle of the window list: a load that ends so is no success.
        Fixture f({ScriptedServer::closing("win1\ty\tOne\nwin2\ty\tTw")});
        Variant status(std::int16_t(-7));
        QVERIFY(!f.c.call("LoadModel", {QString(), i2(-1), Variant::byRef(&status)}).toBool());
        QCOMPARE(status.toInt16(), CTesselMCtrl::WindowListCutStatus);
        QCOMPARE(f.c.get("Windows").toInt16(), std::int16_t(0));
        QVERIFY(!f.c.call("LoadWindow", {i2(0)}).toBool());
        QCOMPARE(f.log.named("DoError"), QStringList({"DoError|Error: the engine closed the connection",
                                                      QString("DoError|") + CTesselMCtrl::WindowListCut}));

        // A list that came whole from the link but without its closing line is refused too.
        CReplyLines cut("win1\ty\tOne\nwin2\ty\tTw");
        QVERIFY(!f.object->BuildWindows(cut));
        QCOMPARE(f.c.get("Windows").toInt16(), std::int16_t(0));
        QCOMPARE(f.log.named("DoError").size(), 3);
        CReplyLines whole("win1\ty\tOne\nwin2\ty\tTwo\nDone\n");
        QVERIFY(f.object->BuildWindows(whole));
        QCOMPARE(f.c.get("Windows").toInt16(), std::int16_t(2));
    }

    void relevantPropertyNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("comma") << "a,b" << QStringList{"a", "b"};
        QTest::newRow("comma blank") << "a, b" << QStringList{"a", "", "b"};
        QTest::newRow("trailing") << "a " << QStringList{"a"};
        QTest::newRow("empty") << "" << QStringList{};
    }

    void relevantPropertyNames()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        auto ctl = com::make<CTesselMCtrl>();
        QVERIFY(ctl->SetRelevantItemProperties(text));
        QStringList got;
        for (const std::string& s : ctl->RelevantItemProperties())
            got << QString::fromStdString(s);
        QCOMPARE(got, names);
    }

    void viewQueries_data()
    {
        QTest::addColumn<std::string>("answer");
        QTest::addColumn<int>("count");
        QTest::newRow("number") << std::string("12\n") << 12;
        QTest::newRow("signed, blanks") << std::string("  -3 items\n") << -3;
        QTest::newRow("not a number") << std::string("many\n") << 0;
        QTest::newRow("beyond 16 bits") << std::string("99999\n") << 32767;
        QTest::newRow("no data line") << std::string("Error: no such class\n") << 0;
    }

    void viewQueries()
    {
        QFETCH(std::string, answer);
        QFETCH(int, count);
        Fixture f({reply(answer + Done), reply("1\t0\tP-100\n" + Done), reply("systems\n" + Done)});
        QCOMPARE(int(f.c.call("GetViewItemCount", {QStringLiteral("Systems")}).toInt16()), count);
        QCOMPARE(f.c.call("GetViewItemsByIndex", {QStringLiteral("Systems"), i2(0)}).toString(), QString("1\t0\tP-100"));
        QCOMPARE(f.c.call("GetFilename", {QStringLiteral("Systems"), QStringLiteral("jns")}).toString(),
                 QString("systems"));
        QCOMPARE(f.server.commands(), (Commands{"BEviewItemCountGet Systems", "BEviewItemsByIndexGet Systems 1",
                                                "BEfilenameGet Systems jns"}));
        QVERIFY(f.c.call("SetItemValue", {i2(3), QStringLiteral("x")}).toBool());
    }

    void messageBoxCommands_data()
    {
        QTest::addColumn<QStringList>("suppress");
        QTest::addColumn<int>("boxes");
        QTest::newRow("default") << QStringList{} << 1;
        QTest::newRow("DoMessageBox declines") << QStringList{"DoMessageBox"} << 0;
        QTest::newRow("DoCommand declines") << QStringList{"DoCommand"} << 0;
    }

    void messageBoxCommands()
    {
        QFETCH(QStringList, suppress);
        QFETCH(int, boxes);
        platform::MessageBoxRecorder recorder;
        Fixture f({reply("CMD: MsgBox   Needs a 300 W power supply\n" + Done)});
        f.log.suppress = QSet<QString>(suppress.begin(), suppress.end());
        QVERIFY(f.c.call("BrantCall", {QStringLiteral("BEinsPickByIndex"), QStringLiteral("Systems 2 1")}).toBool());
        QCOMPARE(recorder.count(), boxes);
        if (boxes)
            QCOMPARE(recorder.last().text, QString("Needs a 300 W power supply"));
        QCOMPARE(f.log.named("DoMessageBox").size(), suppress.contains("DoCommand") ? 0 : 1);
    }

    void twipsToPixels_data()
    {
        QTest::addColumn<int>("twips");
        QTest::addColumn<int>("pixels");
        QTest::newRow("inch") << 1440 << 96;
        QTest::newRow("14") << 14 << 0;
        QTest::newRow("15") << 15 << 1;
        QTest::newRow("-15") << -15 << -1;
    }

    void twipsToPixels()
    {
        QFETCH(int, twips);
        QFETCH(int, pixels);
        if (qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchX()) != 96)
            QSKIP("the screen is not at 96 pixels per inch");
        auto ctl = com::make<CTesselMCtrl>();
        QCOMPARE(int(ctl->XTwipsToPixels(std::int16_t(twips))), pixels);
        QCOMPARE(int(ctl->YTwipsToPixels(std::int16_t(twips))), pixels);
    }

    void emptyBeforeAnyModel()
    {
        auto ctl = com::make<CTesselMCtrl>();
        com::AutoObject c(com::Ptr<com::IDispatch>(ctl.get()));
        QCOMPARE(c.call("GetModelProperty", {QStringLiteral("windows")}).toString(), QString("0"));
        QCOMPARE(c.call("GetModelProperty", {QStringLiteral("WindowLoaded")}).toString(), QString("-1"));
        QCOMPARE(c.call("GetModelProperty", {QStringLiteral("Window")}).toString(), QString());
        QVERIFY(!c.call("LoadWindow", {i2(0)}).toBool());
        QCOMPARE(c.get("Controls").toInt16(), std::int16_t(0));
        QCOMPARE(c.call("GetControlProperty", {QStringLiteral("Name")}).toString(), QString());
        QVERIFY(c.call("UnloadModel").toBool());  // not connected: nothing sent, no milestone
        QVERIFY(c.call("BrantDisconnect").toBool());
        QCOMPARE(c.get("BrantResult").toString(), QString("Disconnected\r\nDone"));
        QVERIFY(c.call("BrantCall", {QStringLiteral("BEwinGet"), QString()}).toBool());  // empty reply, no connection
        QCOMPARE(c.get("BrantResult").toString(), QString());
    }

    void typeLibraryMatchesTheDispatchTable()
    {
        auto ctl = com::make<CTesselMCtrl>();
        const auto& lib = tesselm::TypeLibrary();
        QCOMPARE(lib.size(), std::size_t(2));
        QCOMPARE(lib[0].members.size(), CTesselMCtrl::dispatchTable().members().size());
        for (const tesselm::TypeMember& m : lib[0].members) {
            com::DISPID id = 0;
            QCOMPARE(ctl->GetIDsOfNames(QString::fromLatin1(m.name), &id), com::S_OK);
            QCOMPARE(id, m.id);
        }
        QCOMPARE(lib[1].members.size(), std::size_t(8));
    }

    void drawsWhite()
    {
        auto ctl = com::make<CTesselMCtrl>();
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter p(&image);
        ctl->OnDraw(p, QRect(0, 0, 40, 20), QRect(0, 0, 40, 20));
        p.end();
        QCOMPARE(image.pixelColor(20, 10), QColor(Qt::white));
    }

    void aboutBoxAndPropertyPage()
    {
        auto ctl = com::make<CTesselMCtrl>();
        QString shown;
        QTimer::singleShot(0, [&] {
            if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                shown = dlg->findChild<QLabel*>("lblName")->text();
                dlg->grab().save(m_dir.filePath("tesselm-about.png"));
                dlg->accept();
            }
        });
        ctl->AboutBox();
        QCOMPARE(shown, QString("TesselM Control, Version 1.0.0.2"));

        auto page = com::make<CTesselMPropPage>();
        QWidget host;
        QWidget* w = nullptr;
        QCOMPARE(page->Activate(&host, &w), com::S_OK);
        QVERIFY(w);
        QVERIFY(w->findChild<QLabel*>("IDC_STATIC")->text().startsWith("TODO: Place controls"));
        w->grab().save(m_dir.filePath("tesselm-proppage.png"));
        QCOMPARE(page->Deactivate(), com::S_OK);
    }
};

QTEST_MAIN(TestControl)
#include "tst_control.moc"
