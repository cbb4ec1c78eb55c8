// Guards against a file fingerprint that misses a change: a byte changed in any block of a long
// file, in its last partial block or in its tail of a few bytes, or bytes moved between blocks,
// must change it; equal bytes anywhere in memory must give equal fingerprints. And against a
// file taken as unchanged although its bytes changed (also with its time put back), or taken
// as changed when only its times or rights did.
#include "filebytes.h"

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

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

    void stillHoldsSeesEveryChange_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("settled"); // facts taken with the file's identity
        QTest::addColumn<bool>("holds");
        for (bool settled : {true, false}) {
            const char* how = settled ? "settled" : "read at once";
            QTest::addRow("untouched, %s", how) << "untouched" << settled << true;
            QTest::addRow("same length, time put back, %s", how) << "same-length" << settled << false;
            QTest::addRow("written again with its bytes, %s", how) << "same-bytes" << settled << true;
            QTest::addRow("only its time changed, %s", how) << "touched" << settled << true;
            QTest::addRow("another file moved onto it, %s", how) << "renamed" << settled << false;
            QTest::addRow("removed, %s", how) << "removed" << settled << false;
            QTest::addRow("unreadable, unchanged, %s", how) << "unreadable" << settled << true;
        }
    }
    void stillHoldsSeesEveryChange()
    {
        QFETCH(QString, what);
        QFETCH(bool, settled);
        QFETCH(bool, holds);
        const QString path = QDir::current().absoluteFilePath("facts.txt");
        QByteArray bytes;
        for (int i = 0; i < 20000; ++i)
            bytes += QByteArray::number(i) + "\t" + QByteArray::number(i % 7) + "\t\n";
        writeBytes(path, bytes);
        const FileFacts facts = FileBytes::factsOf(path, settled);
        QVERIFY(facts.known());
        if (settled)
            QVERIFY(facts.hasIdentity());
        const QDateTime time = QFileInfo(path).lastModified();
        auto putTimeBack = [&] {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(time, QFileDevice::FileModificationTime));
        };
        if (what == "same-length") {
            QByteArray changed = bytes;
            changed[100] = changed[100] == '7' ? '8' : '7';
            writeBytes(path, changed);
            putTimeBack();
        } else if (what == "same-bytes") {
            writeBytes(path, bytes);
            putTimeBack();
        } else if (what == "touched") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(time.addSecs(-3600), QFileDevice::FileModificationTime));
        } else if (what == "renamed") {
            QByteArray changed = bytes;
            changed[5] = changed[5] == '1' ? '2' : '1';
            writeBytes(path + ".new", changed);
            QVERIFY(::rename(QFile::encodeName(path + ".new").constData(),
                             QFile::encodeName(path).constData()) == 0);
            putTimeBack();
        } else if (what == "removed") {
            QVERIFY(QFile::remove(path));
        } else if (what == "unreadable") {
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0) == 0);
        }
        bool result = false;
        if (what == "unreadable" && ::geteuid() == 0) {
            // Root reads any file: the comparison runs as nobody, who cannot (but may look
            // into the folder).
            QVERIFY(::chmod(QFile::encodeName(QDir::currentPath()).constData(), 0755) == 0);
            QVERIFY(::seteuid(65534) == 0);
            const bool cannotRead = !QFile(path).open(QIODevice::ReadOnly);
            result = FileBytes::stillHolds(path, facts);
            QVERIFY(::seteuid(0) == 0);
            QVERIFY(cannotRead);
        } else {
            result = FileBytes::stillHolds(path, facts);
        }
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(result, holds);
    }
};

QTEST_GUILESS_MAIN(TstFileBytes)
#include "tst_filebytes.moc"
