/*
 * Draws the loaded sample with a moving line per voice and keeps that picture fresh with a timer.
 * setFile checks the file, hands it to the thumbnail and starts the timer; each tick compares the
 * voices with what was last seen and asks for a repaint only if something differs or the thumbnail
 * is still loading. paint reads the synthesiser afresh, and its number of sounds, not the
 * thumbnail, decides between the empty icon and the waveform.
 */
#include "editor/soundpage/SampleWaveform.h"
#include "editor/shell/ThemeColours.h"
#include "editor/shell/ScaledLayout.h"
#include "base/ui/FontManager.h"
#include "model/EditorState.h"
#include "sound/SamplerEngine.h"
#include "platform/RegularFiles.h"

namespace
{
    using namespace ThemeColours;
    // A page with a folded corner and a wave across it.
    const char* const noSampleIconData = "M 0 0 L 6 0 L 9 3 L 9 10 L 0 10 Z M 6 0 L 6 3 L 9 3 "
                                         "M 1.5 6.5 L 3 4.5 L 4.5 8 L 6 5.5 L 7.5 6.5";

    /** A reader from the first format that claims the file's extension and accepts it, as
        the format manager chooses; only a regular file is opened (a pipe would wait). */
    std::unique_ptr<juce::AudioFormatReader> readerFor (juce::AudioFormatManager& formats, const juce::File& file)
    {
        for (auto* format : formats)
        {
            if (! format->canHandleFile (file))
                continue;
            auto stream = std::make_unique<ZB::RegularFileInputStream> (file);
            // A file that cannot be opened ends the search, since another format would meet the
            // same file.
            if (! stream->openedOk())
                return {};
            // The true flag makes the format delete the stream if it refuses it, and an accepted
            // stream belongs to the reader, so the released pointer has an owner either way. After
            // a refusal the next format gets a fresh stream from the start.
            if (auto* reader = format->createReaderFor (stream.release(), true))
                return std::unique_ptr<juce::AudioFormatReader> (reader);
        }
        return {};
    }
}

SampleWaveform::SampleWaveform (SamplerEngine& engineToUse, EditorState& state)
    : engine (engineToUse), editorState (state),
      nameLabel ({}, 1.0f, juce::Justification::centredLeft, juce::Colour (0xffb7c1eb), getNamedFont ("NimbusSanL-Regu.ttf", 15.0f)),
      hintLabel (hintText, 1.0f, juce::Justification::centred, juce::Colour (0xffb7c1eb), getNamedFont ("NimbusSanL-Regu.ttf", 15.0f)),
      noSampleIcon (juce::Drawable::parseSVGPath (noSampleIconData)),
      themeWatcher (state.theme, [this] (const int&) { applyTheme(); resized(); }, true)
{
    formatManager.registerBasicFormats();
    nameLabel.setShrinksToFit (false); // a long file name ends in an ellipsis
    addAndMakeVisible (nameLabel);
    addAndMakeVisible (hintLabel);
}

SampleWaveform::~SampleWaveform()
{
    // The timer stops before the thumbnail loses its source, so no refresh runs during the
    // teardown.
    stopTimer();
    thumbnail.setSource (nullptr);
}

void SampleWaveform::setFile (const juce::File& file)
{
    // This reader only tests the file and is dropped at once; the thumbnail opens the file again
    // through its own source. Testing first means a refused file leaves the name, waveform and
    // timer as they were.
    if (readerFor (formatManager, file) == nullptr)
        return;
    nameLabel.setText (file.getFileName().toUpperCase());
    hintLabel.setVisible (false);
    thumbnail.setSource (new ZB::RegularFileInputSource (file));
    startTime = 0.0;
    // The length is known as soon as the source is set, while the peaks are still being read in
    // the background.
    endTime = thumbnail.getTotalLength();
    // A position of -1 stands for nothing seen yet, so a voice at 0 with opacity 0 still counts as
    // changed at the first tick.
    shownVoices.fill ({ -1.0f, 0 });
    startTimer (16);
    repaint();
}

// Compares each voice's position and opacity with the last look and stores the new values. The
// loop does not stop at the first difference, because the remaining entries would then go stale
// and report a change later.
bool SampleWaveform::voicesChanged()
{
    auto& synth = engine.getSynthesiser();
    bool changed = false;
    const int count = juce::jmin (synth.getNumVoices(), (int) shownVoices.size());
    for (int index = 0; index < count; ++index)
    {
        auto* voice = dynamic_cast<QMSamplerVoice*> (synth.getVoice (index));
        const std::pair<float, juce::uint8> now { voice != nullptr ? voice->getPlayPosition() : 0.0f,
                                                  voice != nullptr ? voiceLineAlpha (voice->getEnvelopeLevel()) : (juce::uint8) 0 };
        if (now != shownVoices[(size_t) index])
        {
            shownVoices[(size_t) index] = now;
            changed = true;
        }
    }
    // Voices beyond the 64 remembered ones cannot be compared, so having more than that always
    // counts as a change.
    return changed || synth.getNumVoices() > count;
}

