#pragma once

#include <QList>
#include <QMap>
#include <QObject>

#include <functional>
#include <vector>

class Measurement;
class MeasurementTreeWidget;
class MeasurementsManager;
class QShortcut;
class QTreeWidgetItem;
class QWidget;

// The measurement tree's side of one contour window: the row of every measurement the manager
// reports, by id; a row added or updated from the measurement's current reading and the group
// values refreshed with it; a row removed with its measurement; the highlight of the selected
// row's measurement; the Delete key of the selected row; the report designations on the labels
// and the rows.
class MeasurementRows : public QObject
{
    Q_OBJECT

public:
    // `window` owns the Delete-key shortcuts.
    MeasurementRows(MeasurementTreeWidget* tree, MeasurementsManager* manager, QWidget* window);

    // Adds the row of `m` or updates it from its current reading, then the group values.
    void update(Measurement* m);
    // The manager deletes the measurement `id`; its row goes; replot and group values. A row
    // that was selected leaves no row selected behind it (nor current).
    void remove(int id);
    // The selected row's measurement highlighted, every other finished one not.
    void highlightSelected();
    // One Delete-key shortcut for the selected row (none without a selection).
    void bindDeleteKey();
    // Designations on (numbered rows, labels "L_1" …) or off (names; every measurement measured
    // again through MeasurementsManager::refreshAll, so the labels show their values, unless
    // `refresh` is false: the caller refreshes them in steps of its own), large labels on or
    // off; groups without a letter keep their texts.
    void applyReportLabels(bool on, bool refresh = true);
    // The same changes one row at a time, in order (the labels placed again at the layout after
    // each, when the caller lays the plot out between them), each with its measurement's id;
    // the measurements are not measured again. A row or measurement gone meanwhile is passed over.
    struct LabelChange {
        int id;
        std::function<void()> apply;
    };
    std::vector<LabelChange> reportLabelChanges(bool on);

    QTreeWidgetItem* rowOf(int id) const { return rows.value(id, nullptr); }

private:
    MeasurementTreeWidget* tree;
    MeasurementsManager* manager;
    QWidget* window;
    QMap<int, QTreeWidgetItem*> rows;
    QList<QShortcut*> deleteShortcuts;
};
