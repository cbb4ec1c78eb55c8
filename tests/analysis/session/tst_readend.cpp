// Guards the end of a read against an automatic copy of a trace that got no point (a file no
// reader takes back) written without a word, and against a copy missing for a trace that has points.
#include "constants.h"
#include "processingchain.h"
#include "profilesession.h"
#include "profiletrace.h"
#include "sessioninsides.h"
#include "settings.h"

#include <QDir>
#include <QtTest>

class TstReadEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void liveTraceWithoutPointGetsNoCopy()
    {
        ProfileSession session;
        QStringList warnings;
        TraceFileGate::Prompts prompts;
        prompts.warning = [&](const QString& title, const QString& text) { warnings << title + '|' + text; };
        session.setPrompts(prompts);
        const QString folder = automaticTraceFolder(QDir::currentPath());

        AbstractTrace* empty = session.buildTrace(AT_PROFILE, ProcessingControls(), 1.0).writable();
        session.setReading(empty->id);
        const ProfileSession::ReadEnd none = session.endRead(empty->id, true, FileFacts());
        session.waitForWrites();
        QVERIFY(!none.copied);
        QCOMPARE(none.copyOwner, -1);
        QCOMPARE(warnings, QStringList{QString::fromUtf8("Запись трассы|Трасса %1 не получила ни одной "
                                                         "точки: её копия в файл не записана.")
                                           .arg(empty->id + 1)});
        QVERIFY(QDir(folder).entryList(QDir::Files).isEmpty());
        QVERIFY(session.store().contains(empty->id)); // it stays in the window
        QVERIFY(!session.store().isReading());

        // A trace with points gets its copy, unasked.
        warnings.clear();
        AbstractTrace* full = session.buildTrace(AT_PROFILE, ProcessingControls(), 1.0).writable();
        session.setReading(full->id);
        for (int i = 0; i < 10; ++i) {
            QVector<double> p{double(i), double(i % 3)};
            full->appendPoint(p);
        }
        full->postProcess();
        const ProfileSession::ReadEnd copy = session.endRead(full->id, true, FileFacts());
        session.waitForWrites();
        QVERIFY(copy.copied);
        QVERIFY(warnings.isEmpty());
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TstReadEnd)
#include "tst_readend.moc"
