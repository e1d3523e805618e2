// Typing into the editor's text fields while it sits in this host's window, as hosts embed
// it: the host's own window has the keyboard, the X server's pointer and keyboard edit the
// internal tempo (a double click, "93", Return) and the low key-range name (a click, "c3",
// Return), the plug-in's state then holds them, and a key pressed after each edit reaches
// the host's window again; a text that names no key typed there leaves the key as it was. Included by EditorHost.cpp after its helpers.
//
//   --text-fields   drives and checks all of the above, writes text-fields-*.png into --out
//   --window-manager  does it with a window manager (openbox) running on the display, as on
//                   a desktop: it focuses the host's top-level window on every click before
//                   the click reaches the editor
#pragma once
#include <X11/keysym.h>

namespace TextFieldDrive
{
/** A window manager of this program's own on the display while it lives (openbox, with
    its default click-to-focus), for the display's windows made after it has started. The
    display is left as it was found: the marks it puts on the root window (which announce a
    manager to the tests that run after this one) are taken off once it has ended. */
struct WindowManager
{
    juce::ChildProcess process;
    bool running = false;
    std::vector<Atom> rootPropertiesBefore = rootProperties();

    WindowManager()
    {
        if (hasManager())
        {
            fail ("a window manager runs on the display already");
            return;
        }
        if (! process.start (juce::StringArray { "openbox", "--sm-disable" }, 0))
        {
            fail ("openbox could not be started (scripts/install-deps.sh installs it)");
            return;
        }
        for (const auto end = juce::Time::getMillisecondCounter() + 20000u; ! running;)
        {
            running = hasManager();
            if (! running && (! process.isRunning() || juce::Time::getMillisecondCounter() > end))
            {
                fail ("openbox did not take the display");
                return;
            }
            pump (50);
        }
        say ("openbox manages the display");
    }

    ~WindowManager()
    {
        if (! process.isRunning())
            return;
        // Asked to leave, it takes its mark off the root window; one that stays is ended.
        juce::ChildProcess leave;
        if (leave.start (juce::StringArray { "openbox", "--exit" }, 0))
            leave.waitForProcessToFinish (5000);
        if (! process.waitForProcessToFinish (10000))
        {
            process.kill();
            process.waitForProcessToFinish (5000);
        }
        if (auto* display = XOpenDisplay (nullptr))
        {
            for (auto property : rootProperties())
                if (std::find (rootPropertiesBefore.begin(), rootPropertiesBefore.end(), property) == rootPropertiesBefore.end())
                    XDeleteProperty (display, DefaultRootWindow (display), property);
            XCloseDisplay (display);
        }
    }

    static std::vector<Atom> rootProperties()
    {
        std::vector<Atom> found;
        if (auto* display = XOpenDisplay (nullptr))
        {
            int count = 0;
            if (auto* list = XListProperties (display, DefaultRootWindow (display), &count))
            {
                found.assign (list, list + count);
                XFree (list);
            }
            XCloseDisplay (display);
        }
        return found;
    }

