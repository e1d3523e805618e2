/*
 * Shows the sampler page and passes the musician's actions to the sampler engine, whose listener
 * callbacks then bring the page up to date. Icons, dropped files and the file dialog all end in
 * chooseSample, and the waveform and folder list change only when the engine answers through
 * sampleLoaded. Knob moves go to the engine in sliderValueChanged, and changes made elsewhere come
 * back through the gain, transpose and envelope callbacks. The tab titles edit the shared pattern
 * instead. Dialogs answer later, so their callbacks hold a SafePointer to the page.
 */
#include "editor/soundpage/SamplerMainGUI.h"
#include "editor/shell/ThemeColours.h"
#include "editor/grid/PatternEdits.h"
#include "editor/shell/ScaledLayout.h"
#include "base/ui/FontManager.h"
#include "sound/SamplerProcessor.h"

namespace
{
    using namespace ThemeColours;
    // A folder, a triangle pointing left and one pointing right.
    const char* const openIconData = "M 0 1 L 0 8 L 10 8 L 10 2 L 4.5 2 L 3.5 0.5 L 0.5 0.5 Z";
    const char* const previousIconData = "M 8 0 L 8 8 L 0 4 Z";
    const char* const nextIconData = "M 0 0 L 8 4 L 0 8 Z";

    // These equal the size of Layout::settingsTab and have to stay so: resized places the children
    // by that size, while paint and regionAt draw and hit-test by these numbers.
    constexpr float pageWidthUnits = 179.0f, pageHeightUnits = 192.0f;

    juce::Font captionFont() { return getNamedFont ("NimbusSanL-Regu.ttf", 15.0f); }
    juce::Font titleFont() { return getNamedFont ("NimbusSanL-Bold.ttf", 15.0f); }

    QM::LockedLabel caption (const char* text, juce::uint32 colour, const juce::Font& font)
    {
        return QM::LockedLabel (text, 0.9f, juce::Justification::centred, juce::Colour (colour), font);
    }

    /** The extensions (without dot, lower case) of every format the engine reads. */
    juce::StringArray sampleExtensions (const juce::AudioFormatManager& formats)
    {
        // Leading dots and stars go and case is lowered, so \".WAV\" becomes \"wav\", the form
        // isSampleFileName compares with. A bare wildcard is left empty by this and removed below.
        juce::StringArray result;
        for (int i = 0; i < formats.getNumKnownFormats(); ++i)
            if (auto* format = formats.getKnownFormat (i))
                for (auto extension : format->getFileExtensions())
                    result.addIfNotAlreadyThere (extension.trimCharactersAtStart (".*").toLowerCase());
        result.removeEmptyStrings();
        return result;
    }

    juce::String patternsFor (const juce::StringArray& extensions)
    {
        // The extensions wav and aiff become \"*.wav;*.aiff\", the form the file chooser takes as
        // its filter.
        juce::StringArray patterns;
        for (const auto& extension : extensions)
            patterns.add ("*." + extension);
        return patterns.joinIntoString (";");
    }
}

//==============================================================================
SamplerMainGUI::ChooserLauncher& SamplerMainGUI::chooserLauncher()
{
    // One function object serves every page. It is returned by reference, so a function assigned
    // to it replaces the dialog for all of them; the two message functions below work the same
    // way.
    static ChooserLauncher launcher = [] (SamplerMainGUI& page, std::function<void (const juce::File&)> done)
    {
        const auto extensions = sampleExtensions (page.engine.getFormatManager());
        // Replaces (and so cancels) a chooser still open from an earlier request.
        page.fileChooser = std::make_unique<juce::FileChooser> ("Choose a sample",
                                                                juce::File::getSpecialLocation (juce::File::userHomeDirectory),
                                                                patternsFor (extensions), true);
        // The chooser has to outlive this call, which returns at once, and so the page owns it. A
        // cancelled dialog hands on an empty File, which openFileChooser ignores.
        page.fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                       [done = std::move (done)] (const juce::FileChooser& chooser) { done (chooser.getResult()); });
    };
    return launcher;
}

