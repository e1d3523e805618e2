/*
 * Keeps the state that editor parts share beyond the life of one editor, and ties it to the host's
 * saved state, a preferences file and the undo history. The working pattern is changed under the
 * channel's writer lock and then published; editor parts learn of changes through counters. An
 * edit becomes a history entry through recordPendingEdits and takeSnapshot, and undo or redo
 * copies an entry back through moveInHistory and restoreSnapshot. Changes made by playing come the
 * other way: redrawPlayedStep posts them without a lock, and takePlayedChanges later brings them
 * into the working pattern.
 */
#include "EditorState.h"
#include "platform/AppDataFolder.h"
#include "platform/SafeXml.h"
#include <cmath>

namespace
{
    /** Capture names held by the live instances of this process, so that two
        instances (also one restored from the other's state) never share a file. */
    class CaptureNameRegistry
    {
    public:
        static CaptureNameRegistry& get()
        {
            static CaptureNameRegistry registry;
            return registry;
        }

        // Test and add happen under one lock, so when two instances ask for the same name at once,
        // exactly one gets true. A claimed name must go back through release, or it stays taken
        // for the life of the process.
        bool claim (const juce::String& name)
        {
            const juce::ScopedLock sl (lock);
            if (names.contains (name))
                return false;
            names.add (name);
            return true;
        }

        void release (const juce::String& name)
        {
            const juce::ScopedLock sl (lock);
            names.removeString (name);
        }

    private:
        juce::CriticalSection lock;
        juce::StringArray names;
    };

    juce::File captureFileFor (const juce::String& name)
    {
        return ZB::getAppDataFile (name, EditorState::captureFileExtension);
    }

    /** Reads "key:value" from the first line that starts with the key; false when
        there is no such line or no integer after the colon. */
    bool findPreference (const juce::StringArray& lines, const juce::String& key, int& value)
    {
        // The colon is part of the prefix, so a key does not match a longer one that begins the
        // same way. The first matching line decides, even when its number is unusable.
        const auto prefix = key + ":";
        for (const auto& line : lines)
        {
            if (! line.startsWith (prefix))
                continue;

            const auto text = line.substring (prefix.length()).trimStart();
            auto digits = text.startsWithChar ('-') ? text.substring (1) : text;
            digits = digits.initialSectionContainingOnly ("0123456789");
            // Nine digits at most keep the number inside a 32-bit int. "theme: 2" gives 2,
            // "theme:-1x" gives -1 because reading stops at the first non-digit, and "theme:x"
            // gives false with value untouched.
            if (digits.isEmpty() || digits.length() > 9)
                return false;

            value = text.startsWithChar ('-') ? -digits.getIntValue() : digits.getIntValue();
            return true;
        }
        return false;
    }

    template <typename Holder, typename Value>
    void setInsideGesture (Holder& holder, Value value)
    {
        // A parameter not yet handed to a processor has no host to tell about a gesture.
        const bool attached = holder.isOwnedByProcessor();
        // Begin and end must stay paired around the change, so both depend on the one answer read
        // above.
        if (attached) holder->beginChangeGesture();
        holder.set (value);
        if (attached) holder->endChangeGesture();
    }
}

EditorState::EditorState (ProcessorModel* modelToUse, SequenceStateChannel& channelToUse,
                          Parameters& parametersToUse, PatternContext& contextToUse, bool standalone)
    : model (modelToUse),
      pattern (&channelToUse.working),
      runsStandalone (standalone),
      channel (channelToUse),
      parameters (parametersToUse),
      context (contextToUse)
{
    // The name is claimed as it is drawn, and the destructor gives it back. Drawing uses the
    // member random, which is ready because members are built before this body runs.
    captureFileName = drawCaptureFileName();
    captureFile = captureFileFor (captureFileName);
    preferencesFile = ZB::getAppDataFile (preferencesFileName, {});
}

