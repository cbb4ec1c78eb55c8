/*
 * Keeps, for each absolute file path, a fingerprint of every trace's raw columns as last read or
 * written. A planned write is classified against it: NewFile when no file exists, UnknownFile when
 * nothing is recorded, PointsChange when a trace's points differ or a recorded trace would be left
 * out, and SamePoints otherwise.
 */
#include "tracefiles.h"

#include <QFileInfo>

#include <algorithm>

TraceFiles::Print TraceFiles::printOf(const TraceData& raw)
{
    Print print;
    uint seed = 0;
    for (const QVector<double>& column : raw) {
        // rows is the longest column's size. The hash chains over the columns in order, so the
        // same values in another column give a different print.
        print.rows = std::max(print.rows, int(column.size()));
        seed = qHashBits(column.constData(), size_t(column.size()) * sizeof(double), seed);
    }
    print.hash = seed;
    return print;
}

QString TraceFiles::key(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

void TraceFiles::remember(const QString& path, const TraceFileImage& image)
{
    Prints prints;
    for (const TraceFileImage::Section& s : image.sections)
        prints.insert(s.traceId, printOf(s.raw));
    m_files.insert(key(path), prints);
}

void TraceFiles::restore(const QString& path, const Prints& prints)
{
    // An empty set means the path was unknown before, so it becomes unknown again.
    if (prints.isEmpty())
        m_files.remove(key(path));
    else
        m_files.insert(key(path), prints);
}

TraceFiles::Change TraceFiles::change(const QString& path, const TraceFileImage& image,
                                      const QSet<int>& dropping) const
{
    if (!QFileInfo::exists(path))
        return Change::NewFile;
    const auto it = m_files.constFind(key(path));
    if (it == m_files.constEnd() || it->isEmpty())
        return Change::UnknownFile;
    QSet<int> written;
    for (const TraceFileImage::Section& s : image.sections) {
        written.insert(s.traceId);
        const auto was = it->constFind(s.traceId);
        // A trace new to the file does not count as a change; only a recorded one with other
        // points does.
        if (was != it->constEnd() && *was != printOf(s.raw))
            return Change::PointsChange;
    }
    for (auto was = it->constBegin(); was != it->constEnd(); ++was)
        if (!written.contains(was.key()) && !dropping.contains(was.key()))
            return Change::PointsChange;
    return Change::SamePoints;
}
