// Guards the profile session (no window) against a repeat still being recorded counted as finished
// data: its points read unlocked while the parent's values are computed (here and on a worker),
// and its partial section written into the parent's file by a cut-off change or a sibling's
// removal, or asked about. Runs under ThreadSanitizer.
#include "sessionfixture.h"
#include "settings.h"
#include "threadhandoff.h"

#include <QDir>
#include <QThreadPool>
#include <QtTest>

class TstSessionThreads : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        Settings& s = Settings::instance();
        s.device_type = AT_PROFILE;
        s.spinbox_filter_length_index = 1; // 2500 µm
        s.profile_filter_mode = 0;
        s.meadian_filter = false;
        s.default_trace_file_name = QStringLiteral("Деталь");
        s.is_ask_before_change_filter = false;
        s.is_accept_filter = false;
        s.enabledParams = {{0, QStringLiteral("Ra")}, {1, QStringLiteral("Wa")}, {2, QStringLiteral("RSm")}};
        s.enabled_params_count = 3;
        s.save();
    }

    void repeatBeingRecordedStaysOutOfValuesAndFile();
};

void TstSessionThreads::repeatBeingRecordedStaysOutOfValuesAndFile()
{
    ProfileSession session;
    QStringList questions, boxes;
    TraceFileGate::Prompts prompts;
    prompts.ask = [&](const QString& title, const QString& text, const QString&, const QString&) {
        questions << title + '|' + text;
        return true;
    };
    prompts.warning = [&](const QString& title, const QString& text) { boxes << title + '|' + text; };
    session.setPrompts(prompts);

    const int mainId = record(session, AT_PROFILE, 6000, 0);
    auto* main = static_cast<ProfileTrace*>(SessionInsides::trace(session, mainId));
    const int siblingId = record(session, AT_ADDITIONAL_TRACE, 6000, 1, mainId);
    QCOMPARE(main->additionalTraces.size(), 1);
    const QString path = main->getFilePath();
    QVERIFY(fileBytes(path).contains("addittional_trace_count:1\n"));
    const QMap<QString, ProfileParamValue> withSibling = main->params();
    QCOMPARE(withSibling.value("Ra").values.size(), 2);

    // A repeat is recorded; while its points grow, the operator works on its parent.
    LiveSource source(100, 3000, 2);
    AbstractTrace* growing = startRecording(session, &source, AT_ADDITIONAL_TRACE, mainId);
    QVERIFY(source.started.tryAcquire(1, 30000));
    QVERIFY(growing->isGrowing());
    QVERIFY(session.store().isBeingRead(growing->id));

    // Its parent's values are those of the finished traces, on this thread and on a worker.
    for (int round = 0; round < 20; ++round) {
        main->clearFilterCache();
        QCOMPARE(main->params().value("Ra").values, withSibling.value("Ra").values);
        const auto job = main->startParams();
        ThreadHandOff::run(QThreadPool::globalInstance(), [job] {
            ProfileTrace::runParams(*job);
        }).waitForFinished();
        QVERIFY(main->finishParams(*job));
        QCOMPARE(main->params().value("RSm").values, withSibling.value("RSm").values);
    }
    // Its cut-off changed: the file is written without the growing section.
    session.setCutoff(mainId, 8000);
    session.waitForWrites();
    QVERIFY(fileBytes(path).contains("filter:8000\n"));
    QVERIFY(fileBytes(path).contains("addittional_trace_count:1\n"));
    QCOMPARE(fileBytes(path).count("trace_type:ADDITIONAL_TRACE"), 1);
    session.setCutoff(mainId, 800); // back, on this thread while the points grow
    session.waitForWrites();
    QVERIFY(fileBytes(path).contains("filter:800\n"));
    QCOMPARE(main->params().value("Ra").values.size(), 2);

    // The finished sibling goes: asked once (the removal), the file keeps only the main trace.
    QVERIFY(session.mayRemove(siblingId, true, QStringLiteral("Доп. трасса 1"), QStringLiteral("Деталь")));
    QVERIFY(session.remove(siblingId, true));
    session.waitForWrites();
    QVERIFY(!session.store().contains(siblingId));
    QVERIFY(fileBytes(path).contains("addittional_trace_count:0\n"));
    QCOMPARE(fileBytes(path).count("trace_type:ADDITIONAL_TRACE"), 0);
    QCOMPARE(questions.size(), 1);
    QVERIFY(questions.first().startsWith(QString::fromUtf8("Удаление трассы|")));
    QCOMPARE(main->params().value("Ra").values.size(), 1);

    // The recording ends: the repeat joins the values and the file whole, unasked.
    source.stop = true;
    endRecording(session, &source, growing);
    QVERIFY(!growing->isGrowing());
    const int recorded = growing->getRawDataUnlocked()->at(0).size();
    QVERIFY(recorded >= 3000);
    const QByteArray file = fileBytes(path);
    QVERIFY(file.contains("addittional_trace_count:1\n"));
    QVERIFY2(file.contains("point_count:" + QByteArray::number(recorded) + "\n"), file.left(400).constData());
    QCOMPARE(questions.size(), 1);
    QCOMPARE(main->params().value("Ra").values.size(), 2);
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join('\n')));
}

QTEST_GUILESS_MAIN(TstSessionThreads)
#include "tst_sessionthreads.moc"
