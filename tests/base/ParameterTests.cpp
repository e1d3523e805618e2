/*
 * Checks how parameters are set, restored, listed and watched. ParamHolder is tested with a
 * listener that counts value notices: set tells listeners about a change, restore tells nobody.
 * ParamList keeps its entries in order and hands the parameters to a processor, which then owns
 * them. ParameterWatcher notices a change only at a tick of the shared timer, so its test ticks by
 * hand.
 */
#include "base/audio/ParamList.h"
#include "base/audio/ParameterWatcher.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>

using ZB::Audio::ParamHolder;

namespace
{
    // Counts value notices only; the start and end of a gesture do not matter here.
    struct CountingListener : juce::AudioProcessorParameter::Listener
    {
        int changes = 0;
        void parameterValueChanged (int, float) override { ++changes; }
        void parameterGestureChanged (int, bool) override {}
    };

    // The entries refer to the holders by address, so the holders are members and live as long as
    // the list itself.
    struct TwoParams : ZB::Audio::ParamList
    {
        ParamHolder<juce::AudioParameterBool> arp { new juce::AudioParameterBool ({ "Arp", 1 }, "Arp", false) };
        ParamHolder<juce::AudioParameterInt> transpose { new juce::AudioParameterInt ({ "GlobalTranspose", 1 }, "Transpose", -24, 24, 0) };
        TwoParams() { add (arp); add (transpose); }
        void reflect (ZB::Reflector&) override {}
    };

