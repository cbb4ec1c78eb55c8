#pragma once

#include <QByteArray>
#include <QString>

// Salted, stretched hashes of the service password and the developer code, so neither is
// kept in the program or in "settings.ini" in the clear. A stored hash reads
// "pbkdf2-sha256$<iterations>$<salt hex>$<derived key hex>".

// PBKDF2-HMAC-SHA256 of the UTF-8 secret: `length` bytes (1 to 32) derived with `iterations`
// rounds (at least 1). Empty result for out-of-range arguments.
QByteArray pbkdf2Sha256(const QByteArray& secret, const QByteArray& salt, int iterations, int length = 32);

// The stored form of `secret` with the given salt and round count.
QString makeSecretHash(const QString& secret, const QByteArray& salt, int iterations = 10000);

// True when `typed` hashes to the stored form. An empty typed text, a malformed stored form
// or a round count outside 1 to 1000000 never matches. The comparison does not stop at the
// first differing byte.
bool secretMatches(const QString& typed, const QString& stored);
