// The sampler page, its knobs and its waveform view: press regions, tab clicks,
// knob texts and angles, line opacity, the folder list, choosers, drops, the
// missing-sample question and the exchange of values with the engine.
#include "WindowTestRig.h"
#include "editor/soundpage/SamplerMainGUI.h"

namespace
{
/** A page of the rig's sampler at its design size (179 x 192). */
struct PageRig : EditorRig
{
    // Refers into the base rig's processor, which is built before this member and destroyed after
    // it.
    SamplerEngine& engine = processor.sampler.getEngine();
    std::unique_ptr<SamplerMainGUI> page;

    // Kept apart from construction so that a test can first set the pattern, theme, sample or
    // hooks that the page is to find when it is built.
    void build (int width = 179, int height = 192)
    {
        page = std::make_unique<SamplerMainGUI> (processor.sampler, state);
        page->setSize (width, height);
        TestHelpers::runMessageLoop (20); // the knobs' posted notifications
    }

    // Hands a single press straight to the page in its own coordinates, past JUCE's hit testing.
    // No release follows.
    void click (float x, float y)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const juce::Point<float> at (x, y);
        page->mouseDown (juce::MouseEvent (source, at, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, page.get(), page.get(),
                                           juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false));
    }
};

/** A folder of sample files (and things that are not samples), named as given. */
juce::File sampleFolder (const juce::StringArray& names)
{
    // One sine file is written and then copied under each sample name, so the copies differ only
    // in name.
    const auto sine = TestHelpers::writeSineWav (4800);
    const auto folder = TestHelpers::makeTempFolder ("samples");
    for (const auto& name : names)
    {
        // The ending of the name decides what is made: "sub.wav/" becomes a directory called
        // "sub.wav", which shows whether a folder with a sample's extension is kept out of a list.
        if (name.endsWith ("/"))
            folder.getChildFile (name.dropLastCharacters (1)).createDirectory();
        else if (name.endsWithIgnoreCase (".txt"))
            folder.getChildFile (name).replaceWithText ("not a sample");
        else
            sine.copyFileTo (folder.getChildFile (name));
    }
    return folder;
}

/** Restores a replaced page hook after the test. */
template <typename Hook>
struct Replaced
{
    // Copies the hook's value before overwriting it. A replacement that captures locals by
    // reference needs them declared before this object, so that the hook is restored before they
    // go.
    Replaced (Hook& hookToUse, Hook replacement) : hook (hookToUse), saved (hookToUse) { hook = std::move (replacement); }
    ~Replaced() { hook = saved; }
    Hook& hook;
    Hook saved;
};
}

TEST (SamplerPage, PressRegionsAreMeasuredInWidthUnitsWithOpenBorders)
{
    using R = SamplerMainGUI::Region;
    // Positions are divided by width / 179 before the regions are compared: at width 358 the press
    // (220, 90) becomes (110, 45), the open icon. Borders belong to no region, so x 94.9 is the
    // sequence tab, 95 nothing and 95.1 the shape tab. A width of 0 gives none.
    struct Case { float x, y, width; R expected; };
    const Case cases[] = {
        { 50, 20, 179, R::sequenceTab },  { 11.5f, 11.5f, 179, R::sequenceTab }, { 11, 20, 179, R::none },
        { 95, 20, 179, R::none },         { 94.9f, 30.9f, 179, R::sequenceTab }, { 95.1f, 20, 179, R::shapeTab },
        { 144.9f, 20, 179, R::shapeTab }, { 145, 20, 179, R::none },             { 50, 31, 179, R::none },
        { 110, 45, 179, R::openIcon },    { 106, 45, 179, R::none },             { 115.9f, 48.9f, 179, R::openIcon },
        { 137, 45, 179, R::previousIcon }, { 141, 45, 179, R::none },            { 155, 45, 179, R::nextIcon },
        { 155, 49, 179, R::none },        { 170, 100, 179, R::none },
        // Twice as wide: both axes in units of width / 179, whatever the height.
        { 100, 40, 358, R::sequenceTab }, { 220, 90, 358, R::openIcon },         { 310, 90, 358, R::nextIcon },
        { 50, 20, 0, R::none },
    };
    for (const auto& c : cases)
        EXPECT_EQ (SamplerMainGUI::regionAt ({ c.x, c.y }, c.width), c.expected) << c.x << ", " << c.y << " in " << c.width;
}