EditorState::~EditorState()
{
    CaptureNameRegistry::get().release (captureFileName);
}

//==============================================================================
namespace
{
    /** The seven preferences in file order: where each lives and which values it takes. */
    struct Preference
    {
        const char* key;
        int minimum, maximum;
        std::function<int (EditorState&)> read;
        std::function<void (EditorState&, int)> write;
    };

    // Built on first use and shared by all instances: the lambdas capture nothing and are handed
    // the instance to work on. saveToFile and loadFromFile both walk this list, so an entry added
    // here is written, read back and range-checked without further code. Switches are stored as 0
    // or 1.
    const std::vector<Preference>& preferences()
    {
        static const std::vector<Preference> list {
            { "contextHelp", 0, 1, [] (EditorState& s) { return s.contextHelp ? 1 : 0; },
                                   [] (EditorState& s, int v) { s.contextHelp = v != 0; } },
            { "blendInputVelocity", 0, 1, [] (EditorState& s) { return s.pattern->blendInputVelocity ? 1 : 0; },
                                          [] (EditorState& s, int v) { s.pattern->blendInputVelocity = v != 0; } },
            { "hoverImages", 0, 1, [] (EditorState& s) { return s.hoverImages ? 1 : 0; },
                                   [] (EditorState& s, int v) { s.hoverImages = v != 0; } },
            { "selectLastPlayedStep", 0, 1, [] (EditorState& s) { return s.pattern->selectLastPlayedStep ? 1 : 0; },
                                            [] (EditorState& s, int v) { s.pattern->selectLastPlayedStep = v != 0; } },
            { "sustainPedalMode", 1, 2, [] (EditorState& s) { return s.pattern->sustainPedalMode; },
                                        [] (EditorState& s, int v) { s.pattern->sustainPedalMode = v; } },
            { "theme", 1, 3, [] (EditorState& s) { return s.theme; },
                             [] (EditorState& s, int v) { s.theme = v; } },
            { "followTransport", 0, 1, [] (EditorState& s) { return s.pattern->followTransport ? 1 : 0; },
                                       [] (EditorState& s, int v) { s.pattern->followTransport = v != 0; } },
        };
        return list;
    }
}

void EditorState::saveToFile()
{
    // Without a usable target the save is dropped before it is marked as owed, so it gives
    // saveOwedPreferences nothing to retry.
    if (preferencesFile == juce::File() || preferencesFile.isDirectory())
        return;

    // A copy of the program that may not write in its folder now keeps them in memory, and
    // so does one whose write fails (a read-only folder, a full disk): owed until written.
    preferencesOwed = true;
    if (! ZB::mayWriteAppDataFolder())
        return;

    if (! preferencesFile.getParentDirectory().createDirectory())
        return;

    juce::String text;
    for (const auto& preference : preferences())
        text << preference.key << ":" << preference.read (*this) << "\r\n";

    // Written beside the file and moved over it, so a failed write keeps the old one.
    juce::TemporaryFile temporary (preferencesFile);
    {
        // The inner block closes the stream before the size is checked and the file moved; Windows
        // may refuse to move a file that is still open. On an early return the destructor of
        // TemporaryFile deletes the partial file.
        juce::FileOutputStream out (temporary.getFile(), 16384);
        if (! out.openedOk() || ! out.writeText (text, false, false, nullptr))
            return;
        out.flush();
        if (out.getStatus().failed())
            return;
    }
    // The stream does not tell every short write (a file size limit): only the whole text replaces the file.
    if (temporary.getFile().getSize() != (juce::int64) text.getNumBytesAsUTF8())
        return;
    // The debt is cleared only when the move succeeded. Each return after the flag was set leaves
    // it true, so saveOwedPreferences tries again.
    preferencesOwed = ! temporary.overwriteTargetFileWithTemporary();
}

void EditorState::saveOwedPreferences()
{
    if (preferencesOwed)
        saveToFile();
}

