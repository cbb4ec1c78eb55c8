// Guards the measurement tree: rows land in the group of their type, group means skip
// measurements without a result and never average unlike quantities or units, menus offer what
// the row's type allows, "Очистить" survives handlers that remove rows, the export mirrors the
// tree, the calibration layout cuts no group title, and a group mean carries its rows' decimals.
#include "measurement.h"
#include "measurementtreegroups.h"
#include "measurementtreewidget.h"
#include "plotwidget.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <memory>

namespace
{

// A measurement with a fixed type, name and value, enough for the tree.
class FixedMeasurement : public Measurement
{
public:
    // Stores the name, value and unit as given. The unit defaults to "мм", so a test that passes
    // no unit sees texts like "1.2500мм".
    FixedMeasurement(PlotWidget* plot, int type, QString name, double value, QString unit = "мм")
        : Measurement(type, plot, 0), m_name(std::move(name)), m_value(value), m_unit(std::move(unit))
    {
    }
    QString name() const override { return m_name; }
    QString valueText() const override
    {
        // A non-finite value prints "неизвестно" instead of a number; the tests use std::nan("")
        // for a measurement that has no result yet. A finite value gets four decimals and then the
        // unit, with no space: 1.25 gives "1.2500мм". QString::number ignores the locale, so the
        // Russian default still prints a dot.
        return std::isfinite(m_value) ? QString::number(m_value, 'f', 4) + m_unit
                                      : QStringLiteral("неизвестно");
    }
    QString valueUnit() const override { return m_unit; }
    double value() const override { return m_value; }
    void recalculate() override {}
    QString groupName() const override { return QString(); }
    void setLabelLarge(bool) override {}
    void updateLabel() override {}
    void setHighlighted(bool) override {}
    // Changes what value() and valueText() report. The tests follow each call with
    // updateMeasurement so that the row picks up the new text.
    void setValue(double v) { m_value = v; }

private:
    QString m_name;
    double m_value;
    QString m_unit;
};

// Returns the first action whose text matches exactly, or nullptr if none does. Callers trigger
// the result at once, so the named action must be in the menu.
QAction* actionNamed(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// Collects the texts in menu order, so one QCOMPARE checks both which actions are offered and the
// order they come in.
QStringList actionTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << a->text();
    return texts;
}

} // namespace

