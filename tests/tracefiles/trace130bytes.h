#pragma once
// Builds a ".130" trace file byte by byte: 700 header bytes with the sample count (signed 32-bit,
// offset 440) and the x step (double, offset 520), the signed 16-bit samples, then an 80-byte
// block starting with the height scale (double); all little-endian.
#include <QByteArray>
#include <QVector>
#include <QtEndian>

#include <cstring>

inline QByteArray make130(qint32 n, double step, const QVector<qint16>& samples, double scale,
                          int truncateTo = -1)
{
    auto le = [](auto v) {
        const auto x = qToLittleEndian(v);
        return QByteArray(reinterpret_cast<const char*>(&x), int(sizeof x));
    };
    auto bitsOf = [](double d) {
        quint64 bits;
        std::memcpy(&bits, &d, 8);
        return bits;
    };
    QByteArray b(700, '\0');
    b.replace(440, 4, le(n));
    b.replace(520, 8, le(bitsOf(step)));
    for (qint16 s : samples)
        b.append(le(s));
    b.append(le(bitsOf(scale)));
    b.append(QByteArray(72, '\0'));
    if (truncateTo >= 0)
        b.truncate(truncateTo);
    return b;
}
