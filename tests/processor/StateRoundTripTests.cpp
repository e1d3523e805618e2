// The saved state field by field: what a restore reads, the next save writes, and the
// internal tempo and its source come back with the editor's part.
#include "HostingSupport.h"
#include "engine/PluginState.h"
#include "engine/Processor.h"
#include "mfx/MfxProcessor.h"
#include "sound/HostManager.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>

namespace
{
    // Saves through getStateInformation as a host would, then parses the bytes back. The result is
    // null if they cannot be parsed.
    std::unique_ptr<juce::XmlElement> savedXml (juce::AudioProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return PluginState::parse (block.getData(), (int) block.getSize());
    }

    // Wraps the XML in JUCE's binary form, so an edited tree can be restored through the same
    // entry points as a host's block.
    juce::MemoryBlock blockOf (const juce::XmlElement& xml)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (xml, block);
        return block;
    }

    /** The element reached from root through the named children, each the first of its name. */
    juce::XmlElement& at (juce::XmlElement& root, std::initializer_list<const char*> path)
    {
        auto* element = &root;
        for (const auto* name : path)
        {
            element = element->getChildByName (name);
            // An exception rather than a null result: checkEveryFieldComesBack catches it to learn
            // that an edition does not save this part. In a test that does not catch it, the test
            // fails.
            if (element == nullptr)
                throw std::runtime_error (std::string ("no element ") + name);
        }
        return *element;
    }

    // The reference points into state, so editing it edits the tree, and it is valid only as long
    // as that tree lives.
    juce::XmlElement& pattern (juce::XmlElement& state)
    {
        return at (state, { PluginState::modelKey, PluginState::patternPresetKey, "sequenceState" });
    }

    // Counts from 0. Unlike the named path, the index is not checked, so it must be that of a
    // saved step.
    juce::XmlElement& step (juce::XmlElement& state, int index)
    {
        return *at (pattern (state), { "stepVec" }).getChildElement (index);
    }

    juce::XmlElement& editorPart (juce::XmlElement& state) { return at (state, { PluginState::editorKey }); }

    juce::XmlElement& param (juce::XmlElement& state, const juce::String& name)
    {
        // Parameters are told apart by their "Name" attribute, not by their position. A missing
        // one throws the same type as at, so the field table skips it in the same way.
        auto& params = at (state, { PluginState::modelKey, PluginState::paramsKey });
        for (auto* child : params.getChildIterator())
            if (child->getStringAttribute ("Name") == name)
                return *child;
        throw std::runtime_error ("no parameter " + name.toStdString());
    }

    /** Sets entry index of one of a step's lists ("velocityVec", "velocity", ...). */
    void setListEntry (juce::XmlElement& stepElement, const char* list, int index, int value)
    {
        // The entry must already be in the saved list; this changes a value and adds nothing.
        at (stepElement, { list }).getChildElement (index)->setAttribute ("value", value);
    }

    /** Appends a step's dynamics sides, as a save writes them after its other lists. */
    void addSides (juce::XmlElement& stepElement, std::array<int, 8> sides)
    {
        // The order matters because saved texts are compared line by line: the same list in
        // another place would count as a difference.
        auto* list = stepElement.createNewChildElement (StepSettings::dynamicsSidesKey);
        for (auto side : sides)
            list->createNewChildElement ("side")->setAttribute ("value", side);
    }

    /** Where two saved texts first part (a few lines of each from there), or nothing when they match. */
    juce::String differingLines (const juce::String& saved, const juce::String& expected)
    {
        // An index past the end of a StringArray reads as an empty string, so a text that stops
        // early differs at the first non-empty line the other still has.
        juce::StringArray a, b;
        a.addLines (saved);
        b.addLines (expected);
        for (int i = 0; i < juce::jmax (a.size(), b.size()); ++i)
            if (a[i] != b[i])
                return "from line " + juce::String (i + 1) + "\nsaved:\n" + juce::StringArray (a.begin() + i, juce::jmin (3, a.size() - i)).joinIntoString ("\n")
                     + "\nrestored:\n" + juce::StringArray (b.begin() + i, juce::jmin (3, b.size() - i)).joinIntoString ("\n");
        return {};
    }

    using Edit = std::function<void (juce::XmlElement&)>;

    // The name appears in the failure trace. The edit turns a fresh instance's state into one with
    // a changed field.
    struct Case
    {
        const char* name;
        Edit edit;
    };

    /** Every field of the state with a value other than a fresh instrument's, one case each
        (a parameter that the pattern preset child also holds is set in both places, as a
        save writes it). */
    std::vector<Case> fieldCases()
    {
        // Builds an edit that finds an element and sets one attribute. The value is written as
        // juce::var prints it, so 0.5 becomes "0.5"; it has to be the text a save produces, since
        // the comparison is exact.
        auto attribute = [] (std::function<juce::XmlElement& (juce::XmlElement&)> where, const char* key, juce::var value)
        {
            // Captured by value, because the edit is kept in the returned table and runs long
            // after this helper has returned.
            return [where, key, value] (juce::XmlElement& state) { where (state).setAttribute (key, value.toString()); };
        };
        auto parameter = [] (const char* name, const char* text)
        {
            // Sets the parameter's text as it is saved, such as "2x" or "-7", while the pattern
            // preset child holds a plain number for the same setting.
            return [name, text] (juce::XmlElement& state) { param (state, name).setAttribute ("Value", text); };
        };
        // The return type is spelled out on purpose: a lambda would otherwise deduce a plain
        // XmlElement and return a copy, and the edit would change that copy instead of the state.
        auto patternPreset = [] (juce::XmlElement& s) -> juce::XmlElement& { return at (s, { PluginState::modelKey, PluginState::patternPresetKey }); };
        auto patternInfo = [] (juce::XmlElement& s) -> juce::XmlElement& { return at (s, { PluginState::modelKey, PluginState::patternPresetKey, "presetState" }); };
        auto soundPreset = [] (juce::XmlElement& s) -> juce::XmlElement& { return at (s, { PluginState::modelKey, PluginState::soundPresetKey }); };
        auto soundInfo = [] (juce::XmlElement& s) -> juce::XmlElement& { return at (s, { PluginState::modelKey, PluginState::soundPresetKey, "presetState" }); };
        auto hostPart = [] (juce::XmlElement& s) -> juce::XmlElement& { return at (s, { PluginState::modelKey, PluginState::soundPresetKey, "hostManager" }); };
        auto sampler = [] (juce::XmlElement& s) -> juce::XmlElement& { return at (s, { PluginState::soundKey, "sampler" }); };
        auto sequence = [] (juce::XmlElement& s) -> juce::XmlElement& { return pattern (s); };
        auto editor = [] (juce::XmlElement& s) -> juce::XmlElement& { return editorPart (s); };
        // For settings kept in two places. If only one were changed, the restored state would
        // contradict itself and the next save could not match it.
        auto both = [] (Edit a, Edit b) { return [a, b] (juce::XmlElement& s) { a (s); b (s); }; };

        return {
            // "Params"
            { "Mode", parameter ("Mode", "DAW") },
            { "Mode shape hold", parameter ("Mode", "SHAPE HOLD") },
            { "SequencerBypass", parameter ("SequencerBypass", "On") },
            { "host bypass", parameter ("byps", "Bypassed") },
            { "dummy", parameter ("dummy", "On") },
            { "a forwarding value", parameter ("SynthParam3", "0.25") },
            { "Arp", both (parameter ("Arp", "On"), attribute (patternPreset, "Arp", 1)) },
            { "TempoMultiplier", both (parameter ("TempoMultiplier", "2x"), attribute (patternPreset, "TempoMultiplier", 2)) },
            { "GlobalTranspose", both (parameter ("GlobalTranspose", "-7"), attribute (patternPreset, "GlobalTranspose", -7)) },
            { "GlobalVelocity", both (parameter ("GlobalVelocity", "100"), attribute (patternPreset, "GlobalVelocity", 100)) },

            // "TindralSoundPreset"
            { "sound plug-in init", attribute (soundPreset, "isPluginInit", 1) },
            { "sound name", attribute (soundInfo, "name", "Warm Pad") },
            { "sound category", attribute (soundInfo, "category", "Pads") },
            { "sound modified", attribute (soundInfo, "modified", 1) },
            { "sound file", attribute (soundInfo, "currentFile", "Pads/Warm Pad.tsnd") },
            { "sound window x", attribute (hostPart, "savedPluginWindowPosX", 40) },
            { "sound window y", attribute (hostPart, "savedPluginWindowPosY", 60) },
            { "sound window closed", attribute (hostPart, "hostedPluginWindowLastOpenState", 0) },
            { "sound from a read-only folder", attribute (soundInfo, "readOnly", 1) },
            { "no sound source", attribute (hostPart, "hostType", (int) HostManager::hostNone) },
            // Kept as restored until the plug-in is there, its links with it.
            { "a plug-in that is not installed", [hostPart] (juce::XmlElement& s)
              {
                  // The lambda holds its own copy of hostPart, since it runs after fieldCases has
                  // returned.
                  auto& host = hostPart (s);
                  host.setAttribute ("identifierString", "Gone Synth-VST3-Gone-1234-5678");
                  host.setAttribute ("pluginFileOrIdentifier", "/nowhere/Gone Synth.vst3");
                  host.setAttribute ("hostType", (int) HostManager::hostPlugin);
                  // A fresh state has no such child to edit in this case, so one is added. The
                  // link must come back although no plug-in is loaded to which it could apply.
                  host.createNewChildElement ("forwardingParameters")->setAttribute ("index_3", "5");
              } },
            // Another source plays; the plug-in chosen before it is unknown here and is kept.
            { "the sampler after a plug-in that is not installed", [hostPart] (juce::XmlElement& s)
              {
                  // The identifier and file must come back even though hostType selects the
                  // sampler, so a restore may not drop them just because they are not in use.
                  auto& host = hostPart (s);
                  host.setAttribute ("identifierString", "Gone Synth-VST3-Gone-1234-5678");
                  host.setAttribute ("pluginFileOrIdentifier", "/nowhere/Gone Synth.vst3");
                  host.setAttribute ("hostType", (int) HostManager::hostSampler);
              } },
            { "no sound after a plug-in that is not installed", [hostPart] (juce::XmlElement& s)
              {
                  // The same with no source at all: the description of the earlier plug-in must
                  // still be written by the next save.
                  auto& host = hostPart (s);
                  host.setAttribute ("identifierString", "Gone Synth-VST3-Gone-1234-5678");
                  host.setAttribute ("pluginFileOrIdentifier", "/nowhere/Gone Synth.vst3");
                  host.setAttribute ("hostType", (int) HostManager::hostNone);
              } },

            // "TindralPreset"
            { "pattern name", attribute (patternInfo, "name", "Groove") },
            { "pattern category", attribute (patternInfo, "category", "Bass") },
            { "pattern from the factory", both (attribute (patternInfo, "readOnly", 1), attribute (patternInfo, "currentFile", "Bass/Groove.tptn")) },
            { "pattern modified", attribute (patternInfo, "modified", 1) },
            { "pattern file", attribute (patternInfo, "currentFile", "Bass/Groove.tptn") },
            { "bars", attribute (sequence, "noOfBarsIdx", 2) },
            { "time signature", both (attribute (sequence, "timeSigIdx", 4), attribute (sequence, "noOfBarsIdx", 1)) },
            { "no time signature", attribute (sequence, "timeSigIdx", -1) },
            { "randomiser type", attribute (sequence, "randomiserType", "Bass") },
            { "gate", attribute (sequence, "globalGate", 70) },
            { "swing", attribute (sequence, "globalSwing", 20) },
            { "dynamics", attribute (sequence, "dynamics", 10) },

            // Each step's fields
            { "shape", [] (juce::XmlElement& s) { step (s, 6).setAttribute ("shapeValue", 3); } },
            { "delay", [] (juce::XmlElement& s) { step (s, 1).setAttribute ("delay", 37.5); } },
            { "delay as a save writes a float", [] (juce::XmlElement& s) { step (s, 3).setAttribute ("delay", juce::var ((double) -12.3f).toString()); } },
            { "random", [] (juce::XmlElement& s) { step (s, 2).setAttribute ("isRandom", 1); } },
            { "velocity", [] (juce::XmlElement& s) { setListEntry (step (s, 3), "velocityVec", 1, 110); } },
            { "velocity beyond the shape", [] (juce::XmlElement& s) { setListEntry (step (s, 0), "velocityVec", 6, 20); } },
            { "length", [] (juce::XmlElement& s) { setListEntry (step (s, 2), "lengthVec", 2, 0); } },
            { "gate entry", [] (juce::XmlElement& s) { setListEntry (step (s, 3), "gateVec", 8, 90); } },
            { "tie", [] (juce::XmlElement& s) { setListEntry (step (s, 3), "tieVec", 0, 1); } },
            { "dynamics sides of a played step", [] (juce::XmlElement& s) { addSides (step (s, 1), { 0, 1, 0, 0, 0, 0, 0, 0 }); } },
            // A step cleared after its velocities moved with the dynamics keeps the sides it had.
            { "dynamics sides of a cleared step", [] (juce::XmlElement& s)
              {
                  // A cleared step has shape 0 and the default velocity, which by themselves do
                  // not show which side the hit was on. The list of sides is added last, where a
                  // save puts it.
                  step (s, 1).setAttribute ("shapeValue", 0);
                  setListEntry (step (s, 1), "velocityVec", 1, StepSettings::defaultVelocity);
                  addSides (step (s, 1), { 1, 0, 0, 0, 0, 0, 0, 0 });
              } },
            { "dynamics sides beyond the shape", [] (juce::XmlElement& s) { addSides (step (s, 0), { 1, 0, 0, 1, 0, 0, 0, 0 }); } },

            // The editor's part
            { "low key", attribute (editor, "lowKey", 36) },
            { "high key", attribute (editor, "highKey", 84) },
            { "page", attribute (editor, "pageSelector", 1) },
            { "no sampler page", attribute (editor, "pageSelector", -1) },
            { "capture name", [] (juce::XmlElement& s) { at (s, { PluginState::editorKey, "recordFileName" }).setAttribute ("text", "4242_TindralCapture"); } },
            { "tempo source", attribute (editor, "tempoSource", 2) },
            { "internal tempo", attribute (editor, "internalTempo", 125.0) },
            { "fractional internal tempo", attribute (editor, "internalTempo", 97.25) },

            // "sampler"
            { "attack", attribute (sampler, "attack", 0.5) },
            { "decay", attribute (sampler, "decay", 0.25) },
            { "sustain", attribute (sampler, "sustain", 0.75) },
            { "release", attribute (sampler, "release", 1.5) },
            { "gain", attribute (sampler, "gainDb", -6.0) },
            { "transpose", attribute (sampler, "transpose", 5) },
            { "sample", attribute (sampler, "samplePath", "/nowhere/Tindral/Some Sample.wav") },
            { "no sample", attribute (sampler, "samplePath", "") },
        };
    }
}

