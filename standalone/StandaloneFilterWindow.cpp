/*
 * Builds the standalone window around the processor's editor and keeps three sizes in step: the
 * editor's, the content's (editor plus notice strip) and the window's (content plus frame). A size
 * change can start at either end. When the editor resizes itself, the content and then the window
 * follow; when the window is dragged, the content hands its new area to the editor, and a flag
 * tells the two directions apart. The plugin holder is shared by window and content and must
 * outlive the content. Its status flags decide whether the strip shows, and the bounds saved at
 * the end are read back by the next start.
 */
#include "StandaloneFilterWindow.h"

namespace QM
{
    namespace
    {
        struct Limits { int minWidth, minHeight, maxWidth, maxHeight; };

        /** The editor's limits as it can take them: with a fixed shape its smallest width asks
            for more than its smallest height (700 wide is 304 high), and a window limited by
            the smaller figure would cut the editor's bottom off. */
        Limits reachableLimits (const juce::ComponentBoundsConstrainer& c)
        {
            Limits l { c.getMinimumWidth(), c.getMinimumHeight(), c.getMaximumWidth(), c.getMaximumHeight() };
            if (const auto ratio = c.getFixedAspectRatio(); ratio > 0.0)
            {
                // Each line uses the result of the one before, so the pairs end up on the same
                // shape. With a ratio of 2, a minimum of 300 x 200 becomes 400 x 200, and a
                // maximum of 1000 x 400 becomes 800 x 400. Minimums only grow and maximums only
                // shrink, so no result lies outside the editor's own limits.
                l.minWidth = juce::jmax (l.minWidth, juce::roundToInt (l.minHeight * ratio));
                l.minHeight = juce::jmax (l.minHeight, juce::roundToInt (l.minWidth / ratio));
                l.maxWidth = juce::jmin (l.maxWidth, juce::roundToInt (l.maxHeight * ratio));
                l.maxHeight = juce::jmin (l.maxHeight, juce::roundToInt (l.maxWidth / ratio));
            }
            return l;
        }
    }

    // The order of the steps matters: the holder comes first because the content reads it, the
    // content brings the editor, the editor decides whether the window is resizable, and only then
    // can size and finally position be restored.
    StandaloneFilterWindow::StandaloneFilterWindow (const juce::String& title, VirtualMidiOutput* virtualMidiOutput,
                                                    juce::Colour backgroundColour, juce::PropertySet* settingsToUse,
                                                    const juce::String& preferredDefaultDeviceName,
                                                    juce::LookAndFeel* lookAndFeel,
                                                    const juce::Array<StandalonePluginHolder::PluginInOuts>& channels,
                                                    StandalonePluginHolder::DeviceSeams seams)
        : juce::DocumentWindow (title, backgroundColour, juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton),
          optionsButton ("Options"),
          settings (settingsToUse)
    {
        if (lookAndFeel != nullptr && &getLookAndFeel() != lookAndFeel)
            setLookAndFeel (lookAndFeel);
        // The last argument keeps the buttons off the left side, where resized() puts the options
        // button.
        setTitleBarButtonsRequired (juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false);

        // Neither tabbing nor clicking may move the keyboard focus to this button, so key presses
        // keep going where they went before.
        optionsButton.setWantsKeyboardFocus (false);
        optionsButton.setMouseClickGrabsKeyboardFocus (false);
        juce::Component::addAndMakeVisible (optionsButton);
        optionsButton.addListener (this);
        optionsButton.setTriggeredOnMouseDown (true);

        // Must exist before the content is made: the content's constructor dereferences it for the
        // processor and the status flags.
        pluginHolder = std::make_unique<StandalonePluginHolder> (virtualMidiOutput, settings, preferredDefaultDeviceName,
                                                                 channels, seams);

        // The window takes ownership, and the final true makes it follow the content's size from
        // now on. The restore step below depends on that, since it only sizes the editor.
        setContentOwned (new MainContentComponent (*this), true);

        if (auto* processor = pluginHolder->processor.get())
            if (auto* editor = processor->getActiveEditor())
                setResizable (editor->isResizable(), false);

        // The size of the last session, given to the editor: the window (its border now
        // final) follows it.
        if (auto* editor = getMainContent()->getEditor())
        {
            const auto& displays = juce::Desktop::getInstance().getDisplays();
            const auto* display = displays.getPrimaryDisplay();
            // The frame is measured as window minus editor, so it also holds the notice strip if
            // that is showing at this moment.
            const auto size = chooseEditorSize (settings, editor->getBounds(), getWidth() - editor->getWidth(),
                                                getHeight() - editor->getHeight(), editor->getConstrainer(),
                                                display != nullptr ? display->userArea : juce::Rectangle<int>());
            // Reaches the window in steps: the editor's listener resizes the content, and the
            // window resizes itself around the content.
            editor->setSize (size.getWidth(), size.getHeight());
        }

        // Chosen after the size is settled, because both the clamping and the centring use the
        // window's width and height.
        const auto position = choosePosition (settings, getWidth(), getHeight());
        if (auto* constrainer = getConstrainer())
            constrainer->setBoundsForComponent (this, { position.x, position.y, getWidth(), getHeight() }, false, false, false, false);
        else
            setTopLeftPosition (position);
    }

