// A chord held on the running transport for minutes while the pattern's controls are clicked
// at random through the real X server: TIME and BARS (their lists, chosen by keys), MODE's
// arrows, ARP, the dice, undo and CLEAR ALL. Every note-on and note-off the built plug-in sends
// is logged with its sample time by the audio thread and checked on the message thread as it
// comes, against what the plug-in's saved state says it plays:
//   - every note it turned on is turned off within the longest a step's hit can last at the
//     tempo in force (a quarter-note step, the longest of any time signature) plus one block,
//     unless its key is held and passes through (outside the key range, or sent on as it came,
//     at the keys' own velocity, which no hit of a pattern gives: an empty cycle, a mode change);
//   - while the keys are held (always, here), the transport runs (always) and the cycle has a
//     filled step (in SHAPE HOLD, which repeats the step it is on: every step of the cycle), a
//     note-on comes within one cycle's length (plus the hit that may delay a new pattern and two
//     blocks);
//   - no note is turned on twice without an off between.
// A breach prints the seed, the rule, the offending events, the events before them and the
// last clicks. Included by EditorHost.cpp after GoneNotice.h (its known-plug-in list).
//
//   --soak SECONDS [--seed N] [--soak-aimed N]   scripts/editor-soak.sh runs it in both editions
//                                                 under Xvfb; --soak-aimed first makes N aimed TIME
//                                                 changes during a hit (shortenDuringLastStep)
#pragma once
#include <deque>
#include <map>
#include <random>

namespace EditorSoak
{
/** The chord's keys are pressed with a velocity no hit of a pattern gives, so a note-on of it
    is a key passed on as it came. */
constexpr int keyVelocity = 1;

/** Design points of the 989 x 430 editor, from the editor's layout: the top bar's rectangles
    of each edition (their centres; the mode switch's arrow zones at its ends), the dice and
    CLEAR ALL in the lower band, undo in the help bar. */
struct Controls
{
    juce::Point<float> timeSig, bars, modeLeft, modeRight, arp, dice, undo, clearAll;
    /** The first three steps' cells (every cycle has them; rows of eight 99 wide), and the
        panel's background below the grid, whose click leaves no step selected. */
    static juce::Point<float> cell (int i) { return { 53.0f + 99.0f * (float) i, 103.0f }; }
    static constexpr juce::Point<float> background { 400.0f, 265.0f };
};

Controls controlsFor (bool midiEffect)
{
    if (midiEffect)
        return { { 77, 28 }, { 169, 28 }, { 568, 28 }, { 676, 28 }, { 719, 28 }, { 888, 331 }, { 24, 410 }, { 306, 274 } };
    return { { 243, 28 }, { 335, 28 }, { 704, 28 }, { 784, 28 }, { 823, 28 }, { 888, 331 }, { 24, 410 }, { 306, 274 } };
}

/** What the plug-in plays, as its saved state says. */
struct Playing
{
    bool valid = false;
    int bars = 1, numerator = 4, denominator = 4;
    double multiplier = 1.0;
    juce::String mode, timeSignature;
    bool bypassed = false, arp = false;
    int lowKey = 0, highKey = 127;
    std::vector<int> shapes; // the cycle's steps

    double stepSamples (double rate, double bpm) const { return rate * 60.0 / (bpm * multiplier) * 4.0 / denominator; }
    /** The longest step at this tempo, whatever the time signature (a quarter note): a change of
        TIME reaches the engine before the state read that shows it. */
    double longestStepSamples (double rate, double bpm) const { return rate * 60.0 / (bpm * multiplier); }
    double cycleSamples (double rate, double bpm) const { return stepSamples (rate, bpm) * bars * numerator; }

    /** With the keys held the engine is to play: the sequencer is on and some step of the cycle
        is filled; in SHAPE HOLD, which repeats the step it is on, every step. */
    bool shouldPlay() const
    {
        if (! valid || bypassed || shapes.empty())
            return false;
        const auto filled = std::count_if (shapes.begin(), shapes.end(), [] (int s) { return s > 0; });
        return mode == "SHAPE HOLD" ? filled == (long) shapes.size() : filled > 0;
    }

