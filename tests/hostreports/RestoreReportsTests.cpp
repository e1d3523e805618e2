// What the built plug-ins tell a host. A restored state (a project opening) is no edit
// of the musician's: the host hears no automation and no change gesture, and reads the
// restored values itself afterwards (the plug-in asks it to refresh its display). A
// control moved in the editor, and a pattern preset the musician chooses, are still
// reported as edits.
#include "Vst2Host.h"
#include "Vst3Host.h"
#include "processor/HostingSupport.h"
#include "support/TestHelpers.h"
#include "../sound/SoundTestSupport.h"
#include "engine/PluginState.h"
#include "engine/Processor.h"
#include "mfx/MfxProcessor.h"
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <cstdlib>

using namespace HostReports;

namespace
{
    struct StateCase
    {
        const char* name;
        std::function<void (Parameters&)> edit; // null: the state holds no model child at all
    };

    const std::vector<StateCase> stateCases {
        { "the default state", [] (Parameters&) {} },
        { "a state that changes every parameter", [] (Parameters& p)
          {
              p.mode.set (shapeHoldMode);
              p.arp.set (true);
              p.tempoMultiplier.set (2);
              p.sequencerBypass.set (true);
              p.globalTranspose.set (12);
              p.globalVelocity.set (100);
          } },
        { "the default state again", [] (Parameters&) {} },
        { "a state without parameters", nullptr },
    };

    /** A state the edition saves after the case's edits, and each parameter's value by name. */
    template <typename Edition>
    juce::MemoryBlock stateFor (const StateCase& c, juce::StringPairArray& expected)
    {
        Edition processor;
        juce::MemoryBlock block;
        if (c.edit == nullptr)
        {
            juce::XmlElement bare (PluginState::rootKey);
            juce::AudioProcessor::copyXmlToBinary (bare, block);
        }
        else
        {
            c.edit (processor.model.parameters);
            processor.getStateInformation (block);
        }

        // What the host must see afterwards: the values the edition takes from that state.
        Edition restored;
        restored.setStateInformation (block.getData(), (int) block.getSize());
        for (auto* parameter : restored.getParameters())
            expected.set (parameter->getName (128), juce::String (parameter->getValue(), 4));
        return block;
    }

    void settle (int milliseconds)
    {
        // The plug-in's own message thread delivers what it posted meanwhile.
        TestHelpers::runMessageLoop (milliseconds);
    }
}

TEST (RestoreReports, aStateRestoredThroughTheVst2EntryIsNoEditAndTheHostIsAskedToRefresh)
{
    Vst2Host host (TestHelpers::findInBuild ("libTindral MFX.so"));
    ASSERT_TRUE (host.isLoaded()) << "the MIDI-effect edition was not built or does not load";

    for (const auto& c : stateCases)
    {
        juce::StringPairArray expected;
        const auto state = stateFor<MfxProcessor> (c, expected);
        host.play (4);
        settle (200);
        host.reports.clear();

        host.restore (state);
        host.play (8);
        EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return host.reports.displayUpdates.load() > 0; }, 10000))
            << c.name << ": the host was not asked to refresh its display";
        settle (300);

        for (int i = 0; i < host.numParameters(); ++i)
        {
            SCOPED_TRACE (juce::String (c.name) + ", " + host.parameterName (i));
            EXPECT_EQ (host.reports.automated[(size_t) i].load(), 0);
            EXPECT_EQ (host.reports.begun[(size_t) i].load(), 0);
            EXPECT_EQ (host.reports.ended[(size_t) i].load(), 0);
        }
        EXPECT_EQ (host.reports.edits(), 0) << c.name;

        // The host's view, read from the plug-in itself, is the restored state.
        const MfxProcessor edition;
        const auto names = edition.getParameters();
        ASSERT_EQ (host.numParameters(), names.size());
        for (int i = 0; i < host.numParameters(); ++i)
            EXPECT_EQ (juce::String (host.parameter (i), 4), expected[names[i]->getName (128)])
                << c.name << ": " << names[i]->getName (128);
    }

    // The state is the one the host gets back.
    juce::StringPairArray expected;
    const auto changed = stateFor<MfxProcessor> (stateCases[1], expected);
    host.restore (changed);
    const auto saved = host.chunk();
    EXPECT_EQ (saved, changed);
}