TEST (SamplerPage, TabClicksChooseThePageAndTheStep)
{
    PageRig rig;
    // The three values start out different from what the first click should leave, so each check
    // sees a real change.
    rig.pattern.pageSelector = 1;
    rig.pattern.selectedStep = 3;
    rig.model.sequenceTabShown = false;
    rig.build();

    rig.click (50, 20);
    EXPECT_EQ (rig.pattern.pageSelector, 0);
    EXPECT_EQ (rig.pattern.selectedStep, -1);
    EXPECT_TRUE (rig.model.sequenceTabShown.load());

    // The step tab with no step playing and every step empty changes nothing.
    rig.pattern.pageSelector = 1;
    // Clears the hits of every step; together with the current step of -1 below, the step tab has
    // nothing to choose.
    for (auto& step : rig.pattern.steps)
        step.shapeValue = 0;
    rig.model.currentStep = -1;
    rig.click (100, 20);
    EXPECT_EQ (rig.pattern.pageSelector, 1);
    EXPECT_EQ (rig.pattern.selectedStep, -1);

    // The first step with hits ...
    rig.pattern.steps[4].shapeValue = 2;
    // A second step with hits shows that the lowest index wins: 4 is chosen, not 9.
    rig.pattern.steps[9].shapeValue = 1;
    rig.click (100, 20);
    EXPECT_EQ (rig.pattern.pageSelector, 0);
    EXPECT_EQ (rig.pattern.selectedStep, 4);
    EXPECT_FALSE (rig.model.sequenceTabShown.load());

    // ... or the step playing now.
    rig.pattern.pageSelector = 1;
    // Step 4 is still the first with hits, so ending up at 9 shows that the playing step goes
    // before that search.
    rig.model.currentStep = 9;
    rig.click (100, 20);
    EXPECT_EQ (rig.pattern.selectedStep, 9);

    // A border press does nothing at all.
    rig.pattern.pageSelector = 1;
    // An x of 95 is the border shared by the two tabs.
    rig.click (95, 20);
    EXPECT_EQ (rig.pattern.pageSelector, 1);
}

TEST (SamplerKnob, TextsAnglesAndDefaultsFollowTheRole)
{
    EditorRig rig;
    auto& engine = rig.processor.sampler.getEngine();
    // The proportion is the value's place in its range in percent: gain -9 lies 15 of 30 dB above
    // the minimum, so 50, and decay 1.5 of 2 gives 75. The role picks unit and decimals; "volume"
    // has no text, though its pointer still moves.
    struct Case { const char* role; double minimum, maximum, interval, defaultValue, value; const char* text; double proportion; };
    const Case cases[] = {
        { "gain", -24, 6, 0.1, 0, -24, "-24.0 dB", 0 },
        { "gain", -24, 6, 0.1, 0, 6, "6.0 dB", 100 },
        { "gain", -24, 6, 0.1, 0, -9, "-9.0 dB", 50 },
        { "transpose", -24, 24, 1, 0, 24, "24 st", 100 },
        { "transpose", -24, 24, 1, 0, 0, "0 st", 50 },
        { "attack", 0, 2, 0.01, 0.01, 0.01, "0.01 s", 0.5 },
        { "decay", 0, 2, 0.01, 0.09, 1.5, "1.50 s", 75 },
        { "volume", 0, 2, 0.01, 0.09, 1.0, "", 50 },
    };
    for (const auto& c : cases)
    {
        SamplerSlider knob (c.role, engine, c.minimum, c.maximum, c.interval, c.defaultValue, rig.state);
        knob.setSize (34, 37);
        knob.setValue (c.value, juce::sendNotificationSync);
        EXPECT_EQ (knob.getValueLabel().getText(), juce::String (c.text)) << c.role << " " << c.value;
        EXPECT_NEAR (knob.getPointerProportion(), c.proportion, 1e-9) << c.role << " " << c.value;
        EXPECT_DOUBLE_EQ (knob.getDoubleClickReturnValue(), c.defaultValue);
        EXPECT_TRUE (knob.isDoubleClickReturnEnabled());
        EXPECT_EQ (knob.getMouseDragSensitivity(), 200);
        EXPECT_DOUBLE_EQ (knob.getVelocitySensitivity(), 10.0);
        // Plain drags are linear. Because the mode is swappable, holding a modifier key while
        // dragging changes to the velocity mode, where the sensitivity of 10 applies.
        EXPECT_FALSE (knob.getVelocityBasedMode());
        EXPECT_TRUE (knob.getVelocityModeIsSwappable());
        // The knob shows its value in its own label, so the slider's built-in text box is turned
        // off.
        EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
        // The value box's whole width, wider than the knob: the longest values need it.
        EXPECT_EQ (knob.getValueLabel().getBounds(), juce::Rectangle<int> (0, 25, 34, 12));
    }

    // The pointer sweeps from 0.7 to 5.55 radians.
    EXPECT_DOUBLE_EQ (SamplerSlider::pointerAngle (0), 0.7);
    EXPECT_DOUBLE_EQ (SamplerSlider::pointerAngle (100), 5.55);
    EXPECT_DOUBLE_EQ (SamplerSlider::pointerAngle (50), 0.7 + 4.85 / 2);
}

