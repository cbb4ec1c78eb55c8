// Guards against wrong entry names and numbering, lost or misordered removal signals, a trace left
// selectable while read, wrong information texts, a cut-off change writing the wrong file, menu entries
// offered when they must not be, a Delete shortcut deleted inside its own signal, a parameter
// value or an entry name cut off in its cell with no way to read it, a long trace's values
// computed away from the window's thread shown for the wrong trace or after their trace went,
// and a repeat listed under another repeat or under another entry than its parent's.
#include "constants.h"
#include "contourtrace.h"
#include "desktopintegration.h"
#include "logger.h"
#include "profiletrace.h"
#include "settings.h"
#include "tracelistrules.h"
#include "traceregistry.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTreeWidget>
#include <QtTest>

#include <fstream>
#include <memory>

namespace
{

std::unique_ptr<ProfileTrace> profileTrace(const QString& path, int type = AT_PROFILE, double lengthUm = 4000,
                                           double step = 10)
{
    auto t = std::make_unique<ProfileTrace>();
    t->setType(type);
    t->setFilePath(path);
    for (int i = 0; i * step <= lengthUm + 1e-9; ++i) {
        QVector<double> p{100 + i * step, 0.5 * ((i % 7) - 3)};
        t->appendPoint(p);
    }
    return t;
}

std::unique_ptr<ContourTrace> contourTrace(const QString& path, int type = AT_CONTOUR)
{
    auto t = std::make_unique<ContourTrace>();
    t->setType(type);
    t->setFilePath(path);
    for (int i = 0; i < 10; ++i) {
        QVector<double> p{double(i), double(i % 3), 0.0};
        t->appendPoint(p);
    }
    return t;
}

// Answers the list's prompts without windows and records what was asked.
struct Prompts {
    QStringList warnings;
    QStringList menuTexts;
    QString chooseAction; // the menu entry to choose; empty: none
    std::function<void()> duringMenu;
    QStringList openedFolders;
    bool fileManagerAvailable = true;

    TraceListPrompts make()
    {
        TraceListPrompts p;
        p.warning = [this](QWidget*, const QString& title, const QString& text) {
            warnings << title + ": " + text;
        };
        p.askOverlap = [](QWidget*, double*) { return false; };
        p.execMenu = [this](QMenu* menu, const QPoint&) -> QAction* {
            menuTexts.clear();
            QAction* chosen = nullptr;
            for (QAction* a : menu->actions()) {
                menuTexts << a->text();
                if (a->text() == chooseAction)
                    chosen = a;
            }
            if (duringMenu)
                duringMenu();
            if (chosen)
                chosen->trigger();
            return chosen;
        };
        p.execDialog = [](QDialog*) { return 0; };
        p.showInFileManager = [this](const QString& path) {
            openedFolders << path;
            return fileManagerAvailable;
        };
        return p;
    }
};

// The list on its registry, its prompts answered by `prompts`, and the widgets the tests read.
struct Rig : TraceRegistry {
    Rig()
    {
        list.setPrompts(prompts.make());
        tree = list.findChild<QTreeWidget*>("tracesListTreeWidget");
        params = list.findChild<QTreeWidget*>("paramsListTreeWidget");
        combo = list.findChild<QComboBox*>("filterComboBox");
        speed = list.findChild<QLabel*>("speedValueLable");
        length = list.findChild<QLabel*>("traceLengthValuLabel");
    }

    // Asks for the context menu of the entry of trace `id`, as a right click would.
    void menuFor(int id)
    {
        list.resize(700, 493);
        list.show();
        QTreeWidgetItem* entry = list.findEntry(id);
        QVERIFY(entry);
        tree->scrollToItem(entry);
        const QPoint pos = tree->visualItemRect(entry).center();
        prompts.menuTexts = QStringList{"(none)"};
        emit tree->customContextMenuRequested(pos);
    }

    Prompts prompts;
    QTreeWidget* tree;
    QTreeWidget* params;
    QComboBox* combo;
    QLabel* speed;
    QLabel* length;
};

int logLines(const QString& text)
{
    std::ifstream in(logger.fileName());
    std::string line;
    int n = 0;
    while (std::getline(in, line))
        n += QString::fromStdString(line).contains(text) ? 1 : 0;
    return n;
}

} // namespace

