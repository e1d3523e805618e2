// The MIDI-effect edition's editor, made by the edition's own processor.
#include "../processor/HostingSupport.h"
#include "../sound/SoundTestSupport.h"
#include "base/ui/InstantImage.h"
#include "editor/shell/BackgroundImages.h"
#include "editor/shell/MainShapesWindow.h"
#include "editor/shell/MainWindow.h"
#include "editor/topbar/ModeToggle.h"
#include "editor/topbar/PatternLengthControls.h"
#include "editor/shell/PluginWindow.h"
#include "editor/shell/SarvoVarnelEditor.h"
#include "editor/browsers/VarnPresetSelComp.h"
#include "editor/topbar/TopBarButtons.h"
#include "base/ui/Labels.h"
#include "engine/PluginState.h"
#include "engine/Processor.h"
#include "mfx/MfxProcessor.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>

namespace
{
// getBounds leaves out a component's own transform, so the transform is applied here. A control
// laid out at design size and enlarged by a transform then compares equal to one that was laid out
// larger. The result is in the parent's coordinates and stays in floats, so no rounding hides a
// shift.
juce::Rectangle<float> drawnBounds (const juce::Component& c)
{
    return c.getBounds().toFloat().transformedBy (c.getTransform());
}

struct EditionRig
{
    // Has to stay the first member: the references below bind to objects inside it, and members
    // are initialised in the order they are declared.
    MfxProcessor processor { false };
    EditorState& state = processor.editorState;
    ProcessorModel& model = processor.model;
    SequenceState& pattern = processor.model.channel.working;

    // The made editor is owned from the start and given up only once the cast has succeeded. An
    // editor of another type is therefore deleted here and the caller gets null, which the tests
    // assert on. The caller owns the result and declares it after the rig, so the editor is
    // destroyed before its processor.
    std::unique_ptr<SarvoVarnelEditor> openEditor()
    {
        std::unique_ptr<juce::AudioProcessorEditor> made (processor.createEditor());
        auto* editor = dynamic_cast<SarvoVarnelEditor*> (made.get());
        if (editor == nullptr)
            return nullptr;
        made.release();
        return std::unique_ptr<SarvoVarnelEditor> (editor);
    }
};

PluginWindow* panelOf (SarvoVarnelEditor& editor)
{
    return dynamic_cast<PluginWindow*> (editor.getMainWindow()->getContent());
}

// Null when the content is not a PluginWindow or when its overlay is some other page. Tests call
// this again after ticking the timer and do not keep the earlier pointer, as the overlay is looked
// up afresh on each call.
MainShapesWindow* shapesPageOf (SarvoVarnelEditor& editor)
{
    auto* panel = panelOf (editor);
    return panel != nullptr ? dynamic_cast<MainShapesWindow*> (panel->getOverlay()) : nullptr;
}

// Looks at direct children and not deeper, and returns the first match in child order, or null. A
// null result therefore says nothing about grandchildren.
juce::Component* findChild (juce::Component& parent, const std::function<bool (juce::Component&)>& matches)
{
    for (auto* child : parent.getChildren())
        if (matches (*child))
            return child;
    return nullptr;
}

// The cast also accepts classes derived from Type, so a subclass of the wanted control counts as a
// match.
template <typename Type>
std::function<bool (juce::Component&)> ofType()
{
    return [] (juce::Component& c) { return dynamic_cast<Type*> (&c) != nullptr; };
}

// The name is captured by value, because the predicates are stored in case tables and called after
// the argument has gone.
std::function<bool (juce::Component&)> named (const juce::String& name)
{
    return [name] (juce::Component& c) { return c.getName() == name; };
}

// Captions have no type of their own to search by, so they are told apart by their exact text. A
// component that is not a LockedLabel fails the cast and simply does not match.
std::function<bool (juce::Component&)> caption (const juce::String& text)
{
    return [text] (juce::Component& c)
    {
        auto* label = dynamic_cast<QM::LockedLabel*> (&c);
        return label != nullptr && label->getText() == text;
    };
}

// Uses EXPECT and not ASSERT, so one wrong edge does not hide the others. The tolerance is a
// hundredth of a pixel, enough for float scaling but not for a layout that is one pixel off.
void expectNear (juce::Rectangle<float> actual, juce::Rectangle<float> expected, const juce::String& what)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), 0.01f) << what;
    EXPECT_NEAR (actual.getY(), expected.getY(), 0.01f) << what;
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 0.01f) << what;
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 0.01f) << what;
}

