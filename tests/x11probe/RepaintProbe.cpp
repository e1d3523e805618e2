// A framework-only program (nothing of Tindral in it) that shows what an X server without a
// window manager does to a JUCE window under a temporary window that closes while no input
// arrives: is the window below repainted, and when. Then a pop-up menu whose entry is clicked
// (MenuClickRound.h). It runs by itself, prints its findings and exits with 0 when the screen
// shows the window below again within a second every time.
//
//   xvfb-run -a -s "-screen 0 1280x800x24" build/tests/x11probe/tindral_repaint_probe
#include "MenuClickRound.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <X11/Xlib.h>
#include <cstdio>

namespace
{
struct LowerWindow : juce::Component
{
    int paints = 0;
    void paint (juce::Graphics& g) override { ++paints; g.fillAll (juce::Colours::blue); }
};

struct TemporaryWindow : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::red); }
};

/** The colour the X server shows at a point of the screen (its own connection). */
juce::Colour screenColour (juce::Point<int> p)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return {};
    const auto colour = MenuClickRound::screenColour (display, p);
    XCloseDisplay (display);
    return colour;
}
}

using MenuClickRound::pump;

/** One round: a window of these flags over the lower window, closed with no input. */
bool closeOver (int flags, const char* kind)
{
    std::printf ("-- %s\n", kind);
    {
        LowerWindow below;
        below.setBounds (100, 100, 400, 300);
        below.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        below.setVisible (true);
        pump (500);

        auto temporary = std::make_unique<TemporaryWindow>();
        temporary->setBounds (150, 150, 200, 150);
        temporary->addToDesktop (flags);
        temporary->setVisible (true);
        pump (500);
        const auto centre = temporary->getScreenBounds().getCentre();
        std::printf ("while open: %s at the temporary window's centre\n", screenColour (centre).toDisplayString (false).toRawUTF8());

        // Closed from the message loop with no input at all, as a menu closes after its click.
        const int paintsBefore = below.paints;
        juce::MessageManager::callAsync ([&temporary] { temporary.reset(); });
        bool repainted = false;
        for (int t = 0; t <= 1000 && ! repainted; t += 50)
        {
            pump (50);
            repainted = below.paints > paintsBefore;
            if (repainted)
                std::printf ("the window below was repainted %d ms after the close\n", t + 50);
        }
        std::printf ("after 1 s: %d paints of the window below since the close; the screen shows %s there\n",
                     below.paints - paintsBefore, screenColour (centre).toDisplayString (false).toRawUTF8());
        return screenColour (centre) == juce::Colours::blue;
    }
}

int main()
{
    juce::ScopedJuceInitialiser_GUI gui;
    const bool menuLike = closeOver (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses,
                                     "a temporary window (as a menu)");
    const bool dialogLike = closeOver (juce::ComponentPeer::windowAppearsOnTaskbar | juce::ComponentPeer::windowHasTitleBar,
                                       "an ordinary window (as a dialog)");
    const bool shadowed = closeOver (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowHasDropShadow,
                                     "a temporary window with a drop shadow");
    const auto clicked = MenuClickRound::run (false);
    MenuClickRound::print ("a pop-up menu, one entry clicked", clicked);
    const auto clickedAndRead = MenuClickRound::run (true);
    MenuClickRound::print ("a pop-up menu, one entry clicked while the program asks where the pointer is", clickedAndRead);
    const bool menusClosed = clicked.screenShowsWindowBelow && clickedAndRead.screenShowsWindowBelow;
    return menuLike && dialogLike && shadowed && menusClosed ? 0 : 1;
}