class TestTraceList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        Settings& s = Settings::instance();
        s.enabledParams = {{0, "Rz"}, {1, "Ra"}};
        s.enabled_params_count = 2;
        s.axis_unit = 0;
    }

    // One file opened twice (or two files of one name) gives entries the operator can tell
    // apart; the names follow when an entry goes.
    void entriesOfOneNameToldApart()
    {
        Rig rig;
        auto* a = rig.own(profileTrace("data/part.txt"));
        auto* b = rig.own(profileTrace("other/part.txt"));
        auto* c = rig.own(profileTrace("data/part.txt"));
        auto* d = rig.own(profileTrace("data/gear.txt"));
        for (AbstractTrace* t : {static_cast<AbstractTrace*>(a), static_cast<AbstractTrace*>(b),
                                 static_cast<AbstractTrace*>(c), static_cast<AbstractTrace*>(d)})
            rig.list.addMainTrace(t);
        auto names = [&rig] {
            QStringList out;
            for (int i = 0; i < rig.tree->topLevelItemCount(); ++i)
                out << rig.tree->topLevelItem(i)->text(0);
            return out;
        };
        QCOMPARE(names(), (QStringList{"part", "part (2)", "part (3)", "gear"}));
        QCOMPARE(rig.tree->topLevelItem(2)->toolTip(0).section('\n', 0, 0), QString("part (3)"));
        rig.list.removeTrace(a);
        QCOMPARE(names(), (QStringList{"part", "part (2)", "gear"}));
        QCOMPARE(listedTraceName(rig.store, c->id), QString("part (2)"));
    }

    void entriesNamesAndAdditionalNumbering()
    {
        Rig rig;
        auto* main = rig.own(profileTrace("data/part one.v2.txt"));
        rig.list.addMainTrace(main);
        std::vector<ProfileTrace*> extra;
        for (int i = 0; i < 3; ++i) {
            extra.push_back(rig.own(profileTrace(QString(), AT_ADDITIONAL_TRACE)));
            rig.list.addAdditionalTrace(extra.back(), false);
        }
        QTreeWidgetItem* top = rig.tree->topLevelItem(0);
        QCOMPARE(top->text(0), QString("part one.v2"));
        QCOMPARE(top->data(0, Qt::UserRole).toInt(), main->id);
        QCOMPARE(top->checkState(0), Qt::Checked);
        const QString date = QString::fromStdString(main->creationDateString());
        QCOMPARE(top->text(1), date);
        // A name cut by a narrow tree is read whole in the tool tip, with the date below it.
        QCOMPARE(top->toolTip(0), "part one.v2\n" + date);
        rig.list.setEntryName(main->id, "Деталь_2025_08_15_14_03_07");
        QCOMPARE(top->toolTip(0), "Деталь_2025_08_15_14_03_07\n" + date);
        rig.list.setEntryName(main->id, "part one.v2");
        QCOMPARE(top->childCount(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(top->child(i)->text(0), QString("Доп. трасса %1").arg(i + 1));
        // Checked additional traces are linked and take the parent's file path.
        QCOMPARE(main->additionalTraces.size(), 3);
        QCOMPARE(extra[0]->parentTrace, static_cast<AbstractTrace*>(main));
        QCOMPARE(extra[0]->getFilePath(), QString("data/part one.v2.txt"));

        // n follows the current child count: after removing the second, the next is 3 again.
        rig.list.removeTrace(extra[1]);
        QCOMPARE(main->additionalTraces.size(), 2);
        auto* late = rig.own(profileTrace(QString(), AT_ADDITIONAL_TRACE));
        rig.list.addAdditionalTrace(late, true);
        QCOMPARE(top->child(2)->text(0), QString("Доп. трасса 3"));
        // Read from a file: box off, no link made.
        QCOMPARE(top->child(2)->checkState(0), Qt::Unchecked);
        QCOMPARE(main->additionalTraces.size(), 2);
        QVERIFY(rig.list.isListed(late->id));
    }

    void joinCandidateTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("id");
        QTest::newRow("plain") << "Трасса 12" << true << 11;
        QTest::newRow("with an accelerator") << "&Трасса 3" << true << 2;
        QTest::newRow("other words") << "Trace 3" << false << -1;
        QTest::newRow("no number") << "Трасса " << false << -1;
    }
    void joinCandidateTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, id);
        int got = -1;
        QCOMPARE(joinCandidateId(text, &got), ok);
        QCOMPARE(got, id);
        if (ok)
            QCOMPARE(joinCandidateText(id), QString(text).remove('&'));
    }

    void informationTexts_data()
    {
        QTest::addColumn<double>("lengthUm");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("text");
        QTest::newRow("mm") << 4000.0 << 0 << "4.0000 мм";
        QTest::newRow("um") << 4000.0 << 1 << "4000.0 мкм";
        QTest::newRow("nm, no exponent") << 50000.0 << 2 << "50000000 нм";
        QTest::newRow("one resolution") << 1234.5678 << 0 << "1.2346 мм";
        QTest::newRow("unknown unit counts as mm") << 4000.0 << 7 << "4.0000 мм";
        // No point (an empty main trace): no length to state, as with the other values.
        QTest::newRow("no points") << std::nan("") << 0 << QString::fromUtf8("неизвестно");
    }
    void informationTexts()
    {
        QFETCH(double, lengthUm);
        QFETCH(int, unit);
        QFETCH(QString, text);
        QCOMPARE(traceLengthText(lengthUm, unit), text);
    }

    void informationOfTheSelectedTrace()
    {
        Rig rig;
        Settings::instance().axis_unit = 2;
        auto* t = rig.own(profileTrace("a.txt"));
        t->speed = 0.5;
        t->filter = 250;
        rig.list.addMainTrace(t);
        QVERIFY(rig.params->isHidden());
        rig.list.selectTrace(t->id);
        Settings::instance().axis_unit = 0;

        QCOMPARE(rig.store.selected(), static_cast<AbstractTrace*>(t));
        QVERIFY(!rig.params->isHidden() && !rig.combo->isHidden());
        QCOMPARE(rig.speed->text(), QString("0.5 мм/с"));
        QCOMPARE(rig.length->text(), QString("4000000 нм"));
        QCOMPARE(rig.combo->currentIndex(), 3);
        // Rows in the order of the shown parameters, with the trace's cut-off.
        QCOMPARE(rig.params->topLevelItemCount(), 2);
        QCOMPARE(rig.params->topLevelItem(0)->text(0), QString("Rz"));
        QCOMPARE(rig.params->topLevelItem(0)->text(1), t->calculateParamValue("Rz", 250));
        QCOMPARE(rig.params->topLevelItem(1)->text(0), QString("Ra"));
        QCOMPARE(rig.params->topLevelItem(1)->text(1), t->calculateParamValue("Ra", 250));

        // Deselecting hides the area.
        rig.tree->clearSelection();
        QVERIFY(rig.store.selected() == nullptr);
        QVERIFY(rig.params->isHidden());
    }

    void longParameterValueReadWholeWithRoom()
    {
        Rig rig;
        // 4 mm of profile are too short for five sampling lengths of 2.5 mm.
        auto* t = rig.own(profileTrace("a.txt"));
        t->filter = 2500;
        const QString tooShort = "Недостаточная длина измерения";
        rig.list.addMainTrace(t);
        // As narrow as the profile window lays it out on a 1024 px screen.
        rig.list.resize(300, 400);
        rig.list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.list));
        rig.list.selectTrace(t->id);
        QCoreApplication::processEvents();
        QTreeWidgetItem* ra = rig.params->topLevelItem(1);
        QCOMPARE(ra->text(1), tooShort);
        QCOMPARE(ra->toolTip(1), tooShort);
        QCOMPARE(rig.params->topLevelItem(0)->toolTip(0), QString("Rz"));
        // The table does not widen the window for it: the text breaks at its spaces there, each
        // word whole in the cell, over as many lines; where the window has the room, one line.
        const QFontMetrics metrics = rig.params->fontMetrics();
        const int text = metrics.horizontalAdvance(tooShort);
        QVERIFY2(rig.params->minimumWidth() < text,
                 qPrintable(QString("%1 >= %2").arg(rig.params->minimumWidth()).arg(text)));
        const QRect narrow = rig.params->visualRect(rig.params->model()->index(1, 1));
        int widestWord = 0;
        for (const QString& word : tooShort.split(' '))
            widestWord = std::max(widestWord, metrics.horizontalAdvance(word));
        QVERIFY2(narrow.width() > widestWord,
                 qPrintable(QString("%1 <= %2").arg(narrow.width()).arg(widestWord)));
        QVERIFY2(narrow.height() >= 2 * metrics.lineSpacing(),
                 qPrintable(QString("%1 < two lines").arg(narrow.height())));
        rig.list.resize(900, 400);
        QTRY_VERIFY_WITH_TIMEOUT(rig.list.width() == 900, 5000);
        QCoreApplication::processEvents();
        const QRect cell = rig.params->visualRect(rig.params->model()->index(1, 1));
        QVERIFY2(cell.width() > text, qPrintable(QString("%1 <= %2").arg(cell.width()).arg(text)));
        QVERIFY(rig.params->viewport()->rect().contains(cell));
    }

    // With repeats a value reads "mean±sd(spread%) мкм": it breaks only where its column cannot
    // hold it whole. Narrow (the list at its smallest) it is read whole, its unit included, over
    // two lines or more; as wide as a 1600 px screen gives the list, on one line. The row keeps
    // the value's text as the trace gives it.
    void repeatValueBreaksOnlyWhereItMust()
    {
        Rig rig;
        auto* t = rig.own(profileTrace("a.txt"));
        rig.list.addMainTrace(t);
        for (double length : {3000.0, 3500.0}) {
            auto* repeat = rig.own(profileTrace(QString(), AT_ADDITIONAL_TRACE, length, 7));
            t->addAdditionalTrace(repeat);
            rig.list.addAdditionalTrace(repeat, false);
        }
        rig.list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.list));
        rig.list.selectTrace(t->id);
        for (const int width : {300, 800}) {
            rig.list.resize(width, 400);
            QCoreApplication::processEvents();
            QCOMPARE(rig.params->topLevelItemCount(), 2);
            const QFontMetrics metrics = rig.params->fontMetrics();
            for (int row = 0; row < 2; ++row) {
                const QString value = rig.params->topLevelItem(row)->text(1);
                QCOMPARE(value, t->paramText(row == 0 ? "Rz" : "Ra"));
                QVERIFY2(value.contains(QChar(0x00B1)) && value.endsWith(" мкм"), qPrintable(value));
                const QModelIndex index = rig.params->model()->index(row, 1);
                QStyleOptionViewItem option;
                option.initFrom(rig.params->viewport());
                option.font = rig.params->font();
                option.fontMetrics = metrics;
                const QSize drawn = rig.params->itemDelegate()->sizeHint(option, index);
                const QRect cell = rig.params->visualRect(index);
                const QString seen = QString("%1 at %2: cell %3x%4, text %5x%6")
                                         .arg(value)
                                         .arg(width)
                                         .arg(cell.width())
                                         .arg(cell.height())
                                         .arg(drawn.width())
                                         .arg(drawn.height());
                const bool whole = metrics.horizontalAdvance(value) <= cell.width() - 6;
                if (width == 300)
                    QVERIFY2(!whole && drawn.height() >= 2 * metrics.height(), qPrintable(seen));
                else
                    QVERIFY2(whole && drawn.height() < 2 * metrics.height(), qPrintable(seen)); // one line
                QVERIFY2(cell.width() >= drawn.width() && cell.height() >= drawn.height(), qPrintable(seen));
                QVERIFY(rig.params->viewport()->rect().contains(cell));
            }
        }
    }

    void cutoffSelectorShowsOnlyTableValues_data()
    {
        QTest::addColumn<double>("filter");
        QTest::addColumn<int>("index");
        QTest::newRow("8 mm") << 8000.0 << 0;
        QTest::newRow("0.08 mm") << 80.0 << 4;
        QTest::newRow("not in the table") << 1000.0 << -1;
        QTest::newRow("nearly 0.8 mm") << 800.0001 << -1;
    }
    void cutoffSelectorShowsOnlyTableValues()
    {
        QFETCH(double, filter);
        QFETCH(int, index);
        Rig rig;
        auto* t = rig.own(profileTrace("a.txt"));
        t->filter = filter;
        rig.list.addMainTrace(t);
        QSignalSpy changed(&rig.list, &TraceList::fileterChanged);
        rig.list.selectTrace(t->id);
        QCOMPARE(rig.combo->currentIndex(), index);
        QCOMPARE(rig.combo->currentText(), index < 0 ? QString() : rig.combo->itemText(index));
        // Showing the value is no change of the cut-off.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(t->filter, filter);
    }

    // An empty main trace states no length, as it states no parameter value.
    void traceWithoutPointsShowsUnknownLength()
    {
        Rig rig;
        auto* t = rig.own(std::make_unique<ProfileTrace>());
        t->setType(AT_PROFILE);
        t->setFilePath("missing.txt");
        rig.list.addMainTrace(t);
        rig.list.selectTrace(t->id);
        QCOMPARE(rig.store.selected(), static_cast<AbstractTrace*>(t));
        QCOMPARE(rig.length->text(), QString::fromUtf8("неизвестно"));
        QCOMPARE(rig.speed->text(), QString("0 мм/с"));
    }

    void selectionSignalsAndTheTraceBeingRead()
    {
        Rig rig;
        auto* p = rig.own(profileTrace("p.txt"));
        p->speed = 2;
        auto* c = rig.own(contourTrace("c.txt"));
        auto* reading = rig.own(contourTrace("r.txt"));
        rig.list.addMainTrace(p);
        rig.list.addMainTrace(c);
        rig.store.setReading(reading->id);
        rig.list.addMainTrace(reading);

        QList<QPair<int, bool>> selected;
        connect(&rig.list, &TraceList::setGraphSelected, [&](int id, bool on) { selected.append({id, on}); });
        rig.list.selectTrace(p->id);
        QList<QPair<int, bool>> expected;
        for (int id : rig.store.traces().keys())
            expected.append({id, false});
        expected.append({p->id, true});
        QCOMPARE(selected, expected);

        // A contour trace clicked after a profile trace: the profile trace's information stays.
        rig.tree->setCurrentItem(rig.list.findEntry(c->id));
        QCOMPARE(selected.last(), qMakePair(c->id, true));
        QVERIFY(!rig.params->isHidden());
        QCOMPARE(rig.speed->text(), QString("2 мм/с"));

        // The trace being read never stays selected.
        selected.clear();
        rig.list.selectTrace(reading->id);
        QVERIFY(rig.tree->selectedItems().isEmpty());
        QVERIFY(!selected.contains(qMakePair(reading->id, true)));
        QVERIFY(rig.store.selected() == nullptr);
        // And gets no menu.
        rig.menuFor(reading->id);
        QCOMPARE(rig.prompts.menuTexts, QStringList{"(none)"});
    }

    void checkBoxesAndUncheckingProfileTraces()
    {
        Rig rig;
        auto* p = rig.own(profileTrace("p.txt"));
        auto* extra = rig.own(profileTrace(QString(), AT_ADDITIONAL_TRACE));
        auto* c = rig.own(contourTrace("c.txt", AT_CONTOUR_PROFILE));
        rig.list.addMainTrace(p);
        rig.list.addAdditionalTrace(extra, false);
        rig.list.addMainTrace(c);
        QSignalSpy visible(&rig.list, &TraceList::setGraphVisible);

        rig.list.findEntry(c->id)->setCheckState(0, Qt::Unchecked);
        QCOMPARE(visible.count(), 1);
        QCOMPARE(visible.takeFirst(), (QList<QVariant>{c->id, false}));
        rig.list.findEntry(c->id)->setCheckState(0, Qt::Checked);
        QCOMPARE(visible.takeFirst(), (QList<QVariant>{c->id, true}));

        rig.list.uncheckProfileTraces();
        QCOMPARE(rig.list.findEntry(p->id)->checkState(0), Qt::Unchecked);
        QCOMPARE(rig.list.findEntry(extra->id)->checkState(0), Qt::Unchecked);
        QCOMPARE(rig.list.findEntry(c->id)->checkState(0), Qt::Checked);
        QCOMPARE(visible.count(), 2);
        for (const QList<QVariant>& args : visible)
            QCOMPARE(args.at(1).toBool(), false);
    }

    void removingAMainTraceTakesItsAdditionalTracesFirst()
    {
        Rig rig;
        auto* p = rig.own(profileTrace("p.txt"));
        auto* e1 = rig.own(profileTrace(QString(), AT_ADDITIONAL_TRACE));
        auto* e2 = rig.own(profileTrace(QString(), AT_ADDITIONAL_TRACE));
        auto* other = rig.own(contourTrace("c.txt"));
        rig.list.addMainTrace(p);
        rig.list.addAdditionalTrace(e1, false);
        rig.list.addAdditionalTrace(e2, false);
        rig.list.addMainTrace(other);
        rig.list.selectTrace(p->id);

        QList<int> deleted;
        bool mainListedDuringChildren = false;
        const int pId = p->id, e1Id = e1->id, e2Id = e2->id;
        connect(&rig.list, &TraceList::traceDeleted, [&](int id) {
            if (id != pId)
                mainListedDuringChildren |= rig.list.isListed(pId);
            deleted << id;
        });
        const QString line = QString("Remove main trace with ID %1").arg(p->id + 1);
        const int before = logLines(line);
        rig.list.removeTrace(p);
        QCOMPARE(deleted, (QList<int>{e1Id, e2Id, pId}));
        QVERIFY(!mainListedDuringChildren);
        QCOMPARE(logLines(line), before + 1);
        QCOMPARE(rig.store.traces().keys(), (QList<int>{other->id}));
        QCOMPARE(rig.tree->topLevelItemCount(), 1);
        QVERIFY(rig.store.selectedId() != pId);

        // An entry whose trace is gone only writes its log line.
        auto* ghost = rig.own(contourTrace("g.txt"));
        const int ghostId = ghost->id;
        rig.list.addMainTrace(ghost);
        rig.store.remove(ghostId);
        deleted.clear();
        rig.list.removeTraceItem(rig.list.findEntry(ghostId), ghostId);
        QVERIFY(deleted.isEmpty());
        QVERIFY(!rig.list.findEntry(ghostId));
    }

    void repeatsListedUnderTheirParent()
    {
        Rig rig;
        auto* p = rig.own(profileTrace("p.txt"));
        auto* c = rig.own(contourTrace("c.txt"));
        auto* lone = rig.own(profileTrace("lone.txt", AT_ADDITIONAL_TRACE));
        rig.list.addMainTrace(p);
        rig.list.addMainTrace(c);
        // Linked to its parent (as the session links a recording), it goes under that entry.
        auto* linked = rig.own(profileTrace(QString(), AT_ADDITIONAL_TRACE));
        p->addAdditionalTrace(linked);
        rig.list.addAdditionalTrace(linked, false);
        QCOMPARE(rig.list.findEntry(linked->id)->parent(), rig.list.findEntry(p->id));
        QCOMPARE(rig.list.findEntry(linked->id)->text(0), QString("Доп. трасса 1"));
        QCOMPARE(p->additionalTraces, QVector<AbstractTrace*>{linked});
        // A repeat listed on its own is no parent: the next unlinked one is listed on its own too.
        rig.list.listAgain(lone);
        QVERIFY(!rig.list.findEntry(lone->id)->parent());
        auto* unlinked = rig.own(profileTrace(QString(), AT_ADDITIONAL_TRACE));
        rig.list.addAdditionalTrace(unlinked, false);
        QVERIFY(!rig.list.findEntry(unlinked->id)->parent());
        QVERIFY(!unlinked->parentTrace);
        QVERIFY(lone->additionalTraces.isEmpty());
        QCOMPARE(rig.list.findEntry(lone->id)->childCount(), 0);
    }

    void removingAnAdditionalTraceUnlinksIt()
    {
        Rig rig;
        auto* p = rig.own(profileTrace("p.txt"));
        auto* e = rig.own(profileTrace(QString(), AT_ADDITIONAL_TRACE));
        rig.list.addMainTrace(p);
        rig.list.addAdditionalTrace(e, false);
        QSignalSpy deleted(&rig.list, &TraceList::traceDeleted);
        const int eId = e->id;
        const QString line = QString("Remove additional trace with ID %1").arg(eId + 1);
        rig.list.removeTrace(e);
        QCOMPARE(deleted.count(), 1);
        QCOMPARE(deleted.first().first().toInt(), eId);
        QVERIFY(p->additionalTraces.isEmpty());
        QCOMPARE(rig.list.findEntry(p->id)->childCount(), 0);
        QCOMPARE(logLines(line), 1);
    }

    void menuEntries_data()
    {
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<bool>("join");
        QTest::newRow("one contour") << QList<int>{AT_CONTOUR} << false;
        QTest::newRow("two contours") << QList<int>{AT_CONTOUR, AT_CONTOUR_PROFILE} << true;
        QTest::newRow("contours and a profile") << QList<int>{AT_CONTOUR, AT_CONTOUR, AT_PROFILE} << false;
        QTest::newRow("contours and an additional")
            << QList<int>{AT_CONTOUR, AT_CONTOUR, AT_ADDITIONAL_TRACE} << false;
    }
    void menuEntries()
    {
        QFETCH(QList<int>, types);
        QFETCH(bool, join);
        Rig rig;
        std::vector<AbstractTrace*> owned;
        for (int type : types) {
            if (isProfileTraceType(type))
                owned.push_back(rig.own(profileTrace("p.txt", type)));
            else
                owned.push_back(rig.own(contourTrace("c.txt", type)));
            if (type == AT_ADDITIONAL_TRACE)
                rig.list.addAdditionalTrace(owned.back(), true);
            else
                rig.list.addMainTrace(owned.back());
        }
        rig.menuFor(owned.front()->id);
        QStringList expected{"Удалить трассу", "Перейти к файлу трассы"};
        if (join)
            expected << "Соединить трассы";
        QCOMPARE(rig.prompts.menuTexts, expected);
    }

    void menuRemovesAndShowsTheFile()
    {
        Rig rig;
        QFile file("shown.txt");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        auto* shown = rig.own(contourTrace("shown.txt"));
        auto* missing = rig.own(contourTrace("nowhere/missing.txt"));
        rig.list.addMainTrace(shown);
        rig.list.addMainTrace(missing);

        rig.prompts.chooseAction = "Перейти к файлу трассы";
        rig.menuFor(shown->id);
        QCOMPARE(rig.prompts.openedFolders, QStringList{"shown.txt"});
        QVERIFY(rig.prompts.warnings.isEmpty());
        // No file manager: the operator gets the path.
        rig.prompts.fileManagerAvailable = false;
        rig.list.showTraceFile(shown->id);
        QCOMPARE(rig.prompts.warnings.size(), 1);
        QVERIFY(rig.prompts.warnings.first().contains(QFileInfo("shown.txt").absoluteFilePath()));
        // A file that does not exist is not shown.
        rig.list.showTraceFile(missing->id);
        QCOMPARE(rig.prompts.openedFolders.size(), 2);
        QCOMPARE(rig.prompts.warnings.size(), 1);

        QSignalSpy deleted(&rig.list, &TraceList::traceDeleted);
        rig.prompts.chooseAction = "Удалить трассу";
        const int missingId = missing->id;
        rig.menuFor(missingId);
        QCOMPARE(deleted.count(), 1);
        QVERIFY(!rig.list.findEntry(missingId));
        QVERIFY(!rig.store.trace(missingId));
    }

    void desktopLayerOpensTheContainingFolder()
    {
        QList<QUrl> urls;
        setDesktopUrlOpener([&urls](const QUrl& url) {
            urls << url;
            return false;
        });
        QVERIFY(!showInFileManager("reports/out.html"));
        QVERIFY(!showInFileManager(QString()));
        QVERIFY(!openWithDesktop("reports/out.html"));
        setDesktopUrlOpener({});
        QCOMPARE(urls.size(), 2);
        QCOMPARE(urls[0], QUrl::fromLocalFile(QDir::current().absoluteFilePath("reports")));
        QCOMPARE(urls[1], QUrl::fromLocalFile(QDir::current().absoluteFilePath("reports/out.html")));
    }

    void cutoffChangeWritesTheTraceFile()
    {
        Rig rig;
        auto* p = rig.own(profileTrace(QDir::current().absoluteFilePath("main.txt")));
        auto* e1 = rig.own(profileTrace(QString(), AT_ADDITIONAL_TRACE));
        auto* e2 = rig.own(profileTrace(QString(), AT_ADDITIONAL_TRACE));
        rig.list.addMainTrace(p);
        rig.list.addAdditionalTrace(e1, false);
        rig.list.addAdditionalTrace(e2, false);
        QSignalSpy changed(&rig.list, &TraceList::fileterChanged);

        // The additional trace's cut-off rewrites the parent's file with the parent and both
        // repeats, all at that cut-off (one file, one cut-off).
        rig.list.selectTrace(e2->id);
        rig.combo->setCurrentIndex(0);
        rig.gate.waitForWrites();
        QCOMPARE(e2->filter, 8000.0);
        QCOMPARE(changed.count(), 1);
        QFile f("main.txt");
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        f.close();
        QVERIFY(text.startsWith("trace_type:PROFILE"));
        QVERIFY(text.contains("addittional_trace_count:2"));
        QCOMPARE(text.count("trace_type:ADDITIONAL_TRACE"), 2);
        QCOMPARE(text.count("filter:8000"), 3);
        QCOMPARE(text.count("filter:"), 3);
        QCOMPARE(p->filter, 8000.0);
        QCOMPARE(e1->filter, 8000.0);
        // Parameters of the new cut-off shown.
        QCOMPARE(rig.params->topLevelItem(1)->text(1), e2->calculateParamValue("Ra", 8000));

        // A main trace writes its own file.
        QVERIFY(QFile::remove("main.txt"));
        rig.list.selectTrace(p->id);
        rig.combo->setCurrentIndex(4);
        rig.gate.waitForWrites();
        QCOMPARE(p->filter, 80.0);
        QVERIFY(QFile::exists("main.txt"));
        QCOMPARE(changed.count(), 2);

        // An additional trace without a parent writes nothing.
        QVERIFY(QFile::remove("main.txt"));
        auto* orphan =
            rig.own(profileTrace(QDir::current().absoluteFilePath("main.txt"), AT_ADDITIONAL_TRACE));
        rig.list.addAdditionalTrace(orphan, true);
        rig.list.selectTrace(orphan->id);
        rig.combo->setCurrentIndex(2);
        rig.gate.waitForWrites();
        QCOMPARE(orphan->filter, 800.0);
        QVERIFY(!QFile::exists("main.txt"));

        // Nothing for a contour trace.
        auto* c = rig.own(contourTrace("c.txt"));
        rig.list.addMainTrace(c);
        rig.list.selectTrace(c->id);
        changed.clear();
        rig.combo->setCurrentIndex(1);
        QCOMPARE(changed.count(), 0);
    }

    void medianSettingsReachProfileTraces()
    {
        Rig rig;
        auto* p = rig.own(profileTrace("p.txt"));
        auto* q = rig.own(profileTrace("q.txt"));
        rig.list.addMainTrace(p);
        rig.list.addMainTrace(q);
        rig.list.selectTrace(p->id);
        rig.list.selectTrace(q->id);
        rig.list.setMedianFilter(true, 7);
        QVERIFY(p->medianFilterEnabled && q->medianFilterEnabled);
        QCOMPARE(p->medianFilterValue, 7);
        // The selected trace shows its new values at once; the other one has them when shown.
        const QString ra = q->calculateParamValue("Ra", q->filter);
        QCOMPARE(rig.params->topLevelItem(1)->text(1), ra);
        rig.list.selectTrace(p->id);
        QCOMPARE(rig.params->topLevelItem(1)->text(1), p->calculateParamValue("Ra", p->filter));
    }

    // A trace being read shows no values: its points are still coming in on another thread.
    void noValuesOfTheTraceBeingRead()
    {
        Rig rig;
        auto* p = rig.own(profileTrace("p.txt"));
        rig.list.addMainTrace(p);
        rig.store.setReading(p->id);
        rig.list.showTraceInfo(p->id);
        QCOMPARE(rig.params->topLevelItem(1)->text(1), QString());
        QVERIFY(p->roughnessCache.isEmpty());
        rig.store.setReading(-1);
        rig.list.showTraceInfo(p->id);
        QCOMPARE(rig.params->topLevelItem(1)->text(1), p->calculateParamValue("Ra", p->filter));
    }

    // A long trace's values are computed away from the window's thread: the table shows the
    // names at once and the values when they are done, and only while that trace is shown; a
    // trace that went meanwhile is not touched.
    void longTraceValuesComputedAway()
    {
        Rig rig;
        auto* longTrace = rig.own(profileTrace("long.txt", AT_PROFILE, 120000, 1)); // 120001 points
        auto* shortTrace = rig.own(profileTrace("short.txt"));
        rig.list.addMainTrace(longTrace);
        rig.list.addMainTrace(shortTrace);
        // The background computations end and their results reach the list.
        const auto settle = [] {
            const bool done = QThreadPool::globalInstance()->waitForDone(zn::test::waitLimit(120000));
            QCoreApplication::processEvents();
            return done;
        };
        QSignalSpy shown(&rig.list, &TraceList::parametersShown);
        rig.list.selectTrace(longTrace->id);
        QCOMPARE(rig.params->topLevelItemCount(), 2);
        QCOMPARE(rig.params->topLevelItem(0)->text(0), QString("Rz"));
        QCOMPARE(rig.params->topLevelItem(0)->text(1), QString());
        QVERIFY(shown.isEmpty());
        QVERIFY(settle());
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().first().toInt(), longTrace->id);
        QVERIFY(longTrace->paramsCurrent());
        const QString rz = rig.params->topLevelItem(0)->text(1);
        const QString ra = rig.params->topLevelItem(1)->text(1);
        QVERIFY(!rz.isEmpty());
        // The same texts as computed here, and kept: showing the trace again computes nothing.
        QCOMPARE(rz, longTrace->calculateParamValue("Rz", longTrace->filter));
        QCOMPARE(ra, longTrace->calculateParamValue("Ra", longTrace->filter));
        rig.list.showTraceInfo(longTrace->id);
        QCOMPARE(rig.params->topLevelItem(0)->text(1), rz);

        // Another trace chosen while the values are computed: its own values stay on show.
        longTrace->filter = 250;
        rig.list.showTraceInfo(longTrace->id);
        rig.list.selectTrace(shortTrace->id);
        const QString shortRz = shortTrace->calculateParamValue("Rz", shortTrace->filter);
        QCOMPARE(rig.params->topLevelItem(0)->text(1), shortRz);
        QVERIFY(settle());
        QCOMPARE(rig.params->topLevelItem(0)->text(1), shortRz);
        QVERIFY(longTrace->paramsCurrent()); // kept for when it is shown again

        // The trace goes while its values are computed.
        longTrace->filter = 800;
        rig.list.selectTrace(longTrace->id);
        const int goneId = longTrace->id;
        rig.list.removeTrace(longTrace);
        QVERIFY(!rig.store.trace(goneId));
        QVERIFY(settle());
        QVERIFY(rig.list.findEntry(shortTrace->id));
    }

    void paramsMenuRecalculatesAfterItCloses()
    {
        Rig rig;
        auto* p = rig.own(profileTrace("p.txt"));
        rig.list.addMainTrace(p);
        rig.list.selectTrace(p->id);
        rig.list.resize(700, 493);
        rig.list.show();
        Settings& s = Settings::instance();
        rig.prompts.duringMenu = [&s]() {
            // As if the dialog had moved Rz to the hidden list.
            s.enabledParams = {{0, "Ra"}};
            s.enabled_params_count = 1;
        };
        emit rig.params->customContextMenuRequested(
            rig.params->visualItemRect(rig.params->topLevelItem(0)).center());
        rig.prompts.duringMenu = nullptr;
        QCOMPARE(rig.prompts.menuTexts, QStringList{"Отображённые параметры"});
        QCOMPARE(rig.params->topLevelItemCount(), 1);
        QCOMPARE(rig.params->topLevelItem(0)->text(0), QString("Ra"));
        QCOMPARE(rig.params->topLevelItem(0)->text(1), p->paramText("Ra"));
        s.enabledParams = {{0, "Rz"}, {1, "Ra"}};
        s.enabled_params_count = 2;
    }

    void deleteKeyRemovesTheSelectedTrace()
    {
        Rig rig;
        auto* a = rig.own(contourTrace("a.txt"));
        auto* b = rig.own(contourTrace("b.txt"));
        auto* c = rig.own(contourTrace("c.txt"));
        for (auto* t : {a, b, c})
            rig.list.addMainTrace(t);
        rig.list.selectTrace(a->id);
        QCOMPARE(rig.list.deleteShortcuts.size(), 1);
        QPointer<QShortcut> first = rig.list.deleteShortcuts.first();
        QCOMPARE(first->key(), QKeySequence(Qt::Key_Delete));

        // After the selection moves, the earlier shortcut no longer exists.
        rig.list.selectTrace(b->id);
        QCOMPARE(rig.list.deleteShortcuts.size(), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());

        // The firing shortcut survives its own signal and goes afterwards.
        QSignalSpy deleted(&rig.list, &TraceList::traceDeleted);
        QPointer<QShortcut> firing = rig.list.deleteShortcuts.first();
        rig.list.selectTrace(c->id);
        rig.list.selectTrace(b->id);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        firing = rig.list.deleteShortcuts.first();
        const int bId = b->id;
        emit firing->activated();
        QCOMPARE(deleted.count(), 1);
        QCOMPARE(deleted.first().first().toInt(), bId);
        QVERIFY(!rig.list.findEntry(bId));
        // Not deleted inside its own emission, but switched off; gone once the loop runs.
        QVERIFY(!firing.isNull());
        QVERIFY(!firing->isEnabled());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(firing.isNull());
    }
};

QTEST_MAIN(TestTraceList)
#include "tst_tracelist.moc"
