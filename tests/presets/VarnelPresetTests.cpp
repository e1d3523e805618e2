/*
 * Saves a pattern and its four parameters with one VarnelPreset, loads the result into another and
 * compares the two. Data travels either through a .SVNPreset file or through an in-memory tree
 * that a test can alter before loading, which is how absent keys and out-of-range values are
 * produced. Further tests count parameter callbacks during a load and check the menu that
 * PresetSelection builds from the preset folders. Tests that touch files create their TempRoots
 * before asking a preset for a folder.
 */
#include "PresetTestSupport.h"
#include "presets/PresetSelection.h"
#include "presets/VarnelPreset.h"

using namespace PresetTests;

namespace
{
    // Counts value and gesture callbacks apart, so a test can tell a changed value from a gesture
    // begun or ended.
    struct CountingListener : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { ++changes; }
        void parameterGestureChanged (int, bool) override { ++gestures; }
        int changes = 0, gestures = 0;
    };

    // The preset is built on the channel and parameters, so both must stay declared before it.
    // working refers to the channel inside the same object.
    struct Pattern
    {
        SequenceStateChannel channel;
        Parameters parameters;
        VarnelPreset preset { channel, parameters };
        SequenceState& working = channel.working;
    };

    // Moves a pattern away from its fresh state, so that a load that did nothing is noticed: the
    // gate becomes 33 instead of 50, for example, and ARP goes on instead of off.
    void makeDistinct (Pattern& p)
    {
        p.parameters.arp.set (true);
        p.parameters.tempoMultiplier.set (2);
        p.parameters.globalTranspose.set (-7);
        p.parameters.globalVelocity.set (101);
        p.working.noOfBarsIdx = 2;
        p.working.timeSigIdx = 4;
        p.working.randomiserType = "Synth";
        p.working.globalGate = 33;
        p.working.globalSwing = 12;
        p.working.dynamics = 5;
        p.working.steps[9].shapeValue = 3;
        p.working.steps[9].velocityVec[1] = 111;
        p.working.steps[15].gateVec[8] = 77;
        p.working.steps[3].tieVec[6] = 1;
        // The step fields above are written directly, so the accent data is brought up to date by
        // hand, threshold first.
        for (auto& step : p.working.steps)
        {
            step.updateAccentThreshold();
            step.updateAccents();
        }
    }

    // Returns the tree that save writes with true as its second argument; it must be read back
    // with load (loader, true).
    juce::ValueTree bodyOf (Pattern& p)
    {
        ZB::Serializing::TreeSaver saver ("Tree");
        p.preset.save (saver, true);
        return saver.tree;
    }
}

TEST (VarnelPreset, fileRoundTripRestoresTheFourParametersAndThePattern)
{
    TempRoots temp;
    Pattern source;
    makeDistinct (source);
    const auto file = source.preset.getRootFolder (Texts::userLabel).getChildFile ("Groove.SVNPreset");
    ASSERT_TRUE (source.preset.saveAs (file));

    auto xml = juce::XmlDocument::parse (file);
    ASSERT_NE (xml, nullptr);
    for (auto key : { "Arp", "TempoMultiplier", "GlobalTranspose", "GlobalVelocity" })
        EXPECT_TRUE (xml->hasAttribute (key)) << key;
    // Parameters holds a mode too, but it is not stored with a pattern.
    EXPECT_FALSE (xml->hasAttribute ("Mode"));
    EXPECT_EQ (xml->getStringAttribute ("Arp"), "1");
    EXPECT_EQ (xml->getIntAttribute ("TempoMultiplier"), 2);
    EXPECT_NE (xml->getChildByName ("sequenceState"), nullptr);

    Pattern target;
    // Set beforehand so that the last check proves the load cleared the flag.
    target.preset.setModified (true);
    ASSERT_TRUE (target.preset.loadPresetFile (file));
    EXPECT_TRUE (target.parameters.arp->get());
    EXPECT_EQ (target.parameters.tempoMultiplier->getIndex(), 2);
    EXPECT_EQ (target.parameters.globalTranspose->get(), -7);
    EXPECT_EQ (target.parameters.globalVelocity->get(), 101);
    EXPECT_EQ (target.working.noOfBarsIdx, 2);
    EXPECT_EQ (target.working.timeSigIdx, 4);
    EXPECT_EQ (target.working.randomiserType, "Synth");
    EXPECT_EQ (target.working.globalGate, 33);
    EXPECT_EQ (target.working.globalSwing, 12);
    EXPECT_EQ (target.working.dynamics, 5);
    // Compares whole steps, so those makeDistinct left alone must match as well.
    EXPECT_EQ (target.working.steps, source.working.steps);
    // The test gives this name only through the file name, Groove.SVNPreset.
    EXPECT_EQ (target.preset.getName(), "Groove");
    EXPECT_FALSE (target.preset.isModified());
}

