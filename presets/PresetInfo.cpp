/*
 * Keeps a preset's header, folders, extension and current file behind one lock, with getters
 * handing out copies that stay usable after the lock is released. The modified flag and its
 * counter are atomics outside that lock, so setModified works whether or not the caller holds it.
 * reflectState carries the header, flag and current file to and from a saved state, and
 * restoreFrom copies the same three from another object.
 */
#include "PresetInfo.h"
#include "PresetTexts.h"
#include "platform/FileNames.h"

namespace ZB::Presets
{
    namespace
    {
        // Component by component, each name taken literally: getChildFile would read a
        // saved name such as "~draft.SVNPreset" as a home folder.
        juce::File followRelativePath (juce::File folder, const juce::String& relative)
        {
            // Saved paths may climb: from the base /u/User, "../Favourites/a" goes to /u, then
            // /u/Favourites, then /u/Favourites/a. Empty parts, as from a doubled slash, are
            // skipped.
            for (const auto& part : juce::StringArray::fromTokens (relative, "/", {}))
            {
                if (part == "..")
                    folder = folder.getParentDirectory();
                else if (part.isNotEmpty() && part != ".")
                    folder = ZB::childOf (folder, part);
            }
            return folder;
        }
    }

    Header PresetInfo::getHeader() const
    {
        const juce::ScopedLock sl (lock);
        return header;
    }

    void PresetInfo::setHeader (const Header& newHeader)
    {
        const juce::ScopedLock sl (lock);
        header.copyHeaderFrom (newHeader);
    }

    juce::String PresetInfo::getName() const
    {
        const juce::ScopedLock sl (lock);
        return header.name;
    }

    void PresetInfo::setName (const juce::String& name)
    {
        const juce::ScopedLock sl (lock);
        header.name = name;
    }

    bool PresetInfo::isReadOnly() const
    {
        const juce::ScopedLock sl (lock);
        return header.readOnly;
    }

    void PresetInfo::setReadOnly (bool readOnly)
    {
        const juce::ScopedLock sl (lock);
        header.readOnly = readOnly;
    }

    juce::String PresetInfo::getCurrentFile() const
    {
        const juce::ScopedLock sl (lock);
        return currentFile;
    }

    void PresetInfo::setCurrentFile (const juce::String& path)
    {
        const juce::ScopedLock sl (lock);
        currentFile = path;
    }

    juce::String PresetInfo::getExtension() const
    {
        const juce::ScopedLock sl (lock);
        return fileExtension;
    }

    RootFolders PresetInfo::getRootFolders() const
    {
        const juce::ScopedLock sl (lock);
        return rootFolders;
    }

    void PresetInfo::setFolders (RootFolders folders, const juce::String& extension)
    {
        const juce::ScopedLock sl (lock);
        rootFolders = std::move (folders);
        fileExtension = extension;
    }

    bool PresetInfo::setModified (bool newValue)
    {
        // The exchange reads and stores in one step, so of two threads setting the same new value
        // only one sees a change and counts it.
        const bool old = modified.exchange (newValue);
        if (old != newValue)
            ++changeCounter;
        return old;
    }

    void PresetInfo::reflectState (Reflector& reflector)
    {
        const juce::ScopedLock sl (lock);

        // The header comes first because its read-only flag picks the base folder below, and on
        // loading that must already be the restored flag.
        header.reflect (reflector);

        const auto factoryFolder = findOrAddRootFolder (rootFolders, Texts::factoryLabel);
        const auto userFolder = findOrAddRootFolder (rootFolders, Texts::userLabel);

        bool flag = modified.load();
        reflector.reflect (Texts::modifiedKey, flag);

        const juce::File base (header.readOnly ? factoryFolder : userFolder);
        // A root folder without an absolute path gives no base; the current file is then saved as
        // its full path.
        const bool haveBase = juce::File::isAbsolutePath (base.getFullPathName());

        if (reflector.isSaving())
        {
            juce::String relative;
            if (currentFile.isNotEmpty())
                relative = haveBase ? juce::File (currentFile).getRelativePathFrom (base) : currentFile;
            reflector.setProperty (Texts::currentFileKey, relative);
            return;
        }

        juce::String text;
        reflector.reflect (Texts::currentFileKey, text);
        // An empty text means "no current file" (the initial pattern, a chosen sound
        // source); it must not come back as the root folder itself.
        if (text.isEmpty())
            currentFile = {};
        else if (text.startsWithChar ('/'))   // not isAbsolutePath: it takes "~draft..." for a home folder
            currentFile = juce::File (text).getFullPathName();
        else if (haveBase)
            currentFile = followRelativePath (base, text).getFullPathName();
        else
            currentFile = {};

        // Going through setModified moves the counter only on a real change: loading true over
        // false takes it from 4 to 5, true over true leaves it at 4.
        setModified (flag);
    }

    void PresetInfo::restoreFrom (const PresetInfo& other)
    {
        Header otherHeader;
        juce::String otherFile;
        {
            // The other object's lock is released before this one's is taken; with both held, two
            // objects restoring from each other could deadlock.
            const juce::ScopedLock sl (other.lock);
            otherHeader = other.header;
            otherFile = other.currentFile;
        }

        const juce::ScopedLock sl (lock);
        setModified (other.isModified());
        currentFile = otherFile;
        header.copyHeaderFrom (otherHeader);
    }

}
