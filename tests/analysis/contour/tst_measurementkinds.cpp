// Walks the type table, the one description of a measurement kind: every row builds through the
// factory into its class's type and name, is chosen by a control of the contour window's form
// (a button in its panel, or an action of its own) bound to its code alone, and its
// measurements go to a group of the tree unless the tool levels and keeps none.
#include "agtextplacement.h"
#include "compareplanedxf.h"
#include "contouranalisiswidget.h"
#include "contourtoolrules.h"
#include "contourtools.h"
#include "emeasurements.h"
#include "measurement.h"
#include "measurementfactory.h"
#include "measurementtestkit.h"

#include <QAction>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace MeasurementTest;

class TestMeasurementKinds : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        useRussianLocale();
        qRegisterMetaType<Measurement*>("Measurement*");
        ComparePlaneDXF::setFileChooser(
            [](QWidget*, const QString&, const QString&, const QString&) { return QString(); });
        Agtextplacement::setTextPrompt([](QWidget*, QString* text) {
            *text = "A";
            return true;
        });
    }

    void everyRowBuildsHasAControlAndAGroup()
    {
        ContourPlot cp(linePoints({0, 2}, {10, 6}, 101));
        ContourAnalisisWidget window(nullptr, false);
        double angle = 0;
        QPointF centre;
        QMap<int, int> bound;
        for (const ContourToolBinding& b : contourToolBindings(&window) + contourToolActionBindings(&window))
            ++bound[int(b.type)];

        for (int code = 0; code < M_NONE; ++code) {
            const MeasurementTypeInfo* info = measurementTypeInfo(code);
            QVERIFY(info);
            const QString row = QString::fromUtf8(info->enumerator);

            MeasurementContext c{&cp.plot, 1, &window, "3", &angle, &centre};
            std::unique_ptr<Measurement> m(createMeasurementOfType(code, c));
            QVERIFY2(m, qPrintable(row));
            QCOMPARE(m->type(), info->reportedType);
            QCOMPARE(m->name(), info->name);

            // Its control is on the form, inside the panel named in the row, bound once.
            QObject* control = window.findChild<QObject*>(QString::fromUtf8(info->control));
            QVERIFY2(control, qPrintable(row));
            if (info->panel) {
                QVERIFY2(qobject_cast<QPushButton*>(control), qPrintable(row));
                QVERIFY2(window.findChild<QAction*>(QString::fromUtf8(info->panel)), qPrintable(row));
            } else {
                QVERIFY2(qobject_cast<QAction*>(control), qPrintable(row));
            }
            QVERIFY2(bound.value(code) == 1, qPrintable(row));

            // What it measures is filed in a group, unless the tool keeps nothing (levelling).
            bool known = false;
            const TreeGroup group = treeGroupForType(m->type(), &known);
            QCOMPARE(known, contourToolRule(code).keep);
            if (known)
                QVERIFY2(!treeGroupTitle(group).isEmpty(), qPrintable(row));
            else
                QVERIFY2(code == M_LAY_FLAT || code == M_LAY_FLAT_BY_TWO, qPrintable(row));
        }
        QCOMPARE(bound.size(), int(M_NONE));
    }
};

QTEST_MAIN(TestMeasurementKinds)
#include "tst_measurementkinds.moc"
