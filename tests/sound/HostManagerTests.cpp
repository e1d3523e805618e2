/*
 * Drives the host manager through the rig and judges it by the host type, the slots' targets, the
 * saved tree, the alerts and the counts of host refreshes. Much of the manager's work is finished
 * on the message thread, so many tests run the message loop for a while, or until a condition
 * holds, before they look. A restore finds its plug-in through the stored list of known plug-ins,
 * so tests write that list before they load a state. When the plug-in cannot be found, the manager
 * keeps the restored state and saves it again until the plug-in turns up or another source is
 * chosen or restored.
 */
#include "HostManagerRig.h"
#include <gtest/gtest.h>
#include <thread>

using namespace SoundTests;

namespace
{
    // Clears the stored list before and after a test, so that plug-ins listed by one test cannot
    // be found by the next. A missing fixture fails the assertion in SetUp, and the test body is
    // then not run.
    struct Hosting : ::testing::Test
    {
        void SetUp() override
        {
            removeKnownPlugins();
            auto d = toneFixtureDescription();
            ASSERT_TRUE (d.has_value());
            fixture = *d;
        }
        void TearDown() override { removeKnownPlugins(); }
        juce::PluginDescription fixture;
    };

    /** A window that notes whether the hosted instance still existed when it went. */
    struct ProbeWindow : juce::Component
    {
        ProbeWindow (ZB::Audio::ForwardingProcessor& f, int& closedWithInstance, int& closedWithout)
            : forwarder (f), with (closedWithInstance), without (closedWithout) {}
        // The conditional picks one of the two counters by reference and the increment acts on
        // that one. Both counters and the forwarder must therefore outlive the window.
        ~ProbeWindow() override { ++(forwarder.getPluginUnlocked() != nullptr ? with : without); }
        ZB::Audio::ForwardingProcessor& forwarder;
        int& with;
        int& without;
    };
}

TEST_F (Hosting, aFreshManagerPlaysTheSamplerWithItsInitialWindowState)
{
    HostRig rig;
    EXPECT_EQ (rig.manager.getHostType(), HostManager::hostSampler);
    EXPECT_EQ (rig.manager.savedPluginWindowPosX, -1);
    EXPECT_EQ (rig.manager.savedPluginWindowPosY, 200);
    EXPECT_TRUE (rig.manager.hostedPluginWindowLastOpenState);
    EXPECT_FALSE (rig.manager.keepPluginWindow);
    EXPECT_GT (rig.play (2), 0.4f); // the fake sampler's constant level
}

TEST_F (Hosting, choosingAPluginLinksItsAutomatableParametersInOrderEveryTime)
{
    HostRig rig;
    ASSERT_TRUE (rig.choose (fixture));
    auto* first = rig.instance();
    ASSERT_NE (first, nullptr);
    // The fixture has two automatable parameters, then two that are not (and
    // whatever the VST3 wrapper adds after them): slots take the automatable ones in order.
    std::vector<int> expected;
    // Works out the wanted targets from the instance itself: the indices of its automatable
    // parameters, at most 32 of them, filled up with -1 for slots left over. Parameters 2 and 3
    // are not automatable, so the list starts 0, 1 and its third entry is a later index or -1, but
    // not 2.
    for (auto* p : first->getParameters())
        if (p->isAutomatable() && expected.size() < 32)
            expected.push_back (p->getParameterIndex());
    expected.resize (32, -1);
    EXPECT_EQ (expected[0], 0);
    EXPECT_EQ (expected[1], 1);
    EXPECT_NE (expected[2], 2);
    for (int s = 0; s < 32; ++s)
        EXPECT_EQ (rig.owner.slot (s).getTargetIndex(), expected[(size_t) s]) << s;
    EXPECT_EQ (rig.owner.slot (0).getOwner(), &rig.owner);

    // Setting the type that is already selected must leave slot 1 on parameter 1, as it was after
    // the first choice.
    rig.manager.setHostType (HostManager::hostPlugin);
    EXPECT_EQ (rig.manager.getHostType(), HostManager::hostPlugin);
    EXPECT_EQ (rig.owner.slot (1).getTargetIndex(), 1);

    // Leaving the plug-in drops the instance and its links together, since a slot still aimed at a
    // parameter of the old instance would point at something destroyed.
    rig.manager.setHostType (HostManager::hostNone);
    EXPECT_EQ (rig.instance(), nullptr);
    EXPECT_EQ (rig.owner.slot (0).getTargetIndex(), -1);
    EXPECT_EQ (rig.play (2), 0.0f);
}

TEST_F (Hosting, aPluginThatCannotBeMadeLeavesNoSoundSourceAndOneAlert)
{
    // Only the format name is changed, so the description still carries the plug-in's name, which
    // the alert has to mention, but can no longer be turned into an instance.
    auto broken = fixture;
    broken.pluginFormatName = "AudioUnit";

    {
        HostRig rig;
        EXPECT_FALSE (rig.choose (broken));
        EXPECT_EQ (rig.manager.getHostType(), HostManager::hostNone);
        ASSERT_EQ (rig.alerts.size(), 1u);
        EXPECT_FALSE (rig.alerts[0].isQuestion);
        EXPECT_TRUE (rig.alerts[0].title.contains ("Tone Fixture"));
        EXPECT_TRUE (rig.manager.errorText.isEmpty());
    }
    {
        HostRig rig;
        // In a Logic host the failure is told through errorText and no alert is raised. In the
        // block above it is the other way round: one alert and an empty errorText.
        rig.manager.isLogicHost = [] { return true; };
        EXPECT_FALSE (rig.choose (broken));
        EXPECT_TRUE (rig.alerts.empty());
        EXPECT_TRUE (rig.manager.errorText.isNotEmpty());
    }
}

