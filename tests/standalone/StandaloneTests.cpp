// The standalone program's own layer: MIDI-device watcher, notice strip, size
// enforcer, player, device selector and MIDI input list.
#include "StandaloneFakes.h"
#include "WindowPixels.h"
#include "editor/shell/InstrumentEditor.h"
#include "standalone/AudioDeviceSelectorComponent.h"
#include "standalone/AudioDeviceSettingsPanel.h"
#include "standalone/StandaloneFilterWindow.h"
#include "support/FakePluginInstance.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>
#include <thread>

using Holder = QM::StandalonePluginHolder;

namespace
{
    // A holder wired to the fakes. The holder gets plain pointers to the lister, the switches and
    // the output, so it is declared last and destroyed first.
    struct WatcherRig
    {
        FakeMidiLister lister;
        FakeMidiSwitches switches;
        std::shared_ptr<RecordingPortBackend::Shared> port = std::make_shared<RecordingPortBackend::Shared>();
        VirtualMidiOutput virtualOutput { std::make_unique<RecordingPortBackend> (port) };
        std::unique_ptr<Holder> holder;

        explicit WatcherRig (std::initializer_list<juce::MidiDeviceInfo> atStart)
        {
            // The list must be filled before the holder is built: these inputs then count as
            // present at start, and the first watcher run does not report them as plugged in.
            lister.inputs = juce::Array<juce::MidiDeviceInfo> (atStart);
            holder = std::make_unique<Holder> (&virtualOutput, nullptr, juce::String(), juce::Array<Holder::PluginInOuts>(),
                                               Holder::DeviceSeams { &lister, &switches });
        }

        void run (juce::Array<juce::MidiDeviceInfo> current)
        {
            // Swapping the list is the whole plugging and unplugging. The watcher is then called
            // directly, so its results can be read as soon as run returns.
            lister.inputs = current;
            holder->runMidiDeviceWatcher();
        }
    };
}

TEST (MidiDeviceWatcher, RunsOpenCloseAndAnnounceDevices)
{
    // Each step: the inputs present now -> the notice, and which inputs are open after the run.
    struct Step
    {
        juce::Array<juce::MidiDeviceInfo> current;
        juce::String notice;           // empty: no new notice in this run
        std::vector<juce::String> open;
    };

    const auto a = device ("Keys A", "20-0"), b = device ("Pads B", "21-0"), c = device ("Drums C", "22-0");
    // From the third step on, these three are present but appear in no expected notice and in no
    // list of open inputs: the watcher has to pass over them.
    const auto through = device ("Midi Through Port-0", "14-0");
    // 129-0 is the identifier that the recording port reports by default, which makes this one our
    // own port. The next device shares the name but not the identifier.
    const auto ownPort = device ("Tindral MIDI Out", "129-0");
    const auto otherInstance = device ("Tindral MIDI Out", "130-0");

    // The steps build on each other in one rig. Pads B is opened in the second, drops out in the
    // third and is opened again in the fifth, while Keys A is never opened because it was there at
    // the start. In the fifth step both kinds of change meet, and the unplugged sentence comes
    // first.
    const Step steps[] = {
        { { a }, {}, {} },                                                              // present at start: left closed
        { { a, b, c }, "Pads B, Drums C have been plugged in. ", { "21-0", "22-0" } },
        { { a, c, through, ownPort, otherInstance }, "Pads B has been unplugged. ", { "22-0" } },
        { { a, c, through, ownPort, otherInstance }, {}, { "22-0" } },                  // no change, no notice
        { { b, c, through, ownPort, otherInstance }, "Keys A has been unplugged. Pads B has been plugged in. ", { "21-0", "22-0" } },
    };

    WatcherRig rig ({ a });
    for (size_t i = 0; i < std::size (steps); ++i)
    {
        const auto& step = steps[i];
        const auto before = rig.holder->statusCounter;
        // Cleared by hand before each run, so that a true afterwards can only come from this run
        // and not from an earlier step.
        rig.holder->devicesChanged = false;
        rig.run (step.current);

        EXPECT_EQ (rig.holder->devicesChanged, step.notice.isNotEmpty()) << "step " << i;
        if (step.notice.isNotEmpty())
            EXPECT_EQ (rig.holder->deviceNotice, step.notice) << "step " << i;

        // Collected in the order of the step's device list, so the expected identifiers must be
        // written in that order too.
        std::vector<juce::String> open;
        for (const auto& d : step.current)
            if (rig.switches.isInputEnabled (d.identifier))
                open.push_back (d.identifier);
        EXPECT_EQ (open, step.open) << "step " << i;
        // A lower bound is enough here; the next test pins down by how much the counter rises.
        EXPECT_GE (rig.holder->statusCounter, before) << "step " << i;
    }
}

