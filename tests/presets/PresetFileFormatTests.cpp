/*
 * Saves presets in two forms and checks what comes back. As a file, a preset is written by
 * saveToFile, saveAs, importPresetFile or saveIntoFolder and read by loadFromFile or
 * Description::fromFile. As host state, it goes through save with a TreeSaver and load with a
 * TreeLoader. Tests that need folders create a TempRoots before they ask for the user or factory
 * folder, because those folders are expected below its roots. Failure cases first give the preset
 * values unlike its defaults, so that a load or save that fails halfway shows as a changed value.
 */
#include "PresetTestSupport.h"
#include "presets/PresetFiles.h"
#include "support/LinkLoops.h"
#include <sys/stat.h>
#include <thread>

using namespace PresetTests;

// Attributes and child elements are checked by position rather than by name, so a change of order
// fails here even though a lookup by name would still find everything.
TEST (PresetFileFormat, fileHasDeclarationTreeRootInfoFirstAndCrLf)
{
    TempRoots temp;
    TestPreset preset;
    preset.setName ("Bass");
    preset.value = 3;
    // The test makes neither "deep" nor "new", so saveToFile has to create the missing folders
    // itself.
    const auto file = temp.userRoot.getChildFile ("deep/new/Bass.SVNPreset");
    ASSERT_TRUE (preset.saveToFile (file));

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    EXPECT_TRUE (text.contains ("\r\n"));
    // Taking out each CR LF pair must leave no line feed behind. A lone one would survive:
    // "a\r\nb\n" becomes "ab\n" and fails.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));

    auto xml = juce::XmlDocument::parse (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Tree");
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "Info");
    EXPECT_EQ (xml->getChildElement (1)->getTagName(), "payload");
    EXPECT_EQ (xml->getIntAttribute ("value"), 3);

    auto* info = xml->getChildElement (0);
    // XmlElement keeps attributes in the order they were set, so this list is the order in which
    // the header writes its fields. The size check before the loop also catches a field added
    // without a place here.
    const juce::StringArray expectedOrder { "name", "category", "product", "version", "maker", "readOnly" };
    ASSERT_EQ (info->getNumAttributes(), expectedOrder.size());
    for (int i = 0; i < expectedOrder.size(); ++i)
        EXPECT_EQ (info->getAttributeName (i), expectedOrder[i]);
    EXPECT_EQ (info->getStringAttribute ("readOnly"), "0");
}

// Stamping means writing the current format version and the identification texts over what the
// header holds. For a file this happens only in what is written, while a state save changes the
// preset's own header too.
TEST (PresetFileFormat, fileSaveStampsTheFileButNotTheObjectAndStateSaveStampsTheObject)
{
    TempRoots temp;
    TestPreset preset;
    // The header is copied, given a foreign identification and an old version, and put back, so
    // that a stamp can be told from the values that were there before.
    Header old = preset.getHeader();
    old.version = ZB::Version (0, 1, 0);
    old.idA = "Other";
    old.idB = "Thing";
    preset.getInfo().setHeader (old);

    const auto file = temp.userRoot.getChildFile ("x.SVNPreset");
    ASSERT_TRUE (preset.saveToFile (file));
    const auto written = Description::fromFile (file);
    ASSERT_TRUE (written.has_value());
    EXPECT_EQ (written->version, ZB::Version (Texts::formatVersion));
    EXPECT_EQ (written->idA, Texts::idA);
    EXPECT_EQ (written->idB, Texts::idB);
    // The file now carries the current texts while the object still says "Other": saving to a file
    // must not alter the header in memory.
    EXPECT_EQ (preset.getHeader().idA, "Other");

    ZB::Serializing::TreeSaver saver ("TindralPreset");
    // The false selects the state form; a load with the same argument leaves lastBodyAsFile false,
    // whereas loadFromFile sets it to true.
    preset.save (saver, false);
    EXPECT_EQ (preset.getHeader().idA, Texts::idA);
    EXPECT_EQ (preset.getHeader().version, ZB::Version (Texts::formatVersion));
}