void EditorState::loadFromFile()
{
    // An oversized file is refused whole and reads as empty: every preference keeps its value.
    const auto text = ZB::SafeXml::readTextFile (preferencesFile, ZB::SafeXml::maxTextFileBytes).value_or (juce::String());
    juce::StringArray lines;
    lines.addLines (text);

    {
        // Four of the preferences live in the working pattern, so the whole pass holds the writer
        // lock.
        const SequenceStateChannel::ScopedWrite editing (channel.getWriterLock());
        for (const auto& preference : preferences())
        {
            if (runsStandalone && juce::String (preference.key) == "followTransport")
                continue;

            // A value out of range is dropped, not clamped: "theme:5" against 1 to 3 leaves the
            // theme as it was.
            int value = 0;
            if (findPreference (lines, preference.key, value)
                && value >= preference.minimum && value <= preference.maximum)
                preference.write (*this, value);
        }
    }

    channel.publish();
}

void EditorState::chooseSustainPedalMode (int mode)
{
    if (mode != 1 && mode != 2)
        return;

    {
        const SequenceStateChannel::ScopedWrite editing (channel.getWriterLock());
        pattern->sustainPedalMode = mode;
        channel.publish();
    }
    // Saved after the lock is released, so that slow disk work does not hold up other writers.
    saveToFile();
}

//==============================================================================
bool EditorState::isAcceptableCaptureFileName (const juce::String& name)
{
    // Separators, colons and ".." could lead out of the folder. "4711_TindralCapture" passes,
    // while "a/b", "..x" and a name with a space at either end do not.
    if (name.isEmpty() || name.length() > 200 || name.contains ("..")
        || name.containsAnyOf ("/\\:") || juce::File::isAbsolutePath (name) || name.trim() != name)
        return false;

    for (auto c : name)
        if (c < 0x20)
            return false;

    // The last test is on the resolved path: whatever the text tests let through must still lie
    // directly in the app-data folder.
    return captureFileFor (name).getParentDirectory() == ZB::getAppDataFolder();
}

// Returns a name that is already claimed for this instance, such as "4711_TindralCapture". The
// file is looked for before the claim, so a name whose file exists is not left behind in the
// registry.
juce::String EditorState::drawCaptureFileName()
{
    for (int attempt = 0; attempt < 1000; ++attempt)
    {
        const auto name = juce::String (random.randomInt (1, 100000)) + captureFileSuffix;
        if (! captureFileFor (name).exists() && CaptureNameRegistry::get().claim (name))
            return name;
    }

    // A crowded folder: widen the number until it is free.
    for (;;)
    {
        const auto name = juce::String (random.randomInt (1, 100000)) + "-"
                        + juce::String (random.randomInt (0, 999999999)) + captureFileSuffix;
        if (! captureFileFor (name).exists() && CaptureNameRegistry::get().claim (name))
            return name;
    }
}

// The caller must have claimed the new name already. Only the old claim is released here, together
// with the capture file that belonged to it.
void EditorState::setCaptureFileName (const juce::String& name)
{
    if (name == captureFileName)
        return;

    CaptureNameRegistry::get().release (captureFileName);
    captureFileName = name;

    const auto newFile = captureFileFor (captureFileName);
    // Two names can lead to the same file where paths are compared without regard to case; the
    // file is then kept, since it is also the new one.
    if (newFile != captureFile && captureFile.existsAsFile())
        captureFile.deleteFile();
    captureFile = newFile;
}