    juce::String describe() const
    {
        juce::String text = mode + (arp ? " ARP" : "") + (bypassed ? " bypassed" : "") + ", " + timeSignature + " x "
                            + juce::String (bars) + " bar(s), cycle";
        for (int s : shapes)
            text << " " << s;
        return text;
    }

    bool operator== (const Playing& other) const
    {
        return valid == other.valid && bars == other.bars && numerator == other.numerator && denominator == other.denominator
               && multiplier == other.multiplier && mode == other.mode && bypassed == other.bypassed && arp == other.arp
               && lowKey == other.lowKey && highKey == other.highKey && shapes == other.shapes;
    }
};

/** The processor's own state inside whatever the hosting wraps it in ("VC2!" binary XML,
    possibly inside base64 text of the host's own XML): the element that holds everything. */
std::unique_ptr<juce::XmlElement> processorState (const juce::MemoryBlock& block, int depth = 0)
{
    if (depth > 3)
        return {};
    const auto* bytes = static_cast<const char*> (block.getData());
    const auto size = (int) block.getSize();
    for (int offset = 0; offset + 8 < size; ++offset)
    {
        if (std::memcmp (bytes + offset, "VC2!", 4) != 0)
            continue;
        auto xml = juce::AudioProcessor::getXmlFromBinary (bytes + offset, size - offset);
        if (xml == nullptr)
            continue;
        if (GridDrive::findPatternElement (*xml) != nullptr)
            return xml;
        std::unique_ptr<juce::XmlElement> found;
        std::function<void (const juce::XmlElement&)> search = [&] (const juce::XmlElement& e)
        {
            if (found != nullptr)
                return;
            const auto text = e.getAllSubText().trim();
            juce::MemoryBlock inner;
            if (text.length() > 16 && inner.fromBase64Encoding (text))
                found = processorState (inner, depth + 1);
            for (auto* child : e.getChildIterator())
                search (*child);
        };
        search (*xml);
        if (found != nullptr)
            return found;
    }
    return {};
}

const juce::XmlElement* elementWith (const juce::XmlElement& xml, const juce::String& attribute)
{
    if (xml.hasAttribute (attribute))
        return &xml;
    for (auto* child : xml.getChildIterator())
        if (const auto* found = elementWith (*child, attribute))
            return found;
    return nullptr;
}

Playing readPlaying (juce::AudioPluginInstance& plugin)
{
    // The time-signature list's order, as the pattern's index counts it.
    static const int numerators[] { 4, 3, 5, 5, 6, 7, 9, 10, 11, 13, 15 };
    static const int denominators[] { 4, 4, 4, 8, 8, 8, 8, 8, 8, 8, 8 };

    Playing playing;
    juce::MemoryBlock block;
    plugin.getStateInformation (block);
    const auto xml = processorState (block);
    if (xml == nullptr)
        return playing;
    const auto* pattern = GridDrive::findPatternElement (*xml);
    const int signature = pattern->getIntAttribute ("timeSigIdx");
    if (signature < 0 || signature >= (int) std::size (numerators))
        return playing;
    playing.numerator = numerators[signature];
    playing.denominator = denominators[signature];
    playing.timeSignature = juce::String (playing.numerator) + "/" + juce::String (playing.denominator);
    playing.bars = pattern->getIntAttribute ("noOfBarsIdx") + 1;
    const int cycle = juce::jmin (16, playing.bars * playing.numerator);
    for (auto* step : pattern->getChildByName ("stepVec")->getChildIterator())
        if ((int) playing.shapes.size() < cycle)
            playing.shapes.push_back (step->getIntAttribute ("shapeValue"));
    if (const auto* keys = elementWith (*xml, "lowKey"))
    {
        playing.lowKey = keys->getIntAttribute ("lowKey");
        playing.highKey = keys->getIntAttribute ("highKey", 127);
    }
    std::map<juce::String, juce::String> parameters;
    std::function<void (const juce::XmlElement&)> collect = [&] (const juce::XmlElement& e)
    {
        if (e.hasTagName ("Param"))
            parameters[e.getStringAttribute ("Name")] = e.getStringAttribute ("Value");
        for (auto* child : e.getChildIterator())
            collect (*child);
    };
    collect (*xml);
    playing.mode = parameters["Mode"];
    const auto isOn = [] (const juce::String& text) { return text.equalsIgnoreCase ("on") || text.equalsIgnoreCase ("true") || text == "1"; };
    playing.arp = isOn (parameters["Arp"]);
    playing.bypassed = isOn (parameters["SequencerBypass"]);
    const auto multiplier = parameters["TempoMultiplier"];
    playing.multiplier = multiplier == "1/2x" ? 0.5 : multiplier == "2x" ? 2.0 : 1.0;
    playing.valid = playing.mode.isNotEmpty();
    return playing;
}

//==============================================================================
/** Checks the logged notes against the three rules as they come, on the message thread (wait). */
class Checker
{
public:
    Checker (juce::AudioPluginInstance& p, MidiLog& l, juce::uint32 s, double rate, int block, double hostBpm)
        : plugin (p), log (l), seed (s), sampleRate (rate), blockSize (block), bpm (hostBpm)
    {
        readState();
    }

