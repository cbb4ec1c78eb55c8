// Guards against an application that does not start, does not log the start and the normal end of
// its run, or searches ports it was not given (a test's run must never talk to a real instrument).
#include "simulatedinstrument.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void startsAndLogs()
    {
        QDir().mkpath("run");
        QProcess app;
        app.setWorkingDirectory(QDir("run").absolutePath());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("ZONDARIS_PORTS", "none");
        app.setProcessEnvironment(env);
        app.start(QString(ZN_APP_EXE), QStringList{"--ports=none"});
        QVERIFY(app.waitForStarted(zn::test::waitLimit(10000)));
        // Once it runs, the session asks it to end (as at logout): it quits normally.
        const auto logText = [] {
            const QStringList names = QDir("run/logs").entryList({"*.txt"}, QDir::Files);
            QFile log("run/logs/" + names.value(0));
            return names.isEmpty() || !log.open(QIODevice::ReadOnly) ? QByteArray() : log.readAll();
        };
        QTRY_VERIFY_WITH_TIMEOUT(logText().contains("Start Programm"), 30000);
        app.terminate();
        QVERIFY(app.waitForFinished(zn::test::waitLimit(30000)));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);

        const QStringList logs = QDir("run/logs").entryList({"*.txt"}, QDir::Files);
        QCOMPARE(logs.size(), 1);
        QFile f("run/logs/" + logs.first());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString first = QString::fromUtf8(f.readLine()).trimmed();
        QVERIFY2(QRegularExpression(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] INFO: Start Programm$)")
                     .match(first)
                     .hasMatch(),
                 qPrintable(first));
        QString last;
        while (!f.atEnd()) {
            const QString line = QString::fromUtf8(f.readLine()).trimmed();
            if (!line.isEmpty())
                last = line;
        }
        QVERIFY2(last.endsWith("INFO: End programm"), qPrintable(last));
    }

    // The port list given on the command line or in the environment is the one searched, also for
    // a port of no USB kind: the instrument on it is asked for its name.
    void searchesTheGivenPorts_data()
    {
        QTest::addColumn<bool>("option"); // the option, else the environment variable
        QTest::newRow("--ports") << true;
        QTest::newRow("ZONDARIS_PORTS") << false;
    }
    void searchesTheGivenPorts()
    {
        QFETCH(bool, option);
        SimulatedInstrument listed(SimulatedInstrument::Kind::Silent);
        QDir().mkpath("ports");
        QProcess app;
        app.setWorkingDirectory(QDir("ports").absolutePath());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        const QString list = QString::fromStdString(listed.portPath());
        env.insert("ZONDARIS_PORTS", option ? QString("none") : list);
        app.setProcessEnvironment(env);
        app.start(QString(ZN_APP_EXE), option ? QStringList{"--ports=" + list} : QStringList());
        QVERIFY(app.waitForStarted(zn::test::waitLimit(10000)));
        QVERIFY(listed.waitForReceived("CP", 60000));
        app.terminate();
        QVERIFY(app.waitForFinished(zn::test::waitLimit(30000)));
        // What the program said on its way out (a sanitizer's report) names the fault.
        QVERIFY2(app.exitCode() == 0, app.readAllStandardError().right(20000).constData());
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
