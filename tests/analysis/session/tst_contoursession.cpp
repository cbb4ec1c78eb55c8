// Guards a contour tab's facts against the display unit and the levelling: a drawing kept in
// millimetres so no unit change or order of refreshes leaves a copy in another unit, a fit that
// comes out the same to well under 1e-6 mm in every unit, a fitted drawing that follows the
// levelling of its trace (an unfitted one does not), a deleted drawing measuring nothing, and
// the traces drawn in the unit and levelling in force; drawings named by their file, and a
// deviation's drawing the one placed last of two that read alike.
#include "contoursession.h"
#include "contourtrace.h"

#include <drawingindex.h>

#include <QtTest>

#include <cmath>
#include <memory>

namespace
{

// The upper half of the circle of radius 0.9 mm about (2.5, 0), from (1.6, 0) to (3.4, 0), a
// point every degree.
QVector<QPointF> arcMm()
{
    QVector<QPointF> pts;
    for (int i = 0; i <= 180; ++i) {
        const double a = M_PI - i * M_PI / 180;
        pts.append({2.5 + 0.9 * std::cos(a), 0.9 * std::sin(a)});
    }
    return pts;
}

// The exact drawing of that arc, moved by `offset` (mm).
Drawing arcDrawing(QPointF offset = QPointF())
{
    Drawing d;
    d.entities.append(makeArc(2.5 + offset.x(), offset.y(), 0.9, 0, 180));
    return d;
}

QVector<QPointF> inUnit(const QVector<QPointF>& mm, DisplayUnit unit)
{
    QVector<QPointF> out;
    for (const QPointF& p : mm)
        out.append(p * unit.perMillimetre());
    return out;
}

// The mean distance (display unit) of the points x in [from, to] mm from the owner's drawing.
double deviation(const ContourSession& s, int owner, const QVector<QPointF>& view, double from, double to)
{
    const double k = s.unit().perMillimetre();
    double sum = 0;
    int n = 0;
    for (const QPointF& p : view) {
        if (p.x() < from * k || p.x() > to * k)
            continue;
        sum += s.drawings().distanceTo(owner, p);
        ++n;
    }
    return n ? sum / n : -1;
}

const DisplayUnit units[] = {DisplayUnit::Millimetre, DisplayUnit::Micrometre, DisplayUnit::Nanometre};

} // namespace

class TstContourSession : public QObject
{
    Q_OBJECT
private slots:
    // A drawing placed in one unit is the same drawing in every other, after any chain of
    // changes: its distances are those measured afresh, scaled by the unit only.
    void drawingKeptInMillimetres()
    {
        ContourSession s;
        s.setUnit(DisplayUnit::Micrometre);
        s.drawings().place(7, arcDrawing(QPointF(5, 3)));
        const QPointF probeMm(7.5, 3.9 + 0.25); // 0.25 mm above the top of the moved arc
        const DisplayUnit chain[] = {DisplayUnit::Millimetre, DisplayUnit::Nanometre,
                                     DisplayUnit::Micrometre, DisplayUnit::Millimetre,
                                     DisplayUnit::Millimetre, DisplayUnit::Nanometre};
        for (DisplayUnit u : chain) {
            s.setUnit(u);
            const double k = u.perMillimetre();
            QCOMPARE(s.drawings().distanceTo(7, probeMm * k) / k, 0.25);
            // The view's drawing is the millimetre drawing scaled; the kept one never changes.
            const Drawing shown = s.drawings().inView(7);
            QCOMPARE(shown.entities.at(0).params.at(2), 0.9 * k);
            QCOMPARE(s.drawings().drawingOf(7).entities.at(0).params.at(0), 7.5);
        }
        // Gone: nothing to measure against, whatever else is there.
        s.drawings().place(8, arcDrawing());
        QVERIFY(s.drawings().remove(7));
        QCOMPARE(s.drawings().distanceTo(7, QPointF(0, 0)), noDistance);
        QVERIFY(s.drawings().distanceTo(8, QPointF(0, 0)) < noDistance);
        QVERIFY(!s.drawings().remove(7));
    }

