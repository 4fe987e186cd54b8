#pragma once

// What an in-process server library exports, and the helpers it registers itself with.
// A server defines the four functions below (with C linkage, so clients find them by name).

#include "platform/com/ClassFactory.h"

#include <QMap>

#define VANTOR_COM_EXPORT __attribute__((visibility("default")))

extern "C" {
VANTOR_COM_EXPORT com::HRESULT DllRegisterServer();
VANTOR_COM_EXPORT com::HRESULT DllUnregisterServer();
VANTOR_COM_EXPORT com::HRESULT DllGetClassObject(const com::Guid* clsid, const com::Guid* iid, void** out);
VANTOR_COM_EXPORT com::HRESULT DllCanUnloadNow();
}

namespace com {

using DllRegisterServerFn = HRESULT (*)();
using DllUnregisterServerFn = HRESULT (*)();
using DllGetClassObjectFn = HRESULT (*)(const Guid* clsid, const Guid* iid, void** out);
using DllCanUnloadNowFn = HRESULT (*)();

// The absolute path of the shared library (or program) that holds the address: a server
// passes the address of one of its own functions to learn its own file.
QString libraryPathOf(const void* addressInsideLibrary);

// Writes the class to the registry file: progId -> clsid, clsid -> library, progId and
// the extra keys (e.g. "TypeLib", "Version", "Insertable"). REGDB_E_WRITEREGDB when the
// registry file cannot be written.
HRESULT registerClass(const QString& progId, const Guid& clsid, const QString& libraryPath,
                      const QMap<QString, QString>& extraKeys = {});
// Removes the class; the progId entry goes only when it still names this clsid.
HRESULT unregisterClass(const QString& progId, const Guid& clsid);

// A type library entry: identifier, version ("1.0"), name and the library holding it.
HRESULT registerTypeLib(const Guid& libid, const QString& version, const QString& name,
                        const QString& libraryPath);
HRESULT unregisterTypeLib(const Guid& libid);

} // namespace com
