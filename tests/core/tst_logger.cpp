// Guards against interleaved log lines, a wrong line format, and pruning that deletes
// the wrong files or truncates an earlier run's log.
#include "logger.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <thread>
#include <vector>

namespace
{
// Splits on newlines and drops empty parts, so a trailing newline adds no line; a file that cannot
// be opened gives an empty list, which the callers' count checks then catch.
QStringList readLines(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Creates or truncates an empty file; a failed QVERIFY here returns only from this helper, and the
// calling test goes on.
void touch(const QString& path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}
} // namespace

class TestLogger : public QObject
{
    Q_OBJECT
private slots:
    void levelNames_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("name");
        QTest::newRow("0") << 0 << "DEBUG";
        QTest::newRow("1") << 1 << "INFO";
        QTest::newRow("2") << 2 << "WARNING";
        QTest::newRow("3") << 3 << "ERROR";
        QTest::newRow("4") << 4 << "CRITICAL";
        // Levels outside 0 … 4, above or below, are named UNKNOWN.
        QTest::newRow("7") << 7 << "UNKNOWN";
        QTest::newRow("-1") << -1 << "UNKNOWN";
    }
    void levelNames()
    {
        QFETCH(int, level);
        QFETCH(QString, name);
        QCOMPARE(QString(logLevelName(level)), name);
    }

    void lineFormat()
    {
        QTemporaryDir dir;
        Logger log(dir.filePath("logs").toStdString());
        QVERIFY(log.isOpen());
        log.log(LogLevel::INFO, "Start Programm");
        // A bare int level with no name and a UTF-8 message check that an unknown level and
        // non-ASCII text both reach the file intact.
        log.log(7, u8"Пуск");
        const QStringList lines = readLines(log.fileName());
        QCOMPARE(lines.size(), 2);
        // The whole first line must match: bracketed timestamp, one space, level, colon, message,
        // nothing after.
        QVERIFY(QRegularExpression(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] INFO: Start Programm$)")
                    .match(lines[0])
                    .hasMatch());
        QVERIFY(lines[1].endsWith(QString::fromUtf8("] UNKNOWN: Пуск")));
        const QString base = QFileInfo(QString::fromStdString(log.fileName())).fileName();
        // The file the logger creates must be one it recognises as its own when pruning.
        QVERIFY(Logger::isLogFileName(base.toStdString()));
    }

    void pruning_data()
    {
        QTest::addColumn<int>("existing");
        QTest::addColumn<int>("remaining");
        // Only files named like the 2001 logs are counted; 160 leave 152, while 152 or fewer are
        // left untouched.
        QTest::newRow("160") << 160 << 152;
        QTest::newRow("152") << 152 << 152;
        QTest::newRow("10") << 10 << 10;
    }
    void pruning()
    {
        QFETCH(int, existing);
        QFETCH(int, remaining);
        QTemporaryDir dir;
        QDir logs(dir.filePath("logs"));
        QVERIFY(logs.mkpath("."));
        // Minutes are i / 60 and seconds i % 60: i = 75 gives 2001_01_01_00_01_15.txt, so name
        // order is creation order.
        for (int i = 0; i < existing; ++i)
            touch(logs.filePath(QString("2001_01_01_00_%1_%2.txt")
                                    .arg(i / 60, 2, 10, QChar('0'))
                                    .arg(i % 60, 2, 10, QChar('0'))));
        touch(logs.filePath("notes.txt"));
        // Files outside the log name pattern must survive pruning, including one that sorts before
        // every log.
        touch(logs.filePath("0000_keep_me.txt"));
        {
            Logger log(logs.path().toStdString());
            log.log(LogLevel::INFO, "x");
        }
        const QStringList logNames = logs.entryList({"2001_*.txt"}, QDir::Files, QDir::Name);
        QCOMPARE(logNames.size(), remaining);
        // The oldest ones went first.
        if (existing > 152)
            QCOMPARE(logNames.first(), QString("2001_01_01_00_00_08.txt"));
        QVERIFY(logs.exists("notes.txt"));
        QVERIFY(logs.exists("0000_keep_me.txt"));
    }

    void sameSecondAppends()
    {
        QTemporaryDir dir;
        const std::string d = dir.filePath("logs").toStdString();
        std::string first;
        // Two loggers started in the same second get the same file name; the second must append,
        // not truncate. Up to five tries allow for the clock's second turning between them.
        for (int attempt = 0; attempt < 5; ++attempt) {
            Logger a(d);
            a.log(LogLevel::INFO, "first run");
            Logger b(d);
            if (a.fileName() != b.fileName())
                continue; // crossed a second boundary; try again
            b.log(LogLevel::INFO, "second run");
            const QStringList lines = readLines(b.fileName());
            QVERIFY(lines.size() >= 2);
            QVERIFY(lines.last().endsWith("second run"));
            QVERIFY(lines.join('\n').contains("first run"));
            return;
        }
        QFAIL("could not start two loggers within one second");
    }

    void unopenableFile()
    {
        QTemporaryDir dir;
        touch(dir.filePath("blocker"));
        // A path that is an existing file cannot be used as the log folder, so opening fails.
        Logger log(dir.filePath("blocker").toStdString()); // a file, not a folder
        QVERIFY(!log.isOpen());
        log.log(LogLevel::INFO, "dropped"); // must not throw or crash
    }

    void concurrentLinesDoNotInterleave()
    {
        QTemporaryDir dir;
        Logger log(dir.filePath("logs").toStdString());
        // Eight threads write 200 lines each of a 200-character payload; long lines make a torn
        // write likelier to show, and every line must match the full pattern with exactly 200 x's.
        const std::string payload(200, 'x');
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&log, &payload, t] {
                for (int i = 0; i < 200; ++i)
                    log.log(LogLevel::INFO, std::to_string(t) + ":" + payload);
            });
        for (std::thread& t : threads)
            t.join();
        const QStringList lines = readLines(log.fileName());
        QCOMPARE(lines.size(), 8 * 200);
        for (const QString& line : lines)
            QVERIFY2(QRegularExpression(R"(^\[[^\]]+\] INFO: \d:x{200}$)").match(line).hasMatch(),
                     qPrintable(line));
    }
};

QTEST_GUILESS_MAIN(TestLogger)
#include "tst_logger.moc"