// Builds a single press at x in the component's own coordinates, halfway down its height: a toggle
// 24 high is pressed at y 12. The tests pass it straight to mouseDown, so no window on the screen
// is needed.
juce::MouseEvent pressAt (juce::Component& c, float x)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> position { x, (float) c.getHeight() / 2.0f };
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, now, position, now, 1, false);
}
}

//==============================================================================
TEST (MfxEditor, TheProcessorGivesTheEditionsEditorWithoutSoundControls)
{
    EditionRig rig;
    EXPECT_TRUE (rig.processor.hasEditor());
    auto editor = rig.openEditor();
    ASSERT_NE (editor, nullptr) << "the edition shows the real editor, not the generic one";
    EXPECT_EQ (editor->getWidth(), 989);
    EXPECT_EQ (editor->getHeight(), 430);
    auto* panel = panelOf (*editor);
    ASSERT_NE (panel, nullptr);
    // Both searches start from the panel asserted above; a missing panel would otherwise crash
    // here and not fail with a message.
    EXPECT_EQ (findChild (*panel, named ("SoundPresetSelComp")), nullptr);
    EXPECT_EQ (findChild (*panel, caption ("INST")), nullptr);

    // Showing, hiding and focusing the editor hand nothing to anyone.
    editor->setVisible (false);
    editor->parentHierarchyChanged();
    editor->focusGained (juce::Component::focusChangedDirectly);
    TestHelpers::tickSharedTimer (3);
}

TEST (MfxEditor, TopBarBoundsAtTheDesignSizeAndTwiceIt)
{
    struct Case
    {
        const char* what;
        std::function<bool (juce::Component&)> matches;
        juce::Rectangle<float> design;
    };
    // Design bounds are x, y, width and height in the panel at 989 wide. The second pass doubles
    // all four numbers, so TimeSigSelComp at 54, 16, 46, 24 is expected at 108, 32, 92, 48.
    const Case cases[] = {
        { "time caption", caption ("TIME"), { 21, 16, 26, 24 } },
        { "TimeSigSelComp", ofType<TimeSigSelComp>(), { 54, 16, 46, 24 } },
        { "bars caption", caption ("BARS"), { 116, 16, 26, 24 } },
        { "BarSelComp", ofType<BarSelComp>(), { 149, 16, 40, 24 } },
        { "pattern caption", caption ("PATTERN"), { 193, 16, 57, 24 } },
        { "VarnPresetSelComp", ofType<VarnPresetSelComp>(), { 253, 16, 250, 24 } },
        { "mode caption", caption ("MODE"), { 519, 16, 29, 24 } },
        { "ModeToggle", ofType<ModeToggle>(), { 556, 16, 132, 24 } },
        { "ARPButton", ofType<ARPButton>(), { 704, 16, 30, 24 } },
        { "SettingsButton", ofType<SettingsButton>(), { 748, 16, 28, 24 } },
        { "credits switch", named ("CreditsHotspot"), { 849, 11, 119, 34 } },
    };

    EditionRig rig;
    auto editor = rig.openEditor();
    ASSERT_NE (editor, nullptr);
    for (const int scale : { 1, 2 })
    {
        // The same editor is resized and not reopened, so the second pass also proves that an open
        // editor lays its top bar out again.
        editor->setSize (989 * scale, 430 * scale);
        auto* panel = panelOf (*editor);
        ASSERT_NE (panel, nullptr);
        ASSERT_EQ (panel->getWidth(), 989 * scale);
        // The panel is 40 design pixels shorter than the editor: 390 of 430, and 780 of 860 at
        // twice the size.
        ASSERT_EQ (panel->getHeight(), 390 * scale);
        for (const auto& c : cases)
        {
            auto* child = findChild (*panel, c.matches);
            ASSERT_NE (child, nullptr) << c.what;
            expectNear (drawnBounds (*child), c.design * (float) scale, juce::String (c.what) + " at scale " + juce::String (scale));
        }

        const auto frame = PluginWindow::topBarFrame (EditorEdition::midiEffect(), (float) panel->getWidth());
        EXPECT_NEAR (frame.getRight(), 792.0f * (float) scale, 0.01f) << "the frame ends before the logo";
        // The width is a fraction of the panel's: 0.79373103 of 989 is 785. With the right edge at
        // 792, the frame starts at x 7.
        EXPECT_NEAR (frame.getWidth(), 0.79373103f * (float) panel->getWidth(), 0.01f);
        // The result can be dereferenced unchecked because the table above has a row with the same
        // name, whose ASSERT has already stopped the test if the child is absent.
        const auto hotspot = drawnBounds (*findChild (*panel, named ("CreditsHotspot")));
        EXPECT_NEAR (hotspot.getX(), 849.0f * (float) scale, 0.01f);
        EXPECT_NEAR (hotspot.getRight(), 968.0f * (float) scale, 0.01f);
    }
    // At the same width the instrument's frame reaches 104 pixels further right, so the two
    // editions cannot share one frame measure.
    EXPECT_NEAR (PluginWindow::topBarFrame (EditorEdition::instrument(), 989.0f).getRight(), 896.0f, 0.01f);
}

