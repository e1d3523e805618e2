/*
 * Checks the slots through which a host reaches the parameters of a hosted instrument. The table
 * links a slot to a hosted parameter or frees it, and while linked, values pass both ways and the
 * target's gestures reach the slot's listeners, where a Recorder counts them. An unlinked slot
 * falls back on its own name, value and text rules. Learning is driven by calling the table with
 * the index of a moved parameter, as long as a learn slot is set. The last two tests relink while
 * other threads are at work, so they depend on timing and cover locking and callback lifetime.
 */
#include "SoundTestSupport.h"
#include "sound/ForwardingParameter.h"
#include <gtest/gtest.h>
#include <thread>

using namespace SoundTests;

namespace
{
    /** The instrument side: a processor owning 32 forwarding parameters. */
    struct Owner : FakePluginInstance
    {
        ForwardingParameterTable table;
        Owner()
        {
            for (int i = 0; i < ForwardingParameterTable::numSlots; ++i)
            {
                auto* p = new ForwardingParameter (i);
                table.slots[(size_t) i] = p;
                // The processor takes ownership of the parameter here, while the table keeps a
                // plain pointer to it. The cast picks AudioProcessor's own addParameter, whatever
                // the classes between declare under that name.
                static_cast<juce::AudioProcessor&> (*this).addParameter (p);
            }
        }
        // Runs before the base class deletes the slots, so the table's pointers are still valid
        // while the links are taken down.
        ~Owner() override { table.unlinkAll (false); }
        ForwardingParameter& slot (int i) { return *table.slots[(size_t) i]; }
    };

    struct Recorder : juce::AudioProcessorParameter::Listener
    {
        // Atomic because the callbacks may come from another thread, as in the last test.
        std::atomic<int> values { 0 }, gestureStarts { 0 }, gestureEnds { 0 };
        // Starts outside the range 0 to 1, so a value never heard can't pass for a real one.
        std::atomic<float> last { -1.0f };
        void parameterValueChanged (int, float v) override { ++values; last = v; }
        void parameterGestureChanged (int, bool starting) override { ++(starting ? gestureStarts : gestureEnds); }
    };

    struct Forwarding : ::testing::Test
    {
        // Declared before the owner and so destroyed after it: the owner unlinks while the hosted
        // parameters still exist. Its 40 parameters are more than the 32 slots can take.
        ParameterHost hosted { 40 };
        Owner owner;
    };
}

TEST_F (Forwarding, anUnlinkedSlotKeepsItsOwnNameDefaultsAndTextRules)
{
    auto& p = owner.slot (4);
    EXPECT_EQ (p.getName (100), "Synth Param 5");
    EXPECT_EQ (p.getName (3), "Syn");
    EXPECT_FLOAT_EQ (p.getDefaultValue(), 0.5f);
    EXPECT_EQ (p.getNumSteps(), juce::AudioProcessor::getDefaultNumParameterSteps());
    EXPECT_EQ (p.getTargetIndex(), -1);

    struct Case { const char* text; float value; };
    // Text that is no number reads as 0, and numbers are limited to 0 to 1, so "2.5" gives 1 and
    // "-1" gives 0.
    for (auto c : { Case { "abc", 0.0f }, Case { "2.5", 1.0f }, Case { "-1", 0.0f }, Case { "0.25", 0.25f } })
        EXPECT_FLOAT_EQ (p.getValueForText (c.text), c.value) << c.text;

    // Unlinked, a room of 3 gives three decimals and a room of 0 gives seven.
    EXPECT_EQ (p.getText (0.25f, 3), "0.250");
    EXPECT_EQ (p.getText (0.25f, 0), "0.2500000");

    p.setValue (0.7f);
    EXPECT_FLOAT_EQ (p.getValue(), 0.7f);
}

