// Guards the contour window's view arithmetic: the equal-scale fit with 5 % margins (and no fit
// at all for no points, one point or a constant contour), the wheel factors of the scale modes,
// the report designations, the levellings composed into one transform that gives the points
// the turns one after another gave, the key filter that types the decimal comma, two traces
// of one window drawn in one colour or in nearly the selection's red, and a full view on a plot
// taller than wide that cut the trace's ends off.
#include "contourview.h"
#include "dottocommafilter.h"
#include "measurementtreegroups.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QtTest>
#include <qcustomplot.h>

#include <cmath>

class TestContourView : public QObject
{
    Q_OBJECT

private slots:
    void squareFit_data()
    {
        QTest::addColumn<double>("minX");
        QTest::addColumn<double>("maxX");
        QTest::addColumn<double>("minY");
        QTest::addColumn<double>("maxY");
        QTest::addColumn<double>("cx");
        QTest::addColumn<double>("cy");
        QTest::addColumn<double>("h");
        QTest::newRow("wide") << 0.0 << 10.0 << 0.0 << 2.0 << 5.0 << 1.0 << 5.5;
        QTest::newRow("tall") << 0.0 << 2.0 << -10.0 << 10.0 << 1.0 << 0.0 << 11.0;
        QTest::newRow("negative heights") << 1.0 << 3.0 << -8.0 << -6.0 << 2.0 << -7.0 << 1.1;
        QTest::newRow("flat line") << 0.0 << 4.0 << 3.0 << 3.0 << 2.0 << 3.0 << 2.2;
    }
    void squareFit()
    {
        QFETCH(double, minX);
        QFETCH(double, maxX);
        QFETCH(double, minY);
        QFETCH(double, maxY);
        QFETCH(double, cx);
        QFETCH(double, cy);
        QFETCH(double, h);
        const auto v = squareView({minX, maxX, minY, maxY});
        QVERIFY(v);
        QVERIFY(std::abs(v->centreX - cx) < 1e-12);
        QVERIFY(std::abs(v->centreY - cy) < 1e-12);
        QVERIFY(std::abs(v->halfSpan - h) < 1e-12);
    }