TEST_F (Hosting, debianVst2SynthsPlayThroughTheManager)
{
    for (auto path : { nekobiPath, karsPath })
    {
        auto d = vst2Description (path);
        if (! d)
            GTEST_SKIP() << path << " is not installed";
        HostRig rig;
        ASSERT_TRUE (rig.choose (*d)) << path;
        // The 40 blocks last about 0.43 s, which leaves a synth with a slow attack time to be
        // heard. The low threshold asks for sound, not for a certain level.
        EXPECT_GT (rig.play (40), 0.001f) << path;
    }
}

TEST_F (Hosting, notificationsAreCoalescedAndLinkedMovesAreNotReported)
{
    HostRig rig;
    ASSERT_TRUE (rig.choose (fixture));
    // Lets the messages that loading posted run out first, so they are not counted as refreshes
    // caused by the calls below.
    TestHelpers::runMessageLoop (50);
    const int updatesBefore = rig.owner.hostUpdates.load();
    const int marksBefore = rig.owner.marks.load();

    // Two reports before the message loop runs must give one refresh. The details carry no change
    // of non-parameter state, yet the refresh is expected to mark the project, so the manager adds
    // that request itself.
    auto details = juce::AudioProcessorListener::ChangeDetails().withParameterInfoChanged (true);
    rig.manager.audioProcessorChanged (rig.instance(), details);
    rig.manager.audioProcessorChanged (rig.instance(), details);
    TestHelpers::runMessageLoop (50);
    EXPECT_EQ (rig.owner.hostUpdates.load(), updatesBefore + 1);
    EXPECT_EQ (rig.owner.marks.load(), marksBefore + 1);

    // A linked parameter mirrors itself through its slot; only unlinked ones mark the project.
    const int marksNow = rig.owner.marks.load();
    rig.instance()->getParameters()[0]->setValueNotifyingHost (0.77f);
    TestHelpers::runMessageLoop (50);
    EXPECT_EQ (rig.owner.marks.load(), marksNow);
    EXPECT_NEAR (rig.owner.slot (0).getValue(), 0.77f, 1e-5);

    // Parameter 2 is not automatable and so has no slot to speak for it. Its move has to mark the
    // project once, or the change could be lost without the host knowing.
    rig.instance()->getParameters()[2]->setValueNotifyingHost (0.5f);
    TestHelpers::runMessageLoop (50);
    EXPECT_EQ (rig.owner.marks.load(), marksNow + 1);
}

TEST_F (Hosting, learningAMovedHostedParameterHappensOnTheMessageThread)
{
    HostRig rig;
    ASSERT_TRUE (rig.choose (fixture));
    // Arms slot 6 to take the next hosted parameter that moves. Parameter 1 moves on another
    // thread, and the link is waited for in the message loop. The parameter then leaves its
    // default slot 1 for slot 6, and learnSlot goes back to -1, so a later move is not learned as
    // well.
    rig.owner.table.learnSlot = 6;
    std::thread mover ([&] { rig.instance()->getParameters()[1]->setValueNotifyingHost (0.4f); });
    mover.join();
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return rig.owner.slot (6).getTargetIndex() == 1; }));
    EXPECT_EQ (rig.owner.slot (1).getTargetIndex(), -1);
    EXPECT_EQ (rig.owner.table.learnSlot.load(), -1);
}

TEST_F (Hosting, thePluginWindowClosesBeforeTheInstanceGoesAtTeardown)
{
    int closedWithInstance = 0, closedWithout = 0;
    auto rig = std::make_unique<HostRig>();
    auto* forwarder = &rig->forwarder;
    rig->manager.windowFactory = [&, forwarder] (HostManager::WindowArgs args)
    {
        EXPECT_NE (args.instance, nullptr);
        return std::make_unique<ProbeWindow> (*forwarder, closedWithInstance, closedWithout);
    };
    ASSERT_TRUE (rig->choose (fixture));
    rig->manager.openPluginWindow();
    ASSERT_NE (rig->manager.getPluginWindow(), nullptr);

    // The rig's members go in reverse order, the forwarder before the manager. A window closed
    // only by the manager's destructor would thus come too late, so the count of windows closed
    // with a living instance must be 1 and the other 0.
    rig.reset();
    EXPECT_EQ (closedWithInstance, 1);
    EXPECT_EQ (closedWithout, 0);
}

