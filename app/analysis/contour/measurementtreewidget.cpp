/*
 * A two-column tree of measurements (name, value) under six fixed group rows, with drag-and-drop
 * reordering and a context menu to delete a row, clear a group or ask for an equidistant.
 * insertMeasurement and updateMeasurement store each row's id, type, name and reading in item
 * roles, and updateGroupSummaries and exportGroups later read those roles back instead of the
 * measurements. Deleting and equidistants are only requested by signals, so the receiver removes
 * the rows. setValueText widens the value column at once, while narrowing waits for one queued
 * fitValueColumn. The dialogs are reached through assignable static function pointers.
 */
#include "measurementtreewidget.h"

#include "appicons.h"
#include "constants.h"
#include "geometrypairing.h"
#include "measurement.h"
#include "measurementtreegroups.h"
#include "noeditdelegate.h"
#include "numberformat.h"

#include <QDebug>
#include <QDropEvent>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <algorithm>

namespace
{

// Cancel returns false and leaves *distance untouched; the dialog starts at 0 and accepts -10000
// to 10000 with two decimals.
bool askDistanceWithDialog(QWidget* parent, double* distance)
{
    bool ok = false;
    const double value =
        QInputDialog::getDouble(parent, QStringLiteral("Эквидистанта"), QStringLiteral("Длина эквидистанты:"),
                                0.0, -10000.0, 10000.0, 2, &ok);
    if (ok)
        *distance = value;
    return ok;
}

// No is the default button, so a bare Enter keeps the group.
bool askClearWithBox(QWidget* parent, const QString& group, int count)
{
    return QMessageBox::question(parent, QStringLiteral("Очистить"), clearGroupQuestion(group, count),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

} // namespace

// The group name goes inside the quotes, and the count picks one of the three noun forms through
// russianPlural.
QString clearGroupQuestion(const QString& group, int count)
{
    return QStringLiteral("Удалить из группы «%1» %2 %3?")
        .arg(group)
        .arg(count)
        .arg(russianPlural(count, QStringLiteral("измерение"), QStringLiteral("измерения"),
                           QStringLiteral("измерений")));
}

// These are static and assignable, so any function with the matching signature can stand in for
// the dialog; the menu handlers call them only when they are non-null.
MeasurementTreeWidget::DistanceQuestion MeasurementTreeWidget::askEquidistantDistance = askDistanceWithDialog;
MeasurementTreeWidget::ClearQuestion MeasurementTreeWidget::askClearGroup = askClearWithBox;

MeasurementTreeWidget::MeasurementTreeWidget(QWidget* parent) : QTreeWidget(parent)
{
    initAppIcons();
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QTreeWidget::customContextMenuRequested, this, &MeasurementTreeWidget::showContextMenu);

    setColumnCount(2);
    // The group rows are created and added in TreeGroup order, and each also records its group in
    // GroupRole for groupOf.
    lengthsGroup = makeGroupRow(int(TreeGroup::Lengths));
    deviationsGroup = makeGroupRow(int(TreeGroup::Deviations));
    anglesGroup = makeGroupRow(int(TreeGroup::Angles));
    radiiGroup = makeGroupRow(int(TreeGroup::Radii));
    roughnessGroup = makeGroupRow(int(TreeGroup::Roughness));
    extraGeometryGroup = makeGroupRow(int(TreeGroup::ExtraGeometry));
    addTopLevelItems(
        {lengthsGroup, deviationsGroup, anglesGroup, radiiGroup, roughnessGroup, extraGeometryGroup});

    sizeColumns();
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    setFont(plotFont);
    expandAll();
    // The invisible root accepts drops so a group row can be moved among the other top-level rows.
    invisibleRootItem()->setFlags(invisibleRootItem()->flags() | Qt::ItemIsDropEnabled);
}

void MeasurementTreeWidget::changeEvent(QEvent* event)
{
    QTreeWidget::changeEvent(event);
    // A new font or style changes every text's width, so the value column is measured again once
    // pending events are handled.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitValueColumnLater();
}

QTreeWidgetItem* MeasurementTreeWidget::makeGroupRow(int group)
{
    auto* row = new QTreeWidgetItem;
    // Unlike measurement rows, group rows accept drops, which is where children land.
    row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled);
    row->setTextAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);
    row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    row->setText(0, treeGroupTitle(TreeGroup(group)));
    row->setData(0, GroupRole, group);
    row->setIcon(0, QIcon(treeGroupIcon(TreeGroup(group))));
    return row;
}

