#pragma once

// Watches what an audio thread does inside the plug-in: heap allocations (the C allocator and
// operator new) and blocking synchronisation calls (mutexes, read-write locks, condition waits,
// semaphores). The host test binary replaces those functions and exports them, so the loaded
// plug-in binaries call them too.
//
// Calls made by the host test binary itself (the framework's hosting code and the test) are a
// host's business and are not counted. Of the rest, the plug-in wrappers hold the processor's
// callback lock around their call of the processor's processBlock, after they have applied the
// host's parameter changes and before they hand the output back: the last lock the plug-in binary
// takes and releases at the outermost level during a host block is that lock, and what happens
// while it is held is the processor's own doing. What the wrapper does around it is counted apart.
//
// In sanitizer builds the allocator belongs to the sanitizer runtime and cannot be replaced;
// there isAvailable() is false and nothing is counted.
namespace AudioThreadProbe
{
bool isAvailable() noexcept;

struct Counts
{
    // Inside the processor's processBlock.
    long allocations = 0;
    long locks = 0;
    long lastAllocationSize = 0;

    // In the plug-in binary around it: the wrapper's own work, its callback lock included.
    long wrapperAllocations = 0;
    long wrapperLocks = 0;

    // How often the callback lock was taken and released again, and which lock it was.
    long processorCalls = 0;
    const void* callbackLock = nullptr;

    // More happened in one block than the probe can follow; the block cannot be judged.
    bool overflowed = false;
};

// Counts what the current thread does while it lives. Scopes do not nest.
class Scope
{
public:
    Scope() noexcept;
    ~Scope();

    // What this thread did since the scope began.
    Counts counts() const noexcept;

    Scope (const Scope&) = delete;
    Scope& operator= (const Scope&) = delete;
};
} // namespace AudioThreadProbe
