// Preset and folder names come from outside: typed names, headers of imported files, a
// plug-in maker's name. Whatever the text, the file lands inside its folder, keeps a
// readable name and is listed again by the next scan.
#include "PresetTestSupport.h"
#include "platform/FileNames.h"
#include "presets/PresetFiles.h"
#include "presets/PresetInfo.h"
#include "presets/PresetSelection.h"
#include "presets/SoundPresetSelection.h"
#include <cstdlib>

using namespace PresetTests;

namespace
{
    struct NameCase
    {
        const char* label;
        juce::String name;
        /** A readable name the file and the preset keep exactly as it is. */
        bool kept = false;
    };

    std::vector<NameCase> hostileNames()
    {
        return {
            { "tilde", "~x" },
            { "tilde slash", "~/x" },
            { "tilde draft", "~draft" },
            { "dot", "." },
            { "dot dot", ".." },
            { "dot dot slash", "../../x" },
            { "slash", "a/b" },
            { "backslash", "a\\b" },
            { "control characters", juce::String ("a") + juce::String::charToString (1) + "b\tc\nd" + juce::String::charToString (127) },
            { "300 characters", juce::String::repeatedString ("n", 300) },
            { "300 two-byte characters", juce::String::repeatedString (juce::String::charToString (0xe9), 300) },
            { "spaces and dots around", "  . Bass .  " },
            { "leading dot", ".hidden" },
            { "non-ASCII", juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f\x65 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\xb9")) },
            { "empty", "" },
            { "only spaces", "   " },
            // A dot inside a name is part of it; only a preset kind's own extension is not.
            { "a version number", "Groove 1.5", true },
            { "an abbreviation", "Mr. Bass", true },
            { "two names alike up to their dot, first", "Verse 1.1", true },
            { "two names alike up to their dot, second", "Verse 1.2", true },
            { "a dot and a word", "Intro.Fill", true },
        };
    }

    /** Readable: a name of its own, one component, no control characters, nothing hidden
        at the start, no dot or space at either end, within the length limit. */
    void expectReadable (const juce::String& stem, const std::string& label)
    {
        EXPECT_TRUE (stem.isNotEmpty()) << label;
        EXPECT_FALSE (stem.containsAnyOf ("/\\")) << label;
        for (auto p = stem.getCharPointer(); ! p.isEmpty(); ++p)
            EXPECT_GE ((int) *p, 32) << label;
        EXPECT_FALSE (stem.startsWithChar ('.') || stem.startsWithChar (' ')) << label;
        EXPECT_FALSE (stem.endsWithChar ('.') || stem.endsWithChar (' ')) << label;
        EXPECT_LE ((int) stem.getNumBytesAsUTF8(), ZB::maxFileNameBytes) << label;
    }

    /** The current folder and the home folder point at empty temporary folders while it
        lives: a name read as a path relative to either would show up there. */
    struct WatchedFolders
    {
        juce::File home = TestHelpers::makeTempFolder ("home");
        juce::File work = TestHelpers::makeTempFolder ("work");
        juce::File previousWork = juce::File::getCurrentWorkingDirectory();
        juce::String previousHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});

        WatchedFolders()
        {
            setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
            work.setAsCurrentWorkingDirectory();
        }

        ~WatchedFolders()
        {
            previousWork.setAsCurrentWorkingDirectory();
            setenv ("HOME", previousHome.toRawUTF8(), 1);
        }

        bool untouched() const
        {
            return home.findChildFiles (juce::File::findFilesAndDirectories, true, "*").isEmpty()
                && work.findChildFiles (juce::File::findFilesAndDirectories, true, "*").isEmpty();
        }
    };

    /** Temporary roots, watched home and working folders, and a preset with its user folder. */
    struct PresetNames : ::testing::Test
    {
        TempRoots temp;
        WatchedFolders watched;
        TestPreset preset;
        juce::File user = preset.getRootFolder (Texts::userLabel);
    };

    /** Every pattern preset file the kind's scan lists in the folder, by file. */
    std::map<juce::String, juce::String> scanned (TestPreset& preset)
    {
        PresetSelection selection (preset, [&preset] (const juce::File& f) { return readPatternPresetDescription (f, preset); });
        selection.rebuild ([] { return false; });
        std::map<juce::String, juce::String> found;
        for (auto& tree : selection.trees)
            for (auto& d : tree.getAllDescriptions())
                found[d.file] = d.name;
        return found;
    }
}

TEST_F (PresetNames, everyNameFromOutsideIsSavedInsideItsFolderReadableAndFoundAgain)
{

    std::vector<std::pair<std::string, juce::File>> written;
    for (const auto& c : hostileNames())
    {
        preset.setName (c.name);
        const auto file = preset.saveIntoFolder (user);
        ASSERT_TRUE (file.has_value()) << c.label;
        EXPECT_EQ (file->getParentDirectory(), user) << c.label;
        EXPECT_TRUE (file->existsAsFile()) << c.label;
        expectReadable (presetStem (*file), c.label);
        if (c.kept)
        {
            EXPECT_EQ (file->getFileName(), c.name + ".SVNPreset") << c.label;
            EXPECT_EQ (preset.getName(), c.name) << c.label;
        }
        written.emplace_back (c.label, *file);
    }
    EXPECT_TRUE (watched.untouched());

    // Scanned twice: names settle after the first scan and stay the same.
    const auto first = scanned (preset);
    const auto second = scanned (preset);
    EXPECT_EQ (first, second);
    for (const auto& [label, file] : written)
    {
        // A name with nothing readable falls back to the initial name, which no file may
        // keep: the scan numbers it, inside the folder.
        if (presetStem (file) == Texts::defaultName)
            continue;
        ASSERT_EQ (first.count (file.getFullPathName()), 1u) << label;
        EXPECT_EQ (first.at (file.getFullPathName()), presetStem (file)) << label;
    }
    EXPECT_EQ (first.size(), written.size());
    for (const auto& [path, name] : first)
        EXPECT_EQ (juce::File (path).getParentDirectory(), user) << path;
    EXPECT_EQ (fileNamesIn (user).size(), (int) written.size());
    EXPECT_TRUE (watched.untouched());
}