TEST (RestoreReports, aStateRestoredThroughTheVst3EntryIsNoEditAndTheControllerShowsIt)
{
    Vst3Host host (TestHelpers::findInBuild ("Tindral.vst3"));
    ASSERT_TRUE (host.isLoaded()) << "Tindral.vst3 was not built or does not load";

    for (const auto& c : stateCases)
    {
        juce::StringPairArray expected;
        const auto state = stateFor<Processor> (c, expected);
        settle (100);
        host.handler.clear();

        host.restore (state);
        settle (500);
        EXPECT_EQ (host.handler.begun.load(), 0) << c.name;
        EXPECT_EQ (host.handler.performed.load(), 0) << c.name;
        EXPECT_EQ (host.handler.ended.load(), 0) << c.name;
        EXPECT_GE (host.handler.valueRestarts.load(), 1) << c.name << ": the host was not told to read the values";

        const auto shown = host.values();
        for (const auto& name : expected.getAllKeys())
            EXPECT_EQ (shown[name], expected[name]) << c.name << ": " << name;
    }
}

//==============================================================================
namespace
{
    /** What the framework's host hears of one of its plug-in's parameters. Its VST2 and
        VST3 hosts call these only for what the plug-in reports (automation, gestures,
        performed edits) or, for VST3, when they refresh all values after a restart
        request; nothing here restores, so what arrives is the plug-in's. */
    struct HeardParameter : juce::AudioProcessorParameter::Listener
    {
        std::atomic<int> values { 0 }, begun { 0 }, ended { 0 };
        void parameterValueChanged (int, float) override { ++values; }
        void parameterGestureChanged (int, bool starting) override { ++(starting ? begun : ended); }
    };

    class EditorWindow : public juce::Component
    {
    public:
        explicit EditorWindow (juce::AudioProcessorEditor& e) : editor (e)
        {
            addAndMakeVisible (editor);
            setBounds (0, 0, editor.getWidth(), editor.getHeight());
            addToDesktop (0);
            setVisible (true);
        }
        ~EditorWindow() override { removeChildComponent (&editor); }

        /** A point given in the editor's design size, on the screen. */
        juce::Point<int> onScreen (float designX, float designY) const
        {
            const auto b = editor.getScreenBounds();
            return { b.getX() + juce::roundToInt (designX / 989.0f * (float) b.getWidth()),
                     b.getY() + juce::roundToInt (designY / 430.0f * (float) b.getHeight()) };
        }

    private:
        juce::AudioProcessorEditor& editor;
    };

    /** A click of the X server's own pointer. */
    void click (juce::Point<int> at)
    {
        auto* display = XOpenDisplay (nullptr);
        ASSERT_NE (display, nullptr);
        XTestFakeMotionEvent (display, -1, at.x, at.y, CurrentTime);
        XFlush (display);
        TestHelpers::runMessageLoop (150);
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        XFlush (display);
        TestHelpers::runMessageLoop (60);
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        XFlush (display);
        XCloseDisplay (display);
    }

    /** The plug-in's own state given through the framework's host, which keeps it inside
        an envelope of its own for VST3 and hands it over as the effect's chunk for VST2. */
    void giveState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state)
    {
        if (plugin.getPluginDescription().pluginFormatName == "VST")
        {
            ASSERT_TRUE (juce::VSTPluginFormat::setChunkData (&plugin, state.getData(), (int) state.getSize(), false));
            return;
        }
        juce::XmlElement envelope ("VST3PluginState");
        envelope.createNewChildElement ("IComponent")->addTextElement (state.toBase64Encoding());
        juce::MemoryBlock wrapped;
        juce::AudioProcessor::copyXmlToBinary (envelope, wrapped);
        plugin.setStateInformation (wrapped.getData(), (int) wrapped.getSize());
    }

    juce::AudioProcessorParameter* named (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        for (auto* parameter : plugin.getParameters())
            if (parameter->getName (128) == name)
                return parameter;
        return nullptr;
    }

    /** After a restore, the MODE switch's left arrow is clicked in the hosted editor: the
        host hears the change as an edit inside a gesture, and its value is the new mode. */
    void anEditorMoveIsReported (juce::AudioPluginFormat& format, const juce::String& fileName,
                                 const juce::MemoryBlock& state, float leftArrowX)
    {
        auto plugin = HostingSupport::loadBuilt (format, fileName);
        ASSERT_NE (plugin, nullptr) << fileName;
        giveState (*plugin, state);
        TestHelpers::runMessageLoop (300);

        auto* mode = named (*plugin, "Mode");
        ASSERT_NE (mode, nullptr);
        ASSERT_EQ (mode->getCurrentValueAsText(), "SHAPE HOLD");

        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        {
            EditorWindow window (*editor);
            TestHelpers::runMessageLoop (1500); // the editor shows and settles

            HeardParameter heard;
            mode->addListener (&heard);
            click (window.onScreen (leftArrowX, 27.0f));
            EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return heard.ended.load() > 0 && heard.values.load() > 0; }, 10000))
                << fileName << ": the click was not reported (" << heard.begun.load() << " gestures begun, "
                << heard.values.load() << " values, " << heard.ended.load() << " ended)";
            EXPECT_EQ (heard.begun.load(), heard.ended.load()) << fileName;
            EXPECT_GE (heard.begun.load(), 1) << fileName;
            EXPECT_EQ (mode->getCurrentValueAsText(), "PERFORM") << fileName;
            mode->removeListener (&heard);
        }
        plugin->editorBeingDeleted (editor.get());
        editor.reset();
    }
}