TEST (PresetFileFormat, roundTripKeepsHeaderAndBody)
{
    TempRoots temp;
    TestPreset source;
    source.setName ("Lead Line");
    source.value = 42;
    source.text = "payload text";
    const auto file = temp.userRoot.getChildFile ("Lead Line.SVNPreset");
    ASSERT_TRUE (source.saveToFile (file));

    TestPreset target;
    // Set beforehand so that the load has a flag to clear; on a fresh preset the check below would
    // pass even if loading ignored it.
    target.setModified (true);
    EXPECT_TRUE (target.loadFromFile (file));
    EXPECT_EQ (target.getName(), "Lead Line");
    EXPECT_EQ (target.value, 42);
    EXPECT_EQ (target.text, "payload text");
    EXPECT_TRUE (target.lastBodyAsFile);
    EXPECT_FALSE (target.isModified());
    // loadFromFile reads the content but does not record where it came from. importPresetFile does
    // set the current file, as the import test shows.
    EXPECT_TRUE (target.getCurrentFile().isEmpty());
}

TEST (PresetFileFormat, versionGateDecidesWhetherAFileLoads)
{
    TempRoots temp;
    struct Case { const char* version; bool loads; };
    // The lowest version that loads is 0.2.2. Parts compare as numbers, so "0.10" passes because
    // 10 is more than 2, though as a decimal it would be smaller than 0.2. A short "1" passes too,
    // and an empty version is refused.
    const Case cases[] = { { "0.2.1", false }, { "0.2.2", true }, { "1", true }, { "0.10", true }, { "", false } };

    for (auto& c : cases)
    {
        const auto file = temp.userRoot.getChildFile ("v.SVNPreset");
        writeRawPreset (file, "Old", c.version, 99);

        TestPreset preset;
        // The file holds 99, so 1 afterwards proves that a refused file was turned away before its
        // body or its name reached the preset.
        preset.value = 1;
        EXPECT_EQ (preset.loadFromFile (file), c.loads) << c.version;
        EXPECT_EQ (preset.value, c.loads ? 99 : 1) << c.version;
        EXPECT_EQ (preset.getName(), c.loads ? "Old" : "Default") << c.version;
        EXPECT_EQ (Description::fromFile (file).has_value(), c.loads) << c.version;
    }
}

TEST (PresetFileFormat, absentKeysKeepTheirValues)
{
    TempRoots temp;
    const auto file = temp.userRoot.getChildFile ("sparse.SVNPreset");
    // Built by hand because the file must lack the name, the value and the payload, which a saved
    // preset would contain.
    juce::XmlElement root ("Tree");
    auto* info = root.createNewChildElement ("Info");
    info->setAttribute ("version", "1.0.0");
    info->setAttribute ("category", "Keys");
    // XmlElement::writeTo needs the folder to exist before it can create the file in it.
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (root.writeTo (file));

    TestPreset preset;
    preset.value = 5;
    preset.text = "kept";
    ASSERT_TRUE (preset.loadFromFile (file));
    // Body fields behave differently from header fields: a missing body key leaves the preset's
    // present value alone, whereas a missing header key does not bring back the old header text.
    EXPECT_EQ (preset.value, 5);
    EXPECT_EQ (preset.text, "kept");
    EXPECT_EQ (preset.getHeader().category, "Keys");
    // The header starts from a bare record: an absent name stays empty.
    EXPECT_EQ (preset.getName(), "");

    const auto description = Description::fromFile (file);
    ASSERT_TRUE (description.has_value());
    // A header can be readable and still incomplete: fromFile returns a record because the version
    // is high enough, and isComplete is what reports the missing fields.
    EXPECT_FALSE (description->isComplete());
}

