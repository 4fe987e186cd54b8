// The rule engine in process: reply shapes, propagation, picks, saved configurations, errors.

#include "engine/Engine.h"
#include "engine/tests/EngineFixture.h"
#include "platform/profile/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace brant;
using namespace brant::test;

class TestEngine : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString modelPath_;
    std::unique_ptr<Engine> engine_;

    QString call(const QString& command) { return engine_->call(command); }
    // Field n (from 0) of the first reply line.
    QString field(const QString& command, int n) { return replyLines(call(command)).value(0).split(QLatin1Char('\t')).value(n); }
    int state(const QString& control, int item)
    {
        return field(QStringLiteral("BEviewItemsByIndexGet %1  %2").arg(control).arg(item), 1).toInt();
    }
    void pick(const QString& control, int item)
    {
        const QString reply = call(QStringLiteral("BEinsPickByIndex %1  %2  1").arg(control).arg(item));
        QVERIFY2(!reply.startsWith(QLatin1String("Error")), qPrintable(reply));
    }

    // Every reply: LF-ended lines, none empty, no empty field, last line exactly "Done".
    static void verifyShape(const QString& reply)
    {
        QVERIFY2(reply.endsWith(QLatin1String("\nDone\n")) || reply == QLatin1String("Done\n"), qPrintable(reply));
        const QStringList lines = reply.split(QLatin1Char('\n'));
        for (int i = 0; i + 1 < lines.size(); ++i) {
            QVERIFY2(!lines[i].isEmpty(), qPrintable(reply));
            for (const QString& f : lines[i].split(QLatin1Char('\t')))
                QVERIFY2(!f.isEmpty(), qPrintable(QStringLiteral("empty field in: ") + lines[i]));
        }
        QCOMPARE(reply.count(QStringLiteral("Done\n")), 1);
    }

