// Guards against an application that does not start, or starts without logging its run.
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
        app.setProcessEnvironment(env);
        app.start(QString(ZN_APP_EXE), QStringList());
        QVERIFY(app.waitForStarted(10000));
        QTest::qWait(1500);
        app.terminate();
        QVERIFY(app.waitForFinished(10000));

        const QStringList logs = QDir("run/logs").entryList({"*.txt"}, QDir::Files);
        QCOMPARE(logs.size(), 1);
        QFile f("run/logs/" + logs.first());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString first = QString::fromUtf8(f.readLine()).trimmed();
        QVERIFY2(QRegularExpression(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] INFO: Start Programm$)")
                     .match(first).hasMatch(),
                 qPrintable(first));
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