void EditorState::reflect (ZB::Reflector& reflector)
{
    if (reflector.isSaving())
    {
        // The host saves on a thread of its own while the editor may be writing.
        int lowKey, highKey, pageSelector, tempoSource;
        double internalTempo;
        {
            // The values are copied together under the lock and handed to the reflector after it,
            // so they belong to one moment and writers do not wait for the reflector.
            const SequenceStateChannel::ScopedWrite reading (channel.getWriterLock());
            lowKey = pattern->lowKey;
            highKey = pattern->highKey;
            pageSelector = pattern->pageSelector;
            tempoSource = pattern->tempoSource;
            internalTempo = pattern->internalTempo;
        }
        reflector.reflect ("lowKey", lowKey);
        reflector.reflect ("highKey", highKey);
        reflector.reflect ("pageSelector", pageSelector);
        reflector.reflect (tempoSourceKey, tempoSource);
        reflector.reflect (internalTempoKey, internalTempo);
        if (auto child = reflector.getChild ("recordFileName"))
            ZB::reflectText (captureFileName, *child);
        return;
    }

    {
        const SequenceStateChannel::ScopedWrite editing (channel.getWriterLock());
        reflector.reflect ("lowKey", pattern->lowKey);
        reflector.reflect ("highKey", pattern->highKey);
        reflector.reflect ("pageSelector", pattern->pageSelector);
        // Loaded numbers can be anything, so they are limited before the lock is released. A page
        // selector of 7 becomes 1, and one of -4 becomes -1.
        pattern->limitKeyRange();
        pattern->pageSelector = juce::jlimit (-1, 1, pattern->pageSelector);
        reflectTempoLocked (reflector);
    }

    if (auto child = reflector.getChild ("recordFileName"))
    {
        juce::String savedName;
        ZB::reflectText (savedName, *child);

        // The saved name comes from a project file: only a plain name of our own folder
        // is taken, and never one that another live instance writes to.
        if (savedName != captureFileName)
        {
            // The claim comes second, so a name that fails the test is never registered. A project
            // opened twice in one process fails at the claim, and the later instance gets a name
            // of its own.
            if (isAcceptableCaptureFileName (savedName) && CaptureNameRegistry::get().claim (savedName))
            {
                setCaptureFileName (savedName);
            }
            else
            {
                // Drawn while the old name is still claimed, so the fresh name cannot be the old
                // one again.
                const auto fresh = drawCaptureFileName();
                setCaptureFileName (fresh);
            }
        }
    }

    channel.publish();
}

// The caller holds the writer lock. Both values are read into locals that start at the current
// settings, so a refused value never reaches the pattern.
void EditorState::reflectTempoLocked (ZB::Reflector& reflector)
{
    // The standalone program always plays on its own clock, whatever a plug-in's state says.
    int source = pattern->tempoSource;
    reflector.reflect (tempoSourceKey, source);
    if (! runsStandalone && (source == hostTempo || source == internalTempoSource))
        pattern->tempoSource = source;

    // A non-finite tempo is refused; a finite one is kept to what the tempo stepper offers.
    double tempo = pattern->internalTempo;
    reflector.reflect (internalTempoKey, tempo);
    if (std::isfinite (tempo))
        pattern->internalTempo = juce::jlimit (SequenceState::lowestInternalTempo, SequenceState::highestInternalTempo, tempo);
}

//==============================================================================
void EditorState::makeSnapshot (PatternSnapshot& snapshot) const
{
    snapshot.steps = pattern->steps;
    snapshot.globalGate = pattern->globalGate;
    snapshot.globalSwing = pattern->globalSwing;
    snapshot.transpose = parameters.globalTranspose->get();
    snapshot.velocity = parameters.globalVelocity->get();
    snapshot.timeSigIdx = pattern->timeSigIdx;
    snapshot.noOfBarsIdx = pattern->noOfBarsIdx;
    snapshot.dynamics = pattern->dynamics;
    snapshot.arp = parameters.arp->get();
    snapshot.tempoMultiplier = parameters.tempoMultiplier->getIndex();
    snapshot.randomiserType = pattern->randomiserType;
    snapshot.preset = context.getPresetMark();
}