    // The equal-scale view on rectangles of every shape holds the whole extent with its margins,
    // one pixel being as long along x as along y.
    void equalScaleViewHoldsTheExtent_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("maxY"); // the extent runs 0 … 10 along x
        QTest::newRow("wide plot, flat trace") << 700.0 << 400.0 << 0.3;
        QTest::newRow("tall plot, flat trace") << 380.0 << 560.0 << 0.3;
        QTest::newRow("tall plot, tall trace") << 380.0 << 560.0 << 40.0;
        QTest::newRow("wide plot, tall trace") << 900.0 << 300.0 << 40.0;
        QTest::newRow("square") << 500.0 << 500.0 << 10.0;
    }
    void equalScaleViewHoldsTheExtent()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, maxY);
        const Extent e{0.0, 10.0, 0.0, maxY};
        const auto v = equalScaleView(e, width, height);
        QVERIFY(v);
        QVERIFY(v->minX <= e.minX - 0.5 + 1e-9 && v->maxX >= e.maxX + 0.5 - 1e-9);
        QVERIFY(v->minY <= -0.05 * maxY + 1e-9 && v->maxY >= maxY * 1.05 - 1e-9);
        QVERIFY(std::abs((v->maxX - v->minX) / width - (v->maxY - v->minY) / height) < 1e-12);
        QVERIFY(!equalScaleView(e, 0.0, height));
        QVERIFY(!equalScaleView({2.0, 2.0, 5.0, 5.0}, width, height));

        // On a plot's axes, as the window's full view sets them.
        QCustomPlot plot;
        plot.setViewport(QRect(0, 0, int(width) + 60, int(height) + 40));
        plot.replot();
        QVERIFY(fitEqualScale(plot.xAxis, plot.yAxis, e));
        QVERIFY(plot.xAxis->range().lower < 0.0 && plot.xAxis->range().upper > 10.0);
        QVERIFY(plot.yAxis->range().lower < 0.0 && plot.yAxis->range().upper > maxY);
        const QCPAxisRect* rect = plot.axisRect();
        QVERIFY(std::abs(plot.xAxis->range().size() / rect->width() -
                         plot.yAxis->range().size() / rect->height()) < 1e-9);
    }

    void noFitWithoutExtent()
    {
        QVERIFY(!squareView({2.0, 2.0, 5.0, 5.0}));
        QCustomPlot plot;
        QVERIFY(!curvesExtent(&plot));
        auto* c = new QCPCurve(plot.xAxis, plot.yAxis);
        c->setData({0, 1}, {qQNaN(), 1.0}, {0.0, qInf()});
        QVERIFY(!curvesExtent(&plot)); // no finite point
        c->addData(2, 3.0, 4.0);
        const auto e = curvesExtent(&plot);
        QVERIFY(e);
        QCOMPARE(e->minX, 3.0);
        QCOMPARE(e->maxY, 4.0);
    }

    void wheelFactors()
    {
        QVERIFY(std::abs(wheelScaleFactor(0.85, 120) - 0.85) < 1e-12);
        QVERIFY(std::abs(wheelScaleFactor(0.85, -120) - 1 / 0.85) < 1e-12);
        QVERIFY(std::abs(wheelScaleFactor(0.85, 240) - 0.85 * 0.85) < 1e-12);
    }

    // Each row: two turns (angle in degrees about a centre), applied one after the other.
    void levellingsCompose_data()
    {
        QTest::addColumn<double>("a1");
        QTest::addColumn<QPointF>("c1");
        QTest::addColumn<double>("a2");
        QTest::addColumn<QPointF>("c2");
        QTest::newRow("about the origin") << 90.0 << QPointF() << 0.0 << QPointF();
        QTest::newRow("about a point") << 30.0 << QPointF(5000, 2000) << 0.0 << QPointF();
        QTest::newRow("two centres") << 12.5 << QPointF(1000, -300) << -40.0 << QPointF(-2500, 800);
        QTest::newRow("there and back") << 17.0 << QPointF(400, 400) << -17.0 << QPointF(400, 400);
    }

    void levellingsCompose()
    {
        QFETCH(double, a1);
        QFETCH(QPointF, c1);
        QFETCH(double, a2);
        QFETCH(QPointF, c2);
        const auto turn = [](QPointF p, double deg, QPointF c) {
            const double a = deg * M_PI / 180, x = p.x() - c.x(), y = p.y() - c.y();
            return QPointF(std::cos(a) * x - std::sin(a) * y, std::sin(a) * x + std::cos(a) * y) + c;
        };
        LevellingTransform t;
        QVERIFY(t.isIdentity());
        t = composeLevelling(t, a1 * M_PI / 180, c1);
        t = composeLevelling(t, a2 * M_PI / 180, c2);
        for (const QPointF p : {QPointF(0, 0), QPointF(5000, 2000), QPointF(-7000, 3500)}) {
            const QPointF expected = turn(turn(p, a1, c1), a2, c2);
            const QPointF got = applyLevelling(t, p);
            QVERIFY2(
                QLineF(got, expected).length() < 1e-6,
                qPrintable(
                    QString("%1 %2 vs %3 %4").arg(got.x()).arg(got.y()).arg(expected.x()).arg(expected.y())));
        }
    }

    void designations()
    {
        QCOMPARE(treeGroupDesignation(TreeGroup::Lengths, 1), QString("L_1"));
        QCOMPARE(treeGroupDesignation(TreeGroup::Deviations, 2), QString("E_2"));
        QCOMPARE(treeGroupDesignation(TreeGroup::Angles, 3), QString("α_3"));
        QCOMPARE(treeGroupDesignation(TreeGroup::Radii, 1), QString("R_1"));
        QCOMPARE(treeGroupDesignation(TreeGroup::Roughness, 1), QString("r_1"));
        QCOMPARE(treeGroupDesignation(TreeGroup::ExtraGeometry, 1), QString());
        QCOMPARE(numberedRowText(2, "Высота"), QString("2 Высота"));
    }

    void dotTypesComma_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("typed");
        QTest::newRow("dot") << int(Qt::Key_Period) << "."
                             << "2,";
        QTest::newRow("cyrillic be") << int(Qt::Key_Comma) << "б"
                                     << "2,";
        QTest::newRow("slash") << int(Qt::Key_Slash) << "/"
                               << "2,";
        QTest::newRow("digit") << int(Qt::Key_5) << "5"
                               << "25";
        QTest::newRow("arrow") << int(Qt::Key_Left) << ""
                               << "2";
        QTest::newRow("shift alone") << int(Qt::Key_Shift) << ""
                                     << "2";
    }
    void dotTypesComma()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(QString, typed);
        QLineEdit edit("2");
        edit.setCursorPosition(1);
        edit.installEventFilter(new DotToCommaFilter(&edit));
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(&edit, &press);
        QCOMPARE(edit.text(), typed);
    }

    void traceColoursDiffer()
    {
        const QColor base("#0048ba");
        QCOMPARE(traceCurveColour(base, 0), base);
        QList<QRgb> seen{base.rgb()};
        for (int i = 1; i < 8; ++i) {
            const QColor c = traceCurveColour(base, i);
            QVERIFY2(!seen.contains(c.rgb()), qPrintable(c.name()));
            seen << c.rgb();
        }
        // A grey or an invalid setting still gives distinct colours.
        QVERIFY(traceCurveColour(QColor(Qt::gray), 1) != traceCurveColour(QColor(Qt::gray), 2));
        QCOMPARE(traceCurveColour(QColor(), 0), QColor(Qt::black));
        QVERIFY(traceCurveColour(QColor(), 1) != QColor(Qt::black));
        // No further trace in the selection's colour: the second one was crimson (186, 0, 19).
        const QColor selection(255, 0, 0);
        for (const QColor& b : {base, QColor(Qt::blue), QColor(Qt::gray), QColor("#00a000")}) {
            for (int i = 1; i < 12; ++i) {
                const int hue = traceCurveColour(b, i, selection).hsvHue();
                const int d = std::min(hue, 360 - hue);
                QVERIFY2(d >= 40,
                         qPrintable(
                             QString("%1 #%2: %3").arg(b.name()).arg(i).arg(traceCurveColour(b, i).name())));
            }
        }
        QVERIFY(traceCurveColour(base, 1) != QColor(186, 0, 19));
        // Another selection colour is kept clear of the same way.
        const QColor green(0, 200, 0);
        for (int i = 1; i < 12; ++i) {
            const int d = std::abs(traceCurveColour(base, i, green).hsvHue() - green.hsvHue());
            QVERIFY(std::min(d, 360 - d) >= 40);
        }
    }
};

QTEST_MAIN(TestContourView)
#include "tst_contourview.moc"