TEST_F (Hosting, theWindowSwitchOpensAndClosesTheWindow)
{
    HostRig rig;
    int with = 0, without = 0;
    rig.manager.windowFactory = [&] (HostManager::WindowArgs) { return std::make_unique<ProbeWindow> (rig.forwarder, with, without); };
    ASSERT_TRUE (rig.choose (fixture));

    rig.manager.setHostedWindowVisible (true);
    ASSERT_NE (rig.manager.getPluginWindow(), nullptr);
    EXPECT_TRUE (rig.manager.keepPluginWindow);
    // The switch has marked the window as kept, so this call must leave it open. Further down the
    // same call closes a window that was not kept.
    rig.manager.closeWindowUnlessKept();
    EXPECT_NE (rig.manager.getPluginWindow(), nullptr);

    rig.manager.setHostedWindowVisible (false);
    EXPECT_EQ (rig.manager.getPluginWindow(), nullptr);
    EXPECT_FALSE (rig.manager.keepPluginWindow);

    // With no window open, switching to false opens one, but without keeping it. That is why
    // closeWindowUnlessKept can take it away again two lines on.
    rig.manager.setHostedWindowVisible (false);
    ASSERT_NE (rig.manager.getPluginWindow(), nullptr);
    rig.manager.closeWindowUnlessKept();
    EXPECT_EQ (rig.manager.getPluginWindow(), nullptr);
}

TEST_F (Hosting, switchingSourcesUnderARunningAudioThreadNeverBlocksOrCrashes)
{
    HostRig rig;
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };

    // Renders without pause until told to stop. The checks that follow while it runs are EXPECTs,
    // because an ASSERT would return early and destroy a thread that was not joined, which ends
    // the program.
    std::thread audio ([&]
                       {
                           juce::AudioBuffer<float> buffer (2, 256);
                           juce::MidiBuffer midi;
                           while (! stop)
                           {
                               midi.clear();
                               midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 0);
                               rig.manager.renderBlock (buffer, midi);
                               ++blocks;
                           }
                       });

    // Goes back and forth between the sources, including 3 straight after 3, which sets the same
    // plug-in again while it is playing. Three rounds of eight make 24 switches.
    const int sequence[] = { 3, 2, 3, 1, 3, 3, 2, 1 };
    for (int round = 0; round < 3; ++round)
        for (int type : sequence)
        {
            const int before = blocks.load();
            if (type == 3)
                rig.manager.setPluginDescription (fixture);
            rig.manager.setHostType (type);
            EXPECT_EQ (rig.manager.getHostType(), type);
            // The audio thread keeps going while the main thread switches.
            EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return blocks.load() > before + 2; }, 5000));
        }

    // A swap in progress (the forwarder's lock held) costs silent blocks, never a wait.
    rig.manager.setHostType (3);
    {
        // The main thread holds the lock and still expects at least 11 more blocks. If renderBlock
        // waited for the lock, the count would stand still and the wait would run into its 5
        // second limit.
        const juce::ScopedLock swap (rig.forwarder.getLock());
        const int before = blocks.load();
        EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return blocks.load() > before + 10; }, 5000));
    }

    stop = true;
    audio.join();
}

//==============================================================================
TEST_F (Hosting, theFullStateRoundTripsThePluginItsOwnStateAndLinks)
{
    // Choosing takes a description directly, but a restore looks the plug-in up in the stored
    // list, so the fixture has to be in there before the second rig loads.
    writeKnownPlugins ({ fixture });
    juce::ValueTree saved;
    {
        HostRig rig;
        ASSERT_TRUE (rig.choose (fixture));
        rig.instance()->getParameters()[0]->setValueNotifyingHost (0.8f);
        // Replaces the default links by a single unusual one, parameter 1 on slot 7. A restore
        // that merely linked the parameters in order again would put it on slot 1 and be noticed.
        rig.owner.table.unlinkAll();
        rig.owner.table.link (rig.instance()->getParameters()[1], 7);
        rig.manager.savedPluginWindowPosX = 321;
        rig.manager.hostedPluginWindowLastOpenState = false;
        saved = rig.save (false);

        // The same manager saved as a preset file must leave out the window's position and open
        // state, which belong to the session and not to the sound.
        const auto asFile = rig.save (true);
        for (auto key : { "savedPluginWindowPosX", "savedPluginWindowPosY", "hostedPluginWindowLastOpenState" })
        {
            EXPECT_TRUE (saved.hasProperty (key)) << key;
            EXPECT_FALSE (asFile.hasProperty (key)) << key;
        }
    }

    EXPECT_EQ (saved["hostType"].toString(), "3");
    EXPECT_EQ (saved["identifierString"].toString(), CustomKnownPluginList::createIdentifierString (fixture));
    // The key names the slot and the value the parameter index, so slot 7 aimed at parameter 1 is
    // stored as index_7 = 1. A slot without a link has no entry at all.
    EXPECT_EQ (saved.getChildWithName ("forwardingParameters")["index_7"].toString(), "1");
    EXPECT_FALSE (saved.getChildWithName ("forwardingParameters").hasProperty ("index_0"));

    HostRig restored;
    restored.load (saved, false);
    ASSERT_EQ (restored.manager.getHostType(), HostManager::hostPlugin);
    ASSERT_NE (restored.instance(), nullptr);
    EXPECT_NEAR (restored.instance()->getParameters()[0]->getValue(), 0.8f, 1e-4);
    EXPECT_EQ (restored.owner.slot (7).getTargetIndex(), 1);
    for (int s = 0; s < 32; ++s)
        if (s != 7)
            EXPECT_EQ (restored.owner.slot (s).getTargetIndex(), -1) << s;
    EXPECT_EQ (restored.manager.savedPluginWindowPosX, 321);
    EXPECT_FALSE (restored.manager.hostedPluginWindowLastOpenState);
    EXPECT_GT (restored.play (10), 0.001f);

    // The same plug-in and type again: the instance stays, links and state are applied.
    auto* instance = restored.instance();
    restored.load (saved, false);
    EXPECT_EQ (restored.instance(), instance);
}

