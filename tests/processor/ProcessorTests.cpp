// The instrument's processor in process: what a host is offered, the sound-source
// dispatch, and the saved state.
#include "HostingSupport.h"
#include "engine/PluginState.h"
#include "engine/Processor.h"
#include "mfx/MfxProcessor.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>

using namespace HostingSupport;

TEST (Processor, offersOneStereoOutputAndTakesMonoOrStereoOnly)
{
    Processor processor;
    EXPECT_EQ (processor.getBusCount (true), 0);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);

    struct Case { juce::AudioChannelSet input, output; bool accepted; };
    // The input column shows that inputs play no part in the decision: a quadraphonic input passes
    // as long as the output is mono or stereo.
    const Case cases[] = {
        { {}, juce::AudioChannelSet::mono(), true },
        { {}, juce::AudioChannelSet::stereo(), true },
        { {}, juce::AudioChannelSet::quadraphonic(), false },
        { {}, juce::AudioChannelSet::disabled(), false },
        { juce::AudioChannelSet::quadraphonic(), juce::AudioChannelSet::stereo(), true },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        // An empty channel set counts as disabled, so the {} rows add no input bus at all. The
        // output is added even when disabled, which tests a switched-off bus and not a missing
        // one.
        if (! c.input.isDisabled())
            layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.accepted) << c.output.getDescription();
    }

    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_TRUE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor.getNumPrograms(), 1);
    // With one program, index 3 is out of range; the call has to leave program 0 selected.
    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
}