TEST (RestoreReports, aControlMovedInTheEditorAfterARestoreIsStillReportedAsAnEdit)
{
    juce::StringPairArray unused;
    {
        juce::VSTPluginFormat format;
        anEditorMoveIsReported (format, "libTindral MFX.so", stateFor<MfxProcessor> (stateCases[1], unused), 574.0f);
    }
    {
        juce::VST3PluginFormat format;
        anEditorMoveIsReported (format, "Tindral.vst3", stateFor<Processor> (stateCases[1], unused), 706.0f);
    }
}

//==============================================================================
namespace
{
    /** Every parameter report a processor sends to its host, which is one of its listeners. */
    struct HostSide : juce::AudioProcessorListener
    {
        int values = 0, displayUpdates = 0;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++values; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            displayUpdates += details.parameterInfoChanged ? 1 : 0;
        }
    };
}

TEST (RestoreReports, aPatternPresetTheMusicianChoosesIsAnEditTheSameBodyInAStateIsNot)
{
    juce::StringPairArray unused;
    const auto changedState = stateFor<MfxProcessor> (stateCases[1], unused);
    const auto presetFile = TestHelpers::makeTempFolder ("preset").getChildFile ("Changed.SVNPreset");
    {
        MfxProcessor source;
        source.setStateInformation (changedState.getData(), (int) changedState.getSize());
        ASSERT_TRUE (source.model.patternPreset.saveToFile (presetFile));
    }

    MfxProcessor processor;
    HostSide host;
    processor.addListener (&host);
    processor.setStateInformation (changedState.getData(), (int) changedState.getSize());
    EXPECT_EQ (host.values, 0);
    EXPECT_EQ (host.displayUpdates, 1);

    // Back to the defaults by a restore, then the preset chosen: its four values are edits.
    juce::MemoryBlock defaults;
    MfxProcessor().getStateInformation (defaults);
    processor.setStateInformation (defaults.getData(), (int) defaults.getSize());
    EXPECT_EQ (host.values, 0);
    ASSERT_TRUE (processor.model.patternPreset.loadFromFile (presetFile));
    EXPECT_EQ (host.values, 4); // Arp, TempoMultiplier, GlobalTranspose, GlobalVelocity
    EXPECT_EQ (processor.model.parameters.globalTranspose->get(), 12);
    processor.removeListener (&host);
}

//==============================================================================
namespace
{
    /** The two functions the tone fixture exports for tests, from its module as the
        instrument loaded it into this process. */
    struct FixtureHooks
    {
        explicit FixtureHooks (const juce::File& module)
            : handle (dlopen (module.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_NOLOAD))
        {
            if (handle == nullptr)
                return;
            lateLoadReports = reinterpret_cast<int (*)()> (dlsym (handle, "toneFixtureLateLoadReports"));
            moveParameter = reinterpret_cast<void (*) (int, float)> (dlsym (handle, "toneFixtureMoveParameter"));
            movesDone = reinterpret_cast<int (*)()> (dlsym (handle, "toneFixtureMovesDone"));
        }
        ~FixtureHooks()
        {
            if (handle != nullptr)
                dlclose (handle);
        }
        bool isLoaded() const { return lateLoadReports != nullptr && moveParameter != nullptr && movesDone != nullptr; }

        void* handle = nullptr;
        int (*lateLoadReports)() = nullptr;
        void (*moveParameter) (int, float) = nullptr;
        int (*movesDone)() = nullptr;
    };

    struct HostedCase
    {
        const char* label;
        juce::File source;       // as built
        juce::File installed;    // in the test home
        juce::String modulePath; // the shared object inside it
    };

