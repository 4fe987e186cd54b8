#include "platform/com/Com.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace com;

namespace {

const char* model = R"(# one window with two controls
window Criteria caption="Shop criteria"
  place Platform ctrl7 x=100 y=100 w=2000 h=900
window Solutions
  place Systems ctrl3 x=100 y=100 w=3000 h=500
control Platform caption=Platform
  view sName | description
  item DESK  | Desktop
  item TOWER | Tower
control Systems caption="System solution"
  view sName | description
  item 50010 | Office
excludes Systems:50010 Platform:TOWER
)";

QStringList dataLines(const QString& reply)
{
    QStringList lines = reply.split(u'\n', Qt::SkipEmptyParts);
    if (!lines.isEmpty() && lines.last() == u"Done")
        lines.removeLast();
    return lines;
}

} // namespace

class TestBrantAuto : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_model;

private slots:
    void initTestCase()
    {
        m_model = m_dir.filePath("shop.xmb");
        QFile f(m_model);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(model);
        f.close();
        QCOMPARE(registerLibrary(BRANTAUTO_LIBRARY), S_OK);
    }

    void registersItsOwnPath()
    {
        Guid clsid;
        QCOMPARE(clsidFromProgId("BrantAuto.Application", &clsid), S_OK);
        QCOMPARE(libraryOfClass(clsid), QFileInfo(BRANTAUTO_LIBRARY).canonicalFilePath());
        QCOMPARE(progIdFromClsid(clsid), QString("BrantAuto.Application"));
    }

    void everyObjectReachesTheOneEngine()
    {
        AutoObject first, second;
        QCOMPARE(first.create("BrantAuto.Application"), S_OK);
        QCOMPARE(second.create("brantauto.application"), S_OK);
        QVERIFY(first.dispatch() != second.dispatch());

        QCOMPARE(first.call("Call", {Variant("clear")}).toString(), QString("Done\n"));
        QVERIFY(second.call("Call", {Variant("BEwinGet")}).toString().startsWith("Error"));

        QCOMPARE(first.call("Call", {Variant("oload " + m_model)}).toString(), QString("Done\n"));
        QCOMPARE(dataLines(second.call("Call", {Variant("BEwinGet")}).toString()),
                 (QStringList{"win1\ty\tShop criteria", "win2\ty\tSolutions"}));

        // A pick through one object is seen through the other.
        second.call("Call", {Variant("BEinsPickByIndex Systems 1 1")});
        const QStringList tower = dataLines(first.call("Call", {Variant("BEviewItemsByIndexGet Platform 2")}).toString());
        QCOMPARE(tower.size(), 1);
        QCOMPARE(tower[0].section(u'\t', 1, 1), QString("3")); // eliminated by the pick

        QCOMPARE(second.call("Call", {Variant("clear")}).toString(), QString("Done\n"));
        QVERIFY(first.call("Call", {Variant("BEwinGet")}).toString().startsWith("Error"));
    }

    void callByDispatchId()
    {
        Ptr<IDispatch> d;
        QCOMPARE(createInstance("BrantAuto.Application", &d), S_OK);
        DISPID id = 0;
        QCOMPARE(d->GetIDsOfNames("CALL", &id), S_OK);
        QCOMPARE(id, 0x60010000);
        Variant reply;
        QCOMPARE(d->Invoke(0x60010000, Method, {Variant("unwatch compilations")}, &reply), S_OK);
        QCOMPARE(reply.toString(), QString("Done\n"));
    }

    void wrongCallsFailClearly()
    {
        AutoObject engine;
        QCOMPARE(engine.create("BrantAuto.Application"), S_OK);
        HRESULT hr = S_OK;
        engine.call("Calls", {Variant("clear")}, &hr);
        QCOMPARE(hr, DISP_E_UNKNOWNNAME);
        QVERIFY(engine.errorText().contains("Calls"));
        engine.call("Call", {}, &hr);
        QCOMPARE(hr, DISP_E_BADPARAMCOUNT);
    }

    void unregisteredEngineFailsClearly()
    {
        QCOMPARE(unregisterLibrary(BRANTAUTO_LIBRARY), S_OK);
        AutoObject engine;
        QCOMPARE(engine.create("BrantAuto.Application"), REGDB_E_CLASSNOTREG);
        QVERIFY(engine.isNull());
        QVERIFY2(engine.errorText().contains("BrantAuto.Application") && engine.errorText().contains("not registered"),
                 qPrintable(engine.errorText()));
        HRESULT hr = S_OK;
        QVERIFY(engine.call("Call", {Variant("clear")}, &hr).isEmpty());
        QCOMPARE(hr, E_POINTER);
        QCOMPARE(registerLibrary(BRANTAUTO_LIBRARY), S_OK);
        QCOMPARE(engine.create("BrantAuto.Application"), S_OK);
    }
};

QTEST_GUILESS_MAIN(TestBrantAuto)
#include "tst_brantauto.moc"
