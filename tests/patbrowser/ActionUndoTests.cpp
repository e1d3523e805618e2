// One undo entry holds everything an action that sets several things at once changed: undo
// brings every one back as it was right before the action, redo sets every one again.
#include "BrowserRig.h"
#include "base/serializing/Reflector.h"
#include "editor/grid/StepsHolder.h"
#include "editor/lowerband/ClearButton.h"

using namespace BrowserTest;

namespace
{
    // A single left press near the top left corner, passed directly to mouseDown. The ClearButton
    // it is used on is given no bounds, so the position is a fixed one and not taken from its
    // size.
    juce::MouseEvent clickOn (juce::Component& c)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 1.0f, 1.0f },
                                 juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &c, &c, now, { 1.0f, 1.0f }, now, 1, false);
    }

    /** The pattern as its tree form saves it: bars, time signature, category, gate, swing,
        dynamics and every step. */
    juce::String sequenceText (SequenceState& pattern)
    {
        // The pattern is compared as one XML text, so a difference in any saved value of any step
        // fails the check, and a value newly added to reflect is covered without a change here.
        ZB::Serializing::TreeSaver saver ("sequence");
        pattern.reflect (saver);
        return saver.tree.toXmlString();
    }

    struct Field
    {
        const char* name;
        // Values are read as text, so that numbers, switches and names share one vector type and a
        // failed comparison prints both sides.
        std::function<juce::String (Rig&)> read;
    };

    // Built once and kept in a fixed order. The vectors from fieldsNow follow that order, which is
    // why one index finds both a value and the name to report for it.
    const std::vector<Field>& fields()
    {
        static const std::vector<Field> list {
            { "Mode", [] (Rig& r) { return juce::String (r.model.parameters.mode->getIndex()); } },
            { "Arp", [] (Rig& r) { return juce::String (r.model.parameters.arp->get() ? 1 : 0); } },
            { "TempoMultiplier", [] (Rig& r) { return juce::String (r.model.parameters.tempoMultiplier->getIndex()); } },
            { "GlobalTranspose", [] (Rig& r) { return juce::String (r.model.parameters.globalTranspose->get()); } },
            { "GlobalVelocity", [] (Rig& r) { return juce::String (r.model.parameters.globalVelocity->get()); } },
            { "sequence", [] (Rig& r) { return sequenceText (r.pattern); } },
            { "name", [] (Rig& r) { return r.preset.getName(); } },
            { "file", [] (Rig& r) { return r.preset.getCurrentFile(); } },
            { "modified", [] (Rig& r) { return juce::String (r.preset.isModified() ? 1 : 0); } },
            { "category", [] (Rig& r) { return r.preset.getHeader().category; } },
        };
        return list;
    }

    std::vector<juce::String> fieldsNow (Rig& rig)
    {
        std::vector<juce::String> values;
        for (const auto& field : fields())
            values.push_back (field.read (rig));
        return values;
    }

    /** Every field away from its default and from what the actions set, as the host or a
        control that takes no entry of its own would leave it. */
    void setEveryField (Rig& rig, const juce::String& category)
    {
        auto& p = rig.model.parameters;
        p.mode.set ((int) shapeHoldMode);
        p.arp.set (true);
        p.tempoMultiplier.set (2);
        p.globalTranspose.set (3);
        p.globalVelocity.set (100);
        {
            // The write ends with these braces, before patternReplaced announces the new pattern,
            // so whatever reacts to it does not meet a lock still held here.
            const SequenceStateChannel::ScopedWrite writing (rig.model.channel.getWriterLock());
            auto& pattern = rig.pattern;
            pattern.timeSigIdx = 1;
            pattern.noOfBarsIdx = 2;
            pattern.randomiserType = category;
            pattern.globalGate = 70;
            pattern.globalSwing = 20;
            pattern.steps[6].shapeValue = 5;
            pattern.steps[6].applyShapeDefaults();
            pattern.setDynamics (10);
        }
        rig.state.patternReplaced();
        // The header is changed on a copy and set back as a whole. Its category, Lead, differs
        // from the Bass in the written files and from the Pad used by the actions, so a value
        // restored from the wrong place shows up.
        auto header = rig.preset.getHeader();
        header.category = "Lead";
        rig.preset.getInfo().setHeader (header);
        rig.preset.setModified (true);
    }

    void runAction (VarnPresetSelComp& browser, const juce::String& text)
    {
        const auto* entry = findEntry (browser.getActionsMenu(), text);
        ASSERT_NE (entry, nullptr) << text;
        ASSERT_TRUE (entry->action != nullptr) << text;
        entry->action();
    }
}

