/*
 * Tests how the shapes page chooses its lower panel from the pattern and the model, and when it
 * keeps that panel or builds another. Most page tests write plain fields or raise counters in the
 * rig, tick the shared timer, and only then look at the page. Comparing panel pointers tells an
 * update in place from a rebuild. PlayingPage adds a random step that is redrawn as if the engine
 * played it, which lets the later tests show that playback leaves open pages, drags and questions
 * alone.
 */
#include "EditorTestRig.h"
#include "editor/shell/MainShapesWindow.h"
#include "editor/soundpage/SamplerMainGUI.h"
#include "editor/tabs/SequenceSettingsTab.h"
#include "editor/tabs/ShapeSettingsTab.h"

TEST (ShapesPage, ChoosesThePanelFromTheModel)
{
    using Panel = MainShapesWindow::Panel;
    // The cases amount to an order of precedence. Page 1 with a sampler wins over the selection
    // and the tab flag. Otherwise the step tab needs a selected step from 0 to 15 that is not
    // random, and a cleared tab flag; anything else gives the sequence tab. Page 1 without a
    // sampler follows the same rule, so step 3 gives the step tab there.
    struct Case
    {
        int page, selected;
        bool randomStep, sequenceTab, sampler;
        Panel expected;
    } cases[] = {
        { 1, 3, false, false, true, Panel::sampler },
        { 1, -1, false, true, true, Panel::sampler },
        { 1, -1, false, false, false, Panel::sequenceSettings }, // no sampler page in the MIDI-effect edition
        { 1, 3, false, false, false, Panel::stepSettings },
        { 0, -1, false, false, true, Panel::sequenceSettings },
        { 0, 3, true, false, true, Panel::sequenceSettings },    // a random step shows the sequence tab
        { 0, 3, false, true, true, Panel::sequenceSettings },
        { 0, 3, false, false, true, Panel::stepSettings },
        { -1, 3, false, false, true, Panel::stepSettings },
        { 0, 40, false, false, true, Panel::sequenceSettings },  // out of range counts as none
    };
    for (const auto& c : cases)
    {
        EditorRig rig;
        rig.pattern.pageSelector = c.page;
        rig.pattern.selectedStep = c.selected;
        // The cases with -1 and 40 have no step to mark, and using them as an index would reach
        // outside the steps.
        if (c.selected >= 0 && c.selected < 16)
            rig.pattern.steps[(size_t) c.selected].isRandom = c.randomStep;
        rig.model.sequenceTabShown = c.sequenceTab;
        EXPECT_EQ (MainShapesWindow::choosePanel (rig.state, c.sampler), c.expected)
            << "page " << c.page << " step " << c.selected << " random " << c.randomStep << " tab " << c.sequenceTab;
    }
}

TEST (ShapesPage, RebuildsItsPanelWhenTheWatchedValuesMove)
{
    EditorRig rig;
    rig.model.sequenceTabShown = true;
    MainShapesWindow page (rig.state, rig.context());
    page.setSize (989, 206);
    ASSERT_NE (page.getLowerPanel(), nullptr) << "the first panel is there at once";
    EXPECT_EQ (page.getLowerPanelKind(), MainShapesWindow::Panel::sequenceSettings);

    // Selecting a step (the grid clears the tab flag) shows its tab.
    rig.pattern.selectedStep = 2;
    // The flag outranks a selected step, so the sequence tab would stay if only the selection
    // changed.
    rig.model.sequenceTabShown = false;
    TestHelpers::tickSharedTimer();
    EXPECT_EQ (page.getLowerPanelKind(), MainShapesWindow::Panel::stepSettings);

    // The sampler page, chosen from the sound menu.
    rig.pattern.pageSelector = 1;
    TestHelpers::tickSharedTimer();
    EXPECT_EQ (page.getLowerPanelKind(), MainShapesWindow::Panel::sampler);
    // Step 2 is still selected, so this tick brings its tab back, and the Escape part below starts
    // from a step tab.
    rig.pattern.pageSelector = 0;
    TestHelpers::tickSharedTimer();

    // Escape: selection -1 and the tab flag; the selection watcher alone does not rebuild.
    auto* before = page.getLowerPanel();
    // From these values alone choosePanel already answers sequenceSettings, but the page must hold
    // its panel until the flag moves as well.
    rig.pattern.selectedStep = -1;
    TestHelpers::tickSharedTimer();
    EXPECT_EQ (page.getLowerPanel(), before);
    rig.model.sequenceTabShown = true;
    TestHelpers::tickSharedTimer();
    EXPECT_EQ (page.getLowerPanelKind(), MainShapesWindow::Panel::sequenceSettings);

    // An edit only repaints: the panel object stays.
    before = page.getLowerPanel();
    ++rig.state.editCounter;
    TestHelpers::tickSharedTimer();
    EXPECT_EQ (page.getLowerPanel(), before);
    // This counter may lead to an update in place or to a new panel; the test only asks that a
    // panel exists and belongs to the page.
    ++rig.state.settingsRefreshCounter;
    TestHelpers::tickSharedTimer();
    EXPECT_NE (page.getLowerPanel(), nullptr);
    EXPECT_EQ (page.getLowerPanel()->getParentComponent(), &page);
}