TEST (MfxEditor, PatternSelectorMeasuresAndZones)
{
    struct Measure
    {
        const char* what;
        // A pointer to member lets one row read the same field from both editions' measures.
        float PresetSelectorMeasures::* field;
        float edition, instrument; // pixels at 250 and at 224
    };
    const Measure measures[] = {
        { "left zone end", &PresetSelectorMeasures::leftZoneEnd, 26, 26 },
        { "menu zone end", &PresetSelectorMeasures::menuZoneEnd, 194, 173 },
        { "next zone start", &PresetSelectorMeasures::nextZoneStart, 220, 199 },
        { "outline corner", &PresetSelectorMeasures::outlineCorner, 6, 6 },
        { "fill corner", &PresetSelectorMeasures::fillCorner, 5, 5 },
        { "inset", &PresetSelectorMeasures::inset, 1, 1 },
        { "divider x", &PresetSelectorMeasures::dividerX, 194, 172 },
        { "divider height", &PresetSelectorMeasures::dividerHeight, 22, 22 },
        { "left arrow x", &PresetSelectorMeasures::leftArrowX, 205, 184 },
        { "arrow width", &PresetSelectorMeasures::arrowWidth, 8, 8 },
        { "right arrow x", &PresetSelectorMeasures::rightArrowX, 227, 206 },
        { "file icon height", &PresetSelectorMeasures::fileIconHeight, 9, 9 },
        { "file icon width", &PresetSelectorMeasures::fileIconWidth, 10, 10 },
        { "file icon x", &PresetSelectorMeasures::fileIconX, 14, 14 },
        { "name font", &PresetSelectorMeasures::nameFontHeight, 10, 10 },
    };
    const auto& edition = EditorEdition::midiEffect().presetSelector;
    const auto& instrument = EditorEdition::instrument().presetSelector;
    for (const auto& m : measures)
    {
        // Measures are stored as fractions of the selector's width and turned back into pixels at
        // each edition's design width. The menu zone ends at 0.776 of 250, which is 194, while the
        // instrument's 173 is taken of 224.
        EXPECT_NEAR (edition.*m.field * 250.0f, m.edition, 0.001f) << m.what;
        EXPECT_NEAR (instrument.*m.field * 224.0f, m.instrument, 0.001f) << m.what;
    }
    // The three zone limits are pinned as fractions too, more tightly than by the pixel table,
    // because the presses below land exactly on them.
    EXPECT_FLOAT_EQ (edition.leftZoneEnd, 0.104f);
    EXPECT_FLOAT_EQ (edition.menuZoneEnd, 0.776f);
    EXPECT_FLOAT_EQ (edition.nextZoneStart, 0.88f);
    // The whole rectangle is multiplied by the width, so y and height are fractions of the width
    // as well: a name box 15 high is 0.06 of 250, not a share of the selector's height.
    expectNear (edition.nameBox * 250.0f, { 50, 5, 119, 15 }, "name box");
    expectNear (instrument.nameBox * 224.0f, { 34, 5, 119, 15 }, "instrument's name box");

    using Zone = PresetSelectorMeasures::Zone;
    struct Press { const PresetSelectorMeasures* measures; float width, x; Zone expected; };
    // The presses show which side owns each limit. At width 250, x 26 is still the favourite zone
    // and x 194 still the menu, so these two limits belong to the zone on their left. The last
    // limit, 220, already belongs to the next zone, with 219 still in the previous one. At width
    // 500 the limits double to 52, 388 and 440, which shows that zoneAt scales with the width it
    // is given.
    const Press presses[] = {
        { &edition, 250, 0, Zone::favourite },    { &edition, 250, 26, Zone::favourite },
        { &edition, 250, 27, Zone::menu },        { &edition, 250, 0.776f * 250, Zone::menu },
        { &edition, 250, 195, Zone::previous },   { &edition, 250, 219, Zone::previous },
        { &edition, 250, 0.88f * 250, Zone::next }, { &edition, 250, 249, Zone::next },
        { &edition, 500, 52, Zone::favourite },   { &edition, 500, 0.776f * 500, Zone::menu },
        { &edition, 500, 389, Zone::previous },   { &edition, 500, 439, Zone::previous },
        { &edition, 500, 0.88f * 500, Zone::next },
        { &instrument, 224, 26, Zone::favourite }, { &instrument, 224, 173, Zone::menu },
        { &instrument, 224, 174, Zone::previous }, { &instrument, 224, 198, Zone::previous },
        { &instrument, 224, 199, Zone::next },
    };
    for (const auto& p : presses)
        EXPECT_EQ (p.measures->zoneAt (p.x, p.width), p.expected) << "x " << p.x << " of " << p.width;
}

