// The hosted plug-in's window: title, colours, the title-bar link button, closing,
// the foreground rule, and its life inside the host manager with a real plug-in.
#include "WindowTestRig.h"
#include "support/TextPixels.h"

namespace
{
// Holds the values and callbacks that a HostedPluginWindow works on through pointers. The window
// member stands last, so it is destroyed first, while the fields it points to still exist.
struct WindowFields
{
    int x = 120, y = 80;
    bool lastOpen = false, keep = false, editorShowing = false;
    int focusCalls = 0, closeCalls = 0;
    std::unique_ptr<HostedPluginWindow> window;

    // The arguments keep the addresses of these fields and callbacks that capture this, so the
    // struct must stay where it is for as long as the window lives.
    HostManager::WindowArgs args (juce::AudioPluginInstance& instance, ForwardingParameterTable* table)
    {
        HostManager::WindowArgs a;
        a.instance = &instance;
        a.savedPosX = &x;
        a.savedPosY = &y;
        a.lastOpenState = &lastOpen;
        a.keepWindow = &keep;
        a.table = table;
        a.isEditorShowing = [this] { return editorShowing; };
        a.onFocusGained = [this] { ++focusCalls; };
        // Deletes the window from inside its own close call. After a close the caller must not use
        // a reference to the window again, only this pointer, which is then null.
        a.onClose = [this] { ++closeCalls; window.reset(); };
        return a;
    }
};

/** Puts the foreground answer back after a test that replaced it. */
struct ForegroundAnswer
{
    // The initialiser copies the current answer before the body replaces it. The accessor hands
    // out a reference to one shared function, so without the copy the replacement would stay in
    // force for later tests.
    explicit ForegroundAnswer (std::function<bool (juce::Component&)> answer) : saved (HostedPluginWindow::otherProgramInFront())
    {
        HostedPluginWindow::otherProgramInFront() = std::move (answer);
    }
    ~ForegroundAnswer() { HostedPluginWindow::otherProgramInFront() = saved; }
    std::function<bool (juce::Component&)> saved;
};
}

TEST (PluginWindow, IsBuiltFromTheManagersFieldsAndWritesTheOpenState)
{
    LinkRig rig;
    for (bool keep : { false, true })
    {
        // Fresh fields on each pass start with lastOpen false, so the true found further down can
        // only come from building the window.
        WindowFields fields;
        // Has to be set before the window is built, because the colour is compared without a close
        // or a timer tick in between.
        fields.keep = keep;
        fields.window = std::make_unique<HostedPluginWindow> (fields.args (rig.hosted, &rig.table));
        auto& window = *fields.window;

        EXPECT_TRUE (window.getName().startsWith ("Fake (")) << window.getName();
        EXPECT_EQ (window.getBackgroundColour(), juce::Colour (keep ? HostedPluginWindow::keptColour : HostedPluginWindow::plainColour));
        EXPECT_EQ (window.getScreenPosition(), juce::Point<int> (120, 80));
        // The title bar takes the window's colour: light while kept.
        const auto titleBar = window.createComponentSnapshot ({ 0, 0, 6, 6 });
        // Alpha is forced to opaque on the picture's side, so the comparison covers red, green and
        // blue only.
        EXPECT_EQ (titleBar.getPixelAt (3, 3).withAlpha ((juce::uint8) 0xff), window.getBackgroundColour()) << "keep " << keep;
        EXPECT_TRUE (fields.lastOpen);
        EXPECT_TRUE (window.isAlwaysOnTop());
        EXPECT_TRUE (window.isVisible());
        ASSERT_NE (window.getEditorComponent(), nullptr) << "a plug-in without an editor gets the generic one";
        EXPECT_NE (dynamic_cast<juce::GenericAudioProcessorEditor*> (window.getEditorComponent()), nullptr);
        EXPECT_EQ (window.getContentComponent(), window.getEditorComponent());
        EXPECT_EQ (window.getLinkButton().getParentComponent(), &window) << "in the title bar, not in the content";
        EXPECT_FALSE (window.getLinkButton().getWantsKeyboardFocus());
        EXPECT_FALSE (window.getLinkButton().getMouseClickGrabsKeyboardFocus());

        // Showing the window may already have brought it the focus, so the test compares with the
        // count taken here instead of with zero.
        const int focusBefore = fields.focusCalls;
        window.focusGained (juce::Component::focusChangedDirectly);
        EXPECT_EQ (fields.focusCalls, focusBefore + 1);
    }
}

