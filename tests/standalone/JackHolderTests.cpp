// The plug-in holder on a real audio device: a private JACK server with the dummy
// driver. Notes given to the player come out as the pattern's MIDI at the virtual
// port and as sound on the program's JACK ports.
#include "JackServer.h"
#include "StandaloneFakes.h"
#include "engine/Processor.h"
#include "standalone/NoteSet.h"
#include "standalone/StandaloneFilterWindow.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>
#include <jack/jack.h>

namespace
{
    /** A JACK client of the test's own that measures what reaches its two inputs. */
    class Recorder
    {
    public:
        Recorder()
        {
            client = jack_client_open ("tindral-test-recorder", JackNoStartServer, nullptr);
            if (client == nullptr)
                return;
            for (int i = 0; i < 2; ++i)
                ports[i] = jack_port_register (client, ("in_" + std::to_string (i + 1)).c_str(),
                                               JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
            jack_set_process_callback (client, &Recorder::process, this);
            jack_activate (client);
        }

        ~Recorder()
        {
            if (client != nullptr)
            {
                jack_deactivate (client);
                jack_client_close (client);
            }
        }

        bool isOpen() const { return client != nullptr; }

        /** Connects every output port of the named client to our inputs. */
        int connectFrom (const juce::String& clientName)
        {
            int connected = 0;
            const char** outputs = jack_get_ports (client, (clientName + ":.*").toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
            for (int i = 0; outputs != nullptr && outputs[i] != nullptr && i < 2; ++i)
                if (jack_connect (client, outputs[i], jack_port_name (ports[i])) == 0)
                    ++connected;
            if (outputs != nullptr)
                jack_free (outputs);
            return connected;
        }

        /** The server's id of the named client: a client made afresh has a new one. */
        juce::String uuidOf (const juce::String& clientName) const
        {
            juce::String uuid;
            if (char* text = jack_get_uuid_for_client_name (client, clientName.toRawUTF8()))
            {
                uuid = text;
                jack_free (text);
            }
            return uuid;
        }

        std::atomic<float> peak { 0.0f };

    private:
        static int process (jack_nframes_t frames, void* arg)
        {
            auto* self = static_cast<Recorder*> (arg);
            float loudest = self->peak.load();
            for (auto* port : self->ports)
                loudest = std::max (loudest, loudestOf (static_cast<const float*> (jack_port_get_buffer (port, frames)), frames));
            self->peak.store (loudest);
            return 0;
        }

        /** The samples are the program's output buffer, handed over by the JACK server after
            the program's client has run: an order kept in the server, which the sanitizer
            does not see, so it leaves these reads alone. */
       #if TINDRAL_UNDER_TSAN
        __attribute__ ((no_sanitize ("thread")))
       #endif
        static float loudestOf (const float* data, jack_nframes_t frames)
        {
            float loudest = 0.0f;
            for (jack_nframes_t i = 0; i < frames; ++i)
                loudest = std::max (loudest, std::abs (data[i]));
            return loudest;
        }

        jack_client_t* client = nullptr;
        jack_port_t* ports[2] = {};
    };

    struct JackRig
    {
        JackServer server { "tindral-test" };
        FakeMidiLister lister;
        std::shared_ptr<RecordingPortBackend::Shared> port = std::make_shared<RecordingPortBackend::Shared>();
        VirtualMidiOutput virtualOutput { std::make_unique<RecordingPortBackend> (port) };
    };

    /** A holder on the rig's MIDI lister, with the rig's virtual output unless given another.
        Not a class derived from the holder: the holder starts its audio device as it is made,
        and a derived constructor would then rewrite the object's vtable pointer under the
        device's thread. */
    std::unique_ptr<QM::StandalonePluginHolder> makeHolder (JackRig& rig, juce::PropertySet* settings = nullptr,
                                                            VirtualMidiOutput* output = nullptr)
    {
        return std::make_unique<QM::StandalonePluginHolder> (output != nullptr ? output : &rig.virtualOutput, settings,
                                                             juce::String(), juce::Array<QM::StandalonePluginHolder::PluginInOuts>(),
                                                             QM::HolderDeviceSeams { &rig.lister, nullptr });
    }

    /** Each test has a private JACK server (and is skipped without jackd). */
    class HolderOnJack : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (! rig.server.isRunning())
                GTEST_SKIP() << "jackd is not installed";
        }

        /** The holder most tests play through: the rig's virtual MIDI output on. */
        QM::StandalonePluginHolder& playingHolder()
        {
            rig.virtualOutput.setEnabled (true);
            played = makeHolder (rig);
            return *played;
        }

