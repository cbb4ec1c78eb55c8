// Guards the unit suffix of tick labels: every label of the axis ends with it, the number keeps the locale's
// format; tick labels of a narrow plot running into each other; and distinct ticks printed alike
// (0,004 / 0,003 / 0,003 … for ticks 0.0005 apart with three decimals).
#include "plottesthelpers.h"
#include "plotwidget.h"
#include "suffixaxisticker.h"
#include "ticklabels.h"

#include <QtTest>

#include <cmath>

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

    // The labels of a range and step in a format: as many more digits as the step needs, all
    // labels alike, never fewer than the format asks for.
    void labelTextsFollowTheStep_data()
    {
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        QTest::addColumn<double>("step");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("precision");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("cut 4 µm profile, mm, f3")
            << 0.002 << 0.004 << 0.0005 << "f" << 3
            << QStringList{"0,0020 мм", "0,0025 мм", "0,0030 мм", "0,0035 мм", "0,0040 мм"};
        QTest::newRow("quarter steps") << 0.0 << 0.001 << 0.00025 << "f" << 3
                                       << QStringList{"0,00000 мм", "0,00025 мм", "0,00050 мм", "0,00075 мм",
                                                      "0,00100 мм"};
        QTest::newRow("coarse step keeps three decimals") << 0.0 << 2.0 << 0.5 << "f" << 3
                                                          << QStringList{"0,000 мм", "0,500 мм", "1,000 мм",
                                                                         "1,500 мм", "2,000 мм"};
        QTest::newRow("negative across zero") << -0.001 << 0.001 << 0.0005 << "f" << 3
                                              << QStringList{"-0,0010 мм", "-0,0005 мм", "0,0000 мм", "0,0005 мм",
                                                             "0,0010 мм"};
        QTest::newRow("g6 far from zero") << 100.0 << 100.0002 << 0.00005 << "g" << 6
                                          << QStringList{"100 мм", "100,00005 мм", "100,0001 мм", "100,00015 мм",
                                                         "100,0002 мм"};
        QTest::newRow("g6 plain") << 0.0 << 2.0 << 0.5 << "g" << 6
                                  << QStringList{"0 мм", "0,5 мм", "1 мм", "1,5 мм", "2 мм"};
    }
    void labelTextsFollowTheStep()
    {
        QFETCH(double, lower);
        QFETCH(double, upper);
        QFETCH(double, step);
        QFETCH(QString, format);
        QFETCH(int, precision);
        QFETCH(QStringList, expected);
        const QVector<QString> texts =
            tickLabelTexts(QCPRange(lower, upper), step, QLocale(), format.at(0), precision, QString(" мм"));
        QCOMPARE(QStringList(texts.toList()), expected);
    }

    void precisionEdges()
    {
        // One tick, or none: nothing to tell apart.
        QCOMPARE(tickLabelPrecision({0.0035}, 'f', 3), 3);
        QCOMPARE(tickLabelPrecision({}, 'f', 3), 3);
        // Non-finite ticks are passed over, and the precision stays bounded.
        QCOMPARE(tickLabelPrecision({qInf(), 0.001, 0.0015}, 'f', 3), 4);
        QVERIFY(tickLabelPrecision({1.0, 1.0 + 1e-15}, 'f', 3) <= 17);
        QCOMPARE(tickLabelPrecision({0.0, 0.00005}, 'f', 0), 5);
    }

    // The real axes of a plot, after a replot, at the two screen widths where it was seen: a
    // profile cut to a few micrometres shown in millimetres with three decimals.
    void plotAxesNeverRepeatALabel_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<double>("span");
        QTest::newRow("1024x768, 4 µm") << 1024 << 768 << 0.004;
        QTest::newRow("1600x1000, 4 µm") << 1600 << 1000 << 0.004;
        QTest::newRow("1600x1000, 0.4 µm") << 1600 << 1000 << 0.0004;
        QTest::newRow("1024x768, 40 µm") << 1024 << 768 << 0.04;
    }
    void plotAxesNeverRepeatALabel()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(double, span);
        PlotWidget plot;
        plot.resize(width, height / 3);
        plot.setViewport(QRect(0, 0, width, height / 3));
        plot.axisRect()->setupFullAxesBox(true);
        for (QCPAxis* a : plot.axisRect()->axes()) {
            a->setNumberFormat("f");
            a->setNumberPrecision(3);
            a->setTickLabels(true);
        }
        setAxisLabelSuffix(plot.yAxis, " мм");
        plot.xAxis->setRange(0.0, 4 * span);
        plot.yAxis->setRange(0.0015, 0.0015 + span);
        plot.replot();
        for (QCPAxis* a : plot.axisRect()->axes()) {
            const QVector<double> ticks = a->tickVector();
            const QVector<QString> labels = a->tickVectorLabels();
            QVERIFY(ticks.size() >= 2);
            QVERIFY2(!axisHasRepeatedTickLabels(a), qPrintable(QStringList(labels.toList()).join(" / ")));
            // Every label names its own tick.
            for (int i = 0; i < ticks.size(); ++i) {
                QString number = labels[i];
                number.remove(" мм");
                bool ok = false;
                const double read = QLocale().toDouble(number, &ok);
                QVERIFY2(ok, qPrintable(labels[i]));
                QVERIFY2(std::abs(read - ticks[i]) <= (ticks[1] - ticks[0]) / 100, qPrintable(labels[i]));
            }
        }
        // Without a number format of its own an axis keeps the library's labels.
        PlotWidget plain;
        plain.resize(600, 300);
        plain.setViewport(QRect(0, 0, 600, 300));
        plain.xAxis->setRange(0, 3);
        plain.replot();
        QVERIFY(plain.xAxis->tickVectorLabels().contains("2,5"));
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