TEST (SamplerKnob, StartsFromTheEngineAndColoursItsValueByThemeAndDrag)
{
    EditorRig rig;
    auto& engine = rig.processor.sampler.getEngine();
    // Set before the knobs exist: they take their first value from the engine, not from the
    // default of 0 passed to them.
    engine.setGainDb (-12.0f);
    engine.setTranspose (7);
    SamplerSlider gain ("gain", engine, -24, 6, 0.1, 0, rig.state);
    SamplerSlider transpose ("transpose", engine, -24, 24, 1, 0, rig.state);
    EXPECT_EQ (gain.getValueLabel().getText(), "-12.0 dB");
    // (-12 + 24) / 30 is 0.4 of the range, hence 40.
    EXPECT_NEAR (gain.getPointerProportion(), 40.0, 1e-9);
    EXPECT_EQ (transpose.getValueLabel().getText(), "7 st");

    // Colours are written as alpha, red, green, blue. The resting label is partly transparent in
    // themes 1 and 3.
    struct Case { int theme; bool dragging; juce::uint32 label, box; };
    const Case cases[] = {
        { 1, false, 0xccfdff93, 0xff2b5272 }, { 1, true, 0xff2c5474, 0xff82c4fa },
        { 2, false, 0xfffdff93, 0xff535b77 }, { 2, true, 0xff252831, 0xff8b92ae },
        { 3, false, 0x80fdff93, 0xff54240d }, { 3, true, 0xff54240d, 0xffff9e6a },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (SamplerSlider::labelColour (c.theme, c.dragging), juce::Colour (c.label));
        EXPECT_EQ (SamplerSlider::valueBoxColour (c.theme, c.dragging), juce::Colour (c.box));
        // The theme has to be in place before the drag call, because the label's colour is looked
        // up at that moment.
        rig.state.theme = c.theme;
        if (c.dragging)
            gain.startedDragging();
        else
            gain.stoppedDragging();
        EXPECT_EQ (gain.getValueLabel().getTextColour(), juce::Colour (c.label)) << c.theme << " " << c.dragging;
    }
    // A theme without a ring colour gives an empty result, which tests as false.
    EXPECT_FALSE (SamplerSlider::ringColour (4));
    EXPECT_EQ (SamplerSlider::ringColour (3), juce::Colour (0xffff9e6a));

    // A theme change alone leaves the label's colour until the next drag start or end.
    gain.stoppedDragging();
    rig.state.theme = 1;
    gain.repaint();
    EXPECT_EQ (gain.getValueLabel().getTextColour(), juce::Colour (0x80fdff93));
}

TEST (SamplerKnob, AHundredPixelDragUpMovesTheGainHalfItsRange)
{
    EditorRig rig;
    auto& engine = rig.processor.sampler.getEngine();
    // Starts at the bottom of the range before the knob is built, so the whole movement comes from
    // the drag.
    engine.setGainDb (-24.0f);
    SamplerSlider gain ("gain", engine, -24, 6, 0.1, 0, rig.state);
    gain.setSize (28, 37);
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto event = [&] (juce::Point<float> at)
    {
        // The press position stays at (14, 18) in each event while only the current position
        // changes, as in a real drag.
        return juce::MouseEvent (source, at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &gain, &gain, juce::Time::getCurrentTime(), { 14.0f, 18.0f }, juce::Time::getCurrentTime(), 1, false);
    };
    gain.mouseDown (event ({ 14.0f, 18.0f }));
    EXPECT_TRUE (gain.isDragging());
    // The pointer goes from y 18 to -82, which is 100 pixels up. At 200 pixels for the full 30 dB
    // that adds 15, so -24 becomes -9.
    gain.mouseDrag (event ({ 14.0f, -82.0f }));
    gain.mouseUp (event ({ 14.0f, -82.0f }));
    EXPECT_NEAR (gain.getValue(), -9.0, 1e-6);
    EXPECT_FALSE (gain.isDragging());
}

TEST (SampleWaveformView, VoiceLinesTakeTheirOpacityFromTheEnvelope)
{
    struct Case { float level; int alpha; };
    // The level is held between 0 and 1, multiplied by 255 and rounded: 0.5 gives 127.5 and so
    // 128, 0.002 gives 0.51 and so 1, 0.001 gives 0.255 and so 0. NaN must come out as 0, while
    // infinity counts as full.
    const Case cases[] = {
        { 0.5f, 128 }, { 1.3f, 255 }, { 1.0f, 255 }, { 0.0f, 0 }, { -0.2f, 0 },
        { 0.001f, 0 }, { 0.002f, 1 }, { 0.999f, 255 }, { 0.25f, 64 },
        { std::numeric_limits<float>::quiet_NaN(), 0 }, { std::numeric_limits<float>::infinity(), 255 },
    };
    for (const auto& c : cases)
        EXPECT_EQ ((int) SampleWaveform::voiceLineAlpha (c.level), c.alpha) << c.level;
}