SamplerMainGUI::MissingSampleQuestion& SamplerMainGUI::missingSampleQuestion()
{
    static MissingSampleQuestion question = [] (juce::Component* associated, const juce::String& fileName,
                                                std::function<void (bool)> answer)
    {
        auto options = juce::MessageBoxOptions()
                           .withIconType (juce::MessageBoxIconType::InfoIcon)
                           .withTitle (TRANS ("Sample not found"))
                           .withMessage (TRANS ("The sample ") + fileName
                                         + TRANS (" cannot be found. Choose another sample, or clear the sampler?"))
                           .withButton (TRANS ("Choose a sample"))
                           .withButton (TRANS ("Clear the sampler"))
                           .withAssociatedComponent (associated);
        // The first button answers 1. Every other result becomes false, which sampleLoaded takes
        // as the wish to clear the sampler.
        juce::AlertWindow::showAsync (options, [answer = std::move (answer)] (int result) { answer (result == 1); });
    };
    return question;
}

SamplerMainGUI::RefusedSampleNotice& SamplerMainGUI::refusedSampleNotice()
{
    static RefusedSampleNotice notice = [] (juce::Component* associated, const juce::String& fileName)
    {
        auto options = juce::MessageBoxOptions()
                           .withIconType (juce::MessageBoxIconType::WarningIcon)
                           .withTitle (TRANS ("Sample not loaded"))
                           .withMessage (TRANS ("The file ") + fileName
                                         + TRANS (" holds no audio the sampler can play. The current sample stays."))
                           .withButton (TRANS ("OK"))
                           .withAssociatedComponent (associated);
        // No callback is needed, as nothing depends on how the notice is closed.
        juce::AlertWindow::showAsync (options, nullptr);
    };
    return notice;
}

//==============================================================================
SamplerMainGUI::SamplerMainGUI (SamplerProcessor& samplerToUse, EditorState& state)
    : sampler (samplerToUse), engine (samplerToUse.getEngine()), editorState (state),
      sequenceTitle (caption ("SEQUENCE", 0xff73b3ea, titleFont())),
      shapeTitle (caption ("STEP", 0xff73b3ea, titleFont())),
      waveformCaption (caption ("SAMPLE", 0xff2c5474, captionFont())),
      gainCaption (caption ("GAIN", 0xff2c5474, captionFont())),
      transposeCaption (caption ("PITCH", 0xff2c5474, captionFont())),
      attackCaption (caption ("ATTACK", 0xff2c5474, captionFont())),
      decayCaption (caption ("DECAY", 0xff2c5474, captionFont())),
      openIcon (juce::Drawable::parseSVGPath (openIconData)),
      previousIcon (juce::Drawable::parseSVGPath (previousIconData)),
      nextIcon (juce::Drawable::parseSVGPath (nextIconData)),
      bypassButton (state),
      internalButton (state),
      waveform (samplerToUse.getEngine(), state),
      themeWatcher (state.theme, [this] (const int&) { applyTheme(); }, true),
      gainKnob (SamplerSlider::gainRole, samplerToUse.getEngine(), -24.0, 6.0, 0.1, 0.0, state),
      transposeKnob (SamplerSlider::transposeRole, samplerToUse.getEngine(), -24.0, 24.0, 1.0, 0.0, state),
      attackKnob (SamplerSlider::attackRole, samplerToUse.getEngine(), 0.0, 2.0, 0.01, 0.01, state),
      decayKnob (SamplerSlider::decayRole, samplerToUse.getEngine(), 0.0, 2.0, 0.01, 0.09, state)
{
    setName ("SamplerMainGUI");
    for (auto* child : std::initializer_list<juce::Component*> { &sequenceTitle, &shapeTitle, &bypassButton, &internalButton,
                                                                 &waveformCaption, &gainCaption, &transposeCaption, &attackCaption,
                                                                 &decayCaption, &waveform, &gainKnob, &transposeKnob, &attackKnob,
                                                                 &decayKnob })
        addAndMakeVisible (child);

    for (auto* knob : { &gainKnob, &transposeKnob, &attackKnob, &decayKnob })
        knob->addListener (this);

    // The knobs show the engine's values and pass on only what the musician moves: a value
    // finer than a knob's step (a 1 ms attack) stays as the engine holds it.
    attackKnob.showValue (engine.getAttack());
    decayKnob.showValue (engine.getDecay());
    gainKnob.showValue (engine.getGainDb());
    // Calls the listener method directly, so a page opened after the engine loaded its file goes
    // through the same steps as for a new one, including the question about a missing sample.
    sampleLoaded (&engine, engine.getCurrentFile());
    transposeKnob.showValue (engine.getTranspose());
    // Registered last, once the knobs and the waveform already show the engine's state.
    engine.addListener (this);
}