    // The fit of an exact drawing clicked at (1.6; 0) from several offsets comes out on the arc
    // to well under 1e-6 mm, the same in every unit.
    void fitSameInEveryUnit_data()
    {
        QTest::addColumn<QPointF>("clickError"); // mm between the clicked point and the true one
        QTest::newRow("exact") << QPointF(0, 0);
        QTest::newRow("a point off") << QPointF(0.9 * (1 - std::cos(M_PI / 180)), 0.9 * std::sin(M_PI / 180));
        QTest::newRow("odd offset") << QPointF(0.0123, -0.0371);
    }
    void fitSameInEveryUnit()
    {
        QFETCH(QPointF, clickError);
        QVector<QPointF> centres;
        for (DisplayUnit u : units) {
            ContourSession s;
            s.setUnit(u);
            const double k = u.perMillimetre();
            s.drawings().place(1, arcDrawing(QPointF(5, 3)));
            const QVector<QPointF> trace = inUnit(arcMm(), u);
            const double error =
                s.drawings().fit(1, QPointF(1.6, 0) * k + clickError * k, QPointF(6.6, 3) * k, trace);
            QVERIFY(std::isfinite(error));
            QVERIFY(s.drawings().isFitted(1));
            const Drawing fitted = s.drawings().drawingOf(1);
            const QPointF centre(fitted.entities.at(0).params.at(0), fitted.entities.at(0).params.at(1));
            QVERIFY2(QLineF(centre, QPointF(2.5, 0)).length() < 1e-6,
                     qPrintable(QString("%1 %2").arg(centre.x(), 0, 'g', 17).arg(centre.y(), 0, 'g', 17)));
            const double d = deviation(s, 1, trace, 1.7, 3.3) / k;
            QVERIFY2(d >= 0 && d < 1e-6, qPrintable(QString::number(d, 'g', 17)));
            centres.append(centre);
        }
        for (const QPointF& c : centres)
            QVERIFY(QLineF(c, centres.first()).length() < 1e-7);
    }

    // A fitted drawing turns and moves with the levelling of its trace; an unfitted one stays
    // where it was placed; a reset brings both back.
    void fittedDrawingFollowsLevelling()
    {
        ContourSession s;
        s.setUnit(DisplayUnit::Micrometre);
        const double k = 1000;
        s.drawings().place(1, arcDrawing(QPointF(5, 3)));
        s.drawings().place(2, arcDrawing(QPointF(0, 5)));
        s.drawings().fit(1, QPointF(1.6, 0) * k, QPointF(6.6, 3) * k, inUnit(arcMm(), s.unit()));
        const Drawing unfitted = s.drawings().inView(2);

        s.level(0.3, QPointF(1900, 400));
        s.level(-0.05, QPointF(2500, 100));
        QCOMPARE(s.levellingAngle(), 0.25);
        // The trace as the view draws it now: each point levelled.
        QVector<QPointF> levelled;
        for (const QPointF& p : arcMm())
            levelled.append(s.toView(p));
        const double d = deviation(s, 1, levelled, -100, 100) / k;
        QVERIFY2(d < 1e-6, qPrintable(QString::number(d, 'g', 17)));
        const Drawing still = s.drawings().inView(2);
        QCOMPARE(still.entities.at(0).params, unfitted.entities.at(0).params);
        // The view and the frame are each other's inverse.
        const QPointF back = s.toFrame(s.toView(QPointF(1.25, -0.5)));
        QVERIFY(QLineF(back, QPointF(1.25, -0.5)).length() < 1e-12);

        s.resetLevelling();
        QCOMPARE(s.levellingAngle(), 0.0);
        QVERIFY(deviation(s, 1, inUnit(arcMm(), s.unit()), 1.7, 3.3) / k < 1e-6);
    }

    // The deviation's drawing: the one nearest to its points; of drawings that read alike (within
    // 1e-6 mm on the mean: one file imported twice and fitted alike) the one placed last; none
    // while no drawing has a line, circle or arc.
    void nearestDrawing()
    {
        ContourSession s;
        const QVector<QPointF> points = arcMm();
        QCOMPARE(s.drawings().nearestTo(points), -1);
        Drawing ellipse;
        ellipse.entities.append(makeEllipse(2.5, 0, 0.9, 0.9));
        s.drawings().place(3, ellipse);
        QCOMPARE(s.drawings().nearestTo(points), -1);
        s.drawings().place(4, arcDrawing(QPointF(0, 0.4)));
        s.drawings().place(5, arcDrawing(QPointF(0, 0.1)));
        QCOMPARE(s.drawings().nearestTo(points), 5);
        s.drawings().place(6, arcDrawing(QPointF(0, 0.1 + 4e-7)));
        QCOMPARE(s.drawings().nearestTo(points), 6);
        s.drawings().place(7, arcDrawing(QPointF(0, 0.1 + 2e-5)));
        QCOMPARE(s.drawings().nearestTo(points), 6);
        s.drawings().place(8, arcDrawing(QPointF(0, 0.05)));
        QCOMPARE(s.drawings().nearestTo(points), 8);
        QCOMPARE(s.drawings().nearestTo({}), -1);
        QCOMPARE(s.drawings().owners(), QList<int>({3, 4, 5, 6, 7, 8}));
    }