TEST_F (Hosting, linkEntriesAreCheckedOneByOne)
{
    writeKnownPlugins ({ fixture });
    HostRig rig;
    ASSERT_TRUE (rig.choose (fixture));
    auto state = rig.save (false);
    // A ValueTree is a handle to shared data, so the edits made through links change state as
    // well.
    auto links = state.getChildWithName ("forwardingParameters");
    links.removeAllProperties (nullptr);
    // Each entry tries one rule. -5 lies below the range and the parameter count lies one past its
    // end, so slots 3 and 4 stay empty. Slots 5 and 9 both name parameter 1, which can sit on one
    // slot only and ends on 9. "0abc" is read by its leading digits as 0, so slot 10 gets
    // parameter 0.
    links.setProperty ("index_3", "-5", nullptr);
    links.setProperty ("index_4", juce::String (rig.instance()->getParameters().size()), nullptr);
    links.setProperty ("index_5", "1", nullptr);
    links.setProperty ("index_9", "1", nullptr);
    links.setProperty ("index_10", "0abc", nullptr);

    rig.load (state, false);
    EXPECT_EQ (rig.owner.slot (3).getTargetIndex(), -1);
    EXPECT_EQ (rig.owner.slot (4).getTargetIndex(), -1);
    EXPECT_EQ (rig.owner.slot (5).getTargetIndex(), -1); // the higher slot naming it wins
    EXPECT_EQ (rig.owner.slot (9).getTargetIndex(), 1);
    EXPECT_EQ (rig.owner.slot (10).getTargetIndex(), 0);
    // Slot 0 had parameter 0 by default. It has no entry in the edited state, so the restore must
    // clear it and not leave the old link standing.
    EXPECT_EQ (rig.owner.slot (0).getTargetIndex(), -1);
}

TEST_F (Hosting, samplerAndNoneRoundTripKeepingTheLastPluginState)
{
    writeKnownPlugins ({ fixture });
    HostRig rig;
    ASSERT_TRUE (rig.choose (fixture));
    const auto withPlugin = rig.save (false);
    rig.manager.setHostType (HostManager::hostSampler);

    for (int type : { HostManager::hostSampler, HostManager::hostNone })
    {
        rig.manager.setHostType (type);
        const auto saved = rig.save (false);
        EXPECT_EQ ((int) saved["hostType"], type);
        // Links make sense only with a plug-in selected, so they are left out for the other types.
        // The plug-in's own state is still written, unchanged from when it was last used.
        EXPECT_FALSE (saved.getChildWithName ("forwardingParameters").isValid());
        EXPECT_EQ (saved["pluginState"].toString(), withPlugin["pluginState"].toString());

        HostRig other;
        // Starts the second rig with a loaded plug-in, so the restore has something to drop. A
        // fresh rig has no instance and would pass the check below without doing any work.
        ASSERT_TRUE (other.choose (fixture));
        other.load (saved, false);
        EXPECT_EQ (other.manager.getHostType(), type);
        EXPECT_EQ (other.instance(), nullptr);
    }
}

TEST_F (Hosting, savingDuringASwapNeverWaitsForTheAudioLock)
{
    HostRig rig;
    ASSERT_TRUE (rig.choose (fixture));
    std::atomic<bool> holding { false }, release { false }, saved { false };

    std::thread swapper ([&]
                         {
                             const juce::ScopedLock sl (rig.forwarder.getLock());
                             holding = true;
                             while (! release)
                                 std::this_thread::sleep_for (std::chrono::milliseconds (1));
                         });
    // Waits until the other thread really has the lock, as otherwise the save could slip through
    // before it was taken.
    while (! holding)
        std::this_thread::yield();

    std::thread saver ([&] { rig.save (false); saved = true; });
    // The result is taken while the lock is still held and checked only after both joins. A save
    // that waited for the lock would give false here, then finish after the release, so the test
    // fails without hanging.
    const bool finishedWhileHeld = TestHelpers::runMessageLoopUntil ([&] { return saved.load(); }, 3000);
    release = true;
    swapper.join();
    saver.join();
    EXPECT_TRUE (finishedWhileHeld);
}

TEST_F (Hosting, aRestoreFromAHostThreadIsCarriedOutOnTheMessageThread)
{
    writeKnownPlugins ({ fixture });
    juce::ValueTree state;
    {
        HostRig rig;
        ASSERT_TRUE (rig.choose (fixture));
        state = rig.save (false);
    }

    HostRig rig;
    juce::ValueTree savedWhilePending;
    std::thread host ([&]
                      {
                          rig.load (state, false);
                          savedWhilePending = rig.save (false);
                      });
    host.join();
    // The message loop has not run since the load, so the manager still plays the sampler. The
    // save made in between must already hold the waiting plug-in, or a host that saves right after
    // loading would overwrite the project with the sampler.
    EXPECT_EQ (rig.manager.getHostType(), HostManager::hostSampler);
    EXPECT_EQ (savedWhilePending["hostType"].toString(), "3");
    EXPECT_EQ (savedWhilePending["identifierString"], state["identifierString"]);

    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return rig.manager.getHostType() == HostManager::hostPlugin; }));
    EXPECT_FALSE (rig.manager.hasPendingRestore());
    EXPECT_NE (rig.instance(), nullptr);
}

