#pragma once
#include <juce_core/juce_core.h>

namespace ZB
{
    /** Marks a file as in use for as long as this object lives, the way an open file is
        on Windows: other processes (and other marks in this one) can tell that its owner
        still runs. The mark goes with the process, however it ends. */
    class FileInUseMark
    {
    public:
        explicit FileInUseMark (const juce::File& file);
        ~FileInUseMark();

        bool isHeld() const noexcept { return descriptor >= 0; }

    private:
        int descriptor = -1;
        JUCE_DECLARE_NON_COPYABLE (FileInUseMark)
    };

    /** True while a live FileInUseMark (of any process) holds the file. */
    bool isFileInUse (const juce::File& file);
}
