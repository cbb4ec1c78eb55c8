// Guards the extreme points (first of equal extremes, a single point, a click without a drag,
// the point found shown as its value)
// and the text label (cancel and empty text wait for the next click, the accepted text shown
// black where clicked and kept at its place through a unit change, the real input dialog's
// title and label).
#include "angletestkit.h"

#include "agtextplacement.h"
#include "findmaxpoint.h"
#include "findminpoint.h"
#include "reperpoint.h"

#include <displayunit.h>

#include <QInputDialog>
#include <QSignalSpy>
#include <QtTest>

using namespace MeasurementTest;
using namespace AngleTest;

namespace
{
// Values 3, 5, 5, 2, 9 at keys 1 … 5; a drag from the first to the last point selects the
// first four (the range's end is excluded).
QVector<QPointF> steps()
{
    return {{1, 3}, {2, 5}, {3, 5}, {4, 2}, {5, 9}};
}

// Restores the input dialog after a test that answered the prompt.
class ScopedPrompt
{
public:
    explicit ScopedPrompt(Agtextplacement::TextPrompt prompt)
        : old(Agtextplacement::setTextPrompt(std::move(prompt)))
    {
    }
    ~ScopedPrompt() { Agtextplacement::setTextPrompt(old); }

private:
    Agtextplacement::TextPrompt old;
};
} // namespace

class TestAdditionalGeometry : public QObject
{
    Q_OBJECT

private slots:
    void extremePoints_data()
    {
        QTest::addColumn<bool>("largest");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QPointF>("point");
        QTest::newRow("maximum, first of two equal") << true << QPointF(5, 9) << QPointF(2, 5);
        QTest::newRow("minimum") << false << QPointF(5, 9) << QPointF(4, 2);
        QTest::newRow("single point is the maximum") << true << QPointF(2, 5) << QPointF(1, 3);
        QTest::newRow("single point is the minimum") << false << QPointF(2, 5) << QPointF(1, 3);
    }
    void extremePoints()
    {
        QFETCH(bool, largest);
        QFETCH(QPointF, to);
        QFETCH(QPointF, point);
        ContourPlot p(steps());
        LogTail log;
        std::unique_ptr<AdditionalGeometrySelection> m;
        if (largest)
            m.reset(new FindMaxPoint(&p.plot, 1));
        else
            m.reset(new FindMinPoint(&p.plot, 1));
        QSignalSpy finished(m.get(), &Measurement::measumentFinished);
        dragAlong(p, {1, 3}, to);
        QVERIFY(m->isFinished());
        QCOMPARE(finished.count(), 0);
        ReperPoint* rp = m->reperPointList().value(0);
        QVERIFY(rp && rp->isVisible());
        QCOMPARE(rp->position(), point);
        // The point found is its value: both coordinates, the height as the number.
        QCOMPARE(m->valueText(), QString::number(point.x(), 'f', 4) + "; " +
                                     QString::number(point.y(), 'f', 4) + DisplayUnit::current().suffix());
        QCOMPARE(m->value(), point.y());
        QVERIFY(m->reading().known);
        QCOMPARE(m->groupName(), QStringLiteral("Доп геометрия Линии"));
        QCOMPARE(m->name(), largest ? QStringLiteral("Точка максимума") : QStringLiteral("Точка минимума"));
        QCOMPARE(p.curve->selectable(), QCP::stSingleData);
        QVERIFY(log.infoTexts().isEmpty());
    }

    void clickWithoutDragMarksNothing()
    {
        ContourPlot p(steps());
        FindMaxPoint m(&p.plot, 1);
        p.press(p.pixelOf(8, 8), Qt::RightButton);
        p.release(p.pixelOf(8, 8), Qt::RightButton);
        QVERIFY(!m.isFinished());
        p.click(p.pixelOf(8, 8));
        QVERIFY(m.isFinished());
        QVERIFY(!m.reperPointList().first()->isVisible());
    }

