// Guards Ra and Rz through the plot: the value of a known sine, the bracket and label following
// the cursor after the freezing release, the finishing click with its log lines, the search run
// once while only the cursor moves, the same value in every display unit, and stretches that
// give no result (too short, an unknown standard) showing no number.
#include "deviationtestkit.h"

#include "rameasurement.h"
#include "rzmeasurement.h"

#include <constants.h>
#include <cutoff.h>

#include <QSignalSpy>
#include <QtTest>

using namespace MeasurementTest;

namespace
{

// 5 mm of a sine of amplitude 1 µm and wavelength 50 µm about y = 5 mm, a point every µm, in
// the display unit given by `scale` (1 mm, 1000 µm, 1e6 nm).
QVector<QPointF> roughStretch(double scale = 1.0, double lengthMm = 5.0)
{
    QVector<QPointF> pts;
    const int n = int(lengthMm * 1000) + 1;
    for (int i = 0; i < n; ++i) {
        const double x = i * 0.001;
        pts << QPointF(x * scale, (5 + 0.001 * std::sin(2 * M_PI * x / 0.05)) * scale);
    }
    return pts;
}

} // namespace

class TstRoughnessMeasurement : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        Settings::instance().axis_unit = 0;
        Settings::instance().standartisation_value = 0;
    }

    void raByMouse()
    {
        const QVector<QPointF> pts = roughStretch();
        ContourPlot p(pts, QRectF(0, 4, 5, 2));
        LogTail log;
        const int itemsBefore = p.plot.itemCount();
        auto* m = new RAMeasurement(&p.plot, 1);
        QSignalSpy status(m, &Measurement::statusText);
        QCOMPARE(m->valueText(), QString("неизвестно"));
        dragAlong(p, pts[500], pts[4500]);
        QVERIFY(m->isPlacementPending());
        QCOMPARE(status.last().first().toString(), QString("Расположите значение"));
        QCOMPARE(m->lastSearch().tried, (QVector<double>{800}));
        // Ra of a sine of amplitude 1 µm is 2/π µm.
        QVERIFY2(std::abs(m->value() - 2 / M_PI) < 0.02, qPrintable(m->valueText()));
        QVERIFY(m->valueText().endsWith("мкм"));
        QCOMPARE(m->valueText(), QString::number(m->value(), 'f', 4) + "мкм");

        // Only the cursor moves: the bracket follows, the search is not run again.
        m->setLabelText("R1");
        const int searches = m->searchCount();
        p.move(p.pixelOf(2.5, 4.5)); // below the stretch: value first, designation under it
        QCOMPARE(m->searchCount(), searches);
        QVERIFY(m->valueLabel()->text().startsWith("Ra: "));
        QVERIFY(m->valueLabel()->text().endsWith("\nR1"));
        QCOMPARE(m->valueLabel()->positionAlignment(), Qt::AlignHCenter | Qt::AlignTop);
        QVERIFY(std::abs(m->dimensionLine()->start->coords().y() - 4.5) < 0.01);
        // Edges at the stretch's first point and at the first point after it.
        const int b = int(m->selection(0)->begin);
        const int e = int(m->selection(0)->end);
        QVERIFY(std::abs(b - 500) < 20 && std::abs(e - 4500) < 20);
        QCOMPARE(m->leftEdge()->start->coords().x(), double(float(pts[b].x())));
        QCOMPARE(m->rightEdge()->start->coords().x(), double(float(pts[e].x())));
        p.move(p.pixelOf(2.5, 5.5)); // above: designation first
        QVERIFY(m->valueLabel()->text().startsWith("R1\nRa: "));
        QCOMPARE(m->valueLabel()->positionAlignment(), Qt::AlignHCenter | Qt::AlignBottom);
        QVERIFY(m->dimensionLine()->visible());

        p.release(p.pixelOf(2.5, 5.5), Qt::RightButton);
        QVERIFY(!m->isFinished());
        p.click(p.pixelOf(2.5, 5.5));
        QVERIFY(m->isFinished());
        QCOMPARE(status.last().first().toString(), "Ra: " + m->valueText());
        const QStringList info = log.infoTexts();
        QVERIFY(info.contains("RAMeasurement started"));
        QVERIFY(info.contains("Finished"));
        QVERIFY(info.contains("Result - Ra: " + m->valueText()));
        QCOMPARE(m->leftEdge()->pen(), blackPen);
        const QString deleted =
            QString("Delete measurment #%1 Ra with value: ").arg(m->id()) + m->valueText();
        Measurement::destroy(m);
        QCOMPARE(p.plot.itemCount(), itemsBefore);
        QVERIFY(log.infoTexts().contains(deleted));
    }

    void rzOfTheSine()
    {
        ContourPlot p(roughStretch(), QRectF(0, 4, 5, 2));
        RZMeasurement m(&p.plot, 1);
        selectRange(p.curve, 0, 5001);
        p.move(p.pixelOf(2.5, 4.5));
        QVERIFY2(std::abs(m.value() - 2.0) < 0.1, qPrintable(m.valueText()));
        QCOMPARE(m.name(), QString("Rz"));
    }

    // The profile is taken in µm whatever the display unit.
    void sameValueInEveryUnit_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<double>("scale");
        QTest::newRow("mm") << 0 << 1.0;
        QTest::newRow("µm") << 1 << 1000.0;
        QTest::newRow("nm") << 2 << 1000000.0;
    }
    void sameValueInEveryUnit()
    {
        QFETCH(int, unit);
        QFETCH(double, scale);
        ScopedSettings s(unit, false);
        ContourPlot p(roughStretch(scale), QRectF(0, 4 * scale, 5 * scale, 2 * scale));
        RAMeasurement m(&p.plot, 1);
        selectRange(p.curve, 0, 5001);
        m.recalculate();
        QVERIFY2(std::abs(m.value() - 2 / M_PI) < 0.02, qPrintable(m.valueText()));
    }

    // No result: nothing drawn, and no number in the value text even when finished.
    void noResult_data()
    {
        QTest::addColumn<double>("length");
        QTest::addColumn<int>("standard");
        QTest::newRow("shorter than 1.6 mm") << 1.5 << 0;
        QTest::newRow("unknown standard") << 5.0 << 7;
    }
    void noResult()
    {
        QFETCH(double, length);
        QFETCH(int, standard);
        const QVector<QPointF> pts = roughStretch(1.0, length);
        ContourPlot p(pts, QRectF(0, 4, 5, 2));
        RAMeasurement m(&p.plot, 1);
        m.setStandardCutoff([standard](double v) { return Algos::standardCutoff(v, standard); });
        QSignalSpy status(&m, &Measurement::statusText);
        selectRange(p.curve, 0, pts.size());
        p.move(p.pixelOf(2.5, 4.5));
        QVERIFY(!m.lastSearch().found);
        QVERIFY(!m.dimensionLine()->visible());
        QCOMPARE(status.count(), 0);
        p.release(p.pixelOf(2.5, 4.5));
        p.click(p.pixelOf(2.5, 4.5));
        QVERIFY(m.isFinished());
        QCOMPARE(m.valueText(), QString("неизвестно"));
    }

    // The injected standard decides the cut-offs tried.
    void injectedStandardCutoff()
    {
        ContourPlot p(roughStretch(), QRectF(0, 4, 5, 2));
        RAMeasurement m(&p.plot, 1);
        QVector<int> answers{250, 800};
        int pass = 0;
        m.setStandardCutoff([&](double) { return answers.value(pass++, 0); });
        selectRange(p.curve, 0, 5001);
        m.recalculate();
        QCOMPARE(m.lastSearch().tried, (QVector<double>{800, 250}));
        QCOMPARE(m.lastSearch().cutoff, 250.0);
        QVERIFY(m.lastSearch().found);
    }
};

QTEST_MAIN(TstRoughnessMeasurement)
#include "tst_roughnessmeasurement.moc"