    /** Runs the message loop for this long, judging the notes every 20 ms and reading the
        state every 200 ms. */
    void wait (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
        while (juce::Time::getMillisecondCounterHiRes() < end)
        {
            pump (20);
            poll();
            if (++ticks % 10 == 0)
                readState();
        }
    }

    /** A click is about to be made: the rule of the note-on is not judged until the state has
        been read twice after it (its change may land a little later). */
    void clicking (const juce::String& what)
    {
        poll();
        note (juce::String (seconds (log.samplesDone.load()), 2) + " s " + what);
        suspend();
    }

    /** A change is about to be made: the rule of the note-on waits for two reads after it. */
    void suspend() { readsToWait = 2; }

    /** Keeps a line for the reports beside the clicks. */
    void note (const juce::String& text)
    {
        if (verbose)
            say ("soak: " + text + " (" + juce::String (numNoteOns) + " note-ons so far)");
        clicks.push_back (text);
        if (clicks.size() > 10)
            clicks.pop_front();
    }

    /** Reads what the plug-in plays now; true when it differs from the read before. */
    bool readState()
    {
        const auto stamp = log.samplesDone.load(); // before the read: the change it shows came earlier
        auto now = readPlaying (plugin);
        if (! now.valid)
        {
            breach ("state", "the plug-in's state could not be read", {});
            return false;
        }
        const bool changed = ! (now == playing);
        playing = now;
        ++reads;
        const auto step = playing.stepSamples (sampleRate, bpm), cycle = playing.cycleSamples (sampleRate, bpm);
        for (auto& [key, note] : sounding)
            note.longestStep = juce::jmax (note.longestStep, playing.longestStepSamples (sampleRate, bpm));
        windowCycle = juce::jmax (windowCycle, cycle);
        windowStep = juce::jmax (windowStep, step);
        if (! playing.shouldPlay())
            armedSince = -1;
        else if (armedSince < 0)
        {
            // Playable from (at the latest) this read on: the wait for a note-on starts here.
            armedSince = stamp;
            windowCycle = cycle;
            windowStep = step;
        }
        if (readsToWait > 0)
            --readsToWait;
        return changed;
    }

    /** Takes the events logged so far and judges the rules at the log's end. */
    void poll()
    {
        const auto now = log.samplesDone.load(); // every event before it is in the log now
        log.drain ([this] (const MidiLog::Event& e) { take (e); });
        if (log.dropped.load() > 0 && ! droppedTold)
        {
            droppedTold = true;
            breach ("log", juce::String (log.dropped.load()) + " events found the log full: the check is incomplete", {});
        }
        checkEnds (now);
        if (readsToWait == 0)
            checkStarts (now);
    }

    int breaches() const { return numBreaches; }
    /** Samples between the last two note-ons of different moments. */
    juce::int64 lastNoteOnGap() const { return lastGap; }
    juce::int64 lastNoteOnAt() const { return lastNoteOn; }
    juce::int64 timeline() const { return log.samplesDone.load(); }
    bool verbose = false;
    int noteOns() const { return numNoteOns; }
    const Playing& current() const { return playing; }

