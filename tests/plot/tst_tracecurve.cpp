// Guards the fast drawing and hit test of long traces: the reduced line must look like the full one, the
// picture kept between replots must look like the line drawn anew and never outlive a change of the points
// (even one made in place), the pens, the selection or the axes, a selection dragged over the picture
// (reduced from the line's kept runs) must look as drawn point by point, and hits must find the same
// point as the library's curve.
#include "plottesthelpers.h"
#include "plotwidget.h"
#include "polylinedecimation.h"
#include "tracecurve.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QtTest>

using namespace PlotTest;

namespace
{

QImage render(const QVector<QPolygonF>& pieces, const QSize& size)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 1));
    for (const QPolygonF& piece : pieces)
        p.drawPolyline(piece);
    return img;
}

int darkPixels(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += qGray(img.pixel(x, y)) < 128;
    return n;
}

int differingPixels(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += (qGray(a.pixel(x, y)) < 128) != (qGray(b.pixel(x, y)) < 128);
    return n;
}

// Dark pixels of a with no dark pixel of b within one pixel.
int strayPixels(const QImage& a, const QImage& b)
{
    auto dark = [](const QImage& img, int x, int y) {
        return x >= 0 && y >= 0 && x < img.width() && y < img.height() && qGray(img.pixel(x, y)) < 160;
    };
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (!dark(a, x, y))
                continue;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near = dark(b, x + dx, y + dy);
            n += !near;
        }
    return n;
}

// Largest difference of one colour channel between two images of one size.
int largestChannelDifference(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

// The plot as the screen shows it after a replot (its layer buffers, not an export).
QImage onScreen(PlotWidget& plot)
{
    plot.replot();
    return plot.grab().toImage();
}

} // namespace