TEST (Processor, hostSeesTheEightParametersFirstInListOrder)
{
    Processor processor;
    const juce::StringArray expected { "Mode", "Arp", "TempoMultiplier", "SequencerBypass",
                                       "GlobalTranspose", "GlobalVelocity", "byps", "dummy" };
    const auto& parameters = processor.getParameters();
    // Further parameters may follow the eight, but fewer would make the loop below index past the
    // end, so the test stops here in that case.
    ASSERT_GE (parameters.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (ZB::Audio::getParameterID (*parameters[i]), expected[i]) << i;
    // The pointers are compared, so the bypass the host is offered must be the very object the
    // model holds and not a second parameter with the same value.
    EXPECT_EQ (processor.getBypassParameter(), processor.model.parameters.bypass.get());
    for (const auto& entry : processor.model.parameters.getEntries())
        EXPECT_TRUE (dynamic_cast<ZB::Audio::ParamHolderBase*> (entry.holder) != nullptr);
}

TEST (Processor, withoutASoundSourceTheAudioIsSilentWhileTheMidiCarriesThePattern)
{
    for (int type : { 1, 0, 7 })
    {
        Processor processor;
        processor.setHostType (type);
        HostingSupport::Run run;
        // Long enough for the hits at 100 and 24100, and short of the next one at 36100.
        run.length = 30000;
        const auto played = run.play (processor);
        // The parentheses around the expected vector keep the macro from splitting it at the comma
        // inside the braces.
        EXPECT_EQ (noteOnPositions (played), (std::vector<juce::int64> { 100, 24100 })) << type;
        EXPECT_EQ (run.loudest, 0.0f) << type;
    }
}

TEST (Processor, stateRestoredIntoAFreshInstanceReproducesItsParts)
{
    // Held by pointer so that the instance can be destroyed in the middle of the test, before the
    // second one is built.
    auto first = std::make_unique<Processor>();
    {
        const SequenceStateChannel::ScopedWrite write (first->model.channel.getWriterLock());
        auto& pattern = first->model.channel.working;
        pattern.steps[2].shapeValue = 7;
        pattern.globalSwing = 33;
        pattern.lowKey = 36;
        pattern.highKey = 84;
        first->model.channel.publish();
    }
    first->model.parameters.mode.set (2);
    first->model.parameters.arp.set (true);

    juce::MemoryBlock block;
    first->getStateInformation (block);
    // Copied now because first is gone by the time the names are compared.
    const auto captureName = first->editorState.captureFileName;
    first.reset(); // its capture name is free again

    Processor second;
    // Taken after construction, so the later difference is due to the restore alone.
    const int replacedBefore = second.editorState.patternReplacedCounter.load();
    ASSERT_TRUE (second.restoreState (block.getData(), (int) block.getSize()));
    EXPECT_EQ (second.model.channel.working.steps[2].shapeValue, 7);
    EXPECT_EQ (second.model.channel.working.globalSwing, 33);
    EXPECT_EQ (second.model.channel.working.lowKey, 36);
    EXPECT_EQ (second.model.channel.working.highKey, 84);
    EXPECT_EQ (second.model.parameters.mode->getIndex(), 2);
    EXPECT_TRUE (second.model.parameters.arp->get());
    EXPECT_EQ (second.editorState.captureFileName, captureName);
    EXPECT_NE (second.editorState.patternReplacedCounter.load(), replacedBefore);

    // Saved again, it is the same state.
    juce::MemoryBlock again;
    second.getStateInformation (again);
    // Both blocks are parsed and compared as XML text, so a failure prints readable states instead
    // of raw bytes.
    EXPECT_EQ (PluginState::parse (again.getData(), (int) again.getSize())->toString(),
               PluginState::parse (block.getData(), (int) block.getSize())->toString());
}

TEST (Processor, stateHoldsTheFourChildrenInOrder)
{
    Processor processor;
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    auto xml = PluginState::parse (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    juce::StringArray names;
    for (auto* child : xml->getChildIterator())
        names.add (child->getTagName());
    // String arrays compare element by element, so a child that is added, missing or out of place
    // fails here.
    EXPECT_EQ (names, (juce::StringArray { PluginState::modelKey, PluginState::spareKey,
                                           PluginState::editorKey, PluginState::soundKey }));
    auto* model = xml->getChildByName (PluginState::modelKey);
    ASSERT_NE (model, nullptr);
    juce::StringArray modelChildren;
    for (auto* child : model->getChildIterator())
        modelChildren.add (child->getTagName());
    EXPECT_EQ (modelChildren, (juce::StringArray { "Params", "TindralSoundPreset", "TindralPreset" }));
    EXPECT_NE (xml->getChildByName (PluginState::soundKey)->getChildByName ("sampler"), nullptr);
}

namespace
{
    // The values are normalised, 0 to 1, and stand in the host's parameter order, so an index here
    // means the same parameter as in getParameters.
    std::vector<float> hostValues (juce::AudioProcessor& processor)
    {
        std::vector<float> values;
        for (auto* parameter : processor.getParameters())
            values.push_back (parameter->getValue());
        return values;
    }

    /** Moves every host-visible parameter as a host would, away from where it was. */
    void moveEveryParameter (juce::AudioProcessor& processor, float seed)
    {
        for (auto* parameter : processor.getParameters())
        {
            // The remainder wraps the sum back below 1: 0.9 moved by 0.31 gives 0.21.
            float value = std::fmod (parameter->getValue() + seed, 1.0f);
            // A switch is flipped outright, since adding the seed may not cross the middle: 0 plus
            // 0.31 would still read as off.
            if (parameter->isBoolean())
                value = parameter->getValue() >= 0.5f ? 0.0f : 1.0f;
            // setValue by itself does not tell listeners, so the message is sent as a second step.
            // Code that follows the parameter through a listener then sees the move too.
            parameter->setValue (value);
            parameter->sendValueChangedMessageToListeners (value);
            // Neighbours move by different amounts, 0.31, 0.447, 0.584 and so on, which helps to
            // show a value restored into the wrong parameter.
            seed += 0.137f;
        }
    }

    // Unpacks the state, lets the callback change the XML and packs it again, so the result has a
    // correct header and differs only in content. The block has to parse, as the XML is used
    // without a null check.
    juce::MemoryBlock edited (const juce::MemoryBlock& block, const std::function<void (juce::XmlElement&)>& edit)
    {
        auto xml = PluginState::parse (block.getData(), (int) block.getSize());
        edit (*xml);
        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary (*xml, result);
        return result;
    }

    // The reference points into the given tree and lasts only as long as that tree. Both the model
    // and the params child must exist.
    juce::XmlElement& paramsOf (juce::XmlElement& state)
    {
        return *state.getChildByName (PluginState::modelKey)->getChildByName (PluginState::paramsKey);
    }

    /** Each processor edition: a restore gives every parameter the host sees the
        state's value, or its default where the state has none, whatever the host
        set before (bypass and forwarding parameters included). */
    template <typename EditionProcessor>
    void checkRestoreBringsBackEveryParameter()
    {
        // One processor serves all cases in turn, so each case first has to wipe out what the one
        // before it left behind.
        EditionProcessor processor;
        auto& parameters = processor.getParameters();
        moveEveryParameter (processor, 0.31f);
        // Comes after the general move, so bypass is on in the saved state whichever way the flip
        // left it.
        processor.getBypassParameter()->setValue (1.0f);
        // Read just before the state is taken, with no change in between, so these are the values
        // the state has to bring back.
        const auto saved = hostValues (processor);
        juce::MemoryBlock state;
        processor.getStateInformation (state);

        std::vector<float> defaults;
        for (auto* parameter : parameters)
            defaults.push_back (parameter->getDefaultValue());

        const auto withoutMode = edited (state, [] (juce::XmlElement& xml)
        {
            auto& params = paramsOf (xml);
            for (auto* child : params.getChildIterator())
                if (child->getStringAttribute ("Name") == "Mode")
                {
                    // The true deletes the child as well as unlinking it. The loop has to end at
                    // once, because its iterator would otherwise step on from a deleted element.
                    params.removeChildElement (child, true);
                    break;
                }
        });
        // Only the parameter list goes; the pattern preset child stays in the model and still
        // carries its own copies of four values.
        const auto withoutParams = edited (state, [] (juce::XmlElement& xml)
        {
            xml.getChildByName (PluginState::modelKey)->deleteAllChildElementsWithTagName (PluginState::paramsKey);
        });
        const auto withoutModel = edited (state, [] (juce::XmlElement& xml)
        {
            xml.deleteAllChildElementsWithTagName (PluginState::modelKey);
        });
        // Host indices: "Mode" is 0; the pattern preset child also carries "Arp",
        // "TempoMultiplier", "GlobalTranspose" and "GlobalVelocity" (1, 2, 4, 5).
        const auto inPattern = [] (int i) { return i == 1 || i == 2 || i == 4 || i == 5; };

        // The blocks are held by pointer and the lambdas capture by reference, so the cases must
        // not outlive the locals of this function.
        struct Case { const char* name; const juce::MemoryBlock* block; std::function<float (int)> expected; };
        // The expected value is worked out per index. Without "Params", index 4 still comes back
        // as saved because the pattern child carries it, while index 3 falls to its default.
        const Case cases[] = {
            { "whole state", &state, [&] (int i) { return saved[(size_t) i]; } },
            { "no Mode", &withoutMode, [&] (int i) { return i == 0 ? defaults[(size_t) i] : saved[(size_t) i]; } },
            { "no Params", &withoutParams,
              [&] (int i) { return inPattern (i) ? saved[(size_t) i] : defaults[(size_t) i]; } },
            { "no model child", &withoutModel, [&] (int i) { return defaults[(size_t) i]; } },
        };
        for (const auto& c : cases)
        {
            // Moves everything away again before each restore, so a parameter the restore forgets
            // keeps a stray value and does not pass on the result of the previous case.
            moveEveryParameter (processor, 0.53f);
            ASSERT_TRUE (processor.restoreState (c.block->getData(), (int) c.block->getSize())) << c.name;
            // The small tolerance allows for rounding while a value is stored and read back.
            for (int i = 0; i < parameters.size(); ++i)
                EXPECT_NEAR (parameters[i]->getValue(), c.expected (i), 1.0e-4f)
                    << c.name << ": " << parameters[i]->getName (100);
        }
    }
}

TEST (Processor, restoreBringsEveryHostParameterBackToTheStateOrItsDefault)
{
    checkRestoreBringsBackEveryParameter<Processor>();
}

TEST (MfxProcessor, restoreBringsEveryHostParameterBackToTheStateOrItsDefault)
{
    // The check uses fixed host indices, so this edition has to list "Mode" and the four pattern
    // values at the same places as the instrument does.
    checkRestoreBringsBackEveryParameter<MfxProcessor>();
}

TEST (Processor, aHostBypassSurvivesSaveAndReload)
{
    Processor first;
    first.getBypassParameter()->setValue (1.0f);
    juce::MemoryBlock block;
    first.getStateInformation (block);
    // The quotes belong to the search text, so only a complete quoted "Bypassed" counts and not a
    // longer word containing it.
    EXPECT_TRUE (PluginState::parse (block.getData(), (int) block.getSize())->toString().contains ("\"Bypassed\""));

    Processor second;
    ASSERT_TRUE (second.restoreState (block.getData(), (int) block.getSize()));
    EXPECT_EQ (second.getBypassParameter()->getValue(), 1.0f);
}

TEST (Processor, corruptStateIsRefusedAndLosesNothing)
{
    Processor processor;
    {
        const SequenceStateChannel::ScopedWrite write (processor.model.channel.getWriterLock());
        // An edit away from the fresh pattern, so a refused restore that reset the pattern would
        // show up in the final comparison.
        processor.model.channel.working.steps[5].shapeValue = 3;
        processor.model.channel.publish();
    }
    juce::MemoryBlock before;
    processor.getStateInformation (before);
    const int replacedBefore = processor.editorState.patternReplacedCounter.load();

    juce::MemoryBlock garbage;
    // Eight header bytes and the seven characters of "<notxml" make 15; the length field claims
    // 32.
    garbage.append ("VC2!\x20\x00\x00\x00<notxml", 15);
    // A third of a real state keeps a valid start but breaks off inside the XML.
    juce::MemoryBlock truncated (before.getData(), before.getSize() / 3);
    for (const auto* block : { &garbage, &truncated })
    {
        // restoreState reports the refusal. setStateInformation, the call a host makes, returns
        // nothing, so its effect is judged by the state saved afterwards.
        EXPECT_FALSE (processor.restoreState (block->getData(), (int) block->getSize()));
        processor.setStateInformation (block->getData(), (int) block->getSize());
    }
    processor.setStateInformation (nullptr, 0);

    juce::MemoryBlock after;
    processor.getStateInformation (after);
    // The saved blocks must match byte for byte, and the unchanged counter shows that no pattern
    // replacement was announced either.
    EXPECT_EQ (after, before);
    EXPECT_EQ (processor.editorState.patternReplacedCounter.load(), replacedBefore);
}

TEST (Processor, captureWritesWhatTheEnginePlayedOnceTheRequestEnds)
{
    Processor processor;
    processor.setHostType (1);
    auto setCapture = [&] (bool on)
    {
        const SequenceStateChannel::ScopedWrite write (processor.model.channel.getWriterLock());
        processor.model.channel.working.captureToMidiFile = on;
        processor.model.channel.publish();
    };

    setCapture (true);
    HostingSupport::Run run;
    // The hits fall at 100, 24100 and 36100; the next would be at 48100, just past the end.
    run.length = 47000; // two steps: the hits of shapes 1 and 2
    // Uneven block sizes put the hits at varying offsets within their blocks, so the captured
    // times cannot depend on one fixed block length.
    run.blockSizes = { 512, 100, 1024, 333 };
    const auto before = processor.editorState.captureWrittenCounter.load();
    run.play (processor);
    EXPECT_EQ (processor.editorState.captureWrittenCounter.load(), before) << "no file while capturing";

    setCapture (false);
    run.pressAt = -1;
    run.releaseAt = 0; // the run ends, so the engine takes the changed pattern
    run.length = 4096;
    run.play (processor);
    // The file may be written after play has returned, so the message loop runs until the counter
    // moves. If it never does, the assertion ends the test before the file is opened.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return processor.editorState.captureWrittenCounter.load() != before; }));
    EXPECT_EQ (processor.capture.getFailedWriteCount(), 0);

    juce::FileInputStream in (processor.editorState.captureFile);
    ASSERT_TRUE (in.openedOk()) << processor.editorState.captureFile.getFullPathName();
    juce::MidiFile file;
    ASSERT_TRUE (file.readFrom (in));
    std::vector<double> ticks;
    for (auto* holder : *file.getTrack (0))
        if (holder->message.isNoteOn())
            ticks.push_back (holder->message.getTimeStamp());
    // One step is a quarter note: 240 ticks; step 1 plays two hits half a step apart.
    EXPECT_EQ (ticks, (std::vector<double> { 0.0, 240.0, 360.0 }));
}

TEST (Processor, standaloneDecisionIsTakenAtConstructionAndCanBeGiven)
{
    // The host says 60 BPM; the standalone program keeps its own 120 and needs no play head.
    struct Case { bool standalone; bool playHead; std::vector<juce::int64> ons; };
    // At the host's 60 BPM a step lasts 48000 samples, so step 1 starts at 48100. At the program's
    // own 120 BPM it lasts 24000, so step 1 hits at 24100 and 36100 and step 2 starts at 48100.
    const Case cases[] = {
        { false, true, { 100, 48100 } },
        { true, true, { 100, 24100, 36100, 48100 } },
        { true, false, { 100, 24100, 36100, 48100 } },
    };
    for (const auto& c : cases)
    {
        Processor processor (c.standalone);
        // Checked before anything plays: the constructor argument alone sets the tempo source, to
        // 2 for standalone and 1 otherwise.
        EXPECT_EQ (processor.model.channel.working.tempoSource, c.standalone ? 2 : 1);
        HostingSupport::Run run;
        run.hostTempo = 60.0;
        run.withPlayHead = c.playHead;
        // Covers the hit at 48100, which both tempos share, and stops before the next ones, at
        // 56100 for 120 BPM and 72100 for 60 BPM.
        run.length = 50000;
        EXPECT_EQ (HostingSupport::noteOnPositions (run.play (processor)), c.ons)
            << "standalone " << c.standalone << ", play head " << c.playHead;
    }
}