    juce::String summary() const
    {
        if (silenceOpen)
            say ("soak: the silence told last lasted to the end, " + juce::String (seconds (log.samplesDone.load() - silenceTold), 2) + " s");
        return juce::String (numNoteOns) + " note-ons, " + juce::String (numNoteOffs) + " note-offs in "
               + juce::String (seconds (log.samplesDone.load()), 1) + " s of audio, " + juce::String (reads) + " state reads, " + juce::String (ticks) + " polls; "
               + juce::String (numBreaches) + " breach(es): " + juce::String (byRule.at (0)) + " notes left on, "
               + juce::String (byRule.at (1)) + " silences, " + juce::String (byRule.at (2)) + " notes turned on twice";
    }

private:
    struct Sounding
    {
        juce::int64 since = 0;
        double longestStep = 0.0;
        bool told = false;
        MidiLog::Event event;
    };

    double seconds (juce::int64 sample) const { return (double) sample / sampleRate; }

    juce::String describe (const MidiLog::Event& e) const
    {
        return juce::String (e.on ? "on " : "off ") + juce::String (e.note) + " ch " + juce::String (e.channel) + " vel "
               + juce::String (e.velocity) + " at sample " + juce::String (e.sample) + " (" + juce::String (seconds (e.sample), 3) + " s)";
    }

    /** The events before a breach, for its report: the note-offs of one sample (a hit's end
        sweeps some fifty notes around each key) as one line. */
    struct Recent
    {
        MidiLog::Event first;
        int lowest = 0, highest = 0, count = 0;
    };

    void remember (const MidiLog::Event& e)
    {
        if (! e.on && ! recent.empty() && ! recent.back().first.on && recent.back().first.sample == e.sample)
        {
            auto& group = recent.back();
            group.lowest = juce::jmin (group.lowest, (int) e.note);
            group.highest = juce::jmax (group.highest, (int) e.note);
            ++group.count;
            return;
        }
        recent.push_back ({ e, e.note, e.note, 1 });
        if (recent.size() > 16)
            recent.pop_front();
    }

    juce::String describe (const Recent& r) const
    {
        if (r.count == 1)
            return describe (r.first);
        return juce::String (r.count) + " offs of notes " + juce::String (r.lowest) + " to " + juce::String (r.highest) + " ch "
               + juce::String (r.first.channel) + " at sample " + juce::String (r.first.sample) + " ("
               + juce::String (seconds (r.first.sample), 3) + " s)";
    }

    void take (const MidiLog::Event& e)
    {
        remember (e);
        const int key = e.channel * 128 + e.note;
        if (! e.on)
        {
            ++numNoteOffs;
            if (const auto found = sounding.find (key); found != sounding.end())
            {
                if (found->second.told)
                    say ("soak: note " + juce::String (e.note) + ", told above, was turned off at " + juce::String (seconds (e.sample), 3)
                         + " s, after " + juce::String (seconds (e.sample - found->second.since), 2) + " s");
                sounding.erase (found);
            }
            return;
        }
        ++numNoteOns;
        if (silenceOpen)
        {
            silenceOpen = false;
            say ("soak: the silence told above ended at " + juce::String (seconds (e.sample), 3) + " s, after "
                 + juce::String (seconds (e.sample - silenceTold), 2) + " s");
        }
        if (const auto found = sounding.find (key); found != sounding.end())
        {
            ++byRule[2];
            breach ("a note turned on twice", "note " + juce::String (e.note) + " was turned on again with no off since it came on",
                    { found->second.event, e });
        }
        sounding[key] = { e.sample, playing.longestStepSamples (sampleRate, bpm), false, e };
        if (e.sample != lastNoteOn)
            lastGap = e.sample - lastNoteOn;
        lastNoteOn = e.sample;
        windowCycle = playing.cycleSamples (sampleRate, bpm);
        windowStep = playing.stepSamples (sampleRate, bpm);
    }

    /** A held key outside the key range passes through: it may sound while it is held. */
    bool passesThrough (int note) const
    {
        return std::find (std::begin (AudioThread::chord), std::end (AudioThread::chord), note) != std::end (AudioThread::chord)
               && (note < playing.lowKey || note > playing.highKey);
    }

