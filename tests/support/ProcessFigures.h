#pragma once
#include <cstdio>
#include <ctime>
#include <unistd.h>

/** What this process costs, as the measuring programs report it (Linux). */
namespace ProcessFigures
{
    /** CPU time the calling thread has used, in seconds. */
    inline double threadCpuSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
    }

    /** The resident memory of the process, in kilobytes (0 when it cannot be read). */
    inline long residentKilobytes()
    {
        long pages = 0, resident = 0;
        if (auto* f = std::fopen ("/proc/self/statm", "r"))
        {
            if (std::fscanf (f, "%ld %ld", &pages, &resident) != 2)
                resident = 0;
            std::fclose (f);
        }
        return resident * (sysconf (_SC_PAGESIZE) / 1024);
    }
}
