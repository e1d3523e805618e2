#pragma once
#include "NoteLists.h"
#include "model/Parameters.h"
#include "model/SequenceStateChannel.h"
#include "presets/PresetSelection.h"
#include "presets/SoundPreset.h"
#include "presets/SoundPresetSelection.h"
#include "presets/VarnelPreset.h"
#include <array>
#include <atomic>
#include <optional>

class HostManager;

/** The state of one processor instance that the audio side and the editor side
    share: sample rate, the pattern channel, the parameters, the time signature, the
    notes the engine holds, the step it plays, and the flags and counters both sides
    exchange, and the sound and pattern presets with two browsing states each.
    Everything written by one thread and read by another is atomic. */
class ProcessorModel
{
public:
    /** The default pattern follows `runsStandalone` (own tempo, no transport). Without a
        host manager (the MIDI-effect edition) there is no sound preset. */
    ProcessorModel (HostManager* hostManager, bool runsStandalone);
    ~ProcessorModel();

    /** Gives the model its sound preset and selections once the host manager exists
        (the instrument builds its manager after the model). */
    void attachSoundSources (HostManager& manager);

    std::atomic<double> sampleRate { 0.0 };
    SequenceStateChannel channel;
    /** Beats per minute after the tempo multiplier; 120 until the engine's first block
        so that the editor's millisecond display never divides by zero. */
    std::atomic<double> currentTempo { 120.0 };
    Parameters parameters;
    HostManager* hostManager = nullptr;

    std::unique_ptr<SoundPreset> soundPreset;
    std::unique_ptr<SoundPresetSelection> soundSelections[2];
    std::atomic<int> soundRefreshState { 0 };
    std::atomic<bool> soundSelectionActive { false };
    std::atomic<int> blockCounter { 0 };
    VarnelPreset patternPreset;
    PresetSelection patternSelections[2] { PresetSelection (patternPreset), PresetSelection (patternPreset) };
    std::atomic<int> patternRefreshState { 0 };
    std::atomic<bool> patternSelectionActive { false };

    /** A shape (1..8) the editor asks the engine to preview, or -1 to stop. */
    std::atomic<int> previewRequest { -1 };
    /** The engine's own note-on and note-off of a preview, merged into the next block. */
    juce::MidiBuffer pendingMidi;

    std::atomic<int> timeSigNumerator { 4 };
    std::atomic<int> timeSigDenominator { 4 };

    /** Audio thread only; other threads use hasHeldNotes(). */
    HeldNoteList heldNotes;
    PassThroughNoteList passThroughNotes;

    std::atomic<int> currentStep { -1 };
    std::atomic<bool> sequenceTabShown { true };
    std::atomic<bool> keyRangeOff { false };

    /** Flips `keyRangeOff` atomically (the help bar and the engine's pedal both toggle it). */
    void toggleKeyRangeOff() noexcept
    {
        bool expected = keyRangeOff.load();
        while (! keyRangeOff.compare_exchange_weak (expected, ! expected)) {}
    }

    /** Any thread: whether the engine holds a driving note. */
    bool hasHeldNotes() const noexcept { return heldNotes.sharedSize() > 0; }

    /** The working pattern (edit it only under the channel's writer lock). */
    SequenceState& getWorkingPattern() noexcept { return channel.working; }

    /** Sets the time signature in use from the pattern's `timeSigIdx`; an index
        outside the list leaves it unchanged. Safe on the audio thread. */
    void applyTimeSignatureOf (const SequenceState& pattern) noexcept;

    /** Numerator and denominator of the selector's time signature number `index`;
        false when there is no such entry. */
    static bool getTimeSignature (int index, int& numerator, int& denominator) noexcept;

    /** The processor-state children "Params", "TindralSoundPreset" and "TindralPreset".
        "Params" also holds the values of the forwarding parameters. Loading leaves an
        absent sound or pattern child's part unchanged, but every host-visible parameter
        takes the state's value or, where the state has none, its default. */
    void reflect (ZB::Reflector& reflector);

    /** A restored state without a model child: every host-visible parameter goes
        back to its default. */
    void restoreParameterDefaults();

    ProcessorModel (const ProcessorModel&) = delete;
    ProcessorModel& operator= (const ProcessorModel&) = delete;

private:
    using ForwardingValues = std::array<std::optional<float>, ForwardingParameterTable::numSlots>;
    void writeForwardingValues (ZB::Reflector& params);
    static ForwardingValues readForwardingValues (ZB::Reflector& params);
    void restoreForwardingValues (const ForwardingValues& values);
};