// Each action runs on its own rig with its own temporary folders and undo history. The values are
// read three times after the start: after the action, after a single undo and after a single redo.
TEST (ActionUndo, oneEntryHoldsEverythingAnActionSets)
{
    struct Action
    {
        const char* label;
        const char* category;   // the dice roll by the pattern's category
        std::function<void (Rig&, VarnPresetSelComp&)> run;
    };
    const Action actions[] = {
        { "INIT PRESET", "Pad", [] (Rig&, VarnPresetSelComp& b) { runAction (b, VarnPresetSelComp::initText); } },
        { "dice roll from a factory preset", "Pad", [] (Rig& r, VarnPresetSelComp&)
          {
              // A roll is requested by raising the counter and carried out when the shared timer
              // ticks. Both dice rows do the same here; the category that setEveryField puts into
              // the pattern decides which kind of roll it is.
              ++r.state.diceRollCounter;
              TestHelpers::tickSharedTimer();
          } },
        { "dice roll of a new pattern", VarnPresetSelComp::plainRollCategory, [] (Rig& r, VarnPresetSelComp&)
          {
              ++r.state.diceRollCounter;
              TestHelpers::tickSharedTimer();
          } },
        { "CLEAR ALL", "Pad", [] (Rig& r, VarnPresetSelComp&)
          {
              ClearButton clear (r.state);
              // The sequence tab is marked as shown before the press, since this row is about
              // clearing the whole pattern and not one step.
              r.model.sequenceTabShown.exchange (true);
              clear.mouseDown (clickOn (clear));
          } },
    };

    for (const auto& action : actions)
    {
        SCOPED_TRACE (action.label);
        Rig rig;
        // The gates of the three files, 60, 80 and 40, differ from one another and from the 70 set
        // later, so the sequence text tells which pattern came back. The files must exist before
        // openScanned makes its first scan.
        writePreset (rig.factory.getChildFile ("Pad").getChildFile (presetFile ("P1")), "P1", true, "0", "1.0.0", 60);
        writePreset (rig.factory.getChildFile ("Pad").getChildFile (presetFile ("P2")), "P2", true, "1", "1.0.0", 80);
        const auto work = rig.user.getChildFile (presetFile ("Work"));
        writePreset (work, "Work", false, {}, "1.0.0", 40);
        auto& b = rig.openScanned();
        StepsHolder grid (rig.state);   // rolls the new patterns

        rig.choose ("Work");
        rig.state.recordEdit();   // the entry the main panel takes for a load
        // Comes after the entry for the load and takes none of its own. Undo must therefore return
        // to these values and not to the loaded preset, which an entry recorded too early would
        // bring back.
        setEveryField (rig, action.category);
        const auto before = fieldsNow (rig);

        // A fixed seed makes the dice rolls repeat from run to run.
        rig.state.random.setSeed (11);
        action.run (rig, b);
        rig.state.recordEdit();   // as the main panel asks for one after a replaced pattern
        const auto after = fieldsNow (rig);
        // Guards the checks below: had the action changed nothing, an undo that did nothing would
        // pass as well.
        ASSERT_NE (before, after);

        // One call has to be enough. If the action had been split over two entries, some fields
        // would still hold the action's values after this step.
        ASSERT_TRUE (rig.state.undo());
        auto now = fieldsNow (rig);
        for (size_t i = 0; i < now.size(); ++i)
            EXPECT_EQ (now[i], before[i]) << "undo: " << fields()[i].name;

        ASSERT_TRUE (rig.state.redo());
        now = fieldsNow (rig);
        for (size_t i = 0; i < now.size(); ++i)
            EXPECT_EQ (now[i], after[i]) << "redo: " << fields()[i].name;
    }
}
