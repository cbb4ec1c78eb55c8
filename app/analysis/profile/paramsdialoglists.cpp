/*
 * Converts between the settings' position-keyed parameter maps and ordered name lists. It also
 * normalises the shown and hidden lists against the table of profile parameter names.
 */
#include "paramsdialoglists.h"

#include "constants.h"

#include <QSet>

QStringList paramNamesInOrder(const QMap<int, QString>& params, int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(params.value(i));
    return names;
}

ParamLists completeParamLists(const QStringList& enabled, const QStringList& disabled)
{
    QSet<QString> known;
    for (const QString& n : profileParamNames)
        known.insert(n);
    QSet<QString> seen;
    // The seen set is shared by both calls, so a name in both lists stays only in the shown one.
    // For example, shown {A,B} and hidden {B,C} give shown {A,B} and hidden {C}, before any
    // missing names are appended.
    auto keep = [&](const QStringList& in, QStringList& out) {
        for (const QString& n : in) {
            if (!known.contains(n) || seen.contains(n))
                continue;
            seen.insert(n);
            out.append(n);
        }
    };
    ParamLists lists;
    keep(enabled, lists.enabled);
    keep(disabled, lists.disabled);
    // Names found in neither list are appended to the hidden list in the table's order.
    for (const QString& n : profileParamNames)
        if (!seen.contains(n)) {
            seen.insert(n);
            lists.disabled.append(n);
        }
    return lists;
}

QMap<int, QString> paramMapFromList(const QStringList& names)
{
    QMap<int, QString> map;
    for (int i = 0; i < names.size(); ++i)
        map.insert(i, names[i]);
    return map;
}