TEST (MidiDeviceWatcher, NoMidiInputFollowsTheOpenInputsAndCountsOnce)
{
    const auto a = device ("Keys A", "20-0");
    WatcherRig rig ({ a });

    // Read after the holder is built, so whatever its construction counted does not matter; the
    // expectations below are all relative to this value.
    auto counter = rig.holder->statusCounter;
    rig.run ({ a });
    EXPECT_TRUE (rig.holder->noMidiInput) << "the input present at start stays closed";
    EXPECT_EQ (rig.holder->statusCounter, counter + 1);

    rig.run ({ a });
    EXPECT_EQ (rig.holder->statusCounter, counter + 1) << "an unchanged status does not count";

    // Written straight into the map, past setInputEnabled, as a change that the watcher did not
    // make and has to discover in its next run.
    rig.switches.enabled["20-0"] = true; // the user enabled it in the dialog
    rig.run ({ a });
    EXPECT_FALSE (rig.holder->noMidiInput);
    EXPECT_EQ (rig.holder->statusCounter, counter + 2);

    // Replacing the only open input by a filtered one: one count in that run.
    rig.run ({ device ("Midi Through Port-0", "14-0") });
    EXPECT_TRUE (rig.holder->noMidiInput);
    // Two counts come from the earlier runs. This run adds two more: one for the notice that Keys
    // A is gone, one for noMidiInput turning true again. The through port adds none.
    EXPECT_EQ (rig.holder->statusCounter, counter + 4) << "the unplug notice and the status";
}

TEST (MidiDeviceWatcher, InputsNamedAsTheOutputAreClosedAndAnUnpluggedOutputIsCleared)
{
    const auto synth = device ("Synth", "30-0");
    const auto other = device ("Not available", "31-0");
    WatcherRig rig ({ synth, other });

    rig.switches.enabled["30-0"] = true;
    rig.switches.enabled["31-0"] = true;
    // The output is chosen after the holder was built, so it is the watcher run below that has to
    // close the input of the same name.
    rig.switches.defaultOutputIdentifier = "30-0";
    rig.switches.defaultOutputName = "Synth";
    rig.run ({ synth, other });
    EXPECT_FALSE (rig.switches.isInputEnabled ("30-0")) << "would feed our output back in";
    EXPECT_TRUE (rig.switches.isInputEnabled ("31-0"));

    // The lister's outputs are empty in both runs. What differs is that 30-0 is no longer among
    // the inputs, and the default output is cleared on that.
    rig.run ({ other });
    EXPECT_TRUE (rig.switches.defaultOutputIdentifier.isEmpty()) << "the unplugged output is no longer the default";
    EXPECT_FALSE (rig.switches.isInputEnabled ("31-0")) << "with no output, an input named \"Not available\" is closed";
}

TEST (MidiDeviceWatcher, OurOwnPortIsNeverAnEnabledInput)
{
    // The saved setup named another instance's port, which the framework found by its name: ours.
    const auto ownPort = device ("Tindral MIDI Out", "129-0"), otherInstance = device ("Tindral MIDI Out", "130-0");
    FakeMidiLister lister;
    lister.inputs = { ownPort, otherInstance };
    FakeMidiSwitches switches;
    // Both are open before the holder exists, so the first two expectations test what its
    // constructor does, with no watcher run in between.
    switches.enabled["129-0"] = true;
    switches.enabled["130-0"] = true;
    auto port = std::make_shared<RecordingPortBackend::Shared>();
    VirtualMidiOutput virtualOutput (std::make_unique<RecordingPortBackend> (port));

    Holder holder (&virtualOutput, nullptr, {}, {}, Holder::DeviceSeams { &lister, &switches });
    EXPECT_FALSE (switches.isInputEnabled ("129-0")) << "closed once the setup is restored";
    EXPECT_TRUE (switches.isInputEnabled ("130-0")) << "the other instance's port stays as chosen";

    // Opened again behind the holder's back: the closing must be repeated in the watcher and not
    // be a single act at start.
    switches.enabled["129-0"] = true;
    holder.runMidiDeviceWatcher();
    EXPECT_FALSE (switches.isInputEnabled ("129-0")) << "and at every watcher run";
}