        JackRig rig;
        std::unique_ptr<QM::StandalonePluginHolder> played;
    };

    bool openJack (QM::StandalonePluginHolder& holder)
    {
        auto& manager = holder.deviceManager;
        if (manager.getCurrentAudioDeviceType() != "JACK")
            manager.setCurrentAudioDeviceType ("JACK", true);
        return TestHelpers::runMessageLoopUntil ([&] { return manager.getCurrentAudioDevice() != nullptr; }, 5000)
               && manager.getCurrentAudioDeviceType() == "JACK";
    }

    bool isNoteOn (const std::vector<juce::uint8>& message)
    {
        return message.size() == 3 && (message[0] & 0xf0) == 0x90 && message[2] > 0;
    }

    void holdNotes (QM::StandalonePluginHolder& holder, std::initializer_list<int> notes)
    {
        for (auto note : notes)
            holder.player.getMidiMessageCollector().addMessageToQueue (
                juce::MidiMessage::noteOn (1, note, (juce::uint8) 100).withTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001));
    }
}

TEST_F (HolderOnJack, PlaysThePatternToThePortAndSoundToJack)
{
    auto& holder = playingHolder();
    ASSERT_TRUE (openJack (holder)) << "the JACK server should be a device";

    auto& processor = dynamic_cast<Processor&> (*holder.processor);
    processor.setHostType (2);
    processor.sampler.getEngine().loadSample (TestHelpers::writeSineWav (48000));
    TestHelpers::runMessageLoop (100);

    Recorder recorder;
    ASSERT_TRUE (recorder.isOpen());
    ASSERT_EQ (recorder.connectFrom ("JUCEJack"), 2);

    holdNotes (holder, { 60, 64, 67 });

    // JACK's threads play as the machine lets them: wait until both have arrived.
    int noteOns = 0;
    TestHelpers::runMessageLoopUntil ([&]
    {
        for (auto& message : rig.port->take())
            if (isNoteOn (message))
                ++noteOns;
        return noteOns > 3 && recorder.peak.load() > 0.01f;
    }, 60000);
    EXPECT_GT (noteOns, 3) << "the pattern's notes reach the virtual port";
    EXPECT_GT (recorder.peak.load(), 0.01f) << "the sampler sounds on the program's JACK ports";
}

TEST_F (HolderOnJack, SettingsFileRoundTripsDeviceStateMuteAndWindow)
{
    const auto file = TestHelpers::makeTempFolder ("settings").getChildFile ("Tindral.settings");
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    juce::PropertiesFile settings (file, options);

    {
        const auto made = makeHolder (rig, &settings);
        auto& holder = *made;
        ASSERT_TRUE (openJack (holder));
        // Chosen, as in the settings dialog: from now on the manager has a state to save.
        auto setup = holder.deviceManager.getAudioDeviceSetup();
        setup.bufferSize = setup.bufferSize == 256 ? 512 : 256; // a setup the manager has not seen
        holder.deviceManager.setAudioDeviceSetup (setup, true);
        holder.shouldMuteInput = false;
        rig.virtualOutput.setEnabled (true);
        holder.savePluginState();
    }

    auto deviceState = settings.getXmlValue (QM::StandalonePluginHolder::Keys::deviceState);
    ASSERT_NE (deviceState, nullptr);
    EXPECT_EQ (deviceState->getStringAttribute ("deviceType"), "JACK");
    EXPECT_FALSE (settings.getBoolValue (QM::StandalonePluginHolder::Keys::muteInput, true));
    EXPECT_TRUE (settings.getBoolValue (QM::StandalonePluginHolder::Keys::virtualMidiEnabled, false))
        << "enabled and available: saved as enabled";
    EXPECT_TRUE (settings.getValue (QM::StandalonePluginHolder::Keys::processorState).isNotEmpty());

    // The next start reopens JACK from the file and keeps the switches.
    rig.virtualOutput.setEnabled (false);
    {
        const auto made = makeHolder (rig, &settings);
        auto& holder = *made;
        EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return holder.deviceManager.getCurrentAudioDevice() != nullptr; }));
        EXPECT_EQ (holder.deviceManager.getCurrentAudioDeviceType(), "JACK");
        EXPECT_FALSE ((bool) holder.shouldMuteInput.getValue());
        EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! holder.muteInput.load(); }, 2000))
            << "the audio thread's copy follows the switch";
        EXPECT_TRUE (rig.virtualOutput.isEnabled()) << "restored from the file";
    }

    // Without a port the flag is saved as off, whatever the user chose.
    auto missingShared = std::make_shared<RecordingPortBackend::Shared>();
    missingShared->opens = false;
    VirtualMidiOutput missing (std::make_unique<RecordingPortBackend> (missingShared));
    {
        const auto made = makeHolder (rig, &settings, &missing);
    }
    EXPECT_FALSE (settings.getBoolValue (QM::StandalonePluginHolder::Keys::virtualMidiEnabled, true));
}