//==============================================================================
namespace
{
    // Builds the state of a plug-in whose identifier matches nothing in the known list. What the
    // manager can still go by is the file path and the type, which the caller chooses.
    juce::ValueTree missingPluginState (const juce::String& file, int type)
    {
        juce::ValueTree t ("hostManager");
        t.setProperty ("identifierString", "VST3-Gone-5eed", nullptr);
        t.setProperty ("pluginFileOrIdentifier", file, nullptr);
        t.setProperty ("hostType", type, nullptr);
        t.setProperty ("pluginState", "", nullptr);
        return t;
    }
}

TEST_F (Hosting, aMissingPluginAsksWithItsPathAndOkScansAndLoadsIt)
{
    writeKnownPlugins ({});
    HostRig rig;
    const auto path = fixture.fileOrIdentifier;
    rig.load (missingPluginState (path, 3), false);

    EXPECT_EQ (rig.manager.getHostType(), HostManager::hostSampler);
    EXPECT_FALSE (rig.manager.hostedPluginWindowLastOpenState);
    // The restore opens no window: the editor asks the question when it opens.
    EXPECT_TRUE (rig.alerts.empty());
    EXPECT_EQ (rig.manager.errorText, HostManager::missingPluginNotice (path));

    // Scans the saved path, adds what it finds to the known list and then selects the plug-in, all
    // before the call returns.
    rig.manager.rescanMissingPlugin(); // the question's OK
    EXPECT_EQ (rig.manager.getHostType(), HostManager::hostPlugin);
    EXPECT_NE (rig.manager.knownPlugins.getTypeForFile (path), nullptr);

    // A second list object reads the stored list anew, which shows that the scan result was saved
    // and not just added to the manager's own copy.
    CustomKnownPluginList reread;
    EXPECT_TRUE (reread.reloadIfChanged());
    EXPECT_EQ (reread.getNumTypes(), 1);
}

TEST_F (Hosting, aMissingPluginIsSavedAsRestoredUntilItIsFoundOrAnotherSourceIsChosen)
{
    writeKnownPlugins ({});
    // Gives the missing plug-in a state and a link of its own, parameter 5 on slot 3, so that
    // losing either one on the way through the manager shows up in the saved tree.
    const auto restored = [&] (const juce::String& file)
    {
        auto t = missingPluginState (file, HostManager::hostPlugin);
        t.setProperty ("pluginState", "5.ABCDE", nullptr);
        juce::ValueTree links ("forwardingParameters");
        links.setProperty ("index_3", "5", nullptr);
        t.appendChild (links, nullptr);
        return t;
    };
    const auto expectSavedAsRestored = [] (const juce::ValueTree& saved, const juce::ValueTree& loaded)
    {
        for (auto key : { "identifierString", "pluginFileOrIdentifier", "pluginState" })
            EXPECT_EQ (saved[key].toString(), loaded[key].toString()) << key;
        EXPECT_EQ (saved["hostType"].toString(), "3");
        EXPECT_EQ (saved.getChildWithName ("forwardingParameters")["index_3"].toString(), "5");
    };

    struct Case { const char* label; bool onThisMachine; bool logic; };
    for (auto c : { Case { "another machine", false, false }, Case { "cancel at the question", true, false },
                    Case { "logic", true, true } })
    {
        SCOPED_TRACE (c.label);
        HostRig rig;
        rig.manager.isLogicHost = [c] { return c.logic; };
        const auto loaded = restored (c.onThisMachine ? fixture.fileOrIdentifier : juce::String ("/elsewhere/Gone.vst3"));
        rig.load (loaded, false);
        // Turns down whatever was asked. Saying no must not make the manager forget the restored
        // state.
        for (auto& alert : rig.alerts)
            alert.onResult (false);
        EXPECT_EQ (rig.manager.getHostType(), HostManager::hostSampler);
        EXPECT_TRUE (rig.manager.isKeepingMissingPlugin());

        // Saved twice (a project saved again keeps it too), in the state and as a preset file.
        for (bool asFile : { false, false, true })
            expectSavedAsRestored (rig.save (asFile), loaded);
        EXPECT_FALSE (rig.save (false)["hostedPluginWindowLastOpenState"]);

        // The user chooses the sampler: from now on that is what is saved.
        rig.manager.setHostType (HostManager::hostSampler);
        EXPECT_FALSE (rig.manager.isKeepingMissingPlugin());
        const auto after = rig.save (false);
        EXPECT_EQ (after["hostType"].toString(), "2");
        EXPECT_NE (after["identifierString"].toString(), loaded["identifierString"].toString());
    }

    {
        SCOPED_TRACE ("found by the rescan");
        HostRig rig;
        rig.load (restored (fixture.fileOrIdentifier), false);
        ASSERT_EQ (rig.manager.errorText, HostManager::missingPluginNotice (fixture.fileOrIdentifier));
        rig.manager.rescanMissingPlugin();
        ASSERT_EQ (rig.manager.getHostType(), HostManager::hostPlugin);
        EXPECT_FALSE (rig.manager.isKeepingMissingPlugin());
        const auto saved = rig.save (false);
        // Once found, the plug-in is saved under its real identifier, no longer under the one that
        // came with the restored state.
        EXPECT_EQ (saved["identifierString"].toString(), CustomKnownPluginList::createIdentifierString (fixture));
        EXPECT_EQ (saved["pluginFileOrIdentifier"].toString(), fixture.fileOrIdentifier);
    }

    {
        SCOPED_TRACE ("a later restore replaces it");
        HostRig rig;
        rig.load (restored ("/elsewhere/Gone.vst3"), false);
        ASSERT_TRUE (rig.manager.isKeepingMissingPlugin());
        juce::ValueTree sampler ("hostManager");
        sampler.setProperty ("identifierString", "--0", nullptr);
        sampler.setProperty ("pluginFileOrIdentifier", "", nullptr);
        sampler.setProperty ("hostType", HostManager::hostSampler, nullptr);
        // This state asks for the sampler, which is playing already, but it must still replace the
        // plug-in kept from the load before.
        rig.load (sampler, false);
        EXPECT_FALSE (rig.manager.isKeepingMissingPlugin());
        EXPECT_EQ (rig.save (false)["hostType"].toString(), "2");
    }
}