    // The least that makes a concrete processor. It is only there to take over parameters and
    // delete them.
    struct BareProcessor : juce::AudioProcessor
    {
        const juce::String getName() const override { return "bare"; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        double getTailLengthSeconds() const override { return 0; }
        bool acceptsMidi() const override { return false; }
        bool producesMidi() const override { return false; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}
    };
}

TEST (ParamHolder, setNotifiesOnlyOnAChangeOfThePlainValue)
{
    // Starts at the top of its range, so that a larger value is clamped back to the one it already
    // has.
    ParamHolder<juce::AudioParameterInt> holder (new juce::AudioParameterInt ({ "t", 1 }, "t", -24, 24, 24));
    CountingListener listener;
    holder->addListener (&listener);

    holder.set (24);
    EXPECT_EQ (listener.changes, 0);
    holder.set (30); // compared before clamping: notifies with 24's value
    EXPECT_EQ (listener.changes, 1);
    EXPECT_EQ (holder->get(), 24);
    // A value inside the range is taken as it is, and the notice count goes from 1 to 2.
    holder.set (-3);
    EXPECT_EQ (holder->get(), -3);
    EXPECT_EQ (listener.changes, 2);
    holder->removeListener (&listener);
}

// A restore takes the values as set does (snapped into the range) and tells nobody:
// it is no edit, the host reads the values itself afterwards.
TEST (ParamHolder, restoreTakesTheValueAsSetDoesAndTellsNobody)
{
    ParamHolder<juce::AudioParameterInt> transpose (new juce::AudioParameterInt ({ "t", 1 }, "t", -24, 24, 0));
    ParamHolder<juce::AudioParameterBool> arp (new juce::AudioParameterBool ({ "b", 1 }, "b", false));
    CountingListener listener;
    transpose->addListener (&listener);
    arp->addListener (&listener);

    // 30 lies above the range of -24 to 24 and ends up as 24, just as with set, but no notice is
    // sent.
    transpose.restore (30);
    EXPECT_EQ (transpose->get(), 24);
    transpose.restore (-3);
    EXPECT_EQ (transpose->get(), -3);
    arp.restore (true);
    EXPECT_TRUE (arp->get());
    EXPECT_EQ (listener.changes, 0);

    transpose->removeListener (&listener);
    arp->removeListener (&listener);
}

TEST (ParamHolder, boolAtExactlyHalfReadsAsTrue)
{
    ParamHolder<juce::AudioParameterBool> holder (new juce::AudioParameterBool ({ "b", 1 }, "b", false));
    CountingListener listener;
    holder->addListener (&listener);
    // The cast reaches setValue, which the bool parameter hides. It stores the raw 0.5 without
    // telling the listener.
    static_cast<juce::AudioProcessorParameter*> (holder.get())->setValue (0.5f);
    // The stored 0.5 already reads as true, so nothing is written and nobody is told. Setting
    // false afterwards is a real change and stores 0.0.
    holder.set (true);
    EXPECT_EQ (listener.changes, 0);
    holder.set (false);
    EXPECT_EQ (listener.changes, 1);
    EXPECT_EQ (static_cast<juce::AudioProcessorParameter*> (holder.get())->getValue(), 0.0f);
    holder->removeListener (&listener);
}

TEST (ParamHolder, choiceSetsByIndex)
{
    ParamHolder<juce::AudioParameterChoice> holder (new juce::AudioParameterChoice ({ "c", 1 }, "c", { "a", "b", "c" }, 0));
    // The value is the choice's index. Index 2 of three choices lies at 1.0 on the parameter's own
    // scale of 0 to 1.
    holder.set (2);
    EXPECT_EQ (holder->getIndex(), 2);
}

TEST (ParamList, replacingAHolderKeepsItsPlaceAndAddToHandsParametersOver)
{
    TwoParams params;
    ParamHolder<juce::AudioParameterBool> replacement { new juce::AudioParameterBool ({ "Arp", 1 }, "Arp", true) };
    // The ID "Arp" is already in the list, so the new holder takes over entry 0 and the transpose
    // stays at entry 1. Appending it would give three entries and change the order.
    params.add (replacement);
    ASSERT_EQ (params.getEntries().size(), 2u);
    EXPECT_EQ (params.getEntries()[0].holder, &replacement);
    EXPECT_EQ (params.getEntries()[1].paramID, "GlobalTranspose");

    auto processor = std::make_unique<BareProcessor>();
    params.addTo (*processor);
    EXPECT_EQ (processor->getParameters().size(), 2);
    // The processor gets the replacement in first place; the arp parameter it displaced is not
    // handed over.
    EXPECT_EQ (processor->getParameters()[0], replacement.get());
    EXPECT_TRUE (replacement.isOwnedByProcessor());
    processor.reset(); // the processor deletes them; the holders must not (ASan would tell)
}

TEST (ParameterWatcher, toleranceIsTheLargerMagnitudeTimesEpsilon)
{
    // The tolerance shrinks with the values. Near zero it is about 1e-30 times epsilon, so even
    // this tiny step counts as a change.
    EXPECT_TRUE (ParameterWatcher::hasChanged (0.0f, 1.0e-30f));
    // The next float after 0.5 is about 6e-8 away, and 0.5 times the float epsilon of about 1.2e-7
    // is about 6e-8 too, so a single rounding step is no change.
    EXPECT_FALSE (ParameterWatcher::hasChanged (0.5f, std::nextafter (0.5f, 1.0f)));
    EXPECT_TRUE (ParameterWatcher::hasChanged (0.5f, 0.501f));
    EXPECT_FALSE (ParameterWatcher::hasChanged (0.25f, 0.25f));
}

TEST (ParameterWatcher, callsBackOnTicksAfterAChangeAndOnceAtConstructionWhenAsked)
{
    // Lives outside the block below, so it outlasts the watchers that refer to it.
    juce::AudioParameterFloat parameter ({ "f", 1 }, "f", 0.0f, 1.0f, 0.0f);
    int quiet = 0, eager = 0;
    {
        ParameterWatcher a (parameter, [&] { ++quiet; }, false);
        // The last argument asks for one call during construction, so eager is 1 before the first
        // tick.
        ParameterWatcher b (parameter, [&] { ++eager; }, true);
        EXPECT_EQ (quiet, 0);
        EXPECT_EQ (eager, 1);
        TestHelpers::tickSharedTimer();
        EXPECT_EQ (quiet, 0);
        parameter.setValueNotifyingHost (0.7f);
        // Two ticks follow one change, yet each watcher calls back once, so the new value must be
        // remembered. eager becomes 2, one for the construction and one for the change.
        TestHelpers::tickSharedTimer (2);
        EXPECT_EQ (quiet, 1);
        EXPECT_EQ (eager, 2);
    }
    // Both watchers are gone by now, so this change must not reach the callback.
    parameter.setValueNotifyingHost (0.1f);
    TestHelpers::tickSharedTimer();
    EXPECT_EQ (quiet, 1);
}
