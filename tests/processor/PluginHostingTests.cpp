// The built plug-ins in the framework's own hosting: the VST3 instrument and the
// VST2 MIDI-effect edition play the pattern at the right samples, and a state
// saved by one instance plays the same in another.
#include "HostingSupport.h"
#include "engine/Processor.h"
#include "mfx/MfxProcessor.h"
#include <gtest/gtest.h>

using namespace HostingSupport;

namespace
{
    // Both fields are in samples, with on counted from the start of the run. The gate is half the
    // length, so { 24100, 12000 } stands for a note-on at 24100 and a note-off at 30100.
    struct Hit { juce::int64 on; juce::int64 length; };

    // 48 kHz, 120 BPM, 4/4: a step is 24000 samples; the key goes down at sample 100.
    // The default pattern plays shapes 1, 2, 3 and 4 on steps 0 to 3, gates at 50 %.
    const std::vector<Hit> defaultPattern {
        { 100, 24000 }, { 24100, 12000 }, { 36100, 12000 },
        { 48100, 8000 }, { 56100, 8000 }, { 64100, 8000 },
        { 72100, 6000 }, { 78100, 6000 }, { 84100, 6000 }, { 90100, 6000 }, { 96100, 24000 } };

    // The pattern the state below carries: step 1 emptied, transposed an octave up.
    const std::vector<Hit> editedPattern {
        { 100, 24000 },
        { 48100, 8000 }, { 56100, 8000 }, { 64100, 8000 },
        { 72100, 6000 }, { 78100, 6000 }, { 84100, 6000 }, { 90100, 6000 }, { 96100, 24000 } };

