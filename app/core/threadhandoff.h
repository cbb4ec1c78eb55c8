#pragma once

// ThreadSanitizer does not see the ordering the distribution's Qt library gives (its QMutex waits
// on a futex inside the uninstrumented library): work handed to a task on Qt's thread pool, the
// end of a task learnt through QFuture, a QMutex held. Where such a hand-off carries the
// project's own data, the giving thread calls `give(key)` after its last write and the taking
// thread `take(key)` before its first read, with the same key: the address of the object handed
// over, never one key for the whole process (that would order unrelated threads and hide their
// races). Both do nothing in other builds.
//
// A task for Qt's thread pool is started with `ThreadHandOff::run` (a QFuture, as
// QtConcurrent::run) or `ThreadHandOff::start` (as QThreadPool::start): QtConcurrent::run builds
// the task (the functor and its captures) and queues it in one call, so no announcement made
// before it covers the captures and none made after it comes surely before the pool thread
// reads them. These build the task, announce it, and only then queue it; the pool thread takes
// it before it reads the first capture. What the task hands back at its end is announced by the
// task and taken by whoever learns of the end (its QFutureWatcher's handler, a wait).
#include <QException>
#include <QFuture>
#include <QFutureInterface>
#include <QRunnable>
#include <QThreadPool>

#include <utility>

#if defined(__SANITIZE_THREAD__)
#define ZN_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZN_TSAN 1
#endif
#endif

#ifdef ZN_TSAN
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace ThreadHandOff
{

#ifdef ZN_TSAN
inline void give(const void* key)
{
    __tsan_release(const_cast<void*>(key));
}
inline void take(const void* key)
{
    __tsan_acquire(const_cast<void*>(key));
}
#else
inline void give(const void*) {}
inline void take(const void*) {}
#endif

namespace Detail
{

template <typename Functor> class Task : public QRunnable
{
public:
    explicit Task(Functor f) : m_functor(std::move(f)) {}
    void run() override
    {
        take(this);
        m_functor();
    }

private:
    Functor m_functor;
};

// As QtConcurrent's task: a cancelled future skips the functor, an exception is kept for the
// future's waiters.
template <typename Functor> class FutureTask : public QFutureInterface<void>, public QRunnable
{
public:
    explicit FutureTask(Functor f) : m_functor(std::move(f)) {}

    QFuture<void> start(QThreadPool* pool)
    {
        setThreadPool(pool);
        setRunnable(this);
        reportStarted();
        QFuture<void> future = this->future();
        give(this);
        pool->start(this);
        return future;
    }

    void run() override
    {
        take(this);
        if (isCanceled()) {
            reportFinished();
            return;
        }
        try {
            m_functor();
        } catch (QException& e) {
            reportException(e);
        } catch (...) {
            reportException(QUnhandledException());
        }
        reportFinished();
    }

private:
    Functor m_functor;
};

struct GiveOnReturn {
    const void* key;
    ~GiveOnReturn() { give(key); }
};

// A functor that announces itself wherever it is built, takes itself before it runs or is
// destroyed and announces itself again after each run: see announced().
template <typename Functor> class Announced
{
public:
    explicit Announced(Functor f) : m_functor(std::move(f)) { give(this); }
    Announced(Announced&& other) : m_functor(std::move(other.m_functor)) { give(this); }
    Announced(const Announced& other) : m_functor(other.m_functor) { give(this); }
    Announced& operator=(const Announced&) = delete;
    ~Announced() { take(this); }

    // Callable with what the functor takes, so that Qt counts the signal's arguments it uses.
    // What a call did to the captures is announced when it returns: the next call, or the
    // destruction once the connection is cut, may come on another thread, which Qt orders after
    // this call only through its own reference count of the slot object.
    template <typename... Args>
    auto operator()(Args&&... args) -> decltype(std::declval<Functor&>()(std::forward<Args>(args)...))
    {
        take(this);
        const GiveOnReturn handedOn{this};
        return m_functor(std::forward<Args>(args)...);
    }

private:
    Functor m_functor;
};

} // namespace Detail

// Wraps a functor that Qt keeps and calls on another thread than the one that built it: a lambda
// connected to a signal emitted on another thread, or one queued with QMetaObject::invokeMethod
// from a task. Qt moves it into its slot object and hands that over under its own locks; the
// wrapper announces itself once it is built there, takes itself before its captures are read
// (a call) or destroyed (the connection cut on another thread), and announces what a call did
// when it returns.
template <typename Functor> Detail::Announced<Functor> announced(Functor functor)
{
    return Detail::Announced<Functor>(std::move(functor));
}

// Runs `functor` on `pool`; the returned future ends with it.
template <typename Functor> QFuture<void> run(QThreadPool* pool, Functor functor)
{
    return (new Detail::FutureTask<Functor>(std::move(functor)))->start(pool);
}

// Starts `functor` on `pool`, which deletes the task when it has run.
template <typename Functor> void start(QThreadPool* pool, Functor functor)
{
    auto* task = new Detail::Task<Functor>(std::move(functor));
    give(task);
    pool->start(task);
}

} // namespace ThreadHandOff