    StandaloneFilterWindow::~StandaloneFilterWindow()
    {
        // Bounds are saved first, while the window still has its content. The content goes before
        // the holder because its destructor tells the holder's processor that the editor is being
        // deleted.
        saveWindowBounds();
        pluginHolder->stopPlaying();
        clearContentComponent();
        pluginHolder = nullptr;
    }

    void StandaloneFilterWindow::saveWindowBounds()
    {
        // Without a settings object nothing is remembered, and the next window is centred at the
        // editor's own size.
        if (settings == nullptr)
            return;
        // These are the window's outer figures, title bar and any notice strip included;
        // chooseEditorSize takes the frame off again when it reads them.
        settings->setValue (StandalonePluginHolder::Keys::windowX, getX());
        settings->setValue (StandalonePluginHolder::Keys::windowY, getY());
        settings->setValue (StandalonePluginHolder::Keys::windowWidth, getWidth());
        settings->setValue (StandalonePluginHolder::Keys::windowHeight, getHeight());
    }

    void StandaloneFilterWindow::keepSession()
    {
        // The bounds come from the component's own stored rectangle, which is why this works after
        // the display connection is gone. The caller still has to have the settings written out,
        // as StandaloneFilterApp::keepSessionNow does.
        saveWindowBounds();
        pluginHolder->savePluginState();
        pluginHolder->saveAudioDeviceState();
    }

    juce::Point<int> StandaloneFilterWindow::choosePosition (juce::PropertySet* settings, int width, int height)
    {
        // -100 stands for "not saved". If either coordinate has that value the window is centred,
        // so a position counts only as a pair.
        int x = -100, y = -100;
        if (settings != nullptr)
        {
            x = settings->getIntValue (StandalonePluginHolder::Keys::windowX, -100);
            y = settings->getIntValue (StandalonePluginHolder::Keys::windowY, -100);
        }

        const auto& displays = juce::Desktop::getInstance().getDisplays();
        if (x != -100 && y != -100)
        {
            if (auto* display = displays.getDisplayForRect ({ x, y, width, height }))
            {
                const auto area = display->userArea;
                // The inner jmax keeps the range valid when the window is larger than the area: it
                // then sits at the left or top edge. On an area from 0 to 1920, a window 700 wide
                // saved at 1500 moves to 1220.
                x = juce::jlimit (area.getX(), juce::jmax (area.getX(), area.getRight() - width), x);
                y = juce::jlimit (area.getY(), juce::jmax (area.getY(), area.getBottom() - height), y);
            }
            return { x, y };
        }

        // The area assumed when no primary display is reported.
        juce::Rectangle<int> area (0, 0, 1024, 768);
        if (auto* main = displays.getPrimaryDisplay())
            area = main->userArea;
        // On a 1920 x 1080 area a 700 x 340 window lands at 960 - 350 = 610 and 540 - 170 = 370.
        return { area.getCentreX() - width / 2, area.getCentreY() - height / 2 };
    }

