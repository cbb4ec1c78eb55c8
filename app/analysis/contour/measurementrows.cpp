/*
 * Keeps a map from measurement id to tree row and holds the tree in step with the manager. Update
 * inserts or refreshes a row, and remove deletes the measurement through the manager before its
 * row goes. The selection drives both the plot highlight and the Delete shortcut. Report labels
 * are built as a list of deferred changes, each finding its measurement and row again by id when
 * it runs.
 */
#include "measurementrows.h"

#include "contourview.h"
#include "measurement.h"
#include "measurementsmanager.h"
#include "measurementtreewidget.h"
#include "plotwidget.h"

#include <QDebug>
#include <QShortcut>

MeasurementRows::MeasurementRows(MeasurementTreeWidget* tree, MeasurementsManager* manager, QWidget* window)
    : QObject(window), tree(tree), manager(manager), window(window)
{
}

void MeasurementRows::update(Measurement* m)
{
    if (!m)
        return;
    const int id = m->id();
    // A null default marks an id never seen, which gets a new row that is inserted and remembered.
    if (QTreeWidgetItem* row = rows.value(id, nullptr))
        tree->updateMeasurement(row, m);
    else
        rows.insert(id, tree->insertMeasurement(m));
    tree->updateGroupSummaries();
}

void MeasurementRows::remove(int id)
{
    manager->removeMeasurement(id);
    // Taking an unknown id yields null, so an id without a row only replots and refreshes the
    // group values.
    if (QTreeWidgetItem* row = rows.take(id)) {
        // The row the operator chose goes and nothing else is chosen in its place: the tree
        // would make the next row current and selected, and the next Delete would remove it.
        if (tree->currentItem() == row || row->isSelected()) {
            tree->setCurrentItem(nullptr);
            tree->clearSelection();
        }
        delete row;
    }
    manager->plot()->replot(QCustomPlot::rpRefreshHint);
    tree->updateGroupSummaries();
}

void MeasurementRows::highlightSelected()
{
    const QList<QTreeWidgetItem*> selected = tree->selectedItems();
    if (selected.isEmpty())
        qDebug() << "Selection empty";
    // With no selection the id 0 is used, but the check below still leaves every measurement
    // unhighlighted, even one whose id is 0; only the first selected row counts.
    const int sel = selected.isEmpty() ? 0 : selected.first()->data(0, Qt::UserRole).toInt();
    // Unfinished measurements keep whatever highlight state they have.
    for (Measurement* m : manager->kept())
        if (m->isFinished())
            m->setHighlighted(!selected.isEmpty() && m->id() == sel);
    manager->plot()->replot(QCustomPlot::rpRefreshHint);
}

void MeasurementRows::bindDeleteKey()
{
    if (!deleteShortcuts.isEmpty()) {
        // It may be the shortcut whose activation is being delivered: it goes afterwards.
        deleteShortcuts.takeFirst()->deleteLater();
    }
    const QList<QTreeWidgetItem*> selected = tree->selectedItems();
    for (QTreeWidgetItem* row : selected) {
        for (QTreeWidgetItem* other : tree->selectedItems())
            if (other != row)
                other->setSelected(false);
        // The id stored on the row is the fallback; a matching entry in the exported groups takes
        // its place.
        int id = row->data(0, Qt::UserRole).toInt();
        for (const MeasurementGroup& g : tree->exportGroups())
            for (const MeasurementRow& r : g.rows)
                if (r.item == row)
                    id = r.id;
        auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Delete), window);
        deleteShortcuts.append(shortcut);
        // The id is captured by value, so the shortcut removes that measurement even after the
        // selection changes.
        connect(shortcut, &QShortcut::activated, this, [this, id]() { remove(id); });
    }
}

void MeasurementRows::applyReportLabels(bool on, bool refresh)
{
    for (const LabelChange& change : reportLabelChanges(on))
        change.apply();
    // The labels get their values back through the one path every view hears.
    if (!on && refresh)
        manager->refreshAll(false);
}

std::vector<MeasurementRows::LabelChange> MeasurementRows::reportLabelChanges(bool on)
{
    std::vector<LabelChange> changes;
    const std::vector<MeasurementGroup> groups = tree->exportGroups();
    for (const MeasurementGroup& g : groups) {
        const QString letter = QString::fromStdString(g.letter);
        // Rows are counted from 1 within each group, so the second row of group "L" gets the label
        // "L_2".
        int n = 0;
        for (const MeasurementRow& r : g.rows) {
            ++n;
            // The lambda captures the id rather than the measurement, so a lookup at run time
            // finds a deleted one missing and the change returns early.
            changes.push_back({r.id, [this, on, letter, n, id = r.id] {
                                   Measurement* m = manager->findMeasurement(id);
                                   QTreeWidgetItem* item = rowOf(id);
                                   if (!m)
                                       return;
                                   // A group without designations (extra geometry) keeps its rows' texts.
                                   if (!letter.isEmpty()) {
                                       if (on) {
                                           m->setLabelText(letter + QStringLiteral("_") + QString::number(n));
                                           m->updateLabel();
                                           // Built from the name, so entering report mode twice numbers once.
                                           if (item)
                                               item->setText(0, numberedRowText(n, m->name()));
                                       } else {
                                           m->clearLabelText();
                                           if (item)
                                               item->setText(0, m->name());
                                       }
                                   }
                                   // Label size follows the mode for every group, including those
                                   // without a letter.
                                   m->setLabelLarge(on);
                               }});
        }
    }
    return changes;
}