    void checkEnds (juce::int64 now)
    {
        for (auto& [key, note] : sounding)
        {
            const auto limit = note.longestStep + blockSize;
            if (note.told || passesThrough (key % 128) || note.event.velocity == keyVelocity || (double) (now - note.since) <= limit)
                continue;
            note.told = true;
            ++byRule[0];
            breach ("a note left on", "note " + juce::String (key % 128) + " still on after " + juce::String (seconds (now - note.since), 2)
                                        + " s, longer than the longest hit (" + juce::String (limit / sampleRate, 3) + " s with one block)",
                    { note.event });
        }
    }

    void checkStarts (juce::int64 now)
    {
        if (armedSince < 0)
            return;
        const auto from = std::max (armedSince, lastNoteOn);
        const auto limit = windowCycle + windowStep + 2.0 * blockSize;
        if (from <= silenceTold || (double) (now - from) <= limit)
            return;
        silenceTold = from; // one report for each silence
        silenceOpen = true;
        ++byRule[1];
        breach ("a silence", "no note-on for " + juce::String (seconds (now - from), 2) + " s while the chord is held, the transport runs and "
                                 "the cycle has a filled step (a cycle, the hit a new pattern waits for and two blocks: "
                                 + juce::String (limit / sampleRate, 3) + " s), counted from "
                                 + (from == lastNoteOn ? "the last note-on" : "the read that found the cycle filled again") + " at "
                                 + juce::String (seconds (from), 3) + " s; the last note-on was at " + juce::String (seconds (lastNoteOn), 3) + " s",
                {});
    }

    void breach (const juce::String& rule, const juce::String& what, std::initializer_list<MidiLog::Event> offending)
    {
        ++numBreaches;
        if (numBreaches > 12)
        {
            if (numBreaches == 13)
                say ("soak: further breaches are counted, not told");
            return;
        }
        juce::String text = "soak: FAIL (seed " + juce::String (seed) + ") " + rule + " at " + juce::String (seconds (log.samplesDone.load()), 3)
                            + " s: " + what + "\n  playing: " + playing.describe();
        for (const auto& e : offending)
            text << "\n  offending: " << describe (e);
        text << "\n  the last events:";
        for (const auto& e : recent)
            text << "\n    " << describe (e);
        text << "\n  the last clicks:";
        for (const auto& c : clicks)
            text << "\n    " << c;
        ++failures;
        std::fprintf (stderr, "editor-host: %s\n", text.toRawUTF8());
    }

