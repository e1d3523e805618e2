#pragma once

// Counts heap allocations and frees made by the calling thread while a scope is open.
namespace AllocationCounter
{
    struct Scope
    {
        Scope();
        ~Scope();
        int allocations() const;
        int frees() const;
    };
}
