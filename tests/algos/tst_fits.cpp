// Guards against wrong mean lines and polynomial coefficients, and against unchecked fits of bad input.
#include "lsq.h"
#include "polynomialregression.h"
#include "rms.h"

#include <QtTest>
#include <cmath>
#include <stdexcept>

class TstFits : public QObject
{
    Q_OBJECT
private slots:
    void lineThroughPoints_data()
    {
        QTest::addColumn<QVector<double>>("x");
        QTest::addColumn<QVector<double>>("y");
        QTest::addColumn<double>("c0");
        QTest::addColumn<double>("c1");
        QTest::newRow("exact line") << QVector<double>{0, 1, 2} << QVector<double>{1, 3, 5} << 1.0 << 2.0;
        // x has mean 1.5 and y has mean 0. The slope is Σ(x − 1.5)·y / Σ(x − 1.5)² = −2 / 5 =
        // −0.4, and the intercept is 0 − (−0.4)·1.5 = 0.6.
        QTest::newRow("symmetric noise")
            << QVector<double>{0, 1, 2, 3} << QVector<double>{1, -1, 1, -1} << 0.6 << -0.4;
        QTest::newRow("horizontal") << QVector<double>{-5, 0, 5} << QVector<double>{7, 7, 7} << 7.0 << 0.0;
        // Intercept −500 = 0.5 − 0.5·1001. Large x loses digits to cancellation, hence the looser
        // 1e-9 on c0 against 1e-12 on the slope.
        QTest::newRow("large offset x")
            << QVector<double>{1000, 1001, 1002} << QVector<double>{0, 0.5, 1} << -500.0 << 0.5;
    }
    void lineThroughPoints()
    {
        QFETCH(QVector<double>, x);
        QFETCH(QVector<double>, y);
        QFETCH(double, c0);
        QFETCH(double, c1);
        std::vector<std::pair<double, double>> pairs;
        QVector<QPointF> points;
        for (int i = 0; i < x.size(); ++i) {
            pairs.emplace_back(x[i], y[i]);
            points << QPointF(x[i], y[i]);
        }
        const std::vector<double> sx(x.begin(), x.end()), sy(y.begin(), y.end());
        // Every input form, including QVector, std::vector, TraceData, pairs and QPointF, must
        // give the same line.
        const Algos::RMS fits[] = {Algos::RMS(x, y), Algos::RMS(sx, sy), Algos::RMS(TraceData{x, y}),
                                   Algos::RMS(pairs.data(), pairs.data() + pairs.size()),
                                   Algos::RMS(points.constData(), points.constData() + points.size())};
        for (const Algos::RMS& f : fits) {
            QVERIFY(f.isValid());
            QVERIFY(std::abs(f.getCoeff(0) - c0) < 1e-9);
            QVERIFY(std::abs(f.getCoeff(1) - c1) < 1e-12);
        }
    }

    void evaluateAndCoefficients()
    {
        Algos::RMS line(QVector<double>{0, 1, 2}, QVector<double>{1, 3, 5});
        QCOMPARE(line.evaluate(10), 21.0);
        line.setCoeff(0, 2);
        QCOMPARE(line.evaluate(10), 22.0);
        line.setCoeff(5, 1); // out of range: ignored
        QCOMPARE(line.coeffs.size(), 2);
        // An index past the coefficients reads as NaN rather than failing.
        QVERIFY(std::isnan(line.getCoeff(2)));

        // A default-constructed fit is invalid, and evaluating it gives NaN.
        const Algos::RMS none;
        QVERIFY(!none.isValid());
        QVERIFY(std::isnan(none.evaluate(1)));
        // y longer than x: only the first x.size() points take part.
        const Algos::RMS shortX(QVector<double>{0, 1}, QVector<double>{0, 1, 100});
        QCOMPARE(shortX.getCoeff(1), 1.0);
    }

