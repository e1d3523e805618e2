#pragma once
#include "editor/tabs/LowerPanelButtons.h"
#include "editor/soundpage/SampleWaveform.h"
#include "editor/soundpage/SamplerSlider.h"
#include "base/events/ValueWatcher.h"
#include "base/ui/Labels.h"
#include "sound/SamplerEngine.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

class EditorState;
class SamplerProcessor;

/** The internal sampler's page in the lower panel: tabs back to the sequence or step
    settings, the sample's waveform with open, previous and next icons, and knobs for
    gain, transpose, attack and decay. It edits the sampler engine through its setters
    and follows it as its listener; a sample comes from a file chooser, from stepping
    through the current sample's folder, or from a file dropped on the page. */
class SamplerMainGUI : public juce::Component,
                       public juce::Slider::Listener,
                       public SamplerEngine::Listener,
                       public juce::FileDragAndDropTarget,
                       private juce::Timer
{
public:
    SamplerMainGUI (SamplerProcessor& sampler, EditorState& editorState);
    ~SamplerMainGUI() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override {}
    void sliderDragEnded (juce::Slider*) override {}

    void sampleLoaded (SamplerEngine*, const juce::File& sample) override;
    void envelopeChanged (SamplerEngine*) override;
    void sampleCleared (SamplerEngine*) override;
    void gainChanged (SamplerEngine*, float gainDb) override;
    void transposeChanged (SamplerEngine*, int semitones) override;

    bool isInterestedInFileDrag (const juce::StringArray&) override { return true; }
    void fileDragEnter (const juce::StringArray&, int, int) override;
    void fileDragMove (const juce::StringArray&, int, int) override {}
    void fileDragExit (const juce::StringArray&) override;
    void filesDropped (const juce::StringArray& files, int, int) override;

    void applyTheme();
    void refreshFolderList (const juce::File& sample);
    void openFileChooser();
    void loadPreviousFile();
    void loadNextFile();

    /** What a press at this point of a page of this width hits. */
    enum class Region { none, sequenceTab, shapeTab, openIcon, previousIcon, nextIcon };
    static Region regionAt (juce::Point<float> position, float pageWidth) noexcept;

    /** The file patterns of the samples the sampler reads (extensions ignoring case). */
    static bool isSampleFileName (const juce::File& file, const juce::StringArray& extensions);

    /** Shows a chooser for one sample file and calls back with the choice (an empty file when
        cancelled); the page owns what it shows. Tests replace it. */
    using ChooserLauncher = std::function<void (SamplerMainGUI& page, std::function<void (const juce::File&)> done)>;
    static ChooserLauncher& chooserLauncher();

    /** Asks what to do about a sample that is gone: true opens the chooser, false clears the
        sampler. Tests replace it. */
    using MissingSampleQuestion = std::function<void (juce::Component* associated, const juce::String& fileName,
                                                      std::function<void (bool chooseAnother)> answer)>;
    static MissingSampleQuestion& missingSampleQuestion();

    /** Tells that a chosen file holds no audio the sampler can play and that the current
        sample stays. Tests replace it. */
    using RefusedSampleNotice = std::function<void (juce::Component* associated, const juce::String& fileName)>;
    static RefusedSampleNotice& refusedSampleNotice();

    // What tests look at.
    SamplerEngine& getEngine() noexcept { return engine; }
    SampleWaveform& getWaveform() noexcept { return waveform; }
    SamplerSlider& getGainKnob() noexcept { return gainKnob; }
    SamplerSlider& getTransposeKnob() noexcept { return transposeKnob; }
    SamplerSlider& getAttackKnob() noexcept { return attackKnob; }
    SamplerSlider& getDecayKnob() noexcept { return decayKnob; }
    const juce::Array<juce::File>& getFolderFiles() const noexcept { return folderFiles; }
    int getCurrentIndex() const noexcept { return currentIndex; }
    int getPressedIcon() const noexcept { return pressedIcon; }
    QM::LockedLabel& getSequenceTitle() noexcept { return sequenceTitle; }
    QM::LockedLabel& getWaveformCaption() noexcept { return waveformCaption; }

    std::unique_ptr<juce::FileChooser> fileChooser;

private:
    void timerCallback() override;
    void pressFeedback (int icon);
    void loadIfUsable (const juce::File& file);
    /** Loads a file the user chose or stepped to; shows the refusal of one that holds no
        playable audio (the current sample stays). */
    void chooseSample (const juce::File& file);

    SamplerProcessor& sampler;
    SamplerEngine& engine;
    EditorState& editorState;
    QM::LockedLabel sequenceTitle, shapeTitle, waveformCaption, gainCaption, transposeCaption, attackCaption, decayCaption;
    juce::Path openIcon, previousIcon, nextIcon;
    int pressedIcon = 0;
    BypassButton bypassButton;
    InternalButton internalButton;
    SampleWaveform waveform;
    ValueWatcher<int> themeWatcher;
    SamplerSlider gainKnob, transposeKnob, attackKnob, decayKnob;
    juce::String listFolder;
    juce::Array<juce::File> folderFiles;
    int currentIndex = 0;

    JUCE_DECLARE_NON_COPYABLE (SamplerMainGUI)
};