bool EditorState::takeSnapshot()
{
    PatternSnapshot snapshot;
    makeSnapshot (snapshot);
    // Read and cleared in one step, so a choice ends up in exactly one entry. An entry that
    // carries one is added even when the pattern has not changed, because undo needs it to bring
    // the Mode back.
    snapshot.modeChoice = std::exchange (pendingModeChoice, std::nullopt);

    if (juce::isPositiveAndBelow (historyPosition, (int) undoHistory.size())
        && undoHistory[(size_t) historyPosition].sameEditsAs (snapshot) && ! snapshot.modeChoice)
        return false;

    // With five entries and the position at 2, three are kept, entries 3 and 4 go, and the new one
    // becomes entry 3. An empty history has position -1, which keeps none.
    const auto keep = (size_t) juce::jmax (0, historyPosition + 1);
    if (keep < undoHistory.size())
        undoHistory.erase (undoHistory.begin() + (std::ptrdiff_t) keep, undoHistory.end());

    // At the limit of 26 the oldest entry goes, leaving 25; the new one makes 26 again and the
    // position becomes 25.
    while ((int) undoHistory.size() >= maxHistory)
        undoHistory.erase (undoHistory.begin());

    undoHistory.push_back (std::move (snapshot));
    historyPosition = (int) undoHistory.size() - 1;
    ++historyCounter;
    return true;
}

// The added request is what makes recordPendingEdits take a snapshot. A gesture still open at this
// point would be folded into the same entry.
void EditorState::recordEdit()
{
    ++snapshotRequests;
    recordPendingEdits();
}

void EditorState::recordPendingEdits()
{
    // An open gesture is turned into a request and closed, so a later settleGesture by its owner
    // finds nothing to record.
    if (pendingGesture != nullptr)
    {
        pendingGesture = nullptr;
        ++snapshotRequests;
    }

    // However many requests are outstanding, one snapshot answers them all: with 5 requested and 3
    // taken, the count jumps to 5 and takeSnapshot runs once.
    if (snapshotRequests != snapshotRequestsTaken)
    {
        snapshotRequestsTaken = snapshotRequests;
        takeSnapshot();
    }
}

void EditorState::beginGestureEdit (const void* owner)
{
    // The same owner with no request outstanding simply goes on, so twenty wheel notches on one
    // control become one entry. A different owner, or a request made in between, closes what came
    // before.
    if (pendingGesture != owner || snapshotRequests != snapshotRequestsTaken)
        recordPendingEdits();
    pendingGesture = owner;
}

void EditorState::settleGesture (const void* owner)
{
    // Does nothing when another control's gesture is pending, so a control that goes away late
    // cannot cut that one short.
    if (isGesturePending (owner))
        recordPendingEdits();
}

void EditorState::beforePatternReplaced()
{
    // Asked for without creating it, because a message manager made here would take the calling
    // thread for the message thread. On other threads the history, which has no lock, stays
    // untouched.
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages == nullptr || ! messages->isThisTheMessageThread())
        return;

    recordPendingEdits();
    // Without a history the editor's first entry is yet to come, and it holds what the
    // action leaves.
    if (! undoHistory.empty())
        takeSnapshot();
}

void EditorState::chooseModeOfAction (int mode)
{
    const int now = parameters.mode->getIndex();
    if (mode == now)
        return;

    // A second choice before the entry is taken keeps the Mode from before the first.
    const int before = pendingModeChoice ? pendingModeChoice->before : now;
    parameters.mode.set (mode);
    pendingModeChoice = ModeChoice { before, mode };
}

void EditorState::adoptTimeSignatureLocked()
{
    // The caller holds the writer lock. An index outside the table leaves the time signature in
    // use as it was.
    if (juce::isPositiveAndBelow (pattern->timeSigIdx, SequenceState::numTimeSignatures))
    {
        const auto signature = SequenceState::timeSignatures[pattern->timeSigIdx];
        context.setTimeSignature (signature.numerator, signature.denominator);
    }
}

