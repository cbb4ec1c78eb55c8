#include "tracefiles.h"

#include "abstracttrace.h"
#include "profiletrace.h"

#include <QFileInfo>

#include <algorithm>

namespace
{

// The trace and its repeats: what its file holds.
QVector<AbstractTrace*> fileContents(AbstractTrace* trace)
{
    QVector<AbstractTrace*> out{trace};
    if (auto* p = dynamic_cast<ProfileTrace*>(trace))
        for (AbstractTrace* repeat : p->additionalTraces)
            if (repeat)
                out.append(repeat);
    return out;
}

} // namespace

TraceFiles::Print TraceFiles::printOf(AbstractTrace* trace)
{
    Print print;
    TraceDataView raw = trace->getRawData();
    uint seed = 0;
    for (const QVector<double>& column : *raw) {
        print.rows = std::max(print.rows, int(column.size()));
        seed = qHashBits(column.constData(), size_t(column.size()) * sizeof(double), seed);
    }
    print.hash = seed;
    return print;
}

bool TraceFiles::samePoints(AbstractTrace* trace) const
{
    auto it = m_prints.constFind(trace->id);
    return it != m_prints.constEnd() && *it == printOf(trace);
}

void TraceFiles::remember(AbstractTrace* trace)
{
    if (!trace)
        return;
    for (AbstractTrace* t : fileContents(trace))
        m_prints.insert(t->id, printOf(t));
}

bool TraceFiles::matchesFile(AbstractTrace* trace) const
{
    if (!trace)
        return true;
    const QString path = trace->getFilePath();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return true;
    for (AbstractTrace* t : fileContents(trace))
        if (!samePoints(t))
            return false;
    return true;
}
