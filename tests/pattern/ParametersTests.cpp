/*
 * Checks the order, defaults, saved text form and ownership of a Parameters set. save and load
 * both run the same reflect member, once with a TreeSaver and once with a TreeLoader, so the round
 * trip covers both directions of one description. Values are stored as the text a parameter shows,
 * which is why several tests compare texts rather than numbers. The position of an entry is part
 * of what is tested: the list, the saved children and the processor's parameters are checked by
 * index.
 */
#include "model/Parameters.h"
#include <gtest/gtest.h>

namespace
{
    // The argument cannot be const, because reflect is also the member that writes loaded values
    // into the parameters.
    juce::ValueTree save (Parameters& parameters)
    {
        ZB::Serializing::TreeSaver saver ("Params");
        parameters.reflect (saver);
        return saver.tree;
    }

    void load (Parameters& parameters, const juce::ValueTree& tree)
    {
        ZB::Serializing::TreeLoader loader (tree);
        parameters.reflect (loader);
    }

    // Builds a child in the form a save writes, with Name set before Value and both held as text.
    juce::ValueTree param (const juce::String& name, const juce::String& value)
    {
        juce::ValueTree child ("Param");
        child.setProperty ("Name", name, nullptr);
        child.setProperty ("Value", value, nullptr);
        return child;
    }
}

TEST (Parameters, ListOrderIdsAndDefaults)
{
    Parameters parameters;
    const juce::StringArray ids { "Mode", "Arp", "TempoMultiplier", "SequencerBypass",
                                  "GlobalTranspose", "GlobalVelocity", "byps", "dummy" };
    const auto& entries = parameters.getEntries();
    // An assertion rather than an expectation, since the loops below index entries by the size of
    // ids and would run past a shorter list.
    ASSERT_EQ ((int) entries.size(), ids.size());
    for (int i = 0; i < ids.size(); ++i)
        EXPECT_EQ (entries[(size_t) i].paramID, ids[i]);
    // The host's bypass and the state-change marker record nothing the musician plays:
    // hosts offer neither for automation.
    for (int i = 0; i < ids.size(); ++i)
        EXPECT_EQ (entries[(size_t) i].holder->get()->isAutomatable(), i < 6) << ids[i];

    EXPECT_EQ (parameters.mode->getIndex(), performMode);
    // Index 1 is the choice shown as "1x"; index 0 is "1/2x", as the load test below confirms.
    EXPECT_EQ (parameters.tempoMultiplier->getIndex(), 1);
    EXPECT_EQ (parameters.globalVelocity->get(), 75);
    EXPECT_EQ (parameters.globalTranspose->getRange().getStart(), -24);
    EXPECT_EQ (parameters.globalTranspose->getRange().getEnd(), 24);
    EXPECT_EQ (parameters.globalTranspose->getVersionHint(), 1);
    EXPECT_EQ (parameters.bypass->getVersionHint(), 0);
    // -1 cannot be an index into slots, so it stands for no slot being learned.
    EXPECT_EQ (parameters.forwardingParameters.learnSlot.load(), -1);
    for (auto* slot : parameters.forwardingParameters.slots)
        EXPECT_EQ (slot, nullptr);
}

TEST (Parameters, FreshSaveWritesEightParamsInOrder)
{
    Parameters parameters;
    const auto tree = save (parameters);
    ASSERT_EQ (tree.getNumChildren(), 8);

    // The expected off text is asked of the parameter itself, so the test holds whatever wording
    // it uses. The cast goes through the base class, where getText is public.
    const auto offText = static_cast<juce::AudioProcessorParameter&> (*parameters.arp.get()).getText (0.0f, 50);
    const juce::StringArray values { "PERFORM", offText, "1x", offText, "0", "75", "Active", offText };
    for (int i = 0; i < 8; ++i)
    {
        const auto child = tree.getChild (i);
        EXPECT_EQ (child.getType().toString(), "Param");
        EXPECT_EQ (child.getProperty ("Name").toString(), parameters.getEntries()[(size_t) i].paramID);
        EXPECT_EQ (child.getProperty ("Value").toString(), values[i]) << i;
        EXPECT_EQ (child.getPropertyName (0).toString(), "Name");
    }
}

