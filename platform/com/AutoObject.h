#pragma once

#include "platform/com/Variant.h"

#include <QHash>
#include <QString>

#include <vector>

namespace com {

// A late-bound client of an automation object: members called by name, as the main
// program calls the engine ("Engine.Call(...)"):
//   AutoObject engine;
//   if (failed(engine.create("BrantAuto.Application"))) show(engine.errorText());
//   QString reply = engine.call("Call", {QStringLiteral("BEwinGet")}).toString();
// Dispatch ids are looked up once per name. A failed call returns an empty Variant, gives
// its code through hr and keeps its reason in errorText() (and lastErrorText()).
class AutoObject {
public:
    AutoObject() = default;
    explicit AutoObject(Ptr<IDispatch> dispatch);

    // Creates the object by programmatic identifier (or class identifier in braces).
    HRESULT create(const QString& progId);
    // Drops the object.
    void reset();

    bool isNull() const { return !m_dispatch; }
    IDispatch* dispatch() const { return m_dispatch.get(); }
    const QString& progId() const { return m_progId; }

    // A method, or a property read with arguments (Method | PropertyGet).
    Variant call(const QString& name, const std::vector<Variant>& args = {}, HRESULT* hr = nullptr);
    Variant get(const QString& name, HRESULT* hr = nullptr);
    HRESULT put(const QString& name, const Variant& value);
    HRESULT invoke(const QString& name, int kind, const std::vector<Variant>& args, Variant* result);

    QString errorText() const { return m_error; }

private:
    HRESULT idOf(const QString& name, DISPID* id);
    HRESULT failWith(HRESULT hr, const QString& text);

    Ptr<IDispatch> m_dispatch;
    QString m_progId;
    QHash<QString, DISPID> m_ids;
    QString m_error;
};

} // namespace com
