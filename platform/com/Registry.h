#pragma once

// The class registry and object creation by programmatic identifier or class identifier.
// The registry is a text file ($VANTOR_REGISTRY, else ~/.config/vantor/registry.ini) in INI
// form, written by the servers' DllRegisterServer:
//   [BrantAuto.Application]            progId -> class
//   CLSID={...}
//   [CLSID\{...}]                      class -> library, progId and the server's extra keys
//   ProgID=BrantAuto.Application
//   Library=/path/libbrantauto.so
//   [TypeLib\{...}]                    type library entries
// Names are matched without regard to case. Every failure returns a failure code and sets
// lastErrorText(); nothing here crashes on a missing or broken registration.

#include "platform/com/Interfaces.h"

#include <QString>

namespace com {

QString registryPath();
// One value of the registry file ("" when absent), e.g. registryValue("CLSID\\{...}", "Library").
QString registryValue(const QString& section, const QString& key);

// REGDB_E_CLASSNOTREG when the progId is not registered or names no valid class.
HRESULT clsidFromProgId(const QString& progId, Guid* clsid);
// "" when the class is not registered.
QString progIdFromClsid(const Guid& clsid);
QString libraryOfClass(const Guid& clsid);

// Loads the class's library (once per process; it stays loaded) and asks its
// DllGetClassObject. Failures: REGDB_E_CLASSNOTREG (no or broken registration),
// CO_E_DLLNOTFOUND (library file missing), CO_E_ERRORINDLL (library cannot be loaded or
// lacks the export), or what the library answers (CLASS_E_CLASSNOTAVAILABLE, ...).
HRESULT getClassObject(const Guid& clsid, const Guid& iid, void** out);
HRESULT createInstance(const Guid& clsid, const Guid& iid, void** out);
// id: a programmatic identifier, or a class identifier in braces. CO_E_CLASSSTRING for an
// empty id or a malformed class identifier.
HRESULT createInstance(const QString& id, const Guid& iid, void** out);

template <class T>
HRESULT createInstance(const QString& id, Ptr<T>* out)
{
    return out ? createInstance(id, T::iid, out->putVoid()) : E_POINTER;
}

// Loads the library and calls its DllRegisterServer / DllUnregisterServer.
HRESULT registerLibrary(const QString& path);
HRESULT unregisterLibrary(const QString& path);

} // namespace com