SamplerMainGUI::~SamplerMainGUI()
{
    // The engine outlives this page, so it must drop its pointer to it before the members go.
    // Resetting the chooser ends a dialog that is still open.
    engine.removeListener (this);
    stopTimer();
    fileChooser.reset();
}

//==============================================================================
void SamplerMainGUI::applyTheme()
{
    const int theme = editorState.theme;
    // A theme outside 1 to 3 makes the captions fully transparent, whereas the two titles below
    // keep the colour they had.
    const juce::Colour captionColour (theme == 1 ? 0xff2c5474u : theme == 2 ? 0xffb7c1ebu : theme == 3 ? 0xffff9e6au : 0u);
    for (auto* label : { &waveformCaption, &gainCaption, &transposeCaption, &attackCaption, &decayCaption })
        label->setTextColour (captionColour);
    if (theme >= 1 && theme <= 3)
    {
        const auto titleColour = ThemeColours::inactiveTabTitle (theme);
        sequenceTitle.setTextColour (titleColour);
        shapeTitle.setTextColour (titleColour);
    }
    for (auto* label : { &sequenceTitle, &shapeTitle, &waveformCaption, &gainCaption, &transposeCaption, &attackCaption, &decayCaption })
        label->repaint();
}

void SamplerMainGUI::resized()
{
    // The scaling uses each child's parent, which is this page, so the children must have been
    // added before they can be placed; a child without a parent is skipped.
    const auto& page = Layout::settingsTab;
    page.setBoundsScaled (bypassButton, 14, 15.1f, 12, 12);
    Layout::placeTabTitles (sequenceTitle, shapeTitle);
    page.setBoundsScaled (internalButton, 147, 9, 24, 24);
    page.setBoundsScaled (waveformCaption, 20, 38, 50, 12);
    page.setBoundsScaled (waveform, 20, 56, 140, 62);
    // Four columns over the page's whole inner width: "ATTACK" needs every unit of its column
    // and "DECAY" nearly all of its own. To keep the two apart as words, "ATTACK" and "PITCH"
    // sit a little left of their knobs, in the room the short "GAIN" leaves, and "DECAY" a
    // little right, in the page's margin.
    SamplerSlider* knobs[] = { &gainKnob, &transposeKnob, &attackKnob, &decayKnob };
    QM::LockedLabel* captions[] = { &gainCaption, &transposeCaption, &attackCaption, &decayCaption };
    // Offsets in design units, in the order of the columns. ATTACK then spans 88.5 to 127.5 and
    // DECAY 131 to 170, which leaves 3.5 units between their boxes.
    const float captionShift[] = { 0.0f, -3.0f, -1.5f, 2.0f };
    for (int i = 0; i < 4; ++i)
    {
        // Columns start at 12, 51, 90 and 129 and the last ends at 168. A knob is 34 wide in a
        // column of 39, so 2.5 on each side centres it.
        const float column = 12.0f + 39.0f * (float) i;
        page.setBoundsScaled (knobs[i], column + 2.5f, 124, 34, 37);
        page.setBoundsScaled (captions[i], column + captionShift[i], 165, 39, 12);
    }
}