    juce::AudioPluginInstance& plugin;
    MidiLog& log;
    const juce::uint32 seed;
    const double sampleRate;
    const int blockSize;
    const double bpm;
    Playing playing;
    std::map<int, Sounding> sounding;
    std::deque<Recent> recent;
    std::deque<juce::String> clicks;
    juce::int64 lastNoteOn = 0, lastGap = 0, armedSince = -1, silenceTold = -1;
    double windowCycle = 0.0, windowStep = 0.0;
    int readsToWait = 0, reads = 0, ticks = 0, numNoteOns = 0, numNoteOffs = 0, numBreaches = 0;
    std::array<int, 3> byRule {};
    bool droppedTold = false, silenceOpen = false;
};

//==============================================================================
enum class Action { timeSig, bars, modeLeft, modeRight, arp, dice, undo, clearAll, clearStep, emptyAndRefill, listen };

const char* nameOf (Action a)
{
    switch (a)
    {
        case Action::timeSig:   return "TIME";
        case Action::bars:      return "BARS";
        case Action::modeLeft:  return "MODE left";
        case Action::modeRight: return "MODE right";
        case Action::arp:       return "ARP";
        case Action::dice:      return "dice";
        case Action::undo:      return "undo";
        case Action::clearAll:  return "CLEAR ALL";
        case Action::clearStep: return "a step cleared";
        case Action::emptyAndRefill: return "CLEAR ALL, MODE, MODE back, undo";
        case Action::listen:    return "listen";
    }
    return "";
}

/** Before the plug-in is made: some instrument is known, so that no question about scanning
    comes over the editor. */
void prepareHome()
{
    juce::PluginDescription other;
    other.name = "Other Synth";
    other.pluginFormatName = "VST3";
    other.fileOrIdentifier = "/opt/elsewhere/Other Synth.vst3";
    other.manufacturerName = "Zz Others";
    other.uniqueId = 7;
    other.isInstrument = true;
    GoneNotice::writeList ({ other });
}

/** A case aimed at: the default pattern in 4/4 with its first three steps cleared (each
    selected and cleared by CLEAR STEP), ARP on, and TIME set to 3/4 while the last step's hits
    (four to a step, an eighth of a second apart at 120 bpm) sound, found from the gap between
    the last two note-ons: no filled step is left in the shorter cycle. The checker watches what
    follows, then undo gives 4/4 back. */
void shortenDuringLastStep (Session& session, Checker& checker, const Controls& controls, int attempts)
{
    const auto at = [&] (juce::Point<float> design) { return session.screenPoint (design.x, design.y); };
    const auto initial = checker.current();
    if (initial.timeSignature != "4/4" || initial.shapes != std::vector<int> { 1, 2, 3, 4 })
    {
        say ("soak: the aimed TIME change needs the default pattern: " + initial.describe());
        return;
    }
    for (int step = 0; step < 3; ++step)
    {
        checker.clicking ("step " + juce::String (step + 1) + " cleared (for the aimed TIME change)");
        session.x.click (at (Controls::cell (step)));
        checker.wait (250);
        session.x.click (at (controls.clearAll));
        checker.wait (250);
        session.x.click (at (Controls::background));
        checker.wait (250);
    }
    checker.readState();
    if (checker.current().shapes != std::vector<int> { 0, 0, 0, 4 })
    {
        say ("soak: the aimed TIME change found the first steps not cleared: " + checker.current().describe());
        return;
    }
    if (! initial.arp)
    {
        checker.clicking ("ARP (for the aimed TIME change)");
        session.x.click (at (controls.arp));
        checker.wait (500);
        checker.readState();
    }
    const juce::int64 lastStepGap = 48000 * 60 / 120 / 4; // a quarter note's four hits
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        checker.clicking ("TIME to 3/4 during the last step (aimed)");
        session.x.click (at (controls.timeSig));
        checker.wait (350);
        session.x.key (XK_Down); // from 4/4, the current item, to 3/4
        bool inLastStep = false;
        for (const auto end = juce::Time::getMillisecondCounter() + 4000u; ! inLastStep && juce::Time::getMillisecondCounter() < end;)
        {
            checker.wait (2);
            // A hit of the last step began a moment ago (its gate is half its 6000 samples).
            inLastStep = std::abs (checker.lastNoteOnGap() - lastStepGap) < 64
                         && checker.timeline() - checker.lastNoteOnAt() < lastStepGap / 4;
        }
        checker.suspend();
        const auto pressed = checker.timeline(), sinceNoteOn = pressed - checker.lastNoteOnAt();
        session.x.key (XK_Return);
        checker.wait (300);
        checker.readState();
        checker.note (juce::String ("  aimed TIME ") + (inLastStep ? "in" : "not found in") + " the last step (Return at "
                      + juce::String ((double) pressed / 48000.0, 3) + " s, " + juce::String (sinceNoteOn) + " samples after a note-on): "
                      + checker.current().describe());
        checker.wait (5000);
        checker.clicking ("undo (the aimed TIME change)");
        session.x.click (at (controls.undo));
        checker.wait (1500);
        checker.readState();
    }
}