namespace
{
    /** The labels with text below a component (the generic editor's names, values and units). */
    std::vector<juce::Label*> textLabels (juce::Component& parent)
    {
        std::vector<juce::Label*> found;
        for (auto* child : parent.getChildren())
        {
            // A label counts only if isShowing() holds, which also needs its parents to be
            // visible. Labels without text are left out, since there is nothing to read on them.
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText().isNotEmpty() && label->isShowing())
                found.push_back (label);
            // Goes down into each child, labels included, so the result is in depth-first order: a
            // component's own label stands before those nested in it.
            const auto inner = textLabels (*child);
            found.insert (found.end(), inner.begin(), inner.end());
        }
        return found;
    }
}

// A plug-in without an editor of its own (three parameters, as Debian's Kars) is shown by the
// generic editor: its parameters' names and values read against the window in every theme,
// kept or not. Read on the window's own picture, each label with its text and without.
TEST (PluginWindow, TheGenericEditorsNamesAndValuesReadInEveryTheme)
{
    // With the variable unset this is empty and no pictures are written; the contrast checks run
    // either way.
    const auto shots = juce::SystemStats::getEnvironmentVariable ("TINDRAL_SHOTS_DIR", {});
    for (int theme = 1; theme <= 3; ++theme)
        for (bool keep : { false, true })
        {
            SCOPED_TRACE ("theme " + juce::String (theme) + (keep ? " kept" : ""));
            LinkRig rig;
            rig.state.theme = theme;
            // Declared before fields, so the window and its editor are destroyed before the
            // processor. A JUCE editor must not outlive the processor it belongs to.
            SoundTests::ParameterHost synth (3);
            WindowFields fields;
            fields.keep = keep;
            fields.window = std::make_unique<HostedPluginWindow> (fields.args (synth, &rig.table));
            auto& editor = *fields.window->getEditorComponent();

            // Each of the three rows shows the parameter's name and its value.
            std::vector<juce::Label*> labels;
            // Three rows with a name and a value each make six labels; unit labels may add more,
            // hence at least six. The assertion stops the test after 20 seconds, before a
            // half-filled editor is judged.
            ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&]
            {
                // Collected anew on each poll, so pointers to labels the editor has replaced in
                // the meantime are not kept.
                labels = textLabels (editor);
                return labels.size() >= 6;
            }, 20000)) << labels.size() << " labels";

            for (auto* label : labels)
            {
                SCOPED_TRACE (label->getText().toStdString());
                // The label may sit several levels down, so its bounds are converted to the
                // editor's coordinates, in which the snapshot area is given.
                const auto area = editor.getLocalArea (label, label->getLocalBounds());
                const auto withText = editor.createComponentSnapshot (area);
                // Only the glyphs vanish while the background stays, so the difference between the
                // two pictures is the text itself.
                label->setColour (juce::Label::textColourId, juce::Colours::transparentBlack);
                const auto without = editor.createComponentSnapshot (area);
                // Removes the override again. Otherwise the label would stay blank in the picture
                // written at the end.
                label->removeColour (juce::Label::textColourId);

                const auto reading = TextPixels::read (withText, without);
                // Makes sure there is enough drawn text for the contrast figure below to mean
                // something.
                EXPECT_GT (reading.visible, 20) << "the text is drawn";
                EXPECT_GE (reading.coreContrast, 4.5);
            }

            if (shots.isNotEmpty())
            {
                juce::FileOutputStream out (juce::File (shots).getChildFile ("hosted-generic-theme" + juce::String (theme)
                                                                             + (keep ? "-kept" : "") + ".png"));
                // A JUCE file stream opens an existing file at its end. Going to the start and
                // then truncating replaces an older picture; truncate() cuts at the current
                // position, so the order matters.
                out.setPosition (0);
                out.truncate();
                juce::PNGImageFormat().writeImageToStream (fields.window->createComponentSnapshot (fields.window->getLocalBounds()), out);
            }
        }
}

