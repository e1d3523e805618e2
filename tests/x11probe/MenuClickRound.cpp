#include "MenuClickRound.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <cstdio>

namespace MenuClickRound
{
namespace
{
const juce::Colour below = juce::Colours::blue;

struct OpaqueWindow : juce::Component
{
    OpaqueWindow() { setOpaque (true); }
    void paint (juce::Graphics& g) override { g.fillAll (below); }
};

juce::Component* menuWindow (const juce::Component& other)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != &other && c->isShowing())
            return c;
    return nullptr;
}

/** Pumps the message loop until the menu's result arrives or ms pass; the time it took, or -1. */
int waitForResult (const int& chosen, int ms)
{
    for (int t = 0; t < ms; t += 20)
    {
        if (chosen != 0)
            return t;
        pump (20);
    }
    return chosen != 0 ? ms : -1;
}

/** Pumps the message loop until the screen shows the window below at a point, or until the
    given time (the server may bring the screen up to date a little after the last request). */
bool waitForWindowBelow (Display* display, juce::Point<int> p, juce::uint32 until)
{
    for (;;)
    {
        if (screenColour (display, p) == below)
            return true;
        if (juce::Time::getMillisecondCounter() >= until)
            return false;
        pump (20);
    }
}
}

Result run (bool readAfterClick)
{
    Result result;
    auto* input = XOpenDisplay (nullptr);
    if (input == nullptr)
        return result;

    OpaqueWindow window;
    window.setBounds (100, 100, 400, 300);
    window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    window.setVisible (true);
    pump (500);
    // A click into the window makes this process the foreground one: a menu of a process in the
    // background closes itself.
    XTestFakeMotionEvent (input, -1, 120, 120, CurrentTime);
    XTestFakeButtonEvent (input, 1, True, CurrentTime);
    XTestFakeButtonEvent (input, 1, False, CurrentTime);
    XSync (input, False);
    pump (300);

    int chosen = 0;
    juce::PopupMenu menu;
    menu.addItem (1, "First entry");
    menu.addItem (2, "Second entry");
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ 200, 150, 1, 1 }),
                        [&chosen] (int r) { chosen = r; });
    pump (500);

    if (auto* shown = menuWindow (window))
    {
        const auto bounds = shown->getScreenBounds();
        const juce::Point<int> entry (bounds.getCentreX(), bounds.getY() + bounds.getHeight() * 3 / 4);
        const juce::Point<int> probePoint (bounds.getCentreX(), bounds.getY() + bounds.getHeight() / 4);

        XTestFakeMotionEvent (input, -1, entry.x, entry.y, CurrentTime);
        XSync (input, False);
        pump (300);

        XTestFakeButtonEvent (input, 1, True, CurrentTime);
        XTestFakeButtonEvent (input, 1, False, CurrentTime);
        XSync (input, False);
        const auto clicked = juce::Time::getMillisecondCounter();
        if (readAfterClick)
            juce::ignoreUnused (juce::Desktop::getMousePosition());

        // Nothing more arrives from the user.
        result.resultAfterMs = waitForResult (chosen, 1000);
        result.screenShowsWindowBelow = waitForWindowBelow (input, probePoint, clicked + 1000);
        result.menuWindowGone = menuWindow (window) == nullptr;

        if (auto* peer = window.getPeer())
        {
            const auto property = XInternAtom (input, "_TINDRAL_PROBE_NUDGE", False);
            const unsigned char value = 1;
            XChangeProperty (input, (::Window) (juce::pointer_sized_uint) peer->getNativeHandle(), property, XA_INTEGER, 8,
                             PropModeReplace, &value, 1);
            XSync (input, False);
        }
        const auto nudged = juce::Time::getMillisecondCounter();
        result.resultAfterNudge = waitForResult (chosen, 300);
        result.screenShowsWindowBelowAfterNudge = waitForWindowBelow (input, probePoint, nudged + 600);
    }

    // Whatever is left (a menu still open) goes before the next round.
    juce::PopupMenu::dismissAllActiveMenus();
    pump (200);
    XCloseDisplay (input);
    return result;
}

// The server brings the screen up to date from windows it keeps off screen when it goes idle;
// a first request after a quiet spell can read the screen before that: a round trip comes first.
juce::Colour screenColour (Display* display, juce::Point<int> p)
{
    XSync (display, False);
    juce::Colour colour;
    if (auto* image = XGetImage (display, DefaultRootWindow (display), p.x, p.y, 1, 1, AllPlanes, ZPixmap))
    {
        const auto pixel = XGetPixel (image, 0, 0);
        colour = juce::Colour ((juce::uint8) ((pixel >> 16) & 0xff), (juce::uint8) ((pixel >> 8) & 0xff), (juce::uint8) (pixel & 0xff));
        XDestroyImage (image);
    }
    return colour;
}

void pump (int ms)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    while (juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

void print (const char* heading, const Result& r)
{
    std::printf ("-- %s\n", heading);
    if (r.resultAfterMs >= 0)
        std::printf ("the menu's result arrived %d ms after the click\n", r.resultAfterMs);
    else
        std::printf ("the menu's result had not arrived 1 s after the click\n");
    std::printf ("where the menu was, the screen %s; its window is %s\n",
                 r.screenShowsWindowBelow ? "showed the window below within 1 s" : "still showed the menu 1 s after the click",
                 r.menuWindowGone ? "gone" : "still there");
    std::printf ("after one property event (no input): the result %s, the screen %s\n",
                 r.resultAfterNudge >= 0 ? "has arrived" : "is still missing",
                 r.screenShowsWindowBelowAfterNudge ? "shows the window below" : "still shows the menu");
}
}
