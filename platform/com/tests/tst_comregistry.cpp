#include "platform/com/Com.h"
#include "platform/com/Server.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>

using namespace com;

namespace {
const Guid clsidTestObject = Guid::fromString(u"{5D0C1A01-2B3C-4D5E-8F90-112233445566}");
const Guid iidTestEvents = Guid::fromString(u"{5D0C1A02-2B3C-4D5E-8F90-112233445566}");
const Guid clsidOther = Guid::fromString(u"{5D0C1A09-2B3C-4D5E-8F90-112233445566}");
} // namespace

class TestComRegistry : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void init()
    {
        // A registry file of this test case alone, in a folder that does not exist yet.
        qputenv("VANTOR_REGISTRY", m_dir.filePath(QString("reg/%1.ini").arg(QTest::currentTestFunction())).toUtf8());
    }

    void registerCreateUnregister()
    {
        QCOMPARE(registerLibrary(TEST_SERVER), S_OK);
        QCOMPARE(registryValue("Vantor.TestObject", "CLSID"), clsidTestObject.toString());
        QCOMPARE(libraryOfClass(clsidTestObject), QFileInfo(TEST_SERVER).canonicalFilePath());
        QCOMPARE(progIdFromClsid(clsidTestObject), QString("Vantor.TestObject"));
        QCOMPARE(registryValue("clsid\\" + clsidTestObject.toString(), "events"), iidTestEvents.toString());

        // By programmatic identifier in any letter case, and by class identifier.
        Guid clsid;
        QCOMPARE(clsidFromProgId("VANTOR.testobject", &clsid), S_OK);
        QCOMPARE(clsid, clsidTestObject);
        AutoObject byName;
        QCOMPARE(byName.create("vantor.TestObject"), S_OK);
        QCOMPARE(byName.call("add", {Variant(2), Variant(40)}).toInt32(), 42);
        QCOMPARE(byName.call("ECHO", {Variant("hello")}).toString(), QString("hello"));
        Ptr<IDispatch> byId;
        QCOMPARE(createInstance(clsidTestObject.toString(), &byId), S_OK);
        QVERIFY(byId);

        // Each creation is its own object.
        QCOMPARE(byName.put("Name", Variant("changed")), S_OK);
        QCOMPARE(AutoObject(byId).get("name").toString(), QString("first"));

        QCOMPARE(unregisterLibrary(TEST_SERVER), S_OK);
        QVERIFY(registryValue("Vantor.TestObject", "CLSID").isEmpty());
        QVERIFY(libraryOfClass(clsidTestObject).isEmpty());
        AutoObject gone;
        QCOMPARE(gone.create("Vantor.TestObject"), REGDB_E_CLASSNOTREG);
        // The objects made before still work: the library stays loaded.
        QCOMPARE(byName.get("Name").toString(), QString("changed"));
    }

    void registryFileStaysReadableAndStable()
    {
        QCOMPARE(registerLibrary(TEST_SERVER), S_OK);
        QFile f(registryPath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray once = f.readAll();
        f.close();
        QVERIFY(once.contains("[Vantor.TestObject]\nCLSID={5D0C1A01-2B3C-4D5E-8F90-112233445566}\n"));
        QVERIFY(once.contains("Library=" + QFileInfo(TEST_SERVER).canonicalFilePath().toUtf8()));
        QCOMPARE(unregisterLibrary(TEST_SERVER), S_OK);
        QCOMPARE(registerLibrary(TEST_SERVER), S_OK);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), once);
    }

    void unregisteringKeepsOtherClasses()
    {
        QCOMPARE(registerClass("Other.Thing", clsidOther, "/nowhere/libother.so", {{"TypeLib", "{0}"}}), S_OK);
        QCOMPARE(registerLibrary(TEST_SERVER), S_OK);
        QCOMPARE(unregisterLibrary(TEST_SERVER), S_OK);
        QCOMPARE(registryValue("Other.Thing", "CLSID"), clsidOther.toString());
        QCOMPARE(registryValue("CLSID\\" + clsidOther.toString(), "TypeLib"), QString("{0}"));
        // The progId goes only with the class it names.
        QCOMPARE(unregisterClass("Other.Thing", clsidTestObject), S_OK);
        QCOMPARE(registryValue("Other.Thing", "CLSID"), clsidOther.toString());
        QCOMPARE(unregisterClass("Other.Thing", clsidOther), S_OK);
        QVERIFY(registryValue("Other.Thing", "CLSID").isEmpty());
    }

    void failedCreation_data()
    {
        QTest::addColumn<QString>("progId");
        QTest::addColumn<QString>("clsid");   // registered for progId ("" none)
        QTest::addColumn<QString>("library"); // registered for clsid
        QTest::addColumn<HRESULT>("hr");
        QTest::addColumn<QString>("text");    // in the error text
        const QString other = clsidOther.toString();
        QTest::newRow("not registered") << "No.Such.Class" << "" << "" << REGDB_E_CLASSNOTREG << "not registered";
        QTest::newRow("broken class id") << "Broken.Class" << "{not-a-guid}" << "" << REGDB_E_CLASSNOTREG << "broken";
        QTest::newRow("class without library") << "Half.Class" << other << "" << REGDB_E_CLASSNOTREG << "no library";
        QTest::newRow("missing library") << "Missing.Lib" << other << m_dir.filePath("libgone.so") << CO_E_DLLNOTFOUND
                                         << "does not exist";
        QTest::newRow("library without export") << "No.Export" << other << NO_EXPORT_LIBRARY << CO_E_ERRORINDLL
                                                << "does not export DllGetClassObject";
        QTest::newRow("not a library") << "Text.File" << other << QFINDTESTDATA("tst_comregistry.cpp")
                                       << CO_E_ERRORINDLL << "cannot be loaded";
        QTest::newRow("server without that class") << "Wrong.Class" << other << TEST_SERVER
                                                   << CLASS_E_CLASSNOTAVAILABLE << "no class object";
        QTest::newRow("empty name") << "" << "" << "" << CO_E_CLASSSTRING << "No class name";
        QTest::newRow("bad class identifier") << "{123}" << "" << "" << CO_E_CLASSSTRING << "no class identifier";
    }
    void failedCreation()
    {
        QFETCH(QString, progId);
        QFETCH(QString, clsid);
        QFETCH(QString, library);
        QFETCH(HRESULT, hr);
        QFETCH(QString, text);
        QFile reg(registryPath());
        QDir().mkpath(QFileInfo(reg).absolutePath());
        QVERIFY(reg.open(QIODevice::WriteOnly));
        if (!clsid.isEmpty())
            reg.write(QString("[%1]\nCLSID=%2\n[CLSID\\%2]\nLibrary=%3\n").arg(progId, clsid, library).toUtf8());
        reg.close();

        AutoObject obj;
        QCOMPARE(obj.create(progId), hr);
        QVERIFY(obj.isNull());
        QVERIFY2(obj.errorText().contains(text), qPrintable(obj.errorText()));
        QCOMPARE(lastErrorText(), obj.errorText());
        QVERIFY(obj.call("Call", {Variant("x")}).isEmpty());
    }

    void registeringWhatIsNoServer()
    {
        QCOMPARE(registerLibrary(m_dir.filePath("libgone.so")), CO_E_DLLNOTFOUND);
        QCOMPARE(registerLibrary(NO_EXPORT_LIBRARY), CO_E_ERRORINDLL);
        QVERIFY(lastErrorText().contains("DllRegisterServer"));
    }

    void eventsThroughALoadedServer()
    {
        QCOMPARE(registerLibrary(TEST_SERVER), S_OK);
        AutoObject obj;
        QCOMPARE(obj.create("Vantor.TestObject"), S_OK);
        QStringList heard;
        std::vector<Ptr<IDispatch>> sinks;
        std::vector<std::uint32_t> cookies(3);
        for (int i = 0; i < 3; ++i) {
            sinks.push_back(makeEventSink(iidTestEvents, [&heard, i](DISPID id, const std::vector<Variant>& args) {
                heard << QString("%1:%2:%3").arg(i).arg(id).arg(args.at(0).toString());
                return S_OK;
            }));
            QCOMPARE(advise(obj.dispatch(), iidTestEvents, sinks.back().get(), &cookies[i]), S_OK);
        }
        QCOMPARE(obj.call("Fire", {Variant("x")}).toInt32(), 3);
        QCOMPARE(heard, (QStringList{"0:1:x", "1:1:x", "2:1:x"}));

        // Read-only property and by-reference parameter across the library boundary.
        QCOMPARE(obj.put("Count", Variant(std::int16_t(1))), CTL_E_SETNOTSUPPORTED);
        QCOMPARE(obj.get("count").toInt32(), 7);
        Variant v(std::int16_t(21));
        QVERIFY(obj.call("Twice", {Variant::byRef(&v)}).toBool());
        QCOMPARE(v.describe(), QString("I2 42"));
        for (std::uint32_t c : cookies)
            QCOMPARE(unadvise(obj.dispatch(), iidTestEvents, c), S_OK);
    }

    void serverUnloadsOnlyWhenUnused()
    {
        QCOMPARE(registerLibrary(TEST_SERVER), S_OK);
        void* h = dlopen(TEST_SERVER, RTLD_NOW | RTLD_LOCAL);
        QVERIFY(h);
        const auto canUnload = reinterpret_cast<DllCanUnloadNowFn>(dlsym(h, "DllCanUnloadNow"));
        QVERIFY(canUnload);
        {
            AutoObject obj;
            QCOMPARE(obj.create("Vantor.TestObject"), S_OK);
            QCOMPARE(canUnload(), S_FALSE);
        }
        QCOMPARE(canUnload(), S_OK);
        // Only the four exports are visible: the server's own copy of the object model stays inside.
        QVERIFY(!dlsym(h, "_ZN3com13lastErrorTextEv"));
        dlclose(h);
    }

    void regsvrTool()
    {
        QProcess p;
        p.start(REGSVR, {TEST_SERVER});
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(registryValue("Vantor.TestObject", "CLSID"), clsidTestObject.toString());
        p.start(REGSVR, {"-u", TEST_SERVER});
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(registryValue("Vantor.TestObject", "CLSID").isEmpty());

        p.start(REGSVR, {m_dir.filePath("libgone.so")});
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(p.readAllStandardError().contains("does not exist"));
        p.start(REGSVR, {});
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(p.readAllStandardError().contains("usage"));
    }
};

QTEST_GUILESS_MAIN(TestComRegistry)
#include "tst_comregistry.moc"