void EditorState::patternReplaced()
{
    {
        const SequenceStateChannel::ScopedWrite editing (channel.getWriterLock());
        // The order matters: the ranges are limited first, so that the bars are then fitted to a
        // valid time signature and that same signature is adopted.
        pattern->limitRanges();
        pattern->limitBarsToTimeSignature();
        adoptTimeSignatureLocked();
        channel.publish();
    }
    // Raised only after publishing, so a part that sees the new count finds the new pattern in
    // place.
    ++patternReplacedCounter;
}

// The result tells whether the selection was dropped, not whether the restore worked: an index out
// of range also gives false, with nothing changed.
bool EditorState::restoreSnapshot (int index)
{
    if (index < 0 || index >= (int) undoHistory.size())
        return false;

    const auto& entry = undoHistory[(size_t) index];
    bool selectionDropped = false;
    {
        const SequenceStateChannel::ScopedWrite editing (channel.getWriterLock());
        pattern->steps = entry.steps;
        pattern->globalGate = entry.globalGate;
        pattern->globalSwing = entry.globalSwing;
        pattern->timeSigIdx = entry.timeSigIdx;
        pattern->noOfBarsIdx = entry.noOfBarsIdx;
        pattern->dynamics = entry.dynamics;
        pattern->randomiserType = entry.randomiserType;
        // The selectors read the time signature in use when the counters below reach them.
        adoptTimeSignatureLocked();

        const int selected = pattern->selectedStep;
        // The upper bound is tested before the step is read, so a selection beyond the last step
        // does not index past the array. A shape value of 0 marks an empty step, and -1 means that
        // nothing is selected.
        if (selected >= 0 && (selected >= SequenceState::numSteps || pattern->steps[(size_t) selected].shapeValue == 0))
        {
            pattern->selectedStep = -1;
            selectionDropped = true;
        }
    }

    // Parameters tell the host synchronously: not while holding the pattern.
    setInsideGesture (parameters.globalTranspose, entry.transpose);
    setInsideGesture (parameters.globalVelocity, entry.velocity);
    setInsideGesture (parameters.arp, entry.arp);
    setInsideGesture (parameters.tempoMultiplier, entry.tempoMultiplier);

    // Raised once the pattern and the parameters hold the restored values, so parts that refresh
    // on them do not show a mix of old and new.
    ++stepsChangedCounter;
    ++stepsRebuildCounter;
    ++shapeChangedCounter;
    ++settingsRefreshCounter;
    ++timeSigCounter;
    ++barsCounter;

    if (selectionDropped)
        context.showSequenceSettings();

    channel.publish();
    return selectionDropped;
}

bool EditorState::undo()
{
    // Recording what waits can add an entry and move historyPosition, so it has to come before
    // canUndo and the target index are worked out.
    recordPendingEdits();
    return canUndo() && moveInHistory (historyPosition - 1);
}

bool EditorState::redo()
{
    // If an edit was waiting, recording it drops the redo branch, and canRedo then answers false.
    recordPendingEdits();
    return canRedo() && moveInHistory (historyPosition + 1);
}

bool EditorState::moveInHistory (int index)
{
    const int size = (int) undoHistory.size();
    if (! juce::isPositiveAndBelow (index, size) || ! juce::isPositiveAndBelow (historyPosition, size))
        return false;

    // Undo crosses the entry it leaves, redo the one it reaches.
    const auto& crossed = undoHistory[(size_t) juce::jmax (index, historyPosition)];
    const bool back = index < historyPosition;

    // The preset comes back with the pattern: across a load the name SAVE writes under
    // and the category it writes belong to the restored steps.
    historyPosition = index;
    restoreSnapshot (index);
    if (crossed.modeChoice)
        setInsideGesture (parameters.mode, back ? crossed.modeChoice->before : crossed.modeChoice->chosen);
    const auto& entry = undoHistory[(size_t) index];
    context.restorePresetMark (entry.preset);

    // Taken after the preset mark is back, because makeSnapshot reads that mark from the context.
    // The restored entry is then compared with what is really in place, including parameter values
    // as they were accepted.
    PatternSnapshot now;
    makeSnapshot (now);
    context.setPatternModified (! entry.showsItsFile (now));
    ++historyCounter;
    return true;
}