TEST (MidiDeviceWatcher, TheKeysOfAnInputThatWentAwayAreReleased)
{
    const auto a = device ("Keys A", "20-0"), b = device ("Pads B", "21-0");
    WatcherRig rig ({ a, b });
    auto& player = rig.holder->player;
    // The collector needs a sample rate before it can take messages, and no audio device is
    // started here that would set one.
    player.getMidiMessageCollector().reset (48000);

    player.receive ("20-0", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    player.receive ("20-0", juce::MidiMessage::noteOn (2, 64, (juce::uint8) 100));
    player.receive ("20-0", juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100));
    // Note 62 is let go before the unplugging, so it must not turn up among the releases.
    player.receive ("20-0", juce::MidiMessage::noteOff (1, 62));
    // Held on the other keyboard: it must survive the first unplugging and be released by the
    // second.
    player.receive ("21-0", juce::MidiMessage::noteOn (1, 67, (juce::uint8) 100));

    // Empties the collector and returns the note-offs found, as pairs of channel and note number.
    // Each call therefore shows what was queued since the call before.
    auto takeQueued = [&]
    {
        juce::MidiBuffer queued;
        player.getMidiMessageCollector().removeNextBlockOfMessages (queued, 4096);
        std::vector<std::pair<int, int>> offs;
        for (const auto metadata : queued)
            if (metadata.getMessage().isNoteOff())
                offs.emplace_back (metadata.getMessage().getChannel(), metadata.getMessage().getNoteNumber());
        return offs;
    };
    // Throws away the played notes together with the ordinary note-off for 62, which would
    // otherwise be counted as a release in the first check.
    takeQueued();

    rig.run ({ b }); // Keys A unplugged while two of its keys are held
    const std::vector<std::pair<int, int>> expected { { 1, 60 }, { 2, 64 } };
    EXPECT_EQ (takeQueued(), expected) << "only that keyboard's held keys, each let go";

    // With no input left at all, the last held key is still released; an empty device list is no
    // reason to skip the work.
    rig.run ({});
    const std::vector<std::pair<int, int>> padsB { { 1, 67 } };
    EXPECT_EQ (takeQueued(), padsB);
}

TEST (NoticeStrip, SentenceTable)
{
    using Content = QM::StandaloneFilterWindow::MainContentComponent;
    // The device notice is passed in for every case, but it is part of the sentence only where
    // changed is true. Its trailing space separates it from the sentence that follows, so the
    // composer adds none. With two problems at once there is one sentence, joined by "and".
    struct Case { bool noMidi, stopped, changed; const char* expected; };
    const Case cases[] = {
        { false, false, true, "X has been plugged in. " },
        { true, false, false, "Tindral needs attention: no MIDI input is enabled. Click here to open the settings." },
        { false, true, false, "Tindral needs attention: the audio device has stopped. Click here to open the settings." },
        { true, true, true, "X has been plugged in. Tindral needs attention: no MIDI input is enabled and the audio device has stopped. Click here to open the settings." },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Content::composeNotice (c.noMidi, c.stopped, c.changed, "X has been plugged in. "), c.expected);
}

namespace
{
    struct PieceRecorder : juce::AudioIODeviceCallback
    {
        std::vector<std::pair<int, float>> pieces; // length, first output sample pointer offset marker
        // Kept to compare addresses after the call; the samples are not read through these
        // pointers.
        std::vector<const float*> firstOutputs;
        void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs, int numSamples,
                                               const juce::AudioIODeviceCallbackContext&) override
        {
            // The test reads the length alone; the second value is the same for every piece.
            pieces.emplace_back (numSamples, 0.0f);
            firstOutputs.push_back (numOutputs > 0 ? outputs[0] : nullptr);
        }
        void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
        void audioDeviceStopped() override {}
    };
}

TEST (CallbackMaxSizeEnforcer, SplitsOversizedBlocksAndPassesBlocksWholeWithoutASize)
{
    // For a block of 700 and a maximum of 256 the enforcer passes on 256, 256 and the remaining
    // 188. A block that is smaller than the maximum is neither split nor padded.
    struct Case { int maximum, block; std::vector<int> pieces; };
    const Case cases[] = {
        { 256, 256, { 256 } },
        { 256, 100, { 100 } },
        { 256, 700, { 256, 256, 188 } },
        { 0, 700, { 700 } }, // a device that reported no size: no endless loop
    };

    for (const auto& c : cases)
    {
        PieceRecorder recorder;
        Holder::CallbackMaxSizeEnforcer enforcer (recorder);
        // One input and two outputs, matching the arrays passed below.
        enforcer.prepare (c.maximum, 1, 2);

        std::vector<float> left ((size_t) c.block), right ((size_t) c.block), input ((size_t) c.block);
        float* outputs[] = { left.data(), right.data() };
        const float* inputs[] = { input.data() };
        enforcer.audioDeviceIOCallbackWithContext (inputs, 1, outputs, 2, c.block, {});

        std::vector<int> lengths;
        for (auto& p : recorder.pieces)
            lengths.push_back (p.first);
        EXPECT_EQ (lengths, c.pieces) << c.maximum << " / " << c.block;

        // Where the next piece should start in the left channel. For the block of 700 the starts
        // are 0, 256 and 512; a piece that began at 0 again would overwrite audio already made.
        int position = 0;
        for (size_t i = 0; i < recorder.firstOutputs.size(); ++i)
        {
            EXPECT_EQ (recorder.firstOutputs[i], left.data() + position) << "pieces follow each other";
            position += lengths[i];
        }
    }
}