void SamplerMainGUI::paint (juce::Graphics& g)
{
    const float width = (float) getWidth(), height = (float) getHeight();
    // u scales across and v down. They are equal while the page keeps its 179 to 192 proportions.
    const float u = width / pageWidthUnits, v = height / pageHeightUnits;
    const int theme = editorState.theme;

    // For a theme outside 1 to 3 no colour is set here, so the drawing goes on with whatever
    // colour the context holds.
    setByTheme (g, theme, 0xffa3d7fb, 0xff535b77, 0xff92401a);
    g.drawRoundedRectangle (box (0.5f * u, 0.5f * u, width - u, height - u), 20 * v, 2 * u);

    const auto inner = box (u, u, width - 2 * u, height - 2 * u);
    if (theme == 1)
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe6eda6), 0, 0, juce::Colour (0xff99d5af), 0, height, false));
    else if (theme == 2)
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff384154), 0, 0, juce::Colour (0xff465169), 0, height, false));
    else if (theme == 3)
        g.setColour (juce::Colour (0xff010101));
    // The body lies u further in than the page's edge, so its corner radius is smaller by u to
    // follow the frame, and stops at zero on a tiny page.
    g.fillRoundedRectangle (inner, juce::jmax (0.0f, 20 * v - u));

    setByTheme (g, theme, 0xff9dd5ae, 0xff525b78, 0xffc07b4a);
    g.fillRoundedRectangle (box (11 * u, 11 * v, 158 * u, 20 * v), 10 * u);

    // The order matters: pressedIcon counts from 1 in this order, and mouseDown passes the same
    // numbers to pressFeedback. The areas match the click areas in regionAt.
    const std::pair<const juce::Path*, juce::Rectangle<float>> icons[] = {
        { &openIcon, box (106 * u, 41 * v, 10 * u, 8 * v) },
        { &previousIcon, box (133 * u, 41 * u, 8 * u, 8 * u) },
        { &nextIcon, box (151 * u, 41 * u, 8 * u, 8 * u) },
    };
    for (int i = 0; i < 3; ++i)
    {
        const bool pressed = pressedIcon == i + 1;
        // Used by themes 2 and 3 only, which show a press by fading the icon to 102 of 255; theme
        // 1 has a second colour for it.
        const juce::Colour base (theme == 2 ? 0xffb7c1ebu : 0xffff9e6au);
        if (theme == 1)
            g.setColour (juce::Colour (pressed ? 0xff649dceu : 0xff2b5272u));
        else if (theme == 2 || theme == 3)
            g.setColour (pressed ? base.withAlpha ((juce::uint8) 0x66) : base);
        const auto& [path, area] = icons[i];
        if (! path->isEmpty())
            g.fillPath (*path, path->getTransformToScaleToFit (area, false));
    }

    setByTheme (g, theme, 0xc42b5272, 0xc4b7c1eb, 0xc4ff9e6a);
    // A divider one unit wide at x 124, between the folder icon, which ends at 116, and the
    // arrows, which start at 133.
    g.fillRect (box (124 * u, 39 * v, u, 12 * v));
}

//==============================================================================
SamplerMainGUI::Region SamplerMainGUI::regionAt (juce::Point<float> position, float pageWidth) noexcept
{
    // The negated test also refuses a NaN width, and a zero width would make the divisions below
    // meaningless.
    if (! (pageWidth > 0.0f))
        return Region::none;
    // Both axes are measured by the width, so the areas fit the picture while the page keeps its
    // proportions. On a page 358 wide the unit is 2, and a click at (220, 90) becomes (110, 45),
    // which is the folder icon.
    const float unit = pageWidth / pageWidthUnits;
    const float x = position.x / unit, y = position.y / unit;
    // The edges are excluded, so a click exactly on the split at 95 belongs to neither tab.
    const auto inside = [x, y] (float left, float right, float top, float bottom)
    { return x > left && x < right && y > top && y < bottom; };

    if (inside (11, Layout::tabHeaderSplit, 11, 31)) return Region::sequenceTab;
    if (inside (Layout::tabHeaderSplit, Layout::tabHeaderSplit + 50.0f, 11, 31)) return Region::shapeTab;
    if (inside (106, 116, 41, 49)) return Region::openIcon;
    if (inside (133, 141, 41, 49)) return Region::previousIcon;
    if (inside (151, 159, 41, 49)) return Region::nextIcon;
    return Region::none;
}

void SamplerMainGUI::mouseDown (const juce::MouseEvent& event)
{
    auto& model = *editorState.model;
    switch (regionAt (event.position, (float) getWidth()))
    {
        case Region::sequenceTab:
            // Goes to the sequence settings: page 0 with no step selected. The flag is raised only
            // if a step was selected until now.
            PatternEdits::editAndPublish (editorState, [&model] (SequenceState& pattern)
            {
                pattern.pageSelector = 0;
                if (pattern.selectedStep != -1)
                {
                    pattern.selectedStep = -1;
                    model.sequenceTabShown.exchange (true);
                }
            });
            break;

        case Region::shapeTab:
        {
            // Picks the step to show: the current one, or, if there is none (-1), the first whose
            // shapeValue is above 0. With shape values 0, 0, 3 that is step 2.
            int step = model.currentStep.load();
            if (step == -1)
            {
                const auto& steps = editorState.pattern->steps;
                for (int i = 0; i < (int) steps.size(); ++i)
                    if (steps[(size_t) i].shapeValue > 0)
                    {
                        step = i;
                        break;
                    }
            }
            // Still -1 when no step has a shape, and a current step may lie beyond this pattern's
            // steps; in both cases the click changes nothing.
            if (! juce::isPositiveAndBelow (step, (int) editorState.pattern->steps.size()))
                break;
            // The step is copied into the edit, so page, selection and flag are set together from
            // the index checked above.
            PatternEdits::editAndPublish (editorState, [&model, step] (SequenceState& pattern)
            {
                if (pattern.pageSelector != 0)
                    pattern.pageSelector = 0;
                pattern.selectedStep = step;
                model.sequenceTabShown.exchange (false);
            });
            break;
        }

        // The feedback comes first, so the icon is already marked when the dialog opens or the
        // file loads.
        case Region::openIcon: pressFeedback (1); openFileChooser(); break;
        case Region::previousIcon: pressFeedback (2); loadPreviousFile(); break;
        case Region::nextIcon: pressFeedback (3); loadNextFile(); break;
        case Region::none: break;
    }
}

