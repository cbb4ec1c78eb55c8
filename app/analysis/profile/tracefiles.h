#pragma once

#include <QHash>
#include <QString>

class AbstractTrace;

// What each trace file holds as far as this window knows: for every trace read from or written
// to its file, a fingerprint of its raw points at that moment. Before a file is rewritten in
// passing (a cut-off change, a repeat's removal) the points about to be written are compared
// with the file's, so a cut trace never replaces its file's points without a question.
// GUI thread only.
class TraceFiles
{
public:
    // The points of `trace` and of a profile trace's repeats now equal those in its file.
    void remember(AbstractTrace* trace);
    void forget(int id) { m_prints.remove(id); }
    // True when writing `trace` (with its repeats) to its own file puts the points there that
    // the file holds already, or when there is no such file yet.
    bool matchesFile(AbstractTrace* trace) const;

private:
    struct Print {
        int rows = 0;
        uint hash = 0;
        bool operator==(const Print& o) const { return rows == o.rows && hash == o.hash; }
    };
    static Print printOf(AbstractTrace* trace);
    bool samePoints(AbstractTrace* trace) const;

    QHash<int, Print> m_prints;
};
