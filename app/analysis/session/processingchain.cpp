/*
 * Provides the profile window's file naming and path rules, the check for handing traces over to
 * measurement, and the min/max thinning used to preview a trace while it is being read. The
 * file-name functions build on one another: the full path joins the folder with the suggested name
 * and adds ".txt". All of these functions hold no state of their own.
 */
#include "processingchain.h"

#include "constants.h"

#include <QDir>

#include <algorithm>

double cutoffForIndex(int index)
{
    // An index outside the table yields 0.0 instead of failing.
    return cutoffLengths.value(index, 0.0);
}

QString automaticTraceFolder(const QString& baseDir)
{
    return baseDir + QStringLiteral("/Профили");
}

QString suggestedTraceFileName(const QString& baseName, const QDateTime& when)
{
    QString base = baseName;
    // Both slash kinds are replaced, so "A/B\C" becomes "A_B_C" and the name stays inside the
    // folder.
    base.replace(QLatin1Char('/'), QLatin1Char('_'));
    base.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return base + when.toString(QStringLiteral("_yyyy_MM_dd_HH_mm_ss"));
}

QString automaticTraceFilePath(const QString& baseDir, const QString& baseName, const QDateTime& when)
{
    return QStringLiteral("%1/%2.txt")
        .arg(automaticTraceFolder(baseDir), suggestedTraceFileName(baseName, when));
}

QString traceSavePath(const QString& chosen)
{
    // Case-insensitive, so "part.TXT" is left as it is.
    if (chosen.isEmpty() || chosen.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
        return chosen;
    return chosen + QStringLiteral(".txt");
}

QString traceSaveFilter()
{
    return QStringLiteral("Text files (*.txt)");
}

QString traceSaveCaption(const QString& filePath)
{
    return QDir::toNativeSeparators(filePath);
}

HandOver checkHandOver(int traceCount, const QVector<int>& visibleTypes)
{
    if (traceCount <= 0)
        return HandOver::NoTrace;
    if (visibleTypes.isEmpty())
        return HandOver::NoneVisible;
    // Every type is compared with the first: {2, 2, 3} gives MixedTypes.
    for (int t : visibleTypes)
        if (t != visibleTypes.first())
            return HandOver::MixedTypes;
    return HandOver::Ok;
}

void readPreview(const QVector<double>& keys, const QVector<double>& values, int maxPoints,
                 QVector<double>& outKeys, QVector<double>& outValues)
{
    const int n = std::min(keys.size(), values.size());
    outKeys.clear();
    outValues.clear();
    // With fewer than two points allowed, `runs` would be 0, so everything is returned unthinned.
    if (n <= maxPoints || maxPoints < 2) {
        outKeys = keys.mid(0, n);
        outValues = values.mid(0, n);
        return;
    }
    // An odd limit rounds down: maxPoints = 5 gives 2 runs and at most 4 points.
    const int runs = maxPoints / 2;
    outKeys.reserve(2 * runs);
    outValues.reserve(2 * runs);
    for (int r = 0; r < runs; ++r) {
        // The product is taken in 64 bits because n·r can overflow int for long traces. For n = 10
        // and 3 runs the bounds are 0, 3, 6 and 10.
        const int from = int(qint64(n) * r / runs);
        const int to = int(qint64(n) * (r + 1) / runs);
        if (from >= to)
            continue;
        int lo = from, hi = from;
        for (int i = from + 1; i < to; ++i) {
            if (values[i] < values[lo])
                lo = i;
            if (values[i] > values[hi])
                hi = i;
        }
        // The lowest and highest points are output in index order, so the preview keys never go
        // backwards.
        const int first = std::min(lo, hi), second = std::max(lo, hi);
        outKeys << keys[first];
        outValues << values[first];
        // In a flat run, lo and hi stay on the same point, which is written only once.
        if (second != first) {
            outKeys << keys[second];
            outValues << values[second];
        }
    }
}
