// Guards the unit suffix of tick labels: every label of the axis ends with it, the number keeps the locale's
// format.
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
};

QTEST_MAIN(TestSuffixAxisTicker)
#include "tst_suffixaxisticker.moc"