TEST (Parameters, RoundTrip)
{
    Parameters source;
    source.mode.set (shapeHoldMode);
    source.arp.set (true);
    source.tempoMultiplier.set (2);
    source.sequencerBypass.set (true);
    source.globalTranspose.set (-12);
    source.globalVelocity.set (101);
    source.bypass->setValue (0.8f);

    Parameters target;
    load (target, save (source));
    EXPECT_EQ (target.mode->getIndex(), shapeHoldMode);
    EXPECT_TRUE (target.arp->get());
    EXPECT_EQ (target.tempoMultiplier->getIndex(), 2);
    EXPECT_TRUE (target.sequencerBypass->get());
    EXPECT_EQ (target.globalTranspose->get(), -12);
    EXPECT_EQ (target.globalVelocity->get(), 101);
    // 0.8 does not survive as a number: it is saved as the text "Bypassed", which reads back as
    // 1.0.
    EXPECT_EQ (target.bypass->getValue(), 1.0f);
}

TEST (Parameters, LoadAppliesOnlyExactNamesAndKeepsTheRest)
{
    Parameters parameters;
    // 90 differs from the default of 75, so a value kept by the load can be told from one reset to
    // its default.
    parameters.globalVelocity.set (90);

    juce::ValueTree tree ("Params");
    tree.appendChild (param ("GlobalTranspose", "-12"), nullptr);
    tree.appendChild (param ("mode", "DAW"), nullptr);           // other letter case: ignored
    // A child with a usable value but no Name matches no parameter and must not disturb the load.
    tree.appendChild (juce::ValueTree ("Param").setProperty ("Value", "2x", nullptr), nullptr);
    tree.appendChild (param ("Nope", "1"), nullptr);
    tree.appendChild (param ("TempoMultiplier", "2x"), nullptr);
    tree.appendChild (param ("TempoMultiplier", "1/2x"), nullptr); // duplicates: the last wins
    juce::ValueTree other ("Whatever");                           // any child type is read
    other.setProperty ("Name", "Arp", nullptr);
    other.setProperty ("Value", static_cast<juce::AudioProcessorParameter&> (*parameters.arp.get()).getText (1.0f, 50), nullptr);
    tree.appendChild (other, nullptr);
    load (parameters, tree);

    EXPECT_EQ (parameters.globalTranspose->get(), -12);
    EXPECT_EQ (parameters.mode->getIndex(), performMode);
    EXPECT_EQ (parameters.tempoMultiplier->getIndex(), 0);
    EXPECT_TRUE (parameters.arp->get());
    EXPECT_EQ (parameters.globalVelocity->get(), 90);
}

TEST (Parameters, BypassParameterTexts)
{
    BypassParameter bypass;
    // The stored value is 0, so "Bypassed" for 0.7 below shows that getText works from its
    // argument and not from the current state.
    bypass.setValue (0.0f);
    EXPECT_EQ (bypass.getText (0.7f, 50), "Bypassed");
    EXPECT_EQ (bypass.getText (0.2f, 50), "Active");
    // Numbers outside 0 to 1 are limited to the nearer end, and text without a number reads as 0.
    EXPECT_EQ (bypass.getValueForText ("1.5"), 1.0f);
    EXPECT_EQ (bypass.getValueForText ("-3"), 0.0f);
    EXPECT_EQ (bypass.getValueForText ("none"), 0.0f);
    EXPECT_EQ (bypass.getValueForText ("0.25"), 0.25f);
    // Its own texts read back as what they show.
    EXPECT_EQ (bypass.getValueForText ("Bypassed"), 1.0f);
    EXPECT_EQ (bypass.getValueForText ("Active"), 0.0f);
    // NaN compares false with both ends of a range, so plain limiting could let it through; it has
    // to come out as 0.
    EXPECT_EQ (bypass.getValueForText ("nan"), 0.0f);
    EXPECT_FALSE (bypass.isAutomatable());
    // The requested length of 4 does not shorten the name.
    EXPECT_EQ (bypass.getName (4), "Dummy Bypass");
    EXPECT_EQ (bypass.getParameterID(), "byps");
    EXPECT_EQ (bypass.getNormalisableRange().interval, 0.01f);
}

TEST (Parameters, HoldersHandTheParametersToAProcessor)
{
    juce::AudioProcessorGraph processor;   // any processor that owns what it is given
    {
        // The inner scope destroys Parameters while the processor is still alive. If the holders
        // still deleted what they had handed over, the processor would be left with dangling
        // pointers and delete them a second time.
        Parameters parameters;
        parameters.addTo (processor);
        EXPECT_TRUE (parameters.mode.isOwnedByProcessor());
        EXPECT_EQ (processor.getParameters().size(), 8);
        EXPECT_EQ (processor.getParameters()[6], parameters.bypass.get());
    }
    // The processor deletes the parameters; the holders did not.
    EXPECT_EQ (processor.getParameters().size(), 8);
}