TEST (MfxEditor, ModeToggleZoneLimitsBelongToTheArrows)
{
    const auto& g = ModeToggle::midiEffectGeometry;
    EXPECT_FLOAT_EQ (g.referenceWidth, 132.0f);
    // Divided by the reference width of 132, the zone limits are 24 and 108 pixels. The arrows
    // start at 14 and 110 and are 8 wide, so each lies inside its own zone.
    EXPECT_FLOAT_EQ (g.previousZoneEnd / g.referenceWidth, 0.18181819f);
    EXPECT_FLOAT_EQ (g.nextZoneStart / g.referenceWidth, 0.8181818f);
    EXPECT_FLOAT_EQ (g.leftArrowX / g.referenceWidth, 0.10606061f);
    EXPECT_FLOAT_EQ (g.arrowWidth / g.referenceWidth, 0.060606062f);
    EXPECT_FLOAT_EQ (g.rightArrowX / g.referenceWidth, 0.8333333f);

    struct Case { int width; float fraction; int startMode, expectedMode; };
    // Start and expected modes are indices from 0 to 2, and stepping wraps round: back from 0
    // gives 2, forward from 2 gives 0. At width 264 the same fractions fall on pixels 48 and 216,
    // so the limits follow the toggle's real width and not the reference width.
    const Case cases[] = {
        { 132, 0.18181819f, 1, 0 }, { 132, 0.8181818f, 1, 2 }, { 132, 0.0f, 0, 2 },
        { 264, 0.18181819f, 2, 1 }, { 264, 0.8181818f, 2, 0 },
    };
    for (const auto& c : cases)
    {
        // A fresh rig for each case keeps the mode that one press leaves behind from becoming the
        // start of the next.
        EditionRig rig;
        rig.model.parameters.mode.set (c.startMode);
        ModeToggle toggle (rig.state, g);
        toggle.setSize (c.width, 24);
        // The message loop runs before and after the press, so that messages posted by setting the
        // mode or by the press are handled before the index is read.
        TestHelpers::runMessageLoop (30);
        toggle.mouseDown (pressAt (toggle, c.fraction * (float) c.width));
        TestHelpers::runMessageLoop (30);
        EXPECT_EQ (rig.model.parameters.mode->getIndex(), c.expectedMode) << "at " << c.fraction << " of " << c.width;
    }

    // One pixel inside either limit is the middle: the mode stays.
    for (const float x : { 25.0f, 107.0f })
    {
        EditionRig rig;
        rig.model.parameters.mode.set (1);
        ModeToggle toggle (rig.state, g);
        toggle.setSize (132, 24);
        toggle.mouseDown (pressAt (toggle, x));
        // No arrow flash means that the press was taken by neither arrow zone. The limits
        // themselves are 24 and 108, so 25 and 107 are the nearest whole pixels between them.
        EXPECT_EQ (toggle.getArrowFlash(), 0) << x;
        // A menu opened by the middle press is closed without a choice, and the loop runs again so
        // that a late menu result arrives while the toggle still exists. If such a result changed
        // the mode, the check below would catch it.
        toggle.hidePopup();
        TestHelpers::runMessageLoop (30);
        juce::PopupMenu::dismissAllActiveMenus();
        TestHelpers::runMessageLoop (30);
        EXPECT_EQ (rig.model.parameters.mode->getIndex(), 1) << x;
    }
}

