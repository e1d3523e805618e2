// The step grid driven through the real X server while the held chord plays: drags with
// the pointer (step to step, Ctrl-copy, note value to step, dice to step), keys, the
// playing-step outline, a dimmed waiting cell, and screenshots of the grid in every
// display style and theme. Included by EditorHost.cpp after its helpers.
//
//   --grid-shots   drives and checks all of the above, writes grid-*.png into --out
//   --grid-measure the message-thread CPU while the pattern plays 16ths at 120 bpm
#pragma once
#include <X11/keysym.h>
#include <functional>
#include <map>
#include <set>

namespace GridDrive
{
/** A step of the plug-in's pattern as its saved state holds it. */
struct SavedStep
{
    int shape = 0;
    bool random = false;
    std::vector<int> lengths;
};

struct SavedPattern
{
    bool valid = false;
    int bars = 0;
    std::vector<SavedStep> steps;
};

const juce::XmlElement* findPatternElement (const juce::XmlElement& xml)
{
    if (xml.getChildByName ("stepVec") != nullptr)
        return &xml;
    for (auto* child : xml.getChildIterator())
        if (auto* found = findPatternElement (*child))
            return found;
    return nullptr;
}

/** The processor's own state inside whatever the hosting wraps it in ("VC2!" binary XML,
    possibly inside base64 text of the host's own XML). */
SavedPattern findPattern (const juce::MemoryBlock& block, int depth = 0)
{
    SavedPattern result;
    if (depth > 3)
        return result;
    const auto* bytes = static_cast<const char*> (block.getData());
    const auto size = (int) block.getSize();
    for (int offset = 0; offset + 8 < size && ! result.valid; ++offset)
    {
        if (std::memcmp (bytes + offset, "VC2!", 4) != 0)
            continue;
        auto xml = juce::AudioProcessor::getXmlFromBinary (bytes + offset, size - offset);
        if (xml == nullptr)
            continue;
        if (auto* pattern = findPatternElement (*xml))
        {
            result.valid = true;
            result.bars = pattern->getIntAttribute ("noOfBarsIdx") + 1;
            for (auto* step : pattern->getChildByName ("stepVec")->getChildIterator())
            {
                SavedStep s;
                s.shape = step->getIntAttribute ("shapeValue");
                s.random = step->getBoolAttribute ("isRandom");
                if (auto* lengths = step->getChildByName ("lengthVec"))
                    for (auto* l : lengths->getChildIterator())
                        s.lengths.push_back (l->getIntAttribute ("value"));
                result.steps.push_back (s);
            }
            return result;
        }
        // A host's wrapper: the processor's block is base64 text in it.
        std::function<void (const juce::XmlElement&)> search = [&] (const juce::XmlElement& e)
        {
            if (result.valid)
                return;
            const auto text = e.getAllSubText().trim();
            if (text.length() > 16)
            {
                juce::MemoryBlock inner;
                if (inner.fromBase64Encoding (text))
                    result = findPattern (inner, depth + 1);
            }
            for (auto* child : e.getChildIterator())
                search (*child);
        };
        search (*xml);
    }
    return result;
}

SavedPattern readPattern (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return findPattern (state);
}

juce::String describe (const SavedPattern& p)
{
    juce::String text = "bars " + juce::String (p.bars) + ", shapes";
    for (const auto& s : p.steps)
        text << " " << (s.random ? "r" : "") << s.shape;
    return text;
}

/** What the musician's edits made of the pattern: a random step's hit count is left out,
    as playback draws it anew whenever the step plays (between any two reads). */
juce::String describeEdits (const SavedPattern& p)
{
    juce::String text = "bars " + juce::String (p.bars) + ", shapes";
    for (const auto& s : p.steps)
        text << " " << (s.random ? juce::String ("r") : juce::String (s.shape));
    return text;
}

/** The pointer and keyboard through XTest, with small steps as a hand moves. */
struct Hand
{
    Display* display = XOpenDisplay (nullptr);
    ~Hand() { if (display != nullptr) XCloseDisplay (display); }

    void moveTo (juce::Point<int> p)
    {
        XTestFakeMotionEvent (display, -1, p.x, p.y, CurrentTime);
        XFlush (display);
    }

    void button (bool down, int which = 1)
    {
        XTestFakeButtonEvent (display, (unsigned) which, down ? True : False, CurrentTime);
        XFlush (display);
    }

    void key (KeySym sym, bool down)
    {
        XTestFakeKeyEvent (display, XKeysymToKeycode (display, sym), down ? True : False, CurrentTime);
        XFlush (display);
    }