TEST (PresetFileFormat, fromFileReportsMissingUnreadableAndTooOldFiles)
{
    TempRoots temp;
    const auto folder = temp.userRoot;
    folder.createDirectory();

    const auto notXml = folder.getChildFile ("garbage.SVNPreset");
    notXml.replaceWithText ("this is not xml <<<");
    const auto noInfo = folder.getChildFile ("noinfo.SVNPreset");
    // Well-formed XML with a value but no Info element: without a header there is no version to
    // check, so the value must not be loaded either.
    noInfo.replaceWithText ("<Tree value=\"1\"/>");
    const auto tooOld = folder.getChildFile ("old.SVNPreset");
    writeRawPreset (tooOld, "Old", "0.1.9");
    const auto unreadable = folder.getChildFile ("locked.SVNPreset");
    writeRawPreset (unreadable, "Locked");
    chmod (unreadable.getFullPathName().toRawUTF8(), 0);

    // The last entry is the folder itself, which exists but cannot be read as a preset, unlike the
    // first, which does not exist at all.
    juce::Array<juce::File> files { folder.getChildFile ("missing.SVNPreset"), notXml, noInfo, tooOld, folder };
    if (juce::FileInputStream (unreadable).failedToOpen())
        files.add (unreadable);   // root reads it all the same

    for (auto& file : files)
    {
        EXPECT_FALSE (Description::fromFile (file).has_value()) << file.getFileName();
        TestPreset preset;
        // The flag and the value are set to something a default preset would not have, so a failed
        // load that resets the preset shows up in the two checks after it.
        preset.setModified (true);
        preset.value = 1;
        EXPECT_FALSE (preset.loadPresetFile (file)) << file.getFileName();
        EXPECT_TRUE (preset.isModified());
        EXPECT_EQ (preset.value, 1);

        EXPECT_FALSE (preset.importPresetFile (file, temp.userRoot.getChildFile ("Presets/User")));
        // The import must read its source before it prepares the destination: a failed one may not
        // even leave an empty user folder behind.
        EXPECT_FALSE (temp.userRoot.getChildFile ("Presets/User").exists());
    }
    EXPECT_FALSE (Description::fromFile (juce::String()).has_value());
    chmod (unreadable.getFullPathName().toRawUTF8(), 0644);
}

TEST (PresetFileFormat, stateFormKeepsModifiedFlagAndPathRelativeToTheUserFolder)
{
    juce::ValueTree state;
    {
        // These roots end with the block, so the path stored in the state cannot be resolved
        // against them later. The tree is declared outside and outlives them.
        TempRoots temp;
        TestPreset preset;
        preset.setName ("Pad");
        preset.value = 11;
        preset.setCurrentFile (ZB::getUserPresetsFolder().getChildFile ("Sub/Pad.SVNPreset").getFullPathName());
        preset.setModified (true);

        ZB::Serializing::TreeSaver saver ("TindralPreset");
        preset.save (saver, false);
        state = saver.tree;
        // Only the part below the user folder is stored. An absolute path would name a folder that
        // the restoring computer may not have.
        EXPECT_EQ (state.getChild (0).getProperty ("currentFile").toString(), "Sub/Pad.SVNPreset");
        EXPECT_EQ (state.getChild (0).getProperty ("modified").toString(), "1");
    }

    // Restored on "another computer": other roots.
    TempRoots other;
    TestPreset restored;
    const int counterBefore = restored.getInfo().getChangeCounter();
    ZB::Serializing::TreeLoader loader (state);
    EXPECT_TRUE (restored.load (loader, false));
    EXPECT_EQ (restored.getName(), "Pad");
    EXPECT_EQ (restored.value, 11);
    EXPECT_FALSE (restored.lastBodyAsFile);
    EXPECT_TRUE (restored.isModified());
    // Name, current file and modified flag all change in this load, yet it counts as a single
    // change, so code that watches the counter sees one step.
    EXPECT_EQ (restored.getInfo().getChangeCounter(), counterBefore + 1);
    EXPECT_EQ (juce::File (restored.getCurrentFile()), ZB::getUserPresetsFolder().getChildFile ("Sub/Pad.SVNPreset"));
}