TEST (MfxEditor, ThePanelIsTheSequenceOrStepTabWhateverThePageSelectorHolds)
{
    using Panel = MainShapesWindow::Panel;
    for (const int page : { -1, 0, 1 })
    {
        EditionRig rig;
        // Page and selection are set before the editor opens, so the first check covers the panel
        // chosen at opening and the later ones cover a panel that changes while the editor is
        // open.
        rig.pattern.pageSelector = page;
        rig.pattern.selectedStep = -1;
        auto editor = rig.openEditor();
        ASSERT_NE (editor, nullptr);
        auto* shapes = shapesPageOf (*editor);
        ASSERT_NE (shapes, nullptr);
        EXPECT_EQ (shapes->getLowerPanelKind(), Panel::sequenceSettings) << "page " << page << ", no step selected";
        ASSERT_NE (shapes->getLowerPanel(), nullptr);
        EXPECT_EQ (shapes->getLowerPanel()->getName(), "SequenceSettingsTab");

        {
            // The braces end the write before the timer is ticked, so the editor's refresh does
            // not run while this test holds the writer lock.
            const SequenceStateChannel::ScopedWrite write (rig.model.channel.getWriterLock());
            rig.pattern.steps[4].isRandom = false;
            rig.pattern.steps[4].shapeValue = 3;
            rig.pattern.selectedStep = 4;
        }
        // A selected step is not enough to bring up its tab: the flag for the sequence tab must be
        // off as well. The editor picks both up on the shared timer, hence the ticks before the
        // page is looked up again.
        rig.model.sequenceTabShown = false;
        TestHelpers::tickSharedTimer (2);
        shapes = shapesPageOf (*editor);
        ASSERT_NE (shapes, nullptr);
        EXPECT_EQ (shapes->getLowerPanelKind(), Panel::stepSettings) << "page " << page << ", step selected";
        EXPECT_EQ (shapes->getLowerPanel()->getName(), "ShapeSettingsTab");

        // A page change the instrument would answer with its sampler page changes nothing here.
        rig.pattern.pageSelector = 1;
        TestHelpers::tickSharedTimer (2);
        EXPECT_EQ (shapesPageOf (*editor)->getLowerPanelKind(), Panel::stepSettings);
        EXPECT_NE (shapesPageOf (*editor)->getLowerPanel()->getName(), "SamplerMainGUI");
    }
}

