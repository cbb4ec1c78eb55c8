#pragma once

// The folder of a benchmark's files: with ZN_BENCH_KEEP_FILES set it stays (named in the log), so
// that other readers can be timed on the same bytes.

#include <QTemporaryDir>

#include <cstdio>

inline QTemporaryDir& benchScratch()
{
    static QTemporaryDir dir;
    static const bool keep = [] {
        if (qEnvironmentVariableIsEmpty("ZN_BENCH_KEEP_FILES"))
            return false;
        dir.setAutoRemove(false);
        std::fprintf(stderr, "files kept in %s\n", qPrintable(dir.path()));
        return true;
    }();
    (void)keep;
    return dir;
}
