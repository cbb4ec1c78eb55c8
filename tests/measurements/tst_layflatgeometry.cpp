// Guards the levelling rotation: the angle for rising, falling and level lines, the refusal of a
// fit that is not finite, and the rotation of a curve's points in place.
#include "layflatgeometry.h"

#include "rms.h"

#include <QtTest>
#include <qcustomplot.h>

#include <cmath>
#include <limits>

class TstLayFlatGeometry : public QObject
{
    Q_OBJECT
private slots:
    void angle_data()
    {
        QTest::addColumn<double>("c0");
        QTest::addColumn<double>("c1");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("angle");
        QTest::newRow("rising 0.1") << 2.0 << 0.1 << true << -std::atan(0.1);
        QTest::newRow("falling 0.1") << 2.0 << -0.1 << true << std::atan(0.1);
        QTest::newRow("level") << 5.0 << 0.0 << true << 0.0;
        QTest::newRow("steep") << 0.0 << 1000.0 << true << -std::atan(1000.0);
        QTest::newRow("NaN slope") << 1.0 << std::nan("") << false << 0.0;
        QTest::newRow("infinite slope") << 1.0 << std::numeric_limits<double>::infinity() << false << 0.0;
        QTest::newRow("NaN intercept") << std::nan("") << 0.5 << false << 0.0;
    }
    void angle()
    {
        QFETCH(double, c0);
        QFETCH(double, c1);
        QFETCH(bool, ok);
        QFETCH(double, angle);
        double got = 123.0;
        QCOMPARE(levellingAngle(c0, c1, &got), ok);
        if (ok)
            QVERIFY2(std::abs(got - angle) < 1e-9, qPrintable(QString::number(got, 'g', 12)));
        else
            QCOMPARE(got, 123.0);
    }

    void worked0997()
    {
        double a = 0;
        QVERIFY(levellingAngle(0, 0.1, &a));
        QCOMPARE(QString::number(a, 'f', 4), QString("-0.0997"));
        QVERIFY(levellingAngle(0, -0.1, &a));
        QCOMPARE(QString::number(a, 'f', 4), QString("0.0997"));
    }

    // A single point or equal abscissas make the line fit non-finite: no angle.
    void degenerateFitsRefused()
    {
        const QVector<double> oneX{3}, oneY{4};
        const Algos::RMS single(oneX, oneY);
        double a = 0;
        QVERIFY(!levellingAngle(single.getCoeff(0), single.getCoeff(1), &a));
        const QVector<double> xs{2, 2, 2}, ys{0, 1, 2};
        const Algos::RMS vertical(xs, ys);
        QVERIFY(!levellingAngle(vertical.getCoeff(0), vertical.getCoeff(1), &a));
    }

    void rotationLevelsTheLine()
    {
        QCustomPlot plot;
        auto* curve = new QCPCurve(plot.xAxis, plot.yAxis);
        for (int i = 0; i < 11; ++i)
            curve->addData(i, 1 + i, 2 + 0.1 * (1 + i));
        double a = 0;
        QVERIFY(levellingAngle(2, 0.1, &a));
        const QPointF centre(1, 2.1);
        // Whoever holds the points (a band made on a worker) keeps them as they were.
        const QSharedPointer<const QCPCurveDataContainer> held = curve->data();
        rotateCurveData(curve, centre, a);
        QVERIFY(curve->data() != held);
        QCOMPARE(held->size(), 11);
        for (int i = 0; i < 11; ++i) {
            QCOMPARE(held->at(i)->key, 1.0 + i);
            QCOMPARE(held->at(i)->value, 2 + 0.1 * (1 + i));
        }
        for (auto it = curve->data()->constBegin(); it != curve->data()->constEnd(); ++it)
            QVERIFY2(std::abs(it->value - 2.1) < 1e-5, qPrintable(QString::number(it->value)));
        QVERIFY(std::abs(curve->data()->at(0)->key - 1.0) < 1e-6); // the centre stays (single precision)
        QCOMPARE(curve->data()->at(10)->t, 10.0);
        // Angle 0 leaves the points bit for bit.
        const double before = curve->data()->at(5)->key;
        rotateCurveData(curve, centre, 0.0);
        QCOMPARE(curve->data()->at(5)->key, before);
        rotateCurveData(nullptr, centre, 0.3); // no curve: nothing happens
    }
};

QTEST_MAIN(TstLayFlatGeometry)
#include "tst_layflatgeometry.moc"
