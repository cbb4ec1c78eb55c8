#pragma once

#include <QMap>
#include <QStringList>

// The shown and hidden profile-parameter lists as the parameter dialog writes them back.
struct ParamLists {
    QStringList enabled;
    QStringList disabled;
};

// The names held under the keys 0 … count − 1 of a parameter map, in key order (a missing
// key gives an empty name).
QStringList paramNamesInOrder(const QMap<int, QString>& params, int count);
// Makes the two lists hold every one of the 41 parameter names exactly once: a name seen
// again (a drag that copied instead of moving) is dropped, unknown and empty names are
// dropped, and a name in neither list (a drag that lost it) is appended to the hidden list in
// the table's order. The shown list keeps its order.
ParamLists completeParamLists(const QStringList& enabled, const QStringList& disabled);
// A map from position 0, 1, … to name.
QMap<int, QString> paramMapFromList(const QStringList& names);
