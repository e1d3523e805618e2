// An import the musician asked for that adds nothing says so, in both preset browsers: a
// notice names the file and the reason in plain words, and nothing is imported; an import
// that works shows no notice.
#include "SoundBrowserRig.h"
#include "platform/PresetRoots.h"
#include "editor/browsers/VarnPresetSelComp.h"
#include "platform/SafeXml.h"
#include "presets/VarnelPreset.h"
#include "support/FileSizeLimit.h"
#include <sys/stat.h>

using namespace SoundBrowserTests;

namespace
{
    // The header of a preset file with only maker and version left open, so a case can spoil one
    // of them and keep the rest acceptable. Extra elements go after the header, inside the root.
    juce::String presetText (const juce::String& maker, const juce::String& version, const juce::String& inside = {})
    {
        return "<Tree><Info name=\"Imported\" category=\"User\" maker=\"" + maker + "\" product=\"Tindral\" version=\""
               + version + "\" readOnly=\"0\"/>" + inside + "</Tree>";
    }

    // A bare chain of elements without a root of its own, meant to be placed inside presetText.
    // The root adds one more level: nested (3) there makes a tree four levels deep.
    juce::String nested (int levels)
    {
        juce::String text;
        for (int i = 0; i < levels; ++i)
            text << "<a>";
        for (int i = 0; i < levels; ++i)
            text << "</a>";
        return text;
    }

    /** Files below the folder, however deep. */
    int filesBelow (const juce::File& folder)
    {
        // Folders aren't counted, so an import that made only an empty folder leaves the number
        // unchanged.
        return folder.findChildFiles (juce::File::findFiles, true).size();
    }

    /** One of the two browsers: how it imports the file chosen, where it keeps imports and
        what it holds now. */
    struct Kind
    {
        const char* name;
        juce::String extension;
        // Runs the whole import, including the answer to the file chooser. Notices shown by then
        // are in messages when it returns, so the checks can follow at once.
        std::function<void (const juce::File&)> import;
        std::function<juce::File()> userFolder;
        std::function<juce::String()> presetName;
        // Saves the browser's current preset under the name "Good", which also renames the current
        // preset itself.
        std::function<void (const juce::File&)> writeGood;
        // Points to a vector owned by the test, which clears it before an import and reads it
        // afterwards.
        std::vector<PresetBrowserBase::Message>* messages;
    };
}