namespace
{
    /** Runs the field table on one edition; returns how many cases apply to it (the
        effect edition saves no sound, no sampler and no forwarding values). */
    template <typename Edition>
    int checkEveryFieldComesBack()
    {
        // Made by an instance that is gone again, so that its capture name is free.
        const auto fresh = [] { Edition processor; return savedXml (processor); }();
        // An EXPECT with an early return, because ASSERT macros need a function that returns void.
        // The 0 also makes the callers' count checks fail.
        EXPECT_NE (fresh, nullptr);
        if (fresh == nullptr)
            return 0;
        // A fresh instance already saves in full: the internal tempo and its source are there.
        EXPECT_TRUE (editorPart (*fresh).hasAttribute (EditorState::tempoSourceKey));
        EXPECT_TRUE (editorPart (*fresh).hasAttribute (EditorState::internalTempoKey));

        // Counts the cases that found their element, so the callers can tell a pass from a table
        // that was mostly skipped.
        int applied = 0;
        for (const auto& c : fieldCases())
        {
            SCOPED_TRACE (c.name);
            // A deep copy, so each case starts from the fresh state and its edit does not reach
            // the next case.
            juce::XmlElement restored (*fresh);
            try { c.edit (restored); }
            catch (const std::runtime_error&) { continue; } // a part this edition does not save
            ++applied;
            // A case that sets the value a fresh instance already has would pass even if the field
            // were lost.
            EXPECT_NE (restored.toString(), fresh->toString()) << "the case changes nothing";

            // A new instance for each case: what it saves can come only from its defaults and this
            // restore.
            Edition processor;
            const auto block = blockOf (restored);
            EXPECT_TRUE (processor.restoreState (block.getData(), (int) block.getSize()));
            const auto saved = savedXml (processor);
            // The whole text is compared, not just the edited field, so a restore that disturbs
            // another field fails too. An empty string means no difference; otherwise the failure
            // shows the first lines that differ.
            EXPECT_EQ (differingLines (saved->toString(), restored.toString()), juce::String());
        }
        return applied;
    }
}

