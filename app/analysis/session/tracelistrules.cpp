/*
 * Holds the rules behind the trace list and its context menu. They classify trace types, name list
 * entries, format lengths and speeds, decide which menu entries a selection gets, and turn join
 * candidates into button texts and back. listedTraceName reads the store, and the other functions
 * work on plain values.
 */
#include "tracelistrules.h"

#include "abstracttrace.h"
#include "constants.h"
#include "displayunit.h"
#include "numberformat.h"
#include "tracestore.h"

#include <QFileInfo>

#include <cmath>
#include <limits>

bool isProfileTraceType(int type)
{
    return type == AT_PROFILE || type == AT_ADDITIONAL_TRACE;
}

bool isContourTraceType(int type)
{
    return type == AT_CONTOUR || type == AT_CONTOUR_PROFILE;
}

QString mainTraceEntryName(const QString& filePath)
{
    // completeBaseName keeps all but the last suffix, so "run.2.txt" gives "run.2".
    return QFileInfo(filePath).completeBaseName();
}

QString listedTraceName(const TraceStore& store, int id)
{
    const AbstractTrace* trace = store.trace(id);
    if (!trace)
        return {};
    const QString name = mainTraceEntryName(trace->getFilePath());
    int n = 1;
    // The count covers earlier main entries only, skipping additional traces and stored repeats,
    // up to the first key not below `id`. Two earlier entries named "a" make this one "a (3)".
    for (auto it = store.traces().cbegin(); it != store.traces().cend() && it.key() < id; ++it)
        if (it.value()->getType() != AT_ADDITIONAL_TRACE && !store.isRepeatOfStored(it.key()) &&
            mainTraceEntryName(it.value()->getFilePath()) == name)
            ++n;
    return n == 1 ? name : QStringLiteral("%1 (%2)").arg(name).arg(n);
}

QString additionalTraceEntryName(int childCount)
{
    // Zero existing children gives "Доп. трасса 1".
    return QStringLiteral("Доп. трасса ") + QString::number(childCount + 1);
}

int cutoffIndexOf(double cutoffUm)
{
    // The match is exact on doubles, so a cut-off that is not one of cutoffLengths gives −1.
    for (int i = 0; i < cutoffLengths.size(); ++i)
        if (cutoffLengths[i] == cutoffUm)
            return i;
    return -1;
}

QString speedText(double speedMmPerS)
{
    return QString::number(speedMmPerS, 'g', 6) + QStringLiteral(" мм/с");
}

double traceLengthOf(const QVector<QVector<double>>& raw)
{
    if (raw.isEmpty() || raw.first().isEmpty())
        return std::numeric_limits<double>::quiet_NaN();
    // Length is the span of the first column from its first to its last value. It is not the
    // range, so an x that runs backwards gives a negative length.
    return raw.first().last() - raw.first().first();
}

QString traceLengthText(double lengthUm, int axisUnit)
{
    if (!std::isfinite(lengthUm))
        return noValueText; // no points, as the parameters of such a trace
    const DisplayUnit unit = DisplayUnit::fromSetting(axisUnit);
    return fixedNumberText(lengthUm * unit.perMicrometre(), lengthDecimals(unit)) + unit.tickSuffix();
}

QVector<TraceMenuEntry> traceMenuEntries(const QList<int>& listedTypes)
{
    QVector<TraceMenuEntry> entries{TraceMenuEntry::Remove, TraceMenuEntry::ShowFile};
    // Join appears only for more than one listed trace and when none of them is a profile or
    // additional trace.
    bool joinable = listedTypes.size() > 1;
    for (int type : listedTypes)
        if (isProfileTraceType(type))
            joinable = false;
    if (joinable)
        entries.append(TraceMenuEntry::Join);
    return entries;
}

QString traceMenuEntryText(TraceMenuEntry entry)
{
    switch (entry) {
    case TraceMenuEntry::Remove:
        return QStringLiteral("Удалить трассу");
    case TraceMenuEntry::ShowFile:
        return QStringLiteral("Перейти к файлу трассы");
    case TraceMenuEntry::Join:
        return QStringLiteral("Соединить трассы");
    }
    return QString();
}

QList<int> joinCandidates(const QMap<int, int>& typesById, int leftId)
{
    QList<int> ids;
    for (auto it = typesById.cbegin(); it != typesById.cend(); ++it)
        if (it.key() != leftId && isContourTraceType(it.value()))
            ids.append(it.key());
    return ids;
}

QString joinCandidateText(int id)
{
    // The shown number is one above the id, and joinCandidateId undoes this.
    return QStringLiteral("Трасса ") + QString::number(id + 1);
}

bool joinCandidateId(const QString& text, int* id)
{
    QString digits = text;
    // A desktop style may have put a keyboard accelerator into the button's text.
    digits.remove(QLatin1Char('&'));
    // Example: "Тр&асса 3" becomes "3" and yields id 2. Text that is not a number after removal is
    // refused, and `id` may be null when only the check is wanted.
    digits.remove(QStringLiteral("Трасса "), Qt::CaseSensitive);
    bool ok = false;
    const int shown = digits.toInt(&ok, 10);
    if (!ok)
        return false;
    if (id)
        *id = shown - 1;
    return true;
}