    juce::Rectangle<int> StandaloneFilterWindow::chooseEditorSize (juce::PropertySet* settings, juce::Rectangle<int> editorBounds,
                                                                   int frameWidth, int frameHeight,
                                                                   const juce::ComponentBoundsConstrainer* limits,
                                                                   juce::Rectangle<int> screenArea)
    {
        // Without limits there is nothing to check a saved size against, so the editor keeps the
        // size it has.
        if (settings == nullptr || limits == nullptr)
            return editorBounds;
        const auto savedWidth = settings->getIntValue (StandalonePluginHolder::Keys::windowWidth, 0);
        const auto savedHeight = settings->getIntValue (StandalonePluginHolder::Keys::windowHeight, 0);
        // Missing entries read as 0 and take the same way out as negative ones.
        if (savedWidth <= 0 || savedHeight <= 0)
            return editorBounds;

        auto maxWidth = limits->getMaximumWidth(), maxHeight = limits->getMaximumHeight();
        if (! screenArea.isEmpty())
        {
            // The screen can lower the maximum but never below the editor's minimum, so the ranges
            // given to jlimit stay in order. On a very small screen the minimum wins and the
            // window may be larger than the screen.
            maxWidth = juce::jmax (limits->getMinimumWidth(), juce::jmin (maxWidth, screenArea.getWidth() - frameWidth));
            maxHeight = juce::jmax (limits->getMinimumHeight(), juce::jmin (maxHeight, screenArea.getHeight() - frameHeight));
        }

        // With a fixed shape the width decides: the saved height may include the notice strip.
        auto width = juce::jlimit (limits->getMinimumWidth(), maxWidth, savedWidth - frameWidth);
        const auto ratio = limits->getFixedAspectRatio();
        if (ratio <= 0)
            return editorBounds.withSize (width, juce::jlimit (limits->getMinimumHeight(), maxHeight, savedHeight - frameHeight));

        // Example with a ratio of 2, a frame of 2 x 30 and a saved window of 902 x 480: the width
        // is 900 and the height 450. If the screen allows a height of only 370, the branch below
        // takes 370 and works the width back to 740.
        auto height = juce::roundToInt (width / ratio);
        if (height < limits->getMinimumHeight() || height > maxHeight)
        {
            height = juce::jlimit (limits->getMinimumHeight(), maxHeight, height);
            width = juce::roundToInt (height * ratio);
        }
        return editorBounds.withSize (width, height);
    }

    StandaloneFilterWindow::MainContentComponent* StandaloneFilterWindow::getMainContent() const
    {
        // Null until the constructor has set the content and again once the destructor has cleared
        // it; resized() can run in those phases, so keepOnScreen checks for it.
        return dynamic_cast<MainContentComponent*> (getContentComponent());
    }

    void StandaloneFilterWindow::closeButtonPressed()
    {
        // Only asks the message loop to end. The window is not deleted inside its own callback but
        // later, in StandaloneFilterApp::shutdown.
        juce::JUCEApplicationBase::quit();
    }

    void StandaloneFilterWindow::resized()
    {
        // The base class lays out title bar and content first, because keepOnScreen measures the
        // editor where that layout put it.
        juce::DocumentWindow::resized();
        optionsButton.setBounds (3, 3, 130, getTitleBarHeight() - 4);
        keepOnScreen();
    }

    double StandaloneFilterWindow::editorScaleToFit (juce::Rectangle<int> window, juce::Point<int> editorSize,
                                                     juce::Rectangle<int> area)
    {
        // Guards the division below; an editor without a size has nothing to shrink.
        if (editorSize.x <= 0 || editorSize.y <= 0)
            return 1.0;
        // The whole overshoot is taken from the editor's part, as the frame cannot shrink. A
        // window at 100 that is 900 wide passes an area ending at 960 by 40; with an editor 880
        // wide the factor is 840 / 880, about 0.95. An overshoot larger than the editor gives 0,
        // not a negative factor.
        const auto fit = [] (int start, int size, int end, int editorPart)
        {
            const int over = start + size - end;
            return over <= 0 ? 1.0 : juce::jmax (0.0, (double) (editorPart - over) / (double) editorPart);
        };
        // The smaller factor wins, so one scale for both directions brings both edges inside.
        return juce::jmin (fit (window.getX(), window.getWidth(), area.getRight(), editorSize.x),
                           fit (window.getY(), window.getHeight(), area.getBottom(), editorSize.y));
    }