TEST (SamplerPage, StepsThroughTheSampleFolderSortedByNameWithExtensionsIgnoringCase)
{
    PageRig rig;
    // The mixed-case extensions must be listed, while the text file and the directory "sub.wav"
    // must not.
    const auto folder = sampleFolder ({ "c.wav", "b.WAV", "a.wav", "notes.txt", "sub.wav/", "d.Wav" });
    rig.build();
    ASSERT_TRUE (rig.page->getFolderFiles().isEmpty());
    // With an empty list both calls must return without computing a position in it.
    rig.page->loadNextFile(); // nothing to step through yet
    rig.page->loadPreviousFile();

    // Loaded through the engine, not the page. The list, position and labels are checked without
    // running the message loop, so the page has to follow at once.
    rig.engine.loadSample (folder.getChildFile ("b.WAV"));
    juce::StringArray names;
    for (const auto& f : rig.page->getFolderFiles())
        names.add (f.getFileName());
    EXPECT_EQ (names.joinIntoString (","), "a.wav,b.WAV,c.wav,d.Wav");
    EXPECT_EQ (rig.page->getCurrentIndex(), 1);
    // The view shows the file's name in capitals.
    EXPECT_EQ (rig.page->getWaveform().getNameLabel().getText(), "B.WAV");
    EXPECT_FALSE (rig.page->getWaveform().getHintLabel().isVisible());
    EXPECT_TRUE (rig.page->getWaveform().isRefreshing());

    const auto current = [&] { return rig.engine.getCurrentFile().getFileName(); };
    rig.page->loadNextFile();
    EXPECT_EQ (current(), "c.wav");
    // From c.wav at position 2 these two steps go to d.Wav at 3 and then wrap round to a.wav at 0.
    // The previous step after that wraps the other way, back to 3.
    rig.page->loadNextFile();
    rig.page->loadNextFile();
    EXPECT_EQ (current(), "a.wav");
    rig.page->loadPreviousFile();
    EXPECT_EQ (current(), "d.Wav");
    EXPECT_EQ (rig.page->getCurrentIndex(), 3);

    // A sample from the same folder leaves the list and the position as they were.
    rig.engine.loadSample (folder.getChildFile ("a.wav"));
    EXPECT_EQ (rig.page->getCurrentIndex(), 3);
    // The position is still 3, the last of four, so next wraps to a.wav, not on to b.WAV as it
    // would from the file just loaded.
    rig.page->loadNextFile();
    EXPECT_EQ (current(), "a.wav");

    // From another folder: the list becomes that folder's samples; a file the list does
    // not hold leaves no position, so previous goes to the last and next to the first.
    const auto other = sampleFolder ({ "y.wav", "x.wav" });
    // The content is a good wave file; only the extension makes it unreadable here.
    other.getChildFile ("y.wav").copyFileTo (other.getChildFile ("z.sample"));
    rig.engine.loadSample (other.getChildFile ("z.sample")); // no reader takes it: nothing changes
    EXPECT_EQ (rig.page->getFolderFiles().size(), 4);
    rig.engine.loadSample (other.getChildFile ("y.wav"));
    // Sorted, the new list is x.wav, y.wav, so the loaded y.wav is at position 1 and previous
    // leads to x.wav.
    EXPECT_EQ (rig.page->getCurrentIndex(), 1);
    rig.page->loadPreviousFile();
    EXPECT_EQ (current(), "x.wav");
}

