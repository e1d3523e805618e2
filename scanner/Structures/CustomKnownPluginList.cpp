/*
 * Keeps the list of known plug-ins and the blacklist, tests files to fill both, and stores them.
 * scanAndAddFile is the way in for a file: list and blacklist are asked first, then the scanner
 * tests it, and the outcome goes to addType or addToBlacklist. The blacklist lives twice, as
 * entries in memory and as lines in a file: addToBlacklist touches only memory,
 * removeFromBlacklist both, and applyBlacklistFile brings the file's entries into memory.
 * createXml and recreateFromXml carry both lists to and from the settings. Plug-ins, blacklist,
 * blacklist file and scanning each have a lock of their own.
 */
#include "CustomKnownPluginList.h"
#include "DefaultBlacklist.h"
#include "platform/FileReplacement.h"
#include "platform/PluginXml.h"
#include "platform/RegularFiles.h"
#include "platform/SafeXml.h"
#include "platform/SettingsFiles.h"
#include "scanner/App/ScannerSettings.h"
#include "scanner/Log/ScannerLog.h"

namespace PluginScanner
{
    namespace
    {
        bool fileExistsAt (const juce::String& path)
        {
            return path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).exists();
        }

        // The folder part used for sorting by location: backslashes read as slashes.
        juce::String folderPart (const juce::String& fileOrIdentifier)
        {
            // "C:\VST\Foo.dll" gives "C:/VST", so paths written with either slash compare alike.
            // Text without a slash is returned whole.
            const auto path = fileOrIdentifier.replaceCharacter ('\\', '/');
            return path.containsChar ('/') ? path.upToLastOccurrenceOf ("/", false, false) : path;
        }

        // The text the default blacklist is matched against: the plug-in's own file name, so a
        // folder name such as a user's home never decides about everything below it.
        juce::String fileNamePart (const juce::String& fileOrIdentifier)
        {
            const auto path = fileOrIdentifier.replaceCharacter ('\\', '/');
            // An identifier that is no path may hold a slash of its own, so it is matched whole;
            // only a path is cut down to what follows its last slash.
            if (juce::File::isAbsolutePath (fileOrIdentifier) || path.startsWithChar ('/'))
                return path.fromLastOccurrenceOf ("/", false, false);
            return fileOrIdentifier;
        }

        // How many of the lines, counted from the front or from the back, one blacklist file
        // holds: joined by line feeds, within the reader's limit. A line counts at least one
        // byte, so no more than ZB::maxBlacklistedFiles fit.
        int numLinesThatFit (const std::vector<BlacklistFileText::Line>& lines, bool fromBack)
        {
            // Starts at -1 because n lines have only n - 1 line feeds between them: two lines of 5
            // bytes count as -1 + 6 + 6 = 11.
            juce::int64 bytes = -1;
            const auto count = lines.size();
            for (size_t n = 0; n < count; ++n)
            {
                // Counting from the back keeps the newest lines, as writing needs; from the front
                // it keeps the first ones, as reading does. The count stops at the first line that
                // does not fit, so the kept lines are one unbroken run.
                const auto& line = lines[fromBack ? count - 1 - n : n];
                bytes += juce::jmax ((juce::int64) 1, (juce::int64) line.size()) + 1;
                if (bytes > ZB::SafeXml::maxTextFileBytes)
                    return (int) n;
            }
            return (int) count;
        }

