// Guards against reports that are lost, converted wrongly, or whose failures the operator is not told about.
#include "immutablefolder.h"
#include "logger.h"
#include "pandocconversion.h"
#include "reportgenerator.h"
#include "reportpictures.h"
#include "testfiles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using nlohmann::json;

namespace
{

// The template every test writes before generating; its relative path is also the name the
// operator messages quote.
const QString templatePath = QStringLiteral("reports/test.md");
// The whole text shown when pandoc cannot be run, ending in a space, compared in full.
const QString conversionWarning =
    QStringLiteral("Что-то пошло не так при конвертации отчета\nПроверьте, что установлен pandoc ");

// Filled by captureDebug with every debug text; init empties it, so each test sees only its own
// run.
QStringList debugLines;

// Installed as the process-wide message handler, it keeps only debug messages; messages of other
// types are neither kept nor printed.
void captureDebug(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtDebugMsg)
        debugLines << text;
}

// Returns an empty array when the file cannot be opened, so a missing report compares as empty
// instead of stopping the test.
QByteArray readFile(const QString& name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// A width × 12 pixmap filled with one colour and crossed by a diagonal, so pictures of different
// colour and width encode to different PNGs.
QPixmap picture(const QColor& color, int width)
{
    QPixmap pixmap(width, 12);
    pixmap.fill(color);
    QPainter painter(&pixmap);
    painter.drawLine(0, 0, width - 1, 11);
    return pixmap;
}

// Lists files in the current folder whose names begin with "Протокол", the prefix of the input
// file handed to pandoc (see pandocArgumentOrder). An empty list after a run means that file was
// removed.
QStringList leftTemporaryFiles()
{
    return QDir().entryList({QStringLiteral("Протокол*")}, QDir::Files);
}

// Records generateReport's messages instead of showing boxes.
struct RecordedMessages {
    // Messages in the order generateReport sent them.
    QList<ReportMessage> messages;
    ReportMessageHandler previous;

    // The handler replaces the message boxes for as long as this object lives. The previous
    // handler is kept so the destructor can put it back, leaving the next test with whatever was
    // there before.
    RecordedMessages()
    {
        previous = setReportMessageHandler([this](QWidget*, const ReportMessage& m) { messages << m; });
    }
    ~RecordedMessages() { setReportMessageHandler(previous); }
};

// generateReport on a one-line template without pictures; returns the messages it gave.
QList<ReportMessage> generatePlainReport(const QString& output, const QString& referenceDoc, json& data)
{
    // Rewritten on each call, so a template left by an earlier test cannot change this one.
    writeFile(templatePath, "text\n");
    const QList<QPixmap> pictures;
    RecordedMessages recorded;
    // No parent widget and an empty picture list; recorded is destroyed on return, after its
    // messages are copied out.
    generateReport(nullptr, templatePath, output, referenceDoc, pictures, data);
    return recorded.messages;
}

} // namespace

