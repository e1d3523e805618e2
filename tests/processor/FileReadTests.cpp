// Files the instrument reads from paths that came from outside (a saved state, the install
// step, the preset and settings folders): a named pipe in place of any of them is refused
// at once, as an unreadable file is, and the state in memory is kept.
#include "engine/Processor.h"
#include "platform/AppDataFolder.h"
#include "platform/PresetRoots.h"
#include "platform/SettingsFiles.h"
#include "presets/Favourites.h"
#include "sound/KnownPluginListReader.h"
#include "support/PipeInPlace.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>

namespace
{
    /** Sets the attribute on every element that has it; how many there were. */
    int setEverywhere (juce::XmlElement& xml, const juce::String& name, const juce::String& value)
    {
        int count = 0;
        // An attribute is only overwritten where it already exists, never added. A name the saved
        // state no longer uses therefore gives a count of 0, and the callers' check for exactly 1
        // stops the test instead of letting it pass on an unedited state.
        if (xml.hasAttribute (name))
        {
            xml.setAttribute (name, value);
            ++count;
        }
        for (auto* child : xml.getChildIterator())
            count += setEverywhere (*child, name, value);
        return count;
    }
}

TEST (FileReads, aStateWhoseSampleIsAPipeIsAppliedAndTheSampleRefused)
{
    Processor processor;
    ASSERT_TRUE (TestHelpers::dispatchPostedMessages()); // the default sample's deferred load
    auto& engine = processor.sampler.getEngine();
    engine.loadSample (TestHelpers::writeSineWav (4800));
    ASSERT_EQ (engine.getSynthesiser().getNumSounds(), 1);
    // The address is kept to prove identity later: a count of one sound could not tell the kept
    // sound from a newly loaded one.
    const auto* soundBefore = engine.getSynthesiser().getSound (0).get();

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    // The binary state is turned back into XML so that single attributes can be changed, then
    // packed again below.
    auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);

    const auto pipe = TestHelpers::makeTempFolder ("pipes").getChildFile ("sample.wav");
    ASSERT_TRUE (PipeInPlace::make (pipe));
    ASSERT_EQ (setEverywhere (*xml, "samplePath", pipe.getFullPathName()), 1);
    // A second, harmless change travels in the same state. It shows that refusing the sample does
    // not discard the rest: the attack must arrive as 0.25 while the old sound stays.
    ASSERT_EQ (setEverywhere (*xml, "attack", "0.25"), 1);
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (*xml, state);

    // Opening a named pipe that has no writer can block for good, so the return of the call is
    // checked as well as its result.
    EXPECT_TRUE (PipeInPlace::readReturns (pipe, [&] { processor.setStateInformation (state.getData(), (int) state.getSize()); }));
    EXPECT_FLOAT_EQ (engine.getAttack(), 0.25f);
    ASSERT_EQ (engine.getSynthesiser().getNumSounds(), 1);
    EXPECT_EQ (engine.getSynthesiser().getSound (0).get(), soundBefore);
    EXPECT_TRUE (PipeInPlace::isPipe (pipe));
    pipe.deleteFile();
}

TEST (FileReads, aPipeInPlaceOfAnyFileTheInstrumentReadsIsRefusedAtOnce)
{
    Processor processor;
    ASSERT_TRUE (TestHelpers::dispatchPostedMessages());
    const auto folder = TestHelpers::makeTempFolder ("pipes");
    const auto favourites = folder.getChildFile ("Favourites");
    const auto starred = favourites.getChildFile ("Groove.SVNPreset");
    // The starred preset is an ordinary file, so in the favourites case the record of origins is
    // the only pipe.
    ASSERT_TRUE (favourites.createDirectory() && starred.replaceWithText ("<Tree/>"));
    const auto configFolder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                  .getChildFile (ZB::companyFolderName).getChildFile (ZB::productFolderName);

    // One reader and the pipe put in its way. The refuses function runs with the pipe in place and
    // gives true when the reader reports failure or keeps what it had; reader only labels the
    // messages.
    struct Case
    {
        const char* reader;
        juce::File pipe;
        std::function<bool()> refuses;
    };
    // Each function must read the same path as its pipe member, or the case would test a missing
    // file. The lambdas hold references to the locals above, so the array must not outlive them.
    const Case cases[] = {
        { "install location", configFolder.getChildFile (ZB::installLocationFileName),
          [] { return ! ZB::readInstalledPath (ZB::installLocationFileName).has_value(); } },
        { "sample chosen on the page", folder.getChildFile ("chosen.wav"),
          [&] { return ! processor.sampler.getEngine().chooseSample (folder.getChildFile ("chosen.wav")); } },
        { "pattern preset", folder.getChildFile ("Pattern.SVNPreset"),
          [&] { return ! processor.model.patternPreset.loadFromFile (folder.getChildFile ("Pattern.SVNPreset")); } },
        { "sound preset", folder.getChildFile ("Sound.SVNSound"),
          [&] { return ! processor.model.soundPreset->loadFromFile (folder.getChildFile ("Sound.SVNSound")); } },
        { "known-plug-in list", ZB::getScannerSettingsFile(),
          [] { CustomKnownPluginList list; list.reloadIfChanged(); return list.getNumTypes() == 0; } },
        { "favourites record", ZB::Presets::Favourites::originsFile (favourites),
          [&] { return ZB::Presets::Favourites::originOf (starred, folder.getChildFile ("User")) == juce::File(); } },
        { "preferences file", folder.getChildFile ("Preferences"),
          [&]
          {
              // The theme is copied before the load and compared afterwards, as loadFromFile's
              // result is not used here.
              const auto theme = processor.editorState.theme;
              processor.editorState.preferencesFile = folder.getChildFile ("Preferences");
              processor.editorState.loadFromFile();
              return processor.editorState.theme == theme;
          } },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (PipeInPlace::make (c.pipe)) << c.reader;
        // Starts as false, so a reader that never gets as far as an answer also fails the check.
        bool refused = false;
        EXPECT_TRUE (PipeInPlace::readReturns (c.pipe, [&] { refused = c.refuses(); })) << c.reader;
        EXPECT_TRUE (refused) << c.reader;
        // The pipe must still be there: a reader may not delete it or put a regular file in its
        // place.
        EXPECT_TRUE (PipeInPlace::isPipe (c.pipe)) << c.reader;
        // Nothing later in this program may find the pipe.
        c.pipe.deleteFile();
    }
}
