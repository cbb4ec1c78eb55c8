#pragma once

#include "sessionparts.h"

#include <QString>

// The operator's saves of the profile window's traces, through the file gate (which asks before
// replacing a file and tells a failed write). Part of the profile session; GUI thread only.
class TraceSaving
{
public:
    explicit TraceSaving(SessionParts parts) : m_parts(parts) {}

    // Saves the main trace `id` (with its repeats) to `path`.
    void save(int id, const QString& path);
    // Each main trace in turn gets a save dialog and is saved where the operator chose; without
    // any trace the operator is told. A failed write before is told before the next dialog opens.
    void saveAll();

private:
    SessionParts m_parts;
};
