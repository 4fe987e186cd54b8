#pragma once

#include <QByteArray>

namespace platform {

// The key SQLCipher 3 works out from a database password: PBKDF2 with HMAC-SHA1 over the salt
// that opens the file, `iterations` rounds, 32 bytes, as the raw key text "x'HEX'" that
// sqlite3_key takes without working it out again. Empty when the salt is not 16 bytes.
QByteArray derivedDatabaseKey(const QByteArray& password, const QByteArray& salt, int iterations);

// Overwrites the bytes of a key or password no longer needed.
void forgetKey(QByteArray& key);

// Code run before on this thread may leave the upper halves of the processor's vector registers
// in use (Qt's string hash does); the instructions of the database's cipher and digest then run
// at a fraction of their speed until they are cleared. Clears them where the processor has them.
void clearVectorUpperState();

} // namespace platform
