// Guards the unit suffix of tick labels: every label of the axis ends with it; tick labels that
// run into each other (narrow plots, traces far from the origin), an axis with a single label,
// exponent forms and the comma where every other number has the point; and distinct ticks
// printed alike (0,004 / 0,003 / 0,003 … for ticks 0.0005 apart with three decimals); deep wheel
// zoom far from the origin leaving an axis with one label ("102000000 нм": the library leaves
// out a label the widget's border would cut) and carrying the view away from the pointer.
#include "plottesthelpers.h"
#include "plotwidget.h"
#include "suffixaxisticker.h"
#include "ticklabels.h"

#include <QtTest>

#include <algorithm>
#include <cmath>

using namespace PlotTest;

class TestSuffixAxisTicker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void labelsCarryTheSuffix_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QString() << QString("2.5");
        QTest::newRow("mm") << QString(" мм") << QString("2.5 мм");
        QTest::newRow("mkm") << QString(" мкм") << QString("2.5 мкм");
        QTest::newRow("nm") << QString(" нм") << QString("2.5 нм");
    }
    void labelsCarryTheSuffix()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, expected);
        QCOMPARE(tickLabelTexts(QVector<double>{2.0, 2.5}, 0.5, suffix).value(1), expected);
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
        QVERIFY(labels.contains(QString("2.5") + suffix));
        // Setting it again changes the suffix of the installed ticker, not the ticker.
        QSharedPointer<QCPAxisTicker> installed = plot.xAxis->ticker();
        setAxisLabelSuffix(plot.xAxis, QString());
        QCOMPARE(plot.xAxis->ticker(), installed);
        plot.replot();
        QCOMPARE(plot.xAxis->tickVectorLabels(), plain);
        // The other axis is untouched.
        QVERIFY(!dynamic_cast<SuffixAxisTicker*>(plot.yAxis->ticker().data()));
    }

    // The labels of a range and step: fixed, with the point, as many digits as the step needs
    // and no more, all labels alike.
    void labelTextsFollowTheStep_data()
    {
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        QTest::addColumn<double>("step");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("cut 4 µm profile")
            << 0.002 << 0.004 << 0.0005
            << QStringList{"0.0020 мм", "0.0025 мм", "0.0030 мм", "0.0035 мм", "0.0040 мм"};
        QTest::newRow("quarter steps")
            << 0.0 << 0.001 << 0.00025
            << QStringList{"0.00000 мм", "0.00025 мм", "0.00050 мм", "0.00075 мм", "0.00100 мм"};
        QTest::newRow("half steps") << 0.0 << 2.0 << 0.5
                                    << QStringList{"0.0 мм", "0.5 мм", "1.0 мм", "1.5 мм", "2.0 мм"};
        QTest::newRow("negative across zero")
            << -0.001 << 0.001 << 0.0005
            << QStringList{"-0.0010 мм", "-0.0005 мм", "0.0000 мм", "0.0005 мм", "0.0010 мм"};
        QTest::newRow("far from zero")
            << 101749.5 << 101750.25 << 0.25
            << QStringList{"101749.50 мм", "101749.75 мм", "101750.00 мм", "101750.25 мм"};
        QTest::newRow("nm, no decimals, no exponent")
            << 101760000.0 << 101780000.0 << 10000.0
            << QStringList{"101760000 мм", "101770000 мм", "101780000 мм"};
    }
    void labelTextsFollowTheStep()
    {
        QFETCH(double, lower);
        QFETCH(double, upper);
        QFETCH(double, step);
        QFETCH(QStringList, expected);
        const QVector<QString> texts = tickLabelTexts(QCPRange(lower, upper), step, QString(" мм"));
        QCOMPARE(QStringList(texts.toList()), expected);
    }

    void neighbourSteps_data()
    {
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("up");
        QTest::addColumn<double>("down");
        QTest::newRow("1") << 1.0 << 2.0 << 0.5;
        QTest::newRow("2") << 2.0 << 2.5 << 1.0;
        QTest::newRow("2.5") << 2.5 << 5.0 << 2.0;
        QTest::newRow("5") << 5.0 << 10.0 << 2.5;
        QTest::newRow("0.001") << 0.001 << 0.002 << 0.0005;
        QTest::newRow("1000") << 1000.0 << 2000.0 << 500.0;
    }
    void neighbourSteps()
    {
        QFETCH(double, step);
        QFETCH(double, up);
        QFETCH(double, down);
        QCOMPARE(neighbourTickStep(step, true), up);
        QCOMPARE(neighbourTickStep(step, false), down);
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
                const double read = number.toDouble(&ok);
                QVERIFY2(ok, qPrintable(labels[i]));
                QVERIFY2(std::abs(read - ticks[i]) <= (ticks[1] - ticks[0]) / 100, qPrintable(labels[i]));
            }
        }
        // Without a number format of its own an axis gets the same fixed labels.
        PlotWidget plain;
        plain.resize(600, 300);
        plain.setViewport(QRect(0, 0, 600, 300));
        plain.xAxis->setRange(0, 3);
        plain.replot();
        QVERIFY(plain.xAxis->tickVectorLabels().contains("2.5"));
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
            const double needed =
                (metrics.horizontalAdvance(labels[i]) + metrics.horizontalAdvance(labels[i - 1])) / 2.0;
            QVERIFY2(gap > needed + 4, qPrintable(labels[i - 1] + " | " + labels[i]));
        }
        if (width >= 1200)
            QVERIFY(ticks.size() >= 4);
    }

    // Labels left out for room: every second, third … one, where the most stay.
    void spacedLabels_data()
    {
        QTest::addColumn<QVector<double>>("centres");
        QTest::addColumn<double>("size");
        QTest::addColumn<QVector<bool>>("kept");
        QTest::newRow("room for all")
            << QVector<double>{0, 50, 100} << 40.0 << QVector<bool>{true, true, true};
        QTest::newRow("every second")
            << QVector<double>{0, 30, 60, 90, 120} << 40.0 << QVector<bool>{true, false, true, false, true};
        QTest::newRow("every second, even count")
            << QVector<double>{0, 30, 60, 90} << 40.0 << QVector<bool>{true, false, true, false};
        QTest::newRow("every third") << QVector<double>{0, 20, 40, 60, 80} << 45.0
                                     << QVector<bool>{true, false, false, true, false};
        QTest::newRow("one alone") << QVector<double>{0, 10} << 60.0 << QVector<bool>{true, false};
        QTest::newRow("descending") << QVector<double>{120, 90, 60} << 40.0
                                    << QVector<bool>{true, false, true};
        QTest::newRow("none") << QVector<double>{} << 40.0 << QVector<bool>{};
    }
    void spacedLabels()
    {
        QFETCH(QVector<double>, centres);
        QFETCH(double, size);
        QFETCH(QVector<bool>, kept);
        QCOMPARE(spacedTickLabels(centres, QVector<double>(centres.size(), size), kTickLabelGap), kept);
    }

    // No two labels drawn within kTickLabelGap pixels, on narrow percent axes (the profile
    // window's histogram at 1024 px, zoomed or with nothing plotted), on a contour's x axis in
    // nm zoomed by wheel steps, and on an axis that the replot laid out shorter than the ticks
    // were computed for (a narrower window, the other axis's labels grown).
    void labelsKeepTheirGap_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        QTest::addColumn<int>("wheelSteps");
        QTest::addColumn<int>("narrowedTo"); // 0: not resized
        for (int width : {110, 130, 160, 200})
            for (double upper : {0.8, 1.0, 2.5, 12.0, 100.0})
                QTest::newRow(qPrintable(QString("percent, %1 px, 0 … %2 %").arg(width).arg(upper)))
                    << QSize(width, 300) << QString("%") << 0.0 << upper << 0 << 0;
        for (int steps : {1, 2, 3, 6})
            for (int width : {560, 700, 1000})
                QTest::newRow(qPrintable(QString("nm, %1 px, %2 wheel steps").arg(width).arg(steps)))
                    << QSize(width, 450) << QString(" нм") << -2e6 << 1.08e8 << steps << 0;
        QTest::newRow("mm, narrowed 900 → 420 px")
            << QSize(900, 400) << QString(" мм") << 101.7 << 104.9 << 0 << 420;
        QTest::newRow("µm, narrowed 1000 → 560 px")
            << QSize(1000, 400) << QString(" мкм") << 101700.0 << 101704.0 << 0 << 560;
    }
    void labelsKeepTheirGap()
    {
        QFETCH(QSize, size);
        QFETCH(QString, suffix);
        QFETCH(double, lower);
        QFETCH(double, upper);
        const QCPRange range(lower, upper);
        QFETCH(int, wheelSteps);
        QFETCH(int, narrowedTo);
        PlotWidget plot;
        plot.resize(size);
        plot.setViewport(QRect(QPoint(0, 0), size));
        plot.setInteractions(QCP::iRangeZoom);
        for (QCPAxis* a : {plot.xAxis, plot.yAxis}) {
            a->setNumberFormat("f");
            a->setNumberPrecision(3);
            setAxisLabelSuffix(a, suffix);
        }
        QObject::connect(&plot, &QCustomPlot::beforeReplot, &plot,
                         [&plot] { fitTickCountToLength(plot.xAxis); });
        plot.xAxis->setRange(range);
        plot.yAxis->setRange(range.lower * 0.3, range.upper * 0.3);
        plot.replot();
        plot.replot();
        auto check = [&](const QString& when) {
            for (QCPAxis* a : {plot.xAxis, plot.yAxis}) {
                const QString all = when + ": " + QStringList(a->tickVectorLabels().toList()).join(" | ");
                QVERIFY2(!axisTickLabelsCrowd(a), qPrintable(all));
                const QVector<QString> labels = a->tickVectorLabels();
                QVERIFY2(
                    std::any_of(labels.begin(), labels.end(), [](const QString& t) { return !t.isEmpty(); }),
                    qPrintable(all));
            }
        };
        check(QStringLiteral("shown"));
        const QPoint pointer(plot.axisRect()->left() + plot.axisRect()->width() * 9 / 10,
                             plot.axisRect()->center().y());
        for (int step = 1; step <= wheelSteps; ++step) {
            QWheelEvent wheel(QPointF(pointer), QPointF(plot.mapToGlobal(pointer)), QPoint(), QPoint(0, 120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&plot, &wheel);
            check(QString("step %1").arg(step));
        }
        if (narrowedTo > 0) {
            const QSize narrow(narrowedTo, size.height());
            plot.resize(narrow);
            plot.setViewport(QRect(QPoint(0, 0), narrow));
            plot.replot(); // once: the layout finds the axis shorter than before
            check(QStringLiteral("narrowed"));
        }
    }

    // A trace about 100 mm from the origin, zoomed to a corner, in each unit, at both screen
    // widths: at least two labels on every axis, fixed notation, each reading back as its own
    // tick, none touching its neighbour.
    void farFromOriginStaysReadable_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("unit");
        for (int width : {1024, 1600})
            for (int unit : {0, 1, 2})
                QTest::newRow(qPrintable(QString("%1 px, unit %2").arg(width).arg(unit))) << width << unit;
    }
    void farFromOriginStaysReadable()
    {
        QFETCH(int, width);
        QFETCH(int, unit);
        const double factor = unit == 0 ? 1.0 : unit == 1 ? 1000.0 : 1000000.0;
        const QString suffix = axisUnitSuffix(unit);
        PlotWidget plot;
        plot.resize(width * 2 / 3, width / 3);
        plot.setViewport(QRect(0, 0, width * 2 / 3, width / 3));
        plot.axisRect()->setupFullAxesBox(true);
        for (QCPAxis* a : {plot.xAxis, plot.yAxis}) {
            a->setNumberFormat("f");
            a->setNumberPrecision(3);
            setAxisLabelSuffix(a, suffix);
        }
        for (double span : {0.04, 0.5, 3.0}) {
            plot.xAxis->setRange(101.7 * factor, (101.7 + span) * factor);
            plot.yAxis->setRange(-12.3 * factor, (-12.3 + span / 2) * factor);
            plot.replot();
            plot.replot(); // the second layout sees the margins of the first
            for (QCPAxis* a : {plot.xAxis, plot.yAxis}) {
                const QVector<double> ticks = a->tickVector();
                const QVector<QString> labels = a->tickVectorLabels();
                const QString all = QStringList(labels.toList()).join(" | ");
                QVERIFY2(ticks.size() >= 2, qPrintable(all));
                const QFontMetrics metrics(a->tickLabelFont());
                QVector<double> centres;
                QVector<double> sizes;
                for (int i = 0; i < ticks.size(); ++i) {
                    if (labels[i].isEmpty())
                        continue; // a tick whose label was left out for room
                    QString number = labels[i];
                    QVERIFY2(number.endsWith(suffix), qPrintable(all));
                    number.chop(suffix.size());
                    QVERIFY2(!number.contains('e') && !number.contains(','), qPrintable(all));
                    bool ok = false;
                    QVERIFY2(std::abs(number.toDouble(&ok) - ticks[i]) <= (ticks[1] - ticks[0]) / 100 && ok,
                             qPrintable(all));
                    centres.append(a->coordToPixel(ticks[i]));
                    sizes.append(a == plot.xAxis ? metrics.horizontalAdvance(labels[i]) : metrics.height());
                }
                QVERIFY2(centres.size() >= 2, qPrintable(all));
                QVERIFY2(!axisTickLabelsCrowd(a), qPrintable(all));
            }
        }
    }

    // A ramp's corner 102 mm from the origin zoomed in by 60 wheel steps with the pointer on it
    // (1.6 px off it, as a hand puts it) and with the pointer in an empty spot above it, in µm
    // and nm, at both screen widths: after every step the corner, or the point under the pointer,
    // stays where it was on screen (the trace never leaves the view), and every axis shows at
    // least two labels (whole inside the widget, as the library draws them), none touching its
    // neighbour.
    void deepWheelZoomFarFromOrigin_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("unit");
        QTest::addColumn<bool>("onCorner");
        for (int width : {1024, 1600})
            for (int unit : {1, 2})
                for (bool onCorner : {true, false})
                    QTest::newRow(qPrintable(QString("%1 px, unit %2, %3")
                                                 .arg(width)
                                                 .arg(unit)
                                                 .arg(onCorner ? "corner" : "empty spot")))
                        << width << unit << onCorner;
    }
    void deepWheelZoomFarFromOrigin()
    {
        QFETCH(int, width);
        QFETCH(int, unit);
        QFETCH(bool, onCorner);
        const double factor = unit == 1 ? 1000.0 : 1000000.0;
        const QString suffix = axisUnitSuffix(unit);
        PlotWidget plot;
        const QSize size(width * 2 / 3, width / 2);
        plot.resize(size);
        plot.setViewport(QRect(QPoint(0, 0), size));
        for (QCPAxis* a : {plot.xAxis, plot.yAxis})
            setAxisLabelSuffix(a, suffix);
        plot.setInteractions(QCP::iRangeZoom);
        plot.xAxis->setRange(99.0 * factor, 113.0 * factor);
        plot.yAxis->setRange(0.0, 11.0 * factor);
        plot.replot();
        plot.replot();
        // The ramp's corner about 102 mm out, between pixels.
        const QPointF cornerPixel(plot.axisRect()->left() + plot.axisRect()->width() * 2 / 10 + 0.37,
                                  plot.axisRect()->top() + plot.axisRect()->height() / 2 + 0.61);
        const QPointF corner(plot.xAxis->pixelToCoord(cornerPixel.x()),
                             plot.yAxis->pixelToCoord(cornerPixel.y()));
        auto* ramp = new QCPCurve(plot.xAxis, plot.yAxis);
        ramp->setData({0, 1, 2}, {100.0 * factor, corner.x(), 112.0 * factor},
                      {corner.y(), corner.y(), corner.y() + 5.0 * factor});
        plot.replot();
        const QPoint pointer = onCorner ? QPoint(qRound(cornerPixel.x() + 1.2), qRound(cornerPixel.y() - 1.0))
                                        : QPoint(qRound(cornerPixel.x()), qRound(cornerPixel.y() - 60));
        const QPointF held =
            onCorner ? corner
                     : QPointF(plot.xAxis->pixelToCoord(pointer.x()), plot.yAxis->pixelToCoord(pointer.y()));
        const QPointF heldPixel = onCorner ? cornerPixel : QPointF(pointer);
        for (int step = 1; step <= 60; ++step) {
            QWheelEvent wheel(QPointF(pointer), QPointF(plot.mapToGlobal(pointer)), QPoint(), QPoint(0, 120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&plot, &wheel);
            const QString at = QString("step %1").arg(step);
            QVERIFY2(std::abs(plot.xAxis->coordToPixel(held.x()) - heldPixel.x()) <= 0.5, qPrintable(at));
            QVERIFY2(std::abs(plot.yAxis->coordToPixel(held.y()) - heldPixel.y()) <= 0.5, qPrintable(at));
            for (QCPAxis* a : {plot.xAxis, plot.yAxis}) {
                const bool horizontal = a == plot.xAxis;
                const QFontMetrics metrics(a->tickLabelFont());
                const QVector<double> ticks = a->tickVector();
                const QVector<QString> labels = a->tickVectorLabels();
                QVector<double> centres;
                QVector<double> sizes;
                for (int i = 0; i < ticks.size() && i < labels.size(); ++i) {
                    if (labels[i].isEmpty())
                        continue;
                    const QRect text = metrics.boundingRect(0, 0, 0, 0, Qt::TextDontClip, labels[i]);
                    const double c = a->coordToPixel(ticks[i]);
                    const double half = (horizontal ? text.width() : text.height()) / 2.0;
                    const double end = horizontal ? size.width() : size.height();
                    if (c - half >= 0 && c + half <= end) {
                        centres.append(c);
                        sizes.append(horizontal ? text.width() : text.height());
                    }
                }
                const QString all = at + ": " + QStringList(labels.toList()).join(" | ");
                QVERIFY2(centres.size() >= 2, qPrintable(all));
                QVERIFY2(!axisTickLabelsCrowd(a), qPrintable(all));
            }
        }
        QVERIFY(plot.xAxis->range().size() < 0.001 * factor);
    }
};

QTEST_MAIN(TestSuffixAxisTicker)
#include "tst_suffixaxisticker.moc"