TEST (StateRoundTrip, whatARestoreReadsTheNextSaveWritesForEveryField)
{
    // The instrument must take every case. This also catches a misspelt element or parameter name,
    // which would throw and be skipped without a word.
    EXPECT_EQ (checkEveryFieldComesBack<Processor>(), (int) fieldCases().size());
}

TEST (StateRoundTrip, whatARestoreReadsTheNextSaveWritesForEveryFieldOfTheEffectEdition)
{
    // The effect edition skips the parts it does not save, so the exact number is left open. More
    // than half must still apply, or the test would be checking very little.
    EXPECT_GT (checkEveryFieldComesBack<MfxProcessor>(), (int) fieldCases().size() / 2);
}

TEST (StateRoundTrip, aSamplerClearedByTheMusicianStaysClearedThroughSaveAndRestore)
{
    // Kept as text outside the inner scope, so the first instance is gone before the second is
    // made.
    juce::String written;
    {
        Processor first;
        // A fresh instrument can load a factory sample without being asked. The cleared sampler
        // must therefore be saved as such, or the second instance could come up with that sample.
        first.sampler.getEngine().reset();
        written = savedXml (first)->toString();
    }

    Processor second;
    const auto block = blockOf (*juce::parseXML (written));
    ASSERT_TRUE (second.restoreState (block.getData(), (int) block.getSize()));
    // A default-constructed File stands for no file at all.
    EXPECT_EQ (second.sampler.getEngine().getCurrentFile(), juce::File());
    EXPECT_EQ (differingLines (savedXml (second)->toString(), written), juce::String());
}

