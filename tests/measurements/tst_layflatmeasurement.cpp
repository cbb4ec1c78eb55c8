// Guards levelling through the plot: a rising stretch turns every trace curve clockwise about
// its first point until it is level (and a falling one anticlockwise), each turned curve marks
// its points changed, the angle and centre go out before graphDataChanged and into the
// manager's storage, the status shows the fitted line, and a selection without a finite line is
// refused with a status text, the data untouched.
#include "deviationtestkit.h"

#include "curveindex.h"
#include "layflatmeasurement.h"

#include <QSignalSpy>
#include <QtTest>

using namespace MeasurementTest;

namespace
{

QVector<QPointF> dataOf(QCPCurve* c)
{
    QVector<QPointF> out;
    for (auto it = c->data()->constBegin(); it != c->data()->constEnd(); ++it)
        out << QPointF(it->key, it->value);
    return out;
}

} // namespace

class TstLayFlatMeasurement : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { Settings::instance().axis_unit = 0; }

    void levelsEveryCurveByMouse_data()
    {
        QTest::addColumn<double>("slope");
        QTest::addColumn<QString>("angle");
        QTest::newRow("rising") << 0.1 << "-0.0997";
        QTest::newRow("falling") << -0.1 << "0.0997";
    }
    void levelsEveryCurveByMouse()
    {
        QFETCH(double, slope);
        QFETCH(QString, angle);
        ContourPlot p(linePoints({0, 5}, {10, 5 + 10 * slope}, 101));
        QCPCurve* other = p.addCurve(linePoints({0, 2}, {10, 2}, 11));
        LogTail log;
        LayFlatMeasurement m(&p.plot, 2);
        QSignalSpy rotated(&m, &Measurement::setNewAngleAndCenterRot);
        QSignalSpy changed(&m, &Measurement::graphDataChanged);
        QSignalSpy status(&m, &Measurement::statusText);
        QObject::connect(&m, &Measurement::setNewAngleAndCenterRot, [&]() { QCOMPARE(changed.count(), 0); });
        QCOMPARE(p.curve->selectable(), QCP::stDataRange);
        const quint64 revisions[] = {pointsRevision(p.curve), pointsRevision(other)};

        dragAlong(p, {2, 5 + 2 * slope}, {6, 5 + 6 * slope});
        QVERIFY(m.isFinished());
        // Turned in place, each curve says its points changed (what is kept of them goes).
        QVERIFY(pointsRevision(p.curve) > revisions[0]);
        QVERIFY(pointsRevision(other) > revisions[1]);
        QCOMPARE(rotated.count(), 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(QString::number(rotated.first().at(0).toDouble(), 'f', 4), angle);
        const QPointF centre = rotated.first().at(1).toPointF();
        QCOMPARE(centre, QPointF(2, 5 + 2 * slope));
        for (const QPointF& q : dataOf(p.curve))
            QVERIFY2(std::abs(q.y() - centre.y()) < 1e-5, qPrintable(QString::number(q.y())));
        // The other curve turned by the same angle about the same point.
        const double a = rotated.first().at(0).toDouble();
        const QVector<QPointF> moved = dataOf(other);
        QVERIFY(std::abs(moved[10].y() - (centre.y() + (10 - centre.x()) * std::sin(a) +
                                          (2 - centre.y()) * std::cos(a))) < 1e-4);
        QCOMPARE(status.last().first().toString(),
                 QString("Укладка готова: [сдвиг 5.0000мм, наклон %1]").arg(slope, 0, 'f', 6));
        QCOMPARE(p.curve->selectable(), QCP::stSingleData);
        QCOMPARE(other->selectable(), QCP::stSingleData);
        QVERIFY(log.infoTexts().contains("LayFlat released "));
    }

    // A horizontal stretch: angle 0, nothing moves.
    void levelStretchChangesNothing()
    {
        const QVector<QPointF> flat = linePoints({0, 3}, {10, 3}, 11);
        ContourPlot p(flat);
        LayFlatMeasurement m(&p.plot, 1);
        QSignalSpy rotated(&m, &Measurement::setNewAngleAndCenterRot);
        selectRange(p.curve, 2, 9);
        p.move(p.pixelOf(5, 5));
        p.release(p.pixelOf(5, 5));
        QCOMPARE(rotated.count(), 1);
        QCOMPARE(rotated.first().at(0).toDouble(), 0.0);
        QCOMPARE(dataOf(p.curve), flat);
    }

    // One point, or every x the same: no line, no rotation, a status text instead of NaN data.
    void degenerateSelectionIsRefused_data()
    {
        QTest::addColumn<QVector<QPointF>>("contour");
        QTest::addColumn<int>("begin");
        QTest::addColumn<int>("end");
        QTest::newRow("one point") << linePoints({0, 5}, {10, 6}, 11) << 4 << 5;
        QTest::newRow("vertical stretch") << linePoints({5, 1}, {5, 9}, 9) << 0 << 9;
    }
    void degenerateSelectionIsRefused()
    {
        QFETCH(QVector<QPointF>, contour);
        QFETCH(int, begin);
        QFETCH(int, end);
        ContourPlot p(contour);
        LayFlatMeasurement m(&p.plot, 1);
        QSignalSpy rotated(&m, &Measurement::setNewAngleAndCenterRot);
        QSignalSpy status(&m, &Measurement::statusText);
        selectRange(p.curve, begin, end);
        p.move(p.pixelOf(5, 5));
        p.release(p.pixelOf(5, 5));
        QCOMPARE(rotated.count(), 0);
        QCOMPARE(status.last().first().toString(), layFlatRefusedText);
        QCOMPARE(dataOf(p.curve), contour);
        QVERIFY(!m.isFinished());
    }

    void twoStretchesWriteTheManagersStorage()
    {
        // Two stretches of the line y = 1 + 0.1·x with a groove between them.
        QVector<QPointF> contour =
            joined({linePoints({0, 1}, {4, 1.4}, 41), linePoints({4, 1.4}, {5, 0.5}, 11),
                    linePoints({5, 0.5}, {6, 1.6}, 11), linePoints({6, 1.6}, {10, 2}, 41)});
        ContourPlot p(contour);
        double angle = 99;
        QPointF centre(-1, -1);
        LayFlatByTwoMeasurement m(&p.plot, 1, &angle, &centre);
        QSignalSpy rotated(&m, &Measurement::setNewAngleAndCenterRot);
        QSignalSpy status(&m, &Measurement::statusText);
        dragAlong(p, contour[2], contour[30]);
        QVERIFY(!m.isFinished());
        QCOMPARE(status.last().first().toString(), QString("Выделите две линии"));
        dragAlong(p, contour[75], contour[95]);
        QVERIFY(m.isFinished());
        QCOMPARE(rotated.count(), 1);
        QCOMPARE(angle, rotated.first().at(0).toDouble());
        QCOMPARE(centre, rotated.first().at(1).toPointF());
        QCOMPARE(QString::number(angle, 'f', 4), QString("-0.0997"));
        QCOMPARE(centre, contour[2]);
    }
};

QTEST_MAIN(TstLayFlatMeasurement)
#include "tst_layflatmeasurement.moc"