TEST (SamplerPage, TheChooserAndDropsLoadOnlyExistingFiles)
{
    PageRig rig;
    const auto folder = sampleFolder ({ "one.wav", "two.wav", "inner/" });
    juce::File answer;
    int launches = 0;
    // The replacement answers at once instead of opening a dialog, so the result of a click can be
    // checked on the next line. It refers to answer and launches, which are therefore declared
    // first.
    Replaced<SamplerMainGUI::ChooserLauncher> chooser (SamplerMainGUI::chooserLauncher(),
        [&] (SamplerMainGUI&, std::function<void (const juce::File&)> done) { ++launches; done (answer); });
    rig.build();

    answer = folder.getChildFile ("one.wav");
    rig.click (110, 45);
    EXPECT_EQ (launches, 1);
    EXPECT_EQ (rig.page->getPressedIcon(), 1);
    EXPECT_EQ (rig.engine.getCurrentFile(), answer);
    // The icon goes dark by itself after a while; the loop waits up to two seconds for that.
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return rig.page->getPressedIcon() == 0; }, 2000));

    // Three answers that must leave the sample alone: an empty file, as from a cancelled dialog, a
    // directory, and a path where nothing exists.
    for (auto cancelled : { juce::File(), folder.getChildFile ("inner"), folder.getChildFile ("gone.wav") })
    {
        answer = cancelled;
        rig.page->openFileChooser();
        EXPECT_EQ (rig.engine.getCurrentFile().getFileName(), "one.wav");
    }

    rig.page->fileDragEnter ({}, 0, 0);
    EXPECT_TRUE (rig.page->getWaveform().hasDropHighlight());
    // The directory, the missing path and the relative name are passed over, and the first
    // existing file in the drop is loaded.
    rig.page->filesDropped ({ folder.getChildFile ("inner").getFullPathName(), folder.getChildFile ("gone.wav").getFullPathName(),
                              "relative.wav", folder.getChildFile ("two.wav").getFullPathName() },
                            0, 0);
    EXPECT_EQ (rig.engine.getCurrentFile().getFileName(), "two.wav");
    EXPECT_FALSE (rig.page->getWaveform().hasDropHighlight());
    rig.page->fileDragEnter ({}, 0, 0);
    rig.page->fileDragExit ({});
    EXPECT_FALSE (rig.page->getWaveform().hasDropHighlight());
}

TEST (SamplerPage, AGoneSampleAsksWhetherToChooseAnotherOrClear)
{
    for (bool chooseAnother : { true, false })
    {
        PageRig rig;
        const auto folder = sampleFolder ({ "broken.wav" });
        // Overwrites the sine with text under the same name, so the path exists but holds no
        // audio.
        folder.getChildFile ("broken.wav").replaceWithText ("this is no sample");
        // A gain away from the default shows later whether the engine was cleared.
        rig.engine.setGainDb (-6.0f);
        rig.engine.loadSample (folder.getChildFile ("broken.wav")); // no sound, the path is kept
        ASSERT_EQ (rig.engine.getSynthesiser().getNumSounds(), 0);
        // The file must be gone before the page is built, because that is when the question is
        // asked.
        folder.getChildFile ("broken.wav").deleteFile();

        juce::String asked;
        std::function<void (bool)> reply;
        int launches = 0;
        // Keeps the reply function instead of answering, so the test can choose the moment,
        // including one after the page's end.
        Replaced<SamplerMainGUI::MissingSampleQuestion> question (SamplerMainGUI::missingSampleQuestion(),
            [&] (juce::Component*, const juce::String& name, std::function<void (bool)> answer) { asked = name; reply = answer; });
        // Counts launches only and never calls back, so choosing another sample does not change
        // the engine here.
        Replaced<SamplerMainGUI::ChooserLauncher> chooser (SamplerMainGUI::chooserLauncher(),
            [&] (SamplerMainGUI&, std::function<void (const juce::File&)>) { ++launches; });

        rig.build();
        EXPECT_EQ (asked, "broken.wav");
        // Calling an empty std::function would throw, so the test stops here if no question came.
        ASSERT_TRUE (reply);
        reply (chooseAnother);
        TestHelpers::runMessageLoop (30);
        EXPECT_EQ (launches, chooseAnother ? 1 : 0);
        // Choosing another leaves the engine as it was at -6 dB; clearing takes the gain back to
        // its default of 0.
        EXPECT_EQ (rig.engine.getGainDb(), chooseAnother ? -6.0f : 0.0f);
        EXPECT_NEAR (rig.page->getGainKnob().getValue(), chooseAnother ? -6.0 : 0.0, 1e-6);

        // An answer that comes after the page went does nothing.
        rig.page.reset();
        rig.engine.setGainDb (-3.0f);
        // The same reply is used again after the page is deleted. If it still cleared the engine,
        // the gain would drop from -3 to 0.
        reply (false);
        EXPECT_EQ (rig.engine.getGainDb(), -3.0f);
    }
}