class TestMeasurementTree : public QObject
{
    Q_OBJECT

private slots:
    // Every test in the class runs under the Russian default locale. The expected numbers still
    // use a dot because the texts come from QString::number.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // An empty tree already holds the six groups, each with an icon. exportGroups reports the same
    // six, each with no rows and an empty mean. Later tests index groups in this order, for
    // example topLevelItem(3) is РАДИУСЫ and groups[2] is УГЛЫ.
    void groupsInOrder()
    {
        MeasurementTreeWidget tree;
        QCOMPARE(tree.topLevelItemCount(), 6);
        const QStringList titles = {"ДЛИНЫ",   "ОТКЛОНЕНИЯ",    "УГЛЫ",
                                    "РАДИУСЫ", "ШЕРОХОВАТОСТИ", "ДОП. ГЕОМЕТРИИ"};
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(tree.topLevelItem(i)->text(0), titles[i]);
            QVERIFY(!tree.topLevelItem(i)->icon(0).isNull());
        }
        const auto groups = tree.exportGroups();
        QCOMPARE(int(groups.size()), 6);
        for (const auto& g : groups) {
            QVERIFY(g.rows.empty());
            QVERIFY(g.value.empty());
        }
    }

    // Each row pairs a measurement type number with the title of the group its row must land
    // under. The "unknown" row, type 77, checks that an unlisted type falls back to ДЛИНЫ.
    void rowGoesToGroupOfType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("group");
        QTest::newRow("height") << 0 << "ДЛИНЫ";
        QTest::newRow("mean height") << 10 << "ДЛИНЫ";
        QTest::newRow("mean diameter") << 17 << "ДЛИНЫ";
        QTest::newRow("angle") << 5 << "УГЛЫ";
        QTest::newRow("radius") << 6 << "РАДИУСЫ";
        QTest::newRow("line deviation") << 11 << "ОТКЛОНЕНИЯ";
        QTest::newRow("circle deviation") << 12 << "ОТКЛОНЕНИЯ";
        QTest::newRow("given-radius deviation") << 13 << "ОТКЛОНЕНИЯ";
        QTest::newRow("drawing deviation") << 32 << "ОТКЛОНЕНИЯ";
        QTest::newRow("Ra") << 18 << "ШЕРОХОВАТОСТИ";
        QTest::newRow("circle") << 20 << "ДОП. ГЕОМЕТРИИ";
        QTest::newRow("drawing") << 31 << "ДОП. ГЕОМЕТРИИ";
        QTest::newRow("levelling") << 8 << "ДЛИНЫ";
        QTest::newRow("thread") << 27 << "ДОП. ГЕОМЕТРИИ";
        QTest::newRow("unknown") << 77 << "ДЛИНЫ";
    }
    void rowGoesToGroupOfType()
    {
        QFETCH(int, type);
        QFETCH(QString, group);
        // A real PlotWidget is built because FixedMeasurement passes its pointer on to the
        // Measurement base.
        PlotWidget plot;
        MeasurementTreeWidget tree;
        FixedMeasurement m(&plot, type, "X", 1.25);
        QTreeWidgetItem* row = tree.insertMeasurement(&m);
        QVERIFY(row->parent());
        QCOMPARE(row->parent()->text(0), group);
        QCOMPARE(row->text(0), QString("X"));
        QCOMPARE(row->text(1), QString("1.2500мм"));
        // Under Qt::UserRole, column 0 holds the id and column 1 holds the raw double 1.25. The id
        // and value can therefore be read back without parsing "1.2500мм".
        QCOMPARE(row->data(0, Qt::UserRole).toInt(), m.id());
        QCOMPARE(row->data(1, Qt::UserRole).toDouble(), 1.25);
        // A row can neither be edited in place nor accept a drop.
        QVERIFY(!(row->flags() & Qt::ItemIsEditable));
        QVERIFY(!(row->flags() & Qt::ItemIsDropEnabled));
    }

    // A drawing deviation's long name in a tree as narrow as at 1024 px: the value column stays
    // whole in view (the name is shortened, whole in its tooltip).
    void longNameLeavesTheValueInView()
    {
        PlotWidget plot;
        MeasurementTreeWidget tree;
        // The tree is shown at 300 px so that the header gets real section sizes to measure.
        tree.resize(300, 400);
        tree.show();
        const QString name = "Отклонение от чертежа «длинное имя файла чертежа детали.dxf» (2)";
        FixedMeasurement m(&plot, M_ERROR_PLANE, name, 0.012345);
        QTreeWidgetItem* row = tree.insertMeasurement(&m);
        tree.expandAll();
        // Lets the header apply its pending resizes before the sections are read.
        QApplication::processEvents();
        QHeaderView* header = tree.header();
        // Right edge of the value column in viewport coordinates. It must fit inside the viewport
        // while the column stays at least as wide as its text, so only the name column can give
        // way.
        const int valueRight = header->sectionViewportPosition(1) + header->sectionSize(1);
        QVERIFY2(valueRight <= tree.viewport()->width(),
                 qPrintable(QString("%1 > %2").arg(valueRight).arg(tree.viewport()->width())));
        QVERIFY(header->sectionSize(1) >= tree.fontMetrics().horizontalAdvance(row->text(1)));
        QCOMPARE(row->toolTip(0), name);
    }

    // The value column follows its values without measuring every row at each change: a new
    // value as wide as before leaves the column alone, a wider one widens it at once, and the
    // widest one shortened lets it narrow to the widest left.
    void valueColumnFollowsItsValues()
    {
        PlotWidget plot;
        MeasurementTreeWidget tree;
        tree.resize(400, 400);
        tree.show();
        FixedMeasurement a(&plot, M_RMSE, "Отклонение от прямой", 0.0123);
        FixedMeasurement b(&plot, M_VERTICAL_DISTANCE, "Высота", 1.5);
        QTreeWidgetItem* rowA = tree.insertMeasurement(&a);
        QTreeWidgetItem* rowB = tree.insertMeasurement(&b);
        // Group texts go into column 1 as well, so they take part in the column width from here
        // on.
        tree.updateGroupSummaries();
        QApplication::processEvents();
        QHeaderView* header = tree.header();
        auto fits = [&](QTreeWidgetItem* row) {
            return header->sectionSize(1) >= tree.fontMetrics().horizontalAdvance(row->text(1));
        };
        QVERIFY(fits(rowA) && fits(rowB));
        // The width once both values fit. The last step expects the column to return to exactly
        // this width.
        const int narrow = header->sectionSize(1);
        // Counts every section resize from now on. A value as wide as the old one must cause none.
        QSignalSpy resized(header, &QHeaderView::sectionResized);

        // 0.0123 and 0.0456 print with the same number of characters, "0.0456мм", so the column
        // must not be touched and the spy stays at zero.
        a.setValue(0.0456);
        tree.updateMeasurement(rowA, &a);
        tree.updateGroupSummaries();
        QApplication::processEvents();
        QCOMPARE(rowA->text(1), QString("0.0456мм"));
        QCOMPARE(resized.count(), 0);

        // "123456.0456мм" is wider than any earlier text. With no processEvents in between, the
        // column must already fit both this row and the deviations group's own text.
        a.setValue(123456.0456);
        tree.updateMeasurement(rowA, &a);
        tree.updateGroupSummaries();
        QVERIFY(fits(rowA) && fits(tree.deviationsGroup));
        QVERIFY(header->sectionSize(1) > narrow);

        // Once the wide value is gone, the widest text left is as wide as before. The column may
        // narrow later through the event loop, so QTRY polls for up to 5 s until it is back at
        // `narrow`.
        a.setValue(0.0789);
        tree.updateMeasurement(rowA, &a);
        tree.updateGroupSummaries();
        QTRY_COMPARE_WITH_TIMEOUT(header->sectionSize(1), narrow, 5000);
        QVERIFY(fits(rowA) && fits(rowB));
    }

    void groupMeans()
    {
        PlotWidget plot;
        MeasurementTreeWidget tree;
        FixedMeasurement a(&plot, 6, "Радиус", 2.5), b(&plot, 6, "Радиус", 3.5);
        // NaN stands for a measurement without a result; its row shows "неизвестно".
        FixedMeasurement pending(&plot, 6, "Радиус", std::nan(""));
        QTreeWidgetItem* ra = tree.insertMeasurement(&a);
        QTreeWidgetItem* rb = tree.insertMeasurement(&b);
        QTreeWidgetItem* rp = tree.insertMeasurement(&pending);
        tree.updateGroupSummaries();
        // A measurement without a result does not pull the mean to NaN.
        QCOMPARE(tree.radiiGroup->text(1), QString("3.0000мм"));
        // The lengths group has no rows, so its mean text is empty rather than a zero.
        QCOMPARE(tree.lengthsGroup->text(1), QString());

        // With b at 4.5 the radii mean becomes (2.5 + 4.5) / 2 = 3.5. The NaN row is still left
        // out.
        b.setValue(4.5);
        tree.updateMeasurement(rb, &b);
        tree.updateGroupSummaries();
        QCOMPARE(rb->text(1), QString("4.5000мм"));
        QCOMPARE(tree.radiiGroup->text(1), QString("3.5000мм"));

        // Deleting a QTreeWidgetItem takes it out of its parent. With no rows left, the radii mean
        // goes back to empty.
        delete ra;
        delete rb;
        delete rp;
        tree.updateGroupSummaries();
        QCOMPARE(tree.radiiGroup->text(1), QString());

        // A mean carries its rows' resolution: lengths follow the unit, deviations keep six
        // decimals in millimetres, angles four; never an exponent.
        const DisplayUnit mm, um(DisplayUnit::Micrometre), nm(DisplayUnit::Nanometre);
        // For millimetres, radii get 4 decimals. For lengths, micrometres get 1 and nanometres 0.
        // Deviations in micrometres get 3. Angles keep 4 whatever the length unit is.
        QCOMPARE(groupMeanDecimals(TreeGroup::Radii, mm), 4);
        QCOMPARE(groupMeanDecimals(TreeGroup::Lengths, um), 1);
        QCOMPARE(groupMeanDecimals(TreeGroup::Lengths, nm), 0);
        QCOMPARE(groupMeanDecimals(TreeGroup::Deviations, um), 3);
        QCOMPARE(groupMeanDecimals(TreeGroup::Angles, nm), 4);
        // groupMeanText averages and prints fixed decimals. (1840980.25 + 1840980.75) / 2 =
        // 1840980.5 with one decimal. The mean of 2e7 and 4e7 prints as "30000000", not as
        // "3e+07".
        QCOMPARE(groupMeanText({1840980.25, 1840980.75}, 1), QString("1840980.5"));
        QCOMPARE(groupMeanText({2e7, 4e7}, 0), QString("30000000"));
    }

    // Each row: the type, value and unit of every measurement of one group, and the group's text.
    void groupMeanOnlyOfLikeKnownValues_data()
    {
        // types, values and units line up by index, one entry per measurement. `group` is the
        // top-level index in the order groupsInOrder checks.
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QStringList>("units");
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("mean");
        const double unknown = std::nan("");
        QTest::newRow("radius beside an unknown")
            << QList<int>{6, 6} << QList<double>{1.5, unknown} << QStringList{"мм", "мм"} << 3 << "1.5000мм";
        QTest::newRow("two radius kinds")
            << QList<int>{6, 7} << QList<double>{1.0, 2.0} << QStringList{"мм", "мм"} << 3 << "1.5000мм";
        QTest::newRow("only unknown")
            << QList<int>{12} << QList<double>{unknown} << QStringList{"мм"} << 1 << "";
        // Ra and Rz share a unit but are different quantities, so the roughness group shows no
        // mean.
        QTest::newRow("Ra and Rz") << QList<int>{18, 19} << QList<double>{0.8, 2.0}
                                   << QStringList{"мкм", "мкм"} << 4 << "";
        QTest::newRow("two Ra") << QList<int>{18, 18} << QList<double>{0.8, 1.0} << QStringList{"мкм", "мкм"}
                                << 4 << "0.9000мкм";
        // A height and a length share a group but not a quantity, so there is no mean. The next
        // row, height and mean height, does average: (0.3 + 0.5) / 2 = 0.4.
        QTest::newRow("height and length")
            << QList<int>{0, 1} << QList<double>{0.3, 6.0} << QStringList{"мм", "мм"} << 0 << "";
        QTest::newRow("height and mean height")
            << QList<int>{0, 10} << QList<double>{0.3, 0.5} << QStringList{"мм", "мм"} << 0 << "0.4000мм";
        // Both rows are deviations, but "мм" and "мкм" are never mixed into one mean.
        QTest::newRow("units differ")
            << QList<int>{11, 12} << QList<double>{0.1, 100.0} << QStringList{"мм", "мкм"} << 1 << "";
        QTest::newRow("included angles in degrees")
            << QList<int>{5, 5} << QList<double>{60, 30} << QStringList{"°", "°"} << 2 << "45.0000°";
        // The mean is formatted by the unit, not copied from a row text. (60.5 + 30) / 2 = 45.25°,
        // and 0.25° is 15', which gives "45° 15' 0''".
        QTest::newRow("included angles in dms")
            << QList<int>{5, 5} << QList<double>{60.5, 30} << QStringList{"dms", "dms"} << 2 << "45° 15' 0''";
        // An included angle and an angle to an axis, or angles to the two axes, are not one kind.
        QTest::newRow("included angle and angle to the vertical")
            << QList<int>{5, 3} << QList<double>{60, 30} << QStringList{"°", "°"} << 2 << "";
        QTest::newRow("angles to the two axes")
            << QList<int>{4, 3} << QList<double>{60, 30} << QStringList{"°", "°"} << 2 << "";
        QTest::newRow("two angles to the horizontal")
            << QList<int>{4, 4} << QList<double>{10, 20} << QStringList{"°", "°"} << 2 << "15.0000°";

        // Alike rows in ДОП. ГЕОМЕТРИИ still get no mean.
        QTest::newRow("circle elements")
            << QList<int>{20, 20} << QList<double>{1.0, 2.0} << QStringList{"мм", "мм"} << 5 << "";
    }

    void groupMeanOnlyOfLikeKnownValues()
    {
        QFETCH(QList<int>, types);
        QFETCH(QList<double>, values);
        QFETCH(QStringList, units);
        QFETCH(int, group);
        QFETCH(QString, mean);
        PlotWidget plot;
        MeasurementTreeWidget tree;
        // Each measurement lives in its own unique_ptr, so its address stays fixed while the
        // vector grows.
        std::vector<std::unique_ptr<FixedMeasurement>> ms;
        for (int i = 0; i < types.size(); ++i) {
            ms.push_back(std::make_unique<FixedMeasurement>(&plot, types[i], "m", values[i], units[i]));
            tree.insertMeasurement(ms.back().get());
        }
        tree.updateGroupSummaries();
        // The child count proves that every row reached the expected group. An empty mean
        // therefore means the group refused the mix, not that rows went elsewhere.
        QCOMPARE(tree.topLevelItem(group)->childCount(), types.size());
        QCOMPARE(tree.topLevelItem(group)->text(1), mean);
    }

    void menus()
    {
        PlotWidget plot;
        MeasurementTreeWidget tree;
        FixedMeasurement line(&plot, 22, "Горизонтальная прямая", 0.0);
        FixedMeasurement radius(&plot, 6, "Радиус", 1.0);
        QTreeWidgetItem* lineRow = tree.insertMeasurement(&line);
        QTreeWidgetItem* radiusRow = tree.insertMeasurement(&radius);

        // Without an item there is no menu at all.
        QVERIFY(!tree.buildContextMenu(nullptr));
        std::unique_ptr<QMenu> lineMenu(tree.buildContextMenu(lineRow));
        // A line row, type 22, offers Эквидистанта after Удалить. A radius row offers only
        // Удалить, and a group offers only Очистить.
        QCOMPARE(actionTexts(lineMenu.get()), QStringList({"Удалить", "Эквидистанта"}));
        std::unique_ptr<QMenu> radiusMenu(tree.buildContextMenu(radiusRow));
        QCOMPARE(actionTexts(radiusMenu.get()), QStringList({"Удалить"}));
        std::unique_ptr<QMenu> groupMenu(tree.buildContextMenu(tree.radiiGroup));
        QCOMPARE(actionTexts(groupMenu.get()), QStringList({"Очистить"}));

        QSignalSpy deleted(&tree, &MeasurementTreeWidget::deleteMeasurement);
        QSignalSpy equidistant(&tree, &MeasurementTreeWidget::equidistant);
        actionNamed(radiusMenu.get(), "Удалить")->trigger();
        QCOMPARE(deleted.count(), 1);
        QCOMPARE(deleted.at(0).at(0).toInt(), radius.id());

        // askEquidistantDistance is a replaceable static hook. It is saved here and restored at
        // the end so that later tests see the original. The lambda writes 1.5 and answers as if
        // the user accepted.
        auto saved = MeasurementTreeWidget::askEquidistantDistance;
        MeasurementTreeWidget::askEquidistantDistance = [](QWidget*, double* d) {
            *d = 1.5;
            return true;
        };
        actionNamed(lineMenu.get(), "Эквидистанта")->trigger();
        QCOMPARE(equidistant.count(), 1);
        QCOMPARE(equidistant.at(0).at(0).toInt(), line.id());
        // The signal carries the id, the type the row was made with and the distance entered.
        QCOMPARE(equidistant.at(0).at(1).value<E_MEASUREMENTS>(), M_CLICK_HORIZONTAL_LINE);
        QCOMPARE(equidistant.at(0).at(2).toDouble(), 1.5);
        // A cancelled question emits nothing.
        MeasurementTreeWidget::askEquidistantDistance = [](QWidget*, double*) { return false; };
        actionNamed(lineMenu.get(), "Эквидистанта")->trigger();
        QCOMPARE(equidistant.count(), 1);
        MeasurementTreeWidget::askEquidistantDistance = saved;
    }

    // The equidistant line is offered by the row's type, not by the label the row shows.
    void equidistantFollowsTheType()
    {
        PlotWidget plot;
        MeasurementTreeWidget tree;
        // A vertical line renamed "Линия" still gets Эквидистанта. A radius that happens to be
        // named "Горизонтальная прямая" does not.
        FixedMeasurement relabelled(&plot, M_CLICK_VERTICAL_LINE, "Линия", 0.0);
        FixedMeasurement lookalike(&plot, M_REGULAR_RADIUS, "Горизонтальная прямая", 1.0);
        std::unique_ptr<QMenu> lineMenu(tree.buildContextMenu(tree.insertMeasurement(&relabelled)));
        QCOMPARE(actionTexts(lineMenu.get()), QStringList({"Удалить", "Эквидистанта"}));
        std::unique_ptr<QMenu> otherMenu(tree.buildContextMenu(tree.insertMeasurement(&lookalike)));
        QCOMPARE(actionTexts(otherMenu.get()), QStringList({"Удалить"}));

        QSignalSpy equidistant(&tree, &MeasurementTreeWidget::equidistant);
        auto saved = MeasurementTreeWidget::askEquidistantDistance;
        MeasurementTreeWidget::askEquidistantDistance = [](QWidget*, double* d) {
            *d = -0.5;
            return true;
        };
        actionNamed(lineMenu.get(), "Эквидистанта")->trigger();
        // The hook is restored before the checks, because a failing QCOMPARE returns from the slot
        // and would otherwise leave it replaced.
        MeasurementTreeWidget::askEquidistantDistance = saved;
        QCOMPARE(equidistant.count(), 1);
        QCOMPARE(equidistant.at(0).at(1).value<E_MEASUREMENTS>(), M_CLICK_VERTICAL_LINE);
    }

    void clearGroupWhileHandlersRemoveRows()
    {
        PlotWidget plot;
        MeasurementTreeWidget tree;
        // Types 0, 1 and 2 all land in ДЛИНЫ, which the childCount of 3 below confirms.
        FixedMeasurement a(&plot, 0, "Высота", 1), b(&plot, 1, "Длина", 2), c(&plot, 2, "Прямая", 3);
        QMap<int, QTreeWidgetItem*> rows;
        for (FixedMeasurement* m : {&a, &b, &c})
            rows[m->id()] = tree.insertMeasurement(m);
        QList<int> order;
        // The window removes the row inside its handler, as the contour window does.
        connect(&tree, &MeasurementTreeWidget::deleteMeasurement, &tree, [&](int id) {
            order << id;
            delete rows.take(id);
        });
        const auto saved = MeasurementTreeWidget::askClearGroup;
        QStringList asked;
        bool answer = false;
        // The hook records the question built by clearGroupQuestion and returns whatever `answer`
        // holds at that moment.
        MeasurementTreeWidget::askClearGroup = [&](QWidget*, const QString& group, int count) {
            asked << clearGroupQuestion(group, count);
            return answer;
        };
        std::unique_ptr<QMenu> menu(tree.buildContextMenu(tree.lengthsGroup));
        // "Нет": the group stays whole.
        actionNamed(menu.get(), "Очистить")->trigger();
        QCOMPARE(asked, QStringList({"Удалить из группы «ДЛИНЫ» 3 измерения?"}));
        QVERIFY(order.isEmpty());
        QCOMPARE(tree.lengthsGroup->childCount(), 3);
        // "Да": every row, in order.
        answer = true;
        actionNamed(menu.get(), "Очистить")->trigger();
        // Ids arrive in row order, a then b then c, and every row is gone afterwards.
        QCOMPARE(order, QList<int>({a.id(), b.id(), c.id()}));
        QCOMPARE(tree.lengthsGroup->childCount(), 0);
        // An empty group asks nothing.
        std::unique_ptr<QMenu> emptyMenu(tree.buildContextMenu(tree.radiiGroup));
        actionNamed(emptyMenu.get(), "Очистить")->trigger();
        // The count is still 2, so the empty group never called the hook.
        QCOMPARE(asked.size(), 2);
        MeasurementTreeWidget::askClearGroup = saved;
        // The Russian plural follows the count: 1 gives "измерение", 3 gives "измерения", 5 gives
        // "измерений".
        QCOMPARE(clearGroupQuestion("УГЛЫ", 1), QString("Удалить из группы «УГЛЫ» 1 измерение?"));
        QCOMPARE(clearGroupQuestion("РАДИУСЫ", 5), QString("Удалить из группы «РАДИУСЫ» 5 измерений?"));
    }

    void calibrationLayout()
    {
        PlotWidget plot;
        MeasurementTreeWidget tree;
        FixedMeasurement a(&plot, 6, "Радиус", 2.0);
        QTreeWidgetItem* row = tree.insertMeasurement(&a);
        // The calibration layout renames both headers and leaves the group mean blank, as the
        // checks below show.
        tree.setCalibrationLayout(true);
        tree.updateGroupSummaries();
        QCOMPARE(tree.headerItem()->text(0), QString("ИЗМЕРЕНИЕ"));
        QCOMPARE(tree.headerItem()->text(1), QString("ЗНАЧЕНИЕ"));
        QCOMPARE(tree.radiiGroup->text(1), QString());
        tree.resize(600, 400);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        // The group titles are whole ("ДОП. ГЕОМЕТРИИ", not "ДОП. Г…").
        const QFontMetrics metrics(tree.font());
        // Column 0 must fit the indentation, the longest title and the icon. The width settles
        // only after the window is shown, so this polls for up to 5 s.
        QTRY_VERIFY_WITH_TIMEOUT(tree.columnWidth(0) > tree.indentation() +
                                                           metrics.horizontalAdvance("ДОП. ГЕОМЕТРИИ") +
                                                           tree.iconSize().width(),
                                 5000);
        // Even a row made editable gets no editor from the calibration delegates.
        row->setFlags(row->flags() | Qt::ItemIsEditable);
        // Neither a QLineEdit nor a QDoubleSpinBox appears as a child of the tree.
        tree.editItem(row, 1);
        QVERIFY(!tree.findChild<QLineEdit*>());
        QVERIFY(!tree.findChild<QDoubleSpinBox*>());
    }

    // groups[2] is УГЛЫ. The value is "90.0000мм" because FixedMeasurement prints its default unit
    // even for an angle. A row exports its name, its value text, its id and the tree item itself.
    void exportMirrorsTree()
    {
        PlotWidget plot;
        MeasurementTreeWidget tree;
        FixedMeasurement a(&plot, 5, "Угол", 90.0);
        QTreeWidgetItem* row = tree.insertMeasurement(&a);
        tree.updateGroupSummaries();
        const auto groups = tree.exportGroups();
        QCOMPARE(groups[2].title, std::string("УГЛЫ"));
        QCOMPARE(groups[2].value, std::string("90.0000мм"));
        QCOMPARE(int(groups[2].rows.size()), 1);
        QCOMPARE(groups[2].rows[0].name, std::string("Угол"));
        QCOMPARE(groups[2].rows[0].value, std::string("90.0000мм"));
        QCOMPARE(groups[2].rows[0].id, a.id());
        QCOMPARE(groups[2].rows[0].item, row);
    }
};

QTEST_MAIN(TestMeasurementTree)
#include "tst_measurementtree.moc"