TEST (PluginWindow, TheLinkButtonTakesItsShortCaptionUpTo618PixelsWide)
{
    LinkRig rig;
    WindowFields fields;
    fields.window = std::make_unique<HostedPluginWindow> (fields.args (rig.hosted, &rig.table));
    auto& window = *fields.window;
    // The expected height is the title bar's, capped at the window's 300 less 4. For a bar of 26
    // pixels t is 26, and the short button then lies at x 28 with a height of 22.
    const int t = juce::jmin (window.getTitleBarHeight(), 300 - 4);

    window.setSize (618, 300);
    EXPECT_EQ (window.getLinkButton().getButtonText(), HostedPluginWindow::shortCaption());
    EXPECT_EQ (window.getLinkButton().getBounds(), juce::Rectangle<int> (t + 2, 2, 40, t - 4));

    window.setSize (619, 300);
    EXPECT_EQ (window.getLinkButton().getButtonText(), HostedPluginWindow::longCaption());
    // The long caption has a fixed place and width, whereas the short button's x follows the title
    // bar's height.
    EXPECT_EQ (window.getLinkButton().getBounds(), juce::Rectangle<int> (86, 2, 105, t - 4));

    // Going back to 618 shows that the caption is chosen anew at each resize, in both directions.
    window.setSize (618, 300);
    EXPECT_EQ (window.getLinkButton().getButtonText(), HostedPluginWindow::shortCaption());
}

TEST (PluginWindow, TheLinkButtonOpensAndClosesOneLinkWindowThatGoesWithIt)
{
    LinkRig rig;
    WindowFields fields;
    fields.window = std::make_unique<HostedPluginWindow> (fields.args (rig.hosted, &rig.table));
    auto& window = *fields.window;

    // triggerClick() only posts the click, so the message loop has to run before its effect can be
    // seen.
    window.getLinkButton().triggerClick();
    TestHelpers::runMessageLoop (20);
    ASSERT_NE (window.getLinkWindow(), nullptr);
    // For the default position (120, 80) the placement rule gives (320, 50): 200 to the right and
    // 30 up.
    EXPECT_EQ (window.getLinkWindow()->getScreenPosition(), LinkParamtersWindow::placementFor (window.getScreenPosition()));
    window.getLinkButton().triggerClick();
    TestHelpers::runMessageLoop (20);
    EXPECT_EQ (window.getLinkWindow(), nullptr);

    // The link window's own close.
    window.toggleLinkWindow();
    // This close is posted, so the pointer becomes null only once the message loop has run.
    window.getLinkWindow()->closeButtonPressed();
    TestHelpers::runMessageLoop (30);
    EXPECT_EQ (window.getLinkWindow(), nullptr);

    // Closing the plug-in window deletes the link window (and unhooks its rows).
    window.toggleLinkWindow();
    // A SafePointer turns null when its component is deleted, so the deletion can be checked
    // without touching freed memory.
    juce::Component::SafePointer<juce::Component> link (window.getLinkWindow());
    ASSERT_NE (link, nullptr);
    fields.window.reset();
    EXPECT_EQ (link, nullptr);
    rig.table.link (rig.hosted.param (0), 3); // would call a deleted row
    EXPECT_EQ (rig.slot (3).getTarget(), rig.hosted.param (0));
}

