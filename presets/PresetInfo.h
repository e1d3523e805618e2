#pragma once
#include "Description.h"
#include <atomic>

namespace ZB::Presets
{
    /** What every preset object holds besides its body: header, folders, extension, current
        file, modified flag and change counter. One lock guards the header, the folders, the
        extension and the current file, so that a host saving the state on its own thread, the
        message thread and the refresh threads' scans never see a field half written. */
    class PresetInfo
    {
    public:
        /** A bare header, no folders, empty extension and current file, counter 0, not modified. */
        PresetInfo() = default;

        PresetInfo (const PresetInfo&) = delete;
        PresetInfo& operator= (const PresetInfo&) = delete;

        Header getHeader() const;
        void setHeader (const Header& header);
        juce::String getName() const;
        void setName (const juce::String& name);
        bool isReadOnly() const;
        void setReadOnly (bool readOnly);

        juce::String getCurrentFile() const;
        void setCurrentFile (const juce::String& path);
        juce::String getExtension() const;
        RootFolders getRootFolders() const;

        /** Takes both; used while the owning object is being built. */
        void setFolders (RootFolders folders, const juce::String& extension);

        /** Stores the flag by exchange; a change bumps the change counter. Returns the old value. */
        bool setModified (bool newValue);
        bool isModified() const { return modified.load(); }

        int getChangeCounter() const { return changeCounter.load(); }
        void bumpChangeCounter() { ++changeCounter; }

        /** The state element's attributes: the header, the modified flag and the current file
            relative to the factory folder (read-only presets) or the user folder. */
        void reflectState (Reflector& reflector);

        /** Takes the other's modified flag, current file and header. */
        void restoreFrom (const PresetInfo& other);

        juce::CriticalSection& getLock() const { return lock; }

        /** Polled by the browsers: every change of the modified flag moves it. */
        std::atomic<int> changeCounter { 0 };

    private:
        Header header = Description::bare();
        RootFolders rootFolders;
        juce::String fileExtension;
        juce::String currentFile;
        std::atomic<bool> modified { false };
        mutable juce::CriticalSection lock;
    };
}