TEST (SamplerPage, KnobsAndEngineFollowEachOther)
{
    PageRig rig;
    rig.build();
    rig.engine.setGainDb (-6.0f);
    rig.engine.setTranspose (5);
    rig.engine.setDecay (0.2f);
    // The engine's changes reach the knobs through posted notifications, so the message loop has
    // to run first.
    TestHelpers::runMessageLoop (30);
    EXPECT_NEAR (rig.page->getGainKnob().getValue(), -6.0, 1e-6);
    EXPECT_NEAR (rig.page->getTransposeKnob().getValue(), 5.0, 1e-9);
    // The engine holds floats and the knob doubles, so 0.2 comes back slightly off; the tolerance
    // allows for that.
    EXPECT_NEAR (rig.page->getDecayKnob().getValue(), 0.2, 1e-6);
    EXPECT_EQ (rig.page->getTransposeKnob().getValueLabel().getText(), "5 st");

    rig.page->getAttackKnob().setValue (0.5, juce::sendNotificationSync);
    rig.page->getTransposeKnob().setValue (-3.0, juce::sendNotificationSync);
    rig.page->getGainKnob().setValue (2.5, juce::sendNotificationSync);
    TestHelpers::runMessageLoop (30);
    EXPECT_FLOAT_EQ (rig.engine.getAttack(), 0.5f);
    EXPECT_EQ (rig.engine.getTranspose(), -3);
    EXPECT_FLOAT_EQ (rig.engine.getGainDb(), 2.5f);

    // A reset brings every knob back.
    rig.engine.reset();
    TestHelpers::runMessageLoop (30);
    EXPECT_NEAR (rig.page->getGainKnob().getValue(), 0.0, 1e-9);
    EXPECT_NEAR (rig.page->getTransposeKnob().getValue(), 0.0, 1e-9);
    // After a reset the attack and decay are at their own defaults of 0.01 and 0.09, not at zero.
    EXPECT_NEAR (rig.page->getAttackKnob().getValue(), 0.01, 1e-6);
    EXPECT_NEAR (rig.page->getDecayKnob().getValue(), 0.09, 1e-6);
}

TEST (SamplerPage, ThemeChangesRecolourTheCaptionsAndTitles)
{
    PageRig rig;
    rig.state.theme = 2;
    rig.build();
    EXPECT_EQ (rig.page->getWaveformCaption().getTextColour(), juce::Colour (0xffb7c1eb));
    EXPECT_EQ (rig.page->getSequenceTitle().getTextColour(), juce::Colour (0xffd8dcee));
    rig.state.theme = 3;
    // A page that is already open picks up a new theme at the shared timer's next tick.
    TestHelpers::tickSharedTimer();
    EXPECT_EQ (rig.page->getWaveformCaption().getTextColour(), juce::Colour (0xffff9e6a));
    EXPECT_EQ (rig.page->getSequenceTitle().getTextColour(), juce::Colour (0xff2e1004));
    rig.state.theme = 1;
    TestHelpers::tickSharedTimer();
    EXPECT_EQ (rig.page->getWaveformCaption().getTextColour(), juce::Colour (0xff2c5474));
    EXPECT_EQ (rig.page->getSequenceTitle().getTextColour(), juce::Colour (0xff285478));
    // An unknown theme: the caption turns to transparent black, while the title keeps the colour
    // it had from theme 1.
    rig.state.theme = 7;
    TestHelpers::tickSharedTimer();
    EXPECT_EQ (rig.page->getWaveformCaption().getTextColour(), juce::Colour (0u));
    EXPECT_EQ (rig.page->getSequenceTitle().getTextColour(), juce::Colour (0xff285478));
}

TEST (SamplerPage, WithoutASampleTheViewShowsTheHintAndTheKnobsTheEngineValues)
{
    PageRig rig;
    // Twice the design size, so the press positions below are doubled as well.
    rig.build (358, 384);
    auto& view = rig.page->getWaveform();
    EXPECT_EQ (rig.engine.getSynthesiser().getNumSounds(), 0);
    EXPECT_TRUE (view.getHintLabel().isVisible());
    EXPECT_EQ (view.getHintLabel().getText(), SampleWaveform::hintText);
    EXPECT_TRUE (view.getNameLabel().getText().isEmpty());
    EXPECT_FALSE (view.isRefreshing());
    EXPECT_EQ (rig.page->getGainKnob().getValueLabel().getText(), "0.0 dB");
    EXPECT_EQ (rig.page->getDecayKnob().getValueLabel().getText(), "0.09 s");
    // Previous and next do nothing but light up (the page is twice its design size).
    rig.click (274, 90);
    EXPECT_EQ (rig.page->getPressedIcon(), 2);
    // With no sound loaded, the engine may name either its default sample file or no file at all.
    EXPECT_TRUE (rig.engine.getCurrentFile().getFileName() == SamplerEngine::getDefaultSampleFile().getFileName()
                 || rig.engine.getCurrentFile() == juce::File());

    // TINDRAL_SHOTS_DIR=folder writes the picture to look at.
    if (const auto folder = juce::SystemStats::getEnvironmentVariable ("TINDRAL_SHOTS_DIR", {}); folder.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (folder).getChildFile ("sampler-page-no-sample.png"));
        // The stream would otherwise append to an existing picture, so it goes back to the start
        // and cuts off the old content.
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (rig.page->createComponentSnapshot (rig.page->getLocalBounds()), out);
    }
}

