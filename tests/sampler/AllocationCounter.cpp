/*
 * Replaces the program's C and C++ heap entry points with versions that count and then pass the
 * request on to the C library. Counting is per thread and happens only while that thread's flag is
 * up: a Scope zeroes both counters and raises it, and its destructor lowers it. Scopes on one
 * thread share these counters, so an inner one restarts the count and ends counting for the outer
 * one too.
 */
#include "AllocationCounter.h"
#include <cstdlib>
#include <new>

// glibc's own names for the allocator. The replacements below must call these, since calling
// malloc from inside malloc would recurse without end.
extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void* __libc_memalign (size_t, size_t);
extern "C" void __libc_free (void*);

namespace
{
    // Initial-exec TLS needs no allocation of its own, so the hooks may read it.
    __attribute__ ((tls_model ("initial-exec"))) thread_local bool counting = false;
    __attribute__ ((tls_model ("initial-exec"))) thread_local int allocationCount = 0;
    __attribute__ ((tls_model ("initial-exec"))) thread_local int freeCount = 0;

    // ALLOC_TRAP=1 stops at the first counted allocation, for a debugger's backtrace.
    inline void noteAllocation() { if (counting) { ++allocationCount; if (std::getenv ("ALLOC_TRAP")) __builtin_trap(); } }
    inline void noteFree (void* p) { if (counting && p != nullptr) ++freeCount; }
}

// Under ThreadSanitizer the sanitizer owns the allocator: nothing is counted.
#if ! TINDRAL_UNDER_TSAN
extern "C"
{
    void* malloc (size_t size) { noteAllocation(); return __libc_malloc (size); }
    void* calloc (size_t n, size_t size) { noteAllocation(); return __libc_calloc (n, size); }
    // A realloc counts as one allocation and no free, even when it moves or releases the block p
    // pointed to.
    void* realloc (void* p, size_t size) { noteAllocation(); return __libc_realloc (p, size); }
    void free (void* p) { noteFree (p); __libc_free (p); }
}

// Going straight to __libc_malloc, not through malloc above, keeps one new at one count. Size 0
// becomes 1 because malloc (0) may return null, which here would mean failure.
void* operator new (size_t size) { noteAllocation(); if (auto* p = __libc_malloc (size ? size : 1)) return p; throw std::bad_alloc(); }
void* operator new[] (size_t size) { return operator new (size); }
void* operator new (size_t size, const std::nothrow_t&) noexcept { noteAllocation(); return __libc_malloc (size ? size : 1); }
void* operator new[] (size_t size, const std::nothrow_t&) noexcept { return operator new (size, std::nothrow); }
void* operator new (size_t size, std::align_val_t a) { noteAllocation(); if (auto* p = __libc_memalign ((size_t) a, size ? size : 1)) return p; throw std::bad_alloc(); }
void* operator new[] (size_t size, std::align_val_t a) { return operator new (size, a); }
void operator delete (void* p) noexcept { noteFree (p); __libc_free (p); }
void operator delete[] (void* p) noexcept { operator delete (p); }
void operator delete (void* p, size_t) noexcept { operator delete (p); }
void operator delete[] (void* p, size_t) noexcept { operator delete (p); }
// Memory from __libc_memalign is released by the ordinary free, so the aligned forms need no path
// of their own.
void operator delete (void* p, std::align_val_t) noexcept { operator delete (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { operator delete (p); }
void operator delete (void* p, size_t, std::align_val_t) noexcept { operator delete (p); }
void operator delete[] (void* p, size_t, std::align_val_t) noexcept { operator delete (p); }

#endif

namespace AllocationCounter
{
    Scope::Scope() { allocationCount = 0; freeCount = 0; counting = true; }
    Scope::~Scope() { counting = false; }
    int Scope::allocations() const { return allocationCount; }
    int Scope::frees() const { return freeCount; }
}
