// Undo and redo across a preset load bring back the preset the restored pattern belongs to:
// its name, its file and whether it differs from that file, so that the name shown and the
// file SAVE writes go with the steps on screen.
#include "BrowserRig.h"

using namespace BrowserTest;

namespace
{
    /** Runs the action of the actions-menu entry with this text. */
    void runAction (VarnPresetSelComp& browser, const juce::String& text)
    {
        const auto* entry = findEntry (browser.getActionsMenu(), text);
        // A fatal assertion returns from this helper alone, so the caller runs on after a missing
        // entry. The two checks come first because the action is called through the entry pointer
        // and an empty std::function throws when called.
        ASSERT_NE (entry, nullptr) << text;
        ASSERT_TRUE (entry->action != nullptr) << text;
        entry->action();
    }

    /** The text the drop-down paints, once the browser has followed the preset's change. */
    juce::String shownName (Rig& rig)
    {
        // The order matters: the tick sets off the rescan and the wait lets it finish, so the text
        // is read only once the listing has settled. The wait is an EXPECT because a fatal
        // assertion can't be used in a function that returns a value.
        TestHelpers::tickSharedTimer();   // the change watcher asks for a rescan
        EXPECT_TRUE (rig.waitForIdle());
        return PresetMenu::displayText (rig.browser->getPresetMenu().getText());
    }
}

