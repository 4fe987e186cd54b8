// A small in-process server for the tests: class "Vantor.TestObject" with methods,
// properties (one read-only), a by-reference parameter and an event interface.
#include "platform/com/Com.h"
#include "platform/com/Server.h"

namespace {

constexpr com::Guid clsidTestObject{0x5D0C1A01, 0x2B3C, 0x4D5E, {0x8F, 0x90, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66}};
constexpr com::Guid iidTestEvents{0x5D0C1A02, 0x2B3C, 0x4D5E, {0x8F, 0x90, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66}};
const QString progId = QStringLiteral("Vantor.TestObject");

class TestObject final : public com::DispatchObject<TestObject, com::IDispatch, com::IConnectionPointContainer> {
public:
    TestObject() { m_points.add(iidTestEvents); }

    static const com::DispatchTable<TestObject>& dispatchTable()
    {
        static const com::DispatchTable<TestObject> table = com::DispatchTable<TestObject>()
            .property(0, "Name", &TestObject::name, &TestObject::setName)
            .method(1, "Add", &TestObject::add)
            .method(2, "Echo", &TestObject::echo)
            .property(3, "Count", &TestObject::count)
            .method(4, "Twice", &TestObject::twice)
            .method(5, "Fire", &TestObject::fire);
        return table;
    }

    com::HRESULT FindConnectionPoint(const com::Guid& iid, com::IConnectionPoint** out) override
    {
        return m_points.find(iid, out);
    }

private:
    QString name() const { return m_name; }
    void setName(const QString& n) { m_name = n; }
    std::int32_t add(std::int32_t a, std::int32_t b) { return a + b; }
    QString echo(const QString& s) const { return s; }
    std::int16_t count() const { return 7; }
    bool twice(std::int16_t* v)
    {
        *v = static_cast<std::int16_t>(*v * 2);
        return true;
    }
    // Event 1 "Changed"(text, enableDefault by reference); returns whether every sink left
    // the default on, and how many sinks heard it.
    std::int32_t fire(const QString& text)
    {
        com::Variant enableDefault(true);
        const int n = m_points.fire(iidTestEvents, 1, {com::Variant(text), com::Variant::byRef(&enableDefault)});
        return enableDefault.toBool() ? n : -n;
    }

    QString m_name = QStringLiteral("first");
    com::ConnectionPoints m_points;
};

} // namespace

extern "C" com::HRESULT DllRegisterServer()
{
    return com::registerClass(progId, clsidTestObject, com::libraryPathOf(reinterpret_cast<const void*>(&DllRegisterServer)),
                              {{QStringLiteral("Events"), iidTestEvents.toString()}});
}

extern "C" com::HRESULT DllUnregisterServer() { return com::unregisterClass(progId, clsidTestObject); }

extern "C" com::HRESULT DllGetClassObject(const com::Guid* clsid, const com::Guid* iid, void** out)
{
    if (!clsid)
        return com::E_POINTER;
    if (*clsid == clsidTestObject)
        return com::classObject<com::ClassFactory<TestObject>>(iid, out);
    if (out)
        *out = nullptr;
    return com::CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" com::HRESULT DllCanUnloadNow() { return com::canUnloadNow(); }