QTreeWidgetItem* MeasurementTreeWidget::groupRow(int group) const
{
    switch (TreeGroup(group)) {
    case TreeGroup::Lengths:
        return lengthsGroup;
    case TreeGroup::Deviations:
        return deviationsGroup;
    case TreeGroup::Angles:
        return anglesGroup;
    case TreeGroup::Radii:
        return radiiGroup;
    case TreeGroup::Roughness:
        return roughnessGroup;
    case TreeGroup::ExtraGeometry:
        return extraGeometryGroup;
    case TreeGroup::None:
        break;
    }
    return lengthsGroup;
}

bool MeasurementTreeWidget::isGroupRow(const QTreeWidgetItem* row) const
{
    return row && (row == lengthsGroup || row == deviationsGroup || row == anglesGroup || row == radiiGroup ||
                   row == roughnessGroup || row == extraGeometryGroup);
}

QTreeWidgetItem* MeasurementTreeWidget::insertMeasurement(Measurement* m)
{
    bool known = true;
    const TreeGroup group = treeGroupForType(m->type(), &known);
    // An unknown type still gets a row, under lengths, with only a debug line.
    if (!known)
        qDebug() << "error: do not know which measurement list to put item, use distances list";
    auto* row = new QTreeWidgetItem;
    row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
    row->setTextAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);
    row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    row->setText(0, m->name());
    // NameRole keeps the measurement's own name apart from the visible text, which
    // updateMeasurement may keep a prefix in front of.
    row->setData(0, NameRole, m->name());
    // The id in column 0's UserRole is what the delete and equidistant signals and exportGroups
    // read back.
    row->setData(0, Qt::UserRole, m->id());
    row->setData(0, TypeRole, m->type());
    groupRow(int(group))->addChild(row);
    // Fills the value and tooltip at once through setValueText, so the column widens if needed.
    updateMeasurement(row, m);
    return row;
}

void MeasurementTreeWidget::sizeColumns()
{
    // The values always whole; the names take the width left, a long one (a drawing's file name)
    // shortened in its middle, whole in its tooltip, so it never pushes the values out of view.
    // The value column is sized here, not by the header: sized to its contents by the header,
    // every value change (each move of a range drag) measured every row's text again.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    header()->setSectionResizeMode(1, QHeaderView::Fixed);
    setTextElideMode(Qt::ElideMiddle);
    // sizeColumns runs again from setCalibrationLayout, and UniqueConnection keeps the model's row
    // signals from being connected twice.
    if (QAbstractItemModel* m = model()) {
        connect(m, &QAbstractItemModel::rowsInserted, this, &MeasurementTreeWidget::fitValueColumnLater,
                Qt::UniqueConnection);
        connect(m, &QAbstractItemModel::rowsRemoved, this, &MeasurementTreeWidget::fitValueColumnLater,
                Qt::UniqueConnection);
    }
    fitValueColumn();
}

int MeasurementTreeWidget::valueWidth(QTreeWidgetItem* row) const
{
    const QModelIndex index = indexFromItem(row, 1);
    // A row this tree cannot index counts as zero width.
    return index.isValid() ? sizeHintForIndex(index).width() : 0;
}

void MeasurementTreeWidget::fitValueColumn()
{
    valueFitPending = false;
    // A visible header starts from its own label's hint so the title is never cut; a hidden one
    // starts from zero.
    int widest = header()->isHidden() ? 0 : header()->sectionSizeHint(1);
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        widest = std::max(widest, valueWidth(*it));
    // The iterator visits every item, group rows and children alike, expanded or not.
    header()->resizeSection(1, widest);
}

void MeasurementTreeWidget::fitValueColumnLater()
{
    // Several requests in one pass of the event loop, such as rows inserted one by one, collapse
    // into a single fit.
    if (valueFitPending)
        return;
    valueFitPending = true;
    QTimer::singleShot(0, this, [this]() {
        // fitValueColumn clears the flag, so a direct fit made before the timer fires turns this
        // queued one into a no-op.
        if (valueFitPending)
            fitValueColumn();
    });
}