TEST (ShapesPage, TheMidiEffectEditionNeverShowsTheSamplerPage)
{
    EditorRig rig;
    // Set before the page is built, with no tick afterwards, so the check covers the constructor's
    // own choice.
    rig.pattern.pageSelector = 1;
    MainShapesWindow page (rig.state, rig.midiEffectContext());
    EXPECT_EQ (page.getLowerPanelKind(), MainShapesWindow::Panel::sequenceSettings);
}

namespace
{
/** A shapes page at its design size over one bar of 4/4 whose fourth step is random. */
struct PlayingPage : EditorRig
{
    // As a member of the derived struct it is destroyed before the EditorRig base, whose state and
    // context it was built from.
    std::unique_ptr<MainShapesWindow> page;

    PlayingPage()
    {
        pattern.noOfBarsIdx = 0;
        pattern.steps[3].isRandom = true;
        pattern.steps[3].shapeValue = 2;
    }

    // Kept apart from the constructor so that a test can set the page selector, the tab flag or a
    // sample before the first panel is chosen.
    void open()
    {
        page = std::make_unique<MainShapesWindow> (state, context());
        page->setSize (989, 206);
        TestHelpers::tickSharedTimer();
    }

    // Index 3 would still lead to the sequence tab, because that step is random.
    void selectStep (int index)
    {
        pattern.selectedStep = index;
        model.sequenceTabShown = false;
        TestHelpers::tickSharedTimer();
    }

    /** The random step plays: the engine redraws it in the copy it plays, and the next
        timer tick takes the new shape into the pattern. */
    void randomStepPlays()
    {
        // Publishing first lets the redraw work on a copy that holds the edits made so far.
        model.channel.publish();
        state.redrawPlayedStep (*model.channel.acquireLatest(), 3);
        TestHelpers::tickSharedTimer();
    }
};
}

TEST (ShapesPage, PlaybackKeepsEveryPanelAndWhatItsPageShows)
{
    using Panel = MainShapesWindow::Panel;
    for (const auto kind : { Panel::stepSettings, Panel::sequenceSettings, Panel::sampler })
    {
        PlayingPage rig;
        // The flag leads to the sequence tab and page 1 to the sampler. The step tab needs
        // neither, but it needs a selection, made after opening. Step 0 is used, so the redraws of
        // step 3 concern a step that is not shown.
        rig.model.sequenceTabShown = kind == Panel::sequenceSettings;
        rig.pattern.pageSelector = kind == Panel::sampler ? 1 : 0;
        rig.open();
        if (kind == Panel::stepSettings)
            rig.selectStep (0);
        ASSERT_EQ (rig.page->getLowerPanelKind(), kind);
        auto* panel = rig.page->getLowerPanel();
        // Leaves the first page, because a tab that was rebuilt from scratch could otherwise look
        // the same as one that was kept.
        if (auto* tab = dynamic_cast<ShapeSettingsTab*> (panel))
            tab->togglePage();

        const int counter = rig.state.shapeChangedCounter.load();
        for (int i = 0; i < 5; ++i)
            rig.randomStepPlays();
        // Without this check the test would also pass if no redraw had reached the page at all.
        EXPECT_GT (rig.state.shapeChangedCounter.load(), counter) << "the redraws went through the watched counter";
        ASSERT_EQ (rig.page->getLowerPanel(), panel) << (int) kind;
        if (auto* tab = dynamic_cast<ShapeSettingsTab*> (panel))
            EXPECT_TRUE (tab->isDelayPageShown()) << "the NOTE DELAY page stays open";
    }
}