TEST (MfxEditor, NeitherTabHasAControlWhereTheInstrumentHasItsSoundSourceButton)
{
    // The instrument's rectangle is the one used as the slot below. If the button moves there,
    // this line fails and shows that the slot has to move too.
    EXPECT_EQ (EditorEdition::instrument().internalSourceButton, juce::Rectangle<float> (147, 9, 24, 24));
    EXPECT_TRUE (EditorEdition::midiEffect().internalSourceButton.isEmpty());

    EditionRig rig;
    auto editor = rig.openEditor();
    ASSERT_NE (editor, nullptr);
    // The first pass takes the tab the editor opens with, and the second selects a step to reach
    // the other one. The name check further down makes sure that two different tabs were searched.
    for (const bool stepTab : { false, true })
    {
        if (stepTab)
        {
            rig.pattern.selectedStep = 2;
            rig.model.sequenceTabShown = false;
            TestHelpers::tickSharedTimer (2);
        }
        auto* shapes = shapesPageOf (*editor);
        ASSERT_NE (shapes, nullptr);
        auto* tab = shapes->getLowerPanel();
        ASSERT_NE (tab, nullptr);
        EXPECT_EQ (tab->getName(), stepTab ? "ShapeSettingsTab" : "SequenceSettingsTab");
        // Without a width the slot would be empty and intersect nothing, and the search below
        // would pass without having tested anything.
        ASSERT_GT (tab->getWidth(), 0);
        const auto slot = Layout::settingsTab.scaled ({ 147, 9, 24, 24 }, (float) tab->getWidth(), (float) tab->getHeight());
        // Declared as a std::function because the lambda calls itself by name. Origin is the
        // parent's position in the tab, so each level adds its own offset: a child at x 100 with a
        // grandchild at x 50 puts the latter at 150, inside the slot from 147 to 171.
        std::function<void (juce::Component&, juce::Point<float>)> visit = [&] (juce::Component& c, juce::Point<float> origin)
        {
            for (auto* child : c.getChildren())
            {
                const auto area = drawnBounds (*child) + origin;
                // isVisible reads the component's own flag, not its parents'. Controls inside a
                // hidden container are therefore held to the rule as well, which is stricter than
                // what the screen would show.
                EXPECT_FALSE (child->isVisible() && area.intersects (slot))
                    << child->getName() << " lies on the sound-source button's place of the " << tab->getName();
                visit (*child, area.getPosition());
            }
        };
        visit (*tab, {});
    }
}

TEST (MfxEditor, UpdateLogoShowsTheEditionsSkinForThemesOneToThreeOnly)
{
    for (auto* name : { "BaseFrameSkin1MFX.png", "BaseFrameSkin2MFX.png", "BaseFrameSkin3MFX.png" })
    {
        const auto image = QM::InstantImage::loadResourceImage (name);
        ASSERT_TRUE (image.isValid()) << name;
        // The skins are four times the panel's design size: 989 by 390 becomes 3956 by 1560.
        EXPECT_EQ (image.getWidth(), 3956) << name;
        EXPECT_EQ (image.getHeight(), 1560) << name;
    }

    EditionRig rig;
    rig.state.theme = 1;
    auto editor = rig.openEditor();
    ASSERT_NE (editor, nullptr);
    struct Case { int theme; const char* shown; };
    // The order of the rows matters. Themes 0, 4 and -7 have no skin in this edition, and each
    // expects the picture of the row before it: 0 keeps skin 2, 4 keeps skin 3 and -7 keeps skin
    // 1. Moving such a row changes what it should show.
    const Case cases[] = {
        { 1, "BaseFrameSkin1MFX.png" }, { 2, "BaseFrameSkin2MFX.png" }, { 0, "BaseFrameSkin2MFX.png" },
        { 3, "BaseFrameSkin3MFX.png" }, { 4, "BaseFrameSkin3MFX.png" }, { 1, "BaseFrameSkin1MFX.png" },
        { -7, "BaseFrameSkin1MFX.png" },
    };
    for (const auto& c : cases)
    {
        rig.state.theme = c.theme;
        editor->updateLogo();
        // The new picture may arrive after updateLogo has returned, so the comparison waits until
        // it is shown; otherwise it could still see the previous theme's picture.
        ASSERT_TRUE (BackgroundImages::waitUntilShown());
        const auto expected = QM::InstantImage::loadResourceImage (c.shown);
        // Image equality in JUCE compares the shared pixel data object and not the pixels. This
        // holds only while the loader hands out the same cached image for a name on repeated
        // calls.
        EXPECT_TRUE (editor->getBackgroundImage().getImage() == expected) << "theme " << c.theme << " should show " << c.shown;
        EXPECT_FALSE (editor->getBackgroundImage().getImage() == QM::InstantImage::loadResourceImage ("BaseFrameSkin1.png"));
    }
    rig.state.theme = 1;
}

//==============================================================================
namespace
{
struct SavedByInstrument
{
    // Also serves as the file name when the state is written out for the editor host, so it must
    // be unique and fit for a file name.
    const char* name;
    juce::MemoryBlock state;
};

/** A state of the instrument with the pattern's third step changed and a step selected. */
void editPattern (Processor& instrument)
{
    // The lock covers both the edits and the publish, so no other writer can come between the
    // changed step and its publication.
    const SequenceStateChannel::ScopedWrite write (instrument.model.channel.getWriterLock());
    instrument.model.channel.working.steps[2].shapeValue = 5;
    instrument.model.channel.working.selectedStep = 2;
    instrument.model.channel.publish();
}
}