TEST (StateRoundTrip, aStepClearedAfterADynamicsEditKeepsItsSidesAndIsStableFromTheFirstRoundTrip)
{
    // Made as the editor makes it: the dynamics moved, a velocity edited meanwhile (its hit
    // keeps the side it had), then the step cleared.
    juce::String written;
    {
        Processor first;
        {
            // The lock covers the whole series of edits up to the publish, so no other writer
            // using this lock can come between them.
            const SequenceStateChannel::ScopedWrite write (first.model.channel.getWriterLock());
            auto& working = first.model.channel.working;
            // Order matters here: the dynamics move first, the velocity is then edited on top of
            // them, and the reset comes last so that it clears a step whose sides have already
            // been set.
            working.setDynamics (10);
            working.steps[1].velocityVec[1] = 120;
            working.steps[1].updateAccentThreshold();
            working.steps[1].updateAccents();
            working.steps[1].reset();
            first.model.channel.publish();
        }
        written = savedXml (first)->toString();
    }

    // Restores into a new instance and saves again, so nothing but the text connects one trip with
    // the next.
    auto roundTrip = [] (const juce::String& text)
    {
        Processor processor;
        const auto block = blockOf (*juce::parseXML (text));
        EXPECT_TRUE (processor.restoreState (block.getData(), (int) block.getSize()));
        return savedXml (processor)->toString();
    };
    const auto once = roundTrip (written);
    EXPECT_EQ (differingLines (once, written), juce::String());
    // The second trip is compared with the original text, not with the first trip's result. A
    // state that settles only after the first save, or drifts a little each time, fails.
    EXPECT_EQ (differingLines (roundTrip (once), written), juce::String());
}

