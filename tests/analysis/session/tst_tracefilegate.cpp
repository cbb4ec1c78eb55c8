// Guards the one gate of trace files against replacing or dropping a file's points without the
// operator's yes (also lines its reader left unread, or a file changed by another program), a
// repeat still being recorded written into a file, an automatic copy written over another file, a
// failed write that goes unreported or damages what was on disk, a write that holds up the
// window's thread, and work that exists only in the window dropped at closing unasked.
#include "closingcheck.h"
#include "constants.h"
#include "contourtrace.h"
#include "filebytes.h"
#include "immutablefolder.h"
#include "profiletrace.h"
#include "tracefilegate.h"
#include "traceholds.h"
#include "tracestore.h"
#include "tracetextformat.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace
{

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QString here(const QString& name)
{
    return QDir::current().absoluteFilePath(name);
}

// A store with the gate, its questions answered from a list and its warnings recorded.
struct Rig {
    inline static const QDateTime kRecorded{QDate(2026, 3, 2), QTime(10, 15, 30)};

    Rig()
    {
        TraceFileGate::Prompts p;
        p.ask = [this](const QString& title, const QString& text, const QString& yes, const QString& no) {
            questions << QStringList{title, text, yes, no}.join('|');
            return answers.isEmpty() ? false : answers.takeFirst();
        };
        p.warning = [this](const QString& title, const QString& text) { warnings << title + '|' + text; };
        gate.setPrompts(p);
    }

    // A profile trace of `points` points at `path`, with `repeats` repeats, owned by the store.
    // Every trace carries one recording time, as traces read from files do: a header never
    // differs by the second the test made it in.
    ProfileTrace* profile(const QString& path, int points, int repeats = 0)
    {
        auto* main = new ProfileTrace();
        main->setType(AT_PROFILE);
        main->setFilePath(path);
        main->creationDate = kRecorded;
        main->filter = 800;
        fill(main, points, 0);
        store.add(main);
        for (int r = 0; r < repeats; ++r) {
            auto* repeat = new ProfileTrace();
            repeat->setType(AT_ADDITIONAL_TRACE);
            repeat->creationDate = kRecorded;
            repeat->filter = 800;
            fill(repeat, points, r + 1);
            main->addAdditionalTrace(repeat);
            store.add(repeat);
        }
        return main;
    }
    static void fill(AbstractTrace* t, int points, int shift)
    {
        for (int i = 0; i < points; ++i) {
            QVector<double> p{double(i), 0.25 * ((i + shift) % 9)};
            t->appendPoint(p);
        }
    }
    // Writes the trace's file as a read would have found it and lets the gate know it.
    void onDisk(AbstractTrace* t)
    {
        QVERIFY(saveTraceToFile(t->getFilePath(), t));
        gate.remember(t->id);
    }

    QStringList questions;
    QList<bool> answers; // "no" once they run out
    QStringList warnings;
    TraceStore store;
    TraceFileGate gate{store};
};

using Road = TraceFileGate::Road;
using Result = TraceFileGate::Result;

} // namespace

Q_DECLARE_METATYPE(TraceFileGate::Road)