TEST (SampleWaveformView, RepaintsOnlyWhileAVoiceLineMovesOrTheWaveformIsRead)
{
    // Counts the calls to paint and then draws as usual, so the view behaves as it does in the
    // page.
    struct Counting : SampleWaveform
    {
        using SampleWaveform::SampleWaveform;
        void paint (juce::Graphics& g) override { ++paints; SampleWaveform::paint (g); }
        int paints = 0;
    };

    EditorRig rig;
    auto& engine = rig.processor.sampler.getEngine();
    const auto sample = TestHelpers::writeSineWav (48000);
    engine.loadSample (sample);
    ASSERT_EQ (engine.getSynthesiser().getNumSounds(), 1);

    Counting view (engine, rig.state);
    view.setBounds (0, 0, 280, 124);
    // A component is painted only when it is visible and belongs to a desktop window, so without
    // this the count would stay at 0.
    view.addToDesktop (0);
    view.setVisible (true);
    view.setFile (sample);
    // Reading the file repaints the view as the waveform grows, so the count may start only after
    // it is fully loaded.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return view.getThumbnail().isFullyLoaded(); }, 5000));
    // Lets the last repaints from loading finish before the count is set to zero.
    TestHelpers::runMessageLoop (100);

    view.paints = 0;
    TestHelpers::runMessageLoop (300);
    // One late repaint is allowed; a view that repainted on a timer would have many in 300 ms.
    EXPECT_LE (view.paints, 1) << "an idle sampler: nothing to repaint";

    // A note moves a voice line: the view follows it.
    rig.processor.sampler.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // The note starts at the first sample of the first block. The buffer is cleared after that
    // block, so the note is held and not started again.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    for (int block = 0; block < 8; ++block)
    {
        engine.render (buffer, midi);
        midi.clear();
        // Each block is about 11 ms of sound, but the loop runs for 40 ms so the view has time to
        // see the voice's new position. Eight rounds give some 320 ms for at least three repaints.
        TestHelpers::runMessageLoop (40);
    }
    EXPECT_GE (view.paints, 3);
    view.removeFromDesktop();
}

TEST (SamplerPage, AFileWithoutPlayableAudioIsRefusedAndTheCurrentSampleStays)
{
    PageRig rig;
    // The leading letters fix the sorted order, which places the three bad files between the two
    // good ones for the arrow steps at the end.
    const auto folder = sampleFolder ({ "a good.wav", "b random.wav", "c text.wav", "d empty.wav", "e good.wav" });
    {
        juce::MemoryBlock bytes (48000);
        // The fixed seed gives the same bytes on each run, so the result does not depend on
        // chance.
        juce::Random (7).fillBitsRandomly (bytes.getData(), bytes.getSize());
        folder.getChildFile ("b random.wav").replaceWithData (bytes.getData(), bytes.getSize());
        folder.getChildFile ("c text.wav").replaceWithText ("words, not audio");
        const auto empty = folder.getChildFile ("d empty.wav");
        // Removes the sine copy first, because an output stream on an existing file would append
        // to it.
        empty.deleteFile();
        juce::WavAudioFormat wav;
        // The writer takes over the released stream. It is destroyed at the end of this block
        // without having written a sample, which leaves a proper wave header with no audio behind
        // it.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (empty.createOutputStream().release(), 48000.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
    }

    juce::File answer;
    juce::StringArray refused;
    Replaced<SamplerMainGUI::ChooserLauncher> chooser (SamplerMainGUI::chooserLauncher(),
        [&] (SamplerMainGUI&, std::function<void (const juce::File&)> done) { done (answer); });
    // Collects the names instead of showing a message, so the test can check both which file was
    // refused and how often.
    Replaced<SamplerMainGUI::RefusedSampleNotice> notice (SamplerMainGUI::refusedSampleNotice(),
        [&] (juce::Component*, const juce::String& name) { refused.add (name); });
    rig.build();

    const auto good = folder.getChildFile ("a good.wav");
    answer = good;
    rig.page->openFileChooser();
    ASSERT_EQ (rig.engine.getCurrentFile(), good);
    // The address is remembered to tell whether the very same sound object stays loaded, and not
    // just one made again from the same file.
    auto* sound = rig.engine.getSynthesiser().getSound (0).get();

    // Checks that a refusal left the file, the sound object and the shown name alone. The count is
    // asserted before sound 0 is dereferenced; a failed assertion leaves only this lambda, not the
    // whole test.
    auto expectKept = [&] (const juce::String& label)
    {
        EXPECT_EQ (rig.engine.getCurrentFile(), good) << label;
        ASSERT_EQ (rig.engine.getSynthesiser().getNumSounds(), 1) << label;
        EXPECT_EQ (rig.engine.getSynthesiser().getSound (0).get(), sound) << label;
        EXPECT_EQ (rig.page->getWaveform().getNameLabel().getText(), "A GOOD.WAV") << label;
    };

    for (auto name : { "b random.wav", "c text.wav", "d empty.wav" })
    {
        answer = folder.getChildFile (name);
        rig.page->openFileChooser();
        TestHelpers::runMessageLoop (20);
        expectKept (name);
        // An exact match means one notice for each attempt. The list is emptied afterwards so that
        // the drop below is counted separately.
        EXPECT_EQ (refused.joinIntoString ("|"), name);
        refused.clear();

        rig.page->filesDropped ({ folder.getChildFile (name).getFullPathName() }, 0, 0);
        expectKept (name);
        EXPECT_EQ (refused.joinIntoString ("|"), name);
        refused.clear();
    }

    // The arrows step past a refused file: each is named once, and the next good one loads.
    rig.page->loadNextFile();
    // The position has to move on even when a file is refused; otherwise each step would try "b
    // random.wav" again and never get to "e good.wav".
    rig.page->loadNextFile();
    rig.page->loadNextFile();
    expectKept ("arrows");
    rig.page->loadNextFile();
    EXPECT_EQ (rig.engine.getCurrentFile().getFileName(), "e good.wav");
    EXPECT_EQ (refused.joinIntoString ("|"), "b random.wav|c text.wav|d empty.wav");
}