TEST (PluginWindow, ClosingClearsKeepAndForgetsTheOpenStateOnlyWhileTheEditorShows)
{
    LinkRig rig;
    for (bool editorShowing : { false, true })
    {
        WindowFields fields;
        fields.keep = true;
        fields.editorShowing = editorShowing;
        fields.window = std::make_unique<HostedPluginWindow> (fields.args (rig.hosted, &rig.table));
        // Unlike the link window's close, this one runs at once: onClose has already reset the
        // window when the next line looks at it.
        fields.window->closeButtonPressed();
        EXPECT_EQ (fields.window, nullptr);
        EXPECT_EQ (fields.closeCalls, 1);
        EXPECT_FALSE (fields.keep);
        // Building the window set lastOpen to true. The close writes false only when the editor is
        // showing, so with a hidden editor the true survives.
        EXPECT_EQ (fields.lastOpen, ! editorShowing) << "editor showing " << editorShowing;
    }

    // Escape closes like the close button, posted.
    WindowFields fields;
    fields.editorShowing = true;
    fields.window = std::make_unique<HostedPluginWindow> (fields.args (rig.hosted, &rig.table));
    EXPECT_TRUE (fields.window->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    // The window may still be used here because Escape only posted its close; an immediate one
    // would have deleted it inside its own key handler.
    EXPECT_FALSE (fields.window->keyPressed (juce::KeyPress ('x')));
    EXPECT_NE (fields.window, nullptr);
    TestHelpers::runMessageLoop (30);
    EXPECT_EQ (fields.window, nullptr);
    EXPECT_FALSE (fields.lastOpen);
}

TEST (PluginWindow, HidesWhileAnotherProgramIsInFrontAndComesBack)
{
    bool otherInFront = false;
    // The lambda refers to otherInFront, so the flag is declared first. The window comes after
    // both and is gone before the old answer returns.
    ForegroundAnswer answer ([&] (juce::Component&) { return otherInFront; });

    LinkRig rig;
    WindowFields fields;
    fields.window = std::make_unique<HostedPluginWindow> (fields.args (rig.hosted, &rig.table));
    auto& window = *fields.window;

    TestHelpers::tickSharedTimer();
    EXPECT_TRUE (window.isVisible());
    otherInFront = true;
    TestHelpers::tickSharedTimer();
    EXPECT_FALSE (window.isVisible());
    // A second tick with the same answer must not toggle the window back. The hidden window also
    // has to go on receiving ticks, or it could not reappear below.
    TestHelpers::tickSharedTimer();
    EXPECT_FALSE (window.isVisible());
    otherInFront = false;
    TestHelpers::tickSharedTimer();
    EXPECT_TRUE (window.isVisible());
}

TEST (PluginWindow, WithoutAWindowManagerNoOtherProgramIsInFront)
{
    // The virtual X server of the tests runs no window manager: there is no front window.
    LinkRig rig;
    WindowFields fields;
    fields.window = std::make_unique<HostedPluginWindow> (fields.args (rig.hosted, &rig.table));
    EXPECT_FALSE (HostedPluginWindow::otherProgramInFront() (*fields.window));
    // Applies the rule directly with the default answer, without waiting for a timer tick.
    fields.window->applyForegroundRule();
    EXPECT_TRUE (fields.window->isVisible());
}

TEST (PluginWindow, OpensThroughTheHostManagerAndGoesBeforeTheInstance)
{
    auto description = SoundTests::toneFixtureDescription();
    ASSERT_TRUE (description) << "the tone fixture was not built";
    // Must come before the manager opens a window, since the cast further down expects it to
    // create a HostedPluginWindow.
    HostedPluginWindow::installAsDefault();

    for (int ending = 0; ending < 3; ++ending)
    {
        // Held by pointer so that the last ending can destroy the processor in the middle of the
        // test.
        auto rig = std::make_unique<EditorRig>();
        auto& host = rig->processor.hostManager;
        // Swallows alerts, so a message from the host cannot open a box during the test.
        host.alertPresenter = [] (HostManager::Alert) {};
        // The description goes in before the type is switched, because the switch loads the
        // plug-in it names.
        host.setPluginDescription (*description);
        host.setHostType (HostManager::hostPlugin);
        ASSERT_EQ (host.getHostType(), HostManager::hostPlugin);

        host.savedPluginWindowPosX = 50;
        host.setHostedWindowVisible (true);
        auto* window = dynamic_cast<HostedPluginWindow*> (host.getPluginWindow());
        ASSERT_NE (window, nullptr) << "the real window opens through the manager's seam";
        EXPECT_TRUE (host.keepPluginWindow);
        EXPECT_EQ (window->getBackgroundColour(), juce::Colour (HostedPluginWindow::keptColour));
        EXPECT_TRUE (window->getName().contains ("(VST3)")) << window->getName();
        window->toggleLinkWindow();
        // Safe pointers, because the endings delete both windows and leave the raw window pointer
        // dangling.
        juce::Component::SafePointer<juce::Component> link (window->getLinkWindow()), plugin (window);
        ASSERT_NE (link, nullptr);
        TestHelpers::runMessageLoop (50);

        if (ending == 0)
        {
            host.setHostType (HostManager::hostSampler); // a switch deletes window, link window and instance
            EXPECT_EQ (host.getPluginWindow(), nullptr);
        }
        else if (ending == 1)
        {
            host.setHostedWindowVisible (false); // the switch toggles it closed
            EXPECT_EQ (host.getPluginWindow(), nullptr);
            EXPECT_FALSE (host.keepPluginWindow);
        }
        // Endings 0 and 1 have taken the link window down with the plug-in window; in ending 2 it
        // is still open here.
        EXPECT_EQ (link == nullptr, ending < 2);
        rig.reset(); // ending 2: the whole processor goes with the windows open
        EXPECT_EQ (link, nullptr);
        EXPECT_EQ (plugin, nullptr);
        // Runs the messages still queued after everything is gone, so that a posted call reaching
        // for a deleted window would show up.
        TestHelpers::runMessageLoop (50);
    }
}