TEST (VarnelPreset, stateFormCarriesTheSameBody)
{
    TempRoots temp;
    Pattern source;
    makeDistinct (source);
    // The target's flag is never set directly, so the final check expects the state form to bring
    // this one across, whereas loading a file clears it.
    source.preset.setModified (true);
    ZB::Serializing::TreeSaver saver ("TindralPreset");
    source.preset.save (saver, false);

    Pattern target;
    ZB::Serializing::TreeLoader loader (saver.tree);
    ASSERT_TRUE (target.preset.load (loader, false));
    EXPECT_EQ (target.parameters.globalVelocity->get(), 101);
    EXPECT_EQ (target.working.steps, source.working.steps);
    EXPECT_TRUE (target.preset.isModified());
}

TEST (VarnelPreset, absentKeysLeaveTheirValues)
{
    for (auto missing : { "Arp", "TempoMultiplier", "GlobalTranspose", "GlobalVelocity", "sequenceState" })
    {
        Pattern source;
        makeDistinct (source);
        auto body = bodyOf (source);
        // Does nothing in the sequenceState pass, because that is a child tree and not a property.
        body.removeProperty (juce::Identifier (missing), nullptr);
        // For the four parameter names an invalid tree is passed, which matches no child, so the
        // sequence stays.
        body.removeChild (body.getChildWithName ("sequenceState").isValid() && juce::String (missing) == "sequenceState"
                              ? body.getChildWithName ("sequenceState") : juce::ValueTree(), nullptr);

        Pattern target;
        ZB::Serializing::TreeLoader loader (body);
        ASSERT_TRUE (target.preset.load (loader, true));
        // An untouched pattern supplies the value a parameter must keep when its key is absent;
        // the other keys must still load.
        const Pattern fresh;
        const bool kept = true;
        EXPECT_EQ (target.parameters.arp->get(), juce::String (missing) == "Arp" ? fresh.parameters.arp->get() : kept) << missing;
        EXPECT_EQ (target.parameters.tempoMultiplier->getIndex(),
                   juce::String (missing) == "TempoMultiplier" ? fresh.parameters.tempoMultiplier->getIndex() : 2) << missing;
        EXPECT_EQ (target.parameters.globalTranspose->get(),
                   juce::String (missing) == "GlobalTranspose" ? fresh.parameters.globalTranspose->get() : -7) << missing;
        EXPECT_EQ (target.parameters.globalVelocity->get(),
                   juce::String (missing) == "GlobalVelocity" ? fresh.parameters.globalVelocity->get() : 101) << missing;
        EXPECT_EQ (target.working.globalGate, juce::String (missing) == "sequenceState" ? 50 : 33) << missing;
    }
}

