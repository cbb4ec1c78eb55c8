// Guards against a file fingerprint that misses a change: a byte changed in any block of a long
// file, in its last partial block or in its tail of a few bytes, or bytes moved between blocks,
// must change it; equal bytes anywhere in memory must give equal fingerprints.
#include "filebytes.h"

#include <QtTest>

class TstFileBytes : public QObject
{
    Q_OBJECT
private slots:
    void fingerprintSeesEveryByte_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("changed"); // index of the byte changed
        QTest::newRow("empty against one byte") << 0 << -1;
        QTest::newRow("short, first byte") << 7 << 0;
        QTest::newRow("short, last byte") << 31 << 30;
        QTest::newRow("word tail") << 100 << 97;
        QTest::newRow("first of two blocks") << (3 << 20) / 2 << 12345;
        QTest::newRow("block border") << (5 << 20) / 2 << (1 << 20);
        QTest::newRow("last partial block") << (5 << 20) / 2 << (5 << 20) / 2 - 1;
    }
    void fingerprintSeesEveryByte()
    {
        QFETCH(int, size);
        QFETCH(int, changed);
        QByteArray bytes(size, '\0');
        for (int i = 0; i < size; ++i)
            bytes[i] = char("0123456789. -\n"[(i * 7 + i / 13) % 14]);
        const QByteArray copy(bytes.constData(), bytes.size()); // other storage, same bytes
        const quint64 original = FileBytes::fingerprint(bytes.constData(), std::size_t(size));
        QCOMPARE(FileBytes::fingerprint(copy.constData(), std::size_t(size)), original);
        QByteArray other = bytes;
        if (changed < 0)
            other.append('0');
        else
            other[changed] = char(other[changed] ^ 1);
        QVERIFY(FileBytes::fingerprint(other.constData(), std::size_t(other.size())) != original);
        if (size >= 2 << 20) {
            // The same bytes with two blocks swapped.
            QByteArray swapped = bytes.mid(1 << 20, 1 << 20) + bytes.left(1 << 20) + bytes.mid(2 << 20);
            QVERIFY(swapped != bytes);
            QVERIFY(FileBytes::fingerprint(swapped.constData(), std::size_t(size)) != original);
        }
    }
};

QTEST_GUILESS_MAIN(TstFileBytes)
#include "tst_filebytes.moc"