        // Negative, zero or positive, like the string compares it uses. Equal categories, makers,
        // formats, folders or times fall back to the name, and compareNatural puts "Synth 2"
        // before "Synth 10".
        int compareForSort (const juce::PluginDescription& a, const juce::PluginDescription& b,
                            juce::KnownPluginList::SortMethod method)
        {
            using M = juce::KnownPluginList;
            const auto byName = [&] { return a.name.compareNatural (b.name); };
            int first = 0;

            switch (method)
            {
                case M::defaultOrder:
                case M::sortAlphabetically:       return byName();
                case M::sortByCategory:           first = a.category.compareNatural (b.category); break;
                case M::sortByManufacturer:       first = a.manufacturerName.compareNatural (b.manufacturerName); break;
                case M::sortByFormat:             first = a.pluginFormatName.compare (b.pluginFormatName); break;
                case M::sortByFileSystemLocation: first = folderPart (a.fileOrIdentifier).compare (folderPart (b.fileOrIdentifier)); break;
                case M::sortByInfoUpdateTime:
                    first = a.lastInfoUpdateTime < b.lastInfoUpdateTime ? -1
                          : (b.lastInfoUpdateTime < a.lastInfoUpdateTime ? 1 : 0);
                    break;
                default: break;
            }

            return first != 0 ? first : byName();
        }
    }

    //==============================================================================
    bool CustomKnownPluginList::CustomScanner::shouldExit()
    {
        logLine ("CustomKnownPluginList::CustomScanner::shouldExit()");
        if (auto* job = juce::ThreadPoolJob::getCurrentThreadPoolJob())
            return job->shouldExit();
        return false;
    }

    //==============================================================================
    CustomKnownPluginList::CustomKnownPluginList()
        : blacklistFile (getScannerDataFolder().getChildFile (ZB::scannerBlacklistFileName)),
          defaultBlacklist (makeDefaultBlacklist())
    {
        logLine ("CustomKnownPluginList::CustomKnownPluginList() ..........", this);
    }

    CustomKnownPluginList::~CustomKnownPluginList()
    {
        logLine ("CustomKnownPluginList::~CustomKnownPluginList() ..........", this);
        // Destroys the scanner while the list's other members still exist; they go after this
        // body.
        scanner.reset();
    }

    // Takes ownership; the scanner held before is destroyed. A null one is allowed and makes
    // scanAndAddFile return false without testing.
    void CustomKnownPluginList::setCustomScanner (std::unique_ptr<CustomScanner> newScanner)
    {
        logLine ("CustomKnownPluginList::setCustomScanner()", this);
        if (scanner != newScanner)
            scanner = std::move (newScanner);
    }

    //==============================================================================
    int CustomKnownPluginList::getNumTypes() const
    {
        const juce::ScopedLock sl (typesArrayLock);
        return types.size();
    }

    // Returns a copy, so the caller can loop over it without the lock while other threads change
    // the list.
    juce::Array<juce::PluginDescription> CustomKnownPluginList::getTypes() const
    {
        const juce::ScopedLock sl (typesArrayLock);
        return types;
    }

    juce::PluginDescription CustomKnownPluginList::getType (int index) const
    {
        const juce::ScopedLock sl (typesArrayLock);
        // An index out of range gives an empty description rather than an error.
        return juce::isPositiveAndBelow (index, types.size()) ? types.getReference (index) : juce::PluginDescription();
    }

    std::unique_ptr<juce::PluginDescription> CustomKnownPluginList::getTypeForFile (const juce::String& fileOrIdentifier) const
    {
        const juce::ScopedLock sl (typesArrayLock);
        // Takes the first match in list order. A file can hold several plug-ins, so this answers
        // whether the file is listed, not everything that is in it.
        for (const auto& desc : types)
            if (desc.fileOrIdentifier == fileOrIdentifier)
                return std::make_unique<juce::PluginDescription> (desc);
        return {};
    }

    juce::Array<juce::PluginDescription> CustomKnownPluginList::getTypesForFormat (juce::AudioPluginFormat& format) const
    {
        juce::Array<juce::PluginDescription> result;
        const juce::ScopedLock sl (typesArrayLock);
        for (const auto& desc : getTypes())
            if (desc.pluginFormatName == format.getName())
                result.add (desc);
        return result;
    }

    bool CustomKnownPluginList::isListingUpToDate (const juce::String& fileOrIdentifier, juce::AudioPluginFormat& format) const
    {
        // Without this an unlisted file would pass the loop below untouched and count as up to
        // date.
        if (getTypeForFile (fileOrIdentifier) == nullptr)
            return false;

        // One outdated entry is enough: a file with three plug-ins is only up to date when the
        // format is content with all three.
        for (const auto& desc : getTypes())
            if (desc.fileOrIdentifier == fileOrIdentifier && format.pluginNeedsRescanning (desc))
                return false;

        return true;
    }

    juce::StringArray CustomKnownPluginList::getBlacklistedFiles() const
    {
        const juce::ScopedLock sl (blacklistLock);
        return blacklist;
    }

    int CustomKnownPluginList::getNumBlacklistedFiles() const
    {
        const juce::ScopedLock sl (blacklistLock);
        return blacklist.size();
    }

    juce::String CustomKnownPluginList::getBlacklistedFile (int index) const
    {
        const juce::ScopedLock sl (blacklistLock);
        return blacklist[index];
    }

    bool CustomKnownPluginList::isBlacklisted (const juce::String& fileOrIdentifier) const
    {
        const juce::ScopedLock sl (blacklistLock);
        return blacklistSet.count (fileOrIdentifier) > 0;
    }

    //==============================================================================
    bool CustomKnownPluginList::addType (const juce::PluginDescription& type)
    {
        {
            const juce::ScopedLock sl (typesArrayLock);

            // For these two formats fileOrIdentifier is a path, so an entry whose file is gone is
            // refused. Other formats may use an identifier that no file test could confirm.
            if ((type.pluginFormatName == "VST3" || type.pluginFormatName == "VST") && ! fileExistsAt (type.fileOrIdentifier))
                return false;

            for (auto& desc : types)
            {
                // A known plug-in is overwritten in place and keeps its position. False therefore
                // means refused or replaced; true only comes for a new entry, which is also the
                // only case that sends a change message.
                if (desc.isDuplicateOf (type))
                {
                    jassert (desc.name == type.name);
                    jassert (desc.isInstrument == type.isInstrument);
                    desc = type;
                    return false;
                }
            }

            types.insert (0, type);
        }

        sendChangeMessage();
        return true;
    }

    void CustomKnownPluginList::removeType (const juce::PluginDescription& type)
    {
        {
            const juce::ScopedLock sl (typesArrayLock);
            // Backwards, since a removal moves up everything behind it and a forward loop would
            // skip the next entry.
            for (int i = types.size(); --i >= 0;)
                if (types.getReference (i).isDuplicateOf (type))
                    types.remove (i);
        }

        sendChangeMessage();
    }

    void CustomKnownPluginList::removeTypesOfFile (const juce::String& fileOrIdentifier, const juce::String& formatName)
    {
        bool changed = false;
        {
            const juce::ScopedLock sl (typesArrayLock);
            for (int i = types.size(); --i >= 0;)
            {
                const auto& desc = types.getReference (i);
                // Both must match: the same path may be listed under another format, and those
                // entries stay.
                if (desc.fileOrIdentifier == fileOrIdentifier && desc.pluginFormatName == formatName)
                {
                    types.remove (i);
                    changed = true;
                }
            }
        }

        if (changed)
            sendChangeMessage();
    }

    void CustomKnownPluginList::clear()
    {
        bool changed = false;
        {
            const juce::ScopedLock sl (typesArrayLock);
            changed = ! types.isEmpty();
            types.clear();
        }

        if (changed)
            sendChangeMessage();
    }

    void CustomKnownPluginList::sort (juce::KnownPluginList::SortMethod method, bool forwards)
    {
        bool changed = false;
        {
            const juce::ScopedLock sl (typesArrayLock);
            const auto before = types;

            std::stable_sort (types.begin(), types.end(), [&] (const juce::PluginDescription& a, const juce::PluginDescription& b)
            {
                const auto c = compareForSort (a, b, method);
                // Backwards uses c > 0, not the negation of c < 0: equal entries must compare
                // false both ways, as std::stable_sort requires, and so keep their order in either
                // direction.
                return forwards ? c < 0 : c > 0;
            });

            for (int i = 0; i < types.size(); ++i)
                if (! types.getReference (i).isDuplicateOf (before.getReference (i)))
                    changed = true;
        }

        if (changed)
            sendChangeMessage();
    }

    //==============================================================================
    void CustomKnownPluginList::addToBlacklist (const juce::String& id)
    {
        {
            const juce::ScopedLock sl (blacklistLock);
            // The set decides whether the id is new, so a second call neither adds a duplicate nor
            // sends a message. Only memory changes here; the blacklist file is left to
            // addToBlacklistFile.
            if (! blacklistSet.insert (id).second)
                return;
            blacklist.add (id);
        }

        sendChangeMessage();
    }

    void CustomKnownPluginList::removeFromBlacklist (const juce::String& id)
    {
        {
            const juce::ScopedLock sl (blacklistLock);
            // An id that is not in memory ends here, so the file is not touched for it either.
            if (blacklistSet.erase (id) == 0)
                return;
            blacklist.removeString (id);
        }

        // Runs after blacklistLock is released: the file work takes blacklistFileLock, and nesting
        // the two would make every blacklist query wait for the disk.
        removeFromBlacklistFile (id);
        sendChangeMessage();
    }

    // Empties memory only; lines in the blacklist file remain, and applyBlacklistFile would bring
    // them back. deleteBlacklistFile is the call for the file.
    void CustomKnownPluginList::clearBlacklistedFiles()
    {
        {
            const juce::ScopedLock sl (blacklistLock);
            if (blacklist.isEmpty())
                return;
            blacklist.clear();
            blacklistSet.clear();
        }

        sendChangeMessage();
    }

    //==============================================================================
    void CustomKnownPluginList::applyBlacklistFile()
    {
        // One pass and one change message, however long the file is.
        const auto lines = readBlacklistFile();
        bool added = false;
        {
            const juce::ScopedLock sl (blacklistLock);
            for (const auto& line : lines)
            {
                if (blacklistSet.insert (line).second)
                {
                    blacklist.add (line);
                    added = true;
                }
            }
        }

        if (added)
            sendChangeMessage();
    }

    juce::StringArray CustomKnownPluginList::readBlacklistFile()
    {
        juce::StringArray entries;
        // A file that is missing and one that cannot be read both give no entries. Lines that name
        // nothing are skipped here, while editBlacklistFile works on the raw lines and keeps them.
        if (const auto read = readBlacklistLines())
            for (const auto& line : read->lines)
                if (auto entry = BlacklistFileText::entryOf (line))
                    entries.add (std::move (*entry));
        return entries;
    }

    std::optional<CustomKnownPluginList::BlacklistLines> CustomKnownPluginList::readBlacklistLines()
    {
        const juce::ScopedLock sl (blacklistFileLock);
        // A missing file is an answer with no lines, not a failure: nullopt is kept for a file
        // that is there but cannot be read.
        if (! blacklistFile.exists())
            return BlacklistLines();

        // Up to twice the limit: a UTF-16 file that an earlier version wrote of the same lines
        // takes up to twice as many bytes as they do in UTF-8.
        const auto limit = ZB::SafeXml::maxTextFileBytes;
        const auto start = ZB::readRegularFileStart (blacklistFile, 2 * limit);
        if (! start)
        {
            tellAboutBlacklistFile ("The blacklist file " + blacklistFile.getFullPathName()
                                    + " cannot be read. Its entries are not used, and the scanner leaves it as it is.");
            return std::nullopt;
        }

        BlacklistLines read;
        read.lines = BlacklistFileText::splitLines (start->bytes.getData(), start->bytes.getSize(), start->whole);

        const auto numRead = (int) read.lines.size();
        // The doubled read may bring in more than the limit allows, so the lines are measured
        // again as UTF-8. If 12 were read and 10 fit, the first 10 stay and `whole` is false, even
        // when the file was read to its end.
        const auto numFit = numLinesThatFit (read.lines, false);
        read.whole = start->whole && numFit == numRead;
        if (! read.whole)
        {
            read.lines.resize ((size_t) numFit);
            tellAboutBlacklistFile ("The blacklist file " + blacklistFile.getFullPathName() + " is larger than the scanner reads ("
                                    + juce::File::descriptionOfSizeInBytes (limit) + "). Only its first "
                                    + juce::String (numFit) + " entries are used. When the scanner next changes the blacklist, "
                                      "it keeps the whole file beside the new one.");
        }
        return read;
    }

    void CustomKnownPluginList::tellAboutBlacklistFile (const juce::String& notice)
    {
        {
            const juce::ScopedLock sl (blacklistFileLock);
            // The flag stays set after the first notice, so reading a bad file again and again
            // tells the user once. Taking the notice does not reset it.
            if (std::exchange (toldAboutBlacklistFile, true))
                return;
            blacklistFileNotice = notice;
        }

        logLine ("CustomKnownPluginList: " + notice, this);
        sendChangeMessage();
    }

    juce::String CustomKnownPluginList::takeBlacklistFileNotice()
    {
        const juce::ScopedLock sl (blacklistFileLock);
        return std::exchange (blacklistFileNotice, {});
    }

    void CustomKnownPluginList::tellBlacklistFileNotWritten()
    {
        const auto path = blacklistFile.getFullPathName();
        {
            const juce::ScopedLock sl (blacklistFileLock);
            // Unlike in tellAboutBlacklistFile, each failure sets this notice anew: an untaken one
            // is replaced, and after it was taken the next failure tells again.
            unwrittenNotice = "The blacklist file " + path + " could not be written (is it, or its folder, read-only?): "
                              "the files that failed are not kept in it, and a later scan may test them again.";
        }

        logLine ("CustomKnownPluginList: the blacklist file " + path + " could not be written", this);
        sendChangeMessage();
    }

    juce::String CustomKnownPluginList::takeUnwrittenBlacklistNotice()
    {
        const juce::ScopedLock sl (blacklistFileLock);
        return std::exchange (unwrittenNotice, {});
    }

    // Replaces the whole file by these entries; lines that are in it now, those that are not UTF-8
    // included, are not carried over.
    bool CustomKnownPluginList::writeBlacklistFile (const juce::StringArray& entries)
    {
        std::vector<BlacklistFileText::Line> lines;
        lines.reserve ((size_t) entries.size());
        for (const auto& entry : entries)
            lines.push_back (BlacklistFileText::lineOf (entry));
        return writeBlacklistLines (lines);
    }

    bool CustomKnownPluginList::writeBlacklistLines (const std::vector<BlacklistFileText::Line>& lines)
    {
        const juce::ScopedLock sl (blacklistFileLock);
        // With no file named there is nothing to write, which counts as success and gives no
        // notice.
        if (blacklistFile.getFullPathName().isEmpty())
            return true;

        // A full file makes room by its oldest lines: the file just going under test must be
        // there in case the scan dies, and the older lines were taken onto the list's
        // blacklist (which the settings keep) when the scan started.
        const auto numKept = numLinesThatFit (lines, true);
        if (numKept < (int) lines.size())
            logLine ("CustomKnownPluginList::writeBlacklistFile() dropping the oldest " + juce::String ((int) lines.size() - numKept) + " lines", this);

        // UTF-8 without a byte-order mark and line feeds only: as large as the text, so what
        // was read within the limit is written within it; read by every version.
        blacklistFile.getParentDirectory().createDirectory();
        // numKept counts from the back, so with 10 lines of which 7 fit the text starts at index
        // 3.
        const auto text = BlacklistFileText::join (lines, lines.size() - (size_t) numKept);
        if (ZB::replaceThroughLinks (blacklistFile, text.data(), text.size()) == ZB::Replacement::written)
            return true;

        tellBlacklistFileNotWritten();
        return false;
    }

    bool CustomKnownPluginList::blacklistFileContains (const juce::String& line)
    {
        const juce::ScopedLock sl (blacklistFileLock);
        // Reads the file anew on each call, so it sees lines that memory lacks, but of a file over
        // the limit only the part that is used.
        return readBlacklistFile().contains (line);
    }

    void CustomKnownPluginList::addToBlacklistFile (const juce::String& line)
    {
        // Appended at the end because writeBlacklistLines drops lines from the front: the newest
        // line is the last to go. No check is made for a line that is already there.
        editBlacklistFile ([&] (std::vector<BlacklistFileText::Line>& lines) { lines.push_back (BlacklistFileText::lineOf (line)); });
    }

    void CustomKnownPluginList::removeFromBlacklistFile (const juce::String& line)
    {
        const auto removed = BlacklistFileText::lineOf (line);
        editBlacklistFile ([&] (std::vector<BlacklistFileText::Line>& lines)
        {
            // Compares bytes and removes each copy of the line, as addToBlacklistFile does not
            // look for duplicates.
            lines.erase (std::remove (lines.begin(), lines.end(), removed), lines.end());
        });
    }

    void CustomKnownPluginList::editBlacklistFile (const std::function<void (std::vector<BlacklistFileText::Line>&)>& edit)
    {
        // Held from reading to writing: otherwise two threads could read the same lines and the
        // later write would lose the other's change. The calls below take the same lock again,
        // which juce::CriticalSection allows on one thread.
        const juce::ScopedLock sl (blacklistFileLock);
        auto read = readBlacklistLines();
        if (! read)
            return; // a file that cannot be read is left as it is

        // Of a file over the limit only the first lines were read: the whole file is kept
        // for the user before its place is taken.
        if (! read->whole)
        {
            // Without a copy the edit is given up and the file stays as it is, since writing would
            // lose the lines that were not read.
            const auto copy = ZB::keepRefusedFile (blacklistFile);
            if (copy == juce::File())
                return;
            logLine ("CustomKnownPluginList: the blacklist file over the limit was kept as " + copy.getFullPathName(), this);
        }

        edit (read->lines);
        writeBlacklistLines (read->lines);
    }

    void CustomKnownPluginList::deleteBlacklistFile()
    {
        const juce::ScopedLock sl (blacklistFileLock);
        if (blacklistFile.getFullPathName().isEmpty())
            return;

        // A link stays where the user put it: what it leads to is emptied.
        bool done = true;
        if (blacklistFile.isSymbolicLink())
        {
            if (const auto target = ZB::followLinks (blacklistFile); target && ZB::isRegularFile (*target))
                done = ZB::replaceThroughLinks (blacklistFile, "", 0) == ZB::Replacement::written;
        }
        else if (ZB::isRegularFile (blacklistFile))
        {
            done = blacklistFile.deleteFile();
        }

        if (! done)
            tellBlacklistFileNotWritten();
    }

    bool CustomKnownPluginList::isNotDefaultBlacklisted (const juce::String& fileOrIdentifier) const
    {
        const auto name = fileNamePart (fileOrIdentifier);
        // Each row is looked for anywhere in the name, ignoring case: a row "foo" would match
        // "MyFoo2.dll". True means that no row matched.
        for (const auto& row : defaultBlacklist)
            if (name.containsIgnoreCase (row))
                return false;
        return true;
    }

    bool CustomKnownPluginList::isInstrumentCategory (const juce::String& category)
    {
        return category == "Synth" || category == "Instrument|Synth" || category == "Instrument";
    }

    //==============================================================================
    bool CustomKnownPluginList::scanAndAddFile (const juce::String& fileOrIdentifier, bool dontRescanIfAlreadyInList,
                                                juce::OwnedArray<juce::PluginDescription>& typesFound,
                                                juce::AudioPluginFormat& format, bool applyScanFilters)
    {
        logLine ("CustomKnownPluginList::scanAndAddFile()", this);
        // One file is checked and booked at a time; the lock is opened only while the plug-in
        // itself is tested.
        const juce::ScopedLock sl (scanLock);

        bool rescanningListedFile = false;

        if (dontRescanIfAlreadyInList && getTypeForFile (fileOrIdentifier) != nullptr)
        {
            bool needsRescanning = false;
            const juce::ScopedLock tl (typesArrayLock);

            for (const auto& d : types)
            {
                if (d.fileOrIdentifier != fileOrIdentifier || d.pluginFormatName != format.getName())
                    continue;

                // An up-to-date instrument is reported in typesFound only without the scan
                // filters, as in a drag and drop; a scan with filters passes over it silently. One
                // entry that needs rescanning sends the file to a new test.
                if (format.pluginNeedsRescanning (d))
                    needsRescanning = true;
                else if (! isInstrumentCategory (d.category) || applyScanFilters)
                    continue;
                else
                    typesFound.add (new juce::PluginDescription (d));
            }

            // False means that nothing was tested, though typesFound may have gained entries
            // above.
            if (! needsRescanning)
                return false;

            rescanningListedFile = true;
        }

        {
            if (isBlacklisted (fileOrIdentifier))
                return false;
        }

        // Without a scanner the file is turned away but not blacklisted, as nothing is known
        // against it.
        if (scanner == nullptr)
            return false;

        juce::OwnedArray<juce::PluginDescription> found;
        bool tested = false;

        {
            // The test may take long, so scanLock is let go for it and taken again when this block
            // ends. The list may have changed in between, which is why the name filter below asks
            // it anew.
            const juce::ScopedUnlock su (scanLock);
            tested = scanner->findPluginTypesFor (format, found, fileOrIdentifier);
            if (! tested)
                addToBlacklist (fileOrIdentifier);
        }

        // A file that changed since its scan: what this test found replaces its old entries.
        if (tested && rescanningListedFile)
            removeTypesOfFile (fileOrIdentifier, format.getName());

        for (auto* desc : found)
        {
            if (desc == nullptr)
            {
                jassertfalse;
                continue;
            }

            if (! isInstrumentCategory (desc->category))
                continue;

            if (applyScanFilters)
            {
                bool nameTaken = false;
                // The same name from another file blocks the entry: with "Foo" listed from a.vst3,
                // "Foo" from b.vst3 is skipped, while a.vst3 may update its own.
                for (const auto& d : getTypes())
                    nameTaken = nameTaken || (d.name == desc->name && d.fileOrIdentifier != fileOrIdentifier);
                if (nameTaken)
                    continue;
            }

            addType (*desc);
            // A copy for the caller, because `found` deletes its descriptions when it goes out of
            // scope.
            typesFound.add (new juce::PluginDescription (*desc));
        }

        // Says whether the scanner found anything, not whether it was listed: a file with effects
        // only also gives true.
        return ! found.isEmpty();
    }

    void CustomKnownPluginList::scanAndAddDragAndDroppedFiles (juce::AudioPluginFormatManager& formatManager,
                                                               const juce::StringArray& files,
                                                               juce::OwnedArray<juce::PluginDescription>& typesFound)
    {
        for (const auto& file : files)
        {
            logLine ("[Drag and drop]: Dropped the file: " + file, this);
            bool found = false;

            for (auto* format : formatManager.getFormats())
            {
                // The first format that finds something wins and the rest are not tried. The
                // filters are off, so a dropped instrument is added even if another file already
                // has its name.
                if (format->fileMightContainThisPluginType (file)
                    && scanAndAddFile (file, true, typesFound, *format, false))
                {
                    found = true;
                    break;
                }
            }

            if (! found && juce::File::isAbsolutePath (file) && juce::File (file).isDirectory())
            {
                logLine ("[Drag and drop]: Dropped the directory: " + file, this);
                juce::StringArray children;
                // Lists one level only; the recursive call below opens the subfolders in turn,
                // giving each child the same chance as a file dropped directly.
                for (const auto& child : juce::File (file).findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
                {
                    logLine ("subFile.getFullPathName() " + child.getFullPathName(), this);
                    children.add (child.getFullPathName());
                }
                scanAndAddDragAndDroppedFiles (formatManager, children, typesFound);
            }
        }

        scanFinished();
    }

    void CustomKnownPluginList::scanFinished()
    {
        logLine ("CustomKnownPluginList::scanFinished()", this);
        if (scanner != nullptr)
            scanner->scanFinished();
    }

    //==============================================================================
    std::unique_ptr<juce::XmlElement> CustomKnownPluginList::createXml() const
    {
        // Built from the end: adding a child walks the whole list of children, prepending one
        // does not, and the blacklist may be millions of lines long.
        auto xml = std::make_unique<juce::XmlElement> (ScannerSettings::knownPluginsTag);

        // Only the newest blacklist entries that the settings' reader takes in.
        const auto blacklisted = getBlacklistedFiles();
        // Walks back from the newest entry until the count or the byte budget is used up. With 5
        // entries of which the last 3 fit, `first` ends at 2, and entries 0 and 1 are left out.
        int first = blacklisted.size();
        juce::int64 bytes = 0;
        while (first > 0 && blacklisted.size() - first < ZB::maxBlacklistedFiles
               && (bytes += ScannerSettings::blacklistEntryBytes (blacklisted[first - 1])) <= ScannerSettings::blacklistBytesBudget)
            --first;
        if (first > 0)
            logLine ("CustomKnownPluginList::createXml() leaving out the oldest " + juce::String (first) + " blacklist entries", this);

        for (int i = blacklisted.size(); --i >= first;)
        {
            auto entry = std::make_unique<juce::XmlElement> (ScannerSettings::blacklistedTag);
            entry->setAttribute (ScannerSettings::blacklistedIdAttribute, blacklisted[i]);
            xml->prependChildElement (entry.release());
        }

        {
            const juce::ScopedLock sl (typesArrayLock);
            // Prepended after the blacklist, so the plug-ins come out in front of it, in the order
            // of the list.
            for (int i = types.size(); --i >= 0;)
                xml->prependChildElement (ZB::PluginXml::toXml (types.getReference (i)).release());
        }

        return xml;
    }

    void CustomKnownPluginList::recreateFromXml (const juce::XmlElement& xml)
    {
        // Both lists are emptied before the tag is looked at, so XML of another kind leaves them
        // empty rather than unchanged.
        clear();
        clearBlacklistedFiles();

        if (! xml.getTagName().equalsIgnoreCase (ScannerSettings::knownPluginsTag))
            return;

        for (auto* child : xml.getChildIterator())
        {
            if (child->getTagName().equalsIgnoreCase (ScannerSettings::blacklistedTag))
            {
                const juce::ScopedLock bl (blacklistLock);
                const auto id = child->getStringAttribute (ScannerSettings::blacklistedIdAttribute);
                blacklist.add (id);
                blacklistSet.insert (id);
            }
            else
            {
                juce::PluginDescription desc;
                // An element that fromXml does not accept is passed over, and addType still
                // refuses VST and VST3 files that are gone, so uninstalled plug-ins drop out on
                // loading.
                if (ZB::PluginXml::fromXml (*child, desc))
                    addType (desc);
            }
        }
    }
}
