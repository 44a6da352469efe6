#include "AudioThreadProbe.h"

#if KESTROVA_AUDIO_THREAD_PROBE

#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);

    // The bounds of the host test binary's code, from the linker.
    extern char __executable_start;
    extern char etext;
}

namespace
{
// Plain zero-initialised thread-locals: reading them never allocates, even on a new thread.
thread_local bool armed = false;
thread_local bool insideProcessor = false;
thread_local const void* callbackLock = nullptr;
thread_local int callbackLockDepth = 0;
thread_local AudioThreadProbe::Counts threadCounts;

bool calledByHost (const void* caller) noexcept
{
    return caller >= &__executable_start && caller < &etext;
}

#define KESTROVA_CALLER __builtin_extract_return_addr (__builtin_return_address (0))

void noteAllocation (size_t size, const void* caller) noexcept
{
    if (!armed || calledByHost (caller))
        return;

    if (insideProcessor)
    {
        ++threadCounts.allocations;
        threadCounts.lastAllocationSize = (long)size;
    }
    else
    {
        ++threadCounts.wrapperAllocations;
    }
}

void noteLock (const volatile void* lockObject, const void* caller) noexcept
{
    if (!armed || calledByHost (caller))
        return;

    const auto* object = const_cast<const void*> (lockObject);
    if (insideProcessor)
    {
        ++threadCounts.locks;
        if (object == callbackLock)
            ++callbackLockDepth;
        return;
    }

    ++threadCounts.wrapperLocks;
    if (callbackLock == nullptr || callbackLock == object)
    {
        callbackLock = object;
        insideProcessor = true;
    }
}

void noteUnlock (const void* object) noexcept
{
    if (!armed || !insideProcessor || object != callbackLock)
        return;

    // The callback lock is recursive: the processor taking it again is released first.
    if (callbackLockDepth > 0)
    {
        --callbackLockDepth;
        return;
    }
    insideProcessor = false;
    ++threadCounts.processorCalls;
}

// The real function behind a replaced one, looked up on first use. The dynamic linker's lookup does
// not go through the public lock functions, so it cannot recurse into them.
template <typename Function> Function realFunction (Function& cache, const char* name) noexcept
{
    if (cache == nullptr)
        cache = reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
    return cache;
}

#define KESTROVA_FORWARD(name, object, ...)                                                                            \
    noteLock (object, KESTROVA_CALLER);                                                                                \
    static decltype (&name) real = nullptr;                                                                            \
    return realFunction (real, #name) (__VA_ARGS__)

void* allocate (size_t size)
{
    if (auto* p = __libc_malloc (size > 0 ? size : 1))
        return p;
    throw std::bad_alloc();
}
} // namespace

namespace AudioThreadProbe
{
bool isAvailable() noexcept
{
    return true;
}

Scope::Scope() noexcept
{
    threadCounts = {};
    insideProcessor = false;
    callbackLock = nullptr;
    callbackLockDepth = 0;
    armed = true;
}

Scope::~Scope()
{
    armed = false;
}

Counts Scope::counts() const noexcept
{
    return threadCounts;
}
} // namespace AudioThreadProbe

extern "C"
{
    void* malloc (size_t size)
    {
        noteAllocation (size, KESTROVA_CALLER);
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        noteAllocation (count * size, KESTROVA_CALLER);
        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, size_t size)
    {
        noteAllocation (size, KESTROVA_CALLER);
        return __libc_realloc (pointer, size);
    }

    void* memalign (size_t alignment, size_t size)
    {
        noteAllocation (size, KESTROVA_CALLER);
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        noteAllocation (size, KESTROVA_CALLER);
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        noteAllocation (size, KESTROVA_CALLER);
        *result = __libc_memalign (alignment, size);
        return *result != nullptr ? 0 : ENOMEM;
    }

    void free (void* pointer)
    {
        __libc_free (pointer);
    }

    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        KESTROVA_FORWARD (pthread_mutex_lock, mutex, mutex);
    }

    int pthread_mutex_unlock (pthread_mutex_t* mutex)
    {
        static decltype (&pthread_mutex_unlock) real = nullptr;
        const auto result = realFunction (real, "pthread_mutex_unlock") (mutex);
        noteUnlock (mutex);
        return result;
    }

    int pthread_mutex_trylock (pthread_mutex_t* mutex)
    {
        KESTROVA_FORWARD (pthread_mutex_trylock, mutex, mutex);
    }

    int pthread_mutex_timedlock (pthread_mutex_t* mutex, const struct timespec* until)
    {
        KESTROVA_FORWARD (pthread_mutex_timedlock, mutex, mutex, until);
    }

    int pthread_rwlock_rdlock (pthread_rwlock_t* lock)
    {
        KESTROVA_FORWARD (pthread_rwlock_rdlock, lock, lock);
    }

    int pthread_rwlock_wrlock (pthread_rwlock_t* lock)
    {
        KESTROVA_FORWARD (pthread_rwlock_wrlock, lock, lock);
    }

    int pthread_rwlock_tryrdlock (pthread_rwlock_t* lock)
    {
        KESTROVA_FORWARD (pthread_rwlock_tryrdlock, lock, lock);
    }

    int pthread_rwlock_trywrlock (pthread_rwlock_t* lock)
    {
        KESTROVA_FORWARD (pthread_rwlock_trywrlock, lock, lock);
    }

    int pthread_cond_wait (pthread_cond_t* condition, pthread_mutex_t* mutex)
    {
        KESTROVA_FORWARD (pthread_cond_wait, condition, condition, mutex);
    }

    int pthread_cond_timedwait (pthread_cond_t* condition, pthread_mutex_t* mutex, const struct timespec* until)
    {
        KESTROVA_FORWARD (pthread_cond_timedwait, condition, condition, mutex, until);
    }

    int pthread_spin_lock (pthread_spinlock_t* lock)
    {
        KESTROVA_FORWARD (pthread_spin_lock, lock, lock);
    }

    int sem_wait (sem_t* semaphore)
    {
        KESTROVA_FORWARD (sem_wait, semaphore, semaphore);
    }

    int sem_timedwait (sem_t* semaphore, const struct timespec* until)
    {
        KESTROVA_FORWARD (sem_timedwait, semaphore, semaphore, until);
    }
}

void* operator new (std::size_t size)
{
    noteAllocation (size, KESTROVA_CALLER);
    return allocate (size);
}

void* operator new[] (std::size_t size)
{
    noteAllocation (size, KESTROVA_CALLER);
    return allocate (size);
}

void operator delete (void* pointer) noexcept
{
    __libc_free (pointer);
}

void operator delete[] (void* pointer) noexcept
{
    __libc_free (pointer);
}

void operator delete (void* pointer, std::size_t) noexcept
{
    __libc_free (pointer);
}

void operator delete[] (void* pointer, std::size_t) noexcept
{
    __libc_free (pointer);
}

#else

namespace AudioThreadProbe
{
bool isAvailable() noexcept
{
    return false;
}

Scope::Scope() noexcept = default;
Scope::~Scope() = default;

Counts Scope::counts() const noexcept
{
    return {};
}
} // namespace AudioThreadProbe

#endif
