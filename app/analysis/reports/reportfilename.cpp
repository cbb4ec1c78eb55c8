/*
 * Turns operator text into a report file name and path. It cleans the text character by character,
 * proposes a timestamped name and adds the .html suffix when it is missing.
 */
#include "reportfilename.h"

QString sanitizeFileName(const QString& name, const QString& fallback)
{
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
            refused.contains(c))
            out += QLatin1Char('_');
        else
            out += c;
    }
    // The loop repeats until no pair remains, so "..." ends as "_." and "...." as "__".
    while (out.contains(QLatin1String("..")))
        out.replace(QLatin1String(".."), QLatin1String("_"));
    // Dots and blanks are trimmed from both ends, so " .x. " gives "x". If nothing is left, the
    // fallback is returned.
    int start = 0;
    while (start < out.size() && (out.at(start) == QLatin1Char('.') || out.at(start).isSpace()))
        ++start;
    int end = out.size();
    while (end > start && (out.at(end - 1) == QLatin1Char('.') || out.at(end - 1).isSpace()))
        --end;
    out = out.mid(start, end - start);
    return out.isEmpty() ? fallback : out;
}

QString proposedReportName(const QString& base, const QDateTime& now)
{
    return sanitizeFileName(base) + now.toString(QStringLiteral("_yyyy_MM_dd_HH_mm_ss"));
}

QString reportOutputPath(const QString& chosen)
{
    const QString suffix = QStringLiteral(".html");
    return chosen.endsWith(suffix, Qt::CaseInsensitive) ? chosen : chosen + suffix;
}