    std::optional<juce::PluginDescription> describeInstalled (const juce::File& installed)
    {
        juce::VSTPluginFormat vst2;
        juce::VST3PluginFormat vst3;
        for (juce::AudioPluginFormat* format : { static_cast<juce::AudioPluginFormat*> (&vst2), static_cast<juce::AudioPluginFormat*> (&vst3) })
            if (format->fileMightContainThisPluginType (installed.getFullPathName()))
                if (auto found = SoundTests::describe (*format, installed.getFullPathName()))
                    return found;
        return std::nullopt;
    }

    /** Sets an environment variable for one scope. */
    struct ScopedVariable
    {
        ScopedVariable (const char* n, const char* value) : name (n) { setenv (name, value, 1); }
        ~ScopedVariable() { unsetenv (name); }
        const char* name;
    };
}

// A project holding the instrument with a hosted instrument opens: the hosted one reports a
// change while its state loads and again afterwards from its own message thread (as some
// real instruments do). None of that is an edit: the host sees no change gesture, no value
// performed for the parameter that marks the project changed, no request to mark it
// changed. A parameter the musician then moves in the hosted instrument is one edit.
TEST (RestoreReports, aStateThatHostsAnInstrumentRestoredThroughTheVst3EntryIsNoEditWhateverTheInstrumentReports)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto vst3 = TestHelpers::findInBuild ("Tone Fixture.vst3");
    ASSERT_TRUE (vst3.isDirectory()) << "the tone fixture was not built";
    const auto vst3Copy = home.getChildFile (".vst3/Tone Fixture.vst3");
    const auto vst2Copy = home.getChildFile (".vst/Tone Fixture.so");
    const std::vector<HostedCase> cases {
        { "the VST3 tone fixture", vst3, vst3Copy, vst3Copy.getChildFile ("Contents/x86_64-linux/Tone Fixture.so").getFullPathName() },
        { "the VST2 tone fixture", vst3.getParentDirectory().getSiblingFile ("VST").getChildFile ("libTone Fixture.so"), vst2Copy,
          vst2Copy.getFullPathName() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        c.installed.getParentDirectory().createDirectory();
        ASSERT_TRUE (c.source.isDirectory() ? c.source.copyDirectoryTo (c.installed) : c.source.copyFileTo (c.installed));
        const auto description = describeInstalled (c.installed);
        ASSERT_TRUE (description.has_value());
        SoundTests::writeKnownPlugins ({ *description });

        // A session that chose the instrument (its parameters linked as a choice links them).
        juce::MemoryBlock state;
        {
            Processor session (false);
            session.hostManager.setPluginDescription (*description);
            session.setHostType (HostManager::hostPlugin);
            ASSERT_EQ (session.getHostType(), HostManager::hostPlugin);
            session.getStateInformation (state);
        }

        const ScopedVariable reporting ("TONE_FIXTURE_REPORT_ON_LOAD", "1");
        Vst3Host host (TestHelpers::findInBuild ("Tindral.vst3"));
        ASSERT_TRUE (host.isLoaded()) << "Tindral.vst3 was not built or does not load";
        const auto marker = host.idOf ("Save State Change");
        ASSERT_NE (marker, (Vst::ParamID) -1);
        settle (100);
        host.handler.clear();

        host.restore (state);
        const FixtureHooks fixture (c.modulePath);
        ASSERT_TRUE (fixture.isLoaded()) << "the restore made no instance of the instrument";
        // Its late report is made once the instance is made and its state loaded.
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return fixture.lateLoadReports() > 0; }, 15000));

        // Whatever follows from the reports (picked up from the hosted instance's thread on
        // the next poll, or posted back), it comes soon; here nothing comes.
        const auto anEdit = [&] { return host.handler.edits() > 0 || host.handler.dirtied.load() > 0; };
        EXPECT_FALSE (TestHelpers::runMessageLoopUntil (anEdit, 2000))
            << host.handler.performedFor (marker) << " changes of the marking parameter, " << host.handler.edits()
            << " edits in all, " << host.handler.dirtied.load() << " requests to mark the project changed";

        // The musician moves a parameter in the hosted instrument's window (one no slot
        // forwards): the project is marked changed, once, by the request VST3 has for it;
        // the marking parameter stays where it is.
        fixture.moveParameter (2, 1.0f);
        EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return host.handler.dirtied.load() > 0; }, 10000))
            << "the moved parameter was not reported";
        EXPECT_FALSE (TestHelpers::runMessageLoopUntil ([&] { return host.handler.dirtied.load() > 1; }, 1000));
        EXPECT_EQ (host.handler.dirtied.load(), 1);
        EXPECT_EQ (host.handler.performedFor (marker), 0);

        // The move has ended on the instrument's own thread before the host lets it go.
        EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return fixture.movesDone() > 0; }, 10000));
    }
}
