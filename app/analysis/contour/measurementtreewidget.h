#pragma once

#include "emeasurements.h"
#include "measurementexport.h"
#include "measurementtreegroups.h"

#include <QMetaType>
#include <QTreeWidget>

#include <functional>
#include <vector>

class Measurement;
class QMenu;

Q_DECLARE_METATYPE(E_MEASUREMENTS)

// The question before "Очистить" empties a group: "Удалить из группы «УГЛЫ» 3 измерения?".
QString clearGroupQuestion(const QString& group, int count);

// The results of one contour window: six fixed group rows, one row per measurement with its
// name and value text (id, type and value as user data), a mean per group, a context menu that
// deletes rows or, on a line with equidistants, asks for an equidistant line, and an export for
// the report.
class MeasurementTreeWidget : public QTreeWidget
{
    Q_OBJECT

public:
    // Column 0 of a measurement row holds the measurement's type in this role; column 0 of a
    // group row its TreeGroup.
    static constexpr int TypeRole = Qt::UserRole + 1;
    static constexpr int GroupRole = Qt::UserRole + 2;
    // Column 1 of a measurement row: whether its value is known, and its kind and unit
    // (MeasurementReading::quantity), beside the value itself in the user role (NaN when not known).
    static constexpr int KnownRole = Qt::UserRole + 3;
    static constexpr int QuantityRole = Qt::UserRole + 4;
    // Column 0 of a measurement row: the measurement's name as last shown (the report mode
    // puts its number before it in the text).
    static constexpr int NameRole = Qt::UserRole + 5;

    explicit MeasurementTreeWidget(QWidget* parent = nullptr);

    // Creates the row of `m` under the group of its type and returns it.
    QTreeWidgetItem* insertMeasurement(Measurement* m);
    // Column 1 of `row` takes the measurement's current reading (Measurement::reading); column
    // 0 its name when that changed (a deviation naming the drawing it took), after the number
    // the report mode gave it.
    void updateMeasurement(QTreeWidgetItem* row, Measurement* m);
    // Recomputes the value of every group row (none with the calibration layout): the mean of
    // the known values when they are of one kind and unit (groupMeanText), else nothing.
    void updateGroupSummaries();
    // The group of a top-level row (lengths for any other row).
    TreeGroup groupOf(const QTreeWidgetItem* groupRow) const;
    // One record per top-level row in the current order, with the group's report key and letter.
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
    // Asked before "Очистить" removes the `count` rows of the group titled `group`: true lets
    // them go. Tests replace it.
    using ClearQuestion = std::function<bool(QWidget* parent, const QString& group, int count)>;
    static ClearQuestion askClearGroup;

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
    // A new font or style: the value column fitted again.
    void changeEvent(QEvent* event) override;

private slots:
    void showContextMenu(const QPoint& pos);

private:
    // The name column takes the width the values leave (see the .cpp).
    void sizeColumns();
    // Sets column 1 of `row` to `text`, the value column widened when the text does not fit, and
    // fitted again to the widest value (later, once) when the widest one became narrower.
    void setValueText(QTreeWidgetItem* row, const QString& text);
    // The value column as wide as the widest value of any row, a closed group's too (and the
    // header's caption).
    void fitValueColumn();
    int valueWidth(QTreeWidgetItem* row) const;
    void fitValueColumnLater();
    QTreeWidgetItem* makeGroupRow(int group);
    QTreeWidgetItem* groupRow(int group) const;

    bool calibrationLayout = false;
    bool valueFitPending = false;
};
