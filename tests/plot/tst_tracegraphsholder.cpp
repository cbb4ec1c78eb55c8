// Guards one trace's plot objects: creation and removal, unit scaling, form removal, range markers (also past
// the copied points), visibility, highlighting and the rows selected for a cut.
#include "plottesthelpers.h"
#include "profilefixture.h"
#include "tracegraphsholder.h"
#include "xaxismarker.h"

#include <constants.h>
#include <settings.h>

#include <QtTest>

// Qt Test runs each private slot as one test case, with initTestCase first. Each case builds its
// own FakeProfileWindow and trace, so plot state does not carry over between cases. Settings are
// the exception: they are a shared singleton.
class TestTraceGraphsHolder : public QObject
{
    Q_OBJECT

private:
    // Gives n evenly spaced values starting at 0. For example, range(5, 1000) yields 0, 1000,
    // 2000, 3000, 4000; n = 0 gives an empty vector.
    static QVector<double> range(int n, double step)
    {
        QVector<double> v(n);
        for (int i = 0; i < n; ++i)
            v[i] = i * step;
        return v;
    }

private slots:
    // Sets the Russian locale before any case runs. This is why unitScaling expects Cyrillic unit
    // names, and why the marker texts such as "0.2000" check that labels keep a dot rather than
    // the locale's decimal comma.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void objectsAppearAndGo()
    {
        FakeProfileWindow w;
        auto trace = makeProfileTrace(range(5, 1), {1, 2, 3, 4, 5});
        // Records item counts before the holder exists, since the window may already own items.
        // The checks after construction and after delete are made against these baselines.
        const int items[3] = {w.profile.itemCount(), w.histogram.itemCount(), w.ratio.itemCount()};
        // Allocated with new so the case can delete it mid-test and check what the plots lose.
        auto* holder = new TraceGraphsHolder(&w, 7, trace.get(), &w.profile, &w.histogram, &w.ratio);
        QCOMPARE(holder->traceId, 7);
        QCOMPARE(w.profile.curveCount(), 1);
        QCOMPARE(w.profile.curve(0), holder->traceCurve.data());
        QCOMPARE(w.profile.graphCount(), 1); // the fit graph
        QCOMPARE(w.histogram.plottableCount(), 1);
        QCOMPARE(w.ratio.plottableCount(), 1);
        QCOMPARE(holder->histogramBars->keyAxis(), w.histogram.yAxis);
        QCOMPARE(holder->ratioGraph->keyAxis(), w.ratio.yAxis);
        // RMS line, level line and (profile) two markers of two items each.
        QCOMPARE(w.profile.itemCount(), items[0] + 2 + 4);
        QCOMPARE(w.histogram.itemCount(), items[1] + 2);
        QCOMPARE(w.ratio.itemCount(), items[2] + 2);
        QCOMPARE(TraceGraphsHolder::fromPlottable(holder->traceCurve.data()), holder);
        QCOMPARE(TraceGraphsHolder::fromPlottable(holder->histogramBars.data()), holder);
        QCOMPARE(TraceGraphsHolder::fromPlottable(holder->ratioGraph.data()), holder);
        // fromPlottable maps the curve, the bars and the ratio graph back to their holder, but
        // must return null for the fit graph.
        QVERIFY(!TraceGraphsHolder::fromPlottable(holder->fitGraph.data()));
        QCOMPARE(holder->traceCurve->selectable(), QCP::stDataRange);
        QCOMPARE(holder->traceCurve->pen(), blackPen);
        QCOMPARE(holder->unitFactor, 1.0);
        QVERIFY(!holder->rmsShown && !holder->levelShown && !holder->markersShown);
        // Both markers hang on the curve's key axis and start hidden, with the labels drawn on the
        // overlay layer outside the axis rect.
        for (XAxisMarker* m : {holder->firstMarker.data(), holder->lastMarker.data()}) {
            QCOMPARE(m->parent(), holder->traceCurve->keyAxis());
            QCOMPARE(m->line->pen(), magentaDashPen);
            QCOMPARE(m->label->pen(), magentaDashPen);
            QCOMPARE(m->label->layer()->name(), QString("overlay"));
            QVERIFY(!m->label->clipToAxisRect());
            QCOMPARE(m->label->padding(), QMargins(3, -1, 3, -1));
            QCOMPARE(m->label->positionAlignment(), Qt::AlignHCenter | Qt::AlignBottom);
            QCOMPARE(m->label->position->typeX(), QCPItemPosition::ptPlotCoords);
            QCOMPARE(m->label->position->typeY(), QCPItemPosition::ptAxisRectRatio);
            QVERIFY(!m->label->selectable());
            QVERIFY(!m->isVisible() && !m->label->visible());
        }
        // rmsLines and levelLines each have three entries; every entry is a dotted line, red for
        // RMS and blue for level.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(holder->rmsLines[i]->pen().color(), QColor(Qt::red));
            QCOMPARE(holder->rmsLines[i]->pen().style(), Qt::DotLine);
            QCOMPARE(holder->levelLines[i]->pen().color(), QColor(Qt::blue));
            QCOMPARE(holder->levelLines[i]->pen().style(), Qt::DotLine);
        }