// Hosts ask for a value's text with room for 128 (VST3) or 1024 (VST2) characters and show
// what comes back in their automation lists: a few characters, which the slot reads back
// as the value shown. A linked slot shows the hosted parameter's own text.
TEST_F (Forwarding, theValueTextIsShortWhateverRoomTheHostOffersAndReadsBackAsTheValue)
{
    // A parameter whose text is in Hz, far from the slot's 0 to 1: the value 0.25 stands for 20 +
    // 0.25 * 19980 = 5015. Rounding to whole Hz moves the value by less than 0.0001, well inside
    // the 0.001 allowed below.
    struct HzHost : FakePluginInstance
    {
        HzHost()
        {
            static_cast<juce::AudioProcessor&> (*this).addParameter (
                new juce::AudioParameterFloat ({ "cutoff", 1 }, "Cutoff", juce::NormalisableRange<float> (20.0f, 20000.0f, 1.0f), 1000.0f,
                                               juce::AudioParameterFloatAttributes().withLabel ("Hz")));
        }
    } hzHost;
    auto* cutoff = hzHost.getParameters()[0];

    for (const bool linked : { false, true })
        for (const int room : { 0, 3, 7, 8, 128, 1024 })
            for (const float value : { 0.0f, 0.25f, 0.7f, 1.0f })
            {
                SCOPED_TRACE (juce::String (linked ? "linked" : "unlinked") + ", room " + juce::String (room) + ", value " + juce::String (value));
                auto& p = owner.slot (7);
                owner.table.link (linked ? cutoff : nullptr, 7);
                const auto text = p.getText (value, room);
                // Nine characters are one digit, the point and seven decimals.
                if (! linked)
                    EXPECT_LE (text.length(), 9) << text;
                if (room == 0 || room >= 7)   // a smaller room cuts a linked text short
                    EXPECT_NEAR (p.getValueForText (text), value, 0.001) << text;
                if (linked)
                    EXPECT_EQ (text, cutoff->getText (value, room));
            }
    // The loop ends with the slot linked, and hzHost goes away with this test while the owner
    // lives on, so the link must be taken down first.
    owner.table.link (nullptr, 7);
}

TEST_F (Forwarding, linkingTakesTheTargetsValueAndForwardsBothWays)
{
    Recorder hostSide;
    owner.slot (0).addListener (&hostSide);
    // Set before the link exists, so the host side can't have heard this move; what it has heard
    // after linking comes from the link itself.
    hosted.param (5)->setValueNotifyingHost (0.3f);

    owner.table.link (hosted.param (5), 0);
    EXPECT_EQ (owner.slot (0).getName (100), "Param 5");
    EXPECT_EQ (owner.slot (0).getTargetIndex(), 5);
    EXPECT_NEAR (owner.slot (0).getValue(), 0.3f, 1e-6);
    EXPECT_GE (hostSide.values.load(), 1);

    owner.slot (0).setValue (0.9f);
    EXPECT_NEAR (hosted.param (5)->getValue(), 0.9f, 1e-6);

    const int before = hostSide.values.load();
    hosted.param (5)->setValueNotifyingHost (0.2f);
    // Exactly one more: a move of the target must not be reported a second time through the slot.
    EXPECT_EQ (hostSide.values.load(), before + 1);
    EXPECT_NEAR (hostSide.last.load(), 0.2f, 1e-6);
    EXPECT_NEAR (owner.slot (0).getValue(), 0.2f, 1e-6);

    // The slot belongs to the fixture and outlives the recorder on this stack, so the listener has
    // to be taken off.
    owner.slot (0).removeListener (&hostSide);
}

TEST_F (Forwarding, aRestoredValueShowsWhileUnlinkedQuietlyAndNeverReachesATarget)
{
    Recorder hostSide;
    owner.slot (2).addListener (&hostSide);
    owner.slot (2).setValue (0.8f);
    // Counted after setValue, so the comparison below concerns the restore alone.
    const int heardBefore = hostSide.values.load();
    owner.slot (2).restoreValue (0.1f);
    EXPECT_FLOAT_EQ (owner.slot (2).getValue(), 0.1f);
    // A restore is no edit: the host reads the value itself afterwards.
    EXPECT_EQ (hostSide.values.load(), heardBefore);

    // Linked, the hosted parameter keeps its own value; the restored one stands in once the link goes.
    hosted.param (7)->setValueNotifyingHost (0.6f);
    owner.table.link (hosted.param (7), 2);
    owner.slot (2).restoreValue (0.3f);
    EXPECT_NEAR (hosted.param (7)->getValue(), 0.6f, 1e-6);
    EXPECT_NEAR (owner.slot (2).getValue(), 0.6f, 1e-6);
    owner.table.link (nullptr, 2);
    EXPECT_FLOAT_EQ (owner.slot (2).getValue(), 0.3f);
    owner.slot (2).removeListener (&hostSide);
}

TEST_F (Forwarding, aHostedParameterLivesInOneSlotOnly)
{
    owner.table.link (hosted.param (2), 3);
    // Linking a parameter that another slot holds moves it: slot 3 is freed in the same call and
    // shows its own name again.
    owner.table.link (hosted.param (2), 9);
    EXPECT_EQ (owner.slot (3).getName (100), "Synth Param 4");
    EXPECT_EQ (owner.slot (3).getTargetIndex(), -1);
    EXPECT_EQ (owner.slot (9).getTargetIndex(), 2);
}

