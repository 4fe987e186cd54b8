#include "platform/com/Com.h"

#include <QTest>

using namespace com;

Q_DECLARE_METATYPE(com::Variant)
Q_DECLARE_METATYPE(com::VarType)

namespace {

constexpr Guid iidEvents{0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};

// An object declared through the dispatch table, as a control would declare its members.
class Gadget final : public DispatchObject<Gadget, IDispatch, IConnectionPointContainer> {
public:
    Gadget() { m_points.add(iidEvents); }

    static const DispatchTable<Gadget>& dispatchTable()
    {
        static const DispatchTable<Gadget> table = DispatchTable<Gadget>()
            .property(0, "_Title", &Gadget::title)
            .property(1, "Title", &Gadget::title, &Gadget::setTitle)
            .property(2, "Path", &Gadget::path)
            .method(3, "Load", &Gadget::load)
            .method(4, "Scale", &Gadget::scale)
            .method(5, "Notify", &Gadget::notify)
            .method(6, "Raw", [](Gadget&, const std::vector<Variant>& args, Variant* result) {
                if (result)
                    *result = Variant(static_cast<std::int32_t>(args.size()));
                return S_OK;
            })
            .method(7, "Throws", &Gadget::throws);
        return table;
    }
    HRESULT FindConnectionPoint(const Guid& iid, IConnectionPoint** out) override { return m_points.find(iid, out); }