TEST_F (PresetNames, aHeaderNameFromOutsideIsRenamedInsideItsFolderByTheScan)
{

    int n = 0;
    for (const auto& c : hostileNames())
        writeRawPreset (user.getChildFile ("file" + juce::String (n++) + ".SVNPreset"), c.name);

    const auto first = scanned (preset);
    EXPECT_EQ ((int) first.size(), n);
    for (const auto& [path, name] : first)
    {
        const juce::File file (path);
        EXPECT_EQ (file.getParentDirectory(), user) << path;
        EXPECT_TRUE (file.existsAsFile()) << path;
        expectReadable (name, path.toStdString());
        EXPECT_EQ (headerName (file), name) << path;
    }
    EXPECT_EQ (scanned (preset), first);
    EXPECT_EQ (fileNamesIn (user).size(), n);
    EXPECT_TRUE (watched.untouched());
}

TEST_F (PresetNames, anImportedHeaderNameLandsInTheUserFolder)
{
    const auto outside = temp.base.getChildFile ("download/import.SVNPreset");

    size_t imported = 0;
    for (const auto& c : hostileNames())
    {
        writeRawPreset (outside, c.name);
        // A header without a name is incomplete and refused.
        const bool accepted = preset.importPresetFile (outside, user);
        EXPECT_EQ (accepted, c.name.isNotEmpty()) << c.label;
        if (! accepted)
            continue;
        ++imported;
        const juce::File current (preset.getCurrentFile());
        EXPECT_EQ (current.getParentDirectory(), user) << c.label;
        EXPECT_TRUE (current.existsAsFile()) << c.label;
        if (c.kept)
        {
            EXPECT_EQ (current.getFileName(), c.name + ".SVNPreset") << c.label;
            EXPECT_EQ (preset.getName(), c.name) << c.label;
        }
    }
    EXPECT_EQ (scanned (preset).size(), imported);
    EXPECT_TRUE (watched.untouched());
}

TEST_F (PresetNames, aSavedCurrentFileStartingWithATildeComesBackInsideTheUserFolder)
{
    preset.setName ("~draft");
    const auto file = preset.saveIntoFolder (user);
    ASSERT_TRUE (file.has_value());

    ZB::Serializing::TreeSaver saver ("state");
    preset.save (saver, false);

    TestPreset restored;
    ZB::Serializing::TreeLoader loader (saver.tree);
    ASSERT_TRUE (restored.load (loader, false));
    EXPECT_EQ (juce::File (restored.getCurrentFile()), *file);
    EXPECT_TRUE (watched.untouched());
}

TEST (BankFolderNames, anyMakerStaysBelowTheRoot)
{
    TempRoots temp;
    const auto root = temp.userRoot.getChildFile ("Sounds");
    for (const auto& c : hostileNames())
    {
        juce::PluginDescription plugin;
        plugin.manufacturerName = c.name;
        plugin.name = c.name;
        plugin.pluginFormatName = "VST3";
        const auto bank = getBankFolder (root, plugin);
        EXPECT_EQ (bank.getParentDirectory().getParentDirectory(), root) << c.label;
        expectReadable (bank.getParentDirectory().getFileName(), c.label);
        EXPECT_TRUE (bank.createDirectory().wasOk()) << c.label;
        EXPECT_TRUE (bank.isAChildOf (root)) << c.label;
    }
}

TEST (SaveAsTarget, aChoiceIsWrittenInsideTheRootWithTheExtensionOrRefused)
{
    const juce::File root ("/tmp/root/User");
    struct Case { juce::File chosen; juce::String expected; };
    const Case cases[] = {
        { root.getChildFile ("Bass"), "/tmp/root/User/Bass.SVNPreset" },
        { root.getChildFile ("Bass.SVNPreset"), "/tmp/root/User/Bass.SVNPreset" },
        { root.getChildFile ("Sub/Bass"), "/tmp/root/User/Sub/Bass.SVNPreset" },
        { root.getChildFile ("../../x"), "/tmp/root/User/x.SVNPreset" },
        { juce::File ("/home/someone/Desktop/Lead.SVNPreset"), "/tmp/root/User/Lead.SVNPreset" },
        { root.getChildFile ("My.Pattern"), "/tmp/root/User/My.Pattern.SVNPreset" },
        { ZB::childOf (root, "~draft"), "/tmp/root/User/~draft.SVNPreset" },
        { ZB::childOf (root, " Pad "), "/tmp/root/User/Pad.SVNPreset" },
        { ZB::childOf (root, "   "), {} },
        { ZB::childOf (root, ".SVNPreset"), {} },
        { ZB::childOf (root, "..."), {} },
    };
    for (const auto& c : cases)
    {
        const auto target = saveAsTarget (c.chosen, root, "SVNPreset");
        EXPECT_EQ (target.has_value(), c.expected.isNotEmpty()) << c.chosen.getFullPathName();
        if (target)
            EXPECT_EQ (target->getFullPathName(), c.expected) << c.chosen.getFullPathName();
    }
}
