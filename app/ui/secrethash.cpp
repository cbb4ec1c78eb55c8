/*
 * Derives PBKDF2-HMAC-SHA256 keys and wraps them in a four-field form separated by '$'.
 * makeSecretHash writes that form. secretMatches parses it back, derives the key again from the
 * typed text with the stored salt and round count, and compares the two byte by byte.
 */
#include "secrethash.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QStringList>

namespace
{

constexpr int maxIterations = 1000000;

} // namespace

QByteArray pbkdf2Sha256(const QByteArray& secret, const QByteArray& salt, int iterations, int length)
{
    // Lengths above 32 would need a second block, which is never computed, so they are refused, as
    // are zero or too many rounds.
    if (iterations < 1 || iterations > maxIterations || length < 1 || length > 32)
        return {};
    // One block is enough for up to 32 bytes: U1 = HMAC(P, S || 00 00 00 01), Uj = HMAC(P, Uj-1).
    QByteArray block = salt;
    // The block index is appended as a big-endian 32-bit integer, and only index 1 is ever used.
    block.append(char(0)).append(char(0)).append(char(0)).append(char(1));
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, secret);
    mac.addData(block);
    QByteArray u = mac.result();
    QByteArray t = u;
    // T starts as U1 and each further round XORs in the next U, so 1 round leaves T = U1 and 3
    // rounds give U1 ^ U2 ^ U3.
    for (int i = 1; i < iterations; ++i) {
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (int k = 0; k < t.size(); ++k)
            t[k] = char(t[k] ^ u[k]);
    }
    return t.left(length);
}

QString makeSecretHash(const QString& secret, const QByteArray& salt, int iterations)
{
    // Uses the default length of 32, so the whole SHA-256 output is stored.
    const QByteArray key = pbkdf2Sha256(secret.toUtf8(), salt, iterations);
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(key.toHex()));
}

bool secretMatches(const QString& typed, const QString& stored)
{
    if (typed.isEmpty())
        return false;
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256"))
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1 || iterations > maxIterations)
        return false;
    const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromHex(parts[3].toLatin1());
    if (salt.isEmpty() || expected.isEmpty() || expected.size() > 32)
        return false;
    // Derives as many bytes as the stored hex holds, so a stored key shorter than 32 bytes is
    // still checked.
    const QByteArray actual = pbkdf2Sha256(typed.toUtf8(), salt, iterations, expected.size());
    if (actual.size() != expected.size())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < actual.size(); ++i)
        diff |= static_cast<unsigned char>(actual[i] ^ expected[i]);
    return diff == 0;
}
