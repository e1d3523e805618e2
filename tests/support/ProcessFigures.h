#pragma once
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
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

    /** Context switches (voluntary and not) of all the process's threads so far, as
        /proc counts them; threads that have ended are not counted. */
    inline long long contextSwitches()
    {
        long long total = 0;
        for (const auto& task : std::filesystem::directory_iterator ("/proc/self/task"))
        {
            std::ifstream status (task.path() / "status");
            std::string line;
            while (std::getline (status, line))
                if (line.rfind ("voluntary_ctxt_switches:", 0) == 0 || line.rfind ("nonvoluntary_ctxt_switches:", 0) == 0)
                    total += std::atoll (line.substr (line.find (':') + 1).c_str());
        }
        return total;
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