void SamplerMainGUI::pressFeedback (int icon)
{
    pressedIcon = icon;
    repaint();
    // Starting a running timer sets it back, so after quick presses the newest icon gets its full
    // 100 ms.
    startTimer (100);
}

void SamplerMainGUI::timerCallback()
{
    pressedIcon = 0;
    repaint();
    // Stopped by hand because the timer repeats, and one tick is enough to release the icon.
    stopTimer();
}

//==============================================================================
void SamplerMainGUI::loadPreviousFile()
{
    if (folderFiles.isEmpty())
        return;
    // Steps back and wraps round: with five files, 3 goes to 2, and both 0 and -1 (sample not in
    // the list) go to 4. The index moves before the file is tried, so a refused file does not
    // block the way and the next press goes on past it.
    currentIndex = currentIndex < 1 ? folderFiles.size() - 1 : currentIndex - 1;
    chooseSample (folderFiles[currentIndex]);
}

void SamplerMainGUI::loadNextFile()
{
    if (folderFiles.isEmpty())
        return;
    // The same going forward: with five files, 1 goes to 2, while 4 and -1 both go to 0.
    currentIndex = currentIndex + 1 >= folderFiles.size() || currentIndex < 0 ? 0 : currentIndex + 1;
    chooseSample (folderFiles[currentIndex]);
}

bool SamplerMainGUI::isSampleFileName (const juce::File& file, const juce::StringArray& extensions)
{
    // \"Kick.WAV\" gives \"wav\" and matches whatever its case; a name without an extension is
    // refused.
    const auto extension = file.getFileExtension().trimCharactersAtStart (".").toLowerCase();
    return extension.isNotEmpty() && extensions.contains (extension);
}

// Builds the list the arrow icons step through from the folder of the loaded sample. An empty File
// has no folder and leaves the list alone.
void SamplerMainGUI::refreshFolderList (const juce::File& sample)
{
    if (sample == juce::File())
        return;
    const auto folder = sample.getParentDirectory();
    // Samples from the same folder keep the list, so stepping through it does not scan the disk at
    // each load. Files added to the folder meanwhile appear only after a sample from another
    // folder was loaded.
    if (folder.getFullPathName() == listFolder)
        return;

    listFolder = folder.getFullPathName();
    const auto extensions = sampleExtensions (engine.getFormatManager());
    folderFiles.clearQuick();
    // Looks at the files of this folder only, not at its subfolders.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        if (isSampleFileName (entry.getFile(), extensions))
            folderFiles.add (entry.getFile());

    std::sort (folderFiles.begin(), folderFiles.end(), [] (const juce::File& a, const juce::File& b)
    {
        // Natural order puts kick2 before kick10. Names it takes as equal, such as those that
        // differ only in case, fall back to a plain comparison, so the order does not depend on
        // how the disk lists them.
        const int byName = a.getFileName().compareNatural (b.getFileName());
        return byName != 0 ? byName < 0 : a.getFileName() < b.getFileName();
    });
    // Gives -1 if the sample is not in the list, for instance because of its extension; both arrow
    // methods accept that.
    currentIndex = folderFiles.indexOf (sample);
}

void SamplerMainGUI::loadIfUsable (const juce::File& file)
{
    // Folders, vanished files and names that are only an extension, like \".wav\", are passed over
    // without a notice.
    if (file.getFileNameWithoutExtension().isNotEmpty() && file.existsAsFile())
        chooseSample (file);
}