TEST (PresetFileFormat, stateFormEdgeCases)
{
    TempRoots temp;

    // No current file stays no current file (never the root folder itself).
    for (bool readOnly : { false, true })
    {
        TestPreset preset;
        preset.getInfo().setReadOnly (readOnly);
        ZB::Serializing::TreeSaver saver ("TindralPreset");
        preset.save (saver, false);

        TestPreset restored;
        // A stale path is set first, so the load has to clear it. If the stored empty path were
        // simply joined to the user folder, the result would be that folder rather than no file.
        restored.setCurrentFile ("/somewhere/Old.SVNPreset");
        ZB::Serializing::TreeLoader loader (saver.tree);
        ASSERT_TRUE (restored.load (loader, false));
        EXPECT_TRUE (restored.getCurrentFile().isEmpty()) << restored.getCurrentFile();
    }

    // A state element that is missing or too old changes nothing.
    juce::ValueTree noElement ("TindralPreset");
    juce::ValueTree tooOld ("TindralPreset");
    juce::ValueTree element ("presetState");
    element.setProperty ("name", "Old", nullptr);
    // One step below the lowest accepted version, 0.2.2.
    element.setProperty ("version", "0.2.1", nullptr);
    tooOld.appendChild (element, nullptr);
    // Gives the body a value that would show as 5 if it were loaded although the header was
    // refused.
    tooOld.setProperty ("value", 5, nullptr);
    for (auto& tree : { noElement, tooOld })
    {
        TestPreset preset;
        ZB::Serializing::TreeLoader loader (tree);
        EXPECT_FALSE (preset.load (loader, false));
        EXPECT_EQ (preset.getName(), "Default");
        EXPECT_EQ (preset.value, 0);
    }
}

TEST (PresetFileFormat, setModifiedCountsChangesOnly)
{
    TestPreset preset;
    const int start = preset.getInfo().getChangeCounter();
    // setModified returns the flag as it was before the call, not whether it changed. The first
    // call returns false though it sets the flag, and the second returns true though it changes
    // nothing; only the first adds to the counter.
    EXPECT_FALSE (preset.setModified (true));
    EXPECT_TRUE (preset.setModified (true));
    EXPECT_EQ (preset.getInfo().getChangeCounter(), start + 1);
    EXPECT_TRUE (preset.setModified (false));
    EXPECT_EQ (preset.getInfo().getChangeCounter(), start + 2);
}

TEST (PresetFileFormat, acceptsComparesIdentificationIgnoringCaseAndTheMinimumVersion)
{
    TestPreset preset;
    Description d;
    // A default-constructed description already carries the preset's own identification and an
    // accepted version, so each refusal below comes from the one field changed before it.
    EXPECT_TRUE (preset.accepts (d));
    d.idA = juce::String (Texts::idA).toUpperCase();
    EXPECT_TRUE (preset.accepts (d));
    d.version = ZB::Version (0, 2, 1);
    EXPECT_FALSE (preset.accepts (d));
    // The version is made acceptable again, so the next refusal can only come from the
    // identification.
    d.version = ZB::Version (0, 2, 2);
    d.idB = "Foreign";
    EXPECT_FALSE (preset.accepts (d));

    // Loading a foreign file does not make the preset accept foreign files instead of its own.
    TempRoots temp;
    const auto foreign = temp.base.getChildFile ("foreign.SVNPreset");
    writeRawPreset (foreign, "F", "1.0.0", 1, "Tree", "Someone", "Else");
    // loadFromFile checks the version but not the identification, so a foreign file loads here.
    // Callers that want to keep foreign presets out have to ask accepts.
    ASSERT_TRUE (preset.loadFromFile (foreign));
    EXPECT_TRUE (preset.accepts (Description()));
    EXPECT_FALSE (preset.accepts (*Description::fromFile (foreign)));
}

TEST (PresetFileFormat, saveAsNamesThePresetAfterTheFile)
{
    TempRoots temp;
    const auto user = ZB::getUserPresetsFolder();
    struct Case { const char* fileName; const char* name; };
    // Only a known preset extension is removed, and only the last one: "My.Pattern.SVNPreset"
    // gives "My.Pattern", while "archive.old" keeps its unknown ending. ".hidden" keeps its whole
    // name too.
    const Case cases[] = {
        { "My Preset.SVNPreset", "My Preset" },
        { "archive.old", "archive.old" },
        { "Sound.TindralSound", "Sound" },
        { "NoDot", "NoDot" },
        { ".hidden", ".hidden" },
        { "My.Pattern.SVNPreset", "My.Pattern" },
    };
    for (auto& c : cases)
    {
        TestPreset preset;
        preset.setModified (true);
        // Both flags are set so that saveAs has something to clear: the new file is the user's
        // own, whatever the preset was before.
        preset.getInfo().setReadOnly (true);
        const auto file = user.getChildFile ("sub").getChildFile (c.fileName);
        EXPECT_TRUE (preset.saveAs (file));
        EXPECT_EQ (preset.getName(), c.name);
        EXPECT_EQ (preset.getCurrentFile(), file.getFullPathName());
        EXPECT_FALSE (preset.isModified());
        EXPECT_FALSE (preset.isReadOnly());
        // Read back from the disk: the new name must be in the written header as well as in the
        // object, or a later listing would find a file whose stored name differs.
        EXPECT_EQ (headerName (file), c.name);
    }
}

