// Counts heap allocations and mutex locks made by the calling thread while a guard is armed.
// The test binary itself provides malloc, calloc, realloc, operator new and the pthread lock
// entry points; each forwards to the C library and counts only on an armed thread, so
// GoogleTest and the framework allocate and lock freely outside the guarded calls. Under
// AddressSanitizer, whose allocator must see every allocation and release, the sanitizer's
// allocation hook counts instead.

#include "RealtimeGuard.h"

#include <dlfcn.h>
#include <pthread.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WBM_ADDRESS_SANITIZER 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define WBM_ADDRESS_SANITIZER 1
#endif

#if WBM_ADDRESS_SANITIZER
#include <sanitizer/allocator_interface.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#if ! WBM_ADDRESS_SANITIZER
extern "C" void* __libc_malloc (size_t size);
extern "C" void* __libc_calloc (size_t count, size_t size);
extern "C" void* __libc_realloc (void* block, size_t size);
extern "C" void __libc_free (void* block);
#endif

namespace
{
// Zero-initialised thread-locals of the executable need no constructor, so reading one is
// safe even from the earliest allocations of the process.
thread_local bool armed = false;
std::atomic<int> allocationCount { 0 };
std::atomic<int> lockCount { 0 };

void noteAllocation() noexcept
{
    if (armed)
        allocationCount.fetch_add (1, std::memory_order_relaxed);
}

void noteLock() noexcept
{
    if (armed)
        lockCount.fetch_add (1, std::memory_order_relaxed);
}

// The C library's own entry point, looked up once; dlsym takes no lock that comes back here.
template <typename Function>
Function nextDefinition (std::atomic<Function>& cache, const char* name) noexcept
{
    auto function = cache.load (std::memory_order_acquire);
    if (function == nullptr)
    {
        function = reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
        cache.store (function, std::memory_order_release);
    }
    return function;
}

using MutexFunction = int (*) (pthread_mutex_t*);
using RwLockFunction = int (*) (pthread_rwlock_t*);
std::atomic<MutexFunction> realMutexLock { nullptr }, realMutexTryLock { nullptr };
std::atomic<RwLockFunction> realReadLock { nullptr }, realWriteLock { nullptr };

#if WBM_ADDRESS_SANITIZER
void onAllocation (const volatile void*, size_t)
{
    noteAllocation();
}
void onRelease (const volatile void*) {}
[[maybe_unused]] const auto hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onAllocation, onRelease);
#else
void* allocate (std::size_t size)
{
    noteAllocation();
    if (auto* block = __libc_malloc (size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    noteAllocation();
    void* block = nullptr;
    if (posix_memalign (&block, std::max (sizeof (void*), (std::size_t) alignment), size == 0 ? 1 : size) == 0)
        return block;
    throw std::bad_alloc();
}
#endif
} // namespace

extern "C"
{
#if ! WBM_ADDRESS_SANITIZER
    void* malloc (size_t size) noexcept
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size) noexcept
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* block, size_t size) noexcept
    {
        noteAllocation();
        return __libc_realloc (block, size);
    }
#endif

    int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
    {
        noteLock();
        return nextDefinition (realMutexLock, "pthread_mutex_lock") (mutex);
    }

    int pthread_mutex_trylock (pthread_mutex_t* mutex) noexcept
    {
        noteLock();
        return nextDefinition (realMutexTryLock, "pthread_mutex_trylock") (mutex);
    }

    int pthread_rwlock_rdlock (pthread_rwlock_t* lock) noexcept
    {
        noteLock();
        return nextDefinition (realReadLock, "pthread_rwlock_rdlock") (lock);
    }

    int pthread_rwlock_wrlock (pthread_rwlock_t* lock) noexcept
    {
        noteLock();
        return nextDefinition (realWriteLock, "pthread_rwlock_wrlock") (lock);
    }
}

#if ! WBM_ADDRESS_SANITIZER
void* operator new (std::size_t size)
{
    return allocate (size);
}
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void operator delete (void* block) noexcept { __libc_free (block); }
void operator delete[] (void* block) noexcept { __libc_free (block); }
void operator delete (void* block, std::size_t) noexcept { __libc_free (block); }
void operator delete[] (void* block, std::size_t) noexcept { __libc_free (block); }
void operator delete (void* block, std::align_val_t) noexcept { __libc_free (block); }
void operator delete[] (void* block, std::align_val_t) noexcept { __libc_free (block); }
void operator delete (void* block, std::size_t, std::align_val_t) noexcept { __libc_free (block); }
void operator delete[] (void* block, std::size_t, std::align_val_t) noexcept { __libc_free (block); }
#endif

namespace realtime_guard
{
void arm() noexcept
{
    allocationCount = 0;
    lockCount = 0;
    armed = true;
}

Counts disarm() noexcept
{
    armed = false;
    return { allocationCount.load(), lockCount.load() };
}
} // namespace realtime_guard