    // The state is made in process by the same edition as the plug-in that will load it, so
    // Editable has to match: Processor for the VST3 instrument, MfxProcessor for the VST2 one. The
    // result is the edition's bare state, still without any host envelope.
    template <typename Editable>
    juce::MemoryBlock editedState()
    {
        Editable processor;
        {
            // The inner scope holds the writer lock for the pattern edit alone and gives it back
            // before the parameter is set and the state is taken.
            const SequenceStateChannel::ScopedWrite write (processor.model.channel.getWriterLock());
            // Shape 0 plays nothing, which is why editedPattern has no hit between 100 and 48100.
            processor.model.channel.working.steps[1].shapeValue = 0;
            processor.model.channel.publish();
        }
        processor.model.parameters.globalTranspose.set (12);
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    // Note-ons are compared strictly, as a whole list in order, while note-offs need only be
    // present. An additional, missing or shifted note-on therefore fails, but an additional
    // note-off passes.
    void expectPattern (const std::vector<Played>& played, const std::vector<Hit>& hits, int note, const char* what)
    {
        std::vector<juce::int64> ons, offs;
        for (const auto& hit : hits)
        {
            ons.push_back (hit.on);
            // Gates that end at 100000 or later are not asked for. The last hit, at 96100 with
            // length 24000, would end at 108100, so just its note-on is checked.
            if (hit.on + hit.length / 2 < 100000)
                offs.push_back (hit.on + hit.length / 2);
        }
        EXPECT_EQ (noteOnPositions (played), ons) << what;
        // Every hit ends at its gate; the engine may add a sweep at a step boundary.
        const auto sent = noteOffPositions (played, note);
        for (auto off : offs)
            EXPECT_TRUE (std::find (sent.begin(), sent.end(), off) != sent.end()) << what << ": no note-off at " << off;
        for (const auto& p : played)
            if (p.on)
                EXPECT_EQ (p.note, note) << what << " at " << p.position;
    }

    // The framework's hosts keep a plug-in's own state inside their own envelopes.
    void giveVst3State (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state)
    {
        // The VST3 host looks for the component's state as Base64 text in an IComponent element,
        // so a bare block handed to setStateInformation would not reach the plug-in.
        juce::XmlElement envelope ("VST3PluginState");
        envelope.createNewChildElement ("IComponent")->addTextElement (state.toBase64Encoding());
        juce::MemoryBlock wrapped;
        juce::AudioProcessor::copyXmlToBinary (envelope, wrapped);
        plugin.setStateInformation (wrapped.getData(), (int) wrapped.getSize());
    }

    // The final false passes the chunk as the whole bank and not as a single preset. ASSERT_TRUE
    // leaves by a plain return, so this helper has to return void.
    void giveVst2State (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state)
    {
        ASSERT_TRUE (juce::VSTPluginFormat::setChunkData (&plugin, state.getData(), (int) state.getSize(), false));
    }

    // The crafted state goes into first and is checked against known positions; then the state
    // first saves goes into second, which has to play the same. The label also picks the envelope:
    // exactly "VST3" takes the XML route and any other text the VST2 chunk route.
    void playsSavedStateAlike (juce::AudioPluginInstance& first, juce::AudioPluginInstance& second,
                               const juce::MemoryBlock& crafted, const char* what)
    {
        if (juce::String (what) == "VST3")
            giveVst3State (first, crafted);
        else
            giveVst2State (first, crafted);
        HostingSupport::Run run;
        const auto firstPlayed = run.play (first);
        // The held key is 60 and the state transposes by 12, so each hit has to sound as 72.
        expectPattern (firstPlayed, editedPattern, 72, what);

        juce::MemoryBlock saved;
        first.getStateInformation (saved);
        // No envelope is added here, because the block came from the hosted instance's own
        // getStateInformation and is already in the form its counterpart reads.
        second.setStateInformation (saved.getData(), (int) saved.getSize());
        const auto secondPlayed = run.play (second);
        // The full event lists are compared, so note-offs that expectPattern would let pass have
        // to agree as well.
        EXPECT_EQ (secondPlayed, firstPlayed) << what;
        // Index 4 is GlobalTranspose in the order the host sees, so the restored value has to show
        // in the parameter as well as in the notes.
        EXPECT_EQ (second.getParameters()[4]->getCurrentValueAsText(), "12") << what;
    }
}

TEST (PluginHosting, vst3InstrumentPlaysHeldNotesOnThePattern)
{
    juce::VST3PluginFormat format;
    auto plugin = loadBuilt (format, "Tindral.vst3");
    ASSERT_NE (plugin, nullptr) << "Tindral.vst3 was not built or does not load";
    EXPECT_EQ (plugin->getName(), "Tindral");
    EXPECT_EQ (plugin->getPluginDescription().manufacturerName, "Quellmark");
    EXPECT_TRUE (plugin->getPluginDescription().isInstrument);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_TRUE (plugin->producesMidi());

    HostingSupport::Run run;
    expectPattern (run.play (*plugin), defaultPattern, 60, "default pattern");
}

TEST (PluginHosting, vst3StateRestoredIntoAnotherInstancePlaysTheSame)
{
    juce::VST3PluginFormat format;
    auto first = loadBuilt (format, "Tindral.vst3");
    auto second = loadBuilt (format, "Tindral.vst3");
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    playsSavedStateAlike (*first, *second, editedState<Processor>(), "VST3");
}

TEST (PluginHosting, vst2MidiEffectPlaysThePatternAsMidiOnly)
{
    juce::VSTPluginFormat format;
    auto plugin = loadBuilt (format, "libTindral MFX.so");
    ASSERT_NE (plugin, nullptr) << "the MIDI-effect edition was not built or does not load";
    EXPECT_EQ (plugin->getName(), "Tindral MFX");
    const auto description = plugin->getPluginDescription();
    // The four characters are packed with the first in the top byte, giving 0x54446D66.
    EXPECT_EQ (description.uniqueId, ('T' << 24) | ('D' << 16) | ('m' << 8) | 'f');
    EXPECT_EQ (description.manufacturerName, "Quellmark");
    EXPECT_TRUE (description.version.startsWith ("1.0.0")) << description.version;

    HostingSupport::Run run;
    expectPattern (run.play (*plugin), defaultPattern, 60, "default pattern");
    // The level is compared with exact zero, and only after play has filled it in: this edition
    // may send MIDI but must leave the audio silent.
    EXPECT_EQ (run.loudest, 0.0f);
}

TEST (PluginHosting, vst2MidiEffectStateRestoredIntoAnotherInstancePlaysTheSame)
{
    juce::VSTPluginFormat format;
    auto first = loadBuilt (format, "libTindral MFX.so");
    auto second = loadBuilt (format, "libTindral MFX.so");
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    playsSavedStateAlike (*first, *second, editedState<MfxProcessor>(), "VST2");
}