TEST (PresetFileFormat, saveAsOutsideTheUserFolderOrFailingLeavesThePresetAsItWas)
{
    TempRoots temp;
    const auto outside = temp.base.getChildFile ("Desktop/Elsewhere.SVNPreset");
    // A folder whose path merely starts like the user folder is outside it too.
    const auto lookalike = juce::File (ZB::getUserPresetsFolder().getFullPathName() + "2/X.SVNPreset");
    // A plain file stands where a folder would be needed, so the save fails for any user, root
    // included, which a permission change would not ensure.
    const auto blocked = temp.base.getChildFile ("afile");
    blocked.replaceWithText ("x");
    const auto cannotWrite = blocked.getChildFile ("sub/X.SVNPreset");

    for (auto& file : { outside, lookalike, cannotWrite })
    {
        TestPreset preset;
        preset.setName ("Kept");
        preset.setCurrentFile ("/somewhere/Kept.SVNPreset");
        preset.setModified (true);
        const bool written = preset.saveAs (file);
        // Success and adoption are separate: the first two files are written and saveAs returns
        // true, yet the preset keeps its name, path and modified flag, as a mere copy went outside
        // the user folder.
        EXPECT_EQ (written, file != cannotWrite);
        EXPECT_EQ (file.existsAsFile(), file != cannotWrite);
        EXPECT_EQ (preset.getName(), "Kept");
        EXPECT_EQ (preset.getCurrentFile(), "/somewhere/Kept.SVNPreset");
        EXPECT_TRUE (preset.isModified());
    }
}

TEST (PresetFileFormat, nothingBelowTheFactoryFolderIsWrittenWhateverTheHeaderOrStateSays)
{
    TempRoots temp;
    TestPreset probe;
    const auto factory = probe.getRootFolder (Texts::factoryLabel);
    const auto user = probe.getRootFolder (Texts::userLabel);
    const auto factoryFile = factory.getChildFile ("Keys").getChildFile ("Glass.SVNPreset");
    writeRawPreset (factoryFile, "Glass");
    const auto before = factoryFile.loadFileAsString();
    // The user folder has to exist before the link can be made in it.
    user.createDirectory();
    const auto link = user.getChildFile ("link");
    ASSERT_TRUE (factory.createSymbolicLink (link, true));

    struct Case { const char* label; juce::String path; };
    // Four spellings that end below the factory folder. The third climbs from User through Presets
    // and the user root to their common base, then goes down into the factory, so comparing the
    // start of the text would take it for a user file.
    const Case cases[] = {
        { "the file itself", factoryFile.getFullPathName() },
        { "a new file there", factory.getFullPathName() + "/Keys/New.SVNPreset" },
        { "through ..", user.getFullPathName() + "/../../../factory/Presets/Factory/Keys/Glass.SVNPreset" },
        { "through a link", link.getFullPathName() + "/Keys/Glass.SVNPreset" },
    };
    for (const auto& c : cases)
    {
        TestPreset preset;
        preset.setName ("Glass");
        preset.setCurrentFile (c.path);
        preset.setModified (true);
        // The header does not say read-only, so the protection checked next can only come from
        // where the path leads.
        EXPECT_FALSE (preset.isReadOnly()) << c.label;
        EXPECT_TRUE (preset.isWriteProtected()) << c.label;
        EXPECT_FALSE (preset.saveAs (juce::File (c.path))) << c.label;
        EXPECT_EQ (factoryFile.loadFileAsString(), before) << c.label;
        EXPECT_FALSE (factory.getChildFile ("Keys/New.SVNPreset").exists()) << c.label;
        EXPECT_TRUE (preset.isModified()) << c.label;
        // The path stays exactly as it was set, dots and link included; it is resolved for the
        // check, not rewritten.
        EXPECT_EQ (preset.getCurrentFile(), c.path) << c.label;
    }

    // A user file beside it is written as ever.
    TestPreset mine;
    mine.setCurrentFile (user.getChildFile ("Mine.SVNPreset").getFullPathName());
    EXPECT_FALSE (mine.isWriteProtected());
    EXPECT_TRUE (mine.saveAs (user.getChildFile ("Mine.SVNPreset")));
}