        // Deleting the holder must take out every plottable and item it added, bringing each plot
        // back to its baseline.
        delete holder;
        QCOMPARE(w.profile.curveCount(), 0);
        QCOMPARE(w.profile.plottableCount(), 0);
        QCOMPARE(w.histogram.plottableCount(), 0);
        QCOMPARE(w.ratio.plottableCount(), 0);
        QCOMPARE(w.profile.itemCount(), items[0]);
        QCOMPARE(w.histogram.itemCount(), items[1]);
        QCOMPARE(w.ratio.itemCount(), items[2]);
    }

    // The window is destroyed at the inner closing brace, before the holder. The case passes as
    // long as the later delete does not crash.
    void holderOutlivingItsPlots()
    {
        auto trace = makeProfileTrace(range(3, 1), {1, 2, 3});
        TraceGraphsHolder* holder = nullptr;
        {
            FakeProfileWindow w;
            holder = new TraceGraphsHolder(&w, 1, trace.get(), &w.profile, &w.histogram, &w.ratio);
        }
        delete holder; // must not touch the deleted plots
    }

    // The trace keys run 0…4000. They come out unchanged for "mkm", divided by 1000 for "mm" and
    // multiplied by 1000 for "nm". "MM" is not matched, so the old mm factor stays.
    void unitScaling_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<double>("lastKey");
        QTest::addColumn<QString>("name");
        QTest::newRow("mm") << "mm" << 4.0 << "мм";
        QTest::newRow("mkm") << "mkm" << 4000.0 << "мкм";
        QTest::newRow("nm") << "nm" << 4.0e6 << "нм";
        QTest::newRow("unknown keeps mm") << "MM" << 4.0 << "мм";
    }
    void unitScaling()
    {
        QFETCH(QString, unit);
        QFETCH(double, lastKey);
        QFETCH(QString, name);
        FakeProfileWindow w;
        // The height 1000 at index 1 is scaled with the same factor as the keys, hence the check
        // value lastKey / 4.
        auto trace = makeProfileTrace(range(5, 1000), {0, 1000, 0, -1000, 0});
        TraceGraphsHolder holder(&w, 1, trace.get(), &w.profile, &w.histogram, &w.ratio);
        // false defers the refresh: the curve is first built in mm by updateData, and only the
        // second setUnit call redraws it in the tested unit.
        holder.setUnit("mm", false);
        holder.updateData(false, false);
        holder.setUnit(unit, true); // an unknown code refreshes with the old factor
        QCOMPARE(holder.traceCurve->dataCount(), 5);
        QCOMPARE(holder.traceCurve->data()->at(0)->key, 0.0);
        QCOMPARE(holder.traceCurve->data()->at(4)->key, lastKey);
        QCOMPARE(holder.traceCurve->data()->at(1)->value, lastKey / 4);
        QCOMPARE(holder.unitName, name);
    }

    // Heights follow an exact parabola over x = 0…40, so form removal has a known shape to take
    // out.
    void rmsAndFormRemoval()
    {
        FakeProfileWindow w;
        QVector<double> xs = range(41, 1), ys;
        for (double x : xs)
            ys << 0.02 * x * x - 0.5 * x + 3;
        auto trace = makeProfileTrace(xs, ys);
        TraceGraphsHolder holder(&w, 1, trace.get(), &w.profile, &w.histogram, &w.ratio);
        holder.setUnit("mkm", false);

        // The rms here is the root mean square of the untouched heights, sqrt(Σy²/n), and the fit
        // graph stays shown.
        holder.updateData(false, true); // straightening alone changes nothing
        QCOMPARE(holder.yValues, ys);
        QVERIFY(!holder.rmsShown);
        QVERIFY(holder.fitGraph->visible());
        double sum = 0;
        for (double y : ys)
            sum += y * y;
        QVERIFY(qFuzzyCompare(holder.rms, std::sqrt(sum / ys.size())));

        // With both options set, the fit graph is hidden. Every remaining height must lie within
        // 1e-6 of the new rms, and all three RMS lines sit at that rms.
        holder.updateData(true, true);
        QVERIFY(holder.rmsShown);
        QVERIFY(!holder.fitGraph->visible());
        for (double y : holder.yValues)
            QVERIFY2(std::abs(y - holder.rms) < 1e-6, qPrintable(QString::number(y)));
        for (auto& line : holder.rmsLines) {
            QVERIFY(line->visible());
            QCOMPARE(line->point1->coords().y(), holder.rms);
            QCOMPARE(line->point2->coords().y(), holder.rms);
        }
        // refresh() must reuse the options of the last updateData, so both stored flags stay true.
        holder.refresh();
        QVERIFY(holder.lastRLine && holder.lastStraighten);
    }

    // Raw keys 0, 100, …, 900 become 0, 0.1, …, 0.9 in mm.
    void markersFollowSelectionAndCut()
    {
        FakeProfileWindow w;
        auto trace = makeProfileTrace(range(10, 100), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        TraceGraphsHolder holder(&w, 1, trace.get(), &w.profile, &w.histogram, &w.ratio);
        holder.setUnit("mm", false);
        holder.updateData(false, false);

        // The range is half-open: rows 2 to 5 are selected, giving markers at 0.2 and 0.5 with
        // four-decimal labels.
        holder.traceCurve->setSelection(QCPDataSelection(QCPDataRange(2, 6)));
        QVERIFY(holder.markersShown);
        QCOMPARE(holder.firstMarker->x, 0.2);
        QCOMPARE(holder.lastMarker->x, 0.5);
        QCOMPARE(holder.firstMarker->label->text(), QString("0.2000"));
        QCOMPARE(holder.lastMarker->label->text(), QString("0.5000"));
        QVERIFY(holder.firstMarker->isVisible() && holder.lastMarker->isVisible());
        // The marker line keeps the marker's x at both ends, with y from 0 to 1.
        QCOMPARE(holder.firstMarker->line->point1->coords(), QPointF(0.2, 0));
        QCOMPARE(holder.firstMarker->line->point2->coords(), QPointF(0.2, 1));

        // An invalid first range leaves the markers but still logs.
        QTest::ignoreMessage(QtDebugMsg, "selection change ended");
        // Begin 7 is past end 3, so the range is invalid. The markers must stay put, yet
        // ignoreMessage fails the case unless the debug line is still logged.
        holder.graphSelectionChanged(QCPDataSelection(QCPDataRange(7, 3)));
        QCOMPARE(holder.firstMarker->x, 0.2);

        // A single point: both markers on it. The holder reports the rows selected and crops
        // nothing itself; after the window's cut (by the session) the selection goes and the
        // curve shows that one point.
        holder.traceCurve->setSelection(QCPDataSelection(QCPDataRange(4, 5)));
        // One row selected: first and last marker coincide at raw 400 / 1000 = 0.4.
        QCOMPARE(holder.firstMarker->x, 0.4);
        QCOMPARE(holder.lastMarker->x, 0.4);
        QCOMPARE(holder.selectedRows(), QCPDataRange(4, 5));
        // The trace still holds all 10 raw points, so selecting rows alone crops nothing.
        QCOMPARE(trace->rawData.at(0).size(), 10);
        trace->crop(4, 5);
        holder.dropSelection();
        holder.refresh();
        // After the crop and refresh, the curve is rebuilt from the single remaining point, and
        // the dropped selection hides both markers.
        QCOMPARE(holder.traceCurve->dataCount(), 1);
        QCOMPARE(holder.traceCurve->data()->at(0)->key, 0.4);
        QVERIFY(!holder.markersShown);
        QVERIFY(!holder.firstMarker->isVisible());
        QVERIFY(holder.traceCurve->selection().isEmpty());

        // No selection: no rows to cut.
        QVERIFY(holder.selectedRows().isEmpty());
    }

    // Holds 101 points at height 50 with keys 0…100. The axes are set to the same span so px can
    // turn a key at height 50 into a widget pixel.
    void markersFollowADragOnTheProfilePlot()
    {
        FakeProfileWindow w;
        QVector<double> ys(101, 50.0);
        auto trace = makeProfileTrace(range(101, 1), ys);
        TraceGraphsHolder holder(&w, 1, trace.get(), &w.profile, &w.histogram, &w.ratio);
        holder.setUnit("mkm", false);
        holder.updateData(false, false);
        w.profile.xAxis->setRange(0, 100);
        w.profile.yAxis->setRange(0, 100);
        w.profile.replot();
        // The drag must log this debug line, or the case fails.
        QTest::ignoreMessage(QtDebugMsg, "created selection marker");
        w.profile.setInteractions(QCP::iSelectPlottables | PlotWidget::iKeepSelections |
                                  PlotWidget::iRangeSelection);
        w.profile.setSelectionRectMode(PlotWidget::srmSelectRealtime);
        auto px = [&](double x) {
            return QPoint(qRound(w.profile.xAxis->coordToPixel(x)),
                          qRound(w.profile.yAxis->coordToPixel(50)));
        };
        // In realtime rect mode the drag selects while moving. It ends at key 35, yet the last
        // marker must land on 34.
        PlotTest::drag(&w.profile, px(20), px(35));
        QVERIFY(holder.markersShown);
        QCOMPARE(holder.firstMarker->x, 20.0);
        QCOMPARE(holder.lastMarker->x, 34.0);
        // The plot must remember the trace curve as the one its selection marker belongs to.
        QCOMPARE(w.profile.selectionMarkerCurve(), holder.traceCurve.data());
    }

    // Four trace points are followed by three points added straight to the curve, seven in all.
    // The markers must read the curve, not the trace.
    void markersReadOnlyPointsTheCurveHolds()
    {
        FakeProfileWindow w;
        auto trace = makeProfileTrace(range(4, 1), {0, 1, 2, 3});
        TraceGraphsHolder holder(&w, 1, trace.get(), &w.profile, &w.histogram, &w.ratio);
        holder.setUnit("mkm", false);
        holder.updateData(false, false);
        // The window appends a new batch to the curve while the trace is still being read.
        holder.traceCurve->addData({4, 5, 6}, {40, 50, 60});
        // Rows 1 to 6 of the seven-point curve: last marker at key 6, value 60, both coming from
        // the appended batch.
        holder.graphSelectionChanged(QCPDataSelection(QCPDataRange(1, 7)));
        QCOMPARE(holder.firstMarker->x, 1.0);
        QCOMPARE(holder.lastMarker->x, 6.0);
        QCOMPARE(holder.lastMarker->value, 60.0);
        // Indices past the curve's points are not read.
        QTest::ignoreMessage(QtDebugMsg, "selection change ended");
        // End 50 exceeds the seven points, so the markers keep their old place while the log line
        // is still required.
        holder.graphSelectionChanged(QCPDataSelection(QCPDataRange(2, 50)));
        QCOMPARE(holder.lastMarker->x, 6.0);
    }

    // In mm the keys become 0…5 and the heights 1, -2, 3, 0, 0.5, 8.
    void batchesWhileReading()
    {
        FakeProfileWindow w;
        auto trace = makeProfileTrace(range(6, 1000), {1000, -2000, 3000, 0, 500, 8000});
        TraceGraphsHolder holder(&w, 1, trace.get(), &w.profile, &w.histogram, &w.ratio);
        holder.setUnit("mm", false);
        w.profile.xAxis->setRange(0, 1);
        w.profile.yAxis->setRange(0, 1);
        // appendFromTrace returns how many points it added. After the first three, the axes are
        // expected to span keys 0…2 and heights -2…3.
        QCOMPARE(holder.appendFromTrace(0, 3), 3);
        QCOMPARE(holder.traceCurve->dataCount(), 3);
        QCOMPARE(holder.traceCurve->data()->at(2)->key, 2.0);
        QCOMPARE(w.profile.xAxis->range(), QCPRange(0, 2));
        QCOMPARE(w.profile.yAxis->range(), QCPRange(-2, 3));
        // A batch announced past the points the trace holds appends only what is there.
        QCOMPARE(holder.appendFromTrace(3, 10), 3);
        // A start at the trace's end, or a negative start, adds nothing. After all six points the
        // height range reaches 8.
        QCOMPARE(holder.appendFromTrace(6, 4), 0);
        QCOMPARE(holder.appendFromTrace(-1, 4), 0);
        QCOMPARE(holder.traceCurve->dataCount(), 6);
        QCOMPARE(w.profile.yAxis->range(), QCPRange(-2, 8));
        holder.clearCurve();
        QCOMPARE(holder.traceCurve->dataCount(), 0);
    }

    // The curve is kept between replots only while it is what a fresh build would give: any change
    // of the points, the options, the unit or the curve itself builds it again.
    void curveFollowsEveryChangeOfItsInputs()
    {
        // The case compares the kept curve with one built from scratch after each kind of change.
        FakeProfileWindow w;
        auto trace = makeProfileTrace(range(6, 1000), {1000, -2000, 3000, 0, 500, 8000});
        TraceGraphsHolder holder(&w, 1, trace.get(), &w.profile, &w.histogram, &w.ratio);
        holder.setUnit("mm", false);
        const auto curve = [](const TraceGraphsHolder& h) {
            QVector<QPointF> points;
            for (auto it = h.traceCurve->data()->constBegin(); it != h.traceCurve->data()->constEnd(); ++it)
                points << QPointF(it->key, it->value);
            return points;
        };
        // fresh builds a second holder on its own window over the same trace, giving the reference
        // points for a unit and option set.
        const auto fresh = [&](const QString& unit, bool rLine, bool straighten) {
            FakeProfileWindow other;
            TraceGraphsHolder h(&other, 2, trace.get(), &other.profile, &other.histogram, &other.ratio);
            h.setUnit(unit, false);
            h.updateData(rLine, straighten);
            return curve(h);
        };
        holder.updateData(false, false);
        // A repeated call with unchanged inputs must still match the reference.
        holder.updateData(false, false);
        QCOMPARE(curve(holder), fresh("mm", false, false));
        // Changes a height inside the trace without replacing it. The holder must notice, showing
        // raw 7000 as 7.0 mm.
        trace->data[1][2] = 7000; // a point changed in place
        holder.updateData(false, false);
        QCOMPARE(holder.traceCurve->data()->at(2)->value, 7.0);
        holder.updateData(true, true);
        QCOMPARE(curve(holder), fresh("mm", true, true));
        holder.setUnit("mkm", false);
        holder.updateData(true, true);
        QCOMPARE(curve(holder), fresh("mkm", true, true));
        // After clearCurve the next updateData must rebuild the full curve.
        holder.clearCurve();
        holder.updateData(true, true);
        QCOMPARE(curve(holder), fresh("mkm", true, true));
        holder.clearCurve();
        // A curve holding only the first two appended points must be rebuilt to all six, not left
        // partial.
        QCOMPARE(holder.appendFromTrace(0, 2), 2);
        holder.updateData(true, true);
        QCOMPARE(holder.traceCurve->dataCount(), 6);
        // Emptying the curve's container directly, bypassing the holder, must also trigger a
        // rebuild.
        holder.traceCurve->data()->clear();
        holder.updateData(true, true);
        QCOMPARE(curve(holder), fresh("mkm", true, true));
        // reprocess() on the trace counts as a change of the points.
        trace->reprocess();
        holder.updateData(false, false);
        QCOMPARE(curve(holder), fresh("mkm", false, false));
    }

    // A long curve is built on several threads: the very points QCPCurve::setData gives.
    void longCurveAsSetDataMakesIt()
    {
        FakeProfileWindow w;
        QVector<double> xs, ys;
        // 70001 points makes the curve long enough for the threaded build.
        for (int i = 0; i < 70001; ++i) {
            xs << i * 0.05;
            ys << std::sin(i * 0.001) * 3;
        }
        auto trace = makeProfileTrace(xs, ys);
        TraceGraphsHolder holder(&w, 1, trace.get(), &w.profile, &w.histogram, &w.ratio);
        holder.setUnit("nm", false);
        holder.updateData(false, false);
        // For "nm" both keys and heights are multiplied by 1000, which is how the expected vectors
        // are made here.
        QVector<double> keys = xs, values = ys;
        for (double& v : keys)
            v *= 1000.0;
        for (double& v : values)
            v *= 1000.0;
        // Built on the histogram plot so it stays apart from the profile plot under test.
        auto* plain = new QCPCurve(w.histogram.xAxis, w.histogram.yAxis); // the plot owns it
        plain->setData(keys, values);
        QCOMPARE(holder.traceCurve->dataCount(), plain->dataCount());
        for (int i = 0; i < plain->dataCount(); ++i) {
            const QCPCurveData* a = holder.traceCurve->data()->at(i);
            const QCPCurveData* b = plain->data()->at(i);
            // Each point must match exactly, sort key t included, not merely approximately.
            QVERIFY(a->t == b->t && a->key == b->key && a->value == b->value);
        }
        QCOMPARE(holder.xValues, keys);
        QCOMPARE(holder.yValues, values);
    }

    void selectionReportsTheCurvesRows()
    {
        FakeProfileWindow w;
        // Keys and heights are both 0…9 before the first two points of every column are removed.
        auto trace = makeProfileTrace(range(10, 1), range(10, 1));
        // Processing dropped the first two points of the working set (as the filters trim ends).
        for (auto& column : trace->data)
            column.remove(0, 2);
        TraceGraphsHolder holder(&w, 1, trace.get(), &w.profile, &w.histogram, &w.ratio);
        holder.setUnit("mkm", false);
        holder.updateData(false, false);
        // Rows 1 to 3 of the trimmed curve hold x 3, 4 and 5.
        holder.traceCurve->setSelection(QCPDataSelection(QCPDataRange(1, 4))); // x 3, 4, 5
        // The curve's rows; the session maps them to the raw points (tst_profilesession).
        QCOMPARE(holder.selectedRows(), QCPDataRange(1, 4));
        QCOMPARE(holder.traceCurve->data()->at(1)->key, 3.0);
    }

    // No unit is set, so the holder works with whatever factor it starts with.
    void visibilityFollowsShownSets()
    {
        FakeProfileWindow w;
        auto trace = makeProfileTrace(range(5, 1), {1, 2, 3, 2, 1});
        TraceGraphsHolder holder(&w, 1, trace.get(), &w.profile, &w.histogram, &w.ratio);
        holder.updateData(false, false);
        // Hiding the holder hides the fit graph, the ratio graph and the bars.
        holder.setVisible(false);
        QVERIFY(!holder.isVisible());
        QVERIFY(!holder.fitGraph->visible() && !holder.ratioGraph->visible() &&
                !holder.histogramBars->visible());
        // Showing again brings back only what the shown flags allow: the fit graph returns, while
        // the RMS lines, level lines and markers stay hidden because nothing asked for them yet.
        holder.setVisible(true);
        QVERIFY(holder.isVisible());
        QVERIFY(holder.fitGraph->visible());
        for (int i = 0; i < 3; ++i) {
            QVERIFY(!holder.rmsLines[i]->visible());
            QVERIFY(!holder.levelLines[i]->visible());
        }
        QVERIFY(!holder.firstMarker->isVisible());

        // rLine switches on the RMS lines and hides the fit graph. setLevelAt then switches on the
        // level lines.
        holder.updateData(true, false);
        holder.setLevelAt(0, 0); // no ratio points yet: the level lines go to height 0
        for (auto& line : holder.levelLines)
            QCOMPARE(line->point1->coords().y(), 0.0);
        // A hide and show cycle must restore that state, not the construction defaults.
        holder.setVisible(false);
        holder.setVisible(true);
        QVERIFY(!holder.fitGraph->visible());
        for (int i = 0; i < 3; ++i) {
            QVERIFY(holder.rmsLines[i]->visible());
            QVERIFY(holder.levelLines[i]->visible());
        }
    }

    void highlightingAndScatter()
    {
        FakeProfileWindow w;
        auto trace = makeProfileTrace(range(3, 1), {1, 2, 3});
        TraceGraphsHolder holder(&w, 1, trace.get(), &w.profile, &w.histogram, &w.ratio);
        // highlight reads the colour from Settings when called and sets width 2, giving the bars
        // the same pen.
        Settings::instance().selected_graph_color = "#ff0000";
        holder.highlight();
        QCOMPARE(holder.traceCurve->pen().color(), QColor("#ff0000"));
        QCOMPARE(holder.traceCurve->pen().widthF(), 2.0);
        QCOMPARE(holder.histogramBars->pen(), holder.traceCurve->pen());
        // The colour is changed before unhighlight, so the case checks that unhighlight returns to
        // blackPen whatever the setting holds.
        Settings::instance().selected_graph_color = "#00ff00";
        holder.unhighlight();
        for (const QPen& pen :
             {holder.traceCurve->pen(), holder.ratioGraph->pen(), holder.histogramBars->pen()})
            QCOMPARE(pen, blackPen);

        // Scatter mode swaps the line style for circles, and turning it off swaps back.
        holder.setScatterMode(true);
        QCOMPARE(holder.traceCurve->lineStyle(), QCPCurve::lsNone);
        QCOMPARE(holder.traceCurve->scatterStyle().shape(), QCPScatterStyle::ssCircle);
        holder.setScatterMode(false);
        QCOMPARE(holder.traceCurve->lineStyle(), QCPCurve::lsLine);
        QCOMPARE(holder.traceCurve->scatterStyle().shape(), QCPScatterStyle::ssNone);
        holder.setSelectable(QCP::stNone);
        QCOMPARE(holder.traceCurve->selectable(), QCP::stNone);
    }

    // The stored density is kept to 1…100: 0 and -5 become 1, and 250 becomes 100.
    void densityFromSettingsKeptToBins_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("default") << 10 << 10;
        QTest::newRow("zero") << 0 << 1;
        QTest::newRow("negative") << -5 << 1;
        QTest::newRow("too wide") << 250 << 100;
    }
    void densityFromSettingsKeptToBins()
    {
        QFETCH(int, stored);
        QFETCH(int, expected);
        // The holder reads the density when built, so the setting must be in place before
        // construction.
        Settings::instance().histogramm_density_value = stored;
        FakeProfileWindow w;
        auto trace = makeProfileTrace(range(3, 1), {1, 2, 3});
        TraceGraphsHolder holder(&w, 1, trace.get(), &w.profile, &w.histogram, &w.ratio);
        QCOMPARE(holder.histogramDensity, expected);
        // Reset to 10 so later cases build holders with the same density as the default row.
        Settings::instance().histogramm_density_value = 10;
    }

    void histogramAndRatioOnThePlots()
    {
        FakeProfileWindow w;
        // Heights 0 … 10 in the visible range 0 … 10; 0 and 10 are not counted but divide.
        QVector<double> ys{0, 0.5, 1.5, 2.5, 9.5, 9.99, 10};
        // Seven heights go into the denominator. Bin [0,1) holds only 0.5, giving 100/7 %, and bin
        // [9,10) holds 9.5 and 9.99, giving 200/7 %.
        auto trace = makeProfileTrace(range(ys.size(), 1), ys);
        TraceGraphsHolder holder(&w, 1, trace.get(), &w.profile, &w.histogram, &w.ratio);
        holder.setUnit("mkm", false);
        holder.updateData(false, false);
        w.profile.yAxis->setRange(0, 10);
        // Density 10 over the range 0…10 gives 10 bars of width 1, centred on 0.5 … 9.5.
        holder.setHistogramDensity(10);
        holder.updateHistogram();
        QCOMPARE(holder.histogramBars->dataCount(), 10);
        QCOMPARE(holder.histogramBars->width(), 1.0);
        QCOMPARE(holder.histogramBars->data()->at(0)->key, 0.5);
        QCOMPARE(holder.histogramBars->data()->at(9)->key, 9.5);
        QCOMPARE(holder.histogramBars->data()->at(0)->value, 100.0 / 7);
        QCOMPARE(holder.histogramBars->data()->at(9)->value, 200.0 / 7);
        QCOMPARE(holder.histogramBars->brush().color(), QColor(10, 140, 70, 160));
        // The ratio graph has 100 points, the first at level 0 with value 100.
        QCOMPARE(holder.ratioGraph->dataCount(), 100);
        QCOMPARE(holder.ratioLevels.first(), 0.0);
        QCOMPARE(holder.ratioValues.first(), 100.0);

        // Density 0 keeps both plots as they were.
        holder.setHistogramDensity(0);
        w.profile.yAxis->setRange(0, 20);
        holder.updateHistogram();
        QCOMPARE(holder.histogramBars->dataCount(), 10);
        QCOMPARE(holder.ratioGraph->data()->at(1)->key, 0.1);

        // A level click puts the three level lines at the chosen ratio point's height; the ratio
        // is flat from 2.5 up to 9.5, so the click at 3 chooses the plateau's first point.
        holder.setLevelAt(holder.ratioValues.at(30), holder.ratioLevels.at(30));
        QVERIFY(holder.levelShown);
        for (auto& line : holder.levelLines) {
            QVERIFY(line->visible());
            QCOMPARE(line->point1->coords().y(), 2.5); // the plateau's first point wins in data order
        }
    }

    // Every replot of the profile plot asks for the histogram again; it is computed anew
    // whenever what it is computed from changed, even in place, and only then.
    void histogramFollowsItsInputs()
    {
        FakeProfileWindow w;
        // Heights 1.5…4.5 leave bin [0,1) empty at the start.
        auto trace = makeProfileTrace(range(4, 1), {1.5, 2.5, 3.5, 4.5});
        TraceGraphsHolder holder(&w, 1, trace.get(), &w.profile, &w.histogram, &w.ratio);
        holder.setUnit("mkm", false);
        holder.updateData(false, false);
        w.profile.yAxis->setRange(0, 10);
        holder.setHistogramDensity(10);
        holder.updateHistogram();
        auto firstBar = [&] { return holder.histogramBars->data()->at(0)->value; };
        QCOMPARE(firstBar(), 0.0);
        const QVector<double> ratioBefore = holder.ratioValues;

        // The same inputs: both plots keep their data as they are.
        holder.histogramBars->data()->clear();
        holder.updateHistogram();
        QCOMPARE(holder.histogramBars->dataCount(), 0);

        // Heights changed in place, the curve's points changed in place, the range, the density.
        holder.yValues[0] = 0.5;
        holder.updateHistogram();
        QCOMPARE(holder.histogramBars->dataCount(), 10);
        QCOMPARE(firstBar(), 25.0);
        QCOMPARE(holder.ratioValues, ratioBefore);
        (holder.traceCurve->data()->begin() + 1)->value = 0.2;
        holder.updateHistogram();
        QVERIFY(holder.ratioValues != ratioBefore);
        // Range 0…20 at density 10 gives bars of width 2, so the first bar is centred on 1.0.
        w.profile.yAxis->setRange(0, 20);
        holder.updateHistogram();
        QCOMPARE(holder.histogramBars->data()->at(0)->key, 1.0);
        // Density 20 over 0…20 gives 5 bars. The shown cases all fit 100 / density bars.
        holder.setHistogramDensity(20);
        holder.updateHistogram();
        QCOMPARE(holder.histogramBars->dataCount(), 5);
    }
};

// QTEST_MAIN creates the application object and runs the slots. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestTraceGraphsHolder)
#include "tst_tracegraphsholder.moc"