//==============================================================================
namespace
{
    // Sets both values under the writer lock and publishes them together, so a reader of the
    // published state gets the source and the tempo that belong together.
    void setTempo (Processor& processor, int source, double tempo)
    {
        const SequenceStateChannel::ScopedWrite write (processor.model.channel.getWriterLock());
        processor.model.channel.working.tempoSource = source;
        processor.model.channel.working.internalTempo = tempo;
        processor.model.channel.publish();
    }

    struct Tempo
    {
        int source;
        double tempo;
        // Compares the tempo exactly, without a tolerance, so a value rounded on its way through
        // the saved text would not be equal.
        bool operator== (const Tempo&) const = default;
    };

    Tempo tempoOf (Processor& processor)
    {
        // Reads the working copy, the one setTempo edits, so after a restore it shows what the
        // restore put there.
        const auto& working = processor.model.channel.working;
        return { working.tempoSource, working.internalTempo };
    }

    // Lets GoogleTest print a Tempo in words when a comparison fails.
    std::ostream& operator<< (std::ostream& out, const Tempo& t) { return out << "source " << t.source << ", " << t.tempo << " BPM"; }

    /** A state written by an instrument set to 125 BPM on its own clock, edited. */
    juce::MemoryBlock internalTempoState (const Edit& edit = {})
    {
        // The edit is applied to the saved XML, not to the instance, so tests can make states that
        // setTempo could not, such as one with a missing or unreadable tempo.
        Processor first;
        setTempo (first, internalTempoSource, 125.0);
        auto xml = savedXml (first);
        // An empty std::function tests false; calling it would throw.
        if (edit)
            edit (*xml);
        return blockOf (*xml);
    }
}

