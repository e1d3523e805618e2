// The entry for the naming function every file and folder name made from outside text goes
// through: whatever the text, the name must be one plain entry of its folder.
#include "FuzzEntries.h"
#include "platform/FileNames.h"
#include <cstdlib>

namespace FuzzEntries
{
    namespace
    {
        /** A broken promise of the naming function: a crash the fuzzer reports with its input. */
        void require (bool promise)
        {
            if (! promise)
                std::abort();
        }
    }

    Reach makePresetName (const std::uint8_t* data, std::size_t size)
    {
        static const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                             .getChildFile ("tindral-fuzz-names").getChildFile ("Bank");
        // Names arrive as text (typed, or read from a file), whatever the bytes were.
        const auto text = textOf (data, juce::jmin (size, (std::size_t) 65536));
        const auto name = ZB::safeFileName (text, "Untitled");

        require (name.isNotEmpty());
        require ((int) name.getNumBytesAsUTF8() <= ZB::maxFileNameBytes);
        require (! name.containsAnyOf ("/\\"));
        require (name != "." && name != "..");
        require (! name.startsWithChar (' ') && ! name.startsWithChar ('.'));
        require (! name.endsWithChar (' ') && ! name.endsWithChar ('.'));
        for (auto c : name)
            require (c >= 32 && ! (c >= 127 && c < 160) && c != 0x2028 && c != 0x2029);

        // Named literally, it is an entry of the folder itself, and the same name comes back.
        const auto file = ZB::childOf (folder, name);
        require (file.getParentDirectory() == folder);
        require (ZB::isInsideFolder (file, folder));
        require (file.getFileName() == name);
        require (ZB::safeFileName (name, "Untitled") == name);
        return Reach::loaded;
    }
}