// A sampler sound loaded while the page is open moves every knob to the sound's values, and
// a knob never writes back a value it rounds to its step: the engine keeps what the sound
// holds until the musician turns a knob.
TEST (SamplerPage, ALoadedSoundMovesEveryKnobAndNoKnobWritesBackItsRounding)
{
    PageRig rig;
    rig.engine.setGainDb (-5.0f);
    // The knob's step is 0.01, so it can only show 0.01 for this value.
    rig.engine.setAttack (0.006f); // finer than the knob's step, before the page exists
    rig.build();
    // Compared exactly on purpose: a knob that wrote its rounded value back while the page was
    // being built would leave 0.01 here.
    EXPECT_EQ (rig.engine.getAttack(), 0.006f);

    // The file bears the name of one of the built-in samples, but its content is the sine that
    // sampleFolder writes.
    const auto sample = sampleFolder ({ SamplerEngine::builtInSamples[1].fileName }).getChildFile (SamplerEngine::builtInSamples[1].fileName);
    juce::ValueTree sound ("sampler");
    sound.setProperty ("attack", 0.001, nullptr);
    sound.setProperty ("decay", 0.125, nullptr);
    sound.setProperty ("release", 0.125, nullptr);
    sound.setProperty ("gainDb", 3.04, nullptr);
    sound.setProperty ("transpose", 2, nullptr);
    sound.setProperty ("samplePath", sample.getFullPathName(), nullptr);
    ZB::Serializing::TreeLoader loader (sound);
    rig.engine.loadSound (loader);
    // Gives the knobs time to follow the sound, and a wrong write-back time to happen, before the
    // engine is read.
    TestHelpers::runMessageLoop (30);

    // The gain knob steps by 0.1, so 3.04 shows as 3.0 while the engine must still hold 3.04.
    EXPECT_EQ (rig.page->getGainKnob().getValueLabel().getText(), "3.0 dB");
    EXPECT_EQ (rig.page->getTransposeKnob().getValueLabel().getText(), "2 st");
    // 0.125 lies halfway between the steps 0.12 and 0.13, so the tolerance accepts rounding either
    // way.
    EXPECT_NEAR (rig.page->getDecayKnob().getValue(), 0.125, 0.006);
    EXPECT_EQ (rig.engine.getGainDb(), 3.04f);
    // On the knob 0.001 is rounded to 0, so this exact comparison would notice a value written
    // back.
    EXPECT_EQ (rig.engine.getAttack(), 0.001f);
    EXPECT_EQ (rig.engine.getDecay(), 0.125f);
    EXPECT_EQ (rig.engine.getRelease(), 0.125f);

    // The musician's own turn is written as it is.
    rig.page->getAttackKnob().setValue (0.3, juce::sendNotificationSync);
    TestHelpers::runMessageLoop (30);
    EXPECT_FLOAT_EQ (rig.engine.getAttack(), 0.3f);
    // Turning one knob writes only its own value: the decay still has the sound's 0.125, not the
    // knob's rounded one.
    EXPECT_EQ (rig.engine.getDecay(), 0.125f);
}