void MeasurementTreeWidget::setValueText(QTreeWidgetItem* row, const QString& text)
{
    // Unchanged text returns before any measuring, which keeps repeated identical updates cheap.
    if (!row || row->text(1) == text)
        return;
    // Only this row is measured: the column grows when it does not fit, and shrinks (to the
    // widest row, all measured once the events in hand are done) only when this row was the widest.
    const int before = valueWidth(row);
    row->setText(1, text);
    const int after = valueWidth(row);
    const int width = header()->sectionSize(1);
    // With a column of 80 px, a row going from 80 to 60 was the widest, so the column is refit
    // later; a row going from 50 to 40 changes nothing, since another row is wider.
    if (after > width)
        header()->resizeSection(1, after);
    else if (after < before && before >= width)
        fitValueColumnLater();
}

void MeasurementTreeWidget::updateMeasurement(QTreeWidgetItem* row, Measurement* m)
{
    if (!row || !m)
        return;
    const QString name = m->name();
    const QString shown = row->data(0, NameRole).toString();
    if (name != shown) {
        const QString text = row->text(0);
        // With visible text "1. A", stored name "A" and new name "B", the prefix stays and the row
        // reads "1. B"; if the text no longer ends with the stored name, it is replaced whole.
        row->setText(0, text.endsWith(shown) ? text.left(text.size() - shown.size()) + name : name);
        row->setData(0, NameRole, name);
    }
    // The tooltip holds the whole visible name, since the column shortens long names in the
    // middle.
    row->setToolTip(0, row->text(0));
    const MeasurementReading r = m->reading();
    setValueText(row, r.text);
    // The number, whether it is known and its quantity are kept in roles so the group summary can
    // be built without the measurement objects.
    row->setData(1, Qt::UserRole, r.number);
    row->setData(1, KnownRole, r.known);
    row->setData(1, QuantityRole, r.quantity);
}

TreeGroup MeasurementTreeWidget::groupOf(const QTreeWidgetItem* row) const
{
    bool ok = false;
    const int g = row ? row->data(0, GroupRole).toInt(&ok) : 0;
    // A missing or out-of-range GroupRole, as on measurement rows or a null row, falls back to
    // lengths.
    return ok && g >= 0 && g < treeGroupCount ? TreeGroup(g) : TreeGroup::Lengths;
}

void MeasurementTreeWidget::updateGroupSummaries()
{
    // In the calibration layout the group rows keep the empty value cell setCalibrationLayout gave
    // them.
    if (calibrationLayout)
        return;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* group = topLevelItem(i);
        // Built from the roles each child stores, so the mean follows the last updateMeasurement
        // of each row.
        QVector<MeasurementReading> readings;
        for (int c = 0; c < group->childCount(); ++c) {
            const QTreeWidgetItem* child = group->child(c);
            MeasurementReading r;
            r.known = child->data(1, KnownRole).toBool();
            r.number = child->data(1, Qt::UserRole).toDouble();
            r.quantity = child->data(1, QuantityRole).toString();
            readings.append(r);
        }
        // The mean with as many decimals as its rows' values.
        setValueText(group,
                     groupMeanText(readings, groupMeanDecimals(groupOf(group), DisplayUnit::current())));
    }
}

std::vector<MeasurementGroup> MeasurementTreeWidget::exportGroups() const
{
    std::vector<MeasurementGroup> groups;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = topLevelItem(i);
        MeasurementGroup group;
        group.title = top->text(0).toStdString();
        group.value = top->text(1).toStdString();
        // The report key and letter come from treeGroupInfo for the group read out of GroupRole.
        const TreeGroupInfo& info = treeGroupInfo(groupOf(top));
        group.reportKey = info.reportKey;
        group.letter = info.letter;
        for (int c = 0; c < top->childCount(); ++c) {
            QTreeWidgetItem* child = top->child(c);
            MeasurementRow row;
            row.name = child->text(0).toStdString();
            // name is the visible text, possibly with a prefix, and title is the measurement's own
            // name; item points at the live tree row.
            row.title = child->data(0, NameRole).toString().toStdString();
            row.value = child->text(1).toStdString();
            row.item = child;
            row.id = child->data(0, Qt::UserRole).toInt();
            group.rows.push_back(row);
        }
        groups.push_back(group);
    }
    return groups;
}

