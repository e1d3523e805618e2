#pragma once
#include "base/events/ValueWatcher.h"
#include "base/ui/Labels.h"
#include <juce_audio_utils/juce_audio_utils.h>
#include <array>
#include <utility>

class EditorState;
class SamplerEngine;

/** The sampler page's picture of the loaded sample: its waveform, its name, a hint
    while the sampler holds no sound, a highlight while files are dragged over the
    page, and one line per sampler voice at its play position whose opacity follows
    the voice's envelope. */
class SampleWaveform : public juce::Component, private juce::Timer
{
public:
    SampleWaveform (SamplerEngine& engine, EditorState& editorState);
    ~SampleWaveform() override;

    /** Shows this file (a file no reader takes changes nothing). */
    void setFile (const juce::File& file);
    /** Forgets the waveform and stops the refreshes; the name stays. */
    void clear();

    void setDropHighlight (bool on);
    bool hasDropHighlight() const noexcept { return dropHighlight; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void applyTheme();

    /** The opacity (0..255) of a voice's line for its envelope level. */
    static juce::uint8 voiceLineAlpha (float envelopeLevel) noexcept;

    QM::LockedLabel& getNameLabel() noexcept { return nameLabel; }
    QM::LockedLabel& getHintLabel() noexcept { return hintLabel; }
    const juce::AudioThumbnail& getThumbnail() const noexcept { return thumbnail; }
    bool isRefreshing() const { return isTimerRunning(); }

    static constexpr const char* hintText = "DROP SAMPLE HERE";

private:
    /** Repaints when a voice line moved or faded, or while the waveform is still being read;
        an idle sampler costs no painting. */
    void timerCallback() override;
    bool voicesChanged();

    SamplerEngine& engine;
    EditorState& editorState;
    bool dropHighlight = false;
    QM::LockedLabel nameLabel, hintLabel;
    juce::Path noSampleIcon;
    juce::AudioFormatManager formatManager;
    juce::AudioThumbnailCache thumbnailCache { 1 };
    juce::AudioThumbnail thumbnail { 512, formatManager, thumbnailCache };
    double startTime = 0.0, endTime = 0.0;
    // What the voice lines showed at the last look: position and opacity per voice.
    std::array<std::pair<float, juce::uint8>, 64> shownVoices {};
    ValueWatcher<int> themeWatcher;

    JUCE_DECLARE_NON_COPYABLE (SampleWaveform)
};
