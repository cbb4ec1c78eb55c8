#pragma once

#include <atomic>
#include <mutex>
#include <thread>

// The non-recursive lock of one trace. It also remembers which thread holds it, so that an
// operation can tell whether its caller already holds the trace's lock through a view.
class TraceMutex
{
public:
    TraceMutex() = default;
    TraceMutex(const TraceMutex&) = delete;
    TraceMutex& operator=(const TraceMutex&) = delete;

    void lock()
    {
        m_mutex.lock();
        m_owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }
    bool try_lock()
    {
        if (!m_mutex.try_lock())
            return false;
        m_owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
        return true;
    }
    void unlock()
    {
        m_owner.store(std::thread::id(), std::memory_order_relaxed);
        m_mutex.unlock();
    }

    // True when the calling thread holds the lock. Only the holder can see its own id here,
    // so the relaxed load is exact for this question.
    bool isHeldByCurrentThread() const
    {
        return m_owner.load(std::memory_order_relaxed) == std::this_thread::get_id();
    }

private:
    std::mutex m_mutex;
    std::atomic<std::thread::id> m_owner{};
};