void EditorState::patternSaved()
{
    PatternSnapshot now;
    makeSnapshot (now);
    // A mark that still counts as modified means the pattern does not match its file, so no entry
    // may be marked as saved.
    if (now.preset.modified)
        return;

    // The whole history is searched, not just the current position, since the saved pattern can
    // occur in it more than once. Matching entries also take over the new file time.
    for (auto& entry : undoHistory)
    {
        if (entry == now)
        {
            entry.preset.modified = false;
            entry.preset.fileTime = now.preset.fileTime;
        }
    }
}

void EditorState::markStepEdited (int index)
{
    // The counter moves even when the same step is edited twice in a row, which the index alone
    // would not show.
    editedStep = index;
    ++editedStepCounter;
}

//==============================================================================
Randomisers::Situation EditorState::situation() const
{
    return { context.getTimeSigNumerator(), context.getTimeSigDenominator(),
             context.areNotesHeld(), context.getCurrentStep() };
}

void EditorState::randomiseSequence (int numerator, int denominator)
{
    // The writer lock covers the draw and the numerator handed to the context, so no other writer
    // gets in between the two.
    const SequenceStateChannel::ScopedWrite editing (channel.getWriterLock());
    Randomisers::randomiseSequence (*pattern, random, numerator, denominator);
    context.setTimeSigNumerator (numerator);
}

void EditorState::randomiseSteps()
{
    const SequenceStateChannel::ScopedWrite editing (channel.getWriterLock());
    // The situation is read under the same lock, right before it is used, so the draw works with
    // the current time signature, held notes and step.
    Randomisers::randomiseSteps (*pattern, random, situation(), savedStep);
}

void EditorState::generateSequence()
{
    const SequenceStateChannel::ScopedWrite editing (channel.getWriterLock());
    Randomisers::generateSequence (*pattern, random, situation(), savedStep);
}

void EditorState::randomiseStepShape (int index)
{
    const SequenceStateChannel::ScopedWrite editing (channel.getWriterLock());
    // When no shape was redrawn, the counter stays put and nothing is published.
    if (Randomisers::randomiseStepShape (*pattern, random, context.getTimeSigDenominator(), index))
    {
        ++shapeChangedCounter;
        channel.publish();
    }
}

void EditorState::redrawPlayedStep (SequenceState& playing, int index) noexcept
{
    // Changes only the copy passed in, and posts only when a shape was redrawn. The working
    // pattern is left alone because it needs the writer lock, which the audio thread must not wait
    // for.
    if (Randomisers::randomiseStepShape (playing, random, context.getTimeSigDenominator(), index))
        channel.postRedrawnShape (index, playing.steps[(size_t) index].shapeValue);
}

bool EditorState::takePlayedChanges()
{
    // This runs on every timer tick, so the usual case, nothing posted, leaves before taking the
    // lock.
    if (! channel.hasPosted())
        return false;

    SequenceStateChannel::Posted posted;
    {
        const SequenceStateChannel::ScopedWrite editing (channel.getWriterLock());
        // Taking the changes and publishing them share one hold of the lock, so no other writer
        // can replace the pattern between the two.
        posted = channel.takePosted();
        channel.publish();
    }

    // The counter and the context are told after the lock is released. A redraw and a selection
    // can arrive together, so each is tested on its own.
    if (posted.redrawnSteps != 0)
        ++shapeChangedCounter;
    if (posted.selection != SequenceStateChannel::noSelectionPosted)
        context.showStepSettings();
    return true;
}
