// Guards against the curve-point overloads drifting from the plain numeric routines.
#include "algos_plot.h"
#include "rms.h"

#include <QtTest>
#include <cmath>

class TstAlgosPlot : public QObject
{
    Q_OBJECT
private slots:
    void lineFromCurvePoints()
    {
        // Each point is (t, key, value). The first three lie on y = 1 + 2x, so evaluate(10) gives
        // 1 + 2·10 = 21. The fourth point (10, 100) lies off that line and sits outside every
        // range below, so reading one point too far would change the coefficients.
        QVector<QCPCurveData> pts{{0, 0, 1}, {1, 1, 3}, {2, 2, 5}, {3, 10, 100}};
        const Algos::RMS one(pts.constData(), pts.constData() + 3);
        QCOMPARE(one.evaluate(10), 21.0);
        // An empty second range is ignored; a given one joins the first.
        const Algos::RMS same(pts.constData(), pts.constData() + 3, pts.constData() + 3, pts.constData() + 3);
        QCOMPARE(same.coeffs, one.coeffs);
        // A null end for the second range must also count as an empty second range, not be walked.
        const Algos::RMS missingEnd(pts.constData(), pts.constData() + 3, pts.constData() + 3, nullptr);
        QCOMPARE(missingEnd.coeffs, one.coeffs);
        // The same three points split at index 2 into [0, 2) and [2, 3): joined, they must give
        // the single-range fit exactly.
        const Algos::RMS both(pts.constData(), pts.constData() + 2, pts.constData() + 2, pts.constData() + 3);
        QCOMPARE(both.coeffs, one.coeffs);
    }

    void circleFitOfCurvePoints()
    {
        QVector<QCPCurveData> pts;
        for (int i = 0; i < 40; ++i) {
            // Angles run from 0.5 to 0.5 + 39·0.03 = 1.67 rad, which covers only part of the
            // circle with centre (3, −2) and radius 5. The fit must still recover these to 1e-8.
            const double a = 0.5 + i * 0.03;
            pts << QCPCurveData(i, 3 + 5 * std::cos(a), -2 + 5 * std::sin(a));
        }
        double c[2], r, c2[2], r2;
        Algos::circleFit(pts.constData(), pts.constData() + pts.size(), c, &r);
        QVERIFY(std::abs(c[0] - 3) < 1e-8 && std::abs(c[1] + 2) < 1e-8 && std::abs(r - 5) < 1e-8);
        // Ranges [0, 10) and [10, 40) hold the same 40 points as the single range above, so centre
        // and radius must match it exactly.
        Algos::circleFit(pts.constData(), pts.constData() + 10, pts.constData() + 10, pts.constData() + 40,
                         c2, &r2);
        QCOMPARE(c2[0], c[0]);
        QCOMPARE(r2, r);
    }

    void samplingOnCurvePoints()
    {
        QVector<QCPCurveData> pts;
        // Keys 0 to 4000 in steps of 1 give a length of 4000, and 4000 / 800 = 5 windows.
        for (int i = 0; i <= 4000; ++i)
            pts << QCPCurveData(i, i, 0);
        QCOMPARE(Algos::samplingLengthCount(pts.first(), pts.last(), 800), 5);
        const auto windows = Algos::splitBySamplingLength(pts.constData(), pts.constData() + pts.size(), 800);
        QCOMPARE(int(windows.size()), 5);
        // Windows hold pointers into pts. Key 800 closes the first window and 801 opens the
        // second, so a point on a boundary belongs to the earlier window only.
        QCOMPARE(windows[0].back()->key, 800.0);
        QCOMPARE(windows[1].front()->key, 801.0);
    }

    void movingAverageOfCurvePoints()
    {
        QVector<QCPCurveData> pts;
        // A constant value of 2.5 equals its own moving average, so every residual must be exactly
        // 0 and all 21 points must be kept.
        for (int i = 0; i <= 20; ++i)
            pts << QCPCurveData(i, i, 2.5);
        const TraceData r = Algos::subtractMovingAverage(pts.constData(), pts.constData() + pts.size(), 1, 4);
        QCOMPARE(r[1].size(), 21);
        for (double v : r[1])
            QCOMPARE(v, 0.0);
    }
};

QTEST_GUILESS_MAIN(TstAlgosPlot)
#include "tst_algos_plot.moc"