namespace
{
    // A stereo output device that is always open and playing, with fixed values except for its
    // rate. It starts no callback of its own: the tests call the player themselves.
    struct FakeDevice : juce::AudioIODevice
    {
        FakeDevice() : juce::AudioIODevice ("Fake", "Fake") {}
        juce::StringArray getOutputChannelNames() override { return { "L", "R" }; }
        juce::StringArray getInputChannelNames() override { return {}; }
        juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
        juce::Array<int> getAvailableBufferSizes() override { return { 256 }; }
        int getDefaultBufferSize() override { return 256; }
        juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
        void close() override {}
        bool isOpen() override { return true; }
        void start (juce::AudioIODeviceCallback*) override {}
        void stop() override {}
        bool isPlaying() override { return true; }
        juce::String getLastError() override { return {}; }
        int getCurrentBufferSizeSamples() override { return 256; }
        double getCurrentSampleRate() override { return rate.load(); }
        int getCurrentBitDepth() override { return 32; }
        // A bit mask: 3 sets bits 0 and 1, so both output channels are active. The 0 below means
        // no input channel.
        juce::BigInteger getActiveOutputChannels() const override { return 3; }
        juce::BigInteger getActiveInputChannels() const override { return 0; }
        int getOutputLatencyInSamples() override { return 0; }
        int getInputLatencyInSamples() override { return 0; }

        // Atomic because one test changes it while other threads use the device.
        std::atomic<double> rate { 48000.0 };
    };

    /** Sends a note and a 12-byte system-exclusive message every block. */
    struct MidiSource : FakePluginInstance
    {
        // The silence is deliberate, as the tests look at MIDI alone. The note lies at sample 3
        // and the system-exclusive message at sample 10, so the note must reach the port first.
        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
        {
            buffer.clear();
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 3);
            // Complete with its start byte 0xf0 and end byte 0xf7, so the receiving side can tell
            // a whole message from a part.
            const juce::uint8 sysex[] = { 0xf0, 0x7d, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xf7 };
            midi.addEvent (sysex, (int) sizeof (sysex), 10);
        }
        bool producesMidi() const override { return true; }
    };

    /** A player on the fake device with a source, sending to a recording port. */
    struct PlayerRig
    {
        // The test's own handle on the port: the backend itself moves into the output, and what it
        // was sent can still be read here.
        std::shared_ptr<RecordingPortBackend::Shared> port = std::make_shared<RecordingPortBackend::Shared>();
        std::unique_ptr<VirtualMidiOutput> output;
        std::unique_ptr<QM::AudioProcessorPlayer> player;
        FakeDevice device;
        // 256 samples, the block size that the fake device reports and playBlock uses.
        std::vector<float> left = std::vector<float> (256), right = std::vector<float> (256);

        PlayerRig (juce::AudioProcessor& source, bool portOpens = true, bool portEnabled = true)
        {
            // Must come before the output is made, because the output's availability depends on
            // whether its backend could be opened.
            port->opens = portOpens;
            output = std::make_unique<VirtualMidiOutput> (std::make_unique<RecordingPortBackend> (port));
            output->setEnabled (portEnabled);
            player = std::make_unique<QM::AudioProcessorPlayer> (output.get());
            // The device is announced first, so the processor set on the next line can be prepared
            // for a known rate and block size.
            player->audioDeviceAboutToStart (&device);
            player->setProcessor (&source);
        }

        // The source belongs to the test, so the player lets go of it before the player itself is
        // destroyed.
        ~PlayerRig() { player->setProcessor (nullptr); }

        void playBlock()
        {
            // Runs one device callback on the calling thread, so everything sent for this block is
            // at the port on return. With zero inputs the input pointer may be null.
            float* outputs[] = { left.data(), right.data() };
            player->audioDeviceIOCallbackWithContext (nullptr, 0, outputs, 2, 256, {});
        }
    };
}

TEST (AudioProcessorPlayer, SendsToThePortWhenItIsInUseAndWholeSysex)
{
    struct Case { bool opens, enabled; size_t expectedAtPort; };
    // A port that opens and is enabled gets both events of the block. If either condition fails,
    // nothing may arrive.
    const Case cases[] = { { true, true, 2 }, { true, false, 0 }, { false, true, 0 } };

    for (const auto& c : cases)
    {
        MidiSource source;
        PlayerRig rig (source, c.opens, c.enabled);
        EXPECT_EQ (rig.output->isAvailable(), c.opens);
        rig.playBlock();

        const auto sent = rig.port->take();
        // An assertion rather than an expectation, because the lines below index into the list.
        ASSERT_EQ (sent.size(), c.expectedAtPort) << c.opens << c.enabled;
        if (c.expectedAtPort == 2)
        {
            EXPECT_EQ (sent[0].size(), 3u);
            EXPECT_EQ (sent[1].size(), 12u) << "the system-exclusive message goes whole, as one send";
            EXPECT_EQ (sent[1].front(), 0xf0);
            EXPECT_EQ (sent[1].back(), 0xf7);
        }

        // The take above emptied the port, so whatever is found after this block was sent while
        // the processor was suspended.
        source.suspendProcessing (true);
        rig.playBlock();
        EXPECT_TRUE (rig.port->take().empty()) << "a suspended processor sends nothing";
    }
}

