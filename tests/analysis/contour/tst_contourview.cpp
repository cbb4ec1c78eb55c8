// Guards the contour window's view arithmetic: the equal-scale fit with 5 % margins (and no fit
// at all for no points, one point or a constant contour), the wheel factors of the scale modes,
// the report designations and the key filter that types the decimal comma.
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
        QTest::newRow("dot") << int(Qt::Key_Period) << "." << "2,";
        QTest::newRow("cyrillic be") << int(Qt::Key_Comma) << "б" << "2,";
        QTest::newRow("slash") << int(Qt::Key_Slash) << "/" << "2,";
        QTest::newRow("digit") << int(Qt::Key_5) << "5" << "25";
        QTest::newRow("arrow") << int(Qt::Key_Left) << "" << "2";
        QTest::newRow("shift alone") << int(Qt::Key_Shift) << "" << "2";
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
};

QTEST_MAIN(TestContourView)
#include "tst_contourview.moc"