TEST_F (Hosting, theMissingPluginQuestionIsHarmlessOnceTheProcessorIsGone)
{
    // The question is the editor's (which the processor outlives): the restore leaves only
    // its text, nothing that calls back into the manager.
    writeKnownPlugins ({});
    {
        HostRig rig;
        rig.load (missingPluginState (fixture.fileOrIdentifier, 3), false);
        EXPECT_TRUE (rig.alerts.empty());
        EXPECT_EQ (rig.manager.errorText, HostManager::missingPluginNotice (fixture.fileOrIdentifier));
    }
    EXPECT_EQ (CustomKnownPluginList().getTypeForFile (fixture.fileOrIdentifier), nullptr);
}

TEST_F (Hosting, aSavedPathThatIsNoPluginFileIsNeverOfferedNorScanned)
{
    writeKnownPlugins ({});
    const auto notAPlugin = TestHelpers::makeTempFolder ("np").getChildFile ("evil.txt");
    notAPlugin.replaceWithText ("x");

    // Three ways for a path to be unfit: an existing file of another kind, a relative path, and an
    // absolute path where nothing exists. The rescan is called directly, without a question before
    // it, and has to refuse them by itself.
    for (auto path : { notAPlugin.getFullPathName(), juce::String ("relative/Tone Fixture.vst3"), juce::String ("/nowhere/gone.so") })
    {
        HostRig rig;
        rig.load (missingPluginState (path, 3), false);
        EXPECT_TRUE (rig.alerts.empty()) << path;
        rig.manager.rescanMissingPlugin();
        EXPECT_EQ (rig.manager.getHostType(), HostManager::hostSampler) << path;
        EXPECT_EQ (rig.manager.knownPlugins.getNumTypes(), 0) << path;
    }
}

TEST_F (Hosting, aMissingPluginWithAnotherTypeAsksNothingAndSelectsThatType)
{
    writeKnownPlugins ({});
    HostRig rig;
    ASSERT_TRUE (rig.choose (fixture));
    // The state names a missing plug-in but selects the sampler, so there is nothing to ask about.
    // The plug-in chosen before must go too, and its description is emptied so that it does not
    // pass for the restored one.
    rig.load (missingPluginState (fixture.fileOrIdentifier, HostManager::hostSampler), false);
    EXPECT_TRUE (rig.alerts.empty());
    EXPECT_EQ (rig.manager.getHostType(), HostManager::hostSampler);
    EXPECT_TRUE (rig.manager.getDescription().name.isEmpty());
}

TEST_F (Hosting, selectingAKnownPluginChangesOnlyWhatDiffers)
{
    writeKnownPlugins ({ fixture });
    HostRig rig;
    // Selection goes by position in the manager's own list, which is empty until it has been read
    // in.
    ASSERT_TRUE (rig.manager.knownPlugins.reloadIfChanged());
    EXPECT_TRUE (rig.manager.selectKnownPlugin (0));
    EXPECT_FALSE (rig.manager.selectKnownPlugin (0));
    EXPECT_EQ (rig.manager.getDescription().name, "Tone Fixture");

    EXPECT_TRUE (rig.manager.selectKnownPlugin (7)); // out of range: an empty description
    EXPECT_TRUE (rig.manager.getDescription().name.isEmpty());
    // The return value says whether the description changed. Index 7 replaced the fixture with an
    // empty description, and -1 gives an empty one again, so this call changes nothing.
    EXPECT_FALSE (rig.manager.selectKnownPlugin (-1));
}

