/*
 * Resolves the application-data folder and the files in it, and keeps one answer function for the
 * whole process that says whether writing there is allowed. The setter and the question share one
 * lock.
 */
#include "AppDataFolder.h"

namespace ZB
{
    juce::File getAppDataFolder()
    {
        // On Linux JUCE answers $XDG_CONFIG_HOME or ~/.config.
        auto base = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
        return base.getChildFile (companyFolderName).getChildFile (productFolderName);
    }

    juce::File getAppDataFile (const juce::String& name, const juce::String& extension)
    {
        return getAppDataFolder().getChildFile (name).withFileExtension (extension);
    }

    namespace
    {
        struct WriteGate
        {
            juce::CriticalSection lock;
            std::function<bool()> answer;
        };

        WriteGate& writeGate()
        {
            static WriteGate gate;
            return gate;
        }
    }

    bool mayWriteAppDataFolder()
    {
        auto& gate = writeGate();
        const juce::ScopedLock sl (gate.lock);
        // The answer runs with the lock held, so another thread cannot replace it midway. With
        // none set, writing is allowed.
        return gate.answer == nullptr || gate.answer();
    }

    void setAppDataWriteGate (std::function<bool()> answer)
    {
        auto& gate = writeGate();
        const juce::ScopedLock sl (gate.lock);
        gate.answer = std::move (answer);
    }
}