class TestTraceCurve : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void reducedLineLooksTheSame_data()
    {
        QTest::addColumn<double>("x0");    // pixel x of the first point
        QTest::addColumn<double>("xStep"); // pixels per point
        QTest::addColumn<bool>("backAndForth");
        QTest::newRow("all visible") << 10.0 << 0.004 << false;
        QTest::newRow("zoomed: most points outside") << -2000.0 << 0.05 << false;
        QTest::newRow("going back and forth") << 10.0 << 0.004 << true;
    }
    void reducedLineLooksTheSame()
    {
        QFETCH(double, x0);
        QFETCH(double, xStep);
        QFETCH(bool, backAndForth);
        const int n = 100000;
        QRandomGenerator rng(11);
        QVector<QPointF> pts(n);
        double y = 200;
        for (int i = 0; i < n; ++i) {
            y = qBound(5.0, y + rng.bounded(8.0) - 4.0, 395.0);
            const double x = backAndForth ? 10 + 380 * (0.5 + 0.5 * std::sin(i / 3000.0)) : x0 + i * xStep;
            pts[i] = QPointF(x, y);
        }
        const QSize size(420, 400);
        const auto reduced = PolylineDecimation::decimate(
            0, n, [&](int i) { return pts[i]; }, false, -1, size.width() + 1);
        int kept = 0;
        for (const auto& piece : reduced)
            kept += piece.size();
        QVERIFY2(kept < n / 4, qPrintable(QString::number(kept)));
        const QImage full = render({QPolygonF(pts)}, size);
        const QImage fast = render(reduced, size);
        const int lit = darkPixels(full);
        QVERIFY(lit > 100);
        const int diff = differingPixels(full, fast);
        QVERIFY2(diff <= lit / 100, qPrintable(QString("%1 of %2").arg(diff).arg(lit)));
    }

    void nanBreaksTheLine()
    {
        const QVector<QPointF> pts{{1, 1}, {2, 2}, {qQNaN(), 0}, {3, 3}, {4, 4}, {5, 5}};
        const auto pieces = PolylineDecimation::decimate(
            0, pts.size(), [&](int i) { return pts[i]; }, false, 0, 100);
        QCOMPARE(pieces.size(), 2);
        QCOMPARE(pieces[0], QPolygonF(QVector<QPointF>{QPointF(1, 1), QPointF(2, 2)}));
        QCOMPARE(pieces[1].first(), QPointF(3, 3));
        QCOMPARE(pieces[1].last(), QPointF(5, 5));
    }

    // Any stretch reduced from the kept runs of the whole line is the stretch reduced on its own,
    // point for point: stretches that start or end inside a column, beyond the columns in view,
    // at a break, or hold nothing; runs found in pieces on several threads are the same runs.
    void runsReduceAnyStretchAsItself()
    {
        const int n = 20000;
        QRandomGenerator rng(7);
        QVector<QPointF> pts(n);
        for (int i = 0; i < n; ++i) {
            // Out of view on the left, in view, back and forth, out on the right; a few breaks.
            const double x = i < 2000    ? -50 - i * 0.01
                             : i < 12000 ? (i - 2000) * 0.04
                             : i < 16000 ? 200 + 150 * std::sin(i / 300.0)
                                         : 410 + (i - 16000) * 0.02;
            pts[i] = QPointF(x, 50.0 * rng.bounded(8)); // few heights: many equal ones in a column
            if (i % 4999 == 4998)
                pts[i].setY(qQNaN());
        }
        const auto pointAt = [&](int i) { return pts[i]; };
        // Found on one thread, and in pieces on several (pieces whose ends cut runs, a break
        // and the columns beyond the view).
        const auto runs = PolylineDecimation::Runs::of(n, pointAt, false, -1, 401);
        QCOMPARE(runs.points(), n);
        for (int piece : {1538, 2857}) { // 13 and 7 pieces, cutting runs
            const auto parallel = PolylineDecimation::Runs::of(n, pointAt, false, -1, 401, piece);
            QVERIFY(parallel.decimate(0, n, pointAt, false, -1, 401) ==
                    PolylineDecimation::decimate(0, n, pointAt, false, -1, 401));
            QVERIFY(parallel.decimate(1234, 17777, pointAt, false, -1, 401) ==
                    PolylineDecimation::decimate(1234, 17777, pointAt, false, -1, 401));
        }
        QVector<QPair<int, int>> stretches{{0, n},       {0, 0},       {100, 2500},    {1999, 2001},
                                           {4998, 4999}, {4998, 5003}, {5000, 5001},   {11990, 16010},
                                           {n - 1, n},   {-5, 40},     {n - 40, n + 5}};
        for (int k = 0; k < 60; ++k) {
            const int a = rng.bounded(n);
            stretches.append({a, a + rng.bounded(n - a + 1)});
        }
        for (const auto& s : stretches) {
            const auto direct = PolylineDecimation::decimate(std::max(s.first, 0), std::min(s.second, n),
                                                             pointAt, false, -1, 401);
            QVERIFY2(runs.decimate(s.first, s.second, pointAt, false, -1, 401) == direct,
                     qPrintable(QString("%1 … %2").arg(s.first).arg(s.second)));
        }
    }

    // A selection moved over the kept picture is drawn from the line's kept runs: the screen
    // shows what the line and its selection drawn point by point show (the first replot after
    // the points are set again draws them so, with no picture and no runs).
    void selectionOverThePictureAsDrawnDirectly()
    {
        PlotWidget plot;
        layOut(plot);
        const int n = TraceCurve::kDecimationThreshold * 3;
        QVector<double> keys, values;
        for (int i = 0; i < n; ++i) {
            keys << i * 100.0 / n;
            values << 50 + 30 * std::sin(i * 0.0007) + 3 * std::sin(i * 0.9);
        }
        auto* curve = new TraceCurve(plot.xAxis, plot.yAxis);
        curve->setData(keys, values);
        curve->setPen(QPen(Qt::black, 1));
        curve->setSelectable(QCP::stDataRange);
        curve->selectionDecorator()->setPen(QPen(Qt::blue, 2));
        onScreen(plot);
        for (const QCPDataRange& r :
             {QCPDataRange(n / 3 + 17, n / 2 + 5), QCPDataRange(n / 3 + 17, n / 2 + 911),
              QCPDataRange(101, n - 3), QCPDataRange(n / 2, n / 2 + 1)}) {
            onScreen(plot); // the picture, and the runs with it
            const int renders = curve->pictureRenders();
            curve->setSelection(QCPDataSelection(r));
            const QImage overPicture = onScreen(plot);
            QCOMPARE(curve->pictureRenders(), renders);
            curve->setData(keys, values);
            const QImage direct = onScreen(plot);
            QCOMPARE(curve->pictureRenders(), renders);
            QVERIFY2(largestChannelDifference(overPicture, direct) <= 2,
                     qPrintable(QString::number(r.end())));
        }
    }

    // A line long enough is scanned in pieces on several threads on its own (a few pieces per
    // thread): its runs reduce the whole line and any stretch of it as one pass does, where a
    // piece's end cuts a column in view, a run beyond the view or a break.
    void longLineRunsAsOnePass()
    {
        const int n = PolylineDecimation::Runs::kParallelFrom + 54321;
        QRandomGenerator rng(17);
        QVector<QPointF> pts(n);
        for (int i = 0; i < n; ++i) {
            // From beyond the left end past the right one, then back and forth; rough, so that
            // a column holds many points.
            const double x = i < n / 2 ? -60 + 960.0 * i / n : 200 + 250 * std::sin((i - n / 2) * 0.0001);
            pts[i] = QPointF(x, 200 + 150 * std::sin(i * 0.0002) + rng.bounded(9.0));
        }
        for (int i : {n / 7, n / 7 + 1, n / 3, PolylineDecimation::Runs::kParallelPiece * 3, n - 2})
            pts[i].setY(qQNaN());
        const auto pointAt = [&](int i) { return pts[i]; };
        const auto runs = PolylineDecimation::Runs::of(n, pointAt, false, -1, 401);
        for (const auto& s : {qMakePair(0, n), qMakePair(n / 5 + 3, n / 2 + 77),
                              qMakePair(PolylineDecimation::Runs::kParallelPiece - 5, n - 1)}) {
            QVERIFY2(runs.decimate(s.first, s.second, pointAt, false, -1, 401) ==
                         PolylineDecimation::decimate(s.first, s.second, pointAt, false, -1, 401),
                     qPrintable(QString("%1 … %2").arg(s.first).arg(s.second)));
        }
    }

    // A long line is drawn from runs found anew at a zoom or a pan; the picture made at the next
    // replot takes them again only while the points are the same: points changed in place and
    // set again with their new summary in between are reduced anew, as new points are.
    void longLineRunsKeptOnlyForTheirPoints()
    {
        const int n = TraceCurve::kParallelRunsFrom + 1000;
        const auto pointsOf = [n](double shift) {
            auto data = QSharedPointer<QCPCurveDataContainer>::create();
            QVector<QCPCurveData> points(n);
            for (int i = 0; i < n; ++i)
                points[i] = QCPCurveData(i, shift + i * 100.0 / n,
                                         50 + 30 * std::sin(i * 0.0001 + shift) + 8 * std::sin(i * 0.7));
            data->set(points, true);
            return data;
        };
        PlotWidget plot;
        layOut(plot);
        auto* curve = new TraceCurve(plot.xAxis, plot.yAxis);
        const auto data = pointsOf(0);
        curve->setData(data, CurveScan::summarize(*data));
        curve->setPen(QPen(Qt::black, 2));
        QImage before;
        for (const QCPRange& view : {QCPRange(25, 55), QCPRange(10, 40)}) {
            plot.xAxis->setRange(view); // a pan: drawn directly, from runs found now
            const int renders = curve->pictureRenders();
            before = onScreen(plot);
            QVERIFY(largestChannelDifference(onScreen(plot), before) <= 2); // the picture, same runs
            QCOMPARE(curve->pictureRenders(), renders + 1);
        }
        plot.xAxis->setRange(25, 55);
        before = onScreen(plot); // drawn directly: its runs are kept for the picture
        const QSharedPointer<QCPCurveDataContainer> moved = pointsOf(3);
        std::copy(moved->constBegin(), moved->constEnd(), data->begin()); // in place
        curve->setData(data, CurveScan::summarize(*data));
        const QImage kept = onScreen(plot);
        QVERIFY(largestChannelDifference(kept, before) > 100);
        curve->setData(moved, CurveScan::summarize(*moved));
        QVERIFY(largestChannelDifference(kept, onScreen(plot)) <= 2);
    }

    void hitTestMatchesTheLibrary_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<bool>("points");
        for (bool points : {false, true}) {
            const char* mode = points ? "points: " : "line: ";
            QTest::addRow("%son the line", mode) << 37.3 << 50.0 << points;
            QTest::addRow("%sabove", mode) << 61.2 << 80.0 << points;
            QTest::addRow("%sbelow", mode) << 5.5 << 10.0 << points;
            QTest::addRow("%snear the end", mode) << 99.0 << 55.0 << points;
        }
    }
    void hitTestMatchesTheLibrary()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(bool, points);
        PlotWidget plot;
        layOut(plot);
        auto* fast = new TraceCurve(plot.xAxis, plot.yAxis);
        auto* plain = new QCPCurve(plot.xAxis, plot.yAxis);
        QRandomGenerator rng(5);
        QVector<double> keys, values;
        for (int i = 0; i < TraceCurve::kDecimationThreshold + 1000; ++i) {
            keys << i * 100.0 / (TraceCurve::kDecimationThreshold + 1000);
            values << 50 + 10 * std::sin(i / 500.0) + rng.bounded(2.0);
        }
        for (QCPCurve* c : {static_cast<QCPCurve*>(fast), plain}) {
            c->setData(keys, values);
            if (points) {
                c->setLineStyle(QCPCurve::lsNone);
                c->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, 1));
            }
        }
        plot.replot();
        QCOMPARE(plot.curveCount(), 2);
        const QPoint pos = pixelOf(plot, x, y);
        QVariant fastDetails, plainDetails;
        const double a = fast->selectTest(pos, false, &fastDetails);
        const double b = plain->selectTest(pos, false, &plainDetails);
        QVERIFY2(std::abs(a - b) < 0.5, qPrintable(QString("%1 vs %2").arg(a).arg(b)));
        QCOMPARE(fastDetails.value<QCPDataSelection>(), plainDetails.value<QCPDataSelection>());
        // Outside the axis rect: no hit.
        QCOMPARE(fast->selectTest(QPointF(2, 2), false), -1.0);
    }

    // The index given with the points serves the hit test while they stay; points set anew
    // (even in the same container) are indexed anew, never hit-tested through the old index.
    void givenIndexOnlyForItsPoints()
    {
        PlotWidget plot;
        layOut(plot);
        auto* curve = new TraceCurve(plot.xAxis, plot.yAxis);
        const int n = TraceCurve::kDecimationThreshold + 1000;
        const auto line = [n](double height) {
            QVector<QCPCurveData> points(n);
            for (int i = 0; i < n; ++i)
                points[i] = QCPCurveData(i, i * 100.0 / n, height);
            return points;
        };
        auto data = QSharedPointer<QCPCurveDataContainer>::create();
        data->set(line(50), true);
        const CurveIndex index =
            CurveIndex::of(*data, [](const QCPCurveData& d) { return QPointF(d.key, d.value); });
        curve->setData(data, CurveScan::summarize(*data), index);
        markPointsChanged(curve);
        plot.replot();
        QCOMPARE(curve->pointIndex().pointCount(), n);
        QVERIFY(curve->selectTest(pixelOf(plot, 40, 50), false) < 1.0);

        curve->data()->set(line(20), true);
        markPointsChanged(curve);
        plot.replot();
        QVERIFY(curve->selectTest(pixelOf(plot, 40, 20), false) < 1.0);
        QVERIFY(curve->selectTest(pixelOf(plot, 40, 50), false) > 10.0);
    }

    void pointsDrawnLikeTheLibrary()
    {
        PlotWidget plot;
        layOut(plot);
        QRandomGenerator rng(3);
        QVector<double> keys, values;
        const int n = TraceCurve::kDecimationThreshold * 3;
        for (int i = 0; i < n; ++i) {
            keys << rng.bounded(120.0) - 10; // some outside the visible range
            values << 50 + 20 * std::sin(keys.last() / 7) + rng.bounded(3.0);
        }
        auto draw = [&](QCPCurve* c) {
            c->setData(keys, values);
            c->setLineStyle(QCPCurve::lsNone);
            c->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, Qt::black, 1));
            const QImage img = plot.toPixmap().toImage();
            plot.removePlottable(c);
            return img;
        };
        const QImage fast = draw(new TraceCurve(plot.xAxis, plot.yAxis));
        const QImage plain = draw(new QCPCurve(plot.xAxis, plot.yAxis));
        const QImage empty = plot.toPixmap().toImage();
        QVERIFY(darkPixels(fast) > darkPixels(empty) + 3000); // the points are really there
        // Dots may land a pixel aside; hardly any (0.2 %) may be missing or extra.
        QVERIFY(strayPixels(fast, plain) <= darkPixels(plain) / 500);
        QVERIFY(strayPixels(plain, fast) <= darkPixels(plain) / 500);
    }

    // Each change is drawn directly on the first replot after it; the replots after that paint the
    // kept picture, which must look the same and must show the change.
    void keptPictureFollowsEveryChange()
    {
        PlotWidget plot;
        layOut(plot);
        const int n = TraceCurve::kDecimationThreshold * 2;
        QVector<double> t, keys, values;
        for (int i = 0; i < n; ++i) {
            t << i;
            keys << i * 100.0 / n;
            values << 50 + 30 * std::sin(i * 0.001);
        }
        auto* curve = new TraceCurve(plot.xAxis, plot.yAxis);
        curve->setData(t, keys, values, true);
        curve->setPen(QPen(Qt::black, 2));
        curve->setSelectable(QCP::stDataRange);
        curve->selectionDecorator()->setPen(QPen(Qt::blue, 2));

        int renders = curve->pictureRenders();
        QImage previous;
        // A selection is drawn over the picture of the line without it: a new one is no new
        // picture.
        const auto check = [&](const char* what, int newPictures = 1) {
            const QImage direct = onScreen(plot);
            const QImage kept = onScreen(plot);
            QVERIFY2(curve->pictureRenders() == renders + newPictures, what);
            renders = curve->pictureRenders();
            QVERIFY2(largestChannelDifference(direct, kept) <= 2, what);
            QCOMPARE(onScreen(plot), kept); // the same picture again
            QVERIFY2(previous.isNull() || largestChannelDifference(previous, kept) > 100, what);
            previous = kept;
        };
        onScreen(plot);
        check("first drawing");
        for (auto it = curve->data()->begin(); it != curve->data()->end(); ++it)
            it->value = 100 - it->value; // in place: same container, same size
        check("points changed in place");
        plot.xAxis->setRange(10, 60);
        check("axis range");
        curve->setSelection(QCPDataSelection(QCPDataRange(n / 4, n / 2)));
        check("selection", 0);
        curve->setSelection(QCPDataSelection(QCPDataRange(n / 8, n / 2 + n / 8))); // a drag moves it
        check("selection moved", 0);
        curve->setPen(QPen(Qt::red, 2));
        check("pen");
        plot.resize(500, 300);
        plot.setViewport(QRect(0, 0, 500, 300));
        onScreen(plot);
        const QImage small = onScreen(plot);
        QCOMPARE(small.size(), QSize(500, 300));
        renders = curve->pictureRenders();
        // An export never uses the picture.
        plot.toPixmap();
        QVERIFY(curve->pictureRenders() == renders);
    }

    void drawsLikeTheLibraryAndShowsSelection_data()
    {
        QTest::addColumn<QPen>("pen");
        QTest::addColumn<bool>("antialiased");
        QTest::addColumn<bool>("rough"); // a rough profile: many points up and down per column
        QTest::newRow("hairline") << QPen(Qt::black) << false << false;
        // The selected trace's pen: a wide line fills the columns its dense stretches cover and
        // strokes the rest in short pieces.
        const QPen wide(QBrush(Qt::black), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        QTest::newRow("wide") << wide << false << false;
        QTest::newRow("wide, antialiased") << wide << true << false;
        QTest::newRow("wide, rough") << wide << false << true;
        QTest::newRow("wide, rough, antialiased") << wide << true << true;
    }
    void drawsLikeTheLibraryAndShowsSelection()
    {
        QFETCH(QPen, pen);
        QFETCH(bool, antialiased);
        QFETCH(bool, rough);
        PlotWidget plot;
        layOut(plot);
        if (antialiased)
            plot.setAntialiasedElements(QCP::aePlottables);
        else
            plot.setAntialiasedElements(QCP::aeNone);
        QVector<double> keys, values;
        const int n = TraceCurve::kDecimationThreshold * 2;
        QRandomGenerator rng(5);
        for (int i = 0; i < n; ++i) {
            keys << i * 100.0 / n;
            values << 50 + 30 * std::sin(i * 0.01) + (rough ? rng.bounded(20.0) - 10 : 0.0);
        }
        auto* fast = new TraceCurve(plot.xAxis, plot.yAxis);
        fast->setData(keys, values);
        fast->setPen(pen);
        const QImage a = plot.toPixmap().toImage();
        plot.removePlottable(fast);
        auto* plain = new QCPCurve(plot.xAxis, plot.yAxis);
        plain->setData(keys, values);
        plain->setPen(pen);
        const QImage b = plot.toPixmap().toImage();
        // Rasterisation of the two lines may differ by a pixel; next to nothing may be farther off.
        QVERIFY(strayPixels(a, b) <= 5);
        QVERIFY(strayPixels(b, a) <= 5);
        plot.removePlottable(plain);
        if (rough)
            return; // the selection is judged on the smooth line, whose pixels are its own

        // A selected range is drawn with the selection pen.
        fast = new TraceCurve(plot.xAxis, plot.yAxis);
        fast->setData(keys, values);
        fast->setSelectable(QCP::stDataRange);
        fast->selectionDecorator()->setPen(QPen(Qt::blue, 3));
        fast->setSelection(QCPDataSelection(QCPDataRange(n / 2, n / 2 + n / 10)));
        const QImage c = plot.toPixmap().toImage();
        const QPoint inSelection = pixelOf(plot, keys[n / 2 + n / 20], values[n / 2 + n / 20]);
        QCOMPARE(c.pixelColor(inSelection), QColor(Qt::blue));
        const QPoint outside = pixelOf(plot, keys[n / 10], values[n / 10]);
        QVERIFY(c.pixelColor(outside) != QColor(Qt::blue));
    }
};

QTEST_MAIN(TestTraceCurve)
#include "tst_tracecurve.moc"
