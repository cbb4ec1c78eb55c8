// Guards the contour window: which widgets each mode shows, the tool buttons choosing their tool
// and the second click (or opening a panel) returning to none, the parameter questions and
// their cancellation, wheel scaling, the equal-scale fit (left alone without points), curves in
// the display unit, levelling surviving a settings change, rows mirrored from the manager, the
// Delete key, report designations that are never doubled and value labels that get their own
// font back after report mode, the first hint of a drawing import on the status bar and the
// drawing on the plot without a mouse move, tool captions shown whole at 1024 x 768, and tick
// labels that repeat on a small part far from the origin, and a full view that cut a trace's
// ends off on a plot taller than wide (also in calibration mode), and value labels put at the
// plot's edges that were cut there or left out of the protocol's picture; a view kept across a
// tab switch and a unit change there and back.
#include "abstracttrace.h"
#include "compareplanedxf.h"
#include "constants.h"
#include "contouranalisiswidget.h"
#include "contourreport.h"
#include "contourtab.h"
#include "contourtrace.h"
#include "distancemeasurement.h"
#include "labelplacement.h"
#include "measurement.h"
#include "measurementsmanager.h"
#include "measurementtreewidget.h"
#include "plotclick.h"
#include "plotwidget.h"
#include "settings.h"
#include "ticklabels.h"
#include "ui_contouranalisiswidget.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QtTest>

#include <cmath>
#include <memory>

