// The labels of a crowded contour tab judged from the drawn picture alone (pixeljudge.h), at the
// sizes an operator's window has: at 1024x768 and 1600x1000 every label clear of every stroke and
// of every other label, as made, in micrometres and in millimetres again; in a smaller 800x600,
// where 27 labels cannot all find room, a fault only where the label board has said it has
// labels without a clear place. And the judge itself: a label moved onto the curve, or onto
// another label, is found.
#include "contourtrace.h"
#include "crowdedtab.h"
#include "labelboard.h"
#include "labelplacement.h"
#include "measurement.h"
#include "measurementsmanager.h"
#include "pixeljudge.h"
#include "plotwidget.h"
#include "settings.h"

#include <QtTest>

#include <memory>

namespace
{

class Tab : public CrowdedTab
{
public:
    Tab(ContourTrace* trace, QSize size, bool crowded = true) : CrowdedTab(trace, size, nullptr, crowded) {}

    // The plot as the operator sees it once its labels rest.
    PixelJudgement judge()
    {
        plot->replot();
        QApplication::processEvents();
        LabelBoard* board = LabelBoard::of(plot);
        const bool rested = QTest::qWaitFor(
            [&] { return !window->unitPending() && board->isResting() && !plot->replotQueued(); },
            zn::test::waitLimit(60000));
        if (!rested)
            qWarning("the labels did not come to rest");
        return judgeLabelPixels(plot);
    }
};

} // namespace

class TestLabelsPixels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        CrowdedTab::startSettings();
        smooth = makeWaveTrace(100000);
    }
    void cleanup() { Settings::instance().axis_unit = 0; }

    void labelsClearOfStrokesAndOfEachOther_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("roomy");
        QTest::newRow("1024x768") << QSize(1024, 768) << true;
        QTest::newRow("1600x1000") << QSize(1600, 1000) << true;
        QTest::newRow("800x600") << QSize(800, 600) << false;
    }
    void labelsClearOfStrokesAndOfEachOther()
    {
        QFETCH(QSize, size);
        QFETCH(bool, roomy);
        Tab tab(smooth.get(), size);
        QVERIFY(tab.manager->kept().size() >= 27);
        QStringList found;
        auto take = [&](const PixelJudgement& j, const char* when) {
            qInfo("%s: %d texts, %d faults, the board says %d unclear", when, j.texts, int(j.overlaps.size()),
                  LabelBoard::of(tab.plot)->unclearLabels());
            // Where labels cannot all find room, the board says so: a fault it did not say is one.
            const bool said = !roomy && LabelBoard::of(tab.plot)->unclearLabels() > 0;
            if (!j.overlaps.isEmpty() && !said)
                found << QStringLiteral("%1:\n%2").arg(QLatin1String(when), j.describe());
        };
        take(tab.judge(), "made");
        tab.setUnit(1);
        take(tab.judge(), "in micrometres");
        tab.setUnit(0);
        take(tab.judge(), "in millimetres again");
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    // The judge sees what is drawn: a label moved onto the curve, or onto another label, is a
    // fault; the same label back where it was is not.
    void judgeFindsALabelMovedOntoAStroke()
    {
        Tab tab(smooth.get(), QSize(1024, 768), false);
        for (double x : {15.0, 45.0, 75.0})
            tab.addHeight(x);
        PixelJudgement before = tab.judge();
        QVERIFY2(before.overlaps.isEmpty(), qPrintable(before.describe()));
        const LabelPlacer* placer = nullptr;
        for (const LabelPlacer* p : LabelBoard::of(tab.plot)->labels())
            if (p->text() && p->text()->visible() && !p->text()->text().trimmed().isEmpty() &&
                !p->leaderLine()) {
                placer = p;
                break;
            }
        QVERIFY(placer);
        QCPItemText* text = placer->text();
        const QPointF was = text->position->pixelPosition();
        const QString name = QStringLiteral("\"%1\"").arg(text->text().simplified());

        // Onto the curve at 50 mm.
        text->position->setPixelPosition(QPointF(tab.pixelOf(50, traceHeight(50))));
        PixelJudgement onCurve = judgeLabelPixels(tab.plot);
        QVERIFY2(onCurve.describe().contains(name + " over"), qPrintable(onCurve.describe()));

        // Onto another label.
        const LabelPlacer* other = nullptr;
        for (const LabelPlacer* p : LabelBoard::of(tab.plot)->labels())
            if (p != placer && p->text() && p->text()->visible() && !p->text()->text().trimmed().isEmpty())
                other = p;
        QVERIFY(other);
        text->position->setPixelPosition(other->text()->position->pixelPosition());
        PixelJudgement onLabel = judgeLabelPixels(tab.plot);
        QVERIFY2(onLabel.describe().contains("over \"" + other->text()->text().simplified() + "\"") ||
                     onLabel.describe().contains(name + " over \""),
                 qPrintable(onLabel.describe()));

        text->position->setPixelPosition(was);
        PixelJudgement back = judgeLabelPixels(tab.plot);
        QVERIFY2(back.overlaps.isEmpty(), qPrintable(back.describe()));
    }

private:
    std::unique_ptr<ContourTrace> smooth;
};

QTEST_MAIN(TestLabelsPixels)
#include "tst_labelspixels.moc"
