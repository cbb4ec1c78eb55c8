#pragma once

#include "filebytes.h"
#include "tracefilewriter.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>

// What each trace file holds as far as this window knows: for every file read or written, a
// fingerprint of the raw points of each trace section in it, by trace id, and the facts of the
// file itself (its size, time and a fingerprint of its bytes as read or written, and whether it
// holds lines its reader left unread). Before a file is written the points about to be written
// are compared with these and the file on disk with its facts, so a write that would replace or
// drop anything the file holds is known before it happens. A file opened twice is known as the
// entry that read or wrote it last: the other entry's sections are compared with it in file order,
// after what that entry knew of the file last (points and headers) was compared with what it holds.
// GUI thread only.
class TraceFiles
{
public:
    enum class Change {
        NewFile,        // no file at the path yet
        SamePoints,     // every section the file holds is written with the same points (new
                        // sections may be added, headers may change)
        PointsChange,   // some section the file holds would get other points, or be dropped
        UnknownFile,    // a file is there whose points this window never read or wrote
        ChangedOutside, // the file's bytes are no longer those read or written here
        DropsContent,   // the file holds lines its reader left unread; a rewrite drops them
        ChangedByOther, // another entry of the window (the same file opened twice) wrote the
                        // file since this one read or wrote it: other points or another header
                        // (a cut-off) than this entry knew
    };

    struct Print {
        int rows = 0;
        uint hash = 0;
        bool operator==(const Print& o) const { return rows == o.rows && hash == o.hash; }
        bool operator!=(const Print& o) const { return !(*this == o); }
    };
    // The prints of an image's sections in order. Each call below that takes `prints` computes
    // them itself when given none; a caller making several calls for one image computes them once
    // (a print reads every point).
    using SectionPrints = QVector<Print>;
    static SectionPrints printsOf(const TraceFileImage& image);

    // The file at `path` holds `image` now, with the facts `disk` (unknown: a write of it is
    // under way, see setDisk).
    void remember(const QString& path, const TraceFileImage& image, const FileFacts& disk = {},
                  const SectionPrints* prints = nullptr);
    // The facts of the file at `path` once a write of it has ended.
    void setDisk(const QString& path, const FileFacts& disk);
    // What writing `image` to `path` does to the points there; the sections of `dropping`
    // may leave the file (a repeat being removed) without that counting as a change.
    Change change(const QString& path, const TraceFileImage& image, const QSet<int>& dropping = {},
                  const SectionPrints* prints = nullptr) const;
    // True when `image` holds the points of the file at `path` as the entry writing it (its first
    // section's trace) read or wrote them last, the sections of `dropping` aside: the write
    // changes none of that entry's points, whatever happened to the file since.
    bool keepsKnownPoints(const QString& path, const TraceFileImage& image, const QSet<int>& dropping = {},
                          const SectionPrints* prints = nullptr) const;
    // True when the file at `path` holds `image` as far as this window knows: every section with
    // its points and, with `headers`, its header (a profile trace's cut-off). False for a file not
    // there or never read or written here, and for a section it lacks (a repeat not joined to it).
    bool holds(const QString& path, const TraceFileImage& image, bool headers = true,
               const SectionPrints* prints = nullptr) const;

    using Prints = QHash<int, Print>;
    struct Known {
        Prints prints;
        FileFacts disk;
        QVector<Print> order;      // the sections' prints in file order
        QHash<int, uint> headers;  // a hash of each section's header lines, by trace id
        QVector<uint> headerOrder; // the same in file order
        // What an entry that read or wrote the file (by its main trace's id) knew of it last:
        // its sections' prints and header hashes in file order.
        struct Seen {
            QVector<Print> order;
            QVector<uint> headerOrder;
            bool operator==(const Seen& o) const { return order == o.order && headerOrder == o.headerOrder; }
            bool operator!=(const Seen& o) const { return !(*this == o); }
        };
        QHash<int, Seen> seen;
        int lastEntry = -1; // the main trace id of the entry that read or wrote it last
    };
    // What is known of the file at `path` (empty prints: nothing), and putting that back (a
    // write that failed left the file as it was).
    Known known(const QString& path) const { return m_files.value(key(path)); }
    void restore(const QString& path, const Known& known);

    static Print printOf(const TraceData& raw);
    static QString key(const QString& path);

private:
    QHash<QString, Known> m_files;
};
