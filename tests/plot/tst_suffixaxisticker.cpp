// Guards the unit suffix of tick labels: every label of the axis ends with it, the number keeps the locale's
// format; and tick labels of a narrow plot running into each other.
#include "plottesthelpers.h"
#include "plotwidget.h"
#include "suffixaxisticker.h"

#include <QtTest>

using namespace PlotTest;

class ExposedTicker : public SuffixAxisTicker
{
public:
    using SuffixAxisTicker::getTickLabel;
};

class TestSuffixAxisTicker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void labelOfOneTick_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QString() << QString("2,5");
        QTest::newRow("mm") << QString(" мм") << QString("2,5 мм");
        QTest::newRow("mkm") << QString(" мкм") << QString("2,5 мкм");
        QTest::newRow("nm") << QString(" нм") << QString("2,5 нм");
    }
    void labelOfOneTick()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, expected);
        ExposedTicker ticker;
        ticker.setLabelSuffix(suffix);
        QCOMPARE(ticker.getTickLabel(2.5, QLocale(), QChar('g'), 6), expected);
    }

    void axisLabelsCarryTheUnit_data()
    {
        QTest::addColumn<int>("axisUnit");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("0") << 0 << QString(" мм");
        QTest::newRow("1") << 1 << QString(" мкм");
        QTest::newRow("2") << 2 << QString(" нм");
    }
    void axisLabelsCarryTheUnit()
    {
        QFETCH(int, axisUnit);
        QFETCH(QString, suffix);
        QCOMPARE(axisUnitSuffix(axisUnit), suffix);
        PlotWidget plot;
        layOut(plot);
        plot.xAxis->setRange(0, 3);
        const QVector<QString> plain = (plot.replot(), plot.xAxis->tickVectorLabels());
        setAxisLabelSuffix(plot.xAxis, axisUnitSuffix(axisUnit));
        plot.replot();
        const QVector<QString> labels = plot.xAxis->tickVectorLabels();
        QCOMPARE(labels.size(), plain.size());
        QVERIFY(labels.size() > 1);
        for (int i = 0; i < labels.size(); ++i)
            QCOMPARE(labels.at(i), plain.at(i) + suffix);
        QVERIFY(labels.contains(QString("2,5") + suffix));
        // Setting it again changes the suffix of the installed ticker, not the ticker.
        QSharedPointer<QCPAxisTicker> installed = plot.xAxis->ticker();
        setAxisLabelSuffix(plot.xAxis, QString());
        QCOMPARE(plot.xAxis->ticker(), installed);
        plot.replot();
        QCOMPARE(plot.xAxis->tickVectorLabels(), plain);
        // The other axis is untouched.
        QVERIFY(!dynamic_cast<SuffixAxisTicker*>(plot.yAxis->ticker().data()));
    }

    // A narrow plot gets fewer ticks, so neighbouring labels keep apart; a wide one keeps five.
    void tickCountFollowsTheLength_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("upper");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("precision"); // 0: the library's "g" format
        QTest::newRow("histogram, 160 px") << 160 << 35.0 << QString("%") << 0;
        QTest::newRow("bearing ratio, 160 px") << 160 << 100.0 << QString("%") << 0;
        QTest::newRow("profile, 420 px") << 420 << 15000.0 << QString(" мм") << 3;
        QTest::newRow("profile, 530 px") << 530 << 15000.0 << QString(" мм") << 3;
        QTest::newRow("profile, 600 px, short") << 600 << 4.0 << QString(" мм") << 3;
        QTest::newRow("histogram, 250 px") << 250 << 35.0 << QString("%") << 0;
        QTest::newRow("profile, 1200 px") << 1200 << 15000.0 << QString(" мм") << 3;
    }
    void tickCountFollowsTheLength()
    {
        QFETCH(int, width);
        QFETCH(double, upper);
        QFETCH(QString, suffix);
        QFETCH(int, precision);
        PlotWidget plot;
        plot.resize(width, 250);
        plot.setViewport(QRect(0, 0, width, 250));
        if (precision > 0) {
            plot.xAxis->setNumberFormat("f");
            plot.xAxis->setNumberPrecision(precision);
        }
        setAxisLabelSuffix(plot.xAxis, suffix);
        plot.xAxis->setRange(0, upper);
        plot.replot();
        fitTickCountToLength(plot.xAxis);
        plot.replot();
        const QVector<double> ticks = plot.xAxis->tickVector();
        const QVector<QString> labels = plot.xAxis->tickVectorLabels();
        QVERIFY(ticks.size() >= 2);
        const QFontMetrics metrics(plot.xAxis->tickLabelFont());
        for (int i = 1; i < ticks.size(); ++i) {
            const double gap = plot.xAxis->coordToPixel(ticks[i]) - plot.xAxis->coordToPixel(ticks[i - 1]);
            const double needed = (metrics.horizontalAdvance(labels[i]) + metrics.horizontalAdvance(labels[i - 1])) / 2.0;
            QVERIFY2(gap > needed + 4, qPrintable(labels[i - 1] + " | " + labels[i]));
        }
        if (width >= 1200)
            QVERIFY(ticks.size() >= 4);
    }
};

QTEST_MAIN(TestSuffixAxisTicker)
#include "tst_suffixaxisticker.moc"