    /** A window manager has announced itself on the root window, and the window it names
        is still there (one that was ended leaves its mark on the root window behind). */
    static bool hasManager()
    {
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return false;
        const Atom check = XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", False);
        const auto checkWindow = [display, check] (::Window window) -> ::Window
        {
            Atom type = None;
            int format = 0;
            unsigned long items = 0, remaining = 0;
            unsigned char* data = nullptr;
            ::Window named = 0;
            if (XGetWindowProperty (display, window, check, 0, 1, False, XA_WINDOW, &type, &format, &items, &remaining, &data)
                    == Success && items == 1 && format == 32)
                named = (::Window) *reinterpret_cast<unsigned long*> (data);
            if (data != nullptr)
                XFree (data);
            return named;
        };
        static bool refused = false;
        refused = false;
        const auto previous = XSetErrorHandler ([] (Display*, XErrorEvent*) { refused = true; return 0; });
        const auto named = checkWindow (DefaultRootWindow (display));
        const bool found = named != 0 && checkWindow (named) == named;
        XSync (display, False);
        XSetErrorHandler (previous);
        XCloseDisplay (display);
        return found && ! refused;
    }
};

/** The number a saved attribute holds, or NaN when the state has none. */
double savedNumber (juce::AudioPluginInstance& plugin, const char* name)
{
    const auto state = savedPattern (plugin);
    if (const auto* element = withAttribute (state.get(), name))
        return element->getDoubleAttribute (name);
    return std::numeric_limits<double>::quiet_NaN();
}

/** Polls until the saved attribute holds the value (the edit is applied on the message
    thread, the state is read from it too). */
bool waitForSaved (juce::AudioPluginInstance& plugin, const char* name, double wanted, int milliseconds = 10000)
{
    for (const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;;)
    {
        if (std::abs (savedNumber (plugin, name) - wanted) < 1.0e-6)
            return true;
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        pump (50);
    }
}

/** The keys the host's window is given, as the host's own shortcuts would see them. */
struct HostKeys
{
    std::vector<int> codes;