    void tap (KeySym sym)
    {
        key (sym, true);
        pump (40);
        key (sym, false);
        pump (120);
    }

    void click (juce::Point<int> p, int which = 1)
    {
        moveTo (p);
        pump (80);
        button (true, which);
        pump (60);
        button (false, which);
        pump (150);
    }

    /** Presses at `from` and carries the pressed pointer to `to` in small steps. */
    void carry (juce::Point<int> from, juce::Point<int> to)
    {
        moveTo (from);
        pump (100);
        button (true);
        pump (100);
        constexpr int steps = 12;
        for (int i = 1; i <= steps; ++i)
        {
            moveTo (from + (to - from) * i / steps);
            pump (40);
        }
    }

    void drag (juce::Point<int> from, juce::Point<int> to, bool withCtrl = false)
    {
        if (withCtrl)
        {
            moveTo (from);
            pump (40);
            key (XK_Control_L, true);
            pump (60);
        }
        carry (from, to);
        pump (150);
        button (false);
        pump (100);
        if (withCtrl)
            key (XK_Control_L, false);
        pump (300);
    }
};

/** Design points of the 989 x 430 editor: the centre of step cell i in 4/4, of note-value
    tile v (1..8), of the dice. */
juce::Point<float> cellCentre (int i)
{
    const int bar = i / 4, inBar = i % 4;
    const float x = (float) inBar * 99.0f + ((bar & 1) != 0 ? 396.0f : 0.0f);
    const float y = bar >= 2 ? 99.0f : 0.0f;
    return { 7.0f + x + 46.0f, 49.0f + 8.0f + y + 46.0f };
}

juce::Point<float> cellTopLeft (int i) { return cellCentre (i) - juce::Point<float> (46.0f, 46.0f); }

juce::Point<float> tileCentre (int value) { return { 53.0f + 98.0f * (float) (value - 1), 331.0f }; }

const juce::Point<float> diceCentre { 888.0f, 327.0f };

/** The cell whose playing outline shows in the picture (-1 none): a near-white pixel on
    the outline's top edge. */
int playingCell (const juce::Image& shot, float scale)
{
    for (int i = 0; i < 16; ++i)
    {
        const auto at = (cellTopLeft (i) + juce::Point<float> (46.0f, 7.0f)) * scale;
        const auto c = shot.getPixelAt ((int) at.x, (int) at.y);
        if (c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200)
            return i;
    }
    return -1;
}

/** Mean brightness of a cell's inner area (its pad, picture and hits). */
float cellBrightness (const juce::Image& shot, int i, float scale)
{
    const auto origin = cellTopLeft (i) * scale;
    float sum = 0.0f;
    int count = 0;
    for (int y = 20; y < 72; y += 2)
        for (int x = 20; x < 72; x += 2)
        {
            sum += shot.getPixelAt ((int) (origin.x + (float) x * scale), (int) (origin.y + (float) y * scale)).getBrightness();
            ++count;
        }
    return sum / (float) juce::jmax (1, count);
}

juce::Image capture (Session& session) { return session.x.capture (*session.window); }

void check (bool condition, const juce::String& what)
{
    if (condition)
        say ("grid: ok " + what);
    else
        fail ("grid: " + what);
}

/** CPU seconds of each thread of this process, by thread id. */
std::map<int, std::pair<juce::String, double>> threadCpu()
{
    std::map<int, std::pair<juce::String, double>> result;
    const auto ticks = (double) sysconf (_SC_CLK_TCK);
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*", juce::File::findDirectories))
    {
        const auto stat = entry.getFile().getChildFile ("stat").loadFileAsString();
        const auto name = stat.fromFirstOccurrenceOf ("(", false, false).upToLastOccurrenceOf (")", false, false);
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), true);
        if (fields.size() > 13)
            result[entry.getFile().getFileName().getIntValue()] = { name, (fields[11].getDoubleValue() + fields[12].getDoubleValue()) / ticks };
    }
    return result;
}

/** The share of one core each thread used over a while of running the message loop. */
void measureThreads (const juce::String& label, int milliseconds)
{
    const auto before = threadCpu();
    const auto start = juce::Time::getMillisecondCounterHiRes();
    pump (milliseconds);
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    const auto after = threadCpu();
    double total = 0.0;
    for (const auto& [tid, entry] : after)
    {
        const auto was = before.count (tid) != 0 ? before.at (tid).second : 0.0;
        const auto share = 100.0 * (entry.second - was) / seconds;
        total += share;
        if (share >= 0.05)
            say (label + ": thread " + juce::String (tid) + " (" + entry.first + ") " + juce::String (share, 2) + " % of one core");
    }
    say (label + ": whole process " + juce::String (total, 2) + " % of one core");
}

