#include "EditorTestRig.h"
#include "editor/MainShapesWindow.h"

TEST (ShapesPage, ChoosesThePanelFromTheModel)
{
    using Panel = MainShapesWindow::Panel;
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
    rig.model.sequenceTabShown = false;
    TestHelpers::tickSharedTimer();
    EXPECT_EQ (page.getLowerPanelKind(), MainShapesWindow::Panel::stepSettings);

    // The sampler page, chosen from the sound menu.
    rig.pattern.pageSelector = 1;
    TestHelpers::tickSharedTimer();
    EXPECT_EQ (page.getLowerPanelKind(), MainShapesWindow::Panel::sampler);
    rig.pattern.pageSelector = 0;
    TestHelpers::tickSharedTimer();

    // Escape: selection -1 and the tab flag; the selection watcher alone does not rebuild.
    auto* before = page.getLowerPanel();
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
    ++rig.state.settingsRefreshCounter;
    TestHelpers::tickSharedTimer();
    EXPECT_NE (page.getLowerPanel(), nullptr);
    EXPECT_EQ (page.getLowerPanel()->getParentComponent(), &page);
}

TEST (ShapesPage, TheMidiEffectEditionNeverShowsTheSamplerPage)
{
    EditorRig rig;
    rig.pattern.pageSelector = 1;
    MainShapesWindow page (rig.state, rig.midiEffectContext());
    EXPECT_EQ (page.getLowerPanelKind(), MainShapesWindow::Panel::sequenceSettings);
}