    // A drawing is called by its file name, numbered from the second import of a name on (a
    // number never given twice); one placed without a file has no title.
    void drawingTitles()
    {
        DrawingSet set;
        set.place(1, arcDrawing(QPointF()), "/a/b/plate.dxf");
        set.place(2, arcDrawing(QPointF()), "/c/plate.dxf");
        set.place(3, arcDrawing(QPointF()), "/a/b/shaft.dxf");
        set.place(4, arcDrawing(QPointF()));
        QCOMPARE(set.title(1), QString("«plate.dxf»"));
        QCOMPARE(set.title(2), QString("«plate.dxf» (2)"));
        QCOMPARE(set.title(3), QString("«shaft.dxf»"));
        QCOMPARE(set.title(4), QString());
        QCOMPARE(set.title(9), QString());
        set.remove(2);
        set.place(5, arcDrawing(QPointF()), "/a/b/plate.dxf");
        QCOMPARE(set.title(5), QString("«plate.dxf» (3)"));
        QCOMPARE(set.title(1), QString("«plate.dxf»"));
    }

    // The traces as the view draws them: the stored micrometres in the unit, levelled.
    void viewPointsInUnitAndLevelling()
    {
        auto trace = std::make_unique<ContourTrace>();
        trace->preparedPoints = true;
        for (const QPointF& p : arcMm()) {
            QVector<double> row = {p.x() * 1000.0, p.y() * 1000.0, 0.0};
            trace->appendPoint(row);
        }
        trace->postProcess();
        QVector<double> xs, ys;
        {
            TraceDataView data = trace->getData();
            xs = (*data)[0];
            ys = (*data)[1];
        }
        ContourSession s;
        s.setTraces({trace.get(), nullptr});
        QCOMPARE(s.viewPoints(1).x.size(), 0);
        QCOMPARE(s.viewPoints(2).x.size(), 0);
        for (DisplayUnit u : units) {
            s.setUnit(u);
            const ViewPoints v = s.viewPoints(0);
            QCOMPARE(v.x.size(), xs.size());
            for (int i = 0; i < xs.size(); i += 17) {
                QCOMPARE(v.x[i], xs[i] * u.perMicrometre());
                QCOMPARE(v.y[i], ys[i] * u.perMicrometre());
            }
        }
        s.setUnit(DisplayUnit::Millimetre);
        s.level(M_PI / 2, QPointF(0, 0));
        const ViewPoints turned = s.viewPoints(0);
        for (int i = 0; i < xs.size(); i += 17) {
            QVERIFY(std::abs(turned.x[i] + ys[i] * 0.001) < 1e-12);
            QVERIFY(std::abs(turned.y[i] - xs[i] * 0.001) < 1e-12);
        }

        // A long trace (converted on several threads): every point as one point alone gives it.
        auto longTrace = std::make_unique<ContourTrace>();
        longTrace->preparedPoints = true;
        const int n = 150001;
        for (int i = 0; i < n; ++i) {
            QVector<double> row = {i * 0.1, 500.0 * std::sin(i / 900.0), 0.0};
            longTrace->appendPoint(row);
        }
        longTrace->postProcess();
        ContourSession many;
        many.setTraces({longTrace.get()});
        many.setUnit(DisplayUnit::Nanometre);
        many.level(0.3, QPointF(2000000.0, 100000.0));
        const ViewPoints all = many.viewPoints(0);
        QCOMPARE(all.x.size(), n);
        TraceDataView data = longTrace->getData();
        int wrong = 0;
        for (int i = 0; i < n; ++i) {
            const QPointF p =
                applyLevelling(many.levelling(), QPointF((*data)[0][i], (*data)[1][i])) * 1000.0;
            wrong += all.x[i] != p.x() || all.y[i] != p.y();
        }
        QCOMPARE(wrong, 0);
    }
};

QTEST_GUILESS_MAIN(TstContourSession)
#include "tst_contoursession.moc"