void MeasurementTreeWidget::setCalibrationLayout(bool on)
{
    calibrationLayout = on;
    if (!on) {
        setColumnCount(2);
        return;
    }
    // A fresh header replaces the tree's own, and sizeColumns then applies the stretch and fixed
    // modes to it.
    setHeader(new QHeaderView(Qt::Horizontal, this));
    // The new header sizes its columns as the tree's own did.
    setColumnCount(2);
    sizeColumns();
    setHeaderLabels({QStringLiteral("ИЗМЕРЕНИЕ"), QStringLiteral("ЗНАЧЕНИЕ")});
    setItemDelegateForColumn(0, new NoEditDelegate(this));
    setItemDelegateForColumn(1, new NoEditDelegate(this));
    // Uses setText directly, not setValueText, so the fit queued below measures the column again.
    for (int i = 0; i < topLevelItemCount(); ++i)
        topLevelItem(i)->setText(1, QString());
    fitValueColumnLater();
}

QMenu* MeasurementTreeWidget::buildContextMenu(QTreeWidgetItem* row)
{
    if (!row)
        return nullptr;
    // Parented to the tree; showContextMenu deletes it after exec returns.
    auto* menu = new QMenu(this);
    if (isGroupRow(row)) {
        QAction* clear = menu->addAction(QStringLiteral("Очистить"));
        connect(clear, &QAction::triggered, this, [this, row]() {
            // Collect first: the handlers remove rows while the signals go out.
            QVector<int> ids;
            for (int c = 0; c < row->childCount(); ++c)
                ids.append(row->child(c)->data(0, Qt::UserRole).toInt());
            // A whole group goes only with the operator's word, its name and size in the question.
            if (ids.isEmpty() || !askClearGroup || !askClearGroup(this, row->text(0), ids.size()))
                return;
            // The receiver removes each row, which is why the ids were collected before this loop.
            for (int id : ids)
                emit deleteMeasurement(id);
        });
        return menu;
    }
    // A measurement row: its id comes from column 0's UserRole.
    const int id = row->data(0, Qt::UserRole).toInt();
    QAction* remove = menu->addAction(QStringLiteral("Удалить"));
    connect(remove, &QAction::triggered, this, [this, id]() { emit deleteMeasurement(id); });
    // Offered by the row's type, so a line keeps its equidistant whatever label it shows.
    bool typed = false;
    // TypeRole is set only by insertMeasurement; toInt's flag keeps a row without it from offering
    // an equidistant.
    const int rowType = row->data(0, TypeRole).toInt(&typed);
    if (typed && hasEquidistant(rowType)) {
        const auto type = E_MEASUREMENTS(rowType);
        QAction* eq = menu->addAction(QStringLiteral("Эквидистанта"));
        connect(eq, &QAction::triggered, this, [this, id, type]() {
            double distance = 0.0;
            if (askEquidistantDistance && askEquidistantDistance(this, &distance))
                emit equidistant(id, type, distance);
        });
    }
    return menu;
}

void MeasurementTreeWidget::showContextMenu(const QPoint& pos)
{
    QMenu* menu = buildContextMenu(itemAt(pos));
    if (!menu)
        return;
    // exec blocks until the menu closes, and deleteLater lets any triggered handler finish before
    // the menu goes.
    menu->exec(viewport()->mapToGlobal(pos));
    menu->deleteLater();
}

void MeasurementTreeWidget::dropEvent(QDropEvent* event)
{
    QTreeWidgetItem* target = itemAt(event->pos());
    QTreeWidgetItem* moved = currentItem();
    if (!target || !moved) {
        event->ignore();
        return;
    }
    QTreeWidgetItem* targetParent = target->parent();
    QTreeWidgetItem* movedParent = moved->parent();
    // Only a reorder inside one group reaches QTreeWidget, and the group means are recomputed
    // afterwards.
    if (targetParent && movedParent && targetParent == movedParent) {
        QTreeWidget::dropEvent(event);
        updateGroupSummaries();
        return;
    }
    // A group row may move between other group rows, but not onto one, which would nest a group
    // under another.
    if (!targetParent && !movedParent && dropIndicatorPosition() != QAbstractItemView::OnItem) {
        QTreeWidget::dropEvent(event);
        return;
    }
    // Any other move, such as a measurement into another group or to the top level, is refused, so
    // each row stays in the group treeGroupForType chose.
    event->ignore();
}