    void textLabelAsksUntilATextIsGiven()
    {
        ScopedSettings millimetres(0, false);
        QStringList answers = {QString(), QString(), QStringLiteral("Метка")};
        QList<bool> accepts = {false, true, true};
        int asked = 0;
        ScopedPrompt prompt([&](QWidget*, QString* text) {
            *text = answers.value(asked);
            return accepts.value(asked++);
        });
        ContourPlot p(steps());
        const int itemsBefore = p.plot.itemCount();
        auto* m = new Agtextplacement(nullptr, &p.plot);
        QSignalSpy finished(m, &Measurement::measumentFinished);
        QVERIFY(!m->placesValueLabel());

        p.press(p.pixelOf(6, 7), Qt::RightButton);
        p.release(p.pixelOf(6, 7), Qt::RightButton);
        QCOMPARE(asked, 0);
        p.click(p.pixelOf(6, 7)); // cancelled
        p.click(p.pixelOf(6, 7)); // accepted empty
        QVERIFY(!m->isFinished());
        QCOMPARE(finished.count(), 0);
        p.plot.setCursor(Qt::CrossCursor);
        p.click(p.pixelOf(6, 7));
        QCOMPARE(asked, 3);
        QVERIFY(m->isFinished());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(m->textLabelItem()->text(), QStringLiteral("Метка"));
        QCOMPARE(m->textLabelItem()->color(), QColor(Qt::black));
        QCOMPARE(m->textLabelItem()->position->coords(), p.coordOf(p.pixelOf(6, 7)));
        QCOMPARE(m->textLabelItem()->positionAlignment(), Qt::AlignCenter);
        QCOMPARE(p.plot.cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(m->valueText(), QString());
        QCOMPARE(m->name(), QStringLiteral("Текст"));
        QCOMPARE(m->groupName(), QStringLiteral("Текст"));

        const QFont own = m->textLabelItem()->font();
        m->setLabelLarge(true);
        QCOMPARE(m->textLabelItem()->font().pointSize(), 20);
        QCOMPARE(m->textLabelItem()->font().family(), QStringLiteral("MS Shell Dlg 2"));

        // A unit change keeps the text at its place on the part.
        {
            const QPointF placed = m->textLabelItem()->position->coords();
            ScopedSettings micrometres(1, false);
            m->applySettings();
            const QPointF moved = m->textLabelItem()->position->coords();
            QVERIFY(QLineF(moved, placed * 1000).length() < 1e-6 * std::max(1.0, moved.manhattanLength()));
        }
        m->applySettings();
        m->setLabelLarge(false);
        QCOMPARE(m->textLabelItem()->font(), own);

        // Finished: further clicks ask nothing.
        p.click(p.pixelOf(2, 2));
        QCOMPARE(asked, 3);
        delete m;
        QCOMPARE(p.plot.itemCount(), itemsBefore);
    }

    // The real dialog, answered from a timer: its title and label, and the text it returns.
    void textLabelInputDialog()
    {
        QWidget window;
        ContourPlot p(steps());
        Agtextplacement m(&window, &p.plot);
        QString title, label;
        answerNextModal([&](QWidget* w) {
            auto* dialog = qobject_cast<QInputDialog*>(w);
            if (!dialog)
                return;
            title = dialog->windowTitle();
            label = dialog->labelText();
            dialog->setTextValue(QStringLiteral("Фаска"));
            dialog->accept();
        });
        p.click(p.pixelOf(3, 8));
        QCOMPARE(title, QStringLiteral("Введите текст"));
        QCOMPARE(label, QStringLiteral("Текст:"));
        QVERIFY(m.isFinished());
        QCOMPARE(m.textLabelItem()->text(), QStringLiteral("Фаска"));
    }
};

QTEST_MAIN(TestAdditionalGeometry)
#include "tst_additionalgeometry.moc"