TEST (PresetFileFormat, nothingALinkLeadsToOutOfThePresetFoldersIsWritten)
{
    TempRoots temp;
    TestPreset probe;
    const auto user = probe.getRootFolder (Texts::userLabel);
    // The user folder itself kept on another disk: its own files are written as ever.
    const auto disk = temp.base.getChildFile ("disk");
    ASSERT_TRUE (disk.getChildFile ("Song").createDirectory().wasOk());
    // Only the parent is created, because the user folder itself is about to be a link to the
    // other disk.
    ASSERT_TRUE (user.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (disk.createSymbolicLink (user, true));
    ASSERT_TRUE (disk.getChildFile ("Song").createSymbolicLink (user.getChildFile ("alias"), true));

    const auto outside = temp.base.getChildFile ("outside");
    const auto verse = outside.getChildFile ("Verse.SVNPreset");
    writeRawPreset (verse, "Verse");
    ASSERT_TRUE (outside.createSymbolicLink (user.getChildFile ("ext"), true));
    ASSERT_TRUE (verse.createSymbolicLink (user.getChildFile ("Linked.SVNPreset"), true));
    // Taken once the outside preset is in place, so a difference later means that a save reached
    // it or added a file.
    const auto before = LinkLoops::contentsOf (outside);

    struct Case { const char* label; juce::File file; bool protectedFile; };
    // What decides is where a path really ends compared with where the user folder really is.
    // "alias" leads to Song on the same disk and stays inside, while "ext" leaves it although its
    // path begins with the user folder.
    const Case cases[] = {
        { "a file through a link to a folder outside", user.getChildFile ("ext/Verse.SVNPreset"), true },
        { "a new file there", user.getChildFile ("ext/New.SVNPreset"), true },
        { "a link to a file outside", user.getChildFile ("Linked.SVNPreset"), true },
        { "a file of the user folder on its other disk", user.getChildFile ("Mine.SVNPreset"), false },
        { "a file through a link to a folder of its own", user.getChildFile ("alias/Mine.SVNPreset"), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        TestPreset preset;
        preset.setName ("Verse");
        preset.setCurrentFile (c.file.getFullPathName());
        preset.setModified (true);
        EXPECT_EQ (preset.isWriteProtected(), c.protectedFile);
        EXPECT_EQ (preset.saveAs (c.file), ! c.protectedFile);
        // The flag is cleared only by a save that took place, so a refused one still shows unsaved
        // changes.
        EXPECT_EQ (preset.isModified(), c.protectedFile);
        EXPECT_EQ (LinkLoops::contentsOf (outside).joinIntoString ("\n"), before.joinIntoString ("\n"));
    }
    // The save through "alias" landed in the real Song folder, so the link was followed rather
    // than replaced.
    EXPECT_TRUE (disk.getChildFile ("Song/Mine.SVNPreset").existsAsFile());
}

TEST (PresetFileFormat, importNumbersNamesAndAlwaysTerminates)
{
    TempRoots temp;
    const auto user = ZB::getUserPresetsFolder();
    const auto source = temp.base.getChildFile ("downloads/Bass.SVNPreset");
    writeRawPreset (source, "Bass");
    user.createDirectory();
    // These are not presets at all; a name counts as taken because the file exists, whatever it
    // contains. With Bass and Bass(1) occupied, the import settles on Bass(2).
    user.getChildFile ("Bass.SVNPreset").replaceWithText ("x");
    user.getChildFile ("Bass(1).SVNPreset").replaceWithText ("x");

    TestPreset preset;
    ASSERT_TRUE (preset.importPresetFile (source, user));
    EXPECT_EQ (preset.getName(), "Bass(2)");
    EXPECT_TRUE (user.getChildFile ("Bass(2).SVNPreset").existsAsFile());
    // writeRawPreset was given no value for this source, so 7 is what it writes by default, and
    // finding it shows that the body was imported along with the header.
    EXPECT_EQ (preset.value, 7);
    EXPECT_EQ (preset.getCurrentFile(), user.getChildFile ("Bass(2).SVNPreset").getFullPathName());

    // A dot inside a name is part of it: the extension is appended, numbered tries too.
    TestPreset dotted;
    dotted.setName ("My.Pattern");
    ASSERT_TRUE (dotted.saveIntoFolder (user).has_value());
    EXPECT_TRUE (user.getChildFile ("My.Pattern.SVNPreset").existsAsFile());
    EXPECT_EQ (dotted.getName(), "My.Pattern");
    dotted.setName ("My.Pattern");
    const auto second = dotted.saveIntoFolder (user);
    ASSERT_TRUE (second.has_value());
    // The number follows the whole name and the extension comes last. Treating ".Pattern" as an
    // extension would have lost part of the name.
    EXPECT_EQ (second->getFileName(), "My.Pattern(1).SVNPreset");
    EXPECT_EQ (dotted.getName(), "My.Pattern(1)");
}

TEST (PresetFileFormat, importedHeaderNamesBecomeOneLegalFileName)
{
    TempRoots temp;
    const auto user = ZB::getUserPresetsFolder();
    struct Case { const char* headerName; const char* fileName; };
    // Slashes and backslashes become underscores and leading dots go: "../../escape" turns into
    // ".._.._escape" and then "_.._escape". Nothing is left of "..", so the default name is used.
    const Case cases[] = {
        { "../../escape", "_.._escape.SVNPreset" },
        { "a/b\\c", "a_b_c.SVNPreset" },
        { "..", "Default.SVNPreset" },
    };
    for (auto& c : cases)
    {
        const auto source = temp.base.getChildFile ("in/src.SVNPreset");
        writeRawPreset (source, c.headerName);
        TestPreset preset;
        ASSERT_TRUE (preset.importPresetFile (source, user)) << c.headerName;
        EXPECT_TRUE (user.getChildFile (c.fileName).existsAsFile()) << c.headerName;
        EXPECT_EQ (juce::File (preset.getCurrentFile()).getParentDirectory(), user);
    }
    // Two levels above the user folder is the user root, where "../../escape" would have landed if
    // the name had been used as a path. The search is not recursive, so the imported files
    // themselves do not count.
    EXPECT_EQ (temp.userRoot.findChildFiles (juce::File::findFiles, false).size(), 0);
}

// One thread saves the state while the other changes the header, and both use the same preset. The
// saver belongs to the host thread alone, so the name it checks is the copy made by that save.
TEST (PresetFileFormat, headerFieldsChangeUnderTheLockWhileAHostSavesTheState)
{
    TestPreset preset;
    std::atomic<bool> done { false };
    std::thread host ([&]
    {
        while (! done)
        {
            ZB::Serializing::TreeSaver saver ("TindralPreset");
            preset.save (saver, false);
            const auto name = saver.tree.getChild (0).getProperty ("name").toString();
            EXPECT_TRUE (name == "Default" || name.startsWith ("Name ")) << name;
        }
    });

    for (int i = 0; i < 3000; ++i)
    {
        // The length differs from one name to the next, from no added x up to 49, so a save that
        // read a string during its replacement would be likelier to show.
        preset.setName ("Name " + juce::String (i) + juce::String::repeatedString ("x", i % 50));
        preset.setCurrentFile ("/tmp/" + juce::String (i) + ".SVNPreset");
        // The value alternates from true at 0, so each call really changes the flag instead of
        // repeating it.
        preset.setModified (i % 2 == 0);
    }
    // Must come before the join: the host loop ends only when it sees this flag, and the join
    // would otherwise wait forever.
    done = true;
    host.join();
}