namespace
{

// The roof of 101 points in micrometres: up with slope 0.4 to x = 5000, down again to 10000.
QVector<QPointF> roof()
{
    QVector<QPointF> pts;
    for (int i = 0; i <= 100; ++i) {
        const double x = i * 100.0;
        pts.append({x, x <= 5000 ? x * 0.4 : (10000 - x) * 0.4});
    }
    return pts;
}

// Columns of a band of a picture crossed by a dark line (the drawing is outlined in black,
// smoothed over two pixel rows at most).
int darkColumns(const QImage& image, const QRect& band)
{
    int n = 0;
    for (int x = band.left(); x <= band.right(); ++x) {
        int darkest = 255;
        for (int y = band.top(); y <= band.bottom(); ++y)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
        n += darkest < 150 ? 1 : 0;
    }
    return n;
}

// A square of DXF lines, in millimetres.
QString writeSquare(const QString& name, QRectF r)
{
    const QVector<QPointF> c{r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft(), r.topLeft()};
    QByteArray text = "  0\nSECTION\n  2\nENTITIES\n";
    for (int i = 0; i + 1 < c.size(); ++i) {
        text += "  0\nLINE\n  8\n0\n";
        text += " 10\n" + QByteArray::number(c[i].x()) + "\n 20\n" + QByteArray::number(c[i].y()) + "\n";
        text +=
            " 11\n" + QByteArray::number(c[i + 1].x()) + "\n 21\n" + QByteArray::number(c[i + 1].y()) + "\n";
    }
    text += "  0\nENDSEC\n  0\nEOF\n";
    QFile f(QDir::current().absoluteFilePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return f.fileName();
}

} // namespace

class TestContourWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        qRegisterMetaType<Measurement*>("Measurement*");
    }

    void normalAndCalibrationWidgets()
    {
        Settings::instance().default_trace_file_name = "Деталь-7";
        {
            ContourAnalisisWidget w(nullptr, false);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            Ui::ContourAnalisisWidget* ui = w.form();
            QVERIFY(ui->detailNameEdit->isVisible());
            QCOMPARE(ui->detailNameEdit->text(), QString("Деталь-7"));
            QVERIFY(ui->commentTextEdit->isVisible());
            QVERIFY(!ui->groupBox->isVisible());
            QVERIFY(!ui->pushButtonErrorPlane->isEnabled());
            QVERIFY(!ui->frameDistance->isVisible());
        }
        const bool oldAngles = Settings::instance().angles_in_deg;
        Settings::instance().angles_in_deg = false;
        Settings::instance().is_developer_mode = false;
        auto down = contourTrace(roof(), 1.0, 1, 0);
        {
            ContourAnalisisWidget w(nullptr, true);
            QVERIFY(Settings::instance().angles_in_deg); // decimal degrees while calibrating
            w.setTraces({down.get()});
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            Ui::ContourAnalisisWidget* ui = w.form();
            QVERIFY(!ui->detailNameEdit->isVisible());
            QVERIFY(ui->groupBox->isVisible());
            QVERIFY(ui->downHeadRadiusSpinBox->isVisible());
            QVERIFY(!ui->upperHeadRadiusSpinBox->isVisible());
            QVERIFY(!ui->needleBiasSpinBox->isVisible());
            QVERIFY(!ui->xAxisCompressionRatioSpinBox->isVisible());
            QVERIFY(!ui->referenceBallRadiusSpinBox->isVisible());
            QVERIFY(!ui->calibrationCirclePushButton->isVisible());
            QVERIFY(ui->savePushButton->isVisible() && ui->saveAsPushButton->isVisible() &&
                    ui->discardChangesPushButton->isVisible());
            QCOMPARE(w.tree()->headerItem()->text(1), QString("ЗНАЧЕНИЕ"));
        }
        QCOMPARE(Settings::instance().angles_in_deg, false); // restored when the window goes
        Settings::instance().angles_in_deg = oldAngles;

        Settings::instance().is_developer_mode = true;
        auto up = contourTrace(roof(), 1.0, 0, 1);
        {
            ContourAnalisisWidget w(nullptr, true);
            w.setTraces({down.get(), up.get()});
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            Ui::ContourAnalisisWidget* ui = w.form();
            QVERIFY(ui->upperHeadRadiusSpinBox->isVisible() && ui->downHeadRadiusSpinBox->isVisible());
            QVERIFY(ui->needleBiasSpinBox->isVisible() && ui->doubleSidedProbeHighSpinBox->isVisible());
            QVERIFY(ui->roughnessRatioSpinBox->isVisible());
            QVERIFY(ui->xAxisCompressionRatioSpinBox->isVisible() &&
                    ui->enableGaussFilterCheckBox->isVisible());
        }
        Settings::instance().is_developer_mode = false;
    }

    void bindingsChooseTheirTool()
    {
        ContourAnalisisWidget w(nullptr, false);
        auto trace = contourTrace(roof(), 1.0);
        w.setTraces({trace.get()});
        ContourAnalisisWidget::askSelectionCount = [](QWidget*, int* c) {
            *c = 3;
            return true;
        };
        ContourAnalisisWidget::askInscribedRadius = [](QWidget*, const QString&, double* r) {
            *r = 2.5;
            return true;
        };
        QCOMPARE(w.toolBindings().size(), 32);
        for (const auto& b : w.toolBindings()) {
            b.panelAction->setChecked(true); // open its panel
            b.button->setCheckable(true);
            b.button->setEnabled(true); // the drawing deviation waits for a drawing otherwise
            b.button->click();
            QCOMPARE(w.measurementsManager()->currentTool(), int(b.type));
            QVERIFY(!b.button->isCheckable());
            // Opening another panel switches the tool off.
            QAction* other =
                b.panelAction == w.form()->actionScale ? w.form()->actionDistance : w.form()->actionScale;
            other->setChecked(true);
            QCOMPARE(w.measurementsManager()->currentTool(), int(M_NONE));
            QVERIFY(b.button->isCheckable());
            other->setChecked(false);
        }
        QCOMPARE(Settings::instance().inscribed_circle_radius_measurement, 2.5);
    }

    void cancelledQuestionsGiveEmptyParameters()
    {
        ContourAnalisisWidget w(nullptr, false);
        auto trace = contourTrace(roof(), 1.0);
        w.setTraces({trace.get()});
        int asked = 0;
        ContourAnalisisWidget::askSelectionCount = [&](QWidget*, int*) {
            ++asked;
            return false;
        };
        ContourAnalisisWidget::askInscribedRadius = [&](QWidget*, const QString& suffix, double*) {
            ++asked;
            return suffix == " мм" ? false : true;
        };
        w.form()->actionErrors->setChecked(true);
        w.form()->pushButtonRadiusErrorByTwoSegment->setCheckable(true);
        w.form()->pushButtonRadiusErrorByTwoSegment->click();
        QCOMPARE(w.measurementsManager()->currentTool(), int(M_RDE_BY_TWO_SEGMENT));
        w.form()->actionAngle->setChecked(true);
        w.form()->actionCircumferenceAdditionalGeometry->setChecked(true);
        w.form()->pushButtonAGCircumSpecified->setCheckable(true);
        w.form()->pushButtonAGCircumSpecified->click();
        QCOMPARE(w.measurementsManager()->currentTool(), int(M_CIRCUMF_AG_SPECIFIED));
        QCOMPARE(asked, 2);
    }

    void curvesInDisplayUnit_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<double>("factor");
        QTest::newRow("mm") << 0 << 0.001;
        QTest::newRow("um") << 1 << 1.0;
        QTest::newRow("nm") << 2 << 1000.0;
        QTest::newRow("unknown unit is mm") << 7 << 0.001;
    }
    void curvesInDisplayUnit()
    {
        QFETCH(int, unit);
        QFETCH(double, factor);
        ScopedUnit scoped(unit);
        ContourAnalisisWidget w(nullptr, false);
        auto trace = contourTrace(roof(), 1.0);
        w.setTraces({trace.get()});
        QCPCurve* c = w.traceCurves().at(0);
        QCOMPARE(c->data()->size(), 101);
        QVERIFY(std::abs((c->data()->begin() + 50)->key - 5000 * factor) < 1e-9 * factor);
        QVERIFY(std::abs((c->data()->begin() + 50)->value - 2000 * factor) < 1e-9 * factor);
        // The equal-scale fit with 5 % margins: x from −500 to 10500 µm.
        QVERIFY(std::abs(w.plot()->xAxis->range().center() - 5000 * factor) < 1e-6 * factor);
        QVERIFY(w.plot()->xAxis->range().size() >= 11000 * factor * 0.999);
    }

    // A part 4 µm across, 100 mm from the origin, in every unit: the library's six significant
    // digits would print 100,001 for two neighbouring ticks; each axis names every tick apart.
    // Two traces in one tab: two colours and a legend naming them (and nothing else).
    void twoTracesTwoColoursAndALegend()
    {
        auto first = contourTrace(roof(), 1.0);
        auto second = contourTrace(roof(), 1.0);
        ContourAnalisisWidget w(nullptr, false);
        w.setTraces({first.get(), second.get()});
        QCPCurve* a = w.plot()->curve(0);
        QCPCurve* b = w.plot()->curve(1);
        QVERIFY(a && b);
        QCOMPARE(a->pen().color(), QColor(Settings::instance().graph_color));
        QVERIFY(a->pen().color() != b->pen().color());
        QVERIFY(w.plot()->legend->visible());
        QCOMPARE(w.plot()->legend->itemCount(), 2);
        QVERIFY(!a->name().isEmpty() && a->name() != b->name());
        // One trace: no legend.
        ContourAnalisisWidget single(nullptr, false);
        single.setTraces({first.get()});
        QVERIFY(!single.plot()->legend->visible());
    }

    void tickLabelsNeverRepeat_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("unit");
        QTest::newRow("1024x768, mm") << QSize(1024, 768) << 0;
        QTest::newRow("1600x1000, mm") << QSize(1600, 1000) << 0;
        QTest::newRow("1600x1000, µm") << QSize(1600, 1000) << 1;
        QTest::newRow("1024x768, nm") << QSize(1024, 768) << 2;
    }
    void tickLabelsNeverRepeat()
    {
        QFETCH(QSize, size);
        QFETCH(int, unit);
        ScopedUnit scoped(unit);
        ContourAnalisisWidget w(nullptr, false);
        QVector<QPointF> pts;
        for (int i = 0; i <= 40; ++i)
            pts.append({100000.0 + i * 0.1, 50000.0 + 2.0 * std::sin(i * 0.3)});
        auto trace = contourTrace(pts, 1.0);
        w.resize(size);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.setTraces({trace.get()});
        w.plot()->replot();
        int checked = 0;
        for (QCPAxis* a : w.plot()->axisRect()->axes()) {
            if (!a->visible() || !a->tickLabels())
                continue;
            QVERIFY(a->tickVector().size() >= 2);
            const QString all = QStringList(a->tickVectorLabels().toList()).join(" / ");
            QVERIFY2(!axisHasRepeatedTickLabels(a), qPrintable(all));
            // Fixed notation with the point, and no label touching its neighbour.
            QVERIFY2(!all.contains('e') && !all.contains(',') && !all.contains(QChar(0x00B7)),
                     qPrintable(all));
            const QFontMetrics metrics(a->tickLabelFont());
            QVector<double> centres, sizes;
            for (int i = 0; i < a->tickVector().size(); ++i) {
                centres << a->coordToPixel(a->tickVector().at(i));
                sizes << (a->orientation() == Qt::Horizontal
                              ? metrics.horizontalAdvance(a->tickVectorLabels().at(i))
                              : metrics.height());
            }
            QVERIFY2(!tickLabelsCrowd(centres, sizes, 2), qPrintable(all));
            ++checked;
        }
        QCOMPARE(checked, 2);
    }

    // A tilted line on a plot taller than wide, in a tab and in the calibration window: the
    // full view holds the whole trace after the traces are set, a unit change, the reset
    // button's fit and a hide and show (a tab switch).
    void fullViewHoldsTheTraceOnATallPlot_data()
    {
        QTest::addColumn<bool>("calibration");
        QTest::addColumn<QSize>("size");
        QTest::newRow("tab, 900x1000") << false << QSize(900, 1000);
        QTest::newRow("tab, 1024x768") << false << QSize(1024, 768);
        QTest::newRow("tab, 1600x1000") << false << QSize(1600, 1000);
        QTest::newRow("calibration, 700x700") << true << QSize(700, 700);
    }
    void fullViewHoldsTheTraceOnATallPlot()
    {
        QFETCH(bool, calibration);
        QFETCH(QSize, size);
        ScopedUnit scoped(1);
        ContourAnalisisWidget w(nullptr, calibration);
        QVector<QPointF> pts;
        for (int i = 0; i <= 200; ++i)
            pts.append({i * 25.0, 1000.0 + i * 2.5}); // 5 mm long, rising 0.5 mm
        auto trace = contourTrace(pts, 1.0);
        w.resize(size);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.setTraces({trace.get()});
        auto holdsTrace = [&](const char* when) {
            const QCPCurve* c = w.traceCurves().at(0);
            const double first = c->data()->begin()->key;
            const double last = (c->data()->end() - 1)->key;
            const QCPRange x = w.plot()->xAxis->range();
            const QCPRange y = w.plot()->yAxis->range();
            const QString seen = QString("%1: x %2 … %3 for %4 … %5, plot %6x%7")
                                     .arg(when)
                                     .arg(x.lower)
                                     .arg(x.upper)
                                     .arg(first)
                                     .arg(last)
                                     .arg(w.plot()->axisRect()->width())
                                     .arg(w.plot()->axisRect()->height());
            QVERIFY2(x.lower < std::min(first, last) && x.upper > std::max(first, last), qPrintable(seen));
            QVERIFY2(y.lower < (c->data()->begin())->value && y.upper > (c->data()->end() - 1)->value,
                     qPrintable(seen));
            const QCPAxisRect* r = w.plot()->axisRect();
            QVERIFY2(std::abs(x.size() / r->width() - y.size() / r->height()) < 1e-6 * x.size() / r->width(),
                     qPrintable(seen));
        };
        holdsTrace("set");
        Settings::instance().axis_unit = 2;
        w.applyAxisUnit();
        holdsTrace("unit");
        w.plot()->xAxis->scaleRange(0.1);
        w.resetScale();
        holdsTrace("reset");
        w.hide();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        holdsTrace("shown again");
    }

    void resetScaleWithoutPointsKeepsRanges()
    {
        ContourAnalisisWidget w(nullptr, false);
        auto single = contourTrace({{100, 100}}, 1.0);
        w.plot()->xAxis->setRange(-3, 7);
        w.plot()->yAxis->setRange(1, 2);
        w.setTraces({single.get()});
        w.resetScale();
        QCOMPARE(w.plot()->xAxis->range().lower, -3.0);
        QCOMPARE(w.plot()->yAxis->range().upper, 2.0);
        QVERIFY(std::isfinite(w.plot()->xAxis->range().size()));
    }

    void wheelScalesOneAxis()
    {
        ContourAnalisisWidget w(nullptr, false);
        auto trace = contourTrace(roof(), 1.0);
        w.setTraces({trace.get()});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.form()->actionScale->setChecked(true);
        w.form()->pushButtonScaleX->click();
        const QCPRange x0 = w.plot()->xAxis->range(), y0 = w.plot()->yAxis->range();
        QWheelEvent wheel(QPointF(100, 100), QPointF(w.plot()->mapToGlobal(QPoint(100, 100))), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        emit w.plot()->mouseWheel(&wheel);
        QVERIFY(std::abs(w.plot()->xAxis->range().size() - x0.size() / 0.85) < 1e-9 * x0.size());
        QCOMPARE(w.plot()->yAxis->range().size(), y0.size());
        // Clicking the mode's button again ends it: the wheel changes nothing more.
        w.form()->pushButtonScaleX->click();
        const double after = w.plot()->xAxis->range().size();
        emit w.plot()->mouseWheel(&wheel);
        QCOMPARE(w.plot()->xAxis->range().size(), after);
    }

    void rowsDeleteKeyAndReportMode()
    {
        ContourAnalisisWidget w(nullptr, false);
        auto trace = contourTrace(roof(), 1.0);
        w.setTraces({trace.get()});
        MeasurementsManager* m = w.measurementsManager();
        // Two equidistant horizontal lines made from the tree's request path and one made by hand.
        m->setMode(M_CLICK_HORIZONTAL_LINE, true, true, QString());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        PlotWidget* plot = w.plot();
        clickAt(plot, {2.5, 1.0});
        Measurement* line = m->current();
        QVERIFY(line && line->isFinished());
        w.addMeasurement(line->id(), M_CLICK_HORIZONTAL_LINE, 0.5);
        QCOMPARE(m->kept().size(), 2);
        QTreeWidgetItem* extra = w.tree()->extraGeometryGroup;
        QCOMPARE(extra->childCount(), 2);

        // Delete key on the selected row.
        extra->child(1)->setSelected(true);
        const int idSecond = extra->child(1)->data(0, Qt::UserRole).toInt();
        QTest::keyClick(&w, Qt::Key_Delete);
        QTRY_COMPARE(m->kept().size(), 1);
        QVERIFY(!m->findMeasurement(idSecond));
        QCOMPARE(extra->childCount(), 1);
        // With nothing selected, Delete deletes nothing.
        w.tree()->clearSelection();
        QTest::keyClick(&w, Qt::Key_Delete);
        QCoreApplication::processEvents();
        QCOMPARE(m->kept().size(), 1);

        // Report mode twice numbers once; extra geometry keeps its text.
        w.enterReportMode();
        w.enterReportMode();
        QCOMPARE(extra->child(0)->text(0), QString("Горизонтальная прямая"));
        w.leaveReportMode();
        QCOMPARE(extra->child(0)->text(0), QString("Горизонтальная прямая"));
    }

    void reportModeGivesLabelsTheirFontBack()
    {
        ScopedUnit scoped(0);
        const bool oldAlternative = Settings::instance().alternative_measurement;
        Settings::instance().alternative_measurement = false; // a click for each point
        ContourAnalisisWidget w(nullptr, false);
        auto trace = contourTrace(roof(), 1.0);
        w.setTraces({trace.get()});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.form()->actionDistance->setChecked(true);
        w.form()->pushButtonHorisontalDistance->click();
        clickAt(w.plot(), {2, 0.8});
        clickAt(w.plot(), {4, 1.6});
        clickAt(w.plot(), {3, 1.8}); // the label's place
        QCOMPARE(w.measurementsManager()->kept().size(), 1);
        auto* d = dynamic_cast<DistanceMeasurement*>(w.measurementsManager()->kept().first());
        QVERIFY(d && d->isFinished());
        const QFont before = d->valueLabel()->font();
        QCOMPARE(before, plotFont);

        w.enterReportMode();
        QCOMPARE(d->valueLabel()->font().pointSize(), 20);
        QCOMPARE(d->valueLabel()->text(), QString("L_1"));
        w.leaveReportMode();
        QCOMPARE(d->valueLabel()->font(), before);
        // A second report leaves them the same again.
        w.enterReportMode();
        w.leaveReportMode();
        QCOMPARE(d->valueLabel()->font(), before);
        Settings::instance().alternative_measurement = oldAlternative;
    }

    // Five distances with their labels put at the four edges of the plot: every label whole
    // inside the axis rectangle, in the tab, in the protocol's picture (large designations) and
    // after it; zoomed in, a label is whole inside or out of view, never cut.
    void labelsAtThePlotEdgesStayWhole()
    {
        ScopedUnit scoped(0);
        const bool oldAlternative = Settings::instance().alternative_measurement;
        Settings::instance().alternative_measurement = false; // a click for each point
        ContourAnalisisWidget w(nullptr, false);
        auto trace = contourTrace(roof(), 1.0);
        w.resize(1024, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.setTraces({trace.get()});
        const QCPRange x = w.plot()->xAxis->range();
        const QCPRange y = w.plot()->yAxis->range();
        const double dx = x.size() * 0.005;
        const double dy = y.size() * 0.005;
        struct Pick {
            QPushButton* tool;
            QPointF first, second, label;
        };
        Ui::ContourAnalisisWidget* f = w.form();
        const QVector<Pick> picks{
            {f->pushButtonHorisontalDistance, {1, 0.4}, {9, 0.4}, {5, y.lower + dy}},
            {f->pushButtonVerticalDistance, {0, 0}, {5, 2}, {x.lower + dx, 1}},
            {f->pushButtonVerticalDistance, {10, 0}, {5, 2}, {x.upper - dx, 1}},
            {f->pushButtonDirectDistance, {2, 0.8}, {8, 0.8}, {5, y.upper - dy}},
            {f->pushButtonHorisontalDistance, {3, 1.2}, {7, 1.2}, {x.lower + dx, y.upper - dy}},
        };
        for (const Pick& p : picks) {
            f->actionDistance->setChecked(true);
            p.tool->click();
            clickAt(w.plot(), p.first);
            clickAt(w.plot(), p.second);
            clickAt(w.plot(), p.label);
        }
        QCOMPARE(w.measurementsManager()->kept().size(), picks.size());
        auto labels = [&] {
            QVector<QCPItemText*> out;
            for (Measurement* m : w.measurementsManager()->kept())
                if (auto* d = dynamic_cast<DistanceMeasurement*>(m))
                    out << d->valueLabel();
            return out;
        };
        QCOMPARE(labels().size(), picks.size());
        auto wholeInside = [&](const char* when, bool outOfViewAllowed) {
            const QRectF rect = QRectF(w.plot()->axisRect()->rect()).adjusted(-0.5, -0.5, 0.5, 0.5);
            for (QCPItemText* label : labels()) {
                const QRectF box = textItemCorners(label).boundingRect();
                const bool whole = rect.contains(box);
                QVERIFY2(whole || (outOfViewAllowed && !box.intersects(rect)),
                         qPrintable(QString("%1: \"%2\"").arg(when, label->text().replace('\n', ' '))));
            }
        };
        w.plot()->replot();
        wholeInside("in the tab", false);
        w.enterReportMode();
        const QPixmap picture = contourReportImage(w.plot());
        QVERIFY(!picture.isNull());
        for (QCPItemText* label : labels())
            QVERIFY(label->text().contains("_"));
        wholeInside("in the protocol's picture", false);
        w.leaveReportMode();
        w.plot()->replot();
        wholeInside("after the report", false);
        w.plot()->xAxis->scaleRange(0.4, 2.0);
        w.plot()->yAxis->scaleRange(0.4, 1.0);
        w.plot()->replot();
        wholeInside("zoomed in", true);
        Settings::instance().alternative_measurement = oldAlternative;
    }

    void drawingImportHintAndDrawingWithoutMove()
    {
        ScopedUnit scoped(0);
        const QString file = writeSquare("square.dxf", QRectF(1, 3, 8, 2)); // y from 3 to 5 mm
        const ComparePlaneDXF::FileChooser previous = ComparePlaneDXF::setFileChooser(
            [file](QWidget*, const QString&, const QString&, const QString&) { return file; });
        ContourAnalisisWidget w(nullptr, false);
        auto trace = contourTrace(roof(), 1.0);
        w.setTraces({trace.get()});
        w.resize(1000, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        PlotWidget* plot = w.plot();
        w.form()->actionDXF->setChecked(true);
        w.form()->pushButtonDXFPlane->click();
        plot->replot();
        // The drawing's top and bottom edges, between its corners.
        const int x0 = qRound(plot->xAxis->coordToPixel(2)), x1 = qRound(plot->xAxis->coordToPixel(8));
        const int yTop = qRound(plot->yAxis->coordToPixel(5)), yBottom = qRound(plot->yAxis->coordToPixel(3));
        const QRect edges[] = {QRect(x0, yTop - 2, x1 - x0, 5), QRect(x0, yBottom - 2, x1 - x0, 5)};
        const QImage before = plot->grab().toImage();
        for (const QRect& r : edges)
            QCOMPARE(darkColumns(before, r), 0);

        // The press that starts the tool imports the drawing; no move follows.
        const QPoint px(qRound(plot->xAxis->coordToPixel(2)), qRound(plot->yAxis->coordToPixel(0.8)));
        QMouseEvent press(QEvent::MouseButtonPress, px, plot->mapToGlobal(px), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(plot, &press);
        QCOMPARE(w.form()->statusbar->currentMessage(), QString("Выберите первую точку на трассе"));
        QVERIFY(w.form()->pushButtonErrorPlane->isEnabled());
        const QImage after = plot->grab().toImage();
        for (const QRect& r : edges)
            QVERIFY2(darkColumns(after, r) > r.width() * 9 / 10,
                     qPrintable(QString::number(darkColumns(after, r))));
        ComparePlaneDXF::setFileChooser(previous);
    }

    void toolCaptionsWholeAtSmallScreen_data()
    {
        QTest::addColumn<QSize>("size");
        // The contour tab of a maximised main window on a 1024 x 768 and a 1600 x 1000 screen.
        QTest::newRow("1024x768") << QSize(1024, 640);
        QTest::newRow("1600x1000") << QSize(1600, 870);
    }
    void toolCaptionsWholeAtSmallScreen()
    {
        QFETCH(QSize, size);
        ContourAnalisisWidget w(nullptr, false);
        auto trace = contourTrace(roof(), 1.0);
        w.setTraces({trace.get()});
        w.resize(size);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        Ui::ContourAnalisisWidget* ui = w.form();
        const QList<QAction*> panelActions = {ui->actionScale,
                                              ui->actionLayFlat,
                                              ui->actionDistance,
                                              ui->actionAngle,
                                              ui->actionRadius,
                                              ui->actionErrors,
                                              ui->actionR,
                                              ui->actionCircumferenceAdditionalGeometry,
                                              ui->actionLineAdditionalGeometry,
                                              ui->actionDXF};
        int buttons = 0, shortened = 0;
        for (QAction* action : panelActions) {
            action->setChecked(true);
            QCoreApplication::processEvents();
            QFrame* panel = nullptr;
            for (QFrame* f : w.toolPanels())
                if (f->isVisible())
                    panel = f;
            QVERIFY2(panel, qPrintable(action->objectName()));
            // The whole panel lies on the plot, which would cut it otherwise.
            QVERIFY2(w.plot()->rect().contains(panel->geometry()), qPrintable(QString("%1 %2x%3 on %4x%5")
                                                                                  .arg(panel->objectName())
                                                                                  .arg(panel->width())
                                                                                  .arg(panel->height())
                                                                                  .arg(w.plot()->width())
                                                                                  .arg(w.plot()->height())));
            for (QPushButton* b : panel->findChildren<QPushButton*>()) {
                ++buttons;
                const QFontMetrics fm(b->font());
                const int needed =
                    fm.horizontalAdvance(b->text()) + (b->icon().isNull() ? 0 : b->iconSize().width());
                QVERIFY2(b->width() >= b->sizeHint().width() && b->width() > needed,
                         qPrintable(b->objectName() + ": " + b->text()));
                QVERIFY2(panel->rect().contains(b->geometry()), qPrintable(b->objectName()));
                // A caption is whole, or (a plot too narrow for it) shortened with its whole
                // text in the tool tip (the Rz tool's tip keeps the form's own spelling, its
                // caption is spelt right).
                if (b->text() != b->toolTip() && !b->text().isEmpty() &&
                    !(b->objectName() == "pushButtonCalculateRZ" && b->text() == QString("Расчёт RZ"))) {
                    QVERIFY2(b->text().endsWith(QChar(0x2026)), qPrintable(b->text()));
                    QVERIFY(b->toolTip().startsWith(b->text().chopped(1)));
                    ++shortened;
                }
            }
            action->setChecked(false);
        }
        QCOMPARE(buttons, 37);
        // A wide plot shows every caption whole.
        if (size.width() >= 1600)
            QCOMPARE(shortened, 0);
    }

    // The operator's view is the tab's own: a zoomed and panned view stays as it is when the tab
    // is shown again after another tab, and a unit change there and back shows the same stretch
    // of the trace (on the shown tab, and on a hidden one when it is shown).
    void viewKeptAcrossTabSwitchAndUnitChange_data()
    {
        QTest::addColumn<bool>("hiddenDuringChange");
        QTest::newRow("shown tab") << false;
        QTest::newRow("hidden tab") << true;
    }
    void viewKeptAcrossTabSwitchAndUnitChange()
    {
        QFETCH(bool, hiddenDuringChange);
        ScopedUnit scoped(0);
        QTabWidget tabs;
        auto* other = new QWidget;
        auto* w = new ContourAnalisisWidget(nullptr, false);
        tabs.addTab(other, "ПРОФИЛЬ");
        tabs.addTab(w, "ИЗМЕРЕНИЯ #1");
        tabs.resize(1024, 700);
        tabs.setCurrentWidget(w);
        tabs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabs));
        auto trace = contourTrace(roof(), 1.0);
        w->setTraces({trace.get()});
        QTest::qWait(50);
        // The operator's stretch: a zoom onto the left flank, moved a little.
        w->plot()->xAxis->setRange(1.0, 3.5);
        w->plot()->yAxis->setRange(0.2, 1.4);
        // Laid out with its own tick labels (a layout takes the ticks the one before it made).
        w->plot()->replot();
        w->plot()->replot();
        const QCPRange x0 = w->plot()->xAxis->range(), y0 = w->plot()->yAxis->range();
        auto same = [](const QCPRange& a, const QCPRange& b, double scale) {
            return std::abs(a.lower - b.lower * scale) < 1e-9 * scale &&
                   std::abs(a.upper - b.upper * scale) < 1e-9 * scale;
        };
        auto seen = [&](const char* when) {
            return QString("%1: x %2 … %3, y %4 … %5, plot %6x%7")
                .arg(when)
                .arg(w->plot()->xAxis->range().lower)
                .arg(w->plot()->xAxis->range().upper)
                .arg(w->plot()->yAxis->range().lower)
                .arg(w->plot()->yAxis->range().upper)
                .arg(w->plot()->axisRect()->width())
                .arg(w->plot()->axisRect()->height());
        };

        tabs.setCurrentWidget(other);
        QTest::qWait(50);
        tabs.setCurrentWidget(w);
        QTest::qWait(50);
        QVERIFY2(same(w->plot()->xAxis->range(), x0, 1) && same(w->plot()->yAxis->range(), y0, 1),
                 qPrintable(seen("tab switch")));

        if (hiddenDuringChange)
            tabs.setCurrentWidget(other);
        for (int unit : {1, 0}) {
            Settings::instance().axis_unit = unit;
            w->recalcAllMeasurements();
            // A hidden tab takes the change when it shows again.
            if (!hiddenDuringChange)
                QTRY_VERIFY_WITH_TIMEOUT(!w->unitPending(), 30000);
            QTest::qWait(50);
            // In micrometres the same stretch, about its centre (the wider tick labels leave a
            // narrower plot, so a little more may show around it).
            const QCPRange x = w->plot()->xAxis->range(), y = w->plot()->yAxis->range();
            if (unit == 1 && !hiddenDuringChange)
                QVERIFY2(std::abs(x.center() - x0.center() * 1000) < 1e-6 * x.size() &&
                             std::abs(y.center() - y0.center() * 1000) < 1e-6 * y.size() &&
                             x.size() >= x0.size() * 1000 * (1 - 1e-9) && x.size() < x0.size() * 1000 * 1.3 &&
                             y.size() >= y0.size() * 1000 * (1 - 1e-9) && y.size() < y0.size() * 1000 * 1.3,
                         qPrintable(seen("µm")));
        }
        // Back in millimetres: that stretch again (the axes laid out anew may leave a pixel or
        // two more or less for it).
        tabs.setCurrentWidget(w);
        QTRY_VERIFY_WITH_TIMEOUT(!w->unitPending(), 30000);
        QTest::qWait(50);
        const QCPRange x = w->plot()->xAxis->range(), y = w->plot()->yAxis->range();
        QVERIFY2(std::abs(x.lower - x0.lower) < 0.01 * x0.size() &&
                     std::abs(x.upper - x0.upper) < 0.01 * x0.size() &&
                     std::abs(y.lower - y0.lower) < 0.01 * y0.size() &&
                     std::abs(y.upper - y0.upper) < 0.01 * y0.size(),
                 qPrintable(seen("mm, µm, mm")));
    }

    // A unit change reaches a tab behind another when it shows again (seven tabs with long
    // traces would otherwise all work on it at once); the tab in front takes it at once, and a
    // report of a hidden tab is made in the unit in force.
    void hiddenTabTakesTheUnitWhenShown()
    {
        ScopedUnit scoped(0);
        QTabWidget tabs;
        auto trace = contourTrace(roof(), 1.0);
        auto* front = new ContourAnalisisWidget(nullptr, false);
        auto* behind = new ContourAnalisisWidget(nullptr, false);
        tabs.addTab(behind, "1");
        tabs.addTab(front, "2");
        for (ContourAnalisisWidget* w : {behind, front})
            w->setTraces({trace.get()});
        tabs.show();
        tabs.setCurrentWidget(front);
        QTRY_VERIFY_WITH_TIMEOUT(!front->unitPending() && !behind->unitPending(), 30000);
        const auto lastKey = [](ContourAnalisisWidget* w) {
            return (w->traceCurves().at(0)->data()->constEnd() - 1)->key;
        };
        const double mm = lastKey(front);
        QVERIFY(!behind->isVisible());
        Settings::instance().axis_unit = 1; // µm
        for (ContourAnalisisWidget* w : {behind, front})
            w->recalcAllMeasurements();
        QTRY_VERIFY_WITH_TIMEOUT(!front->unitPending(), 30000);
        QCOMPARE(lastKey(front), mm * 1000);
        QVERIFY(behind->unitPending());
        QCOMPARE(lastKey(behind), mm);
        tabs.setCurrentWidget(behind);
        QTRY_VERIFY_WITH_TIMEOUT(!behind->unitPending(), 30000);
        QCOMPARE(lastKey(behind), mm * 1000);
        // Hidden again, a change waits; a report taken of the tab takes it first.
        tabs.setCurrentWidget(front);
        Settings::instance().axis_unit = 0;
        behind->recalcAllMeasurements();
        QVERIFY(behind->unitPending());
        behind->enterReportMode();
        QVERIFY(!behind->unitPending());
        QCOMPARE(lastKey(behind), mm);
        behind->leaveReportMode();
    }

    void levellingSurvivesSettingsChange()
    {
        ScopedUnit scoped(1);
        ContourAnalisisWidget w(nullptr, false);
        auto trace = contourTrace(roof(), 1.0);
        w.setTraces({trace.get()});
        // As the levelling reports it: a quarter turn about (0, 0).
        emit w.measurementsManager()->setNewAngleAndCenterRot(M_PI / 2, QPointF(0, 0));
        w.recalcAllMeasurements();
        QTRY_VERIFY_WITH_TIMEOUT(!w.unitPending(), 30000);
        QCPCurve* c = w.traceCurves().at(0);
        // (5000, 2000) turned to (−2000, 5000); the curves are turned in single precision.
        const QCPCurveData& p = *(c->data()->begin() + 50);
        QVERIFY2(std::abs(p.key + 2000) < 1e-2 && std::abs(p.value - 5000) < 1e-2,
                 qPrintable(QString("%1 %2").arg(p.key).arg(p.value)));
        QCOMPARE(w.levellingAngle(), M_PI / 2);
        // "Сбросить укладку" draws the trace unrotated again.
        w.form()->pushButtonRST->click();
        const QCPCurveData& q = *(c->data()->begin() + 50);
        QVERIFY(std::abs(q.key - 5000) < 1e-9 && std::abs(q.value - 2000) < 1e-9);
        QCOMPARE(w.levellingAngle(), 0.0);
    }
};

QTEST_MAIN(TestContourWindow)
#include "tst_contourwindow.moc"