class TstTraceFileGate : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // Each road that would replace or drop points the file holds asks first; "no" leaves the
    // file byte for byte as it was, "yes" writes the trace as it is.
    void changedPointsAskFirst_data()
    {
        QTest::addColumn<Road>("road");
        QTest::addColumn<QString>("change"); // what happened to the trace since the file was read
        QTest::addColumn<QString>("question");
        QTest::newRow("cut-off change of a cut trace") << Road::CutoffChange << "cut"
                                                       << "Точки трассы отличаются";
        QTest::newRow("repeat recorded onto a cut trace") << Road::RepeatRecorded << "cut+repeat"
                                                          << "вместе с новой доп. трассой";
        QTest::newRow("repeat removed from a cut trace") << Road::RepeatRemoved << "cut-repeat"
                                                         << "без удалённой доп. трассы";
        QTest::newRow("cut-off change after a declined repeat removal") << Road::CutoffChange << "-repeat"
                                                                        << "Точки трассы отличаются";
        QTest::newRow("save over an existing file") << Road::Save << ""
                                                    << "уже существует";
    }
    void changedPointsAskFirst()
    {
        QFETCH(Road, road);
        QFETCH(QString, change);
        QFETCH(QString, question);
        const QString path = here("group.txt");
        for (bool yes : {false, true}) {
            Rig rig;
            ProfileTrace* main = rig.profile(path, 8001, 2);
            rig.onDisk(main);
            const QByteArray before = bytesOf(path);
            QSet<int> dropping;
            if (change.contains("cut"))
                main->crop(1000, 4884);
            if (change.contains("+repeat")) {
                auto* repeat = new ProfileTrace();
                repeat->setType(AT_ADDITIONAL_TRACE);
                Rig::fill(repeat, 100, 5);
                main->addAdditionalTrace(repeat);
                rig.store.add(repeat);
            }
            if (change.contains("-repeat")) {
                const int gone = main->additionalTraces.last()->id;
                if (road == Road::RepeatRemoved)
                    dropping << gone;
                rig.store.remove(gone);
            }
            rig.answers = {yes};
            const Result r = rig.gate.write(main->id, road, road == Road::Save ? path : QString(), dropping);
            rig.gate.waitForWrites();
            QCOMPARE(rig.questions.size(), 1);
            QVERIFY2(rig.questions.first().contains(question), qPrintable(rig.questions.first()));
            QVERIFY(rig.questions.first().contains(QDir::toNativeSeparators(path)));
            QVERIFY(rig.warnings.isEmpty());
            if (!yes) {
                QCOMPARE(r, Result::Kept);
                QCOMPARE(bytesOf(path), before);
                continue;
            }
            QCOMPARE(r, Result::Queued);
            const QByteArray after = bytesOf(path);
            QCOMPARE(after != before, !change.isEmpty());
            QCOMPARE(after.count("trace_type:ADDITIONAL_TRACE"), main->additionalTraces.size());
            QVERIFY(after.contains(QByteArray("point_count:") + (change.contains("cut") ? "3884" : "8001")));
            // What the file holds now is known: the same write asks nothing more.
            rig.gate.write(main->id, road == Road::Save ? Road::CutoffChange : road);
            rig.gate.waitForWrites();
            QCOMPARE(rig.questions.size(), 1);
        }
    }

    // Headers change (a cut-off), points stay, repeats are added: nothing is asked.
    void samePointsWriteUnasked()
    {
        Rig rig;
        const QString path = here("same.txt");
        ProfileTrace* main = rig.profile(path, 500, 1);
        rig.onDisk(main);
        main->filter = 2500;
        auto* repeat = new ProfileTrace();
        repeat->setType(AT_ADDITIONAL_TRACE);
        Rig::fill(repeat, 500, 3);
        main->addAdditionalTrace(repeat);
        rig.store.add(repeat);
        QCOMPARE(rig.gate.write(main->id, Road::RepeatRecorded), Result::Queued);
        rig.gate.waitForWrites();
        QVERIFY(rig.questions.isEmpty());
        QVERIFY(bytesOf(path).contains("filter:2500\n"));
        QCOMPARE(bytesOf(path).count("trace_type:ADDITIONAL_TRACE"), 2);

        // A repeat removal drops only the repeat it names.
        const int gone = repeat->id;
        rig.store.remove(gone);
        rig.gate.write(main->id, Road::RepeatRemoved, QString(), {gone});
        rig.gate.waitForWrites();
        QVERIFY(rig.questions.isEmpty());
        QCOMPARE(bytesOf(path).count("trace_type:ADDITIONAL_TRACE"), 1);

        // A file the window never read or wrote counts as other points.
        const QString foreign = here("foreign.txt");
        writeBytes(foreign, "trace_type:PROFILE\npoint_count:1\n1\t2\t\n");
        main->setFilePath(foreign);
        QCOMPARE(rig.gate.write(main->id, Road::CutoffChange), Result::Kept);
        QCOMPARE(rig.questions.size(), 1);
        QVERIFY(rig.questions.first().contains("не эти точки"));
        QCOMPARE(bytesOf(foreign), QByteArray("trace_type:PROFILE\npoint_count:1\n1\t2\t\n"));
    }

    // An automatic copy whose path is taken writes beside it and never replaces the file.
    void automaticCopyNeverReplacesAFile()
    {
        Rig rig;
        QDir().mkpath(here("Профили"));
        const QString path = here("Профили/Деталь_2025_08_15_14_03_07.txt");
        writeBytes(path, "someone else's trace\n");
        writeBytes(here("Профили/Деталь_2025_08_15_14_03_07_2.txt"), "and another\n");
        ProfileTrace* t = rig.profile(path, 40);
        QCOMPARE(rig.gate.write(t->id, Road::AutomaticCopy), Result::Queued);
        rig.gate.waitForWrites();
        QVERIFY(rig.questions.isEmpty());
        QCOMPARE(bytesOf(path), QByteArray("someone else's trace\n"));
        QCOMPARE(bytesOf(here("Профили/Деталь_2025_08_15_14_03_07_2.txt")), QByteArray("and another\n"));
        QCOMPARE(t->getFilePath(), here("Профили/Деталь_2025_08_15_14_03_07_3.txt"));
        QVERIFY(bytesOf(t->getFilePath()).contains("point_count:40\n"));
        // Its own copy it writes again in place.
        t->filter = 250;
        rig.gate.write(t->id, Road::AutomaticCopy);
        rig.gate.waitForWrites();
        QVERIFY(bytesOf(here("Профили/Деталь_2025_08_15_14_03_07_3.txt")).contains("filter:250\n"));
        QVERIFY(!QFile::exists(here("Профили/Деталь_2025_08_15_14_03_07_4.txt")));
    }

    // A write that fails says which file and why, in Russian; what was on disk stays.
    void failedWritesAreReported_data()
    {
        QTest::addColumn<QString>("setUp");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("why");
        QTest::newRow("Профили is a plain file") << "plain Профили"
                                                 << "Профили/t.txt"
                                                 << "это файл, а не папка";
        QTest::newRow("a folder is missing") << ""
                                             << "нет/такой/t.txt"
                                             << "папки";
        QTest::newRow("a folder stands at the path") << "folder t.txt"
                                                     << "t.txt"
                                                     << "находится папка";
        QTest::newRow("read-only folder") << "read-only"
                                          << "ro/t.txt"
                                          << "нет права записи";
        QTest::newRow("write-protected file") << "protected"
                                              << "t.txt"
                                              << "файл защищён от записи";
    }
    void failedWritesAreReported()
    {
        QFETCH(QString, setUp);
        QFETCH(QString, file);
        QFETCH(QString, why);
        const QString base = here(QTest::currentDataTag());
        QDir(base).removeRecursively();
        QDir().mkpath(base);
        const QString path = base + '/' + file;
        QByteArray before;
        // The flag goes however the test ends: an unchangeable folder could not be cleaned up.
        QString immutable;
        const auto clearFlag = qScopeGuard([&immutable] {
            if (!immutable.isEmpty())
                setImmutable(immutable, false);
        });
        if (setUp == "plain Профили") {
            writeBytes(base + "/Профили", "not a folder\n");
            before = "not a folder\n";
        } else if (setUp == "folder t.txt") {
            QDir().mkpath(path);
        } else if (setUp == "read-only") {
            QDir().mkpath(base + "/ro");
            writeBytes(path, "kept\n");
            before = "kept\n";
            QFile::setPermissions(base + "/ro", QFile::ReadOwner | QFile::ExeOwner);
            // Root writes into read-only folders: the folder is made unchangeable instead,
            // where the file system allows it.
            if (geteuid() == 0) {
                if (!setImmutable(base + "/ro", true))
                    QSKIP("root writes into read-only folders, and this file system keeps no immutable flag");
                immutable = base + "/ro";
            }
        } else if (setUp == "protected") {
            // Refused also where the superuser could replace it.
            writeBytes(path, "kept\n");
            before = "kept\n";
            QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        }
        Rig rig;
        ProfileTrace* t = rig.profile(path, 30);
        rig.gate.remember(t->id); // as if read from there
        t->filter = 250;          // a cut-off change: same points, no question
        QSignalSpy written(&rig.gate, &TraceFileGate::written);
        rig.gate.write(t->id, Road::CutoffChange);
        rig.gate.waitForWrites();
        QFile::setPermissions(base + "/ro", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(written.size(), 1);
        QCOMPARE(written.first().at(1).toBool(), false);
        QCOMPARE(rig.warnings.size(), 1);
        const QString text = rig.warnings.first();
        QVERIFY2(text.startsWith("Ошибка записи трассы|Файл трассы «" + QDir::toNativeSeparators(path) +
                                 "» не записан: "),
                 qPrintable(text));
        QVERIFY2(text.contains(why), qPrintable(text));
        if (setUp == "plain Профили")
            QCOMPARE(bytesOf(base + "/Профили"), before);
        if (setUp == "read-only" || setUp == "protected")
            QCOMPARE(bytesOf(path), before);
        if (setUp == "folder t.txt")
            QVERIFY(QFileInfo(path).isDir());
        QCOMPARE(
            QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden).filter(".txt.").size(),
            0);
    }

    // A failed save leaves the trace with the file it had.
    void failedSaveKeepsTheTracesFile()
    {
        Rig rig;
        const QString own = here("own.txt");
        ProfileTrace* t = rig.profile(own, 20);
        rig.gate.write(t->id, Road::Save, here("nowhere/else.txt"));
        QCOMPARE(t->getFilePath(), here("nowhere/else.txt"));
        rig.gate.waitForWrites();
        QCOMPARE(rig.warnings.size(), 1);
        QCOMPARE(t->getFilePath(), own);
    }

    // The write runs on the gate's own thread: the caller's thread goes on handling events
    // while it runs, and writes end in the order they were asked for.
    void writesRunOffTheCallersThread()
    {
        Rig rig;
        const QString path = here("big.txt");
        ProfileTrace* t = rig.profile(path, 20000);
        QSemaphore held, entered;
        std::atomic<QThread*> writer{nullptr}; // set on the gate's thread
        rig.gate.setWriteHook([&] {
            writer = QThread::currentThread();
            entered.release();
            held.acquire();
        });
        QCOMPARE(rig.gate.write(t->id, Road::CutoffChange), Result::Queued);
        t->filter = 2500;
        rig.gate.write(t->id, Road::CutoffChange); // a second change while the first is written
        QVERIFY(entered.tryAcquire(1, 15000));
        bool timerRan = false;
        QTimer::singleShot(0, [&] { timerRan = true; });
        QTRY_VERIFY_WITH_TIMEOUT(timerRan, 15000);
        QCOMPARE(rig.gate.pendingWrites(), 2);
        QVERIFY(!QFile::exists(path));
        QVERIFY(writer.load() && writer.load() != QThread::currentThread());
        // The trace may change or go while its image is written.
        rig.store.remove(t->id);
        held.release(2);
        QTRY_COMPARE_WITH_TIMEOUT(rig.gate.pendingWrites(), 0, 15000);
        QVERIFY(bytesOf(path).contains("filter:2500\n"));
        QVERIFY(bytesOf(path).contains("point_count:20000\n"));
        QVERIFY(rig.warnings.isEmpty());
    }

    // A repeat still being recorded is no part of its parent's file: a write meanwhile leaves it
    // out unasked, the write after its recording puts it in whole, unasked too.
    void growingRepeatNeverWritten()
    {
        Rig rig;
        const QString path = here("growing.txt");
        ProfileTrace* main = rig.profile(path, 3000, 1);
        rig.onDisk(main);
        auto* repeat = new ProfileTrace();
        repeat->setType(AT_ADDITIONAL_TRACE);
        rig.store.add(repeat);
        rig.store.setReading(repeat->id);
        main->addAdditionalTrace(repeat);
        Rig::fill(repeat, 100, 4); // a partial section
        main->filter = 250;
        QCOMPARE(rig.gate.write(main->id, Road::CutoffChange), Result::Queued);
        rig.gate.waitForWrites();
        QVERIFY(rig.questions.isEmpty());
        QByteArray file = bytesOf(path);
        QVERIFY(file.contains("filter:250\n"));
        QVERIFY(file.contains("addittional_trace_count:1\n"));
        QCOMPARE(file.count("trace_type:ADDITIONAL_TRACE"), 1);
        QVERIFY(!file.contains("point_count:100\n"));
        // The trace being recorded itself is not written at all, and the operator is told.
        QCOMPARE(rig.gate.write(repeat->id, Road::Save, here("partial.txt")), Result::Failed);
        QVERIFY(!QFile::exists(here("partial.txt")));
        QCOMPARE(rig.warnings.size(), 1);

        Rig::fill(repeat, 400, 4);
        rig.store.setReading(-1);
        QCOMPARE(rig.gate.write(main->id, Road::RepeatRecorded), Result::Queued);
        rig.gate.waitForWrites();
        QVERIFY(rig.questions.isEmpty());
        file = bytesOf(path);
        QVERIFY(file.contains("addittional_trace_count:2\n"));
        QVERIFY(file.contains("point_count:500\n"));
    }

    // The reader's side: lines past the announced counts are noticed, blank ones are not.
    void contentPastTheCountsNoticed_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("unread");
        const QByteArray head = "trace_type:PROFILE\naddittional_trace_count:1\npoint_count:2\n1\t2\n2\t3\n";
        const QByteArray repeat = "trace_type:ADDITIONAL_TRACE\npoint_count:2\n1\t4\n2\t5\n";
        QTest::newRow("as announced") << head + repeat << false;
        QTest::newRow("blank lines after") << head + repeat + "\n \t\n" << false;
        QTest::newRow("rows past a repeat's count") << head + repeat + "3\t6\n" << true;
        QTest::newRow("rows past the main count") << head + "3\t9\n" + repeat << true;
        QTest::newRow("a section past the repeat count") << head + repeat + repeat << true;
        QTest::newRow("contour rows past the count")
            << QByteArray("trace_type:CONTOUR\npoint_count:1\n1\t2\t0\n2\t3\t0\n") << true;
    }
    void contentPastTheCountsNoticed()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, unread);
        QCOMPARE(TraceTextFormat::parse(text.constData(), std::size_t(text.size())).beyond != nullptr,
                 unread);
    }

    // The gate compares with the file itself: a file changed by another program since, or one
    // holding lines its reader left unread, is asked about on every road; "no" keeps it byte for
    // byte. A file written by the gate is known as its bytes: rewriting it asks nothing.
    void fileItselfDecides_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("question");
        QTest::newRow("changed by another program") << "outside"
                                                    << "изменён другой программой";
        QTest::newRow("lines left unread") << "unread"
                                           << "не прочитала";
        // A copy tool that keeps times: same length, same modification time, other bytes.
        QTest::newRow("same length, time put back") << "same-length"
                                                    << "изменён другой программой";
    }
    void fileItselfDecides()
    {
        QFETCH(QString, what);
        QFETCH(QString, question);
        const QString path = here("itself.txt");
        for (bool yes : {false, true}) {
            Rig rig;
            ProfileTrace* main = rig.profile(path, 2000, 1);
            QVERIFY(saveTraceToFile(path, main));
            FileFacts facts = FileBytes::factsOf(path);
            QVERIFY(facts.known());
            facts.unreadContent = what == "unread";
            rig.gate.remember(main->id, facts);
            if (what == "outside") {
                QByteArray changed = bytesOf(path);
                changed.replace("point_count:2000", "point_count:1999");
                writeBytes(path, changed);
            }
            if (what == "same-length") {
                QByteArray changed = bytesOf(path);
                const int at = changed.indexOf("\n1\t0.25\t\n");
                QVERIFY(at > 0);
                changed[at + 1] = '7'; // one point's x, the length unchanged
                const QDateTime time = QFileInfo(path).lastModified();
                writeBytes(path, changed);
                QFile f(path);
                QVERIFY(f.open(QIODevice::ReadWrite));
                QVERIFY(f.setFileTime(time, QFileDevice::FileModificationTime));
                f.close();
                QCOMPARE(QFileInfo(path).lastModified(), time);
                QCOMPARE(QFileInfo(path).size(), facts.size);
            }
            const QByteArray before = bytesOf(path);
            main->filter = 250; // the points stay as they were read
            rig.answers = {yes};
            const Result r = rig.gate.write(main->id, Road::CutoffChange);
            rig.gate.waitForWrites();
            QCOMPARE(rig.questions.size(), 1);
            QVERIFY2(rig.questions.first().contains(question), qPrintable(rig.questions.first()));
            // Only the file changed: the rewrite changes no point of the trace.
            QVERIFY2(rig.questions.first().contains(
                         QString::fromUtf8("\nПерезаписать файл трассой, как она есть в окне программы?|")),
                     qPrintable(rig.questions.first()));
            if (!yes) {
                QCOMPARE(r, Result::Kept);
                QCOMPARE(bytesOf(path), before);
                continue;
            }
            QVERIFY(bytesOf(path).contains("filter:250\n"));
            main->filter = 800;
            rig.gate.write(main->id, Road::CutoffChange);
            rig.gate.waitForWrites();
            QCOMPARE(rig.questions.size(), 1);
            QVERIFY(bytesOf(path).contains("filter:800\n"));
        }
    }

    // One file opened twice (two entries): while neither changed it, either writes unasked; once
    // one entry wrote it (other points, or only another cut-off), the other's rewrite asks and
    // says so, naming the entry that wrote it as the list does ("no" keeps the file), ending by
    // what that rewrite changes.
    // The gate does not wait for the file's change time to move after a write: a change another
    // program makes right after it, within that clock's step and at the same length, is still
    // seen by the next write, and a file left alone takes its identity once the step is over.
    void changeRightAfterAWriteSeen()
    {
        const QString path = here("right-after.txt");
        Rig rig;
        ProfileTrace* main = rig.profile(path, 2000, 1);
        rig.onDisk(main);
        main->filter = 250;
        QCOMPARE(rig.gate.write(main->id, Road::CutoffChange), Result::Queued);
        rig.gate.waitForWrites();
        QByteArray changed = bytesOf(path);
        const int at = changed.indexOf("\n1\t0.25\t\n");
        QVERIFY(at > 0);
        changed[at + 1] = '7'; // one point's x, the length unchanged
        writeBytes(path, changed);
        QTest::qWait(4 * FileBytes::kChangeTickMs); // the identity's later look meanwhile
        main->filter = 800;
        QCOMPARE(rig.gate.write(main->id, Road::CutoffChange), Result::Kept);
        QCOMPARE(rig.questions.size(), 1);
        QVERIFY2(rig.questions.last().contains("изменён другой программой"),
                 qPrintable(rig.questions.last()));
        QCOMPARE(bytesOf(path), changed);

        // Left alone after a write, the file is known by its identity.
        const QString quiet = here("quiet.txt");
        ProfileTrace* other = rig.profile(quiet, 2000, 1);
        rig.onDisk(other);
        other->filter = 250;
        QCOMPARE(rig.gate.write(other->id, Road::CutoffChange), Result::Queued);
        rig.gate.waitForWrites();
        QTRY_VERIFY_WITH_TIMEOUT(rig.gate.files().known(quiet).disk.hasIdentity(), 10000);
    }

    void fileOpenedTwice()
    {
        Rig rig;
        const QString path = here("twice.txt");
        ProfileTrace* first = rig.profile(path, 300, 1);
        rig.onDisk(first);
        ProfileTrace* second = rig.profile(path, 300, 1); // the same file read again
        rig.gate.remember(second->id, FileBytes::factsOf(path));

        first->filter = 250; // the same points, another cut-off
        QCOMPARE(rig.gate.write(first->id, Road::CutoffChange), Result::Queued);
        rig.gate.waitForWrites();
        QVERIFY(rig.questions.isEmpty());
        const QByteArray firstWrote = bytesOf(path);
        QVERIFY(firstWrote.contains("filter:250\n"));

        second->filter = 2500; // would replace the cut-off the first entry wrote
        QCOMPARE(rig.gate.write(second->id, Road::CutoffChange), Result::Kept);
        QCOMPARE(rig.questions.size(), 1);
        QVERIFY2(rig.questions.last().contains(QString::fromUtf8("из записи «twice»")),
                 qPrintable(rig.questions.last()));
        QVERIFY2(
            rig.questions.last().contains(QString::fromUtf8("Перезаписать файл трассой, как она есть в окне "
                                                            "программы?|")),
            qPrintable(rig.questions.last()));
        QCOMPARE(bytesOf(path), firstWrote);

        second->crop(10, 200); // cut in the second entry and written there
        rig.answers = {true};
        QCOMPARE(rig.gate.write(second->id, Road::CutoffChange), Result::Queued);
        rig.gate.waitForWrites();
        QCOMPARE(rig.questions.size(), 2);
        QVERIFY(rig.questions.last().contains(QString::fromUtf8("из записи «twice»")));
        QVERIFY(rig.questions.last().contains(QString::fromUtf8("Перезаписать файл изменёнными точками?|")));
        const QByteArray secondWrote = bytesOf(path);
        QVERIFY(secondWrote.contains("filter:2500\n"));

        // Having written it, the second entry knows the file: it rewrites it unasked.
        second->filter = 800;
        QCOMPARE(rig.gate.write(second->id, Road::CutoffChange), Result::Queued);
        rig.gate.waitForWrites();
        QCOMPARE(rig.questions.size(), 2);
        const QByteArray written = bytesOf(path);
        first->filter = 80;
        QCOMPARE(rig.gate.write(first->id, Road::CutoffChange), Result::Kept);
        QCOMPARE(rig.questions.size(), 3);
        QVERIFY2(rig.questions.last().contains(QString::fromUtf8("из записи «twice (2)»")),
                 qPrintable(rig.questions.last()));
        QVERIFY(!rig.questions.last().contains("Точки трассы отличаются"));
        QCOMPARE(bytesOf(path), written);
    }

    // The closing question names the traces as the list does, two entries of one file apart,
    // and speaks of one trace in the singular.
    void closingNamesEntriesApart()
    {
        Rig rig;
        ProfileTrace* first = rig.profile(here("same.txt"), 100);
        ProfileTrace* second = rig.profile(here("same.txt"), 100);
        QCOMPARE(windowOnlyText(rig.store, rig.gate),
                 QString::fromUtf8("Трассы «same», «same (2)» есть только в окне программы: их файлы не "
                                   "содержат того, что с ними сделано (обрезка, отсечка, доп. трасса), или "
                                   "файла нет."));
        rig.onDisk(first);
        second->crop(10, 50);
        QCOMPARE(
            windowOnlyText(rig.store, rig.gate),
            QString::fromUtf8("Трасса «same (2)» есть только в окне программы: её файл не содержит "
                              "того, что с ней сделано (обрезка, отсечка, доп. трасса), или файла нет."));
    }

    // One file, one cut-off: a cut-off chosen for the main trace or for one of its repeats is the
    // whole file's, in the main header and in every repeat's.
    void cutoffChangeIsTheWholeFiles()
    {
        for (const bool ofRepeat : {false, true}) {
            Rig rig;
            const QString path = here(ofRepeat ? "viarepeat.txt" : "viamain.txt");
            ProfileTrace* main = rig.profile(path, 200, 2);
            for (AbstractTrace* repeat : main->additionalTraces)
                repeat->setFilePath(path);
            rig.onDisk(main);
            const int id = ofRepeat ? main->additionalTraces.at(1)->id : main->id;
            QCOMPARE(rig.gate.setCutoff(id, 250), Result::Queued);
            rig.gate.waitForWrites();
            const QByteArray file = bytesOf(path);
            QCOMPARE(file.count("filter:250\n"), 3);
            QCOMPARE(file.count("filter:"), 3);
            QCOMPARE(main->filter, 250.0);
            for (AbstractTrace* repeat : main->additionalTraces)
                QCOMPARE(static_cast<ProfileTrace*>(repeat)->filter, 250.0);
        }
    }

    // What exists only in the window is known: a trace never written, a cut-off or a repeat kept
    // out of the file; a trace its file holds, or one without a point, is not. Closing asks once
    // about those, naming them; "no" keeps the window.
    void windowOnlyWorkKnown()
    {
        Rig rig;
        ProfileTrace* read = rig.profile(here("read.txt"), 200, 1);
        rig.onDisk(read);
        ProfileTrace* unwritten = rig.profile(here("unwritten.txt"), 200);
        ProfileTrace* pointless = rig.profile(here("pointless.txt"), 0);
        QVERIFY(!rig.gate.onlyInWindow(read->id));
        QVERIFY(rig.gate.onlyInWindow(unwritten->id));
        QVERIFY(!rig.gate.onlyInWindow(pointless->id));
        QCOMPARE(windowOnlyTraces(rig.store, rig.gate), QList<int>{unwritten->id});

        rig.gate.setCutoff(read->id, 250, false); // a cut-off the file does not state
        QVERIFY(rig.gate.onlyInWindow(read->id));
        rig.gate.setCutoff(read->id, 800, false);
        QVERIFY(!rig.gate.onlyInWindow(read->id));
        auto* repeat = new ProfileTrace(); // recorded, not joined to the file
        repeat->setType(AT_ADDITIONAL_TRACE);
        Rig::fill(repeat, 200, 5);
        read->addAdditionalTrace(repeat);
        rig.store.add(repeat);
        QVERIFY(rig.gate.onlyInWindow(read->id));
        QCOMPARE(windowOnlyTraces(rig.store, rig.gate), (QList<int>{read->id, unwritten->id}));

        rig.answers = {false};
        QVERIFY(!confirmClosing(rig.store, rig.gate));
        QCOMPARE(rig.questions.size(), 1);
        QVERIFY2(rig.questions.first().startsWith(QString::fromUtf8("Закрытие программы|Трассы «read», "
                                                                    "«unwritten» есть только в окне")),
                 qPrintable(rig.questions.first()));
        QCOMPARE(rig.store.traces().size(), 5);
        rig.answers = {true};
        QVERIFY(confirmClosing(rig.store, rig.gate));

        // A contour trace's calibration is the instrument's: a change of it is no work on the trace.
        auto* contour = new ContourTrace();
        contour->setType(AT_CONTOUR);
        contour->setFilePath(here("contour.txt"));
        for (int i = 0; i < 50; ++i) {
            QVector<double> p{double(i), 0.5 * i, 0.0};
            contour->appendPoint(p);
        }
        rig.store.add(contour);
        rig.onDisk(contour);
        contour->toolHeadRadiusDown += 1.0;
        QVERIFY(!rig.gate.onlyInWindow(contour->id));

        // Written: nothing left to ask about.
        rig.gate.write(read->id, Road::RepeatRecorded);
        rig.gate.write(unwritten->id, Road::Save);
        rig.gate.waitForWrites();
        QVERIFY(windowOnlyTraces(rig.store, rig.gate).isEmpty());
        QVERIFY(confirmClosing(rig.store, rig.gate));
        QCOMPARE(rig.questions.size(), 2);
    }

    // A trace written under a new name is announced, with its repeats' file following it.
    void savedUnderANewNameAnnounced()
    {
        Rig rig;
        ProfileTrace* main = rig.profile(here("old.txt"), 100, 1);
        QSignalSpy moved(&rig.gate, &TraceFileGate::fileChanged);
        rig.gate.write(main->id, Road::Save, here("вал 1.5.txt"));
        rig.gate.waitForWrites();
        QCOMPARE(moved.size(), 1);
        QCOMPARE(moved.first().at(1).toString(), here("вал 1.5.txt"));
        QCOMPARE(main->additionalTraces.first()->getFilePath(), here("вал 1.5.txt"));
    }

    // A trace its store lets go while a window shows it is deleted with the window's last hold.
    void heldTraceDeletedWithItsLastHold()
    {
        struct Probe : ProfileTrace {
            bool* gone;
            explicit Probe(bool* g) : gone(g) {}
            ~Probe() override { *gone = true; }
        };
        bool gone = false;
        auto* store = new TraceStore;
        store->add(new Probe(&gone));
        const int id = store->traces().firstKey();
        TraceHolds first, second;
        first.holdTraces({store->trace(id)});
        second.holdTraces({store->trace(id)});
        delete store; // the profile window goes first
        QVERIFY(!gone);
        first.releaseTraces();
        QVERIFY(!gone);
        second.releaseTraces();
        QVERIFY(gone);
    }
};

QTEST_GUILESS_MAIN(TstTraceFileGate)
#include "tst_tracefilegate.moc"
