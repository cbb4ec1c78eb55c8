#pragma once

#include <atomic>

// What a long piece of work on a pool thread (a drawing read, a drawing fit) reports to the
// window's thread and what stops it: both sides read and write it at any time. `permille` grows
// from 0 to 1000 as the work goes on (the work's own estimate); a set `stop` ends the work at
// its next look at it, with whatever it leaves marked as stopped.
struct WorkControl {
    std::atomic<bool> stop{false};
    std::atomic<int> permille{0};

    bool stopped() const { return stop.load(std::memory_order_relaxed); }
    // Raises the progress to `value` (never lowers it: stages of a work may overlap).
    void advanceTo(int value)
    {
        int now = permille.load(std::memory_order_relaxed);
        while (value > now && !permille.compare_exchange_weak(now, value, std::memory_order_relaxed))
            ;
    }
};