class TestReportGenerator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Russian locale as the default for the whole run.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        // Fails initTestCase, and so every test, when pandoc is not on PATH, since most tests run
        // the real converter.
        QVERIFY2(!QStandardPaths::findExecutable("pandoc").isEmpty(), "pandoc is not installed");
        qInstallMessageHandler(captureDebug);
    }

    // init runs before each test function and data row, so debugLines holds only the current run's
    // debug output.
    void init() { debugLines.clear(); }

    // Expected order: the input, -o and the output, then --reference-doc and its file only when
    // one is given, then --css reports/style.css and -s. An empty reference document drops the
    // pair entirely.
    void pandocArgumentOrder_data()
    {
        QTest::addColumn<QString>("referenceDoc");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("with reference document")
            << "reports/contour_ref.odt"
            << QStringList{"/t/Протокол.x",           "-o",    "out.html",          "--reference-doc",
                           "reports/contour_ref.odt", "--css", "reports/style.css", "-s"};
        QTest::newRow("empty reference document")
            << "" << QStringList{"/t/Протокол.x", "-o", "out.html", "--css", "reports/style.css", "-s"};
    }

    void pandocArgumentOrder()
    {
        QFETCH(QString, referenceDoc);
        QFETCH(QStringList, expected);
        QCOMPARE(pandocArguments("/t/Протокол.x", "out.html", referenceDoc), expected);
    }

    void twoPicturesBecomeTwoEmbeddedImages()
    {
        // "#!#!" opens a line statement, so the for loop emits one image line per entry of imgs,
        // numbered from 1 by loop.index1.
        writeFile(templatePath,
                  "# Протокол {{ part_name }}\n\n#!#! for img in imgs\n"
                  "![Рисунок {{ loop.index1 }}](data:image/png;base64,{{ img }})\n\n#!#! endfor\n");
        const QList<QPixmap> pictures{picture(Qt::red, 30), picture(Qt::blue, 40)};
        json data = {{"part_name", "Вал"}};
        RecordedMessages recorded;

        // An empty reference document, so no --reference-doc reaches pandoc.
        generateReport(nullptr, templatePath, "out.html", "", pictures, data);

        QCOMPARE(recorded.messages.size(), 1);
        QCOMPARE(recorded.messages[0].kind, ReportMessage::Kind::Information);
        QCOMPARE(recorded.messages[0].title, QStringLiteral("Отчет сохранен"));
        QCOMPARE(recorded.messages[0].text, QStringLiteral("Отчёт сохранён успешно!"));

        // generateReport writes the pictures into the caller's data as the array imgs, one base64
        // string per picture.
        QCOMPARE(data["imgs"].size(), std::size_t(2));
        const QString html = QString::fromUtf8(readFile("out.html"));
        QVERIFY(html.startsWith("<!DOCTYPE html>"));
        QVERIFY(html.contains("Вал"));
        QVERIFY(html.contains("href=\"reports/style.css\""));
        QCOMPARE(html.count(QRegularExpression("<img\\s+src=\"data:image/png;base64,")), 2);
        for (int i = 0; i < 2; ++i) {
            const QString encoded = QString::fromStdString(data["imgs"][i].get<std::string>());
            // Each entry must equal pictureToBase64Png of the picture at the same index.
            QCOMPARE(encoded.toLatin1(), pictureToBase64Png(pictures[i]));
            QVERIFY(html.contains("data:image/png;base64," + encoded + "\""));
            // The embedded PNG decodes back to the picture.
            QImage decoded;
            QVERIFY(decoded.loadFromData(QByteArray::fromBase64(encoded.toLatin1()), "PNG"));
            QCOMPARE(decoded.size(), pictures[i].size());
        }
        // The first picture's data appears before the second's, so the list order survives into
        // the HTML.
        QVERIFY(html.indexOf(QString::fromStdString(data["imgs"][0].get<std::string>())) <
                html.indexOf(QString::fromStdString(data["imgs"][1].get<std::string>())));
        QVERIFY(leftTemporaryFiles().isEmpty());

        // The arguments went to the debug stream, without "--reference-doc".
        const QString arguments = debugLines.filter("\"-o\"").value(0);
        QVERIFY2(arguments.contains("Протокол"), qPrintable(arguments));
        QVERIFY(arguments.contains(QDir::currentPath()));
        QVERIFY(!arguments.contains("--reference-doc"));
        QVERIFY(arguments.contains("\"--css\", \"reports/style.css\", \"-s\""));
    }

    void referenceDocumentIsPassedOn()
    {
        json data = json::object();
        const QList<ReportMessage> messages =
            generatePlainReport("ref.html", "reports/contour_ref.odt", data);

        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].kind, ReportMessage::Kind::Information);
        // With no pictures, no imgs key is added.
        QVERIFY(!data.contains("imgs"));
        const QString arguments = debugLines.filter("\"-o\"").value(0);
        // pandoc writes a new file beside the report (its suffix kept), which then becomes the report.
        QVERIFY2(arguments.contains(
                     QRegularExpression("\"-o\", \"\\./\\.ref\\.[^\"]*\\.html\", \"--reference-doc\", "
                                        "\"reports/contour_ref.odt\", \"--css\"")),
                 qPrintable(arguments));
        // The report under the requested name is the converted HTML.
        QVERIFY(readFile("ref.html").startsWith("<!DOCTYPE html>"));
        // Hidden files are included, so a ".ref..." file left beside the report would show here;
        // only ref.html may remain.
        QCOMPARE(QDir().entryList({"*ref*"}, QDir::Files | QDir::Hidden), QStringList{"ref.html"});
    }

    // A contour report written with line statements comes out of pandoc with its tables intact.
    void lineStatementTablesReachTheHtml()
    {
        // Line statements nest a for over traces, an if on loop.is_last and a for over that
        // element's own traces, then optional sections guarded by exists. angles is absent, so its
        // heading must not appear.
        writeFile(templatePath, "# Протокол\n\nДеталь: {{ part_name }}\n\n"
                                "#!#! for t in traces\n#!#! if loop.is_last\n"
                                "| № | Автор | Дата |\n|---|---|---|\n"
                                "#!#! for p in t.traces\n"
                                "| {{ p.id }} | {{ p.trace_author }} | {{ p.creation_date }} |\n"
                                "#!#! endfor\n#!#! endif\n#!#! endfor\n\n"
                                "#!#! if exists(\"distances\")\n## {{ distances.0.name }}\n\n"
                                "| Обозначение | Значение |\n|---|---|\n"
                                "#!#! for m in distances.0.measurements\n| {{ m.name }} | {{ m.value }} |\n"
                                "#!#! endfor\n\n#!#! endif\n"
                                "#!#! if exists(\"angles\")\n## {{ angles.0.name }}\n#!#! endif\n"
                                "![Рисунок]({{ \"data:image/png;base64,\" + imgs.0 }})\n");
        const json first = {{"id", 1}, {"trace_author", "Иванов"}, {"creation_date", "01-02-2026 10:00:00"}};
        const json second = {{"id", 2}, {"trace_author", "Петров"}, {"creation_date", "01-02-2026 11:00:00"}};
        json data = {
            {"part_name", "Вал"},
            {"traces", {first, second}},
            {"distances",
             {{{"name", "ДЛИНЫ"},
               {"measurements",
                {{{"name", " L_1"}, {"value", "12,5 мм"}}, {{"name", " L_2"}, {"value", "3 мм"}}}}}}}};
        // Each trace gets its own nested traces list. Only the last one, holding both first and
        // second, is printed, giving two data rows in the first table.
        data["traces"][0]["traces"] = {first};
        data["traces"][1]["traces"] = {first, second};
        const QList<QPixmap> pictures{picture(Qt::red, 20)};
        RecordedMessages recorded;

        generateReport(nullptr, templatePath, "tables.html", "", pictures, data);

        // value(0) gives a default message when none was sent, so a missing message fails the
        // comparison instead of indexing out of range.
        QCOMPARE(recorded.messages.value(0).kind, ReportMessage::Kind::Information);
        const QString html = QString::fromUtf8(readFile("tables.html"));
        // Two tables: the trace table and the lengths table.
        QCOMPARE(html.count("<table"), 2);
        QCOMPARE(html.count(QRegularExpression("<tr[ >]")), 6); // two headers, two traces, two lengths
        QVERIFY(html.contains("Петров"));
        QVERIFY(html.contains("L_2"));
        QVERIFY(html.contains("<h2") && html.contains("ДЛИНЫ"));
        // No line-statement marker survives into the output.
        QVERIFY(!html.contains("#!#!"));
        QCOMPARE(html.count("<img"), 1);
    }

    void nullDataBecomesObjectWithImages()
    {
        // length(imgs) renders only if imgs was added to the data.
        writeFile(templatePath, "{{ length(imgs) }}\n");
        const QList<QPixmap> pictures{picture(Qt::green, 10)};
        // Default-constructed json is null; generateReport must turn it into an object holding
        // imgs and nothing more.
        json data;
        RecordedMessages recorded;

        generateReport(nullptr, templatePath, "null.html", "", pictures, data);

        QVERIFY(data.is_object());
        QCOMPARE(data.size(), std::size_t(1));
        QCOMPARE(data["imgs"].size(), std::size_t(1));
        QVERIFY(data["imgs"][0].is_string());
        QCOMPARE(recorded.messages.value(0).kind, ReportMessage::Kind::Information);
    }

    // The operator reads a Russian sentence naming the template (the included one the fault
    // is in) and the line; the engine's English detail goes to the log only.
    void generationFailures_data()
    {
        QTest::addColumn<QByteArray>("templateText");
        QTest::addColumn<QByteArray>("includedText");
        QTest::addColumn<QString>("logLine");
        QTest::addColumn<QString>("engineMessage");
        QTest::addColumn<QString>("operatorText");
        // Appended to every operator text below.
        const QString details = QStringLiteral(" Подробности записаны в журнал.");
        QTest::newRow("missing variable")
            << QByteArray("Итог\nДеталь: {{ part_name }}\n") << QByteArray() << "CRITICAL: Error in inja"
            << "[inja.exception.render_error] (at 2:18) variable 'part_name' not found" // columns count bytes
            << QStringLiteral("Отчёт не составлен: ошибка в шаблоне отчёта «reports/test.md», строка 2.") +
                   details;
        QTest::newRow("syntax error")
            << QByteArray("#!#! for r in rows\n") << QByteArray() << "CRITICAL: Error in inja"
            << "[inja.exception.parser_error] (at 2:1) unmatched for"
            << QStringLiteral("Отчёт не составлен: ошибка в шаблоне отчёта «reports/test.md», строка 2.") +
                   details;
        QTest::newRow("error in an included template")
            << QByteArray("Шапка\n{% include \"reports/part.md\" %}\n") << QByteArray("a\nb\n{{ absent }}\n")
            << "CRITICAL: Error in inja"
            << "[inja.exception.render_error] (at 3:4) variable 'absent' not found"
            << QStringLiteral(
                   "Отчёт не составлен: ошибка в шаблоне отчёта «reports/part.md» (включён в шаблон "
                   "«reports/test.md»), строка 3.") +
                   details;
        // A missing included file gives no line number, only both file names.
        QTest::newRow("included template missing")
            << QByteArray("{% include \"reports/none.md\" %}\n") << QByteArray() << "CRITICAL: Error in inja"
            << "[inja.exception.file_error] failed accessing file at 'reports/none.md'"
            << QStringLiteral(
                   "Отчёт не составлен: не удалось прочитать шаблон отчёта «reports/none.md» (включён в "
                   "шаблон «reports/test.md»).") +
                   details;
        // A JSON type error is logged under "Error std", and the operator sentence names neither a
        // line nor the engine.
        QTest::newRow("value of the wrong type")
            << QByteArray("{{ name * 2 }}") << QByteArray() << "CRITICAL: Error std"
            << "[json.exception.type_error.302] type must be number, but is string"
            << QStringLiteral("Отчёт не составлен: данные отчёта не подходят к шаблону «reports/test.md».") +
                   details;
    }

    void generationFailures()
    {
        QFETCH(QByteArray, templateText);
        QFETCH(QByteArray, includedText);
        QFETCH(QString, logLine);
        QFETCH(QString, engineMessage);
        QFETCH(QString, operatorText);
        writeFile(templatePath, templateText);
        if (!includedText.isEmpty())
            writeFile("reports/part.md", includedText);
        const QList<QPixmap> pictures;
        // data holds only name, so part_name and absent are not found, and name * 2 multiplies a
        // string.
        json data = {{"name", "Вал"}};
        RecordedMessages recorded;
        // The log file is read before the call, so only what this call appends is searched.
        const QByteArray logBefore = readFile(QString::fromStdString(logger.fileName()));

        generateReport(nullptr, templatePath, "failed.html", "", pictures, data);

        QCOMPARE(recorded.messages.size(), 1);
        QCOMPARE(recorded.messages[0].kind, ReportMessage::Kind::Warning);
        QCOMPARE(recorded.messages[0].title, QStringLiteral("Ошибка"));
        QCOMPARE(recorded.messages[0].text, operatorText);
        // The engine's name must stay out of the operator's text.
        QVERIFY(!recorded.messages[0].text.contains("inja"));
        const QString newLog =
            QString::fromUtf8(readFile(QString::fromStdString(logger.fileName())).mid(logBefore.size()));
        QVERIFY2(newLog.contains(logLine), qPrintable(newLog));
        // The log line says why, not only that it failed.
        QVERIFY2(newLog.contains(engineMessage), qPrintable(newLog));
        // The same engine message also reaches the debug stream, where captureDebug records it.
        QVERIFY(debugLines.contains(engineMessage));
        // A failed generation leaves no report and no Протокол file.
        QVERIFY(!QFile::exists("failed.html"));
        QVERIFY(leftTemporaryFiles().isEmpty());
    }

    // An unreadable template is a generation failure, not an empty report reported as saved.
    void missingTemplateIsReported()
    {
        const QList<QPixmap> pictures{picture(Qt::red, 10)};
        json data = json::object();
        RecordedMessages recorded;

        // No file of this name is written anywhere, so the template cannot be read; the message
        // names it without a line number.
        generateReport(nullptr, "reports/absent.md", "absent.html", "", pictures, data);

        QCOMPARE(recorded.messages.size(), 1);
        QCOMPARE(recorded.messages[0].kind, ReportMessage::Kind::Warning);
        QCOMPARE(recorded.messages[0].text,
                 QStringLiteral("Отчёт не составлен: не удалось прочитать шаблон отчёта «reports/absent.md». "
                                "Подробности записаны в журнал."));
        QVERIFY(!QFile::exists("absent.html"));
    }

    void missingPandocGivesConversionWarning()
    {
        // n is the number 2.5, so rendering succeeds and only the conversion can fail.
        writeFile(templatePath, "# Итог {{ n }}\n");
        const QList<QPixmap> pictures;
        json data = {{"n", 2.5}};
        RecordedMessages recorded;
        QTemporaryDir emptyBin;
        QVERIFY(emptyBin.isValid());
        const QByteArray path = qgetenv("PATH");
        // PATH points only at an empty folder, so no pandoc can be found.
        qputenv("PATH", emptyBin.path().toLocal8Bit());

        const bool written = generateReport(nullptr, templatePath, "nopandoc.html", "", pictures, data);

        // PATH is restored right after the call, before any check, since a failed QVERIFY returns
        // at once and would leave later tests without pandoc.
        qputenv("PATH", path);
        QVERIFY(!written);
        QCOMPARE(recorded.messages.size(), 1);
        QCOMPARE(recorded.messages[0].kind, ReportMessage::Kind::Warning);
        QCOMPARE(recorded.messages[0].title, QStringLiteral("Ошибка"));
        QCOMPARE(recorded.messages[0].text, conversionWarning);
        // No report is left that was never converted.
        QVERIFY(!QFile::exists("nopandoc.html"));
        // Hidden files are included, so no output file beside the report is left either.
        QCOMPARE(QDir().entryList({"*nopandoc*"}, QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(leftTemporaryFiles().isEmpty());
    }

    // The conversion runs away from the window's thread, which goes on under a busy cursor: the
    // converter here waits until the window's thread has run a timer during the conversion.
    void conversionLeavesTheWindowThreadFree()
    {
        writeFile(templatePath, "text\n");
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        const QString gate = QDir::current().absoluteFilePath("gate");
        // A gate left from an earlier run would let the script finish at once without showing
        // anything.
        QFile::remove(gate);
        // The script named pandoc polls for the gate every 0.1 s, up to 600 times (about 60 s),
        // and exits 1 if it never appears. Otherwise it skips to "-o" and writes a fixed HTML line
        // to the file named after it.
        writeFile(bin.filePath("pandoc"),
                  "#!/bin/sh\ni=0\nwhile [ ! -e '" + gate.toUtf8() +
                      "' ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done\n"
                      "[ -e '" +
                      gate.toUtf8() +
                      "' ] || exit 1\n"
                      "while [ \"$1\" != -o ]; do shift; done\necho '<html>done</html>' > \"$2\"\n");
        QVERIFY(QFile::setPermissions(bin.filePath("pandoc"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        // The script's folder goes first in PATH, so it is found before any installed pandoc.
        qputenv("PATH", bin.path().toLocal8Bit() + ":" + path);
        // An existing report that the conversion must replace.
        writeFile("free.html", "old\n");
        bool busy = false;
        QTimer timer;
        // Only the window's thread runs this timer. It notes whether a busy cursor is set and
        // creates the gate, so the script can finish only if this thread kept handling events
        // during the conversion.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (QApplication::overrideCursor())
                busy = busy || QApplication::overrideCursor()->shape() == Qt::BusyCursor;
            writeFile(gate, "");
        });
        timer.start(20);
        const QList<QPixmap> pictures;
        json data = json::object();
        RecordedMessages recorded;

        const bool written = generateReport(nullptr, templatePath, "free.html", "", pictures, data);

        timer.stop();
        qputenv("PATH", path);
        QVERIFY(written);
        // The busy cursor was seen while the conversion ran.
        QVERIFY(busy);
        // No override cursor is left once generateReport returns.
        QVERIFY(!QApplication::overrideCursor());
        // The old content is gone, replaced by the script's output.
        QCOMPARE(readFile("free.html"), QByteArray("<html>done</html>\n"));
        QCOMPARE(recorded.messages.value(0).title, QStringLiteral("Отчет сохранен"));
    }

    // A report that cannot be written names why (here: its folder is missing), not pandoc.
    void missingFolderNamed()
    {
        json data = json::object();
        // no/such/dir does not exist under the current folder, so the report cannot be written
        // there.
        const QList<ReportMessage> messages = generatePlainReport("no/such/dir/out.html", "", data);

        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text,
                 QString::fromUtf8("Отчёт не записан в файл «no/such/dir/out.html»: папки для файла нет"));
        QVERIFY(leftTemporaryFiles().isEmpty());
    }

    // A folder nobody may write into (immutable: not even root may) with the real pandoc: the
    // message and the log name the missing right, not a missing pandoc.
    void readOnlyFolderNamed()
    {
        // The folder holds old.html, so the check at the end can show that nothing was added or
        // removed.
        QDir().mkpath("locked");
        writeFile("locked/old.html", "old\n");
        // setImmutable returns false when the flag cannot be set, and the test is then skipped,
        // since without the flag root could still write.
        if (!setImmutable("locked", true))
            QSKIP("root writes into read-only folders, and this file system keeps no immutable flag");
        json data = json::object();
        const QList<ReportMessage> messages = generatePlainReport("locked/report.html", "", data);
        // The flag is cleared straight after the call, before any check can return early, so the
        // folder can be changed or removed again.
        setImmutable("locked", false);

        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].kind, ReportMessage::Kind::Warning);
        QCOMPARE(messages[0].text,
                 QString::fromUtf8("Отчёт не записан в файл «locked/report.html»: нет прав на запись"));
        // The message must name the missing right and not blame pandoc.
        QVERIFY(!messages[0].text.contains("pandoc"));
        const QStringList lines = logLines();
        QVERIFY(std::any_of(lines.begin(), lines.end(), [](const QString& l) {
            return l.endsWith(
                QString::fromUtf8("ERROR: Report conversion failed: locked/report.html: нет прав на запись"));
        }));
        // Only old.html is left, hidden files included: neither the report nor any other file was
        // written.
        QCOMPARE(QDir("locked").entryList(QDir::Files | QDir::Hidden), QStringList{"old.html"});
        QVERIFY(leftTemporaryFiles().isEmpty());
    }

    // A converter that ran and failed: its exit code and its own last word reach the operator and
    // the log line "Report conversion failed: <path>".
    void failingConverterSaysWhy()
    {
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        // The script writes two lines to standard error and exits with code 3; only the last line
        // appears in the reason.
        writeFile(bin.filePath("pandoc"),
                  "#!/bin/sh\necho 'pandoc: starting' >&2\n"
                  "echo 'pandoc: reports/style.css: openBinaryFile: does not exist' >&2\n"
                  "exit 3\n");
        QVERIFY(QFile::setPermissions(bin.filePath("pandoc"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.path().toLocal8Bit() + ":" + path);
        json data = json::object();
        const QList<ReportMessage> messages = generatePlainReport("failing.html", "", data);
        qputenv("PATH", path);

        // The reason joins the exit code with that last line. It appears in the operator text
        // after the fixed first line, and at the end of a log line naming the report path.
        const QString reason = QString::fromUtf8("программа pandoc завершилась с кодом 3: pandoc: "
                                                 "reports/style.css: openBinaryFile: does not exist");
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text,
                 QString::fromUtf8("Что-то пошло не так при конвертации отчета\n") + reason);
        const QString logged = "ERROR: Report conversion failed: failing.html: " + reason;
        const QStringList lines = logLines();
        QVERIFY(
            std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.endsWith(logged); }));
        // Neither the report nor a Протокол file remains after the failure.
        QVERIFY(!QFile::exists("failing.html"));
        QVERIFY(leftTemporaryFiles().isEmpty());
    }

    // Without a handler the operator gets a real modal box, answered here with OK.
    void defaultHandlerShowsMessageBox()
    {
        // No RecordedMessages here, so the default handler runs.
        writeFile(templatePath, "text\n");
        const QList<QPixmap> pictures;
        json data = json::object();
        QString title;
        QString text;
        QTimer timer;
        // A modal QMessageBox runs its own event loop, so this timer still fires while
        // generateReport waits on the box. It reads the visible box's title and text and presses
        // OK, letting the call return.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(widget);
                if (box && box->isVisible()) {
                    title = box->windowTitle();
                    text = box->text();
                    box->button(QMessageBox::Ok)->click();
                }
            }
        });
        timer.start(50);

        generateReport(nullptr, templatePath, "boxed.html", "", pictures, data);

        // The success box shows the same title and text that the recording handler receives in the
        // other tests.
        QCOMPARE(title, QStringLiteral("Отчет сохранен"));
        QCOMPARE(text, QStringLiteral("Отчёт сохранён успешно!"));
    }
};

// QTEST_MAIN builds a full QApplication, needed here for message boxes, top-level widgets and the
// override cursor.
QTEST_MAIN(TestReportGenerator)
#include "tst_reportgenerator.moc"