TEST_F (Hosting, offlineRenderingIsNotReportedButLaterChangesAre)
{
    HostRig rig;
    ASSERT_TRUE (rig.choose (fixture));
    TestHelpers::runMessageLoop (30);
    const int marks = rig.owner.marks.load();
    auto details = juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged (true);

    rig.owner.setNonRealtime (true);
    // Here the report comes from the outer processor, not from the hosted instance. While it
    // renders offline the report is dropped, not put off: after the return to real time the count
    // rises by exactly one.
    rig.manager.audioProcessorChanged (&rig.owner, details);
    TestHelpers::runMessageLoop (30);
    EXPECT_EQ (rig.owner.marks.load(), marks);

    rig.owner.setNonRealtime (false);
    rig.manager.audioProcessorChanged (&rig.owner, details);
    TestHelpers::runMessageLoop (30);
    EXPECT_EQ (rig.owner.marks.load(), marks + 1);
}

TEST_F (Hosting, theWindowRemembersItsMovesAndAHiddenEditorOpensNothing)
{
    HostRig rig;
    rig.manager.windowFactory = [] (HostManager::WindowArgs) { return std::make_unique<juce::Component>(); };
    ASSERT_TRUE (rig.choose (fixture));

    juce::Component editor; // not on screen
    rig.manager.setEditor (&editor);
    TestHelpers::runMessageLoop (50);
    EXPECT_EQ (rig.manager.getPluginWindow(), nullptr);
    EXPECT_FALSE (rig.manager.isEditorShowing());

    rig.manager.openPluginWindow();
    ASSERT_NE (rig.manager.getPluginWindow(), nullptr);
    // Moving the window writes the saved position at once, without the message loop having to run.
    rig.manager.getPluginWindow()->setTopLeftPosition (40, 60);
    EXPECT_EQ (rig.manager.savedPluginWindowPosX, 40);
    EXPECT_EQ (rig.manager.savedPluginWindowPosY, 60);

    // Closed while the editor is not showing: the window is still remembered as open.
    rig.manager.setHostedWindowVisible (false);
    EXPECT_EQ (rig.manager.getPluginWindow(), nullptr);
    EXPECT_TRUE (rig.manager.hostedPluginWindowLastOpenState);
    // The editor is declared after the rig and is destroyed before it, so it is taken back here
    // while it still exists.
    rig.manager.setEditor (nullptr);
}

//==============================================================================
namespace
{
    /** The synth chosen with links of the user's own (not the default ones) and a parameter moved. */
    juce::ValueTree savedSynthSound (const juce::PluginDescription& synth)
    {
        HostRig rig;
        // An empty tree tells the caller that the synth could not be set up. Three parameters are
        // needed because the links below use indices 0 and 2 and the changed value sits on index
        // 1.
        if (! rig.choose (synth) || rig.instance()->getParameters().size() < 3)
            return {};
        auto& parameters = rig.instance()->getParameters();
        parameters[1]->setValueNotifyingHost (0.25f);
        rig.owner.table.unlinkAll();
        // The links run against the default order, parameter 2 on slot 5 and parameter 0 on slot
        // 9, so default linking cannot produce them by chance.
        rig.owner.table.link (parameters[2], 5);
        rig.owner.table.link (parameters[0], 9);
        return rig.save (false);
    }

    void expectSynthSound (HostRig& rig)
    {
        // A failed ASSERT leaves only this helper, and the calling test goes on. It stands first
        // because the checks below need an instance.
        ASSERT_EQ (rig.manager.getHostType(), HostManager::hostPlugin);
        EXPECT_EQ (rig.owner.slot (5).getTargetIndex(), 2);
        EXPECT_EQ (rig.owner.slot (9).getTargetIndex(), 0);
        // Default linking would fill these slots first, so finding them empty shows that it did
        // not run on top of the restored links.
        for (int slot : { 0, 1, 2 })
            EXPECT_EQ (rig.owner.slot (slot).getTargetIndex(), -1) << slot;
        EXPECT_NEAR (rig.instance()->getParameters()[1]->getValue(), 0.25f, 1e-3f);
    }
}

TEST_F (Hosting, aSynthThatIsNotHereIsSavedAsRestoredAndComesBackWithItsLinksWhenItIs)
{
    SynthCopy synth;
    if (! synth.description)
        GTEST_SKIP() << karsPath << " is not installed";
    const auto saved = savedSynthSound (*synth.description);
    ASSERT_TRUE (saved.isValid());
    // The sound has to be saved while the synth's file is still there. From here on it is missing,
    // until a case puts it back.
    synth.remove();

    struct Case { const char* label; bool listed; };
    for (auto c : { Case { "in the known list, its file gone", true }, Case { "not in the list at all", false } })
    {
        SCOPED_TRACE (c.label);
        writeKnownPlugins (c.listed ? juce::Array<juce::PluginDescription> { *synth.description } : juce::Array<juce::PluginDescription>());

        // Opened where it is missing, then saved again (a project saved on that machine).
        juce::ValueTree resaved;
        {
            HostRig rig;
            rig.load (saved, false);
            EXPECT_NE (rig.manager.getHostType(), HostManager::hostPlugin);
            EXPECT_TRUE (rig.manager.isKeepingMissingPlugin());
            resaved = rig.save (false);
        }
        for (auto key : { "identifierString", "pluginFileOrIdentifier", "hostType", "pluginState" })
            EXPECT_EQ (resaved[key].toString(), saved[key].toString()) << key;
        // Compares the whole set of links, so an entry that was added counts as a failure just as
        // one that was lost.
        EXPECT_TRUE (resaved.getChildWithName ("forwardingParameters").isEquivalentTo (saved.getChildWithName ("forwardingParameters")));

        // Back on a machine that has it: the sound as it was saved, links included. Not in the
        // list, it comes back through the question about scanning its file.
        ASSERT_TRUE (synth.putBack());
        {
            HostRig rig;
            rig.load (resaved, false);
            if (! c.listed)
            {
                EXPECT_EQ (rig.manager.errorText, HostManager::missingPluginNotice (synth.file.getFullPathName()));
                rig.manager.rescanMissingPlugin();
            }
            expectSynthSound (rig);
            EXPECT_FALSE (rig.manager.isKeepingMissingPlugin());
        }
        // Takes the file away again, so the next case also begins with the synth missing.
        synth.remove();
    }
}

