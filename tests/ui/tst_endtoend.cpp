// Guards against an application that cannot be driven as a whole: the real executable under a
// virtual X server opens a trace file through its menu and sends it to measurement; where the
// measurement tab is available, a distance and a radius are measured by mouse and the report
// saved through Ctrl+P must hold both values; the program then ends with status 0 and logs its
// end. The README's run script and the screenshot script start this build's program and find its
// window without a UTF-8 locale. It searches no serial port ("--ports=none"). A missing tool
// fails the test under CI=true and shows as skipped elsewhere (CTest reads the skip line).
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <optional>

class TestEndToEnd : public QObject
{
    Q_OBJECT

    QProcess m_xvfb;
    QProcess m_app;
    QString m_display;
    QString m_run;

    // Runs xdotool on the virtual display; its output, or nothing when it fails.
    std::optional<QByteArray> xdotoolOutput(const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", m_display);
        // Window titles are UTF-8; in the C locale (no LANG, as on a minimal install) xdotool
        // would not give them as such. C.UTF-8 is always there on Debian.
        env.insert("LC_ALL", "C.UTF-8");
        p.setProcessEnvironment(env);
        p.start("xdotool", args);
        if (!p.waitForFinished(zn::test::waitLimit(30000))) {
            p.kill();
            p.waitForFinished(zn::test::waitLimit(5000));
            return std::nullopt;
        }
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return std::nullopt;
        return p.readAllStandardOutput();
    }
    bool xdotool(const QStringList& args) { return xdotoolOutput(args).has_value(); }
    bool click(int x, int y)
    {
        const bool ok = xdotool({"mousemove", QString::number(x), QString::number(y), "click", "1"});
        QTest::qWait(600);
        return ok;
    }
    // Whether a window of the program whose title holds `title` is shown, asked every half second
    // until the time-out. The windows are found by the program's process and their titles compared
    // here, so no title passes through a command line in the caller's locale.
    bool windowShown(const QString& title) { return windowShown(m_app.processId(), title); }
    // The process's own windows and those of its descendants (the run script starts the program
    // as its child).
    bool windowShown(qint64 pid, const QString& title)
    {
        for (qint64 p : processTree(pid)) {
            if (processWindowShown(p, title))
                return true;
        }
        return false;
    }
    static QList<qint64> processTree(qint64 root)
    {
        QList<qint64> tree{root};
        QHash<qint64, QList<qint64>> children;
        const QStringList entries = QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& entry : entries) {
            bool isPid = false;
            const qint64 pid = entry.toLongLong(&isPid);
            if (!isPid)
                continue;
            QFile stat("/proc/" + entry + "/stat");
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            // "pid (name) state ppid ...": the name may hold spaces, so read after its last ')'.
            const QByteArray line = stat.readAll();
            const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (rest.size() > 1)
                children[rest.at(1).toLongLong()].append(pid);
        }
        for (int i = 0; i < tree.size(); ++i)
            tree += children.value(tree.at(i));
        return tree;
    }
    bool processWindowShown(qint64 pid, const QString& title)
    {
        const std::optional<QByteArray> ids =
            xdotoolOutput({"search", "--onlyvisible", "--pid", QString::number(pid)});
        if (!ids)
            return false;
        for (const QByteArray& id : ids->split('\n')) {
            if (id.trimmed().isEmpty())
                continue;
            const std::optional<QByteArray> name =
                xdotoolOutput({"getwindowname", QString::fromLatin1(id.trimmed())});
            if (name && QString::fromUtf8(*name).contains(title))
                return true;
        }
        return false;
    }
    bool waitForWindow(const QString& title, int timeoutMs) { return waitForWindow(m_app, title, timeoutMs); }
    // The same for the window of another process; false as soon as that process has ended.
    bool waitForWindow(const QProcess& process, const QString& title, int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (!windowShown(process.processId(), title)) {
            if (process.state() == QProcess::NotRunning)
                return false;
            if (timer.elapsed() > zn::test::waitLimit(timeoutMs))
                return false;
            QTest::qWait(500);
        }
        return true;
    }
    // A click on the plot: the pointer arrives, moves by a pixel so the selection marker snaps to
    // the trace point under it, then the button goes down and up.
    bool plotClick(int x, int y)
    {
        const bool ok = xdotool({"mousemove", QString::number(x), QString::number(y)}) &&
                        (QTest::qWait(300), true) &&
                        xdotool({"mousemove", QString::number(x + 1), QString::number(y)}) &&
                        (QTest::qWait(300), true) && xdotool({"click", "1"});
        QTest::qWait(600);
        return ok;
    }
    // A drag in steps of more than 3 px, so the plot takes it as a drag and not as a click.
    bool plotDrag(QPoint from, QPoint to, int steps)
    {
        if (!xdotool({"mousemove", QString::number(from.x()), QString::number(from.y())}))
            return false;
        QTest::qWait(300);
        if (!xdotool({"mousedown", "1"}))
            return false;
        QTest::qWait(300);
        for (int i = 1; i <= steps; ++i) {
            const QPoint p = from + (to - from) * i / steps;
            if (!xdotool({"mousemove", QString::number(p.x()), QString::number(p.y())}))
                return false;
            QTest::qWait(50);
        }
        QTest::qWait(300);
        const bool ok = xdotool({"mouseup", "1"});
        QTest::qWait(800);
        return ok;
    }
    // The value text of the last "Result - <name>: <value>" line of the log, empty while none.
    QString resultText(const QString& name) const
    {
        const QString marker = "Result - " + name + ": ";
        const QString text = log();
        const int at = text.lastIndexOf(marker);
        if (at < 0)
            return {};
        const int end = text.indexOf('\n', at);
        return text.mid(at + marker.size(), end < 0 ? -1 : end - at - marker.size()).trimmed();
    }
    static double leadingNumber(const QString& text)
    {
        const QRegularExpressionMatch m = QRegularExpression("^-?[0-9]+([.,][0-9]+)?").match(text);
        bool ok = false;
        const double v = m.hasMatch() ? QString(m.captured(0)).replace(',', '.').toDouble(&ok) : 0.0;
        return ok ? v : qQNaN();
    }
    // Under CI every part of the run is required: what would be a skip elsewhere fails there.
    static bool underCi() { return qgetenv("CI") == "true"; }

    // Ends the program as the session does at logout: it must quit normally, with status 0, and
    // log its end (the measurements of the closed tabs may log their removal after it).
    void expectNormalEnd()
    {
        QVERIFY2(m_app.state() == QProcess::Running, "the program ended before it was asked to");
        m_app.terminate();
        QVERIFY(m_app.waitForFinished(zn::test::waitLimit(60000)));
        QCOMPARE(m_app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_app.exitCode(), 0);
        QVERIFY2(log().contains("] INFO: End programm\n"), qPrintable(log().right(300)));
    }

    QString log() const
    {
        const QStringList logs = QDir(m_run + "/logs").entryList({"*.txt"}, QDir::Files);
        if (logs.isEmpty())
            return {};
        QFile f(m_run + "/logs/" + logs.first());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty() ||
            QStandardPaths::findExecutable("xdotool").isEmpty()) {
            if (underCi())
                QFAIL("Xvfb and xdotool are needed (scripts/install-deps.sh)");
            QSKIP("Xvfb and xdotool are needed (scripts/install-deps.sh)");
        }
        // -displayfd: the server picks a free display and writes its number.
        m_xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
        QVERIFY(m_xvfb.waitForStarted(zn::test::waitLimit(10000)));
        QTRY_VERIFY_WITH_TIMEOUT(m_xvfb.canReadLine(), 20000);
        m_display = ":" + QString::fromLatin1(m_xvfb.readLine()).trimmed();

        m_run = QDir("run").absolutePath();
        QDir().mkpath(m_run);
        QVERIFY(QProcess::execute("cp", {"-r", QString(qgetenv("ZN_SOURCE_DIR")) + "/reports", m_run}) == 0);
        // An inspector is stored, so Ctrl+P asks for none.
        QFile ini(m_run + "/settings.ini");
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[controllers]\ncount=1\nc_0=Ivanov\ncurrent_controller_name=Ivanov\n");
        ini.close();
        QDir().mkpath(m_run + "/bin");
        QFile opener(m_run + "/bin/xdg-open");
        QVERIFY(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\nexit 0\n");
        opener.close();
        opener.setPermissions(opener.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);

        QFile trace(m_run + "/step.txt");
        QVERIFY(trace.open(QIODevice::WriteOnly));
        // A 1 mm step between two flats, then a half circle of 3 mm radius on the upper flat
        // (micrometres, 10 µm between points).
        QByteArray rows;
        const int n = 1500;
        for (int i = 0; i < n; ++i) {
            const double x = i * 10.0;
            double y = 1000.0;
            if (x < 4000)
                y = 0.0;
            else if (x < 5000)
                y = x - 4000;
            else if (x >= 7000 && x <= 13000)
                y = 1000.0 + std::sqrt(std::max(0.0, 3000.0 * 3000.0 - (x - 10000) * (x - 10000)));
            rows += QByteArray::number(x, 'f', 3) + "\t" + QByteArray::number(y, 'f', 3) + "\t0.000\t\n";
        }
        trace.write("trace_type:CONTOUR\npoint_count:" + QByteArray::number(n) + "\n" + rows);
    }

    void cleanupTestCase()
    {
        if (m_app.state() != QProcess::NotRunning) {
            m_app.terminate();
            if (!m_app.waitForFinished(zn::test::waitLimit(10000)))
                m_app.kill();
        }
        if (m_xvfb.state() != QProcess::NotRunning) {
            m_xvfb.terminate();
            m_xvfb.waitForFinished(zn::test::waitLimit(10000));
        }
    }

    void traceOpenedMeasuredByMouseAndReported()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", m_display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        // The written report is "opened" by a stand-in that does nothing, so no browser starts.
        env.insert("PATH", m_run + "/bin:" + env.value("PATH"));
        // No serial port of the machine is searched: nothing is said to an instrument attached.
        env.insert("ZONDARIS_PORTS", "none");
        m_app.setProcessEnvironment(env);
        m_app.setWorkingDirectory(m_run);
        m_app.setProcessChannelMode(QProcess::MergedChannels);
        m_app.start(QString(ZN_APP_EXE), QStringList{"--ports=none"});
        QVERIFY(m_app.waitForStarted(zn::test::waitLimit(10000)));
        QVERIFY(waitForWindow("Зондарис", 60000));
        QTest::qWait(1500);

        // "Файл" → "Открыть трассу" (again if a busy machine let the first clicks go before the
        // window was ready); the path typed into the dialog; "Открыть".
        bool dialogShown = false;
        for (int attempt = 0; attempt < 3 && !dialogShown; ++attempt) {
            if (attempt > 0)
                xdotool({"key", "Escape"});
            QVERIFY(click(28, 10));
            QVERIFY(click(70, 36));
            dialogShown = waitForWindow("Открыть трассу", 15000);
        }
        QVERIFY(dialogShown);
        QTest::qWait(1000);
        QVERIFY(xdotool({"type", "--delay", "15", m_run + "/step.txt"}));
        QVERIFY(click(765, 455));
        click(765, 455); // the first click may only close the completer
        QTRY_VERIFY_WITH_TIMEOUT(log().contains("End of adding new trace"), 30000);
        QVERIFY(log().contains("obtain data from " + m_run + "/step.txt"));

        // "В ИЗМЕРЕНИЯ": a measurement tab.
        QVERIFY(click(412, 83));
        QTRY_VERIFY_WITH_TIMEOUT(log().contains("INFO: Create measurment #1"), 10000);
        QTest::qWait(500);
        if (m_app.readAll().contains("No contour window to open a measurement tab")) {
            expectNormalEnd();
            if (QTest::currentTestFailed())
                return;
            if (underCi())
                QFAIL("the contour window did not open: no distance, radius or report");
            QSKIP("the contour window is not part of this build: no distance, radius or report");
        }

        QTest::qWait(1000);

        // The window is not maximised: it sits at the top left of the 1280x800 screen with the tool
        // bar on the left and the plot beside it (0 mm at x 151, 15 mm at x 614; the lower flat at
        // y 404, the upper one at y 372, the top of the half circle at y 280).

        // Height: the tool from the distance panel, a point on each flat, a click for the label.
        QVERIFY(click(36, 180));
        QTRY_VERIFY_WITH_TIMEOUT(log().contains("actionDistance open"), 15000);
        QVERIFY(click(150, 212)); // "Высота", the second button of the panel's column
        QTRY_VERIFY_WITH_TIMEOUT(log().contains("pushButtonVerticalDistancewas clicked"), 15000);
        QVERIFY(plotClick(200, 404));
        QTRY_VERIFY_WITH_TIMEOUT(log().contains("VerticalDistanceMeasurment started"), 15000);
        QVERIFY(plotClick(335, 372));
        QVERIFY(plotClick(420, 480));
        QTRY_VERIFY_WITH_TIMEOUT(!resultText("Высота").isEmpty(), 15000);
        const QString height = resultText("Высота");
        QVERIFY2(qAbs(leadingNumber(height) - 1.0) < 1e-3, qPrintable(height));

        // Radius: the tool from the radius panel, a range dragged over the half circle, a click
        // for the label.
        QVERIFY(click(37, 258));
        QTRY_VERIFY_WITH_TIMEOUT(log().contains("actionRadius open"), 15000);
        QVERIFY(click(98, 247));
        QTRY_VERIFY_WITH_TIMEOUT(log().contains("pushButtonRadiuswas clicked"), 15000);
        QVERIFY(plotDrag({390, 265}, {530, 335}, 14));
        QVERIFY(plotClick(560, 200));
        QTRY_VERIFY_WITH_TIMEOUT(!resultText("Радиус").isEmpty(), 15000);
        const QString radius = resultText("Радиус");
        // The trace is smoothed on its way in: the fitted radius is close to, not exactly, 3 mm.
        QVERIFY2(qAbs(leadingNumber(radius) - 3.0) < 0.05, qPrintable(radius));

        // Ctrl+P with the pointer over the window; the inspector is stored, so the save dialog
        // comes straight away. Its name field starts selected: the typed path replaces it and
        // ".html" is appended to it.
        QVERIFY(xdotool({"key", "ctrl+p"}));
        QTRY_VERIFY_WITH_TIMEOUT(log().contains("Saving report"), 15000);
        QVERIFY(waitForWindow("Сохранить отчет", 30000));
        QTest::qWait(1000);
        QVERIFY(xdotool({"type", "--delay", "15", m_run + "/report"}));
        QTest::qWait(300);
        QVERIFY(xdotool({"key", "Return"}));
        const QString report = m_run + "/report.html";
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(report).size() > 0, 60000);
        QString html;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QFile f(report);
                html = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
                return html.contains("</html>", Qt::CaseInsensitive);
            }(),
            30000);
        QVERIFY2(html.contains(height), qPrintable(height));
        QVERIFY2(html.contains(radius), qPrintable(radius));

        expectNormalEnd();
    }

    // The README's run command: its start step, against this build, with no locale set (as on a
    // minimal install) and with one, must bring up the main window; the program then quits cleanly.
    void runScriptStartsTheProgram_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("no locale") << QString();
        QTest::newRow("C.UTF-8") << QString("C.UTF-8");
    }
    void runScriptStartsTheProgram()
    {
        QFETCH(QString, locale);
        const QString runDir = QDir(QString("runscript-%1").arg(QTest::currentDataTag())).absolutePath();
        QProcessEnvironment env = scriptEnvironment(locale);
        env.insert("ZN_RUN_DIR", runDir);
        QProcess script;
        script.setProcessEnvironment(env);
        script.setProcessChannelMode(QProcess::MergedChannels);
        // The script runs the program as its child and ends with it.
        script.start("bash",
                     {QString(qgetenv("ZN_SOURCE_DIR")) + "/scripts/run.sh", "--no-build", "--ports=none"});
        QVERIFY(script.waitForStarted(zn::test::waitLimit(10000)));
        const bool shown = waitForWindow(script, "Зондарис", 90000);
        QVERIFY2(shown, script.readAll().constData());
        QVERIFY(QFileInfo(runDir + "/reports").isDir());
        QVERIFY(QFileInfo(runDir + "/logs").isDir());
        script.terminate();
        QVERIFY(script.waitForFinished(zn::test::waitLimit(60000)));
        QCOMPARE(script.exitStatus(), QProcess::NormalExit);
        QCOMPARE(script.exitCode(), 0);
    }

    // The screenshot script finds the program's windows by its process, so it works without a
    // UTF-8 locale too, and makes its four pictures.
    void screenshotScriptMakesItsPictures()
    {
        const QString out = QDir("shots").absolutePath();
        QProcess script;
        script.setProcessEnvironment(scriptEnvironment(QString()));
        script.setProcessChannelMode(QProcess::MergedChannels);
        script.start("bash", {QString(qgetenv("ZN_SOURCE_DIR")) + "/scripts/screenshots.sh",
                              QString(qgetenv("ZN_BINARY_DIR")), out});
        QVERIFY(script.waitForStarted(zn::test::waitLimit(10000)));
        const bool finished = script.waitForFinished(zn::test::waitLimit(240000));
        const QByteArray output = script.readAll();
        if (!finished) {
            script.kill();
            script.waitForFinished(zn::test::waitLimit(10000));
        }
        QVERIFY2(finished, output.constData());
        QVERIFY2(script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0, output.constData());
        for (const char* name :
             {"main-window.png", "profile-trace.png", "contour-tab.png", "settings-dialog.png"})
            QVERIFY2(QFileInfo(out + "/" + name).size() > 0, name);
    }

private:
    // The environment of a script run against this build: the test's own, on the virtual display,
    // with the locale given (none: every locale variable removed).
    QProcessEnvironment scriptEnvironment(const QString& locale) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"LANG", "LANGUAGE", "LC_ALL", "LC_CTYPE", "LC_MESSAGES"})
            env.remove(name);
        if (!locale.isEmpty())
            env.insert("LANG", locale);
        env.insert("DISPLAY", m_display);
        env.remove("QT_QPA_PLATFORM");
        env.insert("ZONDARIS_PORTS", "none");
        env.insert("ZN_BUILD_DIR", QString(qgetenv("ZN_BINARY_DIR")));
        return env;
    }
};

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
