#pragma once
#include "Parameters.h"
#include "PatternContext.h"
#include "PatternRandom.h"
#include "PatternSnapshot.h"
#include "Randomisers.h"
#include "SequenceStateChannel.h"
#include "base/events/Subscription.h"
#include "base/ui/EditorStateInterface.h"

class ProcessorModel;

/** The state every editor part shares and that outlives the editor: look, open
    pages, drag and selection state, the change counters through which editor parts
    tell each other to refresh, the undo history, the MIDI capture file, and seven
    user preferences kept in a per-user text file. The processor keeps it. */
class EditorState : public QM::EditorStateInterface
{
public:
    /** The model is only handed on to editor parts; the channel, the parameters and
        the context are what the editor state itself works on. `standalone` is the
        processor's own flag: whether it runs as the standalone program. */
    EditorState (ProcessorModel* model, SequenceStateChannel& channel, Parameters& parameters,
                 PatternContext& context, bool standalone);
    ~EditorState() override;

    // What the widget kit's themed pieces ask of the shared state.
    int getThemeNumber() const override { return theme; }
    void closeSettingsPage() override { settingsOpen = false; }
    bool isAnyHoverHintShown() const override { return valueShown || tieHovered || muteHovered; }

    ProcessorModel* model;
    SequenceState* pattern;
    std::array<juce::uint32, 8> colours { 0xFFFF7D7D, 0xFF6FFF7D, 0xFFFDFF93, 0xFFDD75F6,
                                          0xFF8684FF, 0xFF00FCFF, 0xFFFF8F3E, 0xFFF96DB0 };
    bool dragCopies = false;
    int pressedStep = -1;
    int stepsChangedCounter = 0;
    int stepsRebuildCounter = 0;
    int settingsRefreshCounter = 0;
    std::atomic<int> patternReplacedCounter { 0 }; // bumped by state restores on the host's thread
    bool settingsOpen = false;
    bool hoverImages = true;
    int theme = 2;
    bool dragInProgress = false;
    std::atomic<int> shapeChangedCounter { 0 };
    bool mainWindowShown = false;
    bool contextHelp = true;
    int stepDisplayStyle = 1;
    juce::String captureFileName;
    juce::File captureFile;
    juce::File preferencesFile;
    bool captureDragActive = false;
    std::atomic<int> captureWrittenCounter { 0 };
    bool valueShown = false;
    bool tieHovered = false;
    bool muteHovered = false;
    int shownValue = 0;
    int shownValueX = 0;
    float shownValueY = 0.0f;
    int editedStep = -1;
    int editedStepCounter = 0;
    StepSettings savedStep;
    std::vector<PatternSnapshot> undoHistory;
    int editCounter = 0;
    int historyPosition = -1;
    int undoRequests = 0;
    int redoRequests = 0;

    // Counters and flags the editor parts use besides the ones above.
    int snapshotRequests = 0;
    int historyCounter = 0;
    int timeSigCounter = 0;
    int barsCounter = 0;
    int diceRollCounter = 0;
    int stepDropCounter = 0;
    std::atomic<int> hintCounter { 0 };
    bool velocityAreaActive = true;
    bool captureFileReady = false;
    /** The capture-written counter's value right after the click that stopped a capture,
        until the engine's write of that capture moved it on; -1 when no write is awaited.
        Until then a file found at the capture path is an old one, not the new capture. */
    int captureWriteAwaited = -1;

    /** The randomisers' source; tests seed it. */
    PatternRandom random;

    /** The standalone program keeps its own transport setting out of the file. */
    bool runsStandalone;

    /** The most undo entries kept (the newest and 25 steps back). */
    static constexpr int maxHistory = 26;

    // -- Preferences file ---------------------------------------------------------

    /** Writes the seven preferences, one "key:value" line each. Failures are silent
        and leave the old file in place. Nothing is written while the program may not write
        in its folder (ZB::mayWriteAppDataFolder): the preferences are then owed, as they are
        after a write that failed. */
    void saveToFile();

    /** Writes the preferences when a save found the folder closed to this program, or failed. */
    void saveOwedPreferences();
    bool preferencesOwed = false;

    /** Reads the preferences back (a missing key, a missing number or a value out of
        range keeps the field) and publishes the pattern. */
    void loadFromFile();

    /** The settings page's sustain-pedal choice (1 toggles the sequencer bypass, 2 the
        key range): written, published and saved, so that the next editor, which reads
        the file, keeps it. */
    void chooseSustainPedalMode (int mode);

    // -- Plug-in state ------------------------------------------------------------

    /** The key range, the lower-panel page, the tempo source and the internal tempo, and
        the capture file's bare name. The tempo is no part of a pattern preset: it is the
        instance's own, kept with the project or the standalone session. */
    void reflect (ZB::Reflector& reflector);

    static constexpr const char* tempoSourceKey = "tempoSource";
    static constexpr const char* internalTempoKey = "internalTempo";

    // -- Undo history -------------------------------------------------------------
    //
    // Every user edit that changes the pattern becomes one entry, and nothing that leaves
    // it as it was adds one. A discrete edit (a click, a key) is recorded at once; a
    // gesture (a drag, a run of wheel notches) once it has settled. Whatever still waits
    // for its entry is recorded before undo, redo, another edit or a replacement of the
    // whole pattern, so no entry is lost or merged with another.

    void makeSnapshot (PatternSnapshot& snapshot) const;