TEST_F (Hosting, aRestoreShowsNothingItselfAndKeepsOneNoticeNamingTheMissingFile)
{
    SynthCopy synth;
    if (! synth.description)
        GTEST_SKIP() << karsPath << " is not installed";
    const auto saved = savedSynthSound (*synth.description);
    ASSERT_TRUE (saved.isValid());
    const auto path = synth.file.getFullPathName();

    const auto fileMissing = "Kars-vst could not be loaded: its plug-in file is missing:\n\n" + path;
    struct Case { const char* label; bool listed, present; juce::String notice; };
    // What the notice says depends on the list and the file. Listed without a file, the load fails
    // and names the missing file. Neither listed nor present, the plug-in counts as not installed.
    // Present but not listed, the notice is the one that offers a scan.
    for (auto c : { Case { "listed, its file gone", true, false, fileMissing },
                    Case { "neither listed nor present", false, false, "not installed on this computer:\n\n" + path },
                    Case { "not listed, its file present", false, true, HostManager::missingPluginNotice (path) } })
    {
        SCOPED_TRACE (c.label);
        writeKnownPlugins (c.listed ? juce::Array<juce::PluginDescription> { *synth.description } : juce::Array<juce::PluginDescription>());
        if (c.present)
            ASSERT_TRUE (synth.putBack());
        else
            synth.remove();

        HostRig rig;
        // Hosts often restore a project's state twice.
        rig.load (saved, false);
        rig.load (saved, false);
        EXPECT_TRUE (rig.alerts.empty()) << "a restore opens no window";
        EXPECT_TRUE (rig.manager.errorText.endsWith (c.notice)) << rig.manager.errorText;
    }

    // The musician's own choice of an instrument whose file is gone is answered at once.
    synth.remove();
    HostRig rig;
    // The same missing file now gives an alert and leaves errorText empty, since the user is there
    // to see the answer, whereas a restore leaves its text for later.
    EXPECT_FALSE (rig.choose (*synth.description));
    ASSERT_EQ (rig.alerts.size(), 1u);
    EXPECT_EQ (rig.alerts[0].message, fileMissing);
    EXPECT_TRUE (rig.manager.errorText.isEmpty());
}

TEST_F (Hosting, reportsOfAnInstrumentStillAsTheRestoreLeftItAreNoEditUntilOneFindsItChanged)
{
    writeKnownPlugins ({ fixture });
    juce::ValueTree saved;
    {
        HostRig session;
        ASSERT_TRUE (session.choose (fixture));
        saved = session.save (false);
    }

    HostRig rig;
    rig.load (saved, false);
    ASSERT_NE (rig.instance(), nullptr);
    TestHelpers::runMessageLoop (50);
    const auto stateChange = juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged (true);
    // Runs a step, sends one report of a state change and tells whether the project was marked.
    // The counts are read after the step, so what the step sets off immediately is left out. The
    // host must be asked to refresh in either case; only the mark depends on whether the
    // instrument has changed.
    auto report = [&rig, stateChange] (std::function<void()> before)
    {
        before();
        const int marks = rig.owner.marks.load();
        const int updates = rig.owner.hostUpdates.load();
        rig.manager.audioProcessorChanged (rig.instance(), stateChange);
        TestHelpers::runMessageLoop (50);
        EXPECT_GT (rig.owner.hostUpdates.load(), updates) << "the host was not asked to refresh";
        return rig.owner.marks.load() != marks;
    };
    const auto nothing = [] {};

    // As the restore left it: no edit, however often it reports.
    EXPECT_FALSE (report (nothing));
    EXPECT_FALSE (report (nothing));
    // Its state changed (a linked parameter, which its slot reports itself): an edit, and so
    // is every report from then on.
    EXPECT_TRUE (report ([&rig] { rig.instance()->getParameters()[0]->setValueNotifyingHost (0.9f); }));
    EXPECT_TRUE (report (nothing));

    // Restored again: quiet again, until a parameter outside its state moves.
    rig.load (saved, false);
    TestHelpers::runMessageLoop (50);
    EXPECT_FALSE (report (nothing));
    // Parameter 2 is not part of the plug-in's state, so comparing states would find no
    // difference. Its move has to end the quiet time by itself.
    EXPECT_TRUE (report ([&rig] { rig.instance()->getParameters()[2]->setValueNotifyingHost (0.6f); }));

    // The musician chooses the instrument anew: what the new instance reports is news.
    rig.manager.setHostType (HostManager::hostSampler);
    ASSERT_TRUE (rig.choose (fixture));
    TestHelpers::runMessageLoop (50);
    EXPECT_TRUE (report (nothing));
}
