// Guards the cut against landing on a trace the operator did not select when the plot picked one
// of several overlapping curves, and against moving to a selected trace whose curve lies elsewhere.
#include "cuttarget.h"

#include <QtTest>

Q_DECLARE_METATYPE(QVector<CutCandidate>)

class TstCutTarget : public QObject
{
    Q_OBJECT
private slots:
    void target_data()
    {
        QTest::addColumn<QVector<CutCandidate>>("candidates");
        QTest::addColumn<int>("picked");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("cut");
        const QVector<CutCandidate> same{{1, 2.0, 5.0}, {2, 2.0, 5.0}};
        QTest::newRow("identical curves, second selected") << same << 1 << 2 << 2;
        QTest::newRow("picked is the selected") << same << 2 << 2 << 2;
        QTest::newRow("nothing selected") << same << 1 << -1 << 1;
        QTest::newRow("nothing picked") << same << -1 << 2 << -1;
        QTest::newRow("heights touching")
            << QVector<CutCandidate>{{1, 2.0, 5.0}, {2, 5.0, 9.0}} << 1 << 2 << 2;
        QTest::newRow("selected curve lies above")
            << QVector<CutCandidate>{{1, 2.0, 5.0}, {2, 5.5, 9.0}} << 1 << 2 << 1;
        QTest::newRow("selected has no points in the range")
            << QVector<CutCandidate>{{1, 2.0, 5.0}} << 1 << 2 << 1;
    }
    void target()
    {
        QFETCH(QVector<CutCandidate>, candidates);
        QFETCH(int, picked);
        QFETCH(int, selected);
        QFETCH(int, cut);
        QCOMPARE(cutTarget(candidates, picked, selected), cut);
    }
};

QTEST_GUILESS_MAIN(TstCutTarget)
#include "tst_cuttarget.moc"