TEST (AudioProcessorPlayer, NotesSoundingAtTheVirtualPortAreReleasedWhenItIsLeftOrTheDeviceStops)
{
    // A source that starts two notes in its first block and then only plays on.
    struct HeldNotes : MidiSource
    {
        // Counts the blocks so that the notes start once. Later blocks hold no events, and any
        // message seen after the first take must come from the player.
        int blocks = 0;
        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
        {
            buffer.clear();
            midi.clear();
            if (blocks++ == 0)
            {
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
                midi.addEvent (juce::MidiMessage::noteOn (3, 64, (juce::uint8) 100), 1);
            }
        }
    };

    enum class Drop { portLeft, deviceStopped };
    for (auto drop : { Drop::portLeft, Drop::deviceStopped })
    {
        HeldNotes source;
        PlayerRig rig (source);
        rig.playBlock();
        ASSERT_EQ (rig.port->take().size(), 2u);

        if (drop == Drop::portLeft)
        {
            // Switching off sends nothing that the test relies on yet: the following block gives
            // the player the chance to notice it and send the releases, although the port is
            // already disabled.
            rig.output->setEnabled (false); // the user chose no MIDI output
            rig.playBlock();
        }
        else
        {
            // After a stop no further block can be expected, so here the releases must be sent
            // within this call.
            rig.player->audioDeviceStopped();
        }

        // The low four bits of the status byte are the channel less one: 0x80 is a note-off on
        // channel 1, and 0x82 one on channel 3. They match the two notes started, in the order
        // they were started.
        const std::vector<std::vector<juce::uint8>> offs { { 0x80, 60, 0 }, { 0x82, 64, 0 } };
        EXPECT_EQ (rig.port->take(), offs) << (drop == Drop::portLeft ? "port left" : "device stopped");

        rig.playBlock();
        EXPECT_TRUE (rig.port->take().empty()) << "released once";
    }
}

TEST (AudioProcessorPlayer, SystemExclusiveUpToTheBuffersLimitReachesThePortWholeAndLongerNeverInPieces)
{
    struct LongSysex : MidiSource
    {
        std::vector<juce::uint8> message;
        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
        {
            buffer.clear();
            midi.clear();
            midi.addEvent (message.data(), (int) message.size(), 0);
        }
    };

    // The framework's MIDI buffer holds events of at most 65,535 bytes (the README says so).
    for (size_t length : { (size_t) 65000, (size_t) 70000 })
    {
        LongSysex source;
        // The filler must stay below 0x80, since a byte with the top bit set would be a status
        // byte and not data within the message.
        source.message.assign (length, 0x11);
        source.message.front() = 0xf0;
        source.message.back() = 0xf7;
        PlayerRig rig (source);
        rig.playBlock();

        const auto sent = rig.port->take();
        // 65000 bytes fit and must arrive unchanged in a single send. 70000 bytes are refused when
        // the source adds them to the buffer, so the port must see nothing, not a shortened
        // message.
        if (length <= 65535)
        {
            ASSERT_EQ (sent.size(), 1u) << length;
            EXPECT_EQ (sent[0], source.message) << length;
        }
        else
        {
            EXPECT_TRUE (sent.empty()) << length;
        }
    }
}

TEST (AudioProcessorPlayer, AProcessorSetWhileTheDeviceRestartsIsPreparedForTheDevicesNewRate)
{
    // The first preparation holds until the test lets it go, while another thread restarts
    // the device at a new rate (as JACK's device does when its ports change).
    struct HeldFirstPreparation : FakePluginInstance
    {
        // entered tells the test that the preparation has begun; mayFinish lets it end. Both are
        // shared between threads, hence atomic.
        std::atomic<bool> entered { false }, mayFinish { false };
        void prepareToPlay (double rate, int block) override
        {
            // The exchange lets only the first call wait. A later preparation, the one for the new
            // rate, passes straight through.
            if (! entered.exchange (true))
                while (! mayFinish.load())
                    std::this_thread::yield();
            FakePluginInstance::prepareToPlay (rate, block);
        }
    };

    VirtualMidiOutput output { std::make_unique<RecordingPortBackend> (std::make_shared<RecordingPortBackend::Shared>()) };
    QM::AudioProcessorPlayer player (&output);
    FakeDevice device;
    player.audioDeviceAboutToStart (&device);

    HeldFirstPreparation processor;
    // On a thread of its own, because setProcessor does not return while the preparation is held,
    // and the test has to go on meanwhile.
    std::thread setting ([&] { player.setProcessor (&processor); });
    // Past this loop the first preparation has surely begun, with the device still at 48000.
    while (! processor.entered.load())
        std::this_thread::yield();

    // Changed before the restart begins, so the restart finds 96000 while the held preparation was
    // started with the old rate.
    device.rate = 96000.0;
    std::atomic<bool> restarted { false };
    std::thread restarting ([&]
    {
        player.audioDeviceStopped();
        player.audioDeviceAboutToStart (&device);
        restarted = true;
    });
    // The restart gets its chance to overtake the preparation (it must wait for it instead).
    for (int i = 0; i < 300 && ! restarted.load(); ++i)
        juce::Thread::sleep (1);
    // Reached when the restart is done or after 300 sleeps of a millisecond. Without that limit, a
    // restart that waits for the preparation would hang the test, as the preparation waits for
    // this flag.
    processor.mayFinish = true;
    setting.join();
    restarting.join();

    EXPECT_EQ (processor.preparedRate, 96000.0) << "the processor plays at the rate it was prepared for";
    // The processor is declared after the player and so is destroyed before it; the player must
    // not keep a pointer to it.
    player.setProcessor (nullptr);
}