private slots:
    void init()
    {
        QVERIFY(dir_.isValid());
        modelPath_ = writeModel(dir_);
        engine_ = std::make_unique<Engine>();
        // The main program's start-up sequence.
        for (const QString& c : {QStringLiteral("unwatch compilations"), QStringLiteral("clear"),
                                 QStringLiteral("oload ") + modelPath_, QStringLiteral("setCurrentModel SHOP.XMB"),
                                 QStringLiteral("BEruntimeInit streamout ") + QFileInfo(modelPath_).absolutePath() + QStringLiteral("/DATA/"),
                                 QStringLiteral("BEQFGOut reset.sel")})
            QCOMPARE(call(c), QStringLiteral("Done\n"));
    }

    void replyShapes_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("expected");
        QTest::newRow("winGet") << "BEwinGet " << "win1\ty\tSystem criteria\nwin2\ty\tSystem_Solutions\nDone\n";
        QTest::newRow("summary") << "BEviewSummaryGet win1"
                                 << "win1\tctrl7\t-\t-\tok\tPlatform\tnone\nwin1\tctrl8\t-\t-\tok\tMemory_MA\tnone\nDone\n";
        QTest::newRow("summary by name") << "BEviewSummaryGet System_Solutions"
                                         << "win2\tctrl3\t-\t-\tok\tSystems\tnone\nDone\n";
        QTest::newRow("by type") << "BEwinPropertiesByTypeGet win1 ctrl8"
                                 << "-\tMemory_MA\t200\t1300\t5400\t1200\tMemory size\nDone\n";
        QTest::newRow("by type, none") << "BEwinPropertiesByTypeGet win1 ctrl3" << "Done\n";
        QTest::newRow("multiselect") << "BEqueryPropertiesByRelation win1 APartOf 1 2 win-select-default sName Multiselect"
                                     << "Platform\tno\nMemory_MA\tyes\nDone\n";
        QTest::newRow("query ypos") << "BEqueryPropertiesByRelation win1 APartOf 1 2 win-select-default sName Ypos"
                                    << "Platform\t100\nMemory_MA\t1300\nDone\n";
        QTest::newRow("view props") << "BEclsViewPropertyGet Systems"
                                    << "sName\ndescription\nVENDOR_NAME\nManufacturer_Part_No\nYour_Cost\nStatu\nDone\n";
        QTest::newRow("items") << "BEviewItemsGet Systems  0  500"
                               << "1\t0\t0\t50010\tOffice P166\tAcme\tAC-166\t999.00\t2\n"
                                  "2\t0\t0\t50030\tSlim P133\tBolt\tBT-133\t899.00\t2\n"
                                  "3\t0\t0\t50040\tTower | Pro\t-*****\t-*****\t-*****\t-*****\nDone\n";
        QTest::newRow("items page") << "BEviewItemsGet Systems 2 2"
                                    << "2\t0\t0\t50030\tSlim P133\tBolt\tBT-133\t899.00\t2\nDone\n";
        QTest::newRow("items past end") << "BEviewItemsGet Systems 501 1000" << "Done\n";
        QTest::newRow("ins") << "BEinsGet Memory_MA" << "16MB\n32MB\nUPGR\nDone\n";
        QTest::newRow("value view") << "BEinsValueGet Systems 50010 VENDOR_NAME" << "Acme\nDone\n";
        QTest::newRow("value prop") << "BEinsValueGet Systems 50030 Weight" << "12 kg\nDone\n";
        QTest::newRow("value empty") << "BEinsValueGet Systems 50040 Your_Cost" << "-*****\nDone\n";
        QTest::newRow("by index") << "BEviewItemsByIndexGet Platform  2" << "2\t0\t0\tTOWER\tTower\nDone\n";
        QTest::newRow("count") << "BEviewItemCountGet Systems" << "3\nDone\n";
        QTest::newRow("filename") << "BEfilenameGet Systems jns" << "systems\nDone\n";
        QTest::newRow("filename quote") << "BEfilenameGet Systems\"" << "systems\nDone\n";
        QTest::newRow("show elim yes") << "BEviewIsShowEliminated Memory_MA\"" << "yes\nDone\n";
        QTest::newRow("show elim no") << "BEviewIsShowEliminated Systems" << "no\nDone\n";
        QTest::newRow("optimize") << "optimizeGet streamout " << "2\toptimized\nDone\n";
        QTest::newRow("tabs and blanks") << "BEviewItemsByIndexGet Platform\t 1" << "1\t0\t0\tDESK\tDesktop\nDone\n";
        QTest::newRow("pick launch") << "BEinsPickByIndex Memory_MA  3  1" << "CMD: Launch Memory configurator\nDone\n";
        QTest::newRow("pick msgbox") << "BEinsPickByIndex Systems 2 1" << "CMD: MsgBox Needs a 300 W power supply\nDone\n";
        QTest::newRow("pick plain") << "BEinsPickByIndex Platform 1 1" << "Done\n";
        QTest::newRow("set model") << "setCurrentModel SHOP.XMB" << "Done\n";
    }
    void replyShapes()
    {
        QFETCH(QString, command);
        QFETCH(QString, expected);
        const QString reply = call(command);
        QCOMPARE(reply, expected);
        verifyShape(reply);
    }

    void propagation()
    {
        // Nothing picked: everything available.
        QCOMPARE(state(QStringLiteral("Platform"), 2), 0);

        // A pick is state 1; what it excludes is eliminated (3).
        pick(QStringLiteral("Platform"), 2);  // TOWER
        QCOMPARE(state(QStringLiteral("Platform"), 2), 1);
        QCOMPARE(state(QStringLiteral("Systems"), 2), 3);
        QCOMPARE(state(QStringLiteral("Memory_MA"), 1), 3);
        QCOMPARE(state(QStringLiteral("Systems"), 1), 0);
        // Systems hides eliminated items from its view; Memory_MA shows them.
        QCOMPARE(call(QStringLiteral("BEviewItemCountGet Systems")), QStringLiteral("2\nDone\n"));
        QCOMPARE(replyLines(call(QStringLiteral("BEviewItemsGet Systems 0 500"))).size(), 2);
        QCOMPARE(call(QStringLiteral("BEviewItemCountGet Memory_MA")), QStringLiteral("3\nDone\n"));

        // Picking an eliminated item anyway: both picks in conflict (5), both controls in contradiction.
        pick(QStringLiteral("Systems"), 2);
        QCOMPARE(state(QStringLiteral("Systems"), 2), 5);
        QCOMPARE(state(QStringLiteral("Platform"), 2), 5);
        verifyShape(call(QStringLiteral("BEviewSummaryGet win1")));
        QCOMPARE(call(QStringLiteral("BEviewSummaryGet win1")),
                 QStringLiteral("win1\tctrl7\t-\t-\tcontradiction\tPlatform\tTower\n"
                                "win1\tctrl8\t-\t-\tok\tMemory_MA\tnone\n"
                                "win2\t-\t-\t-\tcontradiction\tSystems\tSlim P133\nDone\n"));

        // A system that requires memory the platform excludes: the implied pick in conflict (6).
        pick(QStringLiteral("Systems"), 1);  // replaces 50030: Systems is single-choice
        QCOMPARE(state(QStringLiteral("Systems"), 2), 3);
        QCOMPARE(state(QStringLiteral("Systems"), 1), 1);
        QCOMPARE(state(QStringLiteral("Memory_MA"), 1), 6);
        QCOMPARE(state(QStringLiteral("Platform"), 2), 5);
        QCOMPARE(field(QStringLiteral("BEviewItemsByIndexGet Memory_MA 1"), 2), QStringLiteral("1"));

        // Withdrawing the platform leaves the implied memory (2), which now eliminates the
        // platform, and no contradiction.
        pick(QStringLiteral("Platform"), 2);
        QCOMPARE(state(QStringLiteral("Platform"), 2), 3);
        QCOMPARE(state(QStringLiteral("Memory_MA"), 1), 2);
        QCOMPARE(call(QStringLiteral("BEviewSummaryGet win1")),
                 QStringLiteral("win1\tctrl7\t-\t-\tok\tPlatform\tnone\n"
                                "win1\tctrl8\t-\t-\tok\tMemory_MA\t16 MB\nDone\n"));
    }

    void singleChoiceReplacesAndTwoSelectedContradict()
    {
        pick(QStringLiteral("Platform"), 1);
        pick(QStringLiteral("Platform"), 2);
        QCOMPARE(state(QStringLiteral("Platform"), 1), 0);
        QCOMPARE(state(QStringLiteral("Platform"), 2), 1);
        // Multi-choice keeps both.
        pick(QStringLiteral("Memory_MA"), 2);
        pick(QStringLiteral("Memory_MA"), 3);
        QCOMPARE(state(QStringLiteral("Memory_MA"), 2), 1);
        QCOMPARE(state(QStringLiteral("Memory_MA"), 3), 1);
        QCOMPARE(field(QStringLiteral("BEviewSummaryGet win1"), 6), QStringLiteral("Tower"));
    }

    void withdrawnPick()
    {
        pick(QStringLiteral("Memory_MA"), 2);
        QCOMPARE(state(QStringLiteral("Memory_MA"), 2), 1);
        // A repeated pick withdraws it and sends no item commands again.
        QCOMPARE(call(QStringLiteral("BEinsPickByIndex Memory_MA  3  1")), QStringLiteral("CMD: Launch Memory configurator\nDone\n"));
        QCOMPARE(call(QStringLiteral("BEinsPickByIndex Memory_MA  3  1")), QStringLiteral("Done\n"));
        pick(QStringLiteral("Memory_MA"), 2);
        QCOMPARE(state(QStringLiteral("Memory_MA"), 2), 0);
        QCOMPARE(state(QStringLiteral("Memory_MA"), 3), 0);
    }

    void itemLinesFollowEveryChange()
    {
        const QString before = call(QStringLiteral("BEviewItemsGet Memory_MA 0 500"));
        // A quantity of two digits, then the pick withdrawn: the lines show each state and
        // quantity and come back as they were.
        QVERIFY(!call(QStringLiteral("BEinsPickByIndex Memory_MA  2  12")).startsWith(QLatin1String("Error")));
        const QStringList lines = replyLines(call(QStringLiteral("BEviewItemsGet Memory_MA 0 500")));
        QCOMPARE(lines.value(1).section(QLatin1Char('\t'), 0, 2), QStringLiteral("2\t1\t12"));
        QCOMPARE(lines.value(1).section(QLatin1Char('\t'), 3), replyLines(before).value(1).section(QLatin1Char('\t'), 3));
        QCOMPARE(lines.value(0), replyLines(before).value(0));
        QCOMPARE(field(QStringLiteral("BEviewItemsByIndexGet Memory_MA 2"), 2), QStringLiteral("12"));
        pick(QStringLiteral("Memory_MA"), 2);
        QCOMPARE(call(QStringLiteral("BEviewItemsGet Memory_MA 0 500")), before);
        // A platform that eliminates an item: its line shows it, and the reset takes it back.
        pick(QStringLiteral("Platform"), 2);
        QCOMPARE(replyLines(call(QStringLiteral("BEviewItemsGet Memory_MA 0 500"))).value(0).section(QLatin1Char('\t'), 1, 1),
                 QStringLiteral("3"));
        QCOMPARE(call(QStringLiteral("BEreset reset.sel")), QStringLiteral("Done\n"));
        QCOMPARE(call(QStringLiteral("BEviewItemsGet Memory_MA 0 500")), before);
    }

    void pickInPricedClassClearsCriteria()
    {
        pick(QStringLiteral("Memory_MA"), 2);
        QCOMPARE(call(QStringLiteral("BEinsPickByIndex Systems  3  2")), QStringLiteral("Done\n"));
        QCOMPARE(state(QStringLiteral("Memory_MA"), 2), 0);
        QCOMPARE(field(QStringLiteral("BEviewItemsByIndexGet Systems 3"), 2), QStringLiteral("2"));
        // The main program re-sends the wanted criteria pick; it stays this time.
        pick(QStringLiteral("Memory_MA"), 2);
        QCOMPARE(state(QStringLiteral("Memory_MA"), 2), 1);
        QCOMPARE(state(QStringLiteral("Systems"), 3), 1);
    }

    void savedConfigurationRoundTrip()
    {
        pick(QStringLiteral("Platform"), 2);
        pick(QStringLiteral("Systems"), 2);
        pick(QStringLiteral("Memory_MA"), 2);
        // The main program quotes the path and doubles its backslashes.
        QDir().mkpath(dir_.filePath(QStringLiteral("My Configs")));
        const QString path = dir_.filePath(QStringLiteral("My Configs/Office.qfg"));
        QString quoted = path;
        quoted.replace(QLatin1Char('/'), QStringLiteral("\\\\"));
        QCOMPARE(call(QStringLiteral("BEQFGOut \"") + quoted + QLatin1Char('"')), QStringLiteral("Done\n"));
        QVERIFY(QFileInfo::exists(path));

        QCOMPARE(call(QStringLiteral("BEreset reset.sel")), QStringLiteral("Done\n"));
        QCOMPARE(state(QStringLiteral("Systems"), 2), 0);
        QCOMPARE(state(QStringLiteral("Platform"), 2), 0);

        QCOMPARE(call(QStringLiteral("BEQFGIn \"") + path + QLatin1Char('"')), QStringLiteral("Done\n"));
        QCOMPARE(state(QStringLiteral("Platform"), 2), 5);
        QCOMPARE(state(QStringLiteral("Systems"), 2), 5);
        QCOMPARE(state(QStringLiteral("Memory_MA"), 2), 1);
        // The picks come back in their order: the same file again.
        const QString again = dir_.filePath(QStringLiteral("again.qfg"));
        QCOMPARE(call(QStringLiteral("BEQFGOut \"") + again + QLatin1Char('"')), QStringLiteral("Done\n"));
        QFile a(path), b(again);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(a.readAll(), b.readAll());
    }

    // Only a file that BEQFGOut wrote is read back: an empty or foreign file is refused and
    // the configuration stays as it was.
    void readRefusesAFileItDidNotWrite_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty, as a full disk leaves it") << QByteArray();
        QTest::newRow("picks without the first line") << QByteArray("pick Platform TOWER 1\n");
        QTest::newRow("another first line") << QByteArray("# notes\npick Platform TOWER 1\n");
    }
    void readRefusesAFileItDidNotWrite()
    {
        QFETCH(QByteArray, text);
        pick(QStringLiteral("Platform"), 1);
        const QString path = dir_.filePath(QStringLiteral("damaged.qfg"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        const QString reply = call(QStringLiteral("BEQFGIn \"") + path + QLatin1Char('"'));
        QVERIFY2(reply.startsWith(QLatin1String("Error: ")) && reply.contains(QLatin1String("is not a configuration file")),
                 qPrintable(reply));
        verifyShape(reply);
        QCOMPARE(state(QStringLiteral("Platform"), 1), 1);
        QCOMPARE(call(QStringLiteral("BEreset \"") + path + QLatin1Char('"')).left(7), QStringLiteral("Error: "));
        QCOMPARE(state(QStringLiteral("Platform"), 1), 1);
    }

    void writeThatFailsKeepsTheEarlierFile()
    {
        pick(QStringLiteral("Platform"), 2);
        const QString path = dir_.filePath(QStringLiteral("Office.qfg"));
        const QString command = QStringLiteral("BEQFGOut \"") + path + QLatin1Char('"');
        QCOMPARE(call(command), QStringLiteral("Done\n"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray earlier = file.readAll();
        file.close();
        QVERIFY(earlier.startsWith("# configuration: the user's picks in order (control item quantity)\npick Platform"));
        pick(QStringLiteral("Systems"), 2);
        platform::setAtomicWriteLimitForTests(10);
        const QString reply = call(command);
        platform::setAtomicWriteLimitForTests(-1);
        QVERIFY2(reply.startsWith(QLatin1String("Error: Cannot write ") + path), qPrintable(reply));
        verifyShape(reply);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), earlier);
        QCOMPARE(QDir(dir_.path()).entryList({QStringLiteral("Office.qfg*")}, QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Office.qfg")});
    }

    void resetReturnsToStartUp()
    {
        const QString resetFile = QFileInfo(modelPath_).absolutePath() + QStringLiteral("/Data/reset.sel");
        QVERIFY(QFileInfo::exists(resetFile));
        pick(QStringLiteral("Platform"), 2);
        pick(QStringLiteral("Systems"), 1);
        QCOMPARE(call(QStringLiteral("BEreset reset.sel")), QStringLiteral("Done\n"));
        for (int i = 1; i <= 3; ++i)
            QCOMPARE(state(QStringLiteral("Systems"), i), 0);
        QCOMPARE(state(QStringLiteral("Memory_MA"), 1), 0);
        QCOMPARE(field(QStringLiteral("BEviewSummaryGet win1"), 4), QStringLiteral("ok"));
    }

    void rejectedCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown") << "BEfrobnicate Systems" << "unknown command BEfrobnicate";
        QTest::newRow("empty") << "   " << "empty command";
        QTest::newRow("item 0") << "BEinsPickByIndex Systems  0  1" << "item number 0 out of range";
        QTest::newRow("item too big") << "BEinsPickByIndex Systems 4 1" << "item number 4 out of range";
        QTest::newRow("item not a number") << "BEviewItemsByIndexGet Systems x" << "item number x out of range";
        QTest::newRow("bad quantity") << "BEinsPickByIndex Systems 1 0" << "quantity 0";
        QTest::newRow("missing argument") << "BEinsPickByIndex Systems" << "needs 2 argument";
        QTest::newRow("unknown control") << "BEviewItemCountGet Nothing" << "unknown control Nothing";
        QTest::newRow("unknown window") << "BEviewSummaryGet win9" << "unknown window win9";
        QTest::newRow("bad kind") << "BEwinPropertiesByTypeGet win1 box" << "display kind box";
        QTest::newRow("bad range") << "BEviewItemsGet Systems -1 5" << "-1 is not a whole number";
        QTest::newRow("unknown item") << "BEinsValueGet Systems 99999 description" << "has no item 99999";
        QTest::newRow("unknown prop") << "BEinsValueGet Systems 50010 Colour" << "has no property Colour";
        QTest::newRow("unknown ctl prop") << "BEqueryPropertiesByRelation win1 APartOf 1 2 win-select-default sName Colour"
                                          << "controls have no property Colour";
        QTest::newRow("missing qfg") << "BEQFGIn \"/nonexistent/x.qfg\"" << "file not found";
        QTest::newRow("qfg no folder") << "BEQFGOut \"/nonexistent/x.qfg\"" << "folder not found";
        QTest::newRow("missing model") << "oload /nonexistent/model.xmb" << "file not found";
        QTest::newRow("missing script") << "load ./userext/none.xms" << "file not found";
        QTest::newRow("no data folder") << "BEruntimeInit streamout /nonexistent/DATA/" << "data folder not found";
        // A second line would come back inside the reply, its own "Done" included.
        QTest::newRow("line feed inside") << "BEviewItemCountGet Systems\nDone\nBEwinGet" << "holds a line feed";
        // What the message quotes keeps the reply shape.
        QTest::newRow("TAB behind a path") << "oload de\t" << "file not found: de";
        QTest::newRow("TABs inside a path") << "BEQFGIn a\t\tb.qfg" << "file not found: a  b.qfg";
    }
    void rejectedCommands()
    {
        QFETCH(QString, command);
        QFETCH(QString, message);
        pick(QStringLiteral("Platform"), 2);
        const QString before = call(QStringLiteral("BEviewItemsGet Memory_MA 0 500")) + call(QStringLiteral("BEviewItemsGet Systems 0 500"));
        const QString reply = call(command);
        QVERIFY2(reply.startsWith(QLatin1String("Error: ")) && reply.contains(message), qPrintable(reply));
        QVERIFY(reply.endsWith(QLatin1String("\nDone\n")));
        QCOMPARE(reply.count(QLatin1Char('\n')), 2);
        verifyShape(reply);
        // A rejected command changes nothing.
        QCOMPARE(call(QStringLiteral("BEviewItemsGet Memory_MA 0 500")) + call(QStringLiteral("BEviewItemsGet Systems 0 500")), before);
        QCOMPARE(call(QStringLiteral("BEwinGet")).count(QLatin1Char('\n')), 3);
    }

    void withoutModel()
    {
        QCOMPARE(call(QStringLiteral("clear")), QStringLiteral("Done\n"));
        for (const QString& c : {QStringLiteral("BEwinGet"), QStringLiteral("BEviewItemsGet Systems 0 500"),
                                 QStringLiteral("BEinsPickByIndex Systems 1 1"), QStringLiteral("BEreset reset.sel")})
            QCOMPARE(call(c), QStringLiteral("Error: no model loaded\nDone\n"));
        QCOMPARE(call(QStringLiteral("unwatch compilations")), QStringLiteral("Done\n"));
        // Loading again works, with an empty configuration.
        QCOMPARE(call(QStringLiteral("oload ") + modelPath_), QStringLiteral("Done\n"));
        QCOMPARE(state(QStringLiteral("Platform"), 2), 0);
    }

    void malformedModel_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown statement") << "# c\ncontrol A\n  view sName\n  itme X\n" << 4 << "unknown statement \"itme\"";
        QTest::newRow("item before view") << "control A\n  item X\n" << 2 << "before the view";
        QTest::newRow("too many values") << "control A\n  view sName | d\n  item X | y | z\n" << 3 << "3 values";
        QTest::newRow("sName not first") << "control A\n  view description | sName\n" << 2 << "must be sName";
        QTest::newRow("bad type") << "control A\n  view sName:Q\n" << 2 << "sName:Q";
        QTest::newRow("duplicate item") << "control A\n  view sName\n  item X\n  item X\n" << 4 << "defined twice";
        QTest::newRow("unknown rule item") << "control A\n  view sName\n  item X\nrequires A:X A:Y\n" << 4 << "unknown item \"A:Y\"";
        QTest::newRow("unknown place ctl") << "window W\n  place B ctrl3 x=1 y=1 w=1 h=1\n" << 2 << "unknown control B";
        QTest::newRow("bad geometry") << "window W\n  place B ctrl3 x=a y=1 w=1 h=1\n" << 2 << "whole number";
        QTest::newRow("missing geometry") << "window W\n  place B ctrl3 x=1 y=1\n" << 2 << "needs x=";
        QTest::newRow("bad kind") << "window W\n  place B grid x=1 y=1 w=1 h=1\n" << 2 << "ctrl0..ctrl9";
        QTest::newRow("place outside") << "place B ctrl3 x=1 y=1 w=1 h=1\n" << 1 << "outside a window";
        QTest::newRow("bad setting") << "control A colour=red\n" << 1 << "unknown control setting";
        QTest::newRow("bad yes/no") << "control A multiselect=maybe\n" << 1 << "yes or no";
        QTest::newRow("unclosed quote") << "control A caption=\"x\n" << 1 << "unclosed quote";
        QTest::newRow("unknown clears") << "control A clears=B\n" << 1 << "unknown control B";
        QTest::newRow("prop outside") << "control A\n  view sName\n  prop W 1\n" << 3 << "outside an item";
        QTest::newRow("nameless window") << "window W\nwindow \"\" caption=X\n" << 2 << "window needs a name";
        QTest::newRow("blank window name") << "window \"  \"\n" << 1 << "window needs a name";
        // Large controls are read side by side; the failure reported is the file's earliest.
        const auto control = [](const QString& name, int items, int twiceAt) {
            QString text = QStringLiteral("control %1\n  view sName | description\n").arg(name);
            for (int i = 1; i <= items; ++i)
                text += QStringLiteral("  item %1 | Item %1\n").arg(i == twiceAt ? 1 : i);
            return text;
        };
        QTest::newRow("large control, then a bad statement")
            << control(QStringLiteral("A"), 3000, 2500) + QStringLiteral("itme X\n") << 2 + 2500 << "item 1 defined twice";
        QTest::newRow("bad statement, then a large control")
            << QStringLiteral("itme X\n") + control(QStringLiteral("A"), 3000, 5) << 1 << "unknown statement";
        QTest::newRow("two large controls, the first failing last")
            << control(QStringLiteral("A"), 3000, 2999) + control(QStringLiteral("B"), 3000, 2) << 2 + 2999
            << "item 1 defined twice in control A";
        QTest::newRow("a description of a failing item")
            << control(QStringLiteral("A"), 3000, 2998) + QStringLiteral("  prop W\n") << 2 + 2998 << "defined twice";
        QTest::newRow("a bad description after a large control")
            << control(QStringLiteral("A"), 3000, 0) + QStringLiteral("  prop W\n") << 2 + 3000 + 1 << "prop needs a name";
    }
    void malformedModel()
    {
        QFETCH(QString, text);
        QFETCH(int, line);
        QFETCH(QString, message);
        pick(QStringLiteral("Platform"), 2);
        const QString bad = writeModel(dir_, text, QStringLiteral("bad model.xmb"));
        const QString reply = call(QStringLiteral("oload ") + bad);
        const QString where = bad + QLatin1Char(':') + QString::number(line) + QStringLiteral(": ");
        QVERIFY2(reply.startsWith(QStringLiteral("Error: ") + where), qPrintable(reply));
        QVERIFY2(reply.contains(message), qPrintable(reply));
        QVERIFY(reply.endsWith(QLatin1String("\nDone\n")));
        // The model and configuration held before are kept.
        QCOMPARE(state(QStringLiteral("Platform"), 2), 1);
    }

    void pathsWithoutRegardToCase()
    {
        // A model path in another case, with backslashes, and a blank in a folder name.
        QString path = modelPath_;
        path.replace(QStringLiteral("Shop Models"), QStringLiteral("SHOP MODELS")).replace(QLatin1Char('/'), QLatin1Char('\\'));
        path.replace(QStringLiteral("shop.xmb"), QStringLiteral("Shop.XMB"));
        QCOMPARE(call(QStringLiteral("oload ") + path), QStringLiteral("Done\n"));
        // Engine scripts: present answers Done.
        QDir().mkpath(dir_.filePath(QStringLiteral("brantext")));
        QFile script(dir_.filePath(QStringLiteral("brantext/sys.xms")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.close();
        QCOMPARE(call(QStringLiteral("load ") + dir_.filePath(QStringLiteral("BrantExt/SYS.xms"))), QStringLiteral("Done\n"));
    }

    void settings()
    {
        engine_->setLevel(5);
        QVERIFY(call(QStringLiteral("optimizeGet streamout")).startsWith(QLatin1Char('5')));
        engine_->setItemLimit(2);
        QCOMPARE(call(QStringLiteral("BEviewItemsGet Systems 1 3")), QStringLiteral("Error: DDE/OLE buffer overflow\nDone\n"));
        QCOMPARE(replyLines(call(QStringLiteral("BEviewItemsGet Systems 1 2"))).size(), 2);
        // The limit counts the items the view shows, not the range asked for.
        QCOMPARE(replyLines(call(QStringLiteral("BEviewItemsGet Systems 2 32768"))).size(), 2);
    }

    void completeCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("complete");
        QTest::newRow("whole") << "BEviewItemCountGet Systems" << true;
        QTest::newRow("part of a name") << "BEviewItemCountGet Sys" << false;
        QTest::newRow("part of the word") << "BEviewItemCou" << false;
        QTest::newRow("no quantity yet") << "BEinsPickByIndex Systems  1" << false;
        QTest::newRow("pick") << "BEinsPickByIndex Systems  1  1" << true;
        QTest::newRow("closing quote") << "BEfilenameGet Systems\"" << true;
        QTest::newRow("extension may follow") << "BEfilenameGet Systems" << false;
        QTest::newRow("open quote") << "BEQFGOut \"/tmp/x" << false;
        QTest::newRow("folder, not a model") << "oload /tmp" << false;
        QTest::newRow("unknown") << "bogus" << false;
        QTest::newRow("no arguments") << "BEwinGet " << true;
        QTest::newRow("query, short") << "BEqueryPropertiesByRelation win1 APartOf 1 2" << false;
        QTest::newRow("query") << "BEqueryPropertiesByRelation win1 APartOf 1 2 win-select-default sName Multiselect" << true;
    }
    void completeCommands()
    {
        QFETCH(QString, command);
        QFETCH(bool, complete);
        QCOMPARE(engine_->isCompleteCommand(command), complete);
    }

    void processEngineIsShared()
    {
        QCOMPARE(&processEngine(), &processEngine());
        QCOMPARE(processEngine().loadModel(modelPath_), QString());
        QVERIFY(processEngine().loadModel(dir_.filePath(QStringLiteral("none.xmb"))).startsWith(QLatin1String("Error: ")));
    }

    void largeCatalogue()
    {
        const QString path = writeModel(dir_, bigModelText(10000), QStringLiteral("big.xmb"));
        QCOMPARE(call(QStringLiteral("oload ") + path), QStringLiteral("Done\n"));
        QCOMPARE(call(QStringLiteral("BEviewItemCountGet Parts")), QStringLiteral("10000\nDone\n"));
        QCOMPARE(field(QStringLiteral("BEviewItemsByIndexGet Parts  10000"), 3), QStringLiteral("110000"));
        int lines = 0;
        for (int first = 0, last = 500; first <= 10000; first = last + 1, last += 500)
            lines += int(replyLines(call(QStringLiteral("BEviewItemsGet Parts  %1  %2").arg(first).arg(last))).size());
        QCOMPARE(lines, 10000);
    }
};

QTEST_GUILESS_MAIN(TestEngine)
#include "test_engine.moc"