    bool waitFor (int code, int milliseconds = 10000)
    {
        for (const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;;)
        {
            if (std::find (codes.begin(), codes.end(), code) != codes.end())
                return true;
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            pump (50);
        }
    }
};

/** Polls until the field's area on screen shows selected text (the editor's highlight
    colour): the field has taken the click and the keyboard, and typing can start. */
bool waitForSelection (Session& session, juce::Rectangle<float> designArea, int milliseconds = 10000)
{
    const auto topLeft = session.screenPoint (designArea.getX(), designArea.getY());
    const auto bottomRight = session.screenPoint (designArea.getRight(), designArea.getBottom());
    const auto area = juce::Rectangle<int>::leftTopRightBottom (topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    const juce::Colour highlight (0xffb7d8ff);
    for (const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;;)
    {
        const auto image = session.x.captureArea (area);
        int lit = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                if (std::abs (c.getRed() - highlight.getRed()) + std::abs (c.getGreen() - highlight.getGreen())
                        + std::abs (c.getBlue() - highlight.getBlue()) < 16)
                    ++lit;
            }
        if (lit >= 12)
            return true;
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        pump (50);
    }
}

void type (XServer& x, std::initializer_list<KeySym> keys)
{
    for (auto key : keys)
        x.key (key);
}

void run (Session& session, juce::AudioPluginInstance& plugin, XServer& x, const juce::File& out, const juce::String& prefix,
          float settingsButtonX, bool underWindowManager)
{
    std::unique_ptr<WindowManager> manager;
    if (underWindowManager)
    {
        manager = std::make_unique<WindowManager>();
        if (! manager->running)
            return;
    }
    // No question about scanning for instruments over the page: it was answered before.
    const auto declined = preferencesFile().getSiblingFile ("Scan Declined.txt");
    declined.getParentDirectory().createDirectory();
    declined.replaceWithText ("Not now\n");
    if (! session.open())
        return;
    HostKeys hostKeys;
    session.window->onKey = [&hostKeys] (const juce::KeyPress& key)
    {
        hostKeys.codes.push_back (key.getKeyCode());
        return true;
    };
    pump (500);

    // The editor is the plug-in's own X window inside this host's window, not a window of its own.
    const auto inside = session.screenPoint (300.0f, 200.0f);
    const auto under = x.deepestWindowAt (inside);
    const auto hostWindow = (::Window) session.window->getWindowHandle();
    if (under == 0 || under == hostWindow || ! x.isInside (under, hostWindow) || x.sameClient (under, hostWindow))
        fail ("the editor is not a window of the plug-in's own inside the host's window");

    // The host has the keyboard, as a host's window has while the musician works in it.
    session.window->setWantsKeyboardFocus (true);
    session.window->grabKeyboardFocus();
    pump (200);
    x.key (XK_space);
    if (! hostKeys.waitFor (juce::KeyPress::spaceKey))
        fail ("the host's window did not get a key before any edit (focus window "
              + juce::String::toHexString ((juce::int64) x.focusWindow()) + ")");
    say ("focus before the edits: " + juce::String::toHexString ((juce::int64) x.focusWindow()) + ", host window "
         + juce::String::toHexString ((juce::int64) hostWindow));

    // The settings page, the internal tempo chosen, then the tempo's number edited.
    x.click (session.screenPoint (settingsButtonX, 28.0f));
    pump (400);
    x.click (session.screenPoint (247.0f, 109.0f));
    pump (300);
    const auto tempo = session.screenPoint (300.0f, 108.0f);
    x.click (tempo);
    pump (60);
    x.click (tempo);
    if (! waitForSelection (session, { 276.0f, 100.0f, 48.0f, 16.0f }))
        fail ("a double click on the tempo selected nothing");
    say ("focus after the double click: " + juce::String::toHexString ((juce::int64) x.focusWindow()));
    session.shot (out, prefix + "text-fields-tempo-selected");
    type (x, { XK_9, XK_3 });
    session.shot (out, prefix + "text-fields-tempo-typed");
    x.key (XK_Return);
    if (! waitForSaved (plugin, "internalTempo", 93.0))
        fail ("typing 93 and Return into the tempo gave the internal tempo "
              + juce::String (savedNumber (plugin, "internalTempo")));
    session.shot (out, prefix + "text-fields-tempo-done");

    hostKeys.codes.clear();
    x.key (XK_space);
    if (! hostKeys.waitFor (juce::KeyPress::spaceKey))
        fail ("after the tempo's edit the host's window did not get its keys back (focus window "
              + juce::String::toHexString ((juce::int64) x.focusWindow()) + ")");

    // The low key-range name in the help bar.
    x.click (session.screenPoint (916.0f, 410.0f));
    if (! waitForSelection (session, { 904.0f, 400.0f, 24.0f, 20.0f }))
        fail ("a click on the low key-range name selected nothing");
    type (x, { XK_c, XK_3 });
    session.shot (out, prefix + "text-fields-low-key-typed");
    x.key (XK_Return);
    if (! waitForSaved (plugin, "lowKey", 60.0))
        fail ("typing c3 and Return into the low key gave " + juce::String (savedNumber (plugin, "lowKey")));
    session.shot (out, prefix + "text-fields-low-key-done");

    hostKeys.codes.clear();
    x.key (XK_space);
    if (! hostKeys.waitFor (juce::KeyPress::spaceKey))
        fail ("after the low key's edit the host's window did not get its keys back (focus window "
              + juce::String::toHexString ((juce::int64) x.focusWindow()) + ")");

    // A text that names no key, as long as the field takes: refused in the help bar, which
    // names it as typed (the picture shows it whole), and the low key stays. Without a window
    // manager only: with one, a click on a busy machine may find the focus taken back to the
    // host's top-level window after the field took it (the edits above show that path).
    if (! underWindowManager)
    {
        x.click (session.screenPoint (916.0f, 410.0f));
        if (! waitForSelection (session, { 904.0f, 400.0f, 24.0f, 20.0f }))
            fail ("a second click on the low key-range name selected nothing");
        type (x, { XK_z, XK_z, XK_z, XK_z, XK_z, XK_z, XK_z, XK_z });
        session.shot (out, prefix + "text-fields-low-key-no-key-typed");
        x.key (XK_Return);
        pump (600);
        session.shot (out, prefix + "text-fields-low-key-refused");
        if (savedNumber (plugin, "lowKey") != 60.0)
            fail ("a text that names no key changed the low key to " + juce::String (savedNumber (plugin, "lowKey")));
    }

    session.close();
}
}
