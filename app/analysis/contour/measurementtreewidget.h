#pragma once

#include "emeasurements.h"
#include "measurementexport.h"

#include <QMetaType>
#include <QTreeWidget>

#include <functional>
#include <vector>

class Measurement;
class QMenu;

Q_DECLARE_METATYPE(E_MEASUREMENTS)

// The results of one contour window: six fixed group rows, one row per measurement with its
// name and value text (id, type and value as user data), a mean per group, a context menu that
// deletes rows or, on a line with equidistants, asks for an equidistant line, and an export for
// the report.
class MeasurementTreeWidget : public QTreeWidget
{
    Q_OBJECT

public:
    // Column 0 of a measurement row holds the measurement's type in this role.
    static constexpr int TypeRole = Qt::UserRole + 1;

    explicit MeasurementTreeWidget(QWidget* parent = nullptr);

    // Creates the row of `m` under the group of its type and returns it.
    QTreeWidgetItem* insertMeasurement(Measurement* m);
    // Column 1 of `row` takes the measurement's value text and value.
    void updateMeasurement(QTreeWidgetItem* row, Measurement* m);
    // Recomputes the mean text of every group row (none with the calibration layout).
    void updateGroupSummaries();
    // One record per top-level row in the current order.
    std::vector<MeasurementGroup> exportGroups() const;
    // The two read-only columns "ИЗМЕРЕНИЕ" / "ЗНАЧЕНИЕ" of a calibration window.
    void setCalibrationLayout(bool on);
    bool isCalibrationLayout() const { return calibrationLayout; }

    // The context menu of `row` (null for no row), its actions wired; the caller owns it.
    QMenu* buildContextMenu(QTreeWidgetItem* row);
    bool isGroupRow(const QTreeWidgetItem* row) const;

    // Asks the operator for the distance of an equidistant line; false when cancelled.
    // Tests replace it.
    using DistanceQuestion = std::function<bool(QWidget* parent, double* distance)>;
    static DistanceQuestion askEquidistantDistance;

    QTreeWidgetItem* lengthsGroup = nullptr;
    QTreeWidgetItem* deviationsGroup = nullptr;
    QTreeWidgetItem* anglesGroup = nullptr;
    QTreeWidgetItem* radiiGroup = nullptr;
    QTreeWidgetItem* roughnessGroup = nullptr;
    QTreeWidgetItem* extraGeometryGroup = nullptr;

signals:
    void deleteMeasurement(int index);
    void equidistant(int index, E_MEASUREMENTS type, double distance);

protected:
    void dropEvent(QDropEvent* event) override;

private slots:
    void showContextMenu(const QPoint& pos);

private:
    QTreeWidgetItem* makeGroupRow(int group);
    QTreeWidgetItem* groupRow(int group) const;

    bool calibrationLayout = false;
};