TEST_F (Forwarding, gesturesFollowTheTargetAndUnlinkingClosesAnOpenOne)
{
    Recorder hostSide;
    owner.slot (1).addListener (&hostSide);
    owner.table.link (hosted.param (0), 1);

    hosted.param (0)->beginChangeGesture();
    hosted.param (0)->beginChangeGesture();
    // The second begin is swallowed because the slot already has a gesture open.
    EXPECT_EQ (hostSide.gestureStarts.load(), 1);

    owner.table.link (nullptr, 1);
    EXPECT_EQ (hostSide.gestureEnds.load(), 1);
    // The link is gone, so this late end doesn't reach the slot, and the host sees one start and
    // one end.
    hosted.param (0)->endChangeGesture();
    EXPECT_EQ (hostSide.gestureEnds.load(), 1);
    owner.slot (1).removeListener (&hostSide);
}

TEST_F (Forwarding, learnAllLinksDistinctMovesToSuccessiveSlotsAndEndsCleared)
{
    auto& t = owner.table;
    t.learnAll = true;
    t.learnSlot = 0;

    for (int i = 0; i < 40; ++i)
    {
        t.learn (hosted, i);
        // Indices 0 to 30 each fill a slot and move learnSlot on by one. Index 31 fills the last
        // slot and ends learning, which resets the fields, so it is left out here and the loop
        // breaks at -1.
        if (i < 31)
        {
            EXPECT_EQ (t.lastLearnedIndex.load(), i);
            EXPECT_EQ (t.learnSlot.load(), i + 1);
        }
        if (t.learnSlot.load() == -1)
            break;
    }

    for (int s = 0; s < 32; ++s)
        EXPECT_EQ (owner.slot (s).getTargetIndex(), s);
    // Learning is over: nothing is held back from change notifications any more.
    EXPECT_EQ (t.learnSlot.load(), -1);
    EXPECT_FALSE (t.learnAll.load());
    EXPECT_EQ (t.lastLearnedIndex.load(), -1);
}

TEST_F (Forwarding, singleLearnAndOutOfRangeIndicesAndSlots)
{
    auto& t = owner.table;
    // With learnAll off, one learn ends the learning: learnSlot returns to -1, its value for none.
    t.learnSlot = 6;
    t.learn (hosted, 12);
    EXPECT_EQ (owner.slot (6).getTargetIndex(), 12);
    EXPECT_EQ (t.learnSlot.load(), -1);
    EXPECT_EQ (t.lastLearnedIndex.load(), -1);

    // An index beyond the plug-in's parameters unlinks the learning slot.
    t.learnSlot = 6;
    t.learn (hosted, 400);
    EXPECT_EQ (owner.slot (6).getTargetIndex(), -1);

    // A learn slot outside the table is refused, not used as an index.
    for (int bad : { 32, 1000, -7 })
    {
        t.learnSlot = bad;
        t.learn (hosted, 1);
        EXPECT_EQ (t.learnSlot.load(), bad);
    }
    t.stopLearning();
}

TEST_F (Forwarding, linkChangeCallbackIsNeverCalledAfterItWasReplaced)
{
    std::atomic<bool> stop { false };
    std::thread relinker ([&]
                          {
                              for (int i = 0; ! stop; ++i)
                                  owner.table.link ((i & 1) ? hosted.param (1) : nullptr, 2);
                          });

    for (int round = 0; round < 300; ++round)
    {
        auto alive = std::make_shared<std::atomic<bool>> (true);
        // The lambda shares ownership of the flag, so a late call would still find it and fail the
        // check instead of reading freed memory.
        owner.slot (2).setOnTargetChanged ([alive] { EXPECT_TRUE (alive->load()); });
        std::this_thread::yield();
        // Must not return while the old callback is still running on the other thread, because the
        // flag turns false right after it.
        owner.slot (2).setOnTargetChanged (nullptr);
        *alive = false; // what a destroyed row would be
    }
    stop = true;
    // The thread uses this function's variables by reference, so it must end before they go;
    // returning early above would destroy a thread that is still joinable.
    relinker.join();
}

TEST_F (Forwarding, hostValuesTargetMovesAndRelinkingAtOnceNeverDeadlock)
{
    Recorder hostSide;
    owner.slot (0).addListener (&hostSide);
    std::atomic<bool> stop { false };

    std::thread host ([&] { for (int i = 0; ! stop; ++i) { owner.slot (0).setValue ((float) (i % 100) / 100.0f); (void) owner.slot (0).getValue(); } });
    std::thread plugin ([&] { for (int i = 0; ! stop; ++i) hosted.param (i % 2)->setValueNotifyingHost ((float) (i % 10) / 10.0f); });

    // Swaps between the two parameters that the plugin thread is moving, so links change while
    // values come in from both sides. A deadlock shows as a test that never ends, not as a failed
    // check.
    for (int i = 0; i < 2000; ++i)
        owner.table.link (hosted.param (i % 2), 0);

    stop = true;
    host.join();
    plugin.join();
    owner.slot (0).removeListener (&hostSide);
    SUCCEED();
}