    void degenerateLinesAreNotFinite()
    {
        // One point, equal abscissas and no points: the plain formula divides by zero.
        const Algos::RMS one(QVector<double>{2}, QVector<double>{3});
        const Algos::RMS equalX(QVector<double>{1, 1, 1}, QVector<double>{0, 1, 2});
        const Algos::RMS empty(QVector<double>{}, QVector<double>{});
        for (const Algos::RMS* f : {&one, &equalX, &empty}) {
            // These fits still report valid, so the caller must check the slope for finiteness.
            QVERIFY(f->isValid());
            QVERIFY(!std::isfinite(f->getCoeff(1)));
        }
        // A TraceData with only one column gives an invalid fit.
        const Algos::RMS oneColumn(TraceData{{1, 2, 3}});
        QVERIFY(!oneColumn.isValid());
    }

    void polynomial_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<QVector<double>>("truth");
        QTest::newRow("line") << 1 << QVector<double>{-2, 0.5};
        QTest::newRow("parabola") << 2 << QVector<double>{1, 2, 3};
        QTest::newRow("cubic") << 3 << QVector<double>{0.5, -1, 0.25, 2};
        QTest::newRow("constant") << 0 << QVector<double>{4};
    }
    void polynomial()
    {
        QFETCH(int, order);
        QFETCH(QVector<double>, truth);
        QVector<double> x, y;
        // order + 3 points at x = −1, 0, 1, … leave more points than coefficients. The heights
        // come from truth by Horner's rule, so the fit must recover truth to 1e-9.
        for (int i = 0; i < order + 3; ++i) {
            const double xi = i - 1.0;
            double yi = 0;
            for (int k = truth.size() - 1; k >= 0; --k)
                yi = yi * xi + truth[k];
            x << xi;
            y << yi;
        }
        QVector<double> coeffs;
        QVERIFY(PolynomialRegression().fit(x, y, order, coeffs));
        QCOMPARE(coeffs.size(), order + 1);
        for (int k = 0; k <= order; ++k)
            QVERIFY2(std::abs(coeffs[k] - truth[k]) < 1e-9, qPrintable(QString::number(coeffs[k])));
    }

    void polynomialExampleAndErrors()
    {
        // The data fit 1 + 2x + 3x² exactly, for example x = 3 gives 1 + 6 + 27 = 34. The preset
        // {9} must be replaced by the three coefficients.
        QVector<double> coeffs{9};
        QVERIFY(PolynomialRegression().fit(QVector<double>{0, 1, 2, 3}, QVector<double>{1, 6, 17, 34}, 2,
                                           coeffs));
        QCOMPARE(coeffs.size(), 3);
        for (int k = 0; k < 3; ++k)
            QVERIFY(std::abs(coeffs[k] - (k + 1)) < 1e-9);

        QVector<double> untouched{9};
        // Empty input returns false and leaves the output vector as it was.
        QVERIFY(!PolynomialRegression().fit(QVector<double>{}, QVector<double>{}, 2, untouched));
        QCOMPARE(untouched, QVector<double>{9});

        try {
            // x and y of different lengths throw std::runtime_error instead of returning false.
            PolynomialRegression().fit(QVector<double>{0, 1, 2}, QVector<double>{0, 1}, 1, coeffs);
            QFAIL("no exception");
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString(e.what()), QString("The size of x & y arrays are different"));
        }
    }

    void lsqFitsSecondOrderButEvaluatesTheLine()
    {
        const QVector<QPointF> pts{{0, 1}, {1, 6}, {2, 17}, {3, 34}};
        const Algos::LSQ f(pts.constData(), pts.constData() + pts.size());
        QCOMPARE(f.coeffs.size(), 3);
        QVERIFY(std::abs(f.getCoeff(2) - 3) < 1e-9);
        // The fit holds three coefficients, yet evaluate(2) gives 1 + 2·2 = 5 and not 17: evaluate
        // uses only c0 and c1.
        QVERIFY(std::abs(f.evaluate(2) - (1 + 2 * 2)) < 1e-9);
        // An empty range gives an invalid fit.
        const Algos::LSQ empty(pts.constData(), pts.constData());
        QVERIFY(!empty.isValid());
    }
};

QTEST_GUILESS_MAIN(TstFits)
#include "tst_fits.moc"