// Each case builds a history of three entries: "hidden" as loaded, "hidden" with work on it, then
// the other preset. It goes back to the work, saves it, goes forward and back again, and checks
// name, file and modified mark at each stop.
TEST (PresetUndo, undoAndRedoAcrossALoadBringBackThePresetOfThePattern)
{
    // With roll the work comes from the dice, otherwise from a gate set by hand. With init the
    // pattern is replaced by INIT PRESET, otherwise by choosing Tilde.
    struct Case { const char* label; bool roll; bool init; };
    const Case cases[] = {
        { "a roll, then another preset chosen", true, false },
        { "an edit, then another preset chosen", false, false },
        { "an edit, then INIT PRESET", false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Rig rig;
        writePreset (rig.factory.getChildFile ("Pad").getChildFile (presetFile ("P1")), "P1", true, "0", "1.0.0", 60);
        const auto hidden = rig.user.getChildFile (presetFile ("hidden"));
        const auto tilde = rig.user.getChildFile (presetFile ("Tilde"));
        writePreset (hidden, "hidden", false, {}, "1.0.0", 10);
        writePreset (tilde, "Tilde", false, {}, "1.0.0", 20);
        // Kept to show later that SAVE after the undo wrote to the file of "hidden" and left the
        // last loaded preset's file alone.
        const auto tildeBefore = tilde.loadFileAsString();
        auto& b = rig.openScanned();

        // Every replaced or edited pattern becomes an entry, as the main panel takes them.
        rig.choose ("hidden");
        rig.state.recordEdit();
        if (c.roll)
        {
            rig.pattern.randomiserType = "Pad";
            b.rollDice();
        }
        else
        {
            rig.pattern.globalGate = 33;
            // The gate is written straight into the pattern, so the test raises the modified flag
            // itself, and does so before recordEdit takes the step.
            rig.preset.setModified (true);
        }
        rig.state.recordEdit();
        ASSERT_EQ (rig.preset.getName(), "hidden");
        ASSERT_TRUE (rig.preset.isModified());
        // Read back instead of written as a constant, because only the edited cases have a gate
        // known beforehand (33); a roll sets its own.
        const int workGate = rig.pattern.globalGate;

        if (c.init)
            runAction (b, VarnPresetSelComp::initText);
        else
            rig.choose ("Tilde");
        rig.state.recordEdit();
        // Without this, a load that failed to change the preset would let the checks for "hidden"
        // after the undo pass for nothing.
        ASSERT_NE (rig.preset.getName(), "hidden");

        ASSERT_TRUE (rig.state.undo());
        EXPECT_EQ (rig.pattern.globalGate, workGate);
        EXPECT_EQ (rig.preset.getName(), "hidden");
        EXPECT_EQ (rig.preset.getCurrentFile(), hidden.getFullPathName());
        EXPECT_TRUE (rig.preset.isModified());
        EXPECT_EQ (shownName (rig), "HIDDEN*");

        // The calls are counted from here, so only a chooser opened by this save can make the
        // comparison fail.
        const int choosers = rig.chooserCalls;
        b.savePreset();
        EXPECT_EQ (rig.chooserCalls, choosers) << "saved without a question";
        EXPECT_EQ (gateIn (hidden), workGate);
        // This fails if undo brings back the name and pattern but leaves the current file at
        // Tilde, since the save would then land there.
        EXPECT_EQ (tilde.loadFileAsString(), tildeBefore);
        EXPECT_FALSE (rig.preset.isModified());

        // Redo goes back to the loaded preset as it was loaded: its file still holds it.
        ASSERT_TRUE (rig.state.redo());
        // INIT PRESET belongs to no file: its stored name is "Default", its path is empty, and
        // only the drop-down shows it as "INIT PRESET".
        EXPECT_EQ (rig.preset.getName(), c.init ? "Default" : "Tilde");
        EXPECT_EQ (rig.preset.getCurrentFile(), c.init ? juce::String() : tilde.getFullPathName());
        EXPECT_FALSE (rig.preset.isModified());
        EXPECT_EQ (shownName (rig), c.init ? "INIT PRESET" : "TILDE");

        // Undo once more: the work is what its file holds since the save.
        ASSERT_TRUE (rig.state.undo());
        // The same entry was modified at the first undo and is not now. In the edited cases the
        // file held gate 10 then and holds 33 since the save, so the mark has to follow the file
        // and can't be a flag frozen with the entry.
        EXPECT_EQ (rig.preset.getName(), "hidden");
        EXPECT_FALSE (rig.preset.isModified());
        EXPECT_EQ (shownName (rig), "HIDDEN");
    }
}

// Within one preset, undo and redo bring back the pattern; the name carries "*" exactly
// while what is shown differs from the file: from the file as loaded, or as saved since.
TEST (PresetUndo, theModifiedMarkFollowsThePatternShown)
{
    Rig rig;
    const auto mine = rig.user.getChildFile (presetFile ("Mine"));
    writePreset (mine, "Mine", false, {}, "1.0.0", 10);
    auto& b = rig.openScanned();
    rig.choose ("Mine");
    rig.state.recordEdit();

    // One call makes one undo step: the pattern and its flag are changed first, then recorded
    // together.
    auto edit = [&] (int gate)
    {
        rig.pattern.globalGate = gate;
        rig.preset.setModified (true);
        rig.state.recordEdit();
    };
    // The gate and modified mark are those expected once the action is done; for an edit, the gate
    // is also the value to set.
    struct Step { const char* action; int gate; bool modified; };
    // The file starts at gate 10, so the second undo reaches an unmodified pattern. The save at 70
    // moves that reference: 80 is still modified, 70 is now clean, and 10, the pattern first
    // loaded, counts as modified because the file no longer holds it.
    const Step script[] = {
        { "edit", 70, true },  { "edit", 80, true },  { "undo", 70, true },  { "undo", 10, false },
        { "redo", 70, true },  { "save", 70, false }, { "redo", 80, true },  { "undo", 70, false },
        { "undo", 10, true },  { "redo", 70, false },
    };
    for (const auto& step : script)
    {
        // Made a juce::String so that the comparisons below look at the text; comparing two const
        // char pointers would compare addresses.
        const juce::String action (step.action);
        SCOPED_TRACE (action + " to gate " + juce::String (step.gate));
        if (action == "edit")
            edit (step.gate);
        else if (action == "save")
            b.savePreset();
        else
            ASSERT_TRUE (action == "undo" ? rig.state.undo() : rig.state.redo());

        EXPECT_EQ (rig.pattern.globalGate, step.gate);
        EXPECT_EQ (rig.preset.getName(), "Mine");
        EXPECT_EQ (rig.preset.isModified(), step.modified);
        EXPECT_EQ (shownName (rig), step.modified ? "MINE*" : "MINE");
    }
    // Only the one save wrote to the file: the later steps to 80 and 10 left it at 70.
    EXPECT_EQ (gateIn (mine), 70);
}

// An entry holds all a preset load sets: the file's attributes, its header's category and the
// pattern. Undo across a load brings back every one of them with the earlier preset, redo the
// loaded ones, and SAVE writes the earlier preset's own values into its file.
TEST (PresetUndo, everyFieldALoadSetsComesBackAcrossTheLoad)
{
    using Xml = juce::XmlElement;
    auto sequenceOf = [] (const Xml& file) { return file.getChildByName (VarnelPreset::sequenceKey); };
    auto treeAttribute = [] (const char* key)
    {
        // The key is captured by value because the returned function is called long after this one
        // has ended. The same holds for the copies taken in sequenceAttribute.
        return [key] (const Xml& file) { return file.getStringAttribute (key); };
    };
    auto sequenceAttribute = [&] (const char* key)
    {
        return [=] (const Xml& file) { return sequenceOf (file)->getStringAttribute (key); };
    };

    // One value a load sets, with three ways to reach it: set gives it Alpha's or Bravo's value,
    // shown reads the live one, saved reads it from a preset file. Both readers must give the same
    // text for the same value, as they are compared directly; hence Arp reads as 1 or 0.
    struct Field
    {
        const char* name;
        std::function<void (Rig&, bool bravo)> set;
        std::function<juce::String (Rig&)> shown;
        std::function<juce::String (const Xml&)> saved;
    };
    // Each row needs different values for the two presets, such as transpose -3 for Alpha and 5
    // for Bravo, or the check before the undo stops the test.
    const Field fields[] = {
        { "Arp", [] (Rig& r, bool b) { r.model.parameters.arp.set (b); },
          [] (Rig& r) { return juce::String (r.model.parameters.arp->get() ? 1 : 0); }, treeAttribute ("Arp") },
        { "TempoMultiplier", [] (Rig& r, bool b) { r.model.parameters.tempoMultiplier.set (b ? 2 : 1); },
          [] (Rig& r) { return juce::String (r.model.parameters.tempoMultiplier->getIndex()); }, treeAttribute ("TempoMultiplier") },
        { "GlobalTranspose", [] (Rig& r, bool b) { r.model.parameters.globalTranspose.set (b ? 5 : -3); },
          [] (Rig& r) { return juce::String (r.model.parameters.globalTranspose->get()); }, treeAttribute ("GlobalTranspose") },
        { "GlobalVelocity", [] (Rig& r, bool b) { r.model.parameters.globalVelocity.set (b ? 90 : 60); },
          [] (Rig& r) { return juce::String (r.model.parameters.globalVelocity->get()); }, treeAttribute ("GlobalVelocity") },
        { "category", [] (Rig& r, bool b)
          {
              // The header is changed as a copy and set back whole, so its other values stay as
              // they are.
              auto header = r.preset.getHeader();
              header.category = b ? "Bass" : "Synth";
              r.preset.getInfo().setHeader (header);
          },
          [] (Rig& r) { return r.preset.getHeader().category; },
          [] (const Xml& file) { return file.getChildByName (Texts::headerChild)->getStringAttribute (Texts::categoryKey); } },
        { "noOfBarsIdx", [] (Rig& r, bool b) { r.pattern.noOfBarsIdx = b ? 0 : 1; },
          [] (Rig& r) { return juce::String (r.pattern.noOfBarsIdx); }, sequenceAttribute ("noOfBarsIdx") },
        { "timeSigIdx", [] (Rig& r, bool b) { r.pattern.timeSigIdx = b ? 4 : 0; },
          [] (Rig& r) { return juce::String (r.pattern.timeSigIdx); }, sequenceAttribute ("timeSigIdx") },
        { "randomiserType", [] (Rig& r, bool b) { r.pattern.randomiserType = b ? "Bass" : "Synth"; },
          [] (Rig& r) { return r.pattern.randomiserType; }, sequenceAttribute ("randomiserType") },
        { "globalGate", [] (Rig& r, bool b) { r.pattern.globalGate = b ? 70 : 40; },
          [] (Rig& r) { return juce::String (r.pattern.globalGate); }, sequenceAttribute ("globalGate") },
        { "globalSwing", [] (Rig& r, bool b) { r.pattern.globalSwing = b ? 30 : 10; },
          [] (Rig& r) { return juce::String (r.pattern.globalSwing); }, sequenceAttribute ("globalSwing") },
        { "dynamics", [] (Rig& r, bool b) { r.pattern.dynamics = b ? -5 : 5; },
          [] (Rig& r) { return juce::String (r.pattern.dynamics); }, sequenceAttribute ("dynamics") },
        { "steps", [] (Rig& r, bool b) { r.pattern.steps[9].shapeValue = b ? 6 : 0; },
          [] (Rig& r) { return juce::String (r.pattern.steps[9].shapeValue); },
          [&] (const Xml& file)
          {
              auto* steps = sequenceOf (file)->getChildByName ("stepVec");
              // The child's position stands for the step's index, so element 9 must be the step
              // that set and shown reach as steps[9].
              return steps->getChildElement (9)->getStringAttribute ("shapeValue");
          } },
    };
    auto shownNow = [&] (Rig& r)
    {
        // The values stand in the order of the fields table, so one index serves both in the loops
        // below.
        std::vector<juce::String> values;
        for (const auto& field : fields)
            values.push_back (field.shown (r));
        return values;
    };

    Rig rig;
    const auto alpha = rig.user.getChildFile (presetFile ("Alpha"));
    const auto bravo = rig.user.getChildFile (presetFile ("Bravo"));
    for (const bool isBravo : { false, true })
    {
        for (const auto& field : fields)
            field.set (rig, isBravo);
        // Both files are written by the program's own save, after every field has been set for
        // that preset.
        ASSERT_TRUE (rig.preset.saveAs (isBravo ? bravo : alpha));
    }
    auto& b = rig.openScanned();

    rig.choose ("Alpha");
    rig.state.recordEdit();
    // The value 3 is neither Alpha's 0 nor Bravo's 6, so an undo that merely loaded Alpha's file
    // again would be caught.
    rig.pattern.steps[9].shapeValue = 3;   // a click on an empty cell
    rig.preset.setModified (true);
    rig.state.recordEdit();
    const auto work = shownNow (rig);

    rig.choose ("Bravo");
    rig.state.recordEdit();
    const auto loaded = shownNow (rig);
    for (size_t i = 0; i < std::size (fields); ++i)
        ASSERT_NE (work[i], loaded[i]) << fields[i].name << " tells the two presets apart";

    ASSERT_TRUE (rig.state.undo());
    EXPECT_EQ (shownName (rig), "ALPHA*");
    // Read after shownName has let the rescan finish, so a listing that disturbed the restored
    // values would show up here too.
    auto now = shownNow (rig);
    for (size_t i = 0; i < std::size (fields); ++i)
        EXPECT_EQ (now[i], work[i]) << "undo: " << fields[i].name;

    ASSERT_TRUE (rig.state.redo());
    EXPECT_EQ (shownName (rig), "BRAVO");
    now = shownNow (rig);
    for (size_t i = 0; i < std::size (fields); ++i)
        EXPECT_EQ (now[i], loaded[i]) << "redo: " << fields[i].name;

    // Back to Alpha with its work, so that the save below has Bravo's values to get wrong if any
    // field had stayed behind.
    ASSERT_TRUE (rig.state.undo());
    const auto bravoBefore = bravo.loadFileAsString();
    b.savePreset();
    EXPECT_FALSE (rig.preset.isModified());
    EXPECT_EQ (bravo.loadFileAsString(), bravoBefore);
    // Parsed afresh from disk, so the comparison is with what SAVE really wrote; for the steps row
    // that is 3, not the 0 Alpha was first saved with.
    const auto saved = juce::XmlDocument::parse (alpha);
    ASSERT_NE (saved, nullptr);
    for (size_t i = 0; i < std::size (fields); ++i)
        EXPECT_EQ (fields[i].saved (*saved), work[i]) << "saved: " << fields[i].name;
}