/** Fills all sixteen steps with four hits (16ths) by dragging the four-hit tile onto the
    four default steps and appending twelve more with Ctrl-clicks. */
void makeSixteenths (Session& session, Hand& hand)
{
    for (int i = 0; i < 4; ++i)
        hand.drag (session.screenPoint (tileCentre (4).x, tileCentre (4).y), session.screenPoint (cellCentre (i).x, cellCentre (i).y));
    hand.key (XK_Control_L, true);
    pump (60);
    for (int i = 0; i < 12; ++i)
    {
        const auto p = session.screenPoint (tileCentre (4).x, tileCentre (4).y);
        hand.moveTo (p);
        pump (60);
        hand.button (true);
        pump (60);
        hand.button (false);
        pump (200);
    }
    hand.key (XK_Control_L, false);
    pump (400);
}

void setView (Session& session, Hand& hand, int view)
{
    const float x[] = { 599.0f, 626.0f, 653.0f };
    hand.click (session.screenPoint (x[view - 1], 411.0f));
    pump (200);
}

void run (Session& session, juce::AudioPluginInstance& plugin, const juce::File& out, const juce::String& prefix)
{
    Hand hand;
    setPreference ("theme", 2);
    if (! session.open())
        return;
    pump (1500);
    const auto point = [&] (juce::Point<float> design) { return session.screenPoint (design.x, design.y); };

    auto pattern = readPattern (plugin);
    check (pattern.valid && pattern.steps.size() == 16, "the plug-in's pattern can be read: " + describe (pattern));
    if (! pattern.valid || pattern.steps.size() != 16)
    {
        session.close();
        return;
    }

    // Step to step: step 0 (one hit) onto the empty step 5 of the second bar: swapped, bars grow.
    hand.drag (point (cellCentre (0)), point (cellCentre (5)));
    pattern = readPattern (plugin);
    check (pattern.steps[5].shape == 1 && pattern.steps[0].shape == 0 && pattern.bars == 2, "drag step 0 to 5 swaps: " + describe (pattern));

    // Ctrl held at the press copies: step 1 (two hits) onto step 6.
    hand.drag (point (cellCentre (1)), point (cellCentre (6)), true);
    pattern = readPattern (plugin);
    check (pattern.steps[6].shape == 2 && pattern.steps[1].shape == 2, "Ctrl-drag step 1 to 6 copies: " + describe (pattern));

    // A note value onto step 8 (third bar).
    hand.drag (point (tileCentre (5)), point (cellCentre (8)));
    pattern = readPattern (plugin);
    check (pattern.steps[8].shape == 5 && pattern.bars == 3, "note value 5 dragged to step 8: " + describe (pattern));

    // The dice onto step 9: a step that draws its shape, one to eight hits.
    hand.drag (point (diceCentre), point (cellCentre (9)));
    pattern = readPattern (plugin);
    check (pattern.steps[9].random && pattern.steps[9].shape >= 1 && pattern.steps[9].shape <= 8, "dice dragged to step 9: " + describe (pattern));

    // Keys: a click selects step 2 (three hits) and gives the grid the keyboard; Up adds a hit,
    // "2" makes hit 2 a rest, Right moves on, Escape lets go.
    hand.click (point (cellCentre (2)));
    hand.tap (XK_Up);
    hand.tap (XK_2);
    pattern = readPattern (plugin);
    check (pattern.steps[2].shape == 4 && pattern.steps[2].lengths.size() > 1 && pattern.steps[2].lengths[1] == 0,
           "Up and 2 on step 2: " + describe (pattern));
    hand.tap (XK_Right);
    hand.tap (XK_Down);
    pattern = readPattern (plugin);
    check (pattern.steps[3].shape == 3, "Right then Down lowers step 3: " + describe (pattern));
    hand.tap (XK_Escape);
    // The wheel over the grid changes nothing there.
    const auto beforeWheel = describeEdits (pattern);
    for (const int wheel : { 4, 4, 5 })
        hand.click (point (cellCentre (3)), wheel);
    pattern = readPattern (plugin);
    check (describeEdits (pattern) == beforeWheel, "the wheel over the grid changes nothing: " + describe (pattern));

    // The playing outline moves from cell to cell while the chord plays.
    const float scale = (float) session.editor->getWidth() / 989.0f;
    std::set<int> outlined;
    for (int i = 0; i < 10; ++i)
    {
        outlined.insert (playingCell (capture (session), scale));
        pump (250);
    }
    outlined.erase (-1);
    check (outlined.size() >= 2, "the playing outline moved over " + juce::String ((int) outlined.size()) + " cells");

    // A waiting cell is dimmed: a note value dropped on the step that plays next stays
    // dimmed until the play position reaches it. The pressed tile is carried over the
    // target and let go when the outline shows the step before it, whatever the machine's
    // speed; the cell is then looked at before and after the outline has been on it.
    const auto outlineNow = [&]
    {
        pump (5);
        return playingCell (capture (session), scale);
    };
    // Waits, over at most `cycles` turns of the pattern, until the outline shows `cell`.
    const auto waitForOutline = [&] (int cell, int cycles)
    {
        const int total = juce::jmax (1, readPattern (plugin).bars * 4);
        int seen = outlineNow(), changes = 0;
        for (int polls = 0; seen != cell && changes <= cycles * total && polls < 5000; ++polls)
        {
            const int next = outlineNow();
            if (next != seen && next >= 0)
                ++changes;
            if (next >= 0)
                seen = next;
        }
        return seen == cell;
    };
    bool dimmed = false;
    for (int attempt = 0; attempt < 5 && ! dimmed; ++attempt)
    {
        pattern = readPattern (plugin);
        const int total = juce::jmax (1, pattern.bars * 4);
        int playing = -1;
        for (int polls = 0; playing < 0 && polls < 500; ++polls)
            playing = outlineNow();
        if (playing < 0)
            break;
        const int target = (playing + total / 2) % total;
        const int before = (target + total - 1) % total;
        hand.carry (point (tileCentre (7)), point (cellCentre (target)));
        const bool onTime = waitForOutline (before, 2);
        hand.button (false);
        // The drop hands its edit over on the commit timer's first tick, which finds the
        // target next in line: it dims until the outline moves on.
        float during = 1.0f;
        juce::Image darkest;
        for (int polls = 0; polls < 200; ++polls)
        {
            pump (30);
            const auto shot = capture (session);
            if (playingCell (shot, scale) != before)
                break;
            const float b = cellBrightness (shot, target, scale);
            if (b < during)
            {
                during = b;
                darkest = shot;
            }
        }
        const bool reached = waitForOutline (target, 2) && waitForOutline ((target + 1) % total, 2);
        pump (300);
        const float after = cellBrightness (capture (session), target, scale);
        say ("grid: cell " + juce::String (target) + (onTime ? "" : " (the outline never showed the step before)")
             + (reached ? "" : " (the outline never passed it)") + " brightness while waiting " + juce::String (during, 3)
             + ", after " + juce::String (after, 3));
        if (onTime && reached && during < after * 0.85f)
        {
            dimmed = true;
            savePng (darkest, out.getChildFile (prefix + "grid-waiting.png"));
        }
    }
    check (dimmed, "a cell waiting for the play position is dimmed");

    // The grid in each display style and theme, with step 6 selected (its tab beside the grid).
    hand.click (point (cellCentre (6)));
    for (int theme = 1; theme <= 3; ++theme)
    {
        session.close();
        setPreference ("theme", theme);
        if (! session.open())
            return;
        pump (1500);
        for (int view = 1; view <= 3; ++view)
        {
            setView (session, hand, view);
            hand.moveTo (point ({ 500.0f, 5.0f }));
            session.shot (out, prefix + "grid-theme" + juce::String (theme) + "-view" + juce::String (view));
        }
        setView (session, hand, 1);
    }
    // Twice the size: the cells' drawing scales with them (only where the screen holds it:
    // the server refuses a picture reaching past the screen).
    const auto* screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    if (screen != nullptr && screen->totalArea.getWidth() >= 1978 + 20 && screen->totalArea.getHeight() >= 860 + 20)
    {
        session.resize (1978, 860);
        pump (300);
        setView (session, hand, 2);
        session.shot (out, prefix + "grid-theme3-view2-1978x860");
        setView (session, hand, 1);
    }
    session.close();
    pump (200);
}

void measure (Session& session, juce::AudioPluginInstance& plugin)
{
    Hand hand;
    setPreference ("theme", 2);
    if (! session.open())
        return;
    pump (1500);
    makeSixteenths (session, hand);
    const auto pattern = readPattern (plugin);
    bool sixteenths = pattern.valid && pattern.bars == 4;
    for (const auto& s : pattern.steps)
        sixteenths = sixteenths && s.shape == 4;
    check (sixteenths, "sixteen steps of four hits: " + describe (pattern));
    hand.moveTo (session.screenPoint (500.0f, 5.0f));
    pump (1000);
    measureThreads ("editor open, 16ths at 120 bpm", 10000);
    session.close();
    pump (1000);
    measureThreads ("editor closed, 16ths at 120 bpm", 10000);
}
}