TEST (DeviceSelector, MidiOutputChooserIdsAndChoices)
{
    FakeMidiLister lister;
    auto shared = std::make_shared<RecordingPortBackend::Shared>();
    VirtualMidiOutput output (std::make_unique<RecordingPortBackend> (shared));
    // Enabled before the selector is made, which is why the port shows as chosen from the start.
    output.setEnabled (true);
    juce::AudioDeviceManager manager;

    // No output device at all: the first refresh still offers "none" and the port.
    {
        QM::AudioDeviceSelectorComponent selector (manager, &output, 0, 0, 0, 2, true, true, true, false, &lister);
        auto& chooser = *selector.midiOutputSelector;
        EXPECT_EQ (chooser.getNumItems(), 2);
        EXPECT_EQ (chooser.getItemId (0), -1);
        EXPECT_EQ (chooser.getItemId (1), 1);
        EXPECT_EQ (chooser.getItemText (1), output.name);
        EXPECT_EQ (chooser.getSelectedId(), 1) << "the port in use shows as chosen";
    }

    // The ids are -1 for none, 1 for the port and 2 plus the list position for devices: the
    // through port would be 2, Synth is 3 and Sampler 4. Leaving one out must not shift the ids
    // after it, or a choice would select the wrong device.
    lister.outputs = { device ("Midi Through Port-0", "14-0"), device ("Synth", "30-0"), device ("Sampler", "31-0") };
    QM::AudioDeviceSelectorComponent selector (manager, &output, 0, 0, 0, 2, true, true, true, false, &lister);
    auto& chooser = *selector.midiOutputSelector;
    EXPECT_EQ (chooser.indexOfItemId (2), -1) << "the loop-back port is left out";
    EXPECT_EQ (chooser.getItemText (chooser.indexOfItemId (3)), "Synth") << "and still uses up its id";
    EXPECT_EQ (chooser.getItemText (chooser.indexOfItemId (4)), "Sampler");

    // The synchronous notification runs the selector's handler before the call returns, so the
    // output can be checked on the next line.
    chooser.setSelectedId (-1, juce::sendNotificationSync);
    EXPECT_FALSE (output.isEnabled()) << "choosing none switches the port off";
    chooser.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_TRUE (output.isEnabled());
    // The port is switched through its own object, and choosing it leaves the device manager
    // without a default MIDI output.
    EXPECT_TRUE (manager.getDefaultMidiOutputIdentifier().isEmpty());

    // A port that does not exist cannot be chosen: back to none, port off.
    shared->opens = false;
    VirtualMidiOutput missing (std::make_unique<RecordingPortBackend> (shared));
    QM::AudioDeviceSelectorComponent withoutPort (manager, &missing, 0, 0, 0, 2, true, true, true, false, &lister);
    withoutPort.midiOutputSelector->setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (withoutPort.midiOutputSelector->getSelectedId(), -1);
    EXPECT_FALSE (missing.isEnabled());
}

TEST (MidiInputList, HidesOurOwnPortByItsIdentifierAndKeepsTheOutputsNamesake)
{
    FakeMidiLister lister;
    FakeMidiSwitches switches;
    auto shared = std::make_shared<RecordingPortBackend::Shared>();
    // Differs from the default so that our port is the second of the two with one name. Hiding by
    // name, or hiding the first match, would then fail the test.
    shared->identifier = "130-0";
    VirtualMidiOutput output (std::make_unique<RecordingPortBackend> (shared));
    juce::AudioDeviceManager manager;

    lister.inputs = { device ("Tindral MIDI Out", "129-0"), device ("Tindral MIDI Out", "130-0"), device ("Synth", "30-0") };
    QM::AudioDeviceSelectorComponent::MidiInputSelectorComponentListBox list (manager, &output, "(none)", lister, &switches);

    // The rows left are 0 for 129-0 and 1 for Synth; the row numbers below count without the
    // hidden port.
    ASSERT_EQ (list.getItems().size(), 2) << "only our own port is hidden";
    EXPECT_EQ (list.getItems()[0].identifier, "129-0") << "another instance's port stays listed";

    // Set after the list was made: the comparison with the output has to ask for the current
    // default and not one remembered from construction.
    switches.defaultOutputIdentifier = "30-0";
    switches.defaultOutputName = "Synth";
    EXPECT_TRUE (list.isSameAsOutput (1));
    list.flipEnablement (1);
    EXPECT_FALSE (switches.isInputEnabled ("30-0")) << "the output's own identifier is not switched";
    list.flipEnablement (0);
    EXPECT_TRUE (switches.isInputEnabled ("129-0"));
    // A second flip on the same row closes it again, so the new state is taken from the present
    // one.
    list.flipEnablement (0);
    EXPECT_FALSE (switches.isInputEnabled ("129-0"));
    list.flipEnablement (7); // outside: nothing
}