// Each state goes from an instrument into the edition, is played, and is then shown in an editor.
// Both carry a selected step, and the first also has the sequence tab switched off, so the
// sequence tab expected at the end is not simply what was saved.
TEST (MfxEditor, StatesSavedByTheInstrumentPlayAndShowTheSequenceTab)
{
    std::vector<SavedByInstrument> states;
    {
        Processor instrument (false);
        editPattern (instrument);
        instrument.model.channel.working.pageSelector = 1; // the sampler page was shown
        instrument.model.sequenceTabShown = false;
        states.push_back ({ "sampler-page", {} });
        instrument.getStateInformation (states.back().state);
    }
    {
        auto fixture = SoundTests::toneFixtureDescription();
        ASSERT_TRUE (fixture) << "the tone fixture plug-in was not built";
        // The list of known plug-ins is written before the instrument is made and removed once its
        // state has been taken, so it does not stay behind for other tests.
        SoundTests::writeKnownPlugins ({ *fixture });
        Processor instrument (false);
        // An empty presenter swallows alerts, so a plug-in that fails to load ends in the failed
        // check of the host type and not in a dialog waiting for an answer.
        instrument.hostManager.alertPresenter = [] (HostManager::Alert) {};
        instrument.hostManager.setPluginDescription (*fixture);
        instrument.setHostType (HostManager::hostPlugin);
        ASSERT_EQ (instrument.getHostType(), HostManager::hostPlugin);
        editPattern (instrument);
        states.push_back ({ "hosted-plugin", {} });
        instrument.getStateInformation (states.back().state);
        // Proves that the saved state really names the hosted plug-in. Without that, the second
        // case would repeat the first one's ground and say nothing about hosted sounds.
        EXPECT_TRUE (PluginState::parse (states.back().state.getData(), (int) states.back().state.getSize())->toString()
                         .contains (fixture->name));
        SoundTests::removeKnownPlugins();
    }

    // The built plug-in is given the same states by the editor host.
    const auto folder = juce::File (TINDRAL_BUILD_DIR).getChildFile ("tests/mfx/states");
    folder.createDirectory();

    for (const auto& saved : states)
    {
        ASSERT_TRUE (folder.getChildFile (juce::String (saved.name) + ".state").replaceWithData (saved.state.getData(), saved.state.getSize()));

        EditionRig rig;
        ASSERT_TRUE (rig.processor.restoreState (saved.state.getData(), (int) saved.state.getSize())) << saved.name;
        EXPECT_EQ (rig.pattern.steps[2].shapeValue, 5) << saved.name;

        HostingSupport::Run run;
        run.length = 30000;
        const auto played = run.play (rig.processor);
        EXPECT_FALSE (HostingSupport::noteOnPositions (played).empty()) << saved.name << " plays the pattern";
        // Notes come out but the audio stays at exactly zero, also for the state that names a
        // sound plug-in.
        EXPECT_EQ (run.loudest, 0.0f);

        auto editor = rig.openEditor();
        ASSERT_NE (editor, nullptr);
        TestHelpers::tickSharedTimer (3);
        auto* shapes = shapesPageOf (*editor);
        ASSERT_NE (shapes, nullptr);
        EXPECT_EQ (shapes->getLowerPanelKind(), MainShapesWindow::Panel::sequenceSettings) << saved.name;
        EXPECT_EQ (shapes->getLowerPanel()->getName(), "SequenceSettingsTab") << saved.name;

        // The page the instrument stored goes back out unchanged.
        if (juce::String (saved.name) == "sampler-page")
        {
            // The edition does not show the sampler page but must keep the stored number. The
            // value is followed from instrument to edition and back into a fresh instrument, so a
            // user who returns there finds the same page. The other state did not set a page and
            // is left out.
            EXPECT_EQ (rig.pattern.pageSelector, 1);
            juce::MemoryBlock again;
            rig.processor.getStateInformation (again);
            Processor instrument (false);
            instrument.setStateInformation (again.getData(), (int) again.getSize());
            EXPECT_EQ (instrument.model.channel.working.pageSelector, 1);
        }
    }
}