void SamplerMainGUI::chooseSample (const juce::File& file)
{
    // Only the refusal is handled here. After a success the page changes through sampleLoaded, so
    // it shows what the engine really holds.
    if (! engine.chooseSample (file))
        refusedSampleNotice() (getParentComponent(), file.getFileName());
}

void SamplerMainGUI::openFileChooser()
{
    // The page may be deleted while the dialog is open; the pointer then turns null and the choice
    // is dropped.
    juce::Component::SafePointer<SamplerMainGUI> alive (this);
    chooserLauncher() (*this, [alive] (const juce::File& chosen)
    {
        if (alive != nullptr && chosen != juce::File())
            alive->loadIfUsable (chosen);
    });
}

//==============================================================================
void SamplerMainGUI::fileDragEnter (const juce::StringArray&, int, int)
{
    waveform.setDropHighlight (true);
}

void SamplerMainGUI::fileDragExit (const juce::StringArray&)
{
    waveform.setDropHighlight (false);
}

void SamplerMainGUI::filesDropped (const juce::StringArray& files, int, int)
{
    // Each usable file is loaded in turn, so after a drop of several the last one the engine
    // accepts stays. Relative paths are skipped because juce::File expects absolute ones.
    for (const auto& path : files)
        if (juce::File::isAbsolutePath (path))
            loadIfUsable (juce::File (path));
    // Takes back what fileDragEnter switched on, as the drag is over whether or not a file was
    // loaded.
    waveform.setDropHighlight (false);
}

//==============================================================================
void SamplerMainGUI::sliderValueChanged (juce::Slider* slider)
{
    // The knob is recognised by its address, and its value goes to the engine in the type the
    // setter takes: float for gain, attack and decay, whole semitones for the pitch.
    if (slider == &gainKnob)
        engine.setGainDb ((float) gainKnob.getValue());
    else if (slider == &transposeKnob)
        engine.setTranspose ((int) transposeKnob.getValue());
    else if (slider == &attackKnob)
        engine.setAttack ((float) attackKnob.getValue());
    else if (slider == &decayKnob)
        engine.setDecay ((float) decayKnob.getValue());
}

void SamplerMainGUI::sampleLoaded (SamplerEngine* source, const juce::File& sample)
{
    if (source != &engine)
        return;

    // The number of sounds tells whether the load worked. The cases below all deal with an engine
    // left without a sound.
    if (engine.getSynthesiser().getNumSounds() > 0)
    {
        refreshFolderList (sample);
        waveform.setFile (sample);
        return;
    }

    // No file name means there is nothing to retry or to ask about.
    if (sample.getFileNameWithoutExtension().isEmpty())
        return;

    juce::Component::SafePointer<SamplerMainGUI> alive (this);
    if (sample.existsAsFile())
    {
        // The engine has no sound although the file is there: load it once more.
        juce::MessageManager::callAsync ([alive, sample]
        {
            // Runs later from the message queue, after this callback has returned, so the page has
            // to be checked again. The retry uses loadSample directly and so does not pass the
            // refusal notice in chooseSample.
            if (alive != nullptr)
                alive->engine.loadSample (sample);
        });
        return;
    }

    // A default sample that is not installed leaves the sampler quiet without a word.
    if (sample == SamplerEngine::getDefaultSampleFile())
        return;

    // Reached only when the file does not exist and is not the default sample. From the
    // constructor the page has no parent yet, so the question then gets a null component.
    missingSampleQuestion() (getParentComponent(), sample.getFileName(), [alive] (bool chooseAnother)
    {
        if (alive == nullptr)
            return;
        if (chooseAnother)
            alive->openFileChooser();
        else
            alive->engine.reset();
    });
}

void SamplerMainGUI::envelopeChanged (SamplerEngine* source)
{
    if (source != &engine)
        return;
    // The callback does not say which value changed, so both knobs are refreshed.
    attackKnob.showValue (engine.getAttack());
    decayKnob.showValue (engine.getDecay());
}

void SamplerMainGUI::sampleCleared (SamplerEngine* source)
{
    // The folder list and its index stay, so the arrows can still load a neighbour of the cleared
    // sample.
    if (source == &engine)
        waveform.clear();
}

void SamplerMainGUI::gainChanged (SamplerEngine* source, float gainDb)
{
    if (source == &engine)
        gainKnob.showValue (gainDb);
}

void SamplerMainGUI::transposeChanged (SamplerEngine* source, int semitones)
{
    if (source == &engine)
        transposeKnob.showValue (semitones);
}
