/*
 * Replaces the C library's allocation and locking functions and operator new and delete with
 * versions that log into a list of the calling thread and pass the call on. A Scope empties and
 * arms that list, and counts() has analyse() sort its events into those within the last outermost
 * lock and those around it. All this state is thread-local, so a Scope must be created, read and
 * destroyed on the thread it watches. Without KESTROVA_AUDIO_THREAD_PROBE nothing is replaced and
 * the counts stay zero.
 */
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
    // glibc's own entry points behind the allocator. Going through dlsym instead could recurse, as
    // the lookup may itself allocate.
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
// lock and unlock build the nesting that analyse() follows. wait covers the other synchronisation
// calls and failed tries: it counts as a lock but leaves the nesting alone.
enum class EventKind : unsigned char
{
    allocation,
    lock,
    unlock,
    wait
};

// object is null for allocations, and size is 0 for synchronisation calls.
struct Event
{
    EventKind kind;
    const void* object;
    size_t size;
};

// A fixed capacity per thread, so that recording an event needs no allocation.
constexpr int maxEvents = 4096;

// Plain zero-initialised thread-locals: reading them never allocates, even on a new thread.
thread_local bool armed = false;
thread_local Event events[maxEvents];
thread_local int numEvents = 0;
thread_local bool overflowed = false;

// Tests the immediate caller's address against the executable's code range. Code in a shared
// library lies outside it, whoever called that library.
bool calledByHost (const void* caller) noexcept
{
    return caller >= &__executable_start && caller < &etext;
}

// Must be expanded in the replacement function itself. Inside note() it would yield an address in
// this binary, and calledByHost() would drop every event.
#define KESTROVA_CALLER __builtin_extract_return_addr (__builtin_return_address (0))

void note (EventKind kind, const volatile void* object, size_t size, const void* caller) noexcept
{
    if (!armed || calledByHost (caller))
        return;

    // Later events are dropped rather than overwriting earlier ones, and the flag marks the block
    // as not to be judged.
    if (numEvents == maxEvents)
    {
        overflowed = true;
        return;
    }
    events[numEvents++] = { kind, const_cast<const void*> (object), size };
}

void noteAllocation (size_t size, const void* caller) noexcept
{
    note (EventKind::allocation, nullptr, size, caller);
}

// Follows the lock nesting of a block's events and finds the last outermost lock: the callback
// lock the wrapper holds around the processor's processBlock.
AudioThreadProbe::Counts analyse() noexcept
{
    AudioThreadProbe::Counts c;
    c.overflowed = overflowed;

    // Example: lock A, unlock A, lock B, allocation, lock B, unlock B, unlock B are events 0 to 6.
    // The outermost pair ends up as 2 and 6, so the processor gets one allocation and one lock
    // (event 4), and the wrapper gets two locks (events 0 and 2).
    int lastOuterStart = -1, lastOuterEnd = -1;
    const void* held = nullptr;
    int depth = 0;
    for (int i = 0; i < numEvents; ++i)
    {
        const auto& e = events[i];
        if (e.kind == EventKind::lock)
        {
            if (depth == 0)
                held = e.object;
            if (e.object == held)
                ++depth;
            // The object has to be compared here too: another lock taken at depth 1 leaves the
            // depth at 1 and would otherwise move the start.
            if (depth == 1 && e.object == held)
                lastOuterStart = i;
        }
        else if (e.kind == EventKind::unlock && depth > 0 && e.object == held)
        {
            if (--depth == 0)
                lastOuterEnd = i;
        }
    }
    // If the last outermost lock is still held at the end, its start lies behind the last end and
    // no processor call is reported.
    if (lastOuterStart >= 0 && lastOuterEnd > lastOuterStart)
    {
        c.processorCalls = 1;
        c.callbackLock = events[lastOuterStart].object;
    }
    else
    {
        // With both bounds at numEvents no index lies inside, so all events go to the wrapper.
        lastOuterStart = lastOuterEnd = numEvents;
    }

    for (int i = 0; i < numEvents; ++i)
    {
        const auto& e = events[i];
        // The strict bounds keep the callback lock's own event out of the processor's count.
        const auto inside = i > lastOuterStart && i < lastOuterEnd;
        if (e.kind == EventKind::allocation)
        {
            if (inside)
            {
                ++c.allocations;
                c.lastAllocationSize = (long)e.size;
            }
            else
            {
                ++c.wrapperAllocations;
            }
        }
        else if (e.kind == EventKind::lock || e.kind == EventKind::wait)
        {
            ++(inside ? c.locks : c.wrapperLocks);
        }
    }
    return c;
}

// The real function behind a replaced one, looked up on first use. The dynamic linker's lookup does
// not go through the public lock functions, so it cannot recurse into them.
template <typename Function> Function realFunction (Function& cache, const char* name) noexcept
{
    // RTLD_NEXT finds the next definition after this binary's own, where a plain lookup could
    // return the replacement again.
    if (cache == nullptr)
        cache = reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
    return cache;
}

