// The control as containers get it: libtesselm.so registered in the registry
// file, created by its programmatic identifier and driven by name, against the
// engine in process ("BrantAuto.Application") and brantd over TCP.
#include "BridgeFixture.h"
#include "ScriptedServer.h"
#include "bridge/IEngineBridge.h"
#include "bridge/OleControl.h"
#include "bridge/TesselMIds.h"
#include "bridge/TesselMPropPage.h"
#include "demo/Catalogue.h"
#include "platform/com/Com.h"
#include "platform/com/Registry.h"
#include "platform/profile/AtomicFile.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace bridgetest;
using com::Variant;

class TestTesselM : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_model;
    QString m_bin = qEnvironmentVariable("VANTOR_BIN_DIR");

    com::AutoObject create()
    {
        com::Ptr<com::IDispatch> d;
        const com::HRESULT hr = com::createInstance(QString::fromLatin1(tesselm::ProgIdControl), &d);
        if (com::failed(hr))
            qWarning("create: %s", qPrintable(com::lastErrorText()));
        return com::AutoObject(d);
    }

    QString m_shades;

    // A control connected and loaded with the demo model (or another): in process, or over
    // TCP to port.
    bool loaded(com::AutoObject& c, quint16 port = 0, const QString& model = QString())
    {
        if (port)
            c.call("SetInetServer", {QStringLiteral("127.0.0.1"), i2(port)});
        if (!c.call("BrantConnect").toBool())
            return false;
        Variant status(std::int16_t(-7));
        return c.call("LoadModel", {model.isEmpty() ? m_model : model, i2(0), Variant::byRef(&status)}).toBool()
               && status.toInt16() == 0;
    }

    // The shades model in process (no server) or from a brantd of its own.
    bool shadesLoaded(com::AutoObject& c, bool overTcp, Brantd& server)
    {
        if (overTcp && !server.start(m_shades))
            return false;
        return loaded(c, overTcp ? server.port() : 0, m_shades);
    }

    // The properties of item i of the current control, joined by "|".
    static QString itemAt(com::AutoObject& c, int i, std::initializer_list<const char*> properties)
    {
        c.call("LoadItem", {i2(i)});
        QStringList item;
        for (const char* p : properties)
            item << c.call("GetItemProperty", {QString::fromLatin1(p)}).toString();
        return item.join('|');
    }

    // Name, sName, state and description of each item of control k on window 0.
    static QStringList itemsOf(com::AutoObject& c, int k, int count)
    {
        QStringList out;
        c.call("LoadWindow", {i2(0)});
        c.call("LoadControl", {i2(k)});
        for (int i = 0; i < count; ++i)
            out << itemAt(c, i, {"Name", "sName", "tm_i_state", "description"});
        return out;
    }

    // The controls the engine's own summary of window w puts in contradiction.
    static QSet<QString> contradictions(com::AutoObject& c, int w)
    {
        c.call("LoadWindow", {i2(w)});
        const QString name = c.call("GetWindowProperty", {QStringLiteral("Name")}).toString();
        c.call("BrantCall", {QStringLiteral("BEviewSummaryGet"), name});
        QSet<QString> out;
        for (const QString& line : c.get("BrantResult").toString().split("\r\n")) {
            const QStringList f = line.split('\t');
            if (f.size() > 5 && f[4] == "contradiction")
                out << f[5];
        }
        return out;
    }

    // Name, Index, state and description of every item of the control of that name on
    // window w, as the control holds them.
    static QStringList itemsNamed(com::AutoObject& c, int w, const QString& control)
    {
        c.call("LoadWindow", {i2(w)});
        const int controls = c.get("Controls").toInt16();
        for (int k = 0; k < controls; ++k) {
            c.call("LoadWindow", {i2(w)});
            c.call("LoadControl", {i2(k)});
            if (c.call("GetControlProperty", {QStringLiteral("Name")}).toString() != control)
                continue;
            QStringList out;
            const int items = c.get("Items").toInt16();
            for (int i = 0; i < items; ++i)
                out << itemAt(c, i, {"Name", "Index", "tm_i_state", "description"});
            return out;
        }
        return {};
    }

    static void transports()
    {
        QTest::addColumn<bool>("overTcp");
        QTest::newRow("in process") << false;
        QTest::newRow("over TCP") << true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_model = writeDemoModel(m_dir.path());
        QVERIFY(QFile::exists(m_model));
        m_shades = writeShadesModel(m_dir.path());
        QVERIFY(QFile::exists(m_shades));
        QCOMPARE(com::registerLibrary(m_bin + "/libbrantauto.so"), com::S_OK);
        QCOMPARE(com::registerLibrary(m_bin + "/libtesselm.so"), com::S_OK);
    }

    void registersAndCreatesByProgId()
    {
        com::Guid clsid;
        QCOMPARE(com::clsidFromProgId(tesselm::ProgIdControl, &clsid), com::S_OK);
        QCOMPARE(clsid, tesselm::CLSID_TesselM);
        QCOMPARE(com::clsidFromProgId(tesselm::ProgIdPropPage, &clsid), com::S_OK);
        QCOMPARE(clsid, tesselm::CLSID_TesselMPropPage);
        const QString section = "CLSID\\" + tesselm::CLSID_TesselM.toString();
        QCOMPARE(com::registryValue(section, "MiscStatus"), QString::number(0x20591));
        QCOMPARE(com::registryValue(section, "TypeLib"), tesselm::LIBID_TESSELMLib.toString());
        QVERIFY(com::registryValue(section, "ThreadingModel").isEmpty());

        com::AutoObject c = create();
        QVERIFY(!c.isNull());
        com::Ptr<com::IDispatch> primary;
        QCOMPARE(c.dispatch()->QueryInterface(tesselm::DIID__DTesselM, primary.putVoid()), com::S_OK);
        com::Ptr<IEngineBridge> bridge;
        QCOMPARE(c.dispatch()->QueryInterface(IEngineBridge::iid, bridge.putVoid()), com::S_OK);
        QVERIFY(c.get("IDispatch").toDispatch().get() == c.dispatch());
    }

    void unregisteredCannotBeCreated()
    {
        QCOMPARE(com::unregisterLibrary(m_bin + "/libtesselm.so"), com::S_OK);
        com::Ptr<com::IDispatch> d;
        QVERIFY(com::failed(com::createInstance(QString::fromLatin1(tesselm::ProgIdControl), &d)));
        QVERIFY(!d);
        QCOMPARE(com::registerLibrary(m_bin + "/libtesselm.so"), com::S_OK);
        QVERIFY(!create().isNull());
    }

    void registrationStopsWithoutTypeLibrary()
    {
        const QByteArray saved = qgetenv("VANTOR_REGISTRY");
        qputenv("VANTOR_REGISTRY", m_dir.path().toLocal8Bit());  // a folder: no registry can be written there
        const com::HRESULT hr = com::registerLibrary(m_bin + "/libtesselm.so");
        qputenv("VANTOR_REGISTRY", saved);
        QCOMPARE(hr, com::SELFREG_E_TYPELIB);
        QVERIFY(!create().isNull());  // the real registry is as it was
    }

    void connectsInProcess()
    {
        com::AutoObject c = create();
        QVERIFY(c.call("BrantConnect").toBool());
        QCOMPARE(c.get("BrantResult").toString(), QString("Connected\r\nDone"));
        QVERIFY(c.call("BrantCall", {QStringLiteral("BEwinGet"), QString()}).toBool());
        const QString result = c.get("BrantResult").toString();
        QVERIFY(result.contains("\r\n"));
        QVERIFY(!result.contains(QRegularExpression("[^\r]\n")));
        QVERIFY(c.call("BrantDisconnect").toBool());
        QCOMPARE(c.get("BrantResult").toString(), QString("Disconnected\r\nDone"));
    }

    void connectsOverTcp()
    {
        Brantd server;
        QVERIFY(server.start(m_model));
        com::AutoObject c = create();
        QVERIFY(c.call("SetInetServer", {QStringLiteral("127.0.0.1"), i2(server.port())}).toBool());
        QVERIFY(c.call("BrantConnect").toBool());
        QCOMPARE(c.get("BrantResult").toString(), QString("Connected\r\nDone"));
        QVERIFY(c.call("BrantCall", {QStringLiteral("BEwinGet"), QString()}).toBool());
        QVERIFY(c.get("BrantResult").toString().endsWith("Done\r\n"));
    }

    void failedConnectionIsReported()
    {
        quint16 dead;
        {
            ScriptedServer gone({});
            dead = gone.port();
        }
        com::AutoObject c = create();
        c.call("SetInetServer", {QStringLiteral("127.0.0.1"), i2(dead)});
        QVERIFY(!c.call("BrantConnect").toBool());
        QCOMPARE(c.get("BrantResult").toString(), QString("Error: Failed to connect\r\nDone"));
        QVERIFY(c.call("BrantDisconnect").toBool());
    }

    void loadsTheDemoModel()
    {
        com::AutoObject c = create();
        EventLog log;
        QVERIFY(log.attach(c.dispatch()));
        QVERIFY(loaded(c));
        QCOMPARE(c.get("ModelName").toString(), QString("demo.xmb"));
        QCOMPARE(c.get("ModelPath").toString(), m_dir.path() + "/model/");
        QVERIFY(c.get("ModelIsLoaded").toBool());
        QVERIFY(c.get("Windows").toInt16() > 0);
        QCOMPARE(c.get("BrantResult").toString(), QString());
        QCOMPARE(log.named("Milestone"),
                 QStringList({"Milestone|LoadModel|Loading model|Clearing engine|.",
                              "Milestone|LoadModel|Loading model|demo|..",
                              "Milestone|LoadModel|Loading model|Initializing for runtime|...",
                              "Milestone|LoadModel|Loading model|Building model information|....",
                              "Milestone|LoadModel|Loading model|Done|"}));
        // the default value is the model name
        Variant v;
        QCOMPARE(c.dispatch()->Invoke(tesselm::dispid_ModelName, com::PropertyGet, {}, &v), com::S_OK);
        QCOMPARE(v.toString(), QString("demo.xmb"));
    }

    void walksTheSameModelBothWays()
    {
        com::AutoObject local = create();
        QVERIFY(loaded(local));
        const QStringList inProcess = walkModel(local);
        QVERIFY(inProcess.size() > 10);
        QVERIFY(!inProcess.filter(QRegularExpression("^C\\|")).isEmpty());
        QVERIFY(!inProcess.filter(QRegularExpression("^I\\|")).isEmpty());
        local.call("BrantDisconnect");

        Brantd server;
        QVERIFY(server.start(m_model));
        com::AutoObject remote = create();
        QVERIFY(loaded(remote, server.port()));
        QCOMPARE(walkModel(remote), inProcess);
    }

    void overflowingItemListsAreAskedInChunks()
    {
        com::AutoObject local = create();
        QVERIFY(loaded(local));
        const QStringList expected = walkModel(local);
        local.call("BrantDisconnect");

        Brantd server;
        QVERIFY(server.start(m_model, {"--item-limit", "3"}));
        com::AutoObject remote = create();
        QVERIFY(loaded(remote, server.port()));
        QCOMPARE(walkModel(remote), expected);
    }

    void refreshAfterAPickIsAskedInChunks()
    {
        const demo::Catalogue cat = demo::buildCatalogue(0);
        const demo::Rule& rule = cat.rules.front();
        com::AutoObject local = create();
        QVERIFY(loaded(local));
        std::int16_t w, k, i;
        QVERIFY(findItem(local, rule.fromControl, rule.fromItem, &w, &k, &i));
        walkModel(local);  // every control's items loaded before the pick, so each is refreshed
        local.call("SelectItem", {i2(w), i2(k), i2(i)});
        const QStringList expected = walkModel(local);
        local.call("BrantDisconnect");

        Brantd server;
        QVERIFY(server.start(m_model, {"--item-limit", "3"}));
        com::AutoObject remote = create();
        QVERIFY(loaded(remote, server.port()));
        EventLog log;
        QVERIFY(log.attach(remote.dispatch()));
        QVERIFY(findItem(remote, rule.fromControl, rule.fromItem, &w, &k, &i));
        walkModel(remote);
        remote.call("SelectItem", {i2(w), i2(k), i2(i)});
        QCOMPARE(walkModel(remote), expected);
        QCOMPARE(log.named("DoError"), QStringList());
    }

    void aValueEndingInDoneDoesNotEndTheReply()
    {
        com::AutoObject local = create();
        QVERIFY(loaded(local, 0, m_shades));
        const QStringList inProcess = walkModel(local);
        QVERIFY(inProcess.contains("I|RED|1|0|0|RED|Nearly Done"));
        local.call("BrantDisconnect");

        Brantd server;
        QVERIFY(server.start(m_shades));
        com::AutoObject remote = create();
        QVERIFY(loaded(remote, server.port(), m_shades));
        EventLog log;
        QVERIFY(log.attach(remote.dispatch()));
        QCOMPARE(walkModel(remote), inProcess);
        QCOMPARE(log.named("DoError"), QStringList());
    }

    void refreshMatchesLinesToItemsByNumber_data() { transports(); }
    void refreshMatchesLinesToItemsByNumber()
    {
        // Picking S eliminates RED, which Colour's list then leaves out: so does the cache.
        QFETCH(bool, overTcp);
        Brantd server;
        com::AutoObject c = create();
        QVERIFY(shadesLoaded(c, overTcp, server));
        QCOMPARE(itemsOf(c, 0, 3), QStringList({"RED|RED|0|Nearly Done", "GREEN|GREEN|0|Green",
                                                "C1|C1|0|Shade number 1 of a long list"}));
        EventLog log;
        QVERIFY(log.attach(c.dispatch()));
        QCOMPARE(c.call("SelectItem", {i2(0), i2(1), i2(0)}).toInt32(), 0);
        QCOMPARE(itemsOf(c, 0, 3), QStringList({"GREEN|GREEN|0|Green", "C1|C1|0|Shade number 1 of a long list",
                                                "C2|C2|0|Shade number 2 of a long list"}));
        QCOMPARE(c.get("Items").toInt16(), std::int16_t(61));
        QCOMPARE(log.named("DoError"), QStringList());
    }

    void itemsShownAgainEnterTheCache_data()
    {
        QTest::addColumn<bool>("overTcp");
        QTest::addColumn<QStringList>("serverOptions");
        QTest::newRow("in process") << false << QStringList();
        QTest::newRow("over TCP") << true << QStringList();
        QTest::newRow("over TCP, three items a reply") << true << QStringList{"--item-limit", "3"};
    }

    void itemsShownAgainEnterTheCache()
    {
        // Systems, on the first window, loaded while Platform DESK is picked shows 3 of its 8
        // systems; DESK withdrawn, it shows all 8 again, and picked once more, 3 again.
        QFETCH(bool, overTcp);
        QFETCH(QStringList, serverOptions);
        const demo::Catalogue cat = demo::buildCatalogue(0);
        const auto systems = std::find_if(cat.controls.begin(), cat.controls.end(),
                                          [](const demo::Control& k) { return k.name == "Systems"; });
        QVERIFY(systems != cat.controls.end());
        auto expected = [&](const QStringList& names, const QMap<QString, QString>& states = {}) {
            QStringList out;
            for (const demo::Item& item : systems->items)
                if (names.contains(item.name()))
                    out << QStringList{item.name(), QString::number(out.size() + 1), states.value(item.name(), "0"),
                                       item.values.value(1)}.join('|');
            return out;
        };
        QStringList all;
        for (const demo::Item& item : systems->items)
            all << item.name();
        const QStringList desk{"500010", "500020", "500070"};

        Brantd server;
        if (overTcp)
            QVERIFY(server.start(m_model, serverOptions));
        com::AutoObject c = create();
        QVERIFY(loaded(c, overTcp ? server.port() : 0));
        EventLog log;
        QVERIFY(log.attach(c.dispatch()));
        std::int16_t w, k, i;
        QVERIFY(findItem(c, "Platform", "DESK", &w, &k, &i));  // the first control: Systems is not loaded
        QCOMPARE(w, std::int16_t(0));
        QCOMPARE(c.call("SelectItem", {i2(w), i2(k), i2(i)}).toInt32(), 0);
        QCOMPARE(itemsNamed(c, 0, "Systems"), expected(desk));

        QCOMPARE(c.call("SelectItem", {i2(w), i2(k), i2(i)}).toInt32(), 0);  // withdrawn
        QCOMPARE(itemsNamed(c, 0, "Systems"), expected(all));
        // Each with the engine's own number: the third is the engine's 3.
        Variant sw(std::int16_t(-1)), sk(std::int16_t(-1));
        QVERIFY(c.call("GetWindowControlIndex", {QStringLiteral("Systems"), Variant::byRef(&sw), Variant::byRef(&sk)}).toBool());
        QCOMPARE(sw.toInt16(), std::int16_t(0));
        c.call("SelectItem", {i2(0), sk, i2(2)});
        QCOMPARE(c.call("GetItemProperty", {QStringLiteral("Name")}).toString(), QString("500030"));
        QVERIFY(c.call("GetViewItemsByIndex", {QStringLiteral("Systems"), i2(2)}).toString().startsWith("3\t1\t"));

        // DESK again: the systems of other platforms go, but for the one picked, now in conflict.
        QVERIFY(c.call("SelectItem", {i2(0), i2(k), i2(i)}).toInt32() > 0);
        QCOMPARE(itemsNamed(c, 0, "Systems"), expected(desk + QStringList{"500030"}, {{"500030", "5"}}));
        QCOMPARE(log.named("DoError"), QStringList());
    }

    void chunkedListsLeaveOutWhatTheViewLeavesOut()
    {
        // Z133 eliminates most motherboards: asked two at a time, some pairs come back short
        // or empty although more follow.
        com::AutoObject local = create();
        QVERIFY(loaded(local));
        std::int16_t w, k, i;
        QVERIFY(findItem(local, "Processor_SS", "Z133", &w, &k, &i));
        local.call("SelectItem", {i2(w), i2(k), i2(i)});
        const QStringList expected = walkModel(local);
        QCOMPARE(expected.filter(QRegularExpression("^I\\|3000")).size(), 2 * 4);  // on two windows
        local.call("BrantDisconnect");

        Brantd server;
        QVERIFY(server.start(m_model, {"--item-limit", "3"}));
        com::AutoObject remote = create();
        QVERIFY(loaded(remote, server.port()));
        QVERIFY(findItem(remote, "Processor_SS", "Z133", &w, &k, &i));
        remote.call("SelectItem", {i2(w), i2(k), i2(i)});
        QCOMPARE(walkModel(remote), expected);
    }

    void pickSendsTheEnginesItemNumber_data() { transports(); }
    void pickSendsTheEnginesItemNumber()
    {
        // Colour first loaded while RED is eliminated: its first item is GREEN, the engine's 2.
        QFETCH(bool, overTcp);
        Brantd server;
        com::AutoObject c = create();
        QVERIFY(shadesLoaded(c, overTcp, server));
        QCOMPARE(c.call("SelectItem", {i2(0), i2(1), i2(0)}).toInt32(), 0);
        QCOMPARE(itemsOf(c, 0, 1), QStringList{"GREEN|GREEN|0|Green"});
        QCOMPARE(c.get("Items").toInt16(), std::int16_t(61));
        EventLog log;
        QVERIFY(log.attach(c.dispatch()));
        QCOMPARE(c.call("SelectItem", {i2(0), i2(0), i2(0)}).toInt32(), 0);
        QCOMPARE(log.named("ItemSelected"), QStringList{"ItemSelected|Colour|0"});
        QCOMPARE(c.call("GetItemProperty", {QStringLiteral("Name")}).toString(), QString("GREEN"));
        QCOMPARE(c.call("GetItemProperty", {QStringLiteral("tm_i_state")}).toString(), QString("1"));
        // The engine agrees: GREEN picked, RED only eliminated. The view query counts in the
        // engine's numbering, whatever the cache holds.
        QVERIFY(c.call("GetViewItemsByIndex", {QStringLiteral("Colour"), i2(1)}).toString().startsWith("2\t1\t"));
        QVERIFY(c.call("GetViewItemsByIndex", {QStringLiteral("Colour"), i2(0)}).toString().startsWith("1\t3\t"));
        c.call("BrantCall", {QStringLiteral("BEviewItemsByIndexGet"), QStringLiteral("Colour 1")});
        QVERIFY(c.get("BrantResult").toString().startsWith("1\t3\t"));
    }

    void displayTextOfTheControlOnTheCurrentWindow_data() { transports(); }
    void displayTextOfTheControlOnTheCurrentWindow()
    {
        // S stands second on One and first on Two, where B stands second.
        QFETCH(bool, overTcp);
        QDir(m_dir.path()).mkpath("two/DATA");
        const QString model = m_dir.path() + "/two/two.xmb";
        QString error;
        QVERIFY2(platform::writeFileAtomically(model,
                                               "window One\n"
                                               "  place A ctrl7 x=0 y=0 w=100 h=100\n"
                                               "  place S ctrl7 x=0 y=200 w=100 h=100\n"
                                               "window Two\n"
                                               "  place S ctrl7 x=0 y=0 w=100 h=100\n"
                                               "  place B ctrl7 x=0 y=200 w=100 h=100\n"
                                               "control A show-eliminated=yes\n"
                                               "  view sName | description\n"
                                               "  item A1 | Alpha one\n"
                                               "control S show-eliminated=yes\n"
                                               "  view sName | description\n"
                                               "  item S1 | Shared one\n"
                                               "control B show-eliminated=yes\n"
                                               "  view sName | description\n"
                                               "  item B1 | Beta one\n",
                                               &error),
                 qPrintable(error));
        Brantd server;
        if (overTcp)
            QVERIFY(server.start(model));
        com::AutoObject c = create();
        QVERIFY(loaded(c, overTcp ? server.port() : 0, model));
        QCOMPARE(c.call("SelectItem", {i2(0), i2(1), i2(0)}).toInt32(), 0);  // S on One
        QCOMPARE(c.call("SelectItem", {i2(1), i2(1), i2(0)}).toInt32(), 0);  // B on Two
        QCOMPARE(c.call("GetControlDisplayText").toString(), QString("Beta one"));
        c.call("LoadWindow", {i2(0)});
        c.call("LoadControl", {i2(1)});
        QCOMPARE(c.call("GetControlDisplayText").toString(), QString("Shared one"));
        c.call("LoadControl", {i2(0)});
        QCOMPARE(c.call("GetControlDisplayText").toString(), QString());  // nothing of A picked
        c.call("LoadWindow", {i2(1)});
        c.call("LoadControl", {i2(0)});
        QCOMPARE(c.call("GetControlDisplayText").toString(), QString("Shared one"));
        c.call("LoadControl", {i2(1)});
        QCOMPARE(c.call("GetControlDisplayText").toString(), QString("Beta one"));
    }

    void conflictsOfControlsOnSeveralWindows()
    {
        // Platform, Cases, Systems and Motherboards_Only each sit on two windows; every one is
        // checked on both against the engine's own summary.
        com::AutoObject c = create();
        QVERIFY(loaded(c));
        walkModel(c);  // each shared control last made current on its later window
        const int windows = c.get("Windows").toInt16();
        // Control and item on window w; the first item when none is named.
        auto locate = [&](int w, const QString& control, const QString& item, std::int16_t* k, std::int16_t* i) {
            c.call("LoadWindow", {i2(w)});
            const int controls = c.get("Controls").toInt16();
            for (int kk = 0; kk < controls; ++kk) {
                c.call("LoadControl", {i2(kk)});
                if (c.call("GetControlProperty", {QStringLiteral("Name")}).toString() != control)
                    continue;
                for (int ii = 0; ii < c.get("Items").toInt16(); ++ii) {
                    c.call("LoadItem", {i2(ii)});
                    if (item.isEmpty() || c.call("GetItemProperty", {QStringLiteral("Name")}).toString() == item) {
                        *k = std::int16_t(kk);
                        *i = std::int16_t(ii);
                        return true;
                    }
                }
            }
            return false;
        };
        auto windowOf = [&](const QString& caption) {
            for (int w = 0; w < windows; ++w) {
                c.call("LoadWindow", {i2(w)});
                if (c.call("GetWindowProperty", {QStringLiteral("Caption")}).toString() == caption)
                    return w;
            }
            return -1;
        };
        struct Pick {
            const char* window;
            const char* control;
            const char* item;
        };
        // Each item is picked while its control shows it: Cases, Systems and Motherboards_Only
        // leave eliminated items out, so theirs come before the platform and processor that
        // exclude them.
        const Pick picks[] = {{"Motherboards_and_Cases", "Cases", "400030"},
                              {"Solutions", "Systems", "500030"},
                              {"System_Criteria", "Platform", "DESK"},
                              {"Motherboards_and_Cases", "Motherboards_Only", "300030"},
                              {"System_Criteria", "Processor_SS", "Z133"},
                              {"System_Criteria", "Usage_MO", ""},
                              {"Solutions", "Memory", "700010"},
                              {"Motherboards_and_Cases", "Cases", "400010"}};
        QSet<QString> seenInConflict;
        for (const Pick& p : picks) {
            const int w = windowOf(QString::fromLatin1(p.window));
            QVERIFY2(w >= 0, p.window);
            std::int16_t k = -1, i = 0;
            QVERIFY2(locate(w, p.control, p.item, &k, &i), p.control);
            c.call("SelectItem", {i2(w), i2(k), i2(i)});
            const QSet<QString> expected = contradictions(c, w);
            c.call("LoadWindow", {i2(w)});
            const int controls = c.get("Controls").toInt16();
            for (int kk = 0; kk < controls; ++kk) {
                c.call("LoadWindow", {i2(w)});
                c.call("LoadControl", {i2(kk)});
                const QString name = c.call("GetControlProperty", {QStringLiteral("Name")}).toString();
                QVERIFY2(c.call("DoesControlHaveConflict", {i2(w), i2(kk)}).toBool() == expected.contains(name),
                         qPrintable(QStringLiteral("%1 on %2 after picking %3").arg(name, p.window, p.control)));
                if (expected.contains(name))
                    seenInConflict << name + "@" + p.window;
            }
        }
        for (const char* shared : {"Platform@System_Criteria", "Platform@Motherboards_and_Cases", "Cases@Motherboards_and_Cases",
                                   "Cases@Solutions", "Systems@System_Criteria", "Systems@Solutions",
                                   "Motherboards_Only@Motherboards_and_Cases", "Motherboards_Only@Solutions"})
            QVERIFY2(seenInConflict.contains(shared), shared);
    }

    void failedLoadIsAskedAgainAfterAReconnect()
    {
        com::AutoObject c = create();
        auto server = std::make_unique<Brantd>();
        QVERIFY(server->start(m_model));
        QVERIFY(loaded(c, server->port()));
        EventLog log;
        QVERIFY(log.attach(c.dispatch()));
        server->kill();
        QVERIFY(c.call("LoadWindow", {i2(0)}).toBool());
        QCOMPARE(c.get("Controls").toInt16(), std::int16_t(0));
        QVERIFY(!log.named("DoError").isEmpty());

        server = std::make_unique<Brantd>();
        QVERIFY(server->start(m_model));
        c.call("SetInetServer", {QStringLiteral("127.0.0.1"), i2(server->port())});
        QVERIFY(c.call("BrantConnect").toBool());
        QVERIFY(c.call("LoadWindow", {i2(0)}).toBool());
        QVERIFY(c.get("Controls").toInt16() > 0);
        QVERIFY(c.call("LoadControl", {i2(0)}).toBool());
        QVERIFY(c.get("Items").toInt16() > 0);
        QCOMPARE(c.call("GetWindowProperty", {QStringLiteral("Controls")}).toString(), QString::number(c.get("Controls").toInt16()));
    }

    void selectionRaisesEventsAndConflicts()
    {
        const demo::Catalogue cat = demo::buildCatalogue(0);
        const auto rule = std::find_if(cat.rules.begin(), cat.rules.end(),
                                       [](const demo::Rule& r) { return r.kind == demo::Rule::Excludes; });
        QVERIFY(rule != cat.rules.end());

        com::AutoObject c = create();
        QVERIFY(loaded(c));
        EventLog log;
        QVERIFY(log.attach(c.dispatch()));
        log.suppress = {"DoMessageBox"};
        // The excluded item first: the excluding one is a criterion, whose control shows
        // eliminated items too, so it can still be picked.
        std::int16_t w1, c1, i1, w2, c2, i2v;
        QVERIFY(findItem(c, rule->toControl, rule->toItem, &w1, &c1, &i1));
        QVERIFY(findItem(c, rule->fromControl, rule->fromItem, &w2, &c2, &i2v));

        log.clear();
        QCOMPARE(c.call("SelectItem", {i2(w1), i2(c1), i2(i1)}).toInt32(), 0);
        QCOMPARE(log.named("ItemSelected"), QStringList{"ItemSelected|" + rule->toControl + "|" + QString::number(i1)});
        QCOMPARE(c.get("CurrentItemIndex").toInt16(), i1);
        QCOMPARE(c.call("GetItemProperty", {QStringLiteral("tm_i_state")}).toString(), QString("1"));
        QVERIFY(!c.call("DoesWindowHaveConflict", {i2(w1)}).toBool());

        // the excluding item picked anyway: both in conflict
        const int conflicts = c.call("SelectItem", {i2(w2), i2(c2), i2(i2v)}).toInt32();
        QVERIFY(conflicts >= 1);
        QVERIFY(c.call("DoesWindowHaveConflict", {i2(w2)}).toBool());
        QVERIFY(c.call("DoesControlHaveConflict", {i2(w2), i2(c2)}).toBool());
        QVERIFY(c.call("GetControlWithConflict", {std::int32_t(0)}).toBool());
        QVERIFY(!c.call("GetControlWithConflict", {std::int32_t(conflicts)}).toBool());
        QVERIFY(!c.call("GetControlWithConflict", {std::int32_t(-1)}).toBool());
        QCOMPARE(c.call("GetItemProperty", {QStringLiteral("tm_i_state")}).toString(), QString("5"));

        // after a pick every control asked reports a change until one of its items is read
        QVERIFY(c.call("GetControlHasChanged", {i2(w1), i2(c1)}).toBool());
        QCOMPARE(c.get("CurrentControlIndex").toInt16(), c1);
        QVERIFY(c.call("GetControlHasChanged", {i2(w1), i2(c1)}).toBool());
        QVERIFY(c.call("LoadItem", {i2(i1)}).toBool());
        QVERIFY(!c.call("GetControlHasChanged", {i2(w1), i2(c1)}).toBool());
        QCOMPARE(c.call("SelectItem", {i2(99), i2(0), i2(0)}).toInt32(), -1);
    }

    void commandLinesOfPicksBecomeEvents()
    {
        const demo::Catalogue cat = demo::buildCatalogue(0);
        QString control, item, message;
        for (const demo::Control& k : cat.controls)
            for (const demo::Item& it : k.items)
                if (!it.msgbox.isEmpty() && control.isEmpty()) {
                    control = k.name;
                    item = it.name();
                    message = it.msgbox;
                }
        QVERIFY(!control.isEmpty());
        com::AutoObject c = create();
        QVERIFY(loaded(c));
        EventLog log;
        QVERIFY(log.attach(c.dispatch()));
        log.suppress = {"DoMessageBox"};
        std::int16_t w, k, i;
        QVERIFY(findItem(c, control, item, &w, &k, &i));
        log.clear();
        c.call("SelectItem", {i2(w), i2(k), i2(i)});
        QCOMPARE(log.named("DoCommand"), QStringList{"DoCommand|CMD:| MsgBox " + message});
        QCOMPARE(log.named("DoMessageBox"), QStringList{"DoMessageBox|" + message});
    }

    void replyLinesAreRouted()
    {
        ScriptedServer server({ScriptedServer::whole("Connected\nDone\n"),
                               ScriptedServer::whole("Error: no such window\nx\ty\n[bad]\nStatus: busy\n"
                                                     "CMD: MsgBox hello there\nCMD: Launch Memory\nDone\ntail\n")});
        com::AutoObject c = create();
        c.call("SetInetServer", {QStringLiteral("localhost"), i2(server.port())});
        QVERIFY(c.call("BrantConnect").toBool());
        QVERIFY(c.call("BrantCall", {QStringLiteral("ping"), QString()}).toBool());
        EventLog log;
        QVERIFY(log.attach(c.dispatch()));
        log.suppress = {"DoMessageBox"};
        QVERIFY(c.call("BrantCall", {QStringLiteral("BEviewSummaryGet"), QStringLiteral("win1")}).toBool());
        QCOMPARE(log.events, QStringList({"DoError|Error: no such window", "DoError|[bad]", "DoStatus|Status: busy",
                                          "DoCommand|CMD:| MsgBox hello there", "DoMessageBox|hello there",
                                          "DoCommand|CMD:| Launch Memory"}));
        QVERIFY(c.get("BrantResult").toString().startsWith("Error: no such window\r\nx\ty\r\n"));
        QCOMPARE(server.commands(), (std::vector<std::string>{"ping ", "BEviewSummaryGet win1"}));
    }

    void socketRepliesInPiecesAfterADelayOrNotAtAll()
    {
        using P = ScriptedServer::Piece;
        ScriptedServer server({ScriptedServer::Reply{{P{0, "win1\ty\tFirst\nDo"}, P{300, "ne\n"}}, false},
                               ScriptedServer::Reply{{P{400, "late\nDone\n"}}, false},
                               ScriptedServer::closing("win1\ty")});
        com::AutoObject c = create();
        c.call("SetInetServer", {QStringLiteral("127.0.0.1"), i2(server.port())});
        QVERIFY(c.call("BrantConnect").toBool());
        EventLog log;
        QVERIFY(log.attach(c.dispatch()));
        c.call("BrantCall", {QStringLiteral("one"), QString()});
        QCOMPARE(c.get("BrantResult").toString(), QString("win1\ty\tFirst\r\nDone\r\n"));
        c.call("BrantCall", {QStringLiteral("two"), QString()});
        QCOMPARE(c.get("BrantResult").toString(), QString("late\r\nDone\r\n"));
        QVERIFY(log.named("DoError").isEmpty());

        // a closed connection ends the exchange at once, with what came before, and says so
        QElapsedTimer t;
        t.start();
        c.call("BrantCall", {QStringLiteral("three"), QString()});
        QVERIFY(t.elapsed() < 5000);
        QCOMPARE(c.get("BrantResult").toString(), QString("win1\ty"));
        QCOMPARE(log.named("DoError"), QStringList{"DoError|Error: the engine closed the connection"});
        c.call("BrantCall", {QStringLiteral("four"), QString()});
        QCOMPARE(log.named("DoError").last(), QString("DoError|Error: the connection to the engine is closed"));
    }

    void lateBoundByDispatchId()
    {
        com::AutoObject c = create();
        QVERIFY(c.call("BrantConnect").toBool());
        Variant status(std::int16_t(-7));
        Variant result;
        QCOMPARE(c.dispatch()->Invoke(tesselm::dispidLoadModel, com::Method,
                                      {Variant(m_model), i2(0), Variant::byRef(&status)}, &result),
                 com::S_OK);
        QVERIFY(result.toBool());
        QCOMPARE(status.toInt16(), std::int16_t(0));
        QCOMPARE(c.put("ModelPath", Variant(QStringLiteral("x"))), com::CTL_E_SETNOTSUPPORTED);
        QCOMPARE(c.put("BrantResult", Variant(QStringLiteral("a\nb"))), com::S_OK);
        QCOMPARE(c.get("BrantResult").toString(), QString("a\r\nb"));
        QCOMPARE(c.get("hWnd").toInt32(), 0);
        QVERIFY(c.get("Enabled").toBool());
        QCOMPARE(c.put("Enabled", Variant(false)), com::S_OK);
        QVERIFY(!c.get("Enabled").toBool());
        c.call("Refresh");
    }

    void customInterface()
    {
        com::AutoObject c = create();
        com::Ptr<IEngineBridge> b;
        QCOMPARE(c.dispatch()->QueryInterface(IEngineBridge::iid, b.putVoid()), com::S_OK);
        QVERIFY(b->GetWindowProperty("Name") == nullptr);  // no current window: nothing asked
        QCOMPARE(b->Windows(), std::int16_t(0));
        QVERIFY(loaded(c));
        QCOMPARE(b->ModelIsLoaded(), 1);
        QVERIFY(b->Windows() > 0);
        QCOMPARE(b->LoadWindow(0), 1);
        BridgeString name = b->GetWindowProperty("Name");
        QCOMPARE(QString(name), c.call("GetWindowProperty", {QStringLiteral("Name")}).toString());
        BridgeFreeString(name);
        QCOMPARE(b->LoadControl(0), 1);
        BridgeString control = b->GetControlProperty("Name");
        std::int16_t w = -5, k = -5;
        QCOMPARE(b->GetWindowControlIndex(control, &w, &k), 1);
        QCOMPARE(w, std::int16_t(0));
        QCOMPARE(k, std::int16_t(0));
        QCOMPARE(b->GetWindowControlIndex(control, nullptr, &k), 0);
        QCOMPARE(b->GetWindowControlIndex("no such control", &w, &k), 0);
        QCOMPARE(w, std::int16_t(-1));
        BridgeFreeString(control);
        QCOMPARE(b->SelectItem(0, 0, 0), c.call("SelectItemWithQty", {i2(0), i2(0), i2(0), i2(1)}).toInt32());
        QCOMPARE(b->CurrentItemIndex(), std::int16_t(0));
        QCOMPARE(b->XTwipsToPixels(1440), c.call("XTwipsToPixels", {i2(1440)}).toInt16());
    }

    void twoControlsShareTheLink()
    {
        com::AutoObject first = create();
        com::AutoObject second = create();
        QVERIFY(second.call("BrantConnect").toBool());
        first = com::AutoObject();  // never connected: leaves the link alone
        QVERIFY(second.call("BrantCall", {QStringLiteral("BEwinGet"), QString()}).toBool());
        QVERIFY(second.get("BrantResult").toString().contains("Done"));
    }

    void persistsTheModelName()
    {
        com::AutoObject c = create();
        QVERIFY(loaded(c));
        auto persist = com::Ptr<com::IDispatch>(c.dispatch()).query<com::IPersistPropertyBag>();
        QVERIFY(persist);
        auto bag = com::make<com::PropertyBagObject>();
        QCOMPARE(persist->Save(bag.get(), true, true), com::S_OK);
        QCOMPARE(bag->values().value("ModelName").toString(), QString("demo.xmb"));
        QCOMPARE(bag->values().value("_Version").toInt32(), 0x10000);
        QCOMPARE(persist->IsDirty(), com::S_FALSE);

        com::AutoObject other = create();
        auto otherPersist = com::Ptr<com::IDispatch>(other.dispatch()).query<com::IPersistPropertyBag>();
        QCOMPARE(otherPersist->Load(bag.get()), com::S_OK);
        QCOMPARE(other.get("ModelName").toString(), QString("demo.xmb"));
        QVERIFY(!other.get("ModelIsLoaded").toBool());  // loading properties loads no model

        other.put("BrantResult", Variant(QStringLiteral("x")));
        QCOMPARE(otherPersist->IsDirty(), com::S_OK);
        QCOMPARE(persist->InitNew(), com::S_OK);  // a reset forgets the model
        QCOMPARE(c.get("ModelName").toString(), QString());
        QCOMPARE(c.get("Windows").toInt16(), std::int16_t(0));
    }

    void offersItsPropertyPage()
    {
        com::AutoObject c = create();
        auto pages = com::Ptr<com::IDispatch>(c.dispatch()).query<com::ISpecifyPropertyPages>();
        QVERIFY(pages);
        std::vector<com::Guid> ids;
        QCOMPARE(pages->GetPages(&ids), com::S_OK);
        QCOMPARE(ids, std::vector<com::Guid>{tesselm::CLSID_TesselMPropPage});
        com::Ptr<com::IPropertyPage> page;
        QCOMPARE(com::createInstance(QString::fromLatin1(tesselm::ProgIdPropPage), &page), com::S_OK);
        QString title;
        QSize size;
        QCOMPARE(page->GetPageInfo(&title, &size), com::S_OK);
        QCOMPARE(title, QString("General"));
        QVERIFY(size.width() > size.height());
    }
};

QTEST_MAIN(TestTesselM)
#include "tst_tesselm.moc"