TEST (VarnelPreset, loadingNotifiesOnlyParametersThatChangeAndOpensNoGesture)
{
    Pattern source;
    // Only the velocity differs from a fresh pattern, so the load should cause exactly one value
    // callback.
    source.parameters.globalVelocity.set (90);
    const auto body = bodyOf (source);

    Pattern target;
    CountingListener arp, velocity, transpose;
    target.parameters.arp->addListener (&arp);
    target.parameters.globalVelocity->addListener (&velocity);
    target.parameters.globalTranspose->addListener (&transpose);

    ZB::Serializing::TreeLoader loader (body);
    ASSERT_TRUE (target.preset.load (loader, true));
    EXPECT_EQ (arp.changes, 0);
    EXPECT_EQ (transpose.changes, 0);
    EXPECT_EQ (velocity.changes, 1);
    EXPECT_EQ (arp.gestures + velocity.gestures + transpose.gestures, 0);

    // The listeners are declared after the target and destroyed before it, so they must be removed
    // while both exist.
    target.parameters.arp->removeListener (&arp);
    target.parameters.globalVelocity->removeListener (&velocity);
    target.parameters.globalTranspose->removeListener (&transpose);
}

TEST (VarnelPreset, valuesFromOutsideAreBroughtIntoRange)
{
    Pattern source;
    auto body = bodyOf (source);
    body.setProperty ("GlobalTranspose", -30, nullptr);
    body.setProperty ("GlobalVelocity", 500, nullptr);
    body.setProperty ("TempoMultiplier", 9, nullptr);
    // A ValueTree is a handle to shared data, so the edits through sequence also change body.
    auto sequence = body.getChildWithName ("sequenceState");
    sequence.setProperty ("timeSigIdx", 99, nullptr);
    sequence.setProperty ("noOfBarsIdx", -3, nullptr);
    sequence.getChildWithName ("stepVec").removeChild (0, nullptr);

    Pattern target;
    ZB::Serializing::TreeLoader loader (body);
    ASSERT_TRUE (target.preset.load (loader, true));
    EXPECT_EQ (target.parameters.globalTranspose->get(), -24);
    EXPECT_EQ (target.parameters.globalVelocity->get(), 127);
    EXPECT_EQ (target.parameters.tempoMultiplier->getIndex(), 2);
    // Only the upper bound is checked, so the test does not fix which valid index replaces 99.
    EXPECT_LT (target.working.timeSigIdx, SequenceState::getTimeSignatureNames().size());
    EXPECT_EQ (target.working.noOfBarsIdx, 0);
    EXPECT_EQ ((int) target.working.steps.size(), 16);
}

TEST (VarnelPreset, patternSelectionsScanFactoryUserAndFavourites)
{
    TempRoots temp;
    Pattern pattern;
    for (auto label : { Texts::factoryLabel, Texts::userLabel, Texts::favouritesLabel })
    {
        const auto folder = pattern.preset.getRootFolder (label);
        EXPECT_TRUE (folder.getFullPathName().contains ("/Presets/Patterns/")) << label;
        // The pattern is still untouched here, so all three presets hold the fresh values, gate 50
        // and ARP off, expected after the selection below.
        pattern.preset.setName (juce::String (label) + " one");
        ASSERT_TRUE (pattern.preset.saveToFile (folder.getChildFile (juce::String (label) + " one.SVNPreset")));
    }

    PresetSelection selection (pattern.preset);
    selection.rebuild ({});
    juce::StringArray top;
    // The iterator does not enter submenus by default, so only the top-level entries are
    // collected.
    for (juce::PopupMenu::MenuItemIterator it (selection.menu); it.next();)
        top.add (it.getItem().text);
    EXPECT_EQ (top, juce::StringArray ({ "Factory", "User", "Favourites" }));
    // Ids start at 1 and nextId ends at the last one given: Factory one is 1, User one 2 and
    // Favourites one 3. Hence selectPreset (2) loads the user's.
    EXPECT_EQ (selection.nextId, 3);

    makeDistinct (pattern);
    pattern.preset.setModified (true);
    selection.selectPreset (2);
    EXPECT_EQ (pattern.working.globalGate, 50);
    EXPECT_FALSE (pattern.parameters.arp->get());
    EXPECT_FALSE (pattern.preset.isModified());
    EXPECT_EQ (juce::File (pattern.preset.getCurrentFile()).getFileName(), "User one.SVNPreset");
}