    juce::BorderSize<int> StandaloneFilterWindow::getFrameAroundEditor()
    {
        // The window's own border and title bar, and the system's frame around it when there is one.
        auto around = getContentComponentBorder();
        // A window without a peer, or one whose system frame is not known yet, is measured by its
        // own border alone.
        if (auto* peer = getPeer())
            if (auto frame = peer->getFrameSizeIfPresent())
                around = { around.getTop() + frame->getTop(), around.getLeft() + frame->getLeft(),
                           around.getBottom() + frame->getBottom(), around.getRight() + frame->getRight() };
        return around;
    }

    void StandaloneFilterWindow::keepOnScreen()
    {
        auto* content = getMainContent();
        auto* editor = content != nullptr ? content->getEditor() : nullptr;
        // Resizing the editor below comes back through the content and the window's resized() to
        // this method; the flag ends that second round here.
        if (editor == nullptr || ! isOnDesktop() || keepingOnScreen)
            return;
        const juce::ScopedValueSetter<bool> once (keepingOnScreen, true);

        // Measured from the editor as it is now, with the parts around it at their fixed size:
        // the window's reported size may still be an earlier one, and what is shrunk away once
        // must not be taken again.
        const auto shown = editor->getScreenBounds();
        // The notice strip is not part of this rectangle. That does not change the result, because
        // only the right and bottom edges are compared and the strip lies above the editor.
        const auto window = getFrameAroundEditor().addedTo (shown);
        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window);
        if (display == nullptr || shown.isEmpty())
            return;