    /** Appends a snapshot of the current pattern after the current position: the redo
        branch goes first, then the oldest entries beyond the limit, so the entry the
        user stands on always stays reachable. A pattern equal to the entry the position
        stands on adds nothing and keeps the redo branch; returns whether it added one. */
    bool takeSnapshot();

    /** A discrete edit has changed the pattern: its entry is taken now. The edit calls
        recordPendingEdits before it changes anything. */
    void recordEdit();

    /** Takes the entry of whatever waits for one: a gesture that has not settled yet, or
        a snapshot request (snapshotRequests) not taken yet. */
    void recordPendingEdits();

    /** A gesture of owner is about to change the pattern; whatever else waits for an
        entry (another control's gesture, a request) is recorded first. */
    void beginGestureEdit (const void* owner);

    /** owner's gesture has settled, or its control goes away: its entry is taken now,
        unless undo, redo or another edit already took it. */
    void settleGesture (const void* owner);

    bool isGesturePending (const void* owner) const noexcept { return owner != nullptr && pendingGesture == owner; }

    /** Before anything replaces the whole working pattern or sets several of its things
        at once (a preset load, an import, INIT PRESET, a roll, CLEAR ALL, a state load):
        the edits that wait are recorded against the pattern they changed, and the state in
        use becomes an entry when it differs from the one the position stands on (the host,
        or a control that takes no entry, changed a parameter since), so that undo across
        the action brings back everything as it was right before. Only on the message
        thread; a host may restore a state on another. */
    void beforePatternReplaced();

    /** An action that sets several things (INIT PRESET) sets the "Mode" parameter, as it
        sets its others (host and listeners told, no gesture, only on a change): its undo
        entry, the next one taken, holds the Mode from before and the one chosen here. */
    void chooseModeOfAction (int mode);

    /** After the working pattern was replaced as a whole: its values are brought into
        range, its own time signature becomes the one in use and its bars are kept within
        it, before anything reads them; then it is published and the editor told. */
    void patternReplaced();

    /** Copies entry index back into the pattern and the four parameters a pattern preset
        holds, bumps the counters of the parts that show them and publishes. A selected
        step that is empty or gone afterwards is deselected and the lower panel shows the
        sequence settings; returns true then. */
    bool restoreSnapshot (int index);

    /** One entry back (or forward), after recording what waits: restores it, brings back
        the pattern preset it belonged to (PatternContext::restorePresetMark) and the Mode
        when the entry crossed holds a choice of it, and bumps historyCounter. The preset
        counts as modified unless the pattern shown is what its file holds. Returns false,
        changing nothing, at either end. */
    bool undo();
    bool redo();

    /** The pattern preset was just written to its file: the entries that hold what was
        written show that file unmodified when undo or redo brings them back. */
    void patternSaved();

    bool canUndo() const noexcept { return historyPosition > 0; }
    bool canRedo() const noexcept { return historyPosition < (int) undoHistory.size() - 1; }

    // -- Counters -----------------------------------------------------------------

    void markStepEdited (int index);

    // -- Randomisers (the caller publishes, except for randomiseStepShape) --------

    void randomiseSequence (int numerator, int denominator);
    void randomiseSteps();
    void generateSequence();

    /** Message thread: redraws the shape of a step marked random and publishes. */
    void randomiseStepShape (int index);

    /** Audio thread: redraws random step `index` in the copy the engine plays (its own,
        no lock) and posts the new shape to the channel; the working pattern takes it on
        the message thread (takePlayedChanges). */
    void redrawPlayedStep (SequenceState& playing, int index) noexcept;

    /** Message thread (every shared-timer tick while the editor's parts poll), and any
        writer before it saves or replaces the pattern: takes into the working pattern what
        playing changed (redrawn random steps, the step a run selected), publishes it and
        bumps the counters of the parts that show it. Returns whether anything changed. */
    bool takePlayedChanges();

    // -- Capture file -------------------------------------------------------------

    static constexpr const char* captureFileSuffix = "_TindralCapture";
    static constexpr const char* captureFileExtension = "mid";
    static constexpr const char* preferencesFileName = "Preferences";

    /** Whether a saved capture name may be used: one plain file name in the capture
        folder, nothing that leads elsewhere. */
    static bool isAcceptableCaptureFileName (const juce::String& name);

    EditorState (const EditorState&) = delete;
    EditorState& operator= (const EditorState&) = delete;

private:
    Randomisers::Situation situation() const;
    juce::String drawCaptureFileName();
    void setCaptureFileName (const juce::String& name);

    SequenceStateChannel& channel;
    Parameters& parameters;
    PatternContext& context;
    const void* pendingGesture = nullptr;
    int snapshotRequestsTaken = 0;
    /** The Mode an action chose, until the next entry takes it. */
    std::optional<ModeChoice> pendingModeChoice;

    bool moveInHistory (int index);

    /** Reads the tempo source (1 or 2; the standalone program keeps its own) and the internal
        tempo (finite, kept to the stepper's range); a missing or unusable value keeps the field. */
    void reflectTempoLocked (ZB::Reflector& reflector);

    /** The pattern's own time signature becomes the one in use. */
    void adoptTimeSignatureLocked();

    // Last: attached once everything above exists, detached first. It keeps no timer
    // running: with no editor part polling, a save or a restore takes the changes.
    ZB::Events::Subscription playedChangesTick { ZB::Events::Subscription::RidesAlong {}, [this] { takePlayedChanges(); } };
};