TEST (StateRoundTrip, theInternalTempoAndItsSourceComeBackInAFreshInstance)
{
    const auto block = internalTempoState();
    Processor second;
    second.setStateInformation (block.getData(), (int) block.getSize()); // as a host restores it
    EXPECT_EQ (tempoOf (second), (Tempo { internalTempoSource, 125.0 }));

    // The host's clock comes back as well.
    setTempo (second, hostTempo, 90.0);
    // The second leg has the host's clock selected and an internal tempo of 90. Both must come
    // back, so the internal tempo is kept even while it is not in use.
    juce::MemoryBlock again;
    second.getStateInformation (again);
    Processor third;
    third.setStateInformation (again.getData(), (int) again.getSize());
    EXPECT_EQ (tempoOf (third), (Tempo { hostTempo, 90.0 }));
}

TEST (StateRoundTrip, aStateWithoutTheTempoKeepsTheDefaultsAndABadTempoIsRefusedOrKeptInRange)
{
    // Builds a state from raw attribute texts, which lets a row hold values that are not numbers.
    // A null pointer leaves that attribute out altogether.
    auto withTempo = [] (const char* source, const char* tempo)
    {
        return internalTempoState ([source, tempo] (juce::XmlElement& xml)
        {
            auto& editor = editorPart (xml);
            // Both are removed first because the saved state already contains them; a null would
            // otherwise leave the saved 125 BPM in place.
            editor.removeAttribute ("tempoSource");
            editor.removeAttribute ("internalTempo");
            if (source != nullptr)
                editor.setAttribute ("tempoSource", source);
            if (tempo != nullptr)
                editor.setAttribute ("internalTempo", tempo);
        });
    };

    // One saved source and tempo, with the result expected from each kind of program. Both are
    // restored from the same block.
    struct Row { const char* source; const char* tempo; Tempo plugin; Tempo standalone; };
    const Tempo defaults { hostTempo, 120.0 };
    // Finite tempos are kept within 1 to 960: "-40" gives 1, "5000" and "1e300" give 960. Text
    // that is not a finite number is refused and leaves 120, so "inf" does not become 960. Sources
    // such as "0", "3" or "two" leave the default source.
    const Row rows[] = {
        { nullptr, nullptr, defaults, { internalTempoSource, 120.0 } },
        { "2", nullptr, { internalTempoSource, 120.0 }, { internalTempoSource, 120.0 } },
        { nullptr, "125", { hostTempo, 125.0 }, { internalTempoSource, 125.0 } },
        // The standalone program keeps its own clock whatever a plug-in's state says.
        { "1", "125", { hostTempo, 125.0 }, { internalTempoSource, 125.0 } },
        { "0", "nan", defaults, { internalTempoSource, 120.0 } },
        { "3", "inf", defaults, { internalTempoSource, 120.0 } },
        { "-1", "-inf", defaults, { internalTempoSource, 120.0 } },
        { "two", "fast", defaults, { internalTempoSource, 120.0 } },
        { "2", "0", { internalTempoSource, 1.0 }, { internalTempoSource, 1.0 } },
        { "2", "-40", { internalTempoSource, 1.0 }, { internalTempoSource, 1.0 } },
        { "2", "5000", { internalTempoSource, 960.0 }, { internalTempoSource, 960.0 } },
        { "2", "1e300", { internalTempoSource, 960.0 }, { internalTempoSource, 960.0 } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.source == nullptr ? "(none)" : row.source) + " / "
                      + (row.tempo == nullptr ? "(none)" : row.tempo));
        const auto block = withTempo (row.source, row.tempo);
        for (bool standalone : { false, true })
        {
            // A new instance per row and kind, so a refused value falls back to the defaults and
            // not to what an earlier row restored.
            Processor processor (standalone);
            ASSERT_TRUE (processor.restoreState (block.getData(), (int) block.getSize()));
            EXPECT_EQ (tempoOf (processor), standalone ? row.standalone : row.plugin) << (standalone ? "standalone" : "plug-in");
        }
    }
}