// Each function using this gets its own static cache. The event is noted before the real call,
// which may block, and the macro ends in the return statement.
#define KESTROVA_FORWARD(name, kind, object, ...)                                                                      \
    note (kind, object, 0, KESTROVA_CALLER);                                                                           \
    static decltype (&name) real = nullptr;                                                                            \
    return realFunction (real, #name) (__VA_ARGS__)

// Asks for at least one byte, since operator new must return a non-null pointer even for size 0.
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

// Old entries stay in the array; resetting numEvents is enough to put them out of reach.
Scope::Scope() noexcept
{
    numEvents = 0;
    overflowed = false;
    armed = true;
}

Scope::~Scope()
{
    armed = false;
}

// Neither clears nor disarms, so a second call covers everything since the scope began.
Counts Scope::counts() const noexcept
{
    return analyse();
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
        // The product serves the record only; the real calloc gets both factors and does its own
        // overflow check.
        noteAllocation (count * size, KESTROVA_CALLER);
        return __libc_calloc (count, size);
    }

    // Counts as an allocation even when the block shrinks or stays in place.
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

    // Replaced along with malloc so that memory returns to the allocator it came from. Releases
    // are not recorded.
    void free (void* pointer)
    {
        __libc_free (pointer);
    }

    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        KESTROVA_FORWARD (pthread_mutex_lock, EventKind::lock, mutex, mutex);
    }

    int pthread_mutex_unlock (pthread_mutex_t* mutex)
    {
        note (EventKind::unlock, mutex, 0, KESTROVA_CALLER);
        static decltype (&pthread_mutex_unlock) real = nullptr;
        return realFunction (real, "pthread_mutex_unlock") (mutex);
    }

    // A lock that was not taken is never released: it counts as an attempt, not as a nesting level.
    int pthread_mutex_trylock (pthread_mutex_t* mutex)
    {
        static decltype (&pthread_mutex_trylock) real = nullptr;
        // The real call comes first because its result decides the kind of event.
        const auto result = realFunction (real, "pthread_mutex_trylock") (mutex);
        note (result == 0 ? EventKind::lock : EventKind::wait, mutex, 0, KESTROVA_CALLER);
        return result;
    }

    // Recorded as a wait whatever the result, so a timed lock cannot be taken for the callback
    // lock.
    int pthread_mutex_timedlock (pthread_mutex_t* mutex, const struct timespec* until)
    {
        KESTROVA_FORWARD (pthread_mutex_timedlock, EventKind::wait, mutex, mutex, until);
    }

    int pthread_rwlock_rdlock (pthread_rwlock_t* lock)
    {
        KESTROVA_FORWARD (pthread_rwlock_rdlock, EventKind::wait, lock, lock);
    }

    int pthread_rwlock_wrlock (pthread_rwlock_t* lock)
    {
        KESTROVA_FORWARD (pthread_rwlock_wrlock, EventKind::wait, lock, lock);
    }

    int pthread_rwlock_tryrdlock (pthread_rwlock_t* lock)
    {
        KESTROVA_FORWARD (pthread_rwlock_tryrdlock, EventKind::wait, lock, lock);
    }

    int pthread_rwlock_trywrlock (pthread_rwlock_t* lock)
    {
        KESTROVA_FORWARD (pthread_rwlock_trywrlock, EventKind::wait, lock, lock);
    }

    // Only the condition is noted. The mutex given up and retaken during the wait does not alter
    // the recorded nesting.
    int pthread_cond_wait (pthread_cond_t* condition, pthread_mutex_t* mutex)
    {
        KESTROVA_FORWARD (pthread_cond_wait, EventKind::wait, condition, condition, mutex);
    }

    int pthread_cond_timedwait (pthread_cond_t* condition, pthread_mutex_t* mutex, const struct timespec* until)
    {
        KESTROVA_FORWARD (pthread_cond_timedwait, EventKind::wait, condition, condition, mutex, until);
    }

    int pthread_spin_lock (pthread_spinlock_t* lock)
    {
        KESTROVA_FORWARD (pthread_spin_lock, EventKind::wait, lock, lock);
    }

    int sem_wait (sem_t* semaphore)
    {
        KESTROVA_FORWARD (sem_wait, EventKind::wait, semaphore, semaphore);
    }

    int sem_timedwait (sem_t* semaphore, const struct timespec* until)
    {
        KESTROVA_FORWARD (sem_timedwait, EventKind::wait, semaphore, semaphore, until);
    }
}

// allocate() goes straight to __libc_malloc, past the malloc above, so one new makes one event.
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

// All forms of delete must release through __libc_free, to match allocate(); the sized ones ignore
// the size.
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

// processorCalls is 0 here as well, so callers have to ask isAvailable() before they judge the
// counts.
Counts Scope::counts() const noexcept
{
    return {};
}
} // namespace AudioThreadProbe

#endif