// Each browser goes through all refusals, then a good file, then the same good file with no room
// to save it. The table of kinds hides how the two differ: the pattern browser has hooks of its
// own, while the sound browser's dialogs go through the spy.
TEST (PresetImport, anImportThatAddsNothingNamesTheFileAndTheReason)
{
    // Preset roots of its own: what the imports write stays out of the other tests' folders.
    const auto roots = TestHelpers::makeTempFolder ("imports-roots");
    // Declared before the rig and the browsers, so the roots are in force when those are built and
    // until they are destroyed.
    const ZB::ScopedPresetRoots scopedRoots (roots.getChildFile ("factory"), roots.getChildFile ("user"));
    DialogSpy spy;
    BrowserRig rig;
    SoundTests::removeKnownPlugins();

    std::vector<PresetBrowserBase::Message> patternMessages, soundMessages;
    VarnPresetSelComp patterns (rig.state);
    juce::File patternChoice;
    // Answers the chooser at once, from within importPreset. The choice is captured by reference,
    // so it has to be set before the import starts.
    patterns.chooseFile = [&] (const PresetBrowserBase::FileRequest&, std::function<void (const juce::File&)> done) { done (patternChoice); };
    patterns.presentMessage = [&] (const PresetBrowserBase::Message& m, std::function<void (int)>) { patternMessages.push_back (m); };
    SoundPresetSelComp sounds (rig.state);
    ASSERT_TRUE (rig.settle());
    // The pattern list has a refresh state of its own. Waiting until it is idle keeps a refresh
    // still under way from mixing with the names and file counts compared below.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return rig.model.patternRefreshState.load() == presetRefreshIdle; }, 20000));

    auto& pattern = rig.model.patternPreset;
    const Kind kinds[] = {
        { "pattern preset", VarnelPreset::extension,
          [&] (const juce::File& f) { patternChoice = f; patterns.importPreset(); },
          [&] { return patterns.getUserFolder(); },
          [&] { return pattern.getName(); },
          [&] (const juce::File& f) { pattern.setName ("Good"); ASSERT_TRUE (pattern.saveToFile (f)); },
          &patternMessages },
        { "sound preset", SoundPreset::fileExtension,
          [&] (const juce::File& f)
          {
              // The sound import needs two steps: importPreset asks for a file and the spy then
              // answers. The spy's notices are copied over so that both kinds report in the same
              // form, and the spy is emptied on both sides so that no notice is counted twice.
              spy.messages.clear();
              sounds.importPreset();
              spy.chooseFile (f);
              for (auto& shown : spy.messages)
                  soundMessages.push_back (shown.message);
              spy.messages.clear();
          },
          [&] { return sounds.getUserFolder(); },
          [&] { return rig.preset().getName(); },
          [&] (const juce::File& f) { rig.preset().setName ("Good"); ASSERT_TRUE (rig.preset().saveToFile (f)); },
          &soundMessages },
    };

    struct Refusal
    {
        const char* label;
        // An ASSERT that fails in one of these functions ends only that function, not the test
        // around it.
        std::function<void (const juce::File&)> write;
        // A part of the text is enough, so the notice may be reworded around it.
        const char* reason;   // words the notice holds
    };
    // Each file is spoiled in one way, and the expected words differ where the cause does, so a
    // refusal for the wrong reason fails too.
    const Refusal refusals[] = {
        { "random bytes", [] (const juce::File& f)
          {
              juce::MemoryBlock bytes (4096);
              juce::Random random (7);
              random.fillBitsRandomly (bytes.getData(), bytes.getSize());
              ASSERT_TRUE (f.replaceWithData (bytes.getData(), bytes.getSize()));
          }, "no readable XML" },
        { "XML of another program", [] (const juce::File& f)
          { ASSERT_TRUE (f.replaceWithText ("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"1\"/></svg>")); },
          "not a Tindral" },
        { "a preset of another maker", [] (const juce::File& f) { ASSERT_TRUE (f.replaceWithText (presetText ("Someone", "1.0.0"))); },
          "not a Tindral" },
        { "too large", [] (const juce::File& f)
          {
              ASSERT_TRUE (f.replaceWithText (presetText ("Quellmark", "1.0.0")));
              // One byte over the limit is the smallest size that has to be refused. The file
              // still starts with an acceptable preset; the added bytes read as zeros.
              ASSERT_EQ (::truncate (f.getFullPathName().toRawUTF8(), (off_t) ZB::SafeXml::defaultLimits.maxBytes + 1), 0);
          }, "larger than" },
        { "too deep", [] (const juce::File& f)
          { ASSERT_TRUE (f.replaceWithText (presetText ("Quellmark", "1.0.0", nested (ZB::SafeXml::defaultLimits.maxDepth + 1)))); },
          "nested deeper" },
        { "too old", [] (const juce::File& f) { ASSERT_TRUE (f.replaceWithText (presetText ("Quellmark", "0.1.0"))); },
          "older preset format" },
    };

    // The files to import lie outside the preset roots, so writing them doesn't change the counts
    // of the user folders.
    const auto outside = TestHelpers::makeTempFolder ("imports");
    for (const auto& kind : kinds)
    {
        for (const auto& refusal : refusals)
        {
            SCOPED_TRACE (juce::String (kind.name) + ", " + refusal.label);
            // The file has the extension its browser expects, so only the content can be the
            // cause. "too large" becomes the name "too-large" plus that extension.
            const auto file = outside.getChildFile (juce::String (refusal.label).replaceCharacter (' ', '-') + "." + kind.extension);
            refusal.write (file);
            // Both are taken after the file is written and before the import, so a difference
            // later comes from the import alone.
            const auto nameBefore = kind.presetName();
            const int filesBefore = filesBelow (kind.userFolder());
            kind.messages->clear();

            kind.import (file);

            EXPECT_EQ (kind.messages->size(), 1u) << (kind.messages->empty() ? juce::String() : kind.messages->back().title);
            // The checks below read the first notice, which doesn't exist in an empty list. Going
            // on with the next refusal instead of ending the test still reports the others.
            if (kind.messages->size() != 1)
                continue;
            const auto& notice = kind.messages->front();
            EXPECT_EQ (notice.icon, juce::MessageBoxIconType::WarningIcon);
            EXPECT_EQ (notice.title, "Preset not imported");
            EXPECT_TRUE (notice.text.contains (file.getFileName())) << notice.text;
            EXPECT_TRUE (notice.text.contains (refusal.reason)) << notice.text;
            EXPECT_EQ (kind.presetName(), nameBefore);
            EXPECT_EQ (filesBelow (kind.userFolder()), filesBefore);
        }

        SCOPED_TRACE (juce::String (kind.name) + ", a good preset");
        const auto good = outside.getChildFile ("good." + kind.extension);
        // Saving comes before the count and before the notices are cleared, so neither includes
        // anything from the setup.
        kind.writeGood (good);
        const int filesBefore = filesBelow (kind.userFolder());
        kind.messages->clear();
        kind.import (good);
        EXPECT_TRUE (kind.messages->empty());
        EXPECT_EQ (kind.presetName(), "Good");
        EXPECT_EQ (filesBelow (kind.userFolder()), filesBefore + 1);

        // A good preset that cannot be kept in the user folder (a full disk) is not imported
        // either, and that is said too.
        SCOPED_TRACE ("a full disk");
        kind.messages->clear();
        {
            // The limit holds only inside this block. Saving the files of the next kind would
            // otherwise fail as well.
            const TestHelpers::ScopedFileSizeLimit limit (16);
            kind.import (good);
        }
        // filesBefore dates from before the first good import. With 0 files then, that import made
        // it 1, and it must still be 1: the failed one leaves no partial file behind.
        EXPECT_EQ (filesBelow (kind.userFolder()), filesBefore + 1);
        ASSERT_EQ (kind.messages->size(), 1u);
        EXPECT_EQ (kind.messages->front().title, PresetBrowserBase::notSavedTitle);
        EXPECT_TRUE (kind.messages->front().text.contains (kind.userFolder().getFullPathName())) << kind.messages->front().text;
    }
    // Lets work started by the imports finish while the rig and the test's own roots still exist.
    ASSERT_TRUE (rig.settle());
}