    QString title() const { return m_title; }
    void setTitle(const QString& t) { m_title = t; }
    QString path() const { return QStringLiteral("/models/pc.xmb"); }
    // Text, 16-bit and a by-reference 16-bit status, like a model load.
    bool load(const QString& file, std::int16_t kind, std::int16_t* status)
    {
        m_title = file;
        *status = static_cast<std::int16_t>(kind + 10);
        return true;
    }
    double scale(double x) { return x * 2; }
    int notify(const QString& text)
    {
        Variant enableDefault(true);
        const int n = m_points.fire(iidEvents, 3, {Variant(text), Variant::byRef(&enableDefault)});
        return enableDefault.toBool() ? n : -n;
    }
    bool throws() { throw std::runtime_error("disk on fire"); }

private:
    QString m_title = QStringLiteral("pc");
    ConnectionPoints m_points;
};

// A primary dispatch interface with an identifier of its own, as a control declares one.
class IGadgetDispatch : public IDispatch {
public:
    static constexpr Guid iid{0x11111112, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
    using BaseInterface = IDispatch;
};

class Widget final : public DispatchObject<Widget, IGadgetDispatch> {
public:
    static const DispatchTable<Widget>& dispatchTable()
    {
        static const DispatchTable<Widget> table = DispatchTable<Widget>().method(1, "Ping", &Widget::ping);
        return table;
    }
    QString ping() { return QStringLiteral("pong"); }
};

} // namespace

class TestComObjects : public QObject {
    Q_OBJECT

private slots:
    void guidText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("braces") << "{7C9D4567-76DF-11CF-8B7A-00AA004B16CF}" << true;
        QTest::newRow("lower case") << "{7c9d4567-76df-11cf-8b7a-00aa004b16cf}" << true;
        QTest::newRow("no braces") << "7C9D4567-76DF-11CF-8B7A-00AA004B16CF" << true;
        QTest::newRow("one brace") << "{7C9D4567-76DF-11CF-8B7A-00AA004B16CF" << false;
        QTest::newRow("short") << "{7C9D4567-76DF-11CF-8B7A-00AA004B16C}" << false;
        QTest::newRow("not hex") << "{7C9D4567-76DF-11CF-8B7A-00AA004B16CG}" << false;
        QTest::newRow("dash misplaced") << "{7C9D45677-6DF-11CF-8B7A-00AA004B16CF}" << false;
        QTest::newRow("empty") << "" << false;
    }
    void guidText()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        Guid g;
        QCOMPARE(Guid::parse(text, &g), valid);
        if (valid) {
            QCOMPARE(g.data1, 0x7C9D4567u);
            QCOMPARE(g.data4[7], 0xCF);
            QCOMPARE(g.toString(), QString("{7C9D4567-76DF-11CF-8B7A-00AA004B16CF}"));
            QCOMPARE(Guid::fromString(g.toString()), g);
        } else {
            QVERIFY(Guid::fromString(text).isNull());
        }
        QCOMPARE(IDispatch::iid.toString(), QString("{00020400-0000-0000-C000-000000000046}"));
    }

    void resultCodes()
    {
        QVERIFY(failed(REGDB_E_CLASSNOTREG) && succeeded(S_FALSE));
        QCOMPARE(hresultText(REGDB_E_CLASSNOTREG), QString("REGDB_E_CLASSNOTREG (0x80040154)"));
        QCOMPARE(hresultText(CTL_E_SETNOTSUPPORTED), QString("CTL_E_SETNOTSUPPORTED (0x800A017F)"));
        QCOMPARE(hresultText(hresult(0x80001234)), QString("0x80001234"));
    }

    void conversions_data()
    {
        QTest::addColumn<Variant>("from");
        QTest::addColumn<VarType>("to");
        QTest::addColumn<Variant>("expected"); // Empty expected: the conversion fails
        QTest::addColumn<HRESULT>("hr");
        const Variant none;
        QTest::newRow("text to I2") << Variant(" 12 ") << VarType::I2 << Variant(std::int16_t(12)) << S_OK;
        QTest::newRow("text no number") << Variant("12abc") << VarType::I4 << none << DISP_E_TYPEMISMATCH;
        QTest::newRow("half to even down") << Variant(2.5) << VarType::I2 << Variant(std::int16_t(2)) << S_OK;
        QTest::newRow("half to even up") << Variant(3.5) << VarType::I4 << Variant(4) << S_OK;
        QTest::newRow("I2 overflow") << Variant(40000) << VarType::I2 << none << DISP_E_OVERFLOW;
        QTest::newRow("true is -1") << Variant(true) << VarType::I2 << Variant(std::int16_t(-1)) << S_OK;
        QTest::newRow("bool to text") << Variant(false) << VarType::Text << Variant("False") << S_OK;
        QTest::newRow("text to bool") << Variant("True") << VarType::Bool << Variant(true) << S_OK;
        QTest::newRow("number to bool") << Variant(5) << VarType::Bool << Variant(true) << S_OK;
        QTest::newRow("I4 to text") << Variant(-42) << VarType::Text << Variant("-42") << S_OK;
        QTest::newRow("R8 to text") << Variant(0.25) << VarType::Text << Variant("0.25") << S_OK;
        QTest::newRow("empty to I2") << none << VarType::I2 << Variant(std::int16_t(0)) << S_OK;
        QTest::newRow("empty to text") << none << VarType::Text << Variant(QString()) << S_OK;
        QTest::newRow("null to I4") << Variant::null() << VarType::I4 << none << DISP_E_TYPEMISMATCH;
        QTest::newRow("null to text") << Variant::null() << VarType::Text << none << DISP_E_TYPEMISMATCH;
    }
    void conversions()
    {
        QFETCH(Variant, from);
        QFETCH(VarType, to);
        QFETCH(Variant, expected);
        QFETCH(HRESULT, hr);
        Variant out;
        QCOMPARE(from.convert(to, &out), hr);
        if (succeeded(hr)) {
            QCOMPARE(out.type(), to);
            QCOMPARE(out.describe(), expected.describe());
        }
    }

    void booleansAreMinusOneAndZero()
    {
        QCOMPARE(Variant(true).boolValue(), std::int16_t(-1));
        QCOMPARE(Variant(false).boolValue(), std::int16_t(0));
        QCOMPARE(Variant("x").type(), VarType::Text); // a C string is text, never a Boolean
    }

    void byReference()
    {
        Variant target(std::int16_t(1));
        const Variant ref = Variant::byRef(&target);
        QCOMPARE(ref.valueType(), VarType::I2);
        QCOMPARE(ref.toInt32(), 1);
        Variant r = ref;
        QCOMPARE(r.assign(Variant("7")), S_OK); // converted to the target's type
        QCOMPARE(target.describe(), QString("I2 7"));
        QCOMPARE(r.assign(Variant("x")), DISP_E_TYPEMISMATCH);
        QCOMPARE(target.describe(), QString("I2 7"));
        Variant empty;
        Variant toEmpty = Variant::byRef(&empty);
        QCOMPARE(toEmpty.assign(Variant("text")), S_OK);
        QCOMPARE(empty.toString(), QString("text"));
    }

    void referenceCountingAndQueries()
    {
        const long before = liveObjectCount();
        {
            Ptr<Gadget> g = make<Gadget>();
            QCOMPARE(liveObjectCount(), before + 2); // the object and its connection point
            Ptr<IDispatch> d = g.query<IDispatch>();
            QVERIFY(d);
            QCOMPARE(g->refCount(), 2u);
            QVERIFY(g.query<IConnectionPointContainer>());
            QVERIFY(!g.query<IClassFactory>());
            Ptr<IUnknown> u1 = g.query<IUnknown>();
            Ptr<IUnknown> u2 = d.query<IUnknown>();
            QCOMPARE(u1.get(), u2.get()); // one identity
            QCOMPARE(canUnloadNow(), S_FALSE);
        }
        QCOMPARE(liveObjectCount(), before);
    }

    void primaryDispatchInterface()
    {
        Ptr<Widget> w = make<Widget>();
        Ptr<IGadgetDispatch> own = w.query<IGadgetDispatch>();
        Ptr<IDispatch> plain = w.query<IDispatch>();
        QVERIFY(own && plain);
        QCOMPARE(static_cast<IDispatch*>(own.get()), plain.get());
        QCOMPARE(AutoObject(plain).call("ping").toString(), QString("pong"));
    }

    void dispatchTable()
    {
        Ptr<IDispatch> d = make<Gadget>().query<IDispatch>();
        AutoObject obj(d);
        QCOMPARE(obj.get("title").toString(), QString("pc"));
        QCOMPARE(obj.put("TITLE", Variant("laptop")), S_OK);
        QCOMPARE(obj.get("Title").toString(), QString("laptop"));
        QCOMPARE(obj.call("scale", {Variant(1.25)}).toDouble(), 2.5);
        QCOMPARE(obj.call("Raw", {Variant(1), Variant(2), Variant(3)}).toInt32(), 3);

        // A by-reference 16-bit status, and the same call by dispatch id.
        Variant status(std::int16_t(0));
        QVERIFY(obj.call("Load", {Variant("a.xmb"), Variant(std::int16_t(0)), Variant::byRef(&status)}).toBool());
        QCOMPARE(status.describe(), QString("I2 10"));
        Variant result;
        QCOMPARE(d->Invoke(3, Method, {Variant("b.xmb"), Variant(std::int16_t(2)), Variant::byRef(&status)}, &result), S_OK);
        QCOMPARE(result.describe(), QString("Bool -1"));
        QCOMPARE(status.toInt32(), 12);

        // The object's default value stands for it where text is wanted.
        QCOMPARE(Variant(d).toString(), QString("b.xmb"));
    }

    void dispatchFailures()
    {
        AutoObject obj(make<Gadget>().query<IDispatch>());
        HRESULT hr = S_OK;
        QVERIFY(obj.call("NoSuchThing", {}, &hr).isEmpty());
        QCOMPARE(hr, DISP_E_UNKNOWNNAME);
        QVERIFY(obj.errorText().contains("NoSuchThing"));
        QCOMPARE(obj.put("Path", Variant("/x")), CTL_E_SETNOTSUPPORTED);
        QVERIFY(obj.errorText().contains("read-only"));
        QCOMPARE(obj.get("Path").toString(), QString("/models/pc.xmb"));
        obj.call("Scale", {}, &hr);
        QCOMPARE(hr, DISP_E_BADPARAMCOUNT);
        obj.call("Scale", {Variant("wide")}, &hr);
        QCOMPARE(hr, DISP_E_TYPEMISMATCH);
        QCOMPARE(obj.put("Load", Variant(1)), DISP_E_MEMBERNOTFOUND);
        obj.call("Throws", {}, &hr);
        QCOMPARE(hr, DISP_E_EXCEPTION);
        QVERIFY(obj.errorText().contains("disk on fire"));
        Variant r;
        QCOMPARE(obj.dispatch()->Invoke(99, Method, {}, &r), DISP_E_MEMBERNOTFOUND);
        AutoObject none;
        QCOMPARE(none.put("Title", Variant("x")), E_POINTER);
    }

    void eventsReachEverySink()
    {
        Ptr<Gadget> g = make<Gadget>();
        QStringList heard;
        const auto sinkNamed = [&](const QString& who, bool vetoDefault) {
            return makeEventSink(iidEvents, [&heard, who, vetoDefault](DISPID id, const std::vector<Variant>& args) {
                heard << QStringLiteral("%1:%2:%3").arg(who).arg(id).arg(args.at(0).toString());
                if (vetoDefault)
                    args.at(1).refTarget()->assign(Variant(false));
                return S_OK;
            });
        };
        Ptr<IDispatch> a = sinkNamed("a", false), b = sinkNamed("b", false), c = sinkNamed("c", true);
        std::uint32_t ca = 0, cb = 0, cc = 0;
        QCOMPARE(advise(g->unknown(), iidEvents, a.get(), &ca), S_OK);
        QCOMPARE(advise(g->unknown(), iidEvents, b.get(), &cb), S_OK);
        QVERIFY(ca != 0 && cb != ca);

        AutoObject obj(g.query<IDispatch>());
        QCOMPARE(obj.call("Notify", {Variant("picked")}).toInt32(), 2);
        QCOMPARE(heard, (QStringList{"a:3:picked", "b:3:picked"}));

        // A sink that stores FALSE in the by-reference argument switches the default off.
        QCOMPARE(advise(g->unknown(), iidEvents, c.get(), &cc), S_OK);
        heard.clear();
        QCOMPARE(obj.call("Notify", {Variant("again")}).toInt32(), -3);
        QCOMPARE(heard.size(), 3);

        QCOMPARE(unadvise(g->unknown(), iidEvents, ca), S_OK);
        QCOMPARE(unadvise(g->unknown(), iidEvents, ca), CONNECT_E_NOCONNECTION);
        QCOMPARE(unadvise(g->unknown(), iidEvents, cc), S_OK);
        heard.clear();
        QCOMPARE(obj.call("Notify", {Variant("last")}).toInt32(), 1);
        QCOMPARE(heard, QStringList{"b:3:last"});

        // Unknown event interfaces and sinks that are no dispatch objects are refused.
        std::uint32_t cookie = 0;
        QCOMPARE(advise(g->unknown(), IClassFactory::iid, b.get(), &cookie), CONNECT_E_NOCONNECTION);
        Ptr<IConnectionPoint> point;
        QCOMPARE(g->FindConnectionPoint(iidEvents, point.put()), S_OK);
        Ptr<IUnknown> notASink = point.query<IUnknown>();
        QCOMPARE(point->Advise(notASink.get(), &cookie), CONNECT_E_CANNOTCONNECT);
    }

    void classFactory()
    {
        Ptr<IClassFactory> f = make<ClassFactory<Gadget>>();
        Ptr<IDispatch> d;
        QCOMPARE(f->CreateInstance(nullptr, IDispatch::iid, d.putVoid()), S_OK);
        QVERIFY(d);
        Ptr<IUnknown> other;
        QCOMPARE(f->CreateInstance(d.get(), IUnknown::iid, other.putVoid()), CLASS_E_NOAGGREGATION);
        QCOMPARE(f->CreateInstance(nullptr, IClassFactory::iid, other.putVoid()), E_NOINTERFACE);
        QVERIFY(!other);
    }
};

QTEST_GUILESS_MAIN(TestComObjects)
#include "tst_comobjects.moc"