TEST (DeviceSettingsPanel, SetupWithoutOutputClosesTheInput)
{
    using Setup = juce::AudioDeviceManager::AudioDeviceSetup;
    // The input is always fully set up, with a device, two channels and the default flag, so any
    // part that comes out empty was cleared by the function under test. Channel numbers are bit
    // masks: 3 is two channels, 1 is the first alone, 0 is none.
    auto make = [] (const char* out, int outChannels, bool defaultOuts)
    {
        Setup s;
        s.outputDeviceName = out;
        s.inputDeviceName = "Mic";
        s.outputChannels = outChannels;
        s.inputChannels = 3;
        s.useDefaultOutputChannels = defaultOuts;
        s.useDefaultInputChannels = true;
        return s;
    };
    struct Case { Setup in; bool inputKept; };
    // An output counts as present when it has a name and either some channel or the default flag.
    // The first case has channels but no name, the second a name but no channels.
    const Case cases[] = {
        { make ("", 3, false), false },
        { make ("Card", 0, false), false },
        { make ("Card", 0, true), true },   // the device opens its default outputs
        { make ("Card", 1, false), true },
    };
    for (const auto& c : cases)
    {
        const auto out = QM::AudioDeviceSettingsPanel::closeInputWithoutOutput (c.in);
        EXPECT_EQ (out.inputDeviceName.isNotEmpty(), c.inputKept);
        EXPECT_EQ (! out.inputChannels.isZero(), c.inputKept);
        if (! c.inputKept)
            EXPECT_FALSE (out.useDefaultInputChannels);
    }

    // A rate of 0 is shown as if it were 48000: 480 / 48000 is 10.0 ms. This also keeps the
    // division from being by zero. With a known rate, 441 / 44100 gives the same time.
    EXPECT_EQ (QM::AudioDeviceSettingsPanel::getBufferSizeText (480, 0.0), "480 samples (10.0 ms)");
    EXPECT_EQ (QM::AudioDeviceSettingsPanel::getBufferSizeText (441, 44100.0), "441 samples (10.0 ms)");
}

namespace
{
    struct ReceivedNotes : juce::MidiInputCallback
    {
        // Atomic because messages arrive on a MIDI thread while the test polls the count from the
        // message loop.
        std::atomic<int> noteOns { 0 };
        void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override
        {
            if (message.isNoteOn())
                ++noteOns;
        }
    };
}

TEST (VirtualMidiPort, TheSystemPortCarriesMidiToAnAlsaInput)
{
    if (! juce::File ("/dev/snd/seq").exists())
        GTEST_SKIP() << "no ALSA sequencer (/dev/snd/seq) on this machine: the real port cannot exist";

    // Made without a backend argument, so this test uses the real system port where the others use
    // the recording one.
    VirtualMidiOutput output;
    ASSERT_TRUE (output.isAvailable()) << "with a sequencer the port is made";
    const auto identifier = output.getPortIdentifier();
    ASSERT_TRUE (identifier.isNotEmpty());

    ReceivedNotes received;
    auto input = juce::MidiInput::openDevice (identifier, &received);
    ASSERT_NE (input, nullptr) << "the port is listed among the inputs under its own identifier";
    // An opened input delivers nothing until it is started, so this has to come before the
    // sending.
    input->start();

    juce::MidiBuffer pattern;
    for (int i = 0; i < 4; ++i)
        pattern.addEvent (juce::MidiMessage::noteOn (1, 60 + i, (juce::uint8) 100), i);
    // Sent straight to the port, with no player in between.
    output.getPort()->sendBlock (pattern);

    // Delivery through the sequencer is asynchronous, so the test waits for all four notes and
    // gives up after a limit.
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return received.noteOns.load() == 4; }, 3000));
    input->stop();
}