// A preset of the other kind carries the same header as one of the kind asked for: it is
// refused by its body, whatever its file's extension says, and nothing is written or renamed.
TEST (PresetImport, aPresetOfTheOtherKindIsRefusedAndSaysWhichKindItIs)
{
    const auto roots = TestHelpers::makeTempFolder ("other-kind-roots");
    const ZB::ScopedPresetRoots scopedRoots (roots.getChildFile ("factory"), roots.getChildFile ("user"));
    DialogSpy spy;
    BrowserRig rig;
    SoundTests::removeKnownPlugins();

    std::vector<PresetBrowserBase::Message> patternMessages;
    VarnPresetSelComp patterns (rig.state);
    juce::File patternChoice;
    patterns.chooseFile = [&] (const PresetBrowserBase::FileRequest&, std::function<void (const juce::File&)> done) { done (patternChoice); };
    patterns.presentMessage = [&] (const PresetBrowserBase::Message& m, std::function<void (int)>) { patternMessages.push_back (m); };
    SoundPresetSelComp sounds (rig.state);
    ASSERT_TRUE (rig.settle());
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return rig.model.patternRefreshState.load() == presetRefreshIdle; }, 20000));

    auto& pattern = rig.model.patternPreset;
    const auto outside = TestHelpers::makeTempFolder ("other-kinds");
    // The extension is chosen apart from the content, so the same sound preset can be written
    // under either kind's extension. Saving goes through the current preset, which is left with
    // the name "Warm Pad".
    const auto soundFile = [&] (const juce::String& extension)
    {
        const auto file = outside.getChildFile ("Warm Pad." + extension);
        rig.preset().setName ("Warm Pad");
        EXPECT_TRUE (rig.preset().saveToFile (file));
        return file;
    };
    // The counterpart for patterns: it leaves the current pattern named "Bass Walk".
    const auto patternFile = [&] (const juce::String& extension)
    {
        const auto file = outside.getChildFile ("Bass Walk." + extension);
        pattern.setName ("Bass Walk");
        EXPECT_TRUE (pattern.saveToFile (file));
        return file;
    };

    pattern.setName ("Current Pattern");
    rig.preset().setName ("Current Sound");
    // Joins both names, here "Current Pattern | Current Sound", so one comparison notices a rename
    // in either browser.
    const auto currentNames = [&] { return pattern.getName() + " | " + rig.preset().getName(); };
    const auto before = currentNames();

    struct Case
    {
        const char* label;
        // Called inside the loop and not while the table is built, because writing renames a
        // current preset.
        std::function<juce::File()> write;
        bool intoPatterns;    // else into the sound import
        const char* reason;
    };
    const Case cases[] = {
        { "a sound preset into the pattern import", [&] { return soundFile (SoundPreset::fileExtension); }, true,
          "a sound preset, not a pattern preset" },
        { "a sound preset renamed to a pattern preset", [&] { return soundFile (VarnelPreset::extension); }, true,
          "a sound preset, not a pattern preset" },
        { "a pattern preset into the sound import", [&] { return patternFile (VarnelPreset::extension); }, false,
          "a pattern preset, not a sound preset" },
        { "a pattern preset renamed to a sound preset", [&] { return patternFile (SoundPreset::fileExtension); }, false,
          "a pattern preset, not a sound preset" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto file = c.write();
        // The names are set back after the file is written. In the other order the current sound
        // would still be "Warm Pad" and the comparison with before would fail without any import
        // at fault.
        pattern.setName ("Current Pattern");
        rig.preset().setName ("Current Sound");
        // Both user folders are counted for each case, since a preset taken for the wrong kind
        // could end up in either.
        const int patternFiles = filesBelow (patterns.getUserFolder());
        const int soundFiles = filesBelow (sounds.getUserFolder());
        patternMessages.clear();
        spy.messages.clear();

        std::vector<PresetBrowserBase::Message> shown;
        if (c.intoPatterns)
        {
            // The choice has to be in place first, because the chooser hook hands it over during
            // importPreset.
            patternChoice = file;
            patterns.importPreset();
            shown = patternMessages;
        }
        else
        {
            sounds.importPreset();
            // Here the answer comes after the request, the reverse of the pattern branch.
            spy.chooseFile (file);
            for (auto& m : spy.messages)
                shown.push_back (m.message);
        }

        // The checks below index the first notice, so the test ends here if there is none or more
        // than one.
        ASSERT_EQ (shown.size(), 1u);
        EXPECT_EQ (shown[0].title, PresetBrowserBase::notImportedTitle);
        EXPECT_TRUE (shown[0].text.contains (file.getFileName())) << shown[0].text;
        EXPECT_TRUE (shown[0].text.contains (c.reason)) << shown[0].text;
        EXPECT_EQ (currentNames(), before);
        EXPECT_EQ (filesBelow (patterns.getUserFolder()), patternFiles);
        EXPECT_EQ (filesBelow (sounds.getUserFolder()), soundFiles);
    }
    ASSERT_TRUE (rig.settle());
}
