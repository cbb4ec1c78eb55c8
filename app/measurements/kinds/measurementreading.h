#pragma once

#include <QString>

#include <limits>

// The current value of a measurement as each view shows it: the tree row, its group's mean,
// the status bar and the report read this one record, never a copy of their own.
struct MeasurementReading {
    // A result exists; otherwise the text is "неизвестно" (or empty for a family without a
    // numeric value) and the number is NaN.
    bool known = false;
    double number = std::numeric_limits<double>::quiet_NaN();
    QString text;
    // The kind of quantity with its unit ("height мм", "Ra мкм"): only readings with the same
    // non-empty key are averaged together; empty for a value that has no mean.
    QString quantity;
};

// The kind of quantity a measurement of `type` (its Measurement::type) gives: "height"
// (vertical distance, mean height), "length" (horizontal and direct distance), "diameter",
// "angle-to-vertical", "angle-to-horizontal", "included-angle" (three kinds: an angle to an axis
// is not averaged with the angle between two lines), "radius", "deviation", "Ra", "Rz"; empty
// for every other type (extra geometry, levelling, codes outside the table). No kind holds a blank.
QString quantityKind(int type);

// The key two readings must share to be averaged: kind and unit; empty when either is empty.
QString quantityKey(int type, const QString& unit);
// The unit of a quantity key ("мм" of "height мм", "dms" of "included-angle dms"); empty for
// an empty key.
QString quantityUnit(const QString& key);
