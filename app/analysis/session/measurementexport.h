#pragma once

#include <string>
#include <vector>

class QTreeWidgetItem;

// One measurement row of the measurement tree as the report and the designation numbering
// read it: the row's texts in UTF-8 (`name` as shown, with the report mode's number; `title`
// the measurement's name alone), the row itself (not owned) and the measurement's id.
struct MeasurementRow {
    std::string name;
    std::string value;
    QTreeWidgetItem* item = nullptr;
    int id = 0;
    std::string title;
};

// One group row of the tree with its measurement rows in row order, the key of its list in the
// report data and the letter of its designations (both empty for a group the report leaves out).
struct MeasurementGroup {
    std::string title;
    std::string value;
    std::vector<MeasurementRow> rows;
    std::string reportKey;
    std::string letter;
};
