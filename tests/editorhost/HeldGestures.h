// Gestures held while the chord plays and a random step is redrawn each bar: a velocity
// drag, the note delay page left open and then dragged, and a sampler knob drag, each
// held about five seconds through the redraws, must keep following the pointer. Then a
// real click into the editor brings a hosted window that lies behind it forward.
// Included by EditorHost.cpp after its helpers and GridDrive.h.
//
//   --held-shots   drives and checks all of the above, writes held-*.png into --out
#pragma once

namespace HeldGestures
{
void check (bool condition, const juce::String& what)
{
    if (condition)
        say ("held: ok " + what);
    else
        fail ("held: " + what);
}

/** The saved state's number at this attribute of the first element carrying it. */
double savedNumber (juce::AudioPluginInstance& plugin, const juce::String& attribute, double otherwise)
{
    const auto root = savedPattern (plugin);
    const auto* element = withAttribute (root.get(), attribute);
    return element != nullptr ? element->getDoubleAttribute (attribute, otherwise) : otherwise;
}

/** Holds the left button from `from` and moves by `by` in small steps over `ms`; reads a
    value through `read` halfway and at the end (before the release), and counts the
    redraws of the random step (its shape changing) while the button is down. */
struct Held
{
    double halfway = 0.0, atEnd = 0.0;
    int redraws = 0;
};

Held holdAndMove (juce::AudioPluginInstance& plugin, GridDrive::Hand& hand, juce::Point<int> from, juce::Point<int> by, int ms,
                  int randomStep, const std::function<double()>& read)
{
    Held held;
    hand.moveTo (from);
    pump (150);
    hand.button (true);
    pump (150);
    constexpr int steps = 50;
    int shape = GridDrive::readPattern (plugin).steps[(size_t) randomStep].shape;
    for (int i = 1; i <= steps; ++i)
    {
        hand.moveTo (from + by * i / steps);
        pump (ms / steps);
        if (i % 5 == 0)
        {
            const int now = GridDrive::readPattern (plugin).steps[(size_t) randomStep].shape;
            held.redraws += now != shape ? 1 : 0;
            shape = now;
        }
        if (i == steps / 2)
            held.halfway = read();
    }
    pump (200);
    held.atEnd = read();
    hand.button (false);
    pump (300);
    return held;
}

/** The window's place in the X server's stack of top-level windows (higher is nearer the
    front), or -1. */
int stackPosition (Display* display, ::Window window)
{
    ::Window rootReturn, parent, *children = nullptr;
    unsigned int count = 0;
    int position = -1;
    XSync (display, False);
    if (XQueryTree (display, DefaultRootWindow (display), &rootReturn, &parent, &children, &count))
    {
        for (unsigned i = 0; i < count; ++i)
            if (children[i] == window)
                position = (int) i;
        XFree (children);
    }
    return position;
}

/** The top-level X window that holds a window of ours. */
::Window topLevelOf (::Window window)
{
    return (::Window) ZB::Foreground::x11Query().topLevelOf (window);
}

void run (Session& session, juce::AudioPluginInstance& plugin, const juce::File& out, const juce::String& prefix)
{
    GridDrive::Hand hand;
    setPreference ("theme", 2);
    if (! session.open())
        return;
    pump (1500);
    const auto point = [&] (float x, float y) { return session.screenPoint (x, y); };
    const auto cell = [&] (int i) { const auto c = GridDrive::cellCentre (i); return point (c.x, c.y); };
    constexpr float tabX = 803.0f, tabY = 56.0f; // the lower panel in the 989 x 430 editor
    constexpr int randomStep = 3;
    const float pixelsPerUnit = (float) session.editor->getWidth() / 989.0f;

    // One bar of 4/4 whose fourth step draws its shape anew each time it plays.
    hand.drag (point (GridDrive::diceCentre.x, GridDrive::diceCentre.y), cell (randomStep));
    auto pattern = GridDrive::readPattern (plugin);
    check (pattern.valid && pattern.bars == 1 && pattern.steps[(size_t) randomStep].random,
           "one bar with a random fourth step: " + GridDrive::describe (pattern));

    // Step 1's velocity bar of hit 1, dragged from low to the top over five seconds.
    hand.click (cell (0));
    pattern = GridDrive::readPattern (plugin);
    const int hits = juce::jlimit (1, 8, pattern.steps[0].shape);
    const float gap = (140.0f - 12.0f * (float) hits) / (float) (hits + 1);
    const auto velocity = [&] { auto p = savedPattern (plugin); return (double) savedListEntry (savedStep (p.get(), 0), "velocityVec", 0); };
    const auto bar = point (tabX + 20.0f + gap + 6.0f, tabY + 65.0f + 36.0f);
    const auto drag = holdAndMove (plugin, hand, bar, { 0, -juce::roundToInt (36.0f * pixelsPerUnit) }, 5000, randomStep, velocity);
    check (drag.redraws >= 1 && drag.atEnd >= 120.0 && drag.atEnd > drag.halfway,
           "a velocity drag follows the pointer through " + juce::String (drag.redraws) + " redraws: halfway "
               + juce::String (drag.halfway) + ", at the end " + juce::String (drag.atEnd));

    // The note delay page stays open through the redraws; its slider then follows a drag.
    hand.click (point (tabX + 106.0f, tabY + 120.0f));
    pump (5000);
    session.shot (out, prefix + "held-delay-page");
    const auto delay = [&] { auto p = savedPattern (plugin); const auto* s = savedStep (p.get(), 0); return s != nullptr ? s->getDoubleAttribute ("delay") : -1000.0; };
    const auto thumb = point (tabX + 20.0f + 70.0f, tabY + 156.0f);
    const auto delayDrag = holdAndMove (plugin, hand, thumb, { juce::roundToInt (60.0f * pixelsPerUnit), 0 }, 5000, randomStep, delay);
    check (delayDrag.redraws >= 1 && delayDrag.atEnd > delayDrag.halfway && delayDrag.halfway > 0.0,
           "the note delay page stayed open and its slider follows the pointer through "
               + juce::String (delayDrag.redraws) + " redraws: halfway " + juce::String (delayDrag.halfway) + ", at the end "
               + juce::String (delayDrag.atEnd));

    // The sampler page (its button at the panel's top right), its gain knob turned down.
    hand.click (point (tabX + 159.0f, tabY + 21.0f));
    pump (800);
    const auto gain = [&] { return savedNumber (plugin, "gainDb", 1000.0); };
    const auto knob = point (tabX + 34.0f, tabY + 142.0f);
    const auto knobDrag = holdAndMove (plugin, hand, knob, { 0, 60 }, 5000, randomStep, gain);
    session.shot (out, prefix + "held-sampler-page");
    check (knobDrag.redraws >= 1 && knobDrag.atEnd < knobDrag.halfway - 1.0,
           "a sampler knob drag follows the pointer through " + juce::String (knobDrag.redraws) + " redraws: halfway "
               + juce::String (knobDrag.halfway) + " dB, at the end " + juce::String (knobDrag.atEnd) + " dB");
    session.close();
    pump (300);
}

/** With the hosted synth's window open and put behind the editor's, a real click
    (xdotool) into the editor's help bar must bring it in front again. The framework asks
    the window manager for that (_NET_ACTIVE_WINDOW); a bare X server has none, so this
    check does the manager's part: it raises the window the request names. */
void clickBringsHostedWindowForward (Session& session, XServer& x, ::Window pluginWindow)
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;
    const auto root = DefaultRootWindow (display);
    const auto activeWindow = XInternAtom (display, "_NET_ACTIVE_WINDOW", False);
    XSelectInput (display, root, SubstructureNotifyMask);
    const auto hostWindow = topLevelOf ((::Window) session.window->getPeer()->getNativeHandle());
    XLowerWindow (display, pluginWindow);
    XSync (display, False);
    pump (300);
    const bool behind = stackPosition (display, pluginWindow) < stackPosition (display, hostWindow);

    const auto into = session.screenPoint (480.0f, 411.0f);
    runXdotool ({ "mousemove", "--sync", juce::String (into.x), juce::String (into.y), "click", "1" });
    bool asked = false, inFront = false;
    for (int waited = 0; waited < 3000 && ! inFront; waited += 50)
    {
        pump (50);
        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
            if (event.type == ClientMessage && event.xclient.message_type == activeWindow
                && topLevelOf (event.xclient.window) == pluginWindow)
            {
                asked = true;
                XRaiseWindow (display, pluginWindow);
                XSync (display, False);
            }
        }
        inFront = stackPosition (display, pluginWindow) > stackPosition (display, hostWindow);
    }
    XCloseDisplay (display);
    juce::ignoreUnused (x);
    if (! behind)
        fail ("sound: the hosted window could not be put behind the editor");
    else if (asked && inFront)
        say ("sound: ok a click into the editor brought the hosted window forward");
    else
        fail ("sound: a click into the editor left the hosted window behind it");
}
}
