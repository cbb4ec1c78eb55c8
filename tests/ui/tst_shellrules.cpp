// Guards against trace files opened as the wrong trace class, a pipe or device chosen as a trace
// file hanging the window, and against service codes that match the wrong input or are compared
// other than by their salted hash.
#include "secrethash.h"
#include "settings.h"
#include "tracefiletype.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <sys/stat.h>

class TestShellRules : public QObject
{
    Q_OBJECT
private slots:
    void typeFromFirstLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("type");
        // CNTPROF and CONTOURPROF are two spellings that both open as the contour-profile class.
        QTest::newRow("contour") << "trace_type:CONTOUR" << int(AT_CONTOUR);
        QTest::newRow("cntprof") << "trace_type:CNTPROF" << int(AT_CONTOUR_PROFILE);
        QTest::newRow("contourprof") << "trace_type:CONTOURPROF" << int(AT_CONTOUR_PROFILE);
        QTest::newRow("profile") << "trace_type:PROFILE" << int(AT_PROFILE);
        QTest::newRow("additional") << "trace_type:ADDITIONAL_TRACE" << int(AT_ADDITIONAL_TRACE);
        // A trailing CRLF must not block the match; trace files end their lines this way, as p.txt
        // below does.
        QTest::newRow("profile with CRLF") << "trace_type:PROFILE\r\n" << int(AT_PROFILE);
        // A repeated key and a bare value word both still open as a profile, while an upper-case
        // key below falls back.
        QTest::newRow("key repeated") << "trace_type:trace_type:PROFILE" << int(AT_PROFILE);
        QTest::newRow("word alone") << "PROFILE" << int(AT_PROFILE);
        // Everything else opens as a contour trace, the class the .130 and column readers fill.
        QTest::newRow("lower case") << "trace_type:profile" << int(AT_CONTOUR);
        // Matching is case-sensitive and allows no blank after the colon, so these near misses all
        // take the fallback.
        QTest::newRow("leading blank") << "trace_type: PROFILE" << int(AT_CONTOUR);
        QTest::newRow("empty") << "" << int(AT_CONTOUR);
        QTest::newRow("plain columns") << "0.000\t1.250\t3.5" << int(AT_CONTOUR);
        QTest::newRow("key in other case") << "TRACE_TYPE:PROFILE" << int(AT_CONTOUR);
    }
    void typeFromFirstLine()
    {
        QFETCH(QString, line);
        QFETCH(int, type);
        // Both sides are compared as int, since the data column holds the class as an int.
        QCOMPARE(int(traceTypeFromFirstLine(line)), type);
    }

    void typeFromFile()
    {
        // The type starts as AT_PROFILE so the check can show that a refused read leaves it
        // untouched.
        E_ANALISIS_TYPE type = AT_PROFILE;
        // The error starts non-empty to prove the call clears it when no path is given, rather
        // than leaving old text behind.
        QString error = "stale";
        QVERIFY(!readTraceFileType(QString(), &type, &error));
        QVERIFY(error.isEmpty()); // no file chosen: nothing to tell
        QCOMPARE(int(type), int(AT_PROFILE));

        QFile profile("p.txt");
        QVERIFY(profile.open(QIODevice::WriteOnly));
        profile.write("trace_type:PROFILE\r\naddittional_trace_count:0\r\n");
        profile.close();
        // Called without an error pointer, so that argument is optional.
        QVERIFY(readTraceFileType("p.txt", &type));
        QCOMPARE(int(type), int(AT_PROFILE));

        // A binary .130 file without any line break in its first 4 KiB.
        QFile bin("t.130");
        QVERIFY(bin.open(QIODevice::WriteOnly));
        // 10000 bytes with no newline in them: the reader must fall back to the contour class
        // rather than fail when it finds no first line.
        bin.write(QByteArray(10000, '\x01'));
        bin.close();
        QVERIFY(readTraceFileType("t.130", &type));
        QCOMPARE(int(type), int(AT_CONTOUR));
    }

    void refusedFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("error");
        // Messages are compared exactly, including the wording and the path as it was given.
        QTest::newRow("missing") << "missing.txt"
                                 << "Не удалось открыть трассу: файл missing.txt не найден.";
        QTest::newRow("fifo") << "pipe.txt"
                              << "Не удалось открыть трассу: pipe.txt не является обычным файлом.";
        QTest::newRow("folder") << "folder.txt"
                                << "Не удалось открыть трассу: folder.txt не является обычным файлом.";
        // /dev/zero is an absolute path, so this row does not depend on the working directory.
        QTest::newRow("device") << "/dev/zero"
                                << "Не удалось открыть трассу: /dev/zero не является обычным файлом.";
    }
    void refusedFiles()
    {
        // Refused before anything is read: opening a FIFO for reading blocks until a writer
        // comes, and a device never ends.
        QFETCH(QString, path);
        QFETCH(QString, error);
        // Removed first because mkfifo fails on an existing path and every data row recreates the
        // pipe; mkpath succeeds when the folder already exists.
        QFile::remove("pipe.txt");
        QVERIFY(::mkfifo("pipe.txt", 0600) == 0);
        QVERIFY(QDir().mkpath("folder.txt"));
        E_ANALISIS_TYPE type = AT_PROFILE;
        QString text;
        // Each row builds both the pipe and the folder, but only the row's own path is tried.
        QVERIFY(!readTraceFileType(path, &type, &text));
        QCOMPARE(text, error);
        QCOMPARE(int(type), int(AT_PROFILE));
    }

    void pbkdf2KnownVectors()
    {
        // Fixed input and output pairs pin the derivation to PBKDF2 with HMAC-SHA256 and a 32-byte
        // result (64 hex digits), at one round and at 4096 rounds.
        QCOMPARE(pbkdf2Sha256("passwd", "salt", 1).toHex(),
                 QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"));
        QCOMPARE(pbkdf2Sha256("password", "salt", 4096).toHex(),
                 QByteArray("c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"));
        // Zero rounds yields an empty array rather than a key.
        QVERIFY(pbkdf2Sha256("x", "salt", 0).isEmpty());
    }

    void secretMatching_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("matches");
        // The default hashes come from the code itself, so the rows check typed codes against them
        // without spelling out the stored text.
        const QString service = defaultServicePasswordHash();
        const QString developer = defaultDeveloperCodeHash();
        QTest::newRow("service right") << "9306" << service << true;
        QTest::newRow("service wrong") << "9307" << service << false;
        // Prefix, leading-blank and empty inputs must all fail: the typed text is checked whole,
        // with no trimming.
        QTest::newRow("service prefix") << "930" << service << false;
        QTest::newRow("service padded") << " 9306" << service << false;
        QTest::newRow("service empty") << "" << service << false;
        QTest::newRow("developer right") << "956" << developer << true;
        QTest::newRow("developer is not service") << "956" << service << false;
        // A stored value that is not in the hash format never matches, even when it equals the
        // typed text.
        QTest::newRow("plain text stored") << "9306"
                                           << "9306" << false;
        QTest::newRow("empty stored") << "9306"
                                      << "" << false;
        // The stored text is fields split by $: scheme, round count and two hex fields; a zero
        // count and a count of two billion are both refused as no match.
        QTest::newRow("bad rounds") << "9306"
                                    << "pbkdf2-sha256$0$00$00" << false;
        QTest::newRow("huge rounds") << "9306"
                                     << "pbkdf2-sha256$2000000000$00$00" << false;
        // makeSecretHash takes the text, a salt and a round count; the match is case-sensitive, as
        // the next row shows.
        QTest::newRow("own hash") << "secret" << makeSecretHash("secret", "abcd", 50) << true;
        QTest::newRow("own hash, other text") << "Secret" << makeSecretHash("secret", "abcd", 50) << false;
    }
    void secretMatching()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(bool, matches);
        QCOMPARE(secretMatches(typed, stored), matches);
    }

    void storeKeepsHashesNotCodes()
    {
        {
            Settings s("codes.ini");
            QCOMPARE(s.service_password_hash, defaultServicePasswordHash());
            QCOMPARE(s.developer_code_hash, defaultDeveloperCodeHash());
            // Saving writes the hashes, and the inner scope ends the object before the file is
            // read back.
            s.save();
        }
        QFile f("codes.ini");
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        // The file holds the formatted hash and neither default code in clear; the shorter code is
        // searched with its equals sign, since its digits alone could occur inside other values.
        QVERIFY(text.contains("service_password_hash=pbkdf2-sha256"));
        QVERIFY(!text.contains("9306"));
        QVERIFY(!text.contains("=956"));

        // A changed password hash is kept; an emptied one falls back to the default.
        {
            // Writes under the servise group; leaving the scope destroys the QSettings, which
            // flushes the file before Settings reads it again.
            QSettings ini("codes.ini", QSettings::IniFormat);
            ini.setValue("servise/service_password_hash", makeSecretHash("1234", "ab", 10));
            ini.setValue("servise/developer_code_hash", "");
        }
        // Rereading keeps a valid changed hash and replaces the emptied one with the default.
        Settings again("codes.ini");
        QVERIFY(secretMatches("1234", again.service_password_hash));
        QVERIFY(!secretMatches("9306", again.service_password_hash));
        QCOMPARE(again.developer_code_hash, defaultDeveloperCodeHash());
    }
};

// Runs with a core application only, since no widgets are built here.
QTEST_GUILESS_MAIN(TestShellRules)
#include "tst_shellrules.moc"