TEST (StateRoundTrip, theStandaloneProgramPlaysARestoredTempoOnItsOwnClock)
{
    // A plug-in's state on the host's clock, in a host at 60 BPM: the standalone program
    // plays at the restored internal tempo, each step half as long as at its default 120.
    const auto block = internalTempoState ([] (juce::XmlElement& xml)
    {
        // Replaces the source and the 125 BPM that internalTempoState saved. The three tempos in
        // play, 240 restored, 120 default and 60 from the host, are far enough apart to show which
        // one is used.
        editorPart (xml).setAttribute ("tempoSource", (int) hostTempo);
        editorPart (xml).setAttribute ("internalTempo", 240.0);
    });
    Processor processor (true);
    ASSERT_TRUE (processor.restoreState (block.getData(), (int) block.getSize()));
    EXPECT_EQ (tempoOf (processor), (Tempo { internalTempoSource, 240.0 }));

    HostingSupport::Run run;
    run.hostTempo = 60.0;
    run.length = 25000;
    // The gaps are 12000, 6000 and 6000 samples. At the default 120 BPM they would be twice as
    // long, with the second note at 24100; at the host's 60 BPM they would be four times as long,
    // and only the first note would fall within the 25000 samples.
    EXPECT_EQ (HostingSupport::noteOnPositions (run.play (processor)), (std::vector<juce::int64> { 100, 12100, 18100, 24100 }));
}

TEST (StateRoundTrip, patternPresetsDoNotCarryTheTempo)
{
    Processor processor;
    setTempo (processor, internalTempoSource, 125.0);
    const auto preset = savedXml (processor);
    // Looks only at the pattern preset's part of the state. The editor's part of the same state
    // does hold both keys, so searching the whole text would find them.
    auto& patternChild = at (*preset, { PluginState::modelKey, PluginState::patternPresetKey });
    for (const auto* key : { EditorState::tempoSourceKey, EditorState::internalTempoKey })
        EXPECT_FALSE (patternChild.toString().contains (key)) << key;

    const auto folder = TestHelpers::makeTempFolder ("tempo-preset");
    const auto file = folder.getChildFile ("Groove.tptn");
    // The preset file is written by a separate call, so it is checked as well. The ASSERT matters:
    // a file that was not written reads as empty text, in which the keys are also absent.
    ASSERT_TRUE (processor.model.patternPreset.saveToFile (file, "TindralPreset"));
    for (const auto* key : { EditorState::tempoSourceKey, EditorState::internalTempoKey })
        EXPECT_FALSE (file.loadFileAsString().contains (key)) << key;
}

TEST (StateRoundTrip, aKeyRangeSavedTheWrongWayRoundIsReadInOrderAndPlays)
{
    // No note lies between 100 and 20: such a range would leave every held key to pass through.
    const auto block = internalTempoState ([] (juce::XmlElement& xml)
    {
        // The edit is made in the XML, with both ends inside the range of MIDI notes and only
        // their order wrong.
        editorPart (xml).setAttribute ("lowKey", 100);
        editorPart (xml).setAttribute ("highKey", 20);
    });
    Processor processor;
    ASSERT_TRUE (processor.restoreState (block.getData(), (int) block.getSize()));
    // The two ends are exchanged, neither dropped nor replaced by defaults: 100 and 20 are read as
    // 20 to 100.
    EXPECT_EQ (processor.model.channel.working.lowKey, 20);
    EXPECT_EQ (processor.model.channel.working.highKey, 100);

    // Held C4 drives the pattern: more than the one note a passed-through key gives.
    HostingSupport::Run run;
    // Key 72 lies between 20 and 100, so it belongs to the range once the ends are in order.
    run.notes = { 72 };
    run.length = 50000;
    EXPECT_GT (HostingSupport::noteOnPositions (run.play (processor)).size(), 1u);
}