void SampleWaveform::timerCallback()
{
    const bool reading = ! thumbnail.isFullyLoaded();
    // voicesChanged comes first because it also updates shownVoices; behind a true reading the
    // short circuit would skip it.
    if (voicesChanged() || reading)
        repaint();
}

void SampleWaveform::clear()
{
    thumbnail.setSource (nullptr);
    stopTimer();
    repaint();
}

void SampleWaveform::setDropHighlight (bool on)
{
    dropHighlight = on;
    repaint();
}

void SampleWaveform::applyTheme()
{
    const int theme = editorState.theme;
    // A theme outside 1 to 3 gives the default colour, which is fully transparent, so the name is
    // not seen.
    nameLabel.setTextColour (theme == 1 ? juce::Colour (0xffa3d7fb)
                             : theme == 2 ? juce::Colour (0xffb7c1eb)
                             : theme == 3 ? juce::Colour (0xfffdff93)
                                          : juce::Colour());
    hintLabel.setTextColour (juce::Colour (theme == 1 ? 0xffb4d2ea : 0xfffdff93));
}

void SampleWaveform::resized()
{
    Layout::waveformView.setBoundsScaled (nameLabel, 50.0f, 2.0f, 86.0f, 10.0f);
    Layout::waveformView.setBoundsScaled (hintLabel, 4.0f, 34.0f, 132.0f, 12.0f);
}

juce::uint8 SampleWaveform::voiceLineAlpha (float e) noexcept
{
    if (! (e >= 0.0f)) // below 0, or not a number
        return 0;
    // Handled before the conversion, so a huge or infinite level never reaches the rounding. Below
    // it, a level of 0.2 gives 0.2 * 255 = 51.
    if (e >= 1.0f)
        return 255;
    const int alpha = juce::roundToInt (e * 255.0f);
    return (juce::uint8) juce::jlimit (0, 255, alpha);
}

void SampleWaveform::paint (juce::Graphics& g)
{
    const float width = (float) getWidth(), height = (float) getHeight();
    // One design unit in pixels, taken from the width and used for both directions: a 280 pixel
    // wide view gives 2.
    const float u = width / 140.0f;
    const int theme = editorState.theme;

    setByTheme (g, theme, 0xffa3d7fb, 0x80252831, 0x4c92401a);
    g.drawRoundedRectangle (box (u, u, width - 2 * u, height - 2 * u), 5 * u, u);

    setByTheme (g, theme, 0xff2b5272, 0xff535b77, 0x6654240d);
    const auto inner = box (2 * u, 2 * u, width - 4 * u, height - 4 * u);
    g.fillRoundedRectangle (inner, 4 * u);

    if (dropHighlight)
    {
        g.setColour (juce::Colour (0x33ffffff));
        g.fillRoundedRectangle (inner, 4 * u);
    }

    auto& synth = engine.getSynthesiser();
    if (synth.getNumSounds() == 0)
    {
        g.setColour (juce::Colour (theme == 1 ? 0xff9abad6 : 0xfffdff93));
        if (! noSampleIcon.isEmpty())
            g.strokePath (noSampleIcon, juce::PathStrokeType (u, juce::PathStrokeType::mitered, juce::PathStrokeType::butt),
                          noSampleIcon.getTransformToScaleToFit (box (65 * u, 21 * u, 9 * u, 10 * u), false));
        return;
    }

    if (thumbnail.getTotalLength() > 0.0)
    {
        g.setColour (juce::Colour (0xfffdff93));
        // Whole pixels, rounded down: at u = 2 the waveform starts 5 pixels in, just inside the
        // frame.
        const int i = (int) (2.5f * u);
        auto w = getWidth() - 2 * i, h = getHeight() - 2 * i;
        thumbnail.drawChannels (g, { i, i, w < 1 ? 0 : w, h < 1 ? 0 : h }, startTime, endTime, 1.0f);
    }

    for (int index = 0; index < synth.getNumVoices(); ++index)
    {
        // The framework fetches the voice under the synthesiser's lock and lets it go at once.
        auto* samplerVoice = dynamic_cast<QMSamplerVoice*> (synth.getVoice (index));
        if (samplerVoice == nullptr)
            continue;
        const float p = samplerVoice->getPlayPosition();
        g.setColour (juce::Colours::white.withAlpha (voiceLineAlpha (samplerVoice->getEnvelopeLevel())));
        // The position is a fraction of the width, and the line is one pixel wide around it: 0.5
        // in a 280 pixel view covers 139.5 to 140.5.
        g.fillRect (juce::Rectangle<float> (p * width - 0.5f, 0.0f, 1.0f, height));
    }
}
