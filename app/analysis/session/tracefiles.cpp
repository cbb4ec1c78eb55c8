#include "tracefiles.h"

#include <QFileInfo>

#include <algorithm>

TraceFiles::Print TraceFiles::printOf(const TraceData& raw)
{
    Print print;
    for (const QVector<double>& column : raw)
        print.rows = std::max(print.rows, int(column.size()));
    print.hash = columnsHash(raw);
    return print;
}

TraceFiles::SectionPrints TraceFiles::printsOf(const TraceFileImage& image)
{
    SectionPrints prints;
    prints.reserve(image.sections.size());
    for (const TraceFileImage::Section& s : image.sections)
        prints.append(printOf(s.raw));
    return prints;
}

QString TraceFiles::key(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

void TraceFiles::remember(const QString& path, const TraceFileImage& image, const FileFacts& disk,
                          const SectionPrints* prints)
{
    const SectionPrints p = prints ? *prints : printsOf(image);
    Known k;
    for (int i = 0; i < image.sections.size(); ++i) {
        const TraceFileImage::Section& s = image.sections.at(i);
        const Print print = p.value(i);
        k.prints.insert(s.traceId, print);
        k.order.append(print);
        k.headers.insert(s.traceId, qHash(s.header));
        k.headerOrder.append(qHash(s.header));
    }
    k.disk = disk;
    k.seen = m_files.value(key(path)).seen;
    if (!image.sections.isEmpty()) {
        k.seen.insert(image.sections.first().traceId, {k.order, k.headerOrder});
        k.lastEntry = image.sections.first().traceId;
    }
    m_files.insert(key(path), k);
}

void TraceFiles::setDisk(const QString& path, const FileFacts& disk)
{
    const auto it = m_files.find(key(path));
    if (it != m_files.end())
        it->disk = disk;
}

void TraceFiles::restore(const QString& path, const Known& known)
{
    if (known.prints.isEmpty())
        m_files.remove(key(path));
    else
        m_files.insert(key(path), known);
}

namespace
{

// Whether an image whose sections have `prints` writes the sections of `order` (in file order)
// with the same points; new sections may follow. A section being dropped cannot be matched by
// order.
bool samePointsInOrder(const QVector<TraceFiles::Print>& order, const TraceFiles::SectionPrints& prints,
                       const QSet<int>& dropping)
{
    bool same = dropping.isEmpty() && prints.size() >= order.size();
    for (int i = 0; same && i < order.size(); ++i)
        same = order.at(i) == prints.at(i);
    return same;
}

// Whether `image` (its sections' prints `imagePrints`) writes every section of `known` (by trace
// id) with the same points, the sections of `dropping` aside.
bool samePointsById(const TraceFiles::Prints& known, const TraceFileImage& image,
                    const TraceFiles::SectionPrints& imagePrints, const QSet<int>& dropping)
{
    QSet<int> written;
    for (int i = 0; i < image.sections.size(); ++i) {
        const int id = image.sections.at(i).traceId;
        written.insert(id);
        const auto was = known.constFind(id);
        if (was != known.constEnd() && *was != imagePrints.at(i))
            return false;
    }
    for (auto was = known.constBegin(); was != known.constEnd(); ++was)
        if (!written.contains(was.key()) && !dropping.contains(was.key()))
            return false;
    return true;
}

} // namespace

bool TraceFiles::keepsKnownPoints(const QString& path, const TraceFileImage& image, const QSet<int>& dropping,
                                  const SectionPrints* prints) const
{
    const auto found = m_files.constFind(key(path));
    if (found == m_files.constEnd() || found->prints.isEmpty())
        return false;
    if (image.sections.isEmpty())
        return true;
    const SectionPrints p = prints ? *prints : printsOf(image);
    const int first = image.sections.first().traceId;
    if (found->prints.contains(first))
        return samePointsById(found->prints, image, p, dropping);
    const auto mine = found->seen.constFind(first);
    return mine != found->seen.constEnd() && samePointsInOrder(mine->order, p, dropping);
}

TraceFiles::Change TraceFiles::change(const QString& path, const TraceFileImage& image,
                                      const QSet<int>& dropping, const SectionPrints* prints) const
{
    if (!QFileInfo::exists(path))
        return Change::NewFile;
    const auto found = m_files.constFind(key(path));
    if (found == m_files.constEnd() || found->prints.isEmpty())
        return Change::UnknownFile;
    // The file itself first: another program may have changed it, and its reader may have left
    // lines unread that no image holds.
    if (found->disk.known()) {
        if (!FileBytes::stillHolds(path, found->disk))
            return Change::ChangedOutside;
        if (found->disk.unreadContent)
            return Change::DropsContent;
    }
    const SectionPrints p = prints ? *prints : printsOf(image);
    if (!image.sections.isEmpty() && !found->prints.contains(image.sections.first().traceId)) {
        // Another entry of the same file read or wrote it last. When the file no longer holds
        // what this entry knew of it last (points or headers: a cut-off written there), the
        // other entry changed it, whatever this write holds.
        const auto mine = found->seen.constFind(image.sections.first().traceId);
        if (mine != found->seen.constEnd() && *mine != Known::Seen{found->order, found->headerOrder})
            return Change::ChangedByOther;
        // Otherwise the sections are compared in file order.
        return samePointsInOrder(found->order, p, dropping) ? Change::SamePoints : Change::PointsChange;
    }
    return samePointsById(found->prints, image, p, dropping) ? Change::SamePoints : Change::PointsChange;
}

bool TraceFiles::holds(const QString& path, const TraceFileImage& image, bool headers,
                       const SectionPrints* prints) const
{
    if (!QFileInfo::exists(path))
        return false;
    const auto found = m_files.constFind(key(path));
    if (found == m_files.constEnd() || found->prints.isEmpty())
        return false;
    if (image.sections.isEmpty())
        return true;
    const SectionPrints p = prints ? *prints : printsOf(image);
    if (!found->prints.contains(image.sections.first().traceId)) {
        // Known through another entry of the same file: section by section in file order.
        if (image.sections.size() != found->order.size())
            return false;
        for (int i = 0; i < image.sections.size(); ++i)
            if (found->order.at(i) != p.value(i) ||
                (headers && found->headerOrder.value(i) != qHash(image.sections.at(i).header)))
                return false;
        return true;
    }
    for (int i = 0; i < image.sections.size(); ++i) {
        const TraceFileImage::Section& s = image.sections.at(i);
        const auto print = found->prints.constFind(s.traceId);
        if (print == found->prints.constEnd() || *print != p.value(i) ||
            (headers && found->headers.value(s.traceId) != qHash(s.header)))
            return false;
    }
    return true;
}