void run (Session& session, juce::AudioPluginInstance& plugin, AudioThread& audio, MidiLog& log, bool midiEffect, int seconds,
          juce::uint32 seed, const juce::File& outFolder, const juce::String& prefix, bool verbose, int aimedAttempts)
{
    say ("soak: seed " + juce::String (seed) + ", " + juce::String (seconds) + " s, " + plugin.getName());
    setPreference ("theme", 1);
    if (! session.open())
        return;
    pump (1500);

    const auto controls = controlsFor (midiEffect);
    const auto at = [&] (juce::Point<float> design) { return session.screenPoint (design.x, design.y); };
    Checker checker (plugin, log, seed, 48000.0, 512, 120.0);
    checker.verbose = verbose;
    if (aimedAttempts > 0)
        shortenDuringLastStep (session, checker, controls, aimedAttempts);
    std::mt19937 random (seed);
    const auto below = [&] (int n) { return (int) (random() % (juce::uint32) n); };
    const auto click = [&] (juce::Point<float> design)
    {
        checker.suspend();
        session.x.click (at (design));
    };

    // Weighted: the pattern's length and the edits that empty and refill it most often.
    const std::pair<Action, int> weights[] { { Action::timeSig, 4 }, { Action::bars, 3 }, { Action::modeLeft, 2 }, { Action::modeRight, 2 },
                                             { Action::arp, 2 }, { Action::dice, 3 }, { Action::undo, 4 }, { Action::clearAll, 2 },
                                             { Action::clearStep, 3 }, { Action::emptyAndRefill, 1 }, { Action::listen, 1 } };
    int total = 0;
    for (const auto& w : weights)
        total += w.second;
    std::map<Action, std::pair<int, int>> tally; // clicks, and those after which the state read differs
    std::set<Action> pictured;

    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        int pick = below (total);
        auto action = Action::listen;
        for (const auto& w : weights)
            if ((pick -= w.second) < 0)
            {
                action = w.first;
                break;
            }
        const bool picture = pictured.insert (action).second;
        const auto shotName = prefix + "soak-" + juce::String (nameOf (action)).replace (" ", "-").toLowerCase();
        juce::String detail;
        const auto before = checker.current();
        checker.clicking (nameOf (action));
        switch (action)
        {
            case Action::timeSig:
            case Action::bars:
            {
                click (action == Action::timeSig ? controls.timeSig : controls.bars);
                checker.wait (350);
                if (picture)
                    session.shotWithMenus (outFolder, shotName);
                const int downs = below (action == Action::timeSig ? 11 : 4);
                for (int i = 0; i < downs; ++i)
                    session.x.key (XK_Down);
                const bool escape = below (8) == 0;
                checker.suspend();
                session.x.key (escape ? XK_Escape : XK_Return);
                detail = escape ? " (escaped)" : " (" + juce::String (downs) + " down)";
                break;
            }
            case Action::modeLeft:  click (controls.modeLeft); break;
            case Action::modeRight: click (controls.modeRight); break;
            case Action::arp:       click (controls.arp); break;
            case Action::dice:      click (controls.dice); break;
            case Action::undo:      click (controls.undo); break;
            case Action::clearAll:  click (controls.clearAll); break;
            case Action::clearStep:
            {
                // The selected step's clear, then no step selected again (CLEAR ALL clears all).
                const int step = below (3);
                click (Controls::cell (step));
                checker.wait (250);
                click (controls.clearAll);
                checker.wait (250);
                click (Controls::background);
                detail = " (step " + juce::String (step + 1) + ")";
                break;
            }
            case Action::emptyAndRefill:
            {
                // The cycle emptied, the mode moved there and back, the pattern brought back.
                const bool rightFirst = below (2) == 0;
                click (controls.clearAll);
                checker.wait (200 + below (800));
                click (rightFirst ? controls.modeRight : controls.modeLeft);
                checker.wait (200 + below (800));
                click (rightFirst ? controls.modeLeft : controls.modeRight);
                checker.wait (200 + below (800));
                click (controls.undo);
                detail = rightFirst ? " (right, left)" : " (left, right)";
                break;
            }
            case Action::listen:    checker.wait (2000 + below (3000)); break;
        }
        checker.wait (150 + below (1100));
        if (picture && action != Action::timeSig && action != Action::bars && action != Action::listen)
            session.shot (outFolder, shotName);
        checker.readState();
        const bool changed = ! (checker.current() == before);
        auto& counts = tally[action];
        ++counts.first;
        counts.second += changed ? 1 : 0;
        checker.note (juce::String ("  ") + nameOf (action) + detail + (changed ? " changed it: " : " left it: ") + checker.current().describe());
        checker.wait (200);
        checker.readState();
    }
    checker.wait (1000);
    checker.poll();
    juce::String counts;
    for (const auto& [action, count] : tally)
        counts << nameOf (action) << " " << count.first << " (" << count.second << " changed the state)  ";
    say ("soak: clicks: " + counts);
    say ("soak: " + checker.summary());
    if (checker.noteOns() == 0)
        fail ("soak: the held chord never played");
    session.close();
    pump (200);
    audio.midiLog = nullptr;
}
}