TEST (StandaloneWindow, AWindowPastTheScreensEdgeShrinksItsEditorToFit)
{
    using W = QM::StandaloneFilterWindow;
    const juce::Rectangle<int> screen (0, 0, 1920, 1080);
    // Beside the editor the window has 1020 - 989 = 31 pixels of width in the wider cases, and 498
    // - 430 = 68 of height. In the second case the right edge is 1000 + 1020 = 2020, which is 100
    // too far, so 989 must become 889. In the third the bottom is 700 + 498 = 1198, 118 too far,
    // so 430 must become 312. With both, the factors are about 0.899 and 0.726, and the smaller
    // one wins.
    struct Case { juce::Rectangle<int> window; juce::Point<int> editor; double scale; };
    const Case cases[] = {
        { { 100, 100, 989, 498 }, { 989, 430 }, 1.0 },                 // inside
        { { 1000, 100, 1020, 498 }, { 989, 430 }, 889.0 / 989.0 },     // 100 past the right edge
        { { 100, 700, 989, 498 }, { 989, 430 }, (430.0 - 118.0) / 430.0 }, // 118 past the bottom
        { { 1000, 700, 1020, 498 }, { 989, 430 }, (430.0 - 118.0) / 430.0 }, // both: the larger shrink
        { { 100, 100, 3000, 2000 }, { 0, 0 }, 1.0 },                   // no editor
    };
    for (const auto& c : cases)
        EXPECT_NEAR (W::editorScaleToFit (c.window, c.editor, screen), c.scale, 1e-9) << c.window.toString();

    // The window then ends on the screen: the parts beside the editor keep their size.
    const juce::Rectangle<int> window (1000, 700, 1020, 498);
    const auto scale = W::editorScaleToFit (window, { 989, 430 }, screen);
    // Only the editor's part is scaled. Downwards this gives 700 + 68 + 312 = 1080, exactly the
    // screen's edge, so the comparison allows for rounding.
    EXPECT_LE (window.getX() + (1020 - 989) + 989.0 * scale, 1920.0 + 1e-9);
    EXPECT_LE (window.getY() + (498 - 430) + 430.0 * scale, 1080.0 + 1e-9);
}

TEST (StandaloneWindow, AtItsSmallestSizeTheWindowShowsTheWholeEditorWithTheNoticeStripAndWithout)
{
    InstrumentEditor::install();
    // With the input open there is nothing to report and the strip stays hidden. With it closed
    // the strip appears and takes height that the smallest window must provide on top of the
    // editor.
    for (const bool inputEnabled : { true, false })
    {
        const juce::String label (inputEnabled ? "without-notice" : "with-notice");
        SCOPED_TRACE (label.toStdString());
        FakeMidiLister lister;
        lister.inputs = { device ("Keys A", "20-0") };
        FakeMidiSwitches switches;
        switches.enabled["20-0"] = inputEnabled;
        // Declared before the window, as are the lister and switches: the window is given pointers
        // to them and must be destroyed first.
        VirtualMidiOutput virtualOutput { std::make_unique<RecordingPortBackend> (std::make_shared<RecordingPortBackend::Shared>()) };
        QM::StandaloneFilterWindow window ("Tindral", &virtualOutput, juce::Colours::black, nullptr, {}, nullptr, {},
                                           Holder::DeviceSeams { &lister, &switches });
        window.setVisible (true);
        // Run by hand so that the test need not wait for a timer; the ticks after it come before
        // the strip's state is read.
        window.getPluginHolder()->runMidiDeviceWatcher();
        TestHelpers::tickSharedTimer (2);
        ASSERT_EQ (window.getMainContent()->isNotificationShown(), ! inputEnabled);

        // The window's resize border dragged far up and left, as the border asks its constrainer.
        ASSERT_NE (window.getConstrainer(), nullptr);
        // 50 x 50 is far below what the window can show, so the resulting size is the
        // constrainer's own minimum. The flags say that the bottom and right edges are the ones
        // being moved.
        window.getConstrainer()->setBoundsForComponent (&window, window.getBounds().withSize (50, 50), false, false, true, true);
        // Lets pending layout and repaint messages run before the picture is taken.
        TestHelpers::runMessageLoop (100);

        const auto picture = window.createComponentSnapshot (window.getLocalBounds());
        juce::PNGImageFormat png;
        const auto file = juce::File (TINDRAL_BUILD_DIR).getChildFile ("screenshots/standalone/smallest-in-process-" + label + ".png");
        file.getParentDirectory().createDirectory();
        // The output stream writes at the end of an existing file, so a picture from an earlier
        // run has to go first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        png.writeImageToStream (picture, out);

        auto* editor = window.getMainContent()->getEditor();
        ASSERT_NE (editor, nullptr);
        // The width is the same with and without the strip: the notice may cost the window height,
        // but not the editor its size.
        EXPECT_EQ (editor->getWidth(), 700) << "the editor's smallest width";
        // Half of the expected rows is enough, which leaves room for differences in drawing while
        // a help bar that is cut off or pushed out of the window still fails.
        EXPECT_GE (WindowPixels::helpBarRowsAtTheBottom (picture, window.getLocalBounds()),
                   juce::roundToInt (WindowPixels::helpBarRowsFor (editor->getWidth()) * 0.5))
            << "the help bar at the bottom of a " << window.getWidth() << " x " << window.getHeight() << " window";
    }
}