        const auto scale = editorScaleToFit (window, { shown.getWidth(), shown.getHeight() }, display->userArea);
        if (scale >= 1.0)
            return;
        // Only the overshoot goes (the editor's own limits still hold: its smallest size may
        // not fit a tiny display).
        const auto width = (int) std::floor (editor->getWidth() * scale), height = (int) std::floor (editor->getHeight() * scale);
        // The flags describe a drag of the bottom right corner: the top left stays where it is,
        // and the constrainer may adjust the size to its limits and shape. The factor was measured
        // on screen but is applied to the editor's own size, so a transform on the editor does no
        // harm; rounding down avoids a leftover pixel.
        if (auto* constrainer = editor->getConstrainer())
            constrainer->setBoundsForComponent (editor, editor->getBounds().withSize (width, height), false, false, true, true);
        else
            editor->setSize (width, height);
    }

    void StandaloneFilterWindow::buttonClicked (juce::Button*)
    {
        // The sender is not looked at, since the constructor registers this listener with the
        // options button alone.
        pluginHolder->showAudioSettingsDialog();
    }

    // ---- content ---------------------------------------------------------------------

    StandaloneFilterWindow::MainContentComponent::MainContentComponent (StandaloneFilterWindow& ownerToUse)
        : owner (ownerToUse), notification (this)
    {
        // A processor without an editor of its own gets the generic parameter view, and without a
        // processor the content stays empty; this is why the methods below test editor for null.
        auto& holder = *owner.pluginHolder;
        auto* processor = holder.processor.get();
        if (processor != nullptr)
            editor.reset (processor->hasEditor() ? processor->createEditorIfNeeded()
                                                 : new juce::GenericAudioProcessorEditor (*processor));

        // The status flags are plain values that announce nothing themselves. Whoever changes one
        // has to change statusCounter too, as the delayed callback in updateNotification does, or
        // the strip keeps its old state.
        statusWatcher = std::make_unique<ValueWatcher<int>> (holder.statusCounter, [this] (int) { updateNotification(); });

        setName ("Tindral main content");
        setWantsKeyboardFocus (false);

        if (editor != nullptr)
        {
            editor->addComponentListener (this);
            addAndMakeVisible (*editor);
        }
        addChildComponent (notification);
        // Gives the content its first size, which the window adopts when it takes the content. It
        // must follow addAndMakeVisible, because the editor's area is measured in this component's
        // coordinates.
        updateNotification();
        // The content's bare area lets clicks through, while the editor and the strip still
        // receive theirs.
        setInterceptsMouseClicks (false, true);
    }

    StandaloneFilterWindow::MainContentComponent::~MainContentComponent()
    {
        if (editor != nullptr)
        {
            // The listener goes first so that the editor's end cannot call back into a
            // half-destroyed content. The processor is told before the deletion, so it does not
            // keep a pointer to a dead editor as its active one.
            editor->removeComponentListener (this);
            if (auto* processor = owner.pluginHolder->processor.get())
                processor->editorBeingDeleted (editor.get());
            editor = nullptr;
        }
        statusWatcher = nullptr;
    }

    juce::String StandaloneFilterWindow::MainContentComponent::composeNotice (bool noMidiInput, bool audioStopped,
                                                                               bool devicesChanged, const juce::String& deviceNotice)
    {
        juce::String text;
        if (devicesChanged)
            text = deviceNotice;
        // Both problems share one sentence: "no MIDI input is enabled and the audio device has
        // stopped". With all three flags false the result is empty.
        if (noMidiInput || audioStopped)
        {
            text << "Tindral needs attention: ";
            if (noMidiInput)
                text << "no MIDI input is enabled";
            if (audioStopped)
                text << (noMidiInput ? " and " : "") << "the audio device has stopped";
            text << ". Click here to open the settings.";
        }
        return text;
    }

    void StandaloneFilterWindow::MainContentComponent::updateNotification()
    {
        auto& holder = *owner.pluginHolder;
        const bool problem = holder.noMidiInput || holder.audioStopped;
        const bool show = problem || holder.devicesChanged || holder.startNotice.isNotEmpty();

        // Set before any size changes below, because resized() and componentMovedOrResized() read
        // it to decide whether to leave room for the strip.
        shouldShowNotification = show;
        notification.setVisible (show);

        if (show)
        {
            if (holder.devicesChanged)
            {
                // The content may be deleted within the five seconds, so the callback holds a
                // pointer that turns null instead of a bare this.
                juce::Component::SafePointer<MainContentComponent> safeThis (this);
                juce::Timer::callAfterDelay (5000, [safeThis]
                {
                    if (safeThis != nullptr)
                    {
                        // A living content implies a living holder, given the order in the
                        // window's destructor. Clearing the flag and raising the counter brings
                        // updateNotification round again, which hides the strip unless a problem
                        // or a start notice remains.
                        auto& h = *safeThis->owner.pluginHolder;
                        h.devicesChanged = false;
                        ++h.statusCounter;
                    }
                });
            }
            // What went wrong at start is told first, until it is clicked away.
            notification.notification.setText (holder.startNotice.isNotEmpty()
                                                   ? holder.startNotice + " Click here to close this notice."
                                                   : composeNotice (holder.noMidiInput, holder.audioStopped,
                                                                    holder.devicesChanged, holder.deviceNotice),
                                               juce::dontSendNotification);
        }

        if (editor != nullptr)
        {
            // Taken before the content is resized, so the editor keeps its size when the strip
            // comes or goes and the window grows or shrinks instead.
            const auto rect = getSizeToContainEditor();
            const auto strip = show ? notificationHeight : 0;

            if (auto* constrainer = editor->getConstrainer())
            {
                const auto frame = owner.getFrameAroundEditor();
                const auto horizontal = frame.getLeftAndRight();
                const auto vertical = frame.getTopAndBottom() + strip;
                const auto limits = reachableLimits (*constrainer);
                // The window's limits are the editor's plus all that surrounds it, and they are
                // renewed here because the strip changes that sum. A minimum of 700 x 304 with a
                // frame of 2 x 30 and the strip of 38 gives 702 x 372. They are set before setSize
                // so that the window is not held to the old ones.
                owner.setResizeLimits (juce::jmax (10, limits.minWidth + horizontal), juce::jmax (10, limits.minHeight + vertical),
                                       limits.maxWidth + horizontal, limits.maxHeight + vertical);
            }

            setSize (rect.getWidth(), rect.getHeight() + strip);
        }
        // setSize does nothing when the size is unchanged, or is skipped without an editor, so the
        // layout is run explicitly.
        resized();
    }

    juce::Rectangle<int> StandaloneFilterWindow::MainContentComponent::getSizeToContainEditor() const
    {
        if (editor == nullptr)
            return {};
        // Converted through the editor's transform: an editor of 700 x 304 drawn at scale 2 needs
        // 1400 x 608 here.
        return getLocalArea (editor.get(), editor->getLocalBounds());
    }

    void StandaloneFilterWindow::MainContentComponent::componentMovedOrResized (juce::Component&, bool, bool)
    {
        // The editor is the source of this change. While the flag is set, resized() only positions
        // it; otherwise the content would size the editor again from its own rounded figures.
        const juce::ScopedValueSetter<bool> preventing (preventResizingEditor, true);
        if (editor != nullptr)
        {
            const auto rect = getSizeToContainEditor();
            setSize (rect.getWidth(), rect.getHeight() + (shouldShowNotification ? notificationHeight : 0));
        }
    }

    void StandaloneFilterWindow::MainContentComponent::resized()
    {
        auto r = getLocalBounds();
        if (shouldShowNotification)
            notification.setBounds (r.removeFromTop (notificationHeight));

        if (editor != nullptr)
        {
            // Bounds are set before the transform applies, so the wanted position goes through its
            // inverse. At scale 2 the spot below the strip, y = 38, becomes y = 19.
            const auto newPosition = r.getTopLeft().toFloat().transformedBy (editor->getTransform().inverted());
            // The second branch serves changes that come from the window. The editor's constrainer
            // may settle on another size than the one offered, and the content then follows
            // through componentMovedOrResized().
            if (preventResizingEditor)
                editor->setTopLeftPosition (newPosition.roundToInt());
            else
                editor->setBoundsConstrained (editor->getLocalArea (this, r.toFloat())
                                                  .withPosition (newPosition).toNearestInt());
        }
    }

    void StandaloneFilterWindow::MainContentComponent::buttonClicked (juce::Button*)
    {
        // Matches the text on show: a start notice hides the other messages, so the first click
        // closes it and a later one opens the settings.
        if (owner.pluginHolder->startNotice.isNotEmpty())
            owner.pluginHolder->dismissStartNotice();
        else
            owner.pluginHolder->showAudioSettingsDialog();
    }

    // ---- notice strip ----------------------------------------------------------------

    StandaloneFilterWindow::MainContentComponent::NotificationArea::NotificationArea (juce::Button::Listener* listener)
        : notification ("notification", "Tindral"), settingsButton ("Settings...")
    {
        // An opaque component must fill its whole area, which paint() does with its two
        // rectangles.
        setOpaque (true);
        setName ("Tindral notice strip");
        setWantsKeyboardFocus (false);
        notification.setColour (juce::Label::textColourId, juce::Colours::black);
        notification.setJustificationType (juce::Justification::centred);
        // The label covers most of the strip; letting clicks pass through it is what makes
        // mouseUp() below receive them.
        notification.setInterceptsMouseClicks (false, false);
        settingsButton.addListener (listener);
        addAndMakeVisible (notification);
        // Added without being made visible: the button serves to carry a click on the strip to the
        // listener.
        addChildComponent (settingsButton);
    }

    void StandaloneFilterWindow::MainContentComponent::NotificationArea::paint (juce::Graphics& g)
    {
        auto r = getLocalBounds();
        g.setColour (juce::Colour (184, 134, 11));
        // The bottom pixel row is cut off as a border line first, leaving 37 of the 38 rows for
        // the background.
        g.fillRect (r.removeFromBottom (1));
        g.setColour (juce::Colour (250, 250, 210));
        g.fillRect (r);
    }

    void StandaloneFilterWindow::MainContentComponent::NotificationArea::resized()
    {
        // The margin of 5 on each side leaves the label 28 of the strip's 38 pixels in height.
        auto r = getLocalBounds().reduced (5);
        notification.setBounds (r.withSize (juce::jmax (0, r.getWidth()), juce::jmax (0, r.getHeight())));
    }

    void StandaloneFilterWindow::MainContentComponent::NotificationArea::mouseUp (const juce::MouseEvent&)
    {
        // The click is posted as a message, so the listener, which may hide this strip or open a
        // dialog, runs after the mouse callback has returned.
        settingsButton.triggerClick();
    }
}
