#pragma once

#include <functional>

namespace Algos
{

// Runs body(begin, end) over [0, count) split into consecutive chunks of at least `grain`
// items, on the calling thread and a few workers kept for the whole process, and returns when
// every chunk is done. Each index is handled exactly once and by one call, so work that writes
// only its own indices gives the same result as a plain loop; a sum must not be split (add the
// per-index results afterwards, in order). A count up to `grain`, a call made from inside a
// body and a call while another thread's loop has the workers run on the calling thread alone
// (one thread never waits for another's loop). The caller works too: a worker that starts late
// finds the chunks already taken. On the application's thread (QCoreApplication's, the
// window's) the loop always runs alone, as body(0, count): that thread never waits for a worker
// that a loaded machine keeps from running.
void parallelFor(int count, int grain, const std::function<void(int begin, int end)>& body);

// Number of threads parallelFor may use (workers plus the caller), at least 1: the cores this
// process may run on (`taskset`, `nproc`) up to 8, or the environment's ZN_PARALLEL_THREADS (1 … 8) when set.
int parallelThreads();

} // namespace Algos