TEST (ShapesPage, AVelocityDragGoesOnWhileTheRandomStepIsRedrawn)
{
    PlayingPage rig;
    rig.open();
    rig.selectStep (0);
    auto* tab = dynamic_cast<ShapeSettingsTab*> (rig.page->getLowerPanel());
    ASSERT_NE (tab, nullptr);
    auto& bars = tab->getVelocityBars();
    bars.setSize (140, 40);
    // The same 140 and 40 as the bars' size, so x falls in the middle of the first hit's bar.
    const int x = (int) HitBarEditor::barArea (0, bars.getHitCount(), 140.0f, 40.0f, 1.0f).getCentreX();
    // Read before the first edit, so that the comparison at the end spans the whole drag.
    const int requests = rig.state.snapshotRequests;

    // y runs downwards: 30 of 40 sets a low velocity and 5 a higher one. The redraw falls between
    // these two edits of one drag.
    bars.editAt (x, 30);
    const int low = rig.pattern.steps[0].getVelocity (0);
    rig.randomStepPlays();
    ASSERT_EQ (rig.page->getLowerPanel(), tab) << "the dragged bars are still there";
    bars.editAt (x, 5);
    EXPECT_GT (rig.pattern.steps[0].getVelocity (0), low) << "the drag still edits the step";
    EXPECT_EQ (rig.state.snapshotRequests, requests) << "no undo entry is asked for in the middle of the gesture";
}

TEST (ShapesPage, AChangeOfTheShownStepIsShownInPlace)
{
    PlayingPage rig;
    rig.open();
    rig.selectStep (0);
    auto* tab = dynamic_cast<ShapeSettingsTab*> (rig.page->getLowerPanel());
    ASSERT_NE (tab, nullptr);
    tab->togglePage();

    // An undo that gives the step another delay: the same tab, its slider moved.
    rig.pattern.steps[0].delay = 60.0f;
    ++rig.state.settingsRefreshCounter;
    TestHelpers::tickSharedTimer();
    ASSERT_EQ (rig.page->getLowerPanel(), tab);
    EXPECT_EQ (tab->getDelaySlider().getValue(), 60.0);

    // Another number of hits needs other bars: a new tab, on the page the musician chose.
    rig.pattern.steps[0].shapeValue = 3;
    // Playback raises this same counter and the tab stays; here the tab has to go because the
    // number of hits it shows has changed.
    ++rig.state.shapeChangedCounter;
    TestHelpers::tickSharedTimer();
    // Looked up again, since the old pointer must not be used once the tab has been replaced.
    auto* rebuilt = dynamic_cast<ShapeSettingsTab*> (rig.page->getLowerPanel());
    ASSERT_NE (rebuilt, nullptr);
    EXPECT_EQ (rebuilt->getVelocityBars().getHitCount(), 3);
    EXPECT_TRUE (rebuilt->isDelayPageShown());

    // Another step: its own tab, on the first page.
    rig.pattern.steps[1].shapeValue = 2;
    rig.selectStep (1);
    auto* other = dynamic_cast<ShapeSettingsTab*> (rig.page->getLowerPanel());
    ASSERT_NE (other, nullptr);
    EXPECT_EQ (other->getStepIndex(), 1);
    EXPECT_FALSE (other->isDelayPageShown());

    // The sequence tab follows a changed gate and dynamics in place.
    rig.pattern.selectedStep = -1;
    rig.model.sequenceTabShown = true;
    TestHelpers::tickSharedTimer();
    auto* sequenceTab = dynamic_cast<SequenceSettingsTab*> (rig.page->getLowerPanel());
    ASSERT_NE (sequenceTab, nullptr);
    rig.pattern.globalGate = 40;
    rig.pattern.dynamics = 12;
    ++rig.state.settingsRefreshCounter;
    TestHelpers::tickSharedTimer();
    ASSERT_EQ (rig.page->getLowerPanel(), sequenceTab);
    EXPECT_EQ (sequenceTab->getGateSlider().getValueLabel().getText(), "40%");
    EXPECT_EQ (sequenceTab->getDynamicsSlider().getValue(), 12.0);
    EXPECT_EQ (rig.pattern.dynamics, 12) << "showing the amount does not apply it";
}

TEST (ShapesPage, AMissingSampleIsAskedAboutOnceWhilePlaybackGoesOn)
{
    PlayingPage rig;
    const auto folder = TestHelpers::makeTempFolder ("gone-sample");
    const auto sample = folder.getChildFile ("gone.wav");
    // The file exists while the engine loads it and is deleted before the page opens, so the
    // sampler page meets a sample that is gone.
    sample.replaceWithText ("no sample");
    rig.processor.sampler.getEngine().loadSample (sample);
    sample.deleteFile();

    int asked = 0;
    // A reference to the shared hook itself, so the assignment below changes what the page calls.
    // The saved function goes back before the check; a hook left in place would count into a local
    // variable that no longer exists.
    auto& question = SamplerMainGUI::missingSampleQuestion();
    const auto saved = question;
    // The answer callback is never called, so the question stays open through five redraws. Asking
    // again on a tick would push the count above 1.
    question = [&] (juce::Component*, const juce::String&, std::function<void (bool)>) { ++asked; };
    rig.pattern.pageSelector = 1;
    rig.open();
    for (int i = 0; i < 5; ++i)
        rig.randomStepPlays();
    question = saved;
    EXPECT_EQ (asked, 1);
}
