#pragma once

// ThreadSanitizer does not see the ordering the distribution's Qt library gives (its QMutex waits
// on a futex inside the uninstrumented library): work handed to a task on Qt's thread pool, the
// end of a task learnt through QFuture, a QMutex held. Where such a hand-off carries the
// project's own data, the giving thread calls `give(key)` after its last write and the taking
// thread `take(key)` before its first read, with the same key (the address of what is handed
// over), and ThreadSanitizer knows the order Qt gives. Both do nothing in other builds.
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

} // namespace ThreadHandOff