// A change of buffer size in the settings closes and reopens the device while it plays.
// Closing stops the JACK client's thread by cancelling it, which may land while that thread
// holds the device's callback lock: a device that is reopened as it was would then wait
// forever for that lock. Each reopen is a client of its own, under the same name, that plays.
TEST_F (HolderOnJack, EachReopenWhilePlayingIsANewClientOfTheSameNameThatPlays)
{
    auto& holder = playingHolder();
    ASSERT_TRUE (openJack (holder));
    Recorder recorder;
    ASSERT_TRUE (recorder.isOpen());

    auto playsThePattern = [&]
    {
        holdNotes (holder, { 60, 64, 67 });
        rig.port->take();
        return TestHelpers::runMessageLoopUntil ([&]
        {
            const auto messages = rig.port->take();
            return std::any_of (messages.begin(), messages.end(), isNoteOn);
        }, 60000);
    };
    ASSERT_TRUE (playsThePattern());

    auto client = recorder.uuidOf ("JUCEJack");
    ASSERT_TRUE (client.isNotEmpty()) << "the program's client has its usual name";
    for (int reopen = 1; reopen <= 20; ++reopen)
    {
        auto setup = holder.deviceManager.getAudioDeviceSetup();
        setup.bufferSize = setup.bufferSize == 256 ? 512 : 256; // JACK keeps its own: only the reopen is meant
        ASSERT_EQ (holder.deviceManager.setAudioDeviceSetup (setup, true), juce::String()) << "reopen " << reopen;
        ASSERT_EQ (holder.deviceManager.getCurrentAudioDeviceType(), "JACK");

        const auto reopened = recorder.uuidOf ("JUCEJack");
        EXPECT_TRUE (reopened.isNotEmpty()) << "reopen " << reopen << " keeps the client's name";
        EXPECT_NE (reopened, client) << "reopen " << reopen << " is a new client";
        client = reopened;
        ASSERT_TRUE (playsThePattern()) << "the pattern plays after reopen " << reopen;
    }
}

TEST_F (HolderOnJack, AServerThatGoesAwayStopsTheAudioAndLeavesNoNoteHangingAtThePort)
{
    auto& holder = playingHolder();
    ASSERT_TRUE (openJack (holder));

    QM::NoteSet atPort;
    auto follow = [&]
    {
        for (auto& message : rig.port->take())
            atPort.follow (message.data(), (int) message.size());
    };

    holdNotes (holder, { 60, 64, 67 });
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { follow(); return ! atPort.isEmpty(); }, 5000))
        << "the pattern sounds at the port";

    // The server's end reaches the holder on libjack's own thread.
    rig.server.stop();
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return holder.audioStopped; }, 5000))
        << "the notice strip learns that the audio stopped";
    follow();
    EXPECT_TRUE (atPort.isEmpty()) << "every note that sounded was ended";
}

// The figure for the notes: jackd's xrun reports over a long run with 8 held notes
// through the sampler. Runs only when TINDRAL_XRUN_SECONDS is set.
TEST_F (HolderOnJack, XrunsWhilePlayingEightNotes)
{
    const auto seconds = juce::SystemStats::getEnvironmentVariable ("TINDRAL_XRUN_SECONDS", {}).getIntValue();
    if (seconds <= 0)
        GTEST_SKIP() << "set TINDRAL_XRUN_SECONDS to measure";

    const auto made = makeHolder (rig);
    auto& holder = *made;
    ASSERT_TRUE (openJack (holder));
    auto& processor = dynamic_cast<Processor&> (*holder.processor);
    processor.setHostType (2);
    processor.sampler.getEngine().loadSample (TestHelpers::writeSineWav (48000));
    TestHelpers::runMessageLoop (500);

    const auto before = rig.server.countXruns();
    holdNotes (holder, { 48, 52, 55, 60, 64, 67, 72, 76 });
    TestHelpers::runMessageLoop (seconds * 1000);
    const auto during = rig.server.countXruns() - before;
    std::cout << "xruns reported by jackd over " << seconds << " s: " << during << std::endl;
    RecordProperty ("xruns", during);
}
