// Loads a built plug-in through the framework's VST3 or VST2 hosting, plays held
// notes through it on an audio thread, and drives its editor: opens, resizes, clicks,
// closes and reopens it, and writes PNG screenshots of the window as the X server
// shows it. Later editor work reuses it; CTest runs its open-and-close cycle.
//
//   tindral_editor_host [--plugin FILE] [--state FILE] [--out DIR] [--prefix TEXT] [--cycles N] [--shots] [--measure]
//
// --state gives the plug-in a saved processor state (as a VST2 chunk; for VST3 the
// framework host's own state form, or the processor's own, which is wrapped in it) before it plays. --prefix goes in front of every screenshot name.
// --shots writes theme{1,2,3}-989x430.png, theme{1,2,3}-1978x860.png, credits.png,
// settings.png, help-{undo,keys,mode}.png (the help bar explaining the control under the
// pointer) and minimum.png into --out; --topbar-shots adds the top bar's lists, a dice drag
// and the settings page in the third theme; --steptab-shots both pages of the selected
// step's tab in the three themes (and the X wheel's direction over a velocity bar);
// --browser-shots the pattern-preset browser with its drop-down and actions menu open (over
// a few factory and user presets it writes); --grid-shots drives the step grid with the
// pointer and keys and writes grid-*.png (GridDrive.h), --grid-measure the CPU while 16ths
// play. --cycles opens, resizes and closes the
// editor N times while audio runs. --sound-shots DIR (with the states the sound-window
// tests write into DIR) shows the hosted synth's window, its link window, the window kept
// while the editor closes and reopens, then the sampler page with its sample.
// --sound-menu-shots writes sound-menu-*.png: the sound selector's menu open, a Debian VST2
// synth (or the tone fixture) chosen from it and hosted, its window closed, opened and kept
// by the switch, the actions menu, and the sampler chosen after the editor was reopened.
// --page-shots writes page-theme{1,2,3}-{989,1978}-{sequence,step,sampler,settings,credits}.png.
// --measure prints the time to the first frame (wall and message-thread CPU, for the first
// open of the process and a later one; --cold-host leaves this program's own windowing unmade
// until the editor opens), the
// idle message-thread CPU and the memory an open editor adds, and the idle window's times for
// a system-call trace; its fresh home has a desktop's user-folders file.
// --idle-figures prints the context switches a second of an idle instance (audio running,
// nothing held) without an editor and with an idle open one, and marks the editor's window
// in the X protocol for a count under xtrace (scripts/idle-figures.sh).
// --held-shots holds a velocity drag, the note delay page and a sampler knob drag through
// the redraws of a random step (HeldGestures.h); --sound-shots also clicks into the editor
// and expects the hosted window to come forward.
// --seqtab-shots writes the sequence tab (seqtab-*.png: idle, capturing, ready, retried,
// bypassed, in each theme) and checks it for real: the wheel over the gate slider under X11,
// and a captured MIDI file dragged with xdotool onto a drop-target window of this program
// arrives there. --gone-notice (GoneNotice.h) restores a sound whose instrument is gone in
// fresh runs of this program on one home (--home: a home set up by the run that started it).
// --text-fields types into the tempo and the low key-range name with the X server's keyboard
// while this program's window has the keyboard, and checks that its window gets keys again
// after each edit (TextFieldDrive.h); with --window-manager it starts openbox on the display
// first, as a desktop has.
// --host-reports counts what the host hears for edits, for looking around and for a restore
// (HostReportsDrive.h).
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// X's event type of this name would hide the framework's class; this program reads no X events.
#undef KeyPress
#include "platform/ForegroundWindow.h"
#include "platform/PluginXml.h"
#include "platform/SettingsFiles.h"
#include "support/PluginStateXml.h"
#include "support/ProcessFigures.h"
#include "support/TestHelpers.h"
#include <sys/resource.h>
#include <sys/times.h>
#include <unistd.h>
#include <atomic>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <thread>

namespace
{
int failures = 0;

void fail (const juce::String& message)
{
    ++failures;
    std::fprintf (stderr, "editor-host: FAIL %s\n", message.toRawUTF8());
}

void say (const juce::String& message) { std::printf ("editor-host: %s\n", message.toRawUTF8()); std::fflush (stdout); }

void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

//==============================================================================
/** A running host transport at 120 bpm in 4/4, moved on by the audio thread. */
class HostTransport : public juce::AudioPlayHead
{
public:
    explicit HostTransport (double rate) : sampleRate (rate) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        const auto now = samples.load();
        PositionInfo info;
        info.setBpm (120.0);
        info.setIsPlaying (true);
        info.setTimeInSamples (now);
        info.setTimeInSeconds ((double) now / sampleRate);
        info.setPpqPosition ((double) now / sampleRate * 2.0);
        info.setPpqPositionOfLastBarStart (std::floor ((double) now / sampleRate * 2.0 / 4.0) * 4.0);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
        return info;
    }

    void advance (int numSamples) { samples.fetch_add (numSamples); }

private:
    double sampleRate;
    std::atomic<juce::int64> samples { 0 };
};

//==============================================================================
/** Every note-on and note-off the plug-in sends, with its sample time on the host's timeline
    (samples since the first block), handed from the audio thread to the message thread
    without locks or allocation; events that find the log full are counted, not kept. */
struct MidiLog
{
    struct Event
    {
        juce::int64 sample = 0;
        juce::uint8 channel = 0, note = 0, velocity = 0;
        bool on = false;
    };

    static constexpr int capacity = 1 << 17;
    juce::AbstractFifo fifo { capacity };
    std::vector<Event> events = std::vector<Event> ((size_t) capacity);
    /** The host's timeline at the end of the last block whose events are all in the log. */
    std::atomic<juce::int64> samplesDone { 0 };
    std::atomic<int> dropped { 0 };

    /** Audio thread: one block's output. */
    void add (juce::int64 blockStart, int blockSize, const juce::MidiBuffer& output)
    {
        for (const auto meta : output)
        {
            const auto m = meta.getMessage();
            if (! m.isNoteOnOrOff())
                continue;
            const auto scope = fifo.write (1);
            if (scope.blockSize1 + scope.blockSize2 == 0)
            {
                dropped.fetch_add (1);
                continue;
            }
            auto& e = events[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
            e = { blockStart + meta.samplePosition, (juce::uint8) m.getChannel(), (juce::uint8) m.getNoteNumber(),
                  m.getVelocity(), m.isNoteOn() };
        }
        samplesDone.store (blockStart + blockSize);
    }

    /** Message thread: hands every event logged so far to the function, oldest first. */
    template <typename Function>
    void drain (Function&& use)
    {
        const auto scope = fifo.read (fifo.getNumReady());
        for (int i = 0; i < scope.blockSize1; ++i)
            use (events[(size_t) (scope.startIndex1 + i)]);
        for (int i = 0; i < scope.blockSize2; ++i)
            use (events[(size_t) (scope.startIndex2 + i)]);
    }
};

//==============================================================================
/** Plays the plug-in in real time with a running transport: a held chord from the first block on. */
class AudioThread : public juce::Thread
{
public:
    AudioThread (juce::AudioPluginInstance& p, double rate, int size)
        : juce::Thread ("editor-host audio"), plugin (p), sampleRate (rate), blockSize (size), transport (rate)
    {
        plugin.setPlayHead (&transport);
    }

    ~AudioThread() override { stopThread (4000); }

    void run() override
    {
        juce::AudioBuffer<float> buffer (juce::jmax (2, plugin.getTotalNumOutputChannels(), plugin.getTotalNumInputChannels()),
                                         blockSize);
        juce::MidiBuffer midi;
        const auto blockMs = 1000.0 * blockSize / sampleRate;
        auto next = juce::Time::getMillisecondCounterHiRes();
        bool first = true;
        while (! threadShouldExit())
        {
            buffer.clear();
            midi.clear();
            // A state given meanwhile forgets the held notes: they are pressed again.
            const bool again = replayChord.exchange (false);
            if ((first && pressAtStart) || again)
                for (int note : chord)
                {
                    if (again)
                        midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) chordVelocity), 1);
                }
            if (releaseChord.exchange (false))
                for (int note : chord)
                    midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
            first = false;
            plugin.processBlock (buffer, midi);
            if (auto* log = midiLog.load())
                log->add (samplesPlayed, blockSize, midi);
            samplesPlayed += blockSize;
            transport.advance (blockSize);
            blocks.fetch_add (1);
            if (! midi.isEmpty())
                blocksWithMidi.fetch_add (1);
            followNotes (midi);
            next += blockMs;
            const auto wait = next - juce::Time::getMillisecondCounterHiRes();
            if (wait > 0)
                juce::Thread::sleep ((int) wait);
            else
                next = juce::Time::getMillisecondCounterHiRes();
        }
    }

    std::atomic<int> blocks { 0 }, blocksWithMidi { 0 };
    std::atomic<bool> replayChord { false }, releaseChord { false };
    bool pressAtStart = true; // set before the thread starts
    /** The velocity the chord's keys are pressed with (set before the thread starts). */
    int chordVelocity = 100;
    /** Where the plug-in's notes are logged, when somewhere; the chord's notes are 48, 55 and 60. */
    std::atomic<MidiLog*> midiLog { nullptr };
    static constexpr int chord[] { 48, 55, 60 };
    /** What the plug-in sent: note-ons so far, and the notes it leaves sounding now. */
    std::atomic<int> noteOnsSent { 0 }, notesSounding { 0 };

private:
    void followNotes (const juce::MidiBuffer& output)
    {
        for (const auto meta : output)
        {
            const auto m = meta.getMessage();
            if (! m.isNoteOnOrOff())
                continue;
            auto& on = sounding[(size_t) (m.getChannel() - 1)][(size_t) m.getNoteNumber()];
            if (m.isNoteOn())
                noteOnsSent.fetch_add (1);
            if (on != m.isNoteOn())
                notesSounding.fetch_add (m.isNoteOn() ? 1 : -1);
            on = m.isNoteOn();
        }
    }

    std::array<std::array<bool, 128>, 16> sounding {};
    juce::int64 samplesPlayed = 0;
    juce::AudioPluginInstance& plugin;
    double sampleRate;
    int blockSize;
    HostTransport transport;
};

//==============================================================================
/** A bare top-level window that holds the editor and takes its size. */
class HostWindow : public juce::Component, private juce::ComponentListener
{
public:
    explicit HostWindow (juce::AudioProcessorEditor& e) : editor (e)
    {
        setOpaque (true);
        addAndMakeVisible (editor);
        editor.addComponentListener (this);
        setBounds (0, 0, editor.getWidth(), editor.getHeight());
        addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        setVisible (true);
    }

    ~HostWindow() override
    {
        editor.removeComponentListener (this);
        removeChildComponent (&editor);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    /** The host's own key handling (its shortcuts): true when it used the key. */
    std::function<bool (const juce::KeyPress&)> onKey;
    bool keyPressed (const juce::KeyPress& key) override { return onKey != nullptr && onKey (key); }

private:
    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        if (wasResized)
            setSize (editor.getWidth(), editor.getHeight());
    }

    juce::AudioProcessorEditor& editor;
};

//==============================================================================
/** The host's own connection to the X server: screenshots and a real pointer. */
class XServer
{
public:
    XServer() : display (XOpenDisplay (nullptr)) {}
    ~XServer() { if (display != nullptr) XCloseDisplay (display); }

    bool isOpen() const { return display != nullptr; }

    /** Connects now (to the display the environment names now), when not yet connected. */
    bool open()
    {
        if (display == nullptr)
            display = XOpenDisplay (nullptr);
        return display != nullptr;
    }

    /** Asks the server for an atom of this name: a request that a protocol trace (xtrace)
        shows, so that a measured window can be found in it. */
    void mark (const char* name)
    {
        if (display == nullptr)
            return;
        XInternAtom (display, name, False);
        XSync (display, False);
    }

    /** The window's pixels as the server shows them (the plug-in's own child window included). */
    juce::Image capture (juce::Component& window)
    {
        return captureArea (window.getScreenBounds());
    }

    /** A mapped top-level window of this process whose name contains the text, or 0. */
    ::Window findWindowNamed (const juce::String& part)
    {
        if (display == nullptr)
            return 0;
        XSync (display, False);
        ::Window rootReturn, parent, *children = nullptr, found = 0;
        unsigned int count = 0;
        const auto pidAtom = XInternAtom (display, "_NET_WM_PID", False);
        if (XQueryTree (display, DefaultRootWindow (display), &rootReturn, &parent, &children, &count))
        {
            for (unsigned i = 0; i < count && found == 0; ++i)
            {
                XWindowAttributes attributes;
                if (! XGetWindowAttributes (display, children[i], &attributes) || attributes.map_state != IsViewable)
                    continue;
                if (windowPid (children[i], pidAtom) != (long) getpid())
                    continue;
                if (windowName (children[i]).contains (part))
                    found = children[i];
            }
            XFree (children);
        }
        return found;
    }

    void dumpTopLevels()
    {
        ::Window rootReturn, parent, *children = nullptr;
        unsigned int count = 0;
        const auto pidAtom = XInternAtom (display, "_NET_WM_PID", False);
        if (XQueryTree (display, DefaultRootWindow (display), &rootReturn, &parent, &children, &count))
        {
            for (unsigned i = 0; i < count; ++i)
            {
                XWindowAttributes attributes;
                XGetWindowAttributes (display, children[i], &attributes);
                say ("window " + juce::String::toHexString ((juce::int64) children[i]) + " pid " + juce::String (windowPid (children[i], pidAtom))
                     + " map " + juce::String (attributes.map_state) + " name '" + windowName (children[i]) + "' "
                     + screenArea (children[i]).toString());
            }
            XFree (children);
        }
    }

    /** The window's title (_NET_WM_NAME, else WM_NAME in whatever text encoding it has). */
    juce::String windowName (::Window window)
    {
        const auto read = [this, window] (Atom property)
        {
            Atom type = None;
            int format = 0;
            unsigned long items = 0, remaining = 0;
            unsigned char* data = nullptr;
            juce::String text;
            if (XGetWindowProperty (display, window, property, 0, 1024, False, AnyPropertyType, &type, &format, &items, &remaining, &data) == Success
                && data != nullptr && format == 8)
                text = juce::String::fromUTF8 ((const char*) data, (int) items);
            if (data != nullptr)
                XFree (data);
            return text;
        };
        const auto name = read (XInternAtom (display, "_NET_WM_NAME", False));
        return name.isNotEmpty() ? name : read (XA_WM_NAME);
    }

    /** Where a top-level window is on the screen. */
    juce::Rectangle<int> screenArea (::Window window)
    {
        XWindowAttributes attributes;
        if (display == nullptr || window == 0 || ! XGetWindowAttributes (display, window, &attributes))
            return {};
        int x = 0, y = 0;
        ::Window child;
        XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child);
        return { x, y, attributes.width, attributes.height };
    }

    /** The pixels of a screen area as the server shows them. */
    juce::Image captureArea (juce::Rectangle<int> area)
    {
        area = area.getIntersection ({ 0, 0, DisplayWidth (display, DefaultScreen (display)), DisplayHeight (display, DefaultScreen (display)) });
        if (display == nullptr || area.isEmpty())
            return {};
        XSync (display, False);
        auto* image = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(), (unsigned) area.getWidth(),
                                 (unsigned) area.getHeight(), AllPlanes, ZPixmap);
        if (image == nullptr)
            return {};
        juce::Image result (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
        juce::Image::BitmapData pixels (result, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto p = XGetPixel (image, x, y);
                pixels.setPixelColour (x, y, juce::Colour ((juce::uint8) ((p >> 16) & 0xff), (juce::uint8) ((p >> 8) & 0xff),
                                                           (juce::uint8) (p & 0xff)));
            }
        XDestroyImage (image);
        return result;
    }

    /** The window that has the keyboard focus (PointerRoot or None as X tells them). */
    ::Window focusWindow()
    {
        ::Window focused = 0;
        int revert = 0;
        if (display != nullptr)
            XGetInputFocus (display, &focused, &revert);
        return focused;
    }

    /** The innermost mapped window under a screen point. */
    ::Window deepestWindowAt (juce::Point<int> screen)
    {
        if (display == nullptr)
            return 0;
        ::Window current = DefaultRootWindow (display), child = 0;
        for (int depth = 0; depth < 32; ++depth)
        {
            int x = 0, y = 0;
            if (! XTranslateCoordinates (display, DefaultRootWindow (display), current, screen.x, screen.y, &x, &y, &child)
                || child == 0)
                break;
            current = child;
        }
        return current == DefaultRootWindow (display) ? 0 : current;
    }

    /** True when the window lies somewhere below the ancestor. */
    bool isInside (::Window window, ::Window ancestor)
    {
        for (int depth = 0; display != nullptr && window != 0 && depth < 32; ++depth)
        {
            ::Window rootReturn, parent = 0, *children = nullptr;
            unsigned int count = 0;
            if (! XQueryTree (display, window, &rootReturn, &parent, &children, &count))
                return false;
            if (children != nullptr)
                XFree (children);
            if (parent == ancestor)
                return true;
            window = parent;
        }
        return false;
    }

    /** True when both windows were made by one connection to the server (one program's
        windowing): the server hands every connection ids of its own range. */
    static bool sameClient (::Window a, ::Window b)
    {
        constexpr unsigned long perConnection = 0x1fffff; // the server's usual resource id mask
        return (a & ~perConnection) == (b & ~perConnection);
    }

    /** Presses and releases one key (the focused window gets it). */
    void key (KeySym symbol)
    {
        if (display == nullptr)
            return;
        const auto code = XKeysymToKeycode (display, symbol);
        XTestFakeKeyEvent (display, code, True, CurrentTime);
        XFlush (display);
        pump (40);
        XTestFakeKeyEvent (display, code, False, CurrentTime);
        XFlush (display);
        pump (120);
    }

    void shiftClick (juce::Point<int> screen)
    {
        if (display == nullptr)
            return;
        const auto shift = XKeysymToKeycode (display, XK_Shift_L);
        XTestFakeKeyEvent (display, shift, True, CurrentTime);
        XFlush (display);
        pump (40);
        click (screen);
        pump (40);
        XTestFakeKeyEvent (display, shift, False, CurrentTime);
        XFlush (display);
    }

    /** True once something other than the host window's black shows in the middle of it. */
    bool hasDrawn (juce::Component& window)
    {
        if (display == nullptr || ! window.isShowing())
            return false;
        const auto centre = window.getScreenBounds().getCentre();
        auto* image = XGetImage (display, DefaultRootWindow (display), centre.x, centre.y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr)
            return false;
        const auto pixel = XGetPixel (image, 0, 0) & 0xffffff;
        XDestroyImage (image);
        return pixel != 0;
    }

    void moveTo (juce::Point<int> screen)
    {
        if (display == nullptr)
            return;
        XTestFakeMotionEvent (display, -1, screen.x, screen.y, CurrentTime);
        XFlush (display);
    }

    /** Moves there and holds a mouse button down (1 left, 3 right). */
    void press (juce::Point<int> screen, unsigned int button = 1)
    {
        if (display == nullptr)
            return;
        moveTo (screen);
        pump (60);
        XTestFakeButtonEvent (display, button, True, CurrentTime);
        XFlush (display);
    }

    void release (unsigned int button = 1)
    {
        if (display == nullptr)
            return;
        XTestFakeButtonEvent (display, button, False, CurrentTime);
        XFlush (display);
    }

    /** Moves the pointer there in a few steps, as a hand does, so the plug-in sees it arrive. */
    void rest (juce::Point<int> screen)
    {
        for (int step = 3; step >= 0; --step)
        {
            moveTo (screen + juce::Point<int> (step, step));
            pump (80);
        }
    }

    /** A click of a mouse button (1 left, 3 right). */
    void click (juce::Point<int> screen, unsigned int button = 1)
    {
        if (display == nullptr)
            return;
        press (screen, button);
        pump (40);
        release (button);
    }

    /** One wheel notch: X button 4 is up, 5 is down. */
    void wheel (bool up)
    {
        if (display == nullptr)
            return;
        const unsigned button = up ? 4u : 5u;
        XTestFakeButtonEvent (display, button, True, CurrentTime);
        XTestFakeButtonEvent (display, button, False, CurrentTime);
        XFlush (display);
    }

    /** Top-level windows of this process that the server maps now (for a leak check after
        closing). Other programs may share the display (tests run side by side), so a window
        counts only when its _NET_WM_PID is ours. */
    int countMappedTopLevels()
    {
        if (display == nullptr)
            return 0;
        ::Window rootReturn, parent, *children = nullptr;
        unsigned int count = 0;
        int mapped = 0;
        // A window may go between the listing and the questions (a popup menu closing on the
        // plug-in's own thread): its errors are ignored, not fatal.
        XSync (display, False);
        const auto previousHandler = XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        const auto pidAtom = XInternAtom (display, "_NET_WM_PID", False);
        if (XQueryTree (display, DefaultRootWindow (display), &rootReturn, &parent, &children, &count))
        {
            for (unsigned i = 0; i < count; ++i)
            {
                XWindowAttributes attributes;
                if (! XGetWindowAttributes (display, children[i], &attributes) || attributes.map_state != IsViewable)
                    continue;
                if (windowPid (children[i], pidAtom) == (long) getpid())
                    ++mapped;
            }
            XFree (children);
        }
        XSync (display, False);
        XSetErrorHandler (previousHandler);
        return mapped;
    }

    long windowPid (::Window window, Atom pidAtom)
    {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, remaining = 0;
        unsigned char* data = nullptr;
        long pid = -1;
        if (XGetWindowProperty (display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &remaining, &data) == Success
            && data != nullptr && items == 1 && format == 32)
            pid = (long) *reinterpret_cast<unsigned long*> (data);
        if (data != nullptr)
            XFree (data);
        return pid;
    }

private:
    Display* display;
};

bool savePng (const juce::Image& image, const juce::File& file)
{
    if (! image.isValid())
        return false;
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

juce::File findBuilt (const juce::String& name)
{
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File (TINDRAL_BUILD_DIR), true, name,
                                                           juce::File::findFilesAndDirectories))
        if (! entry.getFile().getRelativePathFrom (juce::File (TINDRAL_BUILD_DIR)).startsWith ("tests/"))
            return entry.getFile();
    return {};
}

/** The first file or bundle of this name below the build folder, test fixtures included. */
juce::File findBuiltAnywhere (const juce::String& name)
{
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File (TINDRAL_BUILD_DIR), true, name,
                                                           juce::File::findFilesAndDirectories))
        return entry.getFile();
    return {};
}

juce::File preferencesFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Quellmark").getChildFile ("Tindral").getChildFile ("Preferences");
}

/** Sets one preference line in the file the editor reads when it opens. */
void setPreference (const juce::String& key, int value)
{
    auto file = preferencesFile();
    juce::StringArray lines;
    if (file.existsAsFile())
        lines.addLines (file.loadFileAsString());
    lines.removeEmptyStrings();
    bool found = false;
    for (auto& line : lines)
        if (line.startsWith (key + ":"))
        {
            line = key + ":" + juce::String (value);
            found = true;
        }
    if (! found)
        lines.add (key + ":" + juce::String (value));
    file.getParentDirectory().createDirectory();
    file.replaceWithText (lines.joinIntoString ("\r\n") + "\r\n");
}

using ProcessFigures::residentKilobytes;

double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_stime.tv_sec
         + ((double) usage.ru_utime.tv_usec + (double) usage.ru_stime.tv_usec) * 1e-6;
}

/** CPU time the calling thread has used, in milliseconds. */
double threadCpuMs()
{
    return ProcessFigures::threadCpuSeconds() * 1000.0;
}

//==============================================================================
struct Session
{
    juce::AudioPluginInstance& plugin;
    XServer& x;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<HostWindow> window;

    bool open()
    {
        editor.reset (plugin.createEditorIfNeeded());
        if (editor == nullptr)
        {
            fail ("the plug-in gave no editor");
            return false;
        }
        window = std::make_unique<HostWindow> (*editor);
        return true;
    }

    struct OpenTimes { double wallMs = -1.0, cpuMs = -1.0; };

    /** Opens the editor and waits until its first frame shows: the wall time and the
        message thread's CPU time from the editor's creation to then (-1 if it never showed). */
    OpenTimes openUntilDrawn()
    {
        OpenTimes times;
        const auto start = juce::Time::getMillisecondCounterHiRes();
        const auto cpuStart = threadCpuMs();
        if (! open())
            return times;
        // The first frame: the plug-in's own window has drawn over the host's black window.
        while (juce::Time::getMillisecondCounterHiRes() - start < 10000.0)
        {
            pump (2);
            if (x.hasDrawn (*window))
            {
                times.wallMs = juce::Time::getMillisecondCounterHiRes() - start;
                times.cpuMs = threadCpuMs() - cpuStart;
                break;
            }
        }
        return times;
    }

    /** Lets the X server's answers to the last changes arrive and be handled. */
    void settle()
    {
        pump (150);
        XServer().countMappedTopLevels(); // a round trip of our own: the server has sent everything by now
        pump (100);
    }

    void close()
    {
        settle();
        window.reset();
        if (editor != nullptr)
        {
            plugin.editorBeingDeleted (editor.get());
            editor.reset();
        }
    }

    void resize (int w, int h)
    {
        if (editor != nullptr)
            editor->setSize (w, h);
    }

    juce::Point<int> screenPoint (float designX, float designY) const
    {
        const auto b = editor->getScreenBounds();
        return { b.getX() + juce::roundToInt (designX / 989.0f * (float) b.getWidth()),
                 b.getY() + juce::roundToInt (designY / 430.0f * (float) b.getHeight()) };
    }

    bool shot (const juce::File& folder, const juce::String& name)
    {
        pump (1000); // the large pictures are decoded in the background
        return write (x.capture (*window), folder, name);
    }

    /** A screenshot of the editor and, below it, what a popup menu shows there. */
    bool shotWithMenus (const juce::File& folder, const juce::String& name, int extraBelow = 360)
    {
        pump (600);
        return write (x.captureArea (window->getScreenBounds().withTrimmedBottom (-extraBelow)), folder, name);
    }

private:
    bool write (const juce::Image& image, const juce::File& folder, const juce::String& name)
    {
        const auto file = folder.getChildFile (name + ".png");
        if (! savePng (image, file))
        {
            fail ("no screenshot " + name);
            return false;
        }
        say ("wrote " + file.getFullPathName() + " (" + juce::String (image.getWidth()) + " x "
             + juce::String (image.getHeight()) + ")");
        return true;
    }
};

//==============================================================================
// Pattern presets for --browser-shots: a factory folder named by the install-location file
// and a few user presets, written before the plug-in reads its folders.
void writePatternPreset (const juce::File& file, const juce::String& name, bool readOnly)
{
    juce::XmlElement root ("Tree");
    auto* info = root.createNewChildElement ("Info");
    info->setAttribute ("name", name);
    info->setAttribute ("category", "User");
    info->setAttribute ("product", "Tindral");
    info->setAttribute ("version", "1.0.0");
    info->setAttribute ("maker", "Quellmark");
    info->setAttribute ("readOnly", readOnly ? "1" : "0");
    root.createNewChildElement ("sequenceState")->setAttribute ("globalGate", 60);
    file.getParentDirectory().createDirectory();
    root.writeTo (file);
}

void writeBrowserShotPresets (const juce::File& home)
{
    const auto factoryRoot = home.getChildFile ("factory");
    const auto installFile = home.getChildFile (".config").getChildFile ("Quellmark").getChildFile ("Tindral").getChildFile ("InstallLocation");
    installFile.getParentDirectory().createDirectory();
    installFile.replaceWithText (factoryRoot.getFullPathName() + "\n");

    const auto factory = factoryRoot.getChildFile ("Presets").getChildFile ("Patterns").getChildFile ("Factory");
    for (auto category : { "Bass", "Keys", "Pad" })
        for (int i = 1; i <= 3; ++i)
            writePatternPreset (factory.getChildFile (category).getChildFile (juce::String (category) + " " + juce::String (i) + ".SVNPreset"),
                                juce::String (category) + " " + juce::String (i), true);
    writePatternPreset (factory.getChildFile ("Straight Eights.SVNPreset"), "Straight Eights", true);

    const auto user = home.getChildFile ("Documents").getChildFile ("Quellmark").getChildFile ("Tindral")
                          .getChildFile ("Presets").getChildFile ("Patterns").getChildFile ("User");
    for (auto name : { "Morning Groove", "Offbeat Stabs", "Triplet Walk" })
        writePatternPreset (user.getChildFile (juce::String (name) + ".SVNPreset"), name, false);
}

/** The pattern-preset browser with its drop-down open, its actions menu, and a favourite set
    (design points of the 989 x 430 editor; the edition's browser lies further left). */
void browserShots (Session& session, XServer& x, const juce::File& outFolder, const juce::String& prefix, bool midiEffect)
{
    const float browserX = midiEffect ? 253.0f : 419.0f;
    const float browserWidth = midiEffect ? 250.0f : 224.0f;
    const float menuX = browserX + 0.45f * browserWidth;
    const float favouriteX = browserX + 0.07f * browserWidth;
    const float nextX = browserX + 0.95f * browserWidth;

    setPreference ("theme", 2);
    if (! session.open())
        return;
    pump (1500); // the first scan of the preset folders

    session.shot (outFolder, prefix + "browser-closed");
    x.click (session.screenPoint (menuX, 28.0f));
    session.shotWithMenus (outFolder, prefix + "browser-menu-open");
    x.click (session.screenPoint (60.0f, 150.0f)); // outside every menu: closes it
    pump (300);
    x.click (session.screenPoint (menuX, 28.0f), 3);
    session.shotWithMenus (outFolder, prefix + "browser-actions-menu");
    x.click (session.screenPoint (60.0f, 150.0f)); // outside every menu: closes it
    pump (800);
    x.click (session.screenPoint (nextX, 28.0f)); // next preset
    pump (300);
    x.click (session.screenPoint (favouriteX, 28.0f)); // favourite on
    pump (500);
    session.shot (outFolder, prefix + "browser-favourite");
    session.resize (1978, 860);
    pump (300);
    x.click (session.screenPoint (menuX, 28.0f));
    session.shotWithMenus (outFolder, prefix + "browser-menu-open-1978", 700);
    x.click (session.screenPoint (60.0f, 150.0f)); // outside every menu: closes it
    pump (300);
    session.close();
    pump (200);
    if (auto screen = x.captureArea ({ 0, 0, 2560, 1440 }); screen.isValid())
        savePng (screen, outFolder.getChildFile (prefix + "browser-after-close.png"));
}

//==============================================================================
/** A processor state as our plug-in saves it, in the form the framework's VST3 host
    hands on to a VST3 plug-in (its component state); a VST2 plug-in takes it as a chunk. */
bool giveState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state, bool vst3)
{
    if (! vst3)
        return juce::VSTPluginFormat::setChunkData (&plugin, state.getData(), (int) state.getSize(), false);
    juce::XmlElement hostForm ("VST3PluginState");
    hostForm.createNewChildElement ("IComponent")->addTextElement (state.toBase64Encoding());
    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary (hostForm, wrapped);
    plugin.setStateInformation (wrapped.getData(), (int) wrapped.getSize());
    return true;
}

bool giveStateFile (juce::AudioPluginInstance& plugin, const juce::File& file, bool vst3)
{
    juce::MemoryBlock state;
    if (! file.loadFileAsData (state) || state.isEmpty())
    {
        fail ("cannot read " + file.getFullPathName());
        return false;
    }
    const bool ok = giveState (plugin, state, vst3);
    if (! ok)
        fail ("the plug-in refused " + file.getFileName());
    return ok;
}

/** A wait's bound, stretched under ThreadSanitizer (the host and the plug-in run several
    times slower there). */
juce::uint32 stretched (int milliseconds)
{
    return (juce::uint32) (milliseconds * TestHelpers::sanitizerSlowdown);
}

/** Waits for a window of this process whose name contains the text. */
::Window waitForWindow (XServer& x, const juce::String& part, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + stretched (timeoutMs);
    while (juce::Time::getMillisecondCounter() < end)
    {
        if (auto w = x.findWindowNamed (part))
            return w;
        pump (50);
    }
    x.dumpTopLevels();
    return 0;
}

/** True once no window of ours has this part in its title (false if one is still there after the time). */
bool waitForWindowGone (XServer& x, const juce::String& part, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + stretched (timeoutMs);
    while (x.findWindowNamed (part) != 0)
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        pump (50);
    }
    return true;
}

bool shotOfWindow (XServer& x, ::Window window, const juce::File& folder, const juce::String& name)
{
    pump (800);
    const auto image = x.captureArea (x.screenArea (window));
    const auto file = folder.getChildFile (name + ".png");
    if (! savePng (image, file))
    {
        fail ("no screenshot " + name);
        return false;
    }
    say ("wrote " + file.getFullPathName() + " (" + juce::String (image.getWidth()) + " x " + juce::String (image.getHeight()) + ")");
    return true;
}

namespace HeldGestures
{
void clickBringsHostedWindowForward (Session& session, XServer& x, ::Window pluginWindow);
}

/** The sound windows: the hosted synth's window (not kept, then kept), its link window,
    the kept window across closing and reopening the editor, then the sampler page. */
void soundShots (Session& session, juce::AudioPluginInstance& plugin, AudioThread& audio, XServer& x, const juce::File& states,
                 const juce::File& out, bool vst3)
{
    setPreference ("theme", 1);
    const juce::String pluginWindowMark = " (VST", linkWindowMark = "Link the controls of ";

    if (! giveStateFile (plugin, states.getChildFile ("hosted-synth.state"), vst3))
        return;
    audio.replayChord = true;
    pump (500);
    if (! session.open())
        return;
    auto pluginWindow = waitForWindow (x, pluginWindowMark, 8000);
    if (pluginWindow == 0)
    {
        fail ("the hosted synth's window did not open with the editor");
        session.close();
        return;
    }
    shotOfWindow (x, pluginWindow, out, "sound-plugin-window");

    // The link button in the title bar (JUCE's default title bar is 26 pixels high).
    auto area = x.screenArea (pluginWindow);
    const int t = 26;
    const auto linkButton = area.getWidth() >= 619 ? area.getPosition() + juce::Point<int> (138, t / 2)
                                                   : area.getPosition() + juce::Point<int> (t + 22, t / 2);
    x.click (linkButton);
    if (auto linkWindow = waitForWindow (x, linkWindowMark, 4000))
    {
        shotOfWindow (x, linkWindow, out, "sound-link-window");
        x.click (linkButton);
        if (! waitForWindowGone (x, linkWindowMark, 4000))
            fail ("a second click on the link button left the link window open");
    }
    else
    {
        fail ("the link button opened no link window");
    }

    HeldGestures::clickBringsHostedWindowForward (session, x, pluginWindow);

    // Kept: the sound selector's switch, clicked with Shift, closes the window and opens
    // it again kept (light title bar).
    const auto soundSwitch = session.screenPoint (155.0f, 28.0f); // right of the sound menu
    x.shiftClick (soundSwitch);
    pump (400);
    x.shiftClick (soundSwitch);
    pump (400);
    pluginWindow = waitForWindow (x, pluginWindowMark, 3000);
    if (pluginWindow == 0)
    {
        fail ("Shift on the sound switch did not bring the window back");
        session.close();
        return;
    }
    // A kept window has the light title bar.
    const auto titleBar = x.captureArea (x.screenArea (pluginWindow).withHeight (4).withWidth (8));
    const bool kept = titleBar.isValid() && titleBar.getPixelAt (2, 2).getRed() > 0xe0;
    if (kept)
        shotOfWindow (x, pluginWindow, out, "sound-plugin-window-kept");
    else
        say ("no kept window: the sound switch is not in the top bar (the window stays as it was)");

    // The editor closes, a kept window stays; the editor opens again.
    session.close();
    pump (500);
    if (kept)
    {
        if (x.findWindowNamed (pluginWindowMark) == 0)
            fail ("the kept window went with the editor");
        else
            shotOfWindow (x, x.findWindowNamed (pluginWindowMark), out, "sound-plugin-window-kept-editor-closed");
    }
    else if (! waitForWindowGone (x, pluginWindowMark, 4000))
    {
        fail ("the window that was not kept stayed after the editor closed");
    }
    if (! session.open())
        return;
    pump (500);

    // Switch to the sampler (a state with the sampler as the source and its page shown).
    giveStateFile (plugin, states.getChildFile ("sampler-page.state"), vst3);
    audio.replayChord = true;
    pump (800);
    if (! waitForWindowGone (x, pluginWindowMark, 4000))
        fail ("the hosted window stayed after the switch to the sampler");
    session.shot (out, "sound-sampler-page");
    // Twice the design size where the screen has room for it.
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(); display != nullptr && display->totalArea.getWidth() > 2000)
    {
        session.resize (1978, 860);
        session.shot (out, "sound-sampler-page-1978x860");
    }
    // The other two themes (the editor reads the theme when it opens).
    for (int theme : { 2, 3 })
    {
        session.close();
        setPreference ("theme", theme);
        if (! session.open())
            return;
        session.shot (out, "sound-sampler-page-theme" + juce::String (theme));
    }
    setPreference ("theme", 1);
    session.close();
    if (! waitForWindowGone (x, pluginWindowMark, 4000) || ! waitForWindowGone (x, linkWindowMark, 4000))
        fail ("a sound window was left after the editor closed");
}
}

#include "GridDrive.h"
#include "PlayDrive.h"

//==============================================================================
/** The plug-in's own saved state: the VST2 chunk, or our block inside the framework's
    VST3 envelope. */
std::unique_ptr<juce::XmlElement> savedPattern (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock chunk;
    if (juce::VSTPluginFormat::getChunkData (&plugin, chunk, false) && chunk.getSize() > 0)
        return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    return innerVst3State (plugin);
}

/** The first element (depth first) that has this attribute, or null. */
const juce::XmlElement* withAttribute (const juce::XmlElement* root, const juce::String& name)
{
    if (root == nullptr || root->hasAttribute (name))
        return root;
    for (auto* child : root->getChildIterator())
        if (auto* found = withAttribute (child, name))
            return found;
    return nullptr;
}

/** Step `index`'s saved element (below "stepVec"), or null. */
const juce::XmlElement* savedStep (const juce::XmlElement* root, int index)
{
    if (root == nullptr)
        return nullptr;
    if (root->hasTagName ("stepVec"))
        return root->getChildElement (index);
    for (auto* child : root->getChildIterator())
        if (auto* found = savedStep (child, index))
            return found;
    return nullptr;
}

/** Entry `i` of one of a saved step's lists ("velocityVec" / "velocity" ...). */
int savedListEntry (const juce::XmlElement* step, const char* list, int i)
{
    if (step == nullptr || step->getChildByName (list) == nullptr || step->getChildByName (list)->getChildElement (i) == nullptr)
        return -1000;
    const auto* entry = step->getChildByName (list)->getChildElement (i);
    return entry->getNumAttributes() > 0 ? entry->getAttributeValue (0).getIntValue() : entry->getAllSubText().getIntValue();
}

/** Both pages of the selected step's tab in each theme: the first cell of the grid is
    clicked (it selects its step), the pointer rests on a velocity bar (its value tip),
    then the page switch is clicked. The wheel is turned over that bar and the saved
    pattern must show the velocity going up, then down again (X button 4 is up). */
void stepTabShots (Session& session, XServer& x, const juce::File& outFolder, const juce::String& prefix)
{
    constexpr float tabX = 803.0f, tabY = 56.0f; // the tab's place in the 989 x 430 editor
    for (int theme = 1; theme <= 3; ++theme)
    {
        setPreference ("theme", theme);
        if (! session.open())
            return;
        pump (400);
        x.click (session.screenPoint (7.0f + 46.0f, 57.0f + 46.0f)); // the grid's first cell
        pump (300);

        int hits = 4;
        const auto pattern = savedPattern (session.plugin);
        const auto* firstStep = savedStep (pattern.get(), 0);
        if (firstStep == nullptr)
            fail ("no saved pattern to read the first step from");
        else
            hits = juce::jlimit (1, 8, firstStep->getIntAttribute ("shapeValue", 4));
        const float gap = (140.0f - 12.0f * (float) hits) / (float) (hits + 1);
        const auto overBar = session.screenPoint (tabX + 20.0f + gap + 6.0f, tabY + 65.0f + 30.0f); // hit 0, low on its bar
        x.rest (overBar);
        session.shot (outFolder, prefix + "steptab-theme" + juce::String (theme) + "-length");
        if (theme == 1)
        {
            session.resize (1978, 860); // the tab scales with the editor
            session.shot (outFolder, prefix + "steptab-theme1-length-1978x860");
            session.resize (989, 430);
            pump (300);
            x.rest (overBar);
        }

        if (theme == 1)
        {
            const auto velocity = [&] { auto p = savedPattern (session.plugin); return savedListEntry (savedStep (p.get(), 0), "velocityVec", 0); };
            // The notch reaches the plug-in when its message loop gets to it: wait for it.
            const auto turn = [&] (bool up, int from)
            {
                x.wheel (up);
                int now = from;
                for (int waited = 0; waited < 4000 && now == from; waited += 100)
                {
                    pump (100);
                    now = velocity();
                }
                return now;
            };
            const int before = velocity();
            const int up = turn (true, before);
            const int down = turn (false, up);
            say ("wheel over the first velocity bar: " + juce::String (before) + ", up " + juce::String (up) + ", down "
                 + juce::String (down));
            if (! (up > before || before >= 127) || ! (down < up))
                fail ("the wheel did not move the velocity up, then down (is a step tab showing?)");
        }

        x.click (session.screenPoint (tabX + 106.0f, tabY + 120.0f)); // the right page switch
        pump (300);
        // Over the delay slider: its bubble shows the delay in milliseconds.
        for (float dx : { 70.0f, 80.0f, 88.0f, 90.0f })
        {
            x.moveTo (session.screenPoint (tabX + dx, tabY + 156.0f));
            pump (120);
        }
        session.shot (outFolder, prefix + "steptab-theme" + juce::String (theme) + "-delay");
        // The header strip leaves the step (the selection stays with the processor, and a
        // click on the selected cell would deselect it in the next round).
        x.click (session.screenPoint (tabX + 60.0f, tabY + 21.0f));
        pump (200);
        session.close();
        pump (200);
    }
}

//==============================================================================
/** The list the plug-in scanner would write: the plug-ins found in these files. */
int writeKnownPluginList (juce::AudioPluginFormatManager& formats, const juce::StringArray& files)
{
    juce::XmlElement list ("KNOWNPLUGINS");
    int count = 0;
    for (auto& path : files)
        for (auto* format : formats.getFormats())
        {
            if (! juce::File (path).exists() || ! format->fileMightContainThisPluginType (path))
                continue;
            juce::OwnedArray<juce::PluginDescription> found;
            format->findAllTypesForFile (found, path);
            for (auto* d : found)
                if (d->isInstrument)
                {
                    list.addChildElement (ZB::PluginXml::toXml (*d).release());
                    ++count;
                }
        }
    juce::PropertiesFile settings (ZB::makeSettingsFileOptions (ZB::scannerSettingsName));
    settings.setValue ("pluginList", &list);
    settings.save();
    return count;
}

/** How far below the selector's middle the menu's "Internal Sampler" entry lies: the menu
    opens below the selector, with items 0.8 of its height and a separator between. */
int samplerItemOffset (Session& session)
{
    const float scale = (float) session.editor->getWidth() / 989.0f;
    return juce::roundToInt (scale * (12.0f + 19.2f * 1.5f + 19.2f * 0.5f + 4.0f));
}

/** The sound selector: its menu open, a Debian VST2 synth chosen from it and hosted (its
    window kept and not kept), the menu again and the right-click actions. */
void soundMenuShots (Session& session, XServer& x, juce::AudioPluginFormatManager& formats, const juce::File& outFolder)
{
    juce::StringArray synths;
    for (auto* path : { "/usr/lib/vst/Nekobi-vst.so", "/usr/lib/vst/Kars-vst.so" })
        if (juce::File (path).existsAsFile())
            synths.add (path);
    const auto tone = findBuiltAnywhere ("Tone Fixture.vst3");
    if (tone.exists())
        synths.add (tone.getFullPathName());
    say ("known instruments for the sound menu: " + juce::String (writeKnownPluginList (formats, synths)));

    setPreference ("theme", 2);
    if (! session.open())
        return;
    pump (1500); // the browser reads the list and scans its banks in the background

    auto wide = [&] (const juce::String& name)
    {
        pump (600);
        const auto editorArea = session.window->getScreenBounds();
        const auto image = x.captureArea (editorArea.withSize (editorArea.getWidth() + 500, editorArea.getHeight() + 300));
        const auto file = outFolder.getChildFile (name + ".png");
        if (! savePng (image, file))
            fail ("no screenshot " + name);
        else
            say ("wrote " + file.getFullPathName());
    };

    // The hosted plug-in's window carries its format in its title.
    // A busy machine can take seconds to get through the menu keys and clicks: wait for the
    // expected state rather than a fixed time.
    auto hostedWindowShown = [&] { return x.findWindowNamed (" (VST") != 0; };
    auto expectWindow = [&] (bool shown, const juce::String& when)
    {
        pump (300);
        for (juce::uint32 waited = 0; waited < stretched (8000) && hostedWindowShown() != shown; waited += 100)
            pump (100);
        if (hostedWindowShown() != shown)
            fail (juce::String ("the hosted window is ") + (shown ? "missing " : "still there ") + when);
    };

    const auto selector = session.screenPoint (95.0f, 28.0f);
    const auto windowSwitch = session.screenPoint (155.0f, 28.0f);

    x.click (selector);
    wide ("sound-menu-open");

    // The first instrument's maker, then its first plug-in, then that plug-in's "Init Preset".
    x.key (XK_Down);
    x.key (XK_Right);
    wide ("sound-menu-maker");
    x.key (XK_Right);
    wide ("sound-menu-bank");
    x.key (XK_Return);
    pump (1500);
    expectWindow (true, "after choosing the instrument");
    wide ("sound-menu-synth-hosted");

    x.click (windowSwitch); // closes the window the choice opened
    pump (500);
    expectWindow (false, "after a plain click on the switch");
    wide ("sound-menu-window-closed");
    x.click (windowSwitch); // opens it again, not kept
    pump (800);
    expectWindow (true, "after the second click on the switch");
    wide ("sound-menu-window-open");

    x.click (selector);
    wide ("sound-menu-open-synth");
    x.key (XK_Escape);
    pump (300);

    x.click (selector, 3);
    wide ("sound-menu-actions");
    x.key (XK_Escape);
    pump (300);

    // Shift: the window stays open while the editor is closed; reopening finds it.
    x.click (windowSwitch); // closes it
    pump (400);
    x.shiftClick (windowSwitch); // opens it, kept
    pump (800);
    wide ("sound-menu-window-kept");
    const auto editorArea = session.window->getScreenBounds();
    session.close();
    pump (800);
    {
        const auto image = x.captureArea (editorArea.withSize (editorArea.getWidth() + 500, editorArea.getHeight() + 300));
        savePng (image, outFolder.getChildFile ("sound-menu-editor-closed-window-kept.png"));
    }
    expectWindow (true, "while the editor is closed after a Shift click");
    if (! session.open())
        return;
    pump (1500);
    wide ("sound-menu-editor-reopened");

    // Back to the sampler: the hosted window and the instance go.
    x.click (selector);
    pump (300);
    x.click (selector + juce::Point<int> (0, samplerItemOffset (session)));
    pump (800);
    wide ("sound-menu-sampler-chosen");
    expectWindow (false, "after choosing the sampler");
    session.close();
    pump (500);
}

//==============================================================================
namespace
{
/** A small window that takes file drops from other programs (as a DAW's track would). */
class DropTarget : public juce::Component, public juce::FileDragAndDropTarget
{
public:
    DropTarget()
    {
        setOpaque (true);
        setBounds (1100, 80, 220, 160);
        addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        setVisible (true);
    }

    bool isInterestedInFileDrag (const juce::StringArray&) override { return true; }
    void fileDragEnter (const juce::StringArray&, int, int) override { ++enters; }
    void filesDropped (const juce::StringArray& files, int, int) override { received = files; }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::darkslategrey);
        g.setColour (juce::Colours::white);
        g.drawFittedText (received.isEmpty() ? "drop a file here" : received.joinIntoString ("\n"), getLocalBounds().reduced (6),
                          juce::Justification::centred, 6);
    }

    juce::StringArray received;
    int enters = 0;
};

/** The plug-in's saved pattern field (an attribute somewhere in its state), or nothing. */
juce::String savedPatternValue (juce::AudioPluginInstance& plugin, const juce::String& attribute)
{
    const auto root = savedPattern (plugin);
    const auto* element = withAttribute (root.get(), attribute);
    return element != nullptr ? element->getStringAttribute (attribute) : juce::String();
}

/** The capture files in the plug-in's data folder. */
juce::Array<juce::File> captureFiles()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config/Quellmark/Tindral")
        .findChildFiles (juce::File::findFiles, false, "*_TindralCapture.mid");
}

/** Runs xdotool with these arguments while this program's message loop keeps running. */
bool runXdotool (const juce::StringArray& arguments)
{
    juce::ChildProcess tool;
    juce::StringArray command { "xdotool" };
    command.addArray (arguments);
    if (! tool.start (command))
        return false;
    const auto start = juce::Time::getMillisecondCounter();
    while (tool.isRunning() && juce::Time::getMillisecondCounter() - start < stretched (20000))
        pump (20);
    return ! tool.isRunning() && tool.getExitCode() == 0;
}

/** The sequence tab in each theme and its capture row through a real capture: design
    points are the 989 x 430 editor's (the tab lies at 803, 56, 179 x 192). */
void sequenceTabShots (Session& session, XServer& x, const juce::File& outFolder, const juce::String& prefix)
{
    const auto tabPoint = [&] (float tx, float ty) { return session.screenPoint (803.0f + tx, 56.0f + ty); };
    for (int theme = 1; theme <= 3; ++theme)
    {
        setPreference ("theme", theme);
        if (! session.open())
            return;
        const auto name = prefix + "seqtab-theme" + juce::String (theme);
        // Twice the size too, where the screen holds it (for looking closely).
        if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
            display != nullptr && display->totalArea.getWidth() >= 1978 && display->totalArea.getHeight() >= 860)
        {
            session.resize (1978, 860);
            session.shot (outFolder, name + "-1978x860");
            session.resize (989, 430);
            pump (300);
        }
        const auto capturePoint = tabPoint (90.0f, 170.5f);
        session.shot (outFolder, name + "-idle");

        if (theme == 2)
        {
            // The wheel under X11: downward turns raise the gate, upward ones lower it.
            const auto gateBefore = savedPatternValue (session.plugin, "globalGate").getIntValue();
            x.rest (tabPoint (90.0f, 90.0f)); // the gate slider's track
            for (int i = 0; i < 3; ++i)
                runXdotool ({ "click", "5" });
            runXdotool ({ "click", "4" });
            // The notches reach the plug-in when its message loop gets to them: wait for them.
            auto gateAfter = gateBefore;
            for (int waited = 0; waited < 4000 && gateAfter != gateBefore + 2; waited += 100)
            {
                pump (100);
                gateAfter = savedPatternValue (session.plugin, "globalGate").getIntValue();
            }
            if (gateAfter != gateBefore + 2)
                fail ("the wheel over the gate slider: " + juce::String (gateBefore) + " became " + juce::String (gateAfter)
                      + ", not " + juce::String (gateBefore + 2));
            else
                say ("wheel: three turns down and one up moved the gate from " + juce::String (gateBefore) + " to "
                     + juce::String (gateAfter));
        }

        // Capture while the held chord plays, stop, and wait for the engine's file.
        x.click (capturePoint);
        pump (1500);
        session.shot (outFolder, name + "-capturing");
        x.click (capturePoint);
        const auto stopped = juce::Time::getMillisecondCounter();
        while (captureFiles().isEmpty() && juce::Time::getMillisecondCounter() - stopped < stretched (15000))
            pump (20);
        if (captureFiles().isEmpty())
            fail ("no capture file 15 s after the stop click");
        else
            say ("the capture file appeared " + juce::String ((int) (juce::Time::getMillisecondCounter() - stopped))
                 + " ms after the stop click");
        pump (300);
        session.shot (outFolder, name + "-ready");

        if (theme == 2)
        {
            // Drag the file out onto a window of this program.
            DropTarget target;
            pump (500);
            const auto from = capturePoint;
            const auto to = target.getScreenBounds().getCentre();
            juce::StringArray drag { "mousemove", "--sync", juce::String (from.x), juce::String (from.y), "mousedown", "1", "sleep", "0.2" };
            for (int i = 1; i <= 8; ++i)
            {
                const auto p = from + (to - from) * i / 8;
                drag.addArray ({ "mousemove", juce::String (p.x), juce::String (p.y), "sleep", "0.15" });
            }
            drag.addArray ({ "sleep", "0.3", "mouseup", "1" });
            if (! runXdotool (drag))
                fail ("xdotool could not drag");
            const auto arrived = [&] { return target.received.size() > 0; };
            for (int i = 0; i < 100 && ! arrived(); ++i)
                pump (50);
            target.repaint();
            pump (200);
            if (! arrived())
            {
                fail ("the dragged capture file did not arrive at the drop target (drag entered "
                      + juce::String (target.enters) + " times)");
            }
            else
            {
                const juce::File dropped (target.received[0]);
                const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                        .getChildFile (".config").getChildFile ("Quellmark").getChildFile ("Tindral");
                juce::FileInputStream in (dropped);
                juce::MidiFile midi;
                if (target.received.size() != 1 || dropped.getParentDirectory() != folder
                    || ! dropped.getFileName().endsWith ("_TindralCapture.mid") || ! in.openedOk() || ! midi.readFrom (in)
                    || midi.getNumTracks() < 1)
                    fail ("the drop target got " + target.received.joinIntoString (", ") + ", not a capture file in "
                          + folder.getFullPathName());
                else
                    say ("dropped: " + dropped.getFullPathName() + " (" + juce::String (midi.getTrack (0)->getNumEvents())
                         + " events in its first track)");
            }
            const auto image = x.capture (target);
            savePng (image, outFolder.getChildFile (prefix + "seqtab-drop-target.png"));
        }

        // Throw the file away.
        x.click (tabPoint (146.5f, 170.5f)); // the retry button
        for (int i = 0; i < 250 && ! captureFiles().isEmpty(); ++i)
            pump (20);
        if (! captureFiles().isEmpty())
            fail ("the retry button left the capture file");
        pump (300);
        session.shot (outFolder, name + "-retried");

        session.close();
        pump (200);
    }

    // The bypassed tab, last: the bypass lets the held chord through, and the host never
    // presses it again, so nothing would be captured after it.
    for (int theme = 1; theme <= 3; ++theme)
    {
        setPreference ("theme", theme);
        if (! session.open())
            return;
        pump (300);
        x.click (tabPoint (20.0f, 21.1f)); // the bypass button
        pump (300);
        session.shot (outFolder, prefix + "seqtab-theme" + juce::String (theme) + "-bypassed");
        x.click (tabPoint (20.0f, 21.1f));
        pump (200);
        session.close();
        pump (200);
    }
}

// In this namespace, where its sound-window check is declared.
#include "HeldGestures.h"
#include "GoneNotice.h"
#include "TextFieldDrive.h"
#include "HostReportsDrive.h"
#include "EditorSoak.h"
}

//==============================================================================
/** "--name value" or "--name=value". */
juce::String optionValue (const juce::ArgumentList& args, const juce::String& name)
{
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& text = args[i].text;
        if (text.startsWith (name + "="))
            return text.fromFirstOccurrenceOf ("=", false, false);
        if (text == name && i + 1 < args.size())
            return args[i + 1].text;
    }
    return {};
}

/** An idle instance's wake-ups: audio running, nothing held, first without an editor and
    then with an idle open one. Context switches of all threads over 8 s each; the editor's
    window is marked in the X protocol (atoms TINDRAL_IDLE_EDITOR_FROM and _TO) for a count
    of its requests under xtrace. */
void measureIdle (Session& session, XServer& x)
{
    constexpr int windowMs = 8000;
    pump (3000); // the first scans and the sampler's first load end
    const auto without = ProcessFigures::contextSwitches();
    pump (windowMs);
    say ("idle without editor: " + juce::String ((ProcessFigures::contextSwitches() - without) * 1000.0 / windowMs, 1)
         + " context switches a second (all threads)");

    if (! session.open())
        return;
    pump (3000);
    x.mark ("TINDRAL_IDLE_EDITOR_FROM");
    const auto with = ProcessFigures::contextSwitches();
    pump (windowMs);
    const auto switches = ProcessFigures::contextSwitches() - with;
    x.mark ("TINDRAL_IDLE_EDITOR_TO");
    say ("idle with editor: " + juce::String (switches * 1000.0 / windowMs, 1) + " context switches a second (all threads)");
    session.close();
}

int main (int argc, char** argv)
{
    juce::ArgumentList args (argc, argv);
    // The plug-in's preferences and files go to a fresh home, never the user's.
    // --home: a fresh process of a check that set the home up (kept when it ends).
    const bool ownHome = ! args.containsOption ("--home");
    const auto home = ownHome ? juce::File::createTempFile ("").getParentDirectory()
                                    .getChildFile ("tindral-editor-host-" + juce::String (juce::Time::currentTimeMillis()))
                              : juce::File (optionValue (args, "--home"));
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DOCUMENTS_DIR", home.getChildFile ("Documents").getFullPathName().toRawUTF8(), 1);
    if (args.containsOption ("--browser-shots") || args.containsOption ("--host-reports"))
        writeBrowserShotPresets (home);
    // Every desktop has the user folders' file, which the framework reads whenever it is
    // asked for a user folder: the figures are measured as a user's editor runs.
    if (args.containsOption ("--measure"))
    {
        const auto dirs = home.getChildFile (".config/user-dirs.dirs");
        dirs.getParentDirectory().createDirectory();
        dirs.replaceWithText ("XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
                              "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\nXDG_MUSIC_DIR=\"$HOME/Music\"\n"
                              "XDG_PICTURES_DIR=\"$HOME/Pictures\"\nXDG_VIDEOS_DIR=\"$HOME/Videos\"\n");
    }

    // The sound-window pictures need the known-plug-in list that names their synth.
    if (args.containsOption ("--sound-shots"))
    {
        const auto known = juce::File (optionValue (args, "--sound-shots")).getChildFile ("known-plugins.settings");
        const auto target = home.getChildFile (".config/Quellmark/Tindral/Plugin Scanner.settings");
        target.getParentDirectory().createDirectory();
        if (! known.copyFileTo (target))
            std::fprintf (stderr, "editor-host: no known-plug-in list at %s\n", known.getFullPathName().toRawUTF8());
    }

    // --restore-without-display: the plug-in is made and given its state while no display is
    // named (DISPLAY unset), as a host that loads a session before it shows windows does; the
    // display comes back before the editor opens.
    const bool restoreWithoutDisplay = args.containsOption ("--restore-without-display");
    const juce::String laterDisplay = restoreWithoutDisplay ? juce::String (getenv ("DISPLAY")) : juce::String();
    if (restoreWithoutDisplay)
        unsetenv ("DISPLAY");

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI gui;
        // After the framework is set up: the settings file starts a timer of the framework's.
        if (args.containsOption ("--soak"))
            EditorSoak::prepareHome();
        XServer x;
        if (! x.isOpen() && ! restoreWithoutDisplay)
        {
            std::fprintf (stderr, "editor-host: no X display (run under xvfb-run)\n");
            return 2;
        }

        auto pluginFile = args.containsOption ("--plugin") ? juce::File (optionValue (args, "--plugin"))
                                                             : findBuilt ("Tindral.vst3");
        juce::AudioPluginFormatManager formats;
        formats.addDefaultFormats();
        std::unique_ptr<juce::AudioPluginInstance> plugin;
        for (auto* format : formats.getFormats())
        {
            juce::OwnedArray<juce::PluginDescription> found;
            if (! format->fileMightContainThisPluginType (pluginFile.getFullPathName()))
                continue;
            format->findAllTypesForFile (found, pluginFile.getFullPathName());
            if (found.isEmpty())
                continue;
            juce::String error;
            plugin = format->createInstanceFromDescription (*found[0], 48000.0, 512, error);
            if (plugin != nullptr)
                break;
        }
        if (plugin == nullptr)
        {
            std::fprintf (stderr, "editor-host: cannot load %s\n", pluginFile.getFullPathName().toRawUTF8());
            return 2;
        }
        say ("loaded " + plugin->getName() + " from " + pluginFile.getFullPathName());
        // The MIDI-effect edition's top bar has its settings button further left.
        const bool midiEffect = plugin->getName().contains ("MFX");
        const float settingsButtonX = midiEffect ? 762.0f : 866.0f;
        const float modeSwitchX = midiEffect ? 622.0f : 744.0f;
        plugin->enableAllBuses();
        plugin->prepareToPlay (48000.0, 512);

        if (args.containsOption ("--state"))
        {
            const juce::File stateFile (optionValue (args, "--state"));
            juce::MemoryBlock state;
            if (! stateFile.loadFileAsData (state) || state.isEmpty())
            {
                std::fprintf (stderr, "editor-host: cannot read %s\n", stateFile.getFullPathName().toRawUTF8());
                return 2;
            }
            if (pluginFile.hasFileExtension ("so"))
            {
                if (! juce::VSTPluginFormat::setChunkData (plugin.get(), state.getData(), (int) state.getSize(), false))
                    fail ("the plug-in refused the state " + stateFile.getFileName());
            }
            else if (auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
                     xml != nullptr && ! xml->hasTagName ("VST3PluginState"))
            {
                giveState (*plugin, state, true); // a state as the processor saves it
            }
            else
            {
                plugin->setStateInformation (state.getData(), (int) state.getSize());
            }
            say ("gave the plug-in the state " + stateFile.getFileName());
        }
        if (restoreWithoutDisplay)
        {
            // The framework's hosting answers this with a view it makes and drops, still
            // without a display.
            say (juce::String ("restored without a display; has an editor: ") + (plugin->hasEditor() ? "yes" : "no"));
            setenv ("DISPLAY", laterDisplay.toRawUTF8(), 1);
            if (! x.open())
            {
                std::fprintf (stderr, "editor-host: no X display (run under xvfb-run)\n");
                return 2;
            }
        }
        const auto prefix = optionValue (args, "--prefix");

        AudioThread audio (*plugin, 48000.0, 512);
        audio.pressAtStart = ! args.containsOption ("--idle-figures");
        // The soak's log takes every note from the first block on.
        MidiLog soakLog;
        if (args.containsOption ("--soak"))
        {
            audio.midiLog = &soakLog;
            audio.chordVelocity = EditorSoak::keyVelocity;
        }
        // The counting listener is the host's before its audio thread plays and until it has
        // stopped: the framework's hosting reads its listener list on that thread too.
        HostReportsDrive::Heard heard;
        const bool countReports = args.containsOption ("--host-reports");
        if (countReports)
            plugin->addListener (&heard);
        audio.startThread (juce::Thread::Priority::high);
        const auto outFolder = juce::File (args.containsOption ("--out") ? optionValue (args, "--out")
                                                                         : juce::File::getCurrentWorkingDirectory().getFullPathName());
        outFolder.createDirectory();
        const int topLevelsBefore = x.countMappedTopLevels();

        Session session { *plugin, x, nullptr, nullptr };

        if (args.containsOption ("--measure"))
        {
            // A host has windows of its own before it opens a plug-in's editor: this program's
            // desktop and windowing are set up first (making the desktop waits for a child
            // process), so that their one-time cost is not counted as the editor's.
            if (! args.containsOption ("--cold-host"))
            {
                juce::Component own;
                own.setSize (200, 100);
                own.addToDesktop (0);
                own.setVisible (true);
                pump (300);
            }
            // Baseline: the process with audio running and no editor.
            pump (500);
            const auto cpuIdleStart = processCpuSeconds();
            const auto threadIdleStart = ProcessFigures::threadCpuSeconds();
            const auto wallIdleStart = juce::Time::getMillisecondCounterHiRes();
            pump (5000);
            const auto idleSeconds = (juce::Time::getMillisecondCounterHiRes() - wallIdleStart) / 1000.0;
            const auto baseline = (processCpuSeconds() - cpuIdleStart) / idleSeconds;
            const auto threadBaseline = (ProcessFigures::threadCpuSeconds() - threadIdleStart) / idleSeconds;

            const auto before = residentKilobytes();
            const auto firstOpen = session.openUntilDrawn();
            pump (1500);
            const auto opened = residentKilobytes();
            const auto cpuStart = processCpuSeconds();
            const auto threadStart = ProcessFigures::threadCpuSeconds();
            const auto wallStart = juce::Time::getMillisecondCounterHiRes();
            const auto idleFrom = juce::Time::getCurrentTime();
            pump (10000);
            const auto editorSeconds = (juce::Time::getMillisecondCounterHiRes() - wallStart) / 1000.0;
            const auto withEditor = (processCpuSeconds() - cpuStart) / editorSeconds;
            const auto threadWithEditor = (ProcessFigures::threadCpuSeconds() - threadStart) / editorSeconds;
            // The window in the clock a system-call trace (strace -ttt) prints, to count the idle editor's calls.
            say ("idle editor from " + juce::String ((double) idleFrom.toMilliseconds() / 1000.0, 3) + " to "
                 + juce::String ((double) juce::Time::getCurrentTime().toMilliseconds() / 1000.0, 3) + " s since 1970");
            say ("createEditor to first painted frame at " + juce::String (session.editor->getWidth()) + " x "
                 + juce::String (session.editor->getHeight()) + ": " + juce::String (firstOpen.wallMs, 1) + " ms (message thread CPU "
                 + juce::String (firstOpen.cpuMs, 1) + " ms)");
            say ("CPU the open idle editor adds (all threads, audio running in both): "
                 + juce::String (100.0 * (withEditor - baseline), 2) + " % of one core (process "
                 + juce::String (100.0 * withEditor, 2) + " %, without editor " + juce::String (100.0 * baseline, 2) + " %)");
            // The editor's own work is done on the message thread, which the other threads'
            // start-up work (preset lists, the sampler's first load) does not disturb.
            say ("message thread with the open idle editor: " + juce::String (100.0 * threadWithEditor, 2)
                 + " % of one core (without editor " + juce::String (100.0 * threadBaseline, 2) + " %)");
            say ("memory the open editor adds: " + juce::String ((opened - before) / 1024.0, 1) + " MB resident");
            session.close();
            pump (1000);
            // A later open in the same process, for comparison with the first.
            const auto laterOpen = session.openUntilDrawn();
            say ("a later open: " + juce::String (laterOpen.wallMs, 1) + " ms to the first frame (message thread CPU "
                 + juce::String (laterOpen.cpuMs, 1) + " ms)");
            session.close();
            pump (200);
        }

        if (args.containsOption ("--idle-figures"))
            measureIdle (session, x);

        if (args.containsOption ("--shots"))
        {
            for (int theme = 1; theme <= 3; ++theme)
            {
                setPreference ("theme", theme);
                if (! session.open())
                    break;
                session.shot (outFolder, prefix + "theme" + juce::String (theme) + "-989x430");
                session.resize (1978, 860);
                session.shot (outFolder, prefix + "theme" + juce::String (theme) + "-1978x860");
                if (theme == 1)
                {
                    session.resize (989, 430);
                    pump (200);
                    x.click (session.screenPoint (933.0f, 23.0f)); // the credits hotspot
                    pump (300);
                    session.shot (outFolder, prefix + "credits");
                    x.click (session.screenPoint (100.0f, 300.0f)); // anywhere closes it
                    pump (300);
                    x.click (session.screenPoint (settingsButtonX, 28.0f)); // the settings button
                    pump (300);
                    session.shot (outFolder, prefix + "settings");
                    x.click (session.screenPoint (settingsButtonX, 28.0f));
                    pump (200);
                    // The help bar explains what the pointer rests on.
                    x.rest (session.screenPoint (24.0f, 410.0f)); // the undo button
                    session.shot (outFolder, prefix + "help-undo");
                    x.rest (session.screenPoint (928.0f, 410.0f)); // the key-range fields
                    session.shot (outFolder, prefix + "help-keys");
                    x.rest (session.screenPoint (modeSwitchX, 28.0f)); // the mode switch
                    session.shot (outFolder, prefix + "help-mode");
                    session.resize (400, 150); // below the minimum: the editor keeps 700 x 273
                    pump (200);
                    // VST3 lets the plug-in refuse a size; a VST2 host sizes its window as it likes.
                    const bool vst3 = pluginFile.getFileExtension() == ".vst3";
                    if (vst3 && (session.editor->getWidth() < 700 || session.editor->getHeight() < 273))
                        fail ("the editor went below its minimum: " + juce::String (session.editor->getWidth()) + " x "
                              + juce::String (session.editor->getHeight()));
                    session.resize (700, 273);
                    session.shot (outFolder, prefix + "minimum");
                }
                session.close();
                pump (200);
            }
        }

        if (args.containsOption ("--topbar-shots"))
        {
            // The top bar's lists, the dice's drag and the settings page in the third theme
            // (design points of the 989 x 430 editor).
            setPreference ("theme", 2);
            if (session.open())
            {
                pump (300);
                x.click (session.screenPoint (744.0f, 28.0f)); // the mode switch's middle: its list
                session.shot (outFolder, "topbar-mode-list");
                x.click (session.screenPoint (500.0f, 150.0f));
                pump (200);
                x.click (session.screenPoint (243.0f, 28.0f)); // the time-signature list
                session.shot (outFolder, "topbar-timesig-list");
                x.click (session.screenPoint (500.0f, 150.0f));
                pump (200);
                x.click (session.screenPoint (335.0f, 28.0f)); // the bar list
                session.shot (outFolder, "topbar-bars-list");
                x.click (session.screenPoint (500.0f, 150.0f));
                pump (200);
                x.click (session.screenPoint (788.0f, 28.0f)); // the mode switch's right arrow
                pump (30);
                session.shot (outFolder, "topbar-mode-next");
                x.click (session.screenPoint (823.0f, 28.0f)); // the arpeggiator on
                session.shot (outFolder, "topbar-arp-on");
                x.press (session.screenPoint (888.0f, 327.0f)); // a drag from the dice
                for (int i = 1; i <= 10; ++i)
                {
                    x.moveTo (session.screenPoint (888.0f - 40.0f * (float) i, 327.0f - 16.0f * (float) i));
                    pump (40);
                }
                session.shot (outFolder, "topbar-dice-drag");
                x.release();
                pump (200);
                x.click (session.screenPoint (866.0f, 28.0f)); // the settings page
                pump (200);
                x.click (session.screenPoint (912.0f, 163.0f)); // theme 3 (closes the page)
                pump (200);
                x.click (session.screenPoint (866.0f, 28.0f));
                session.shot (outFolder, "topbar-settings-theme3");
                session.close();
                pump (200);
            }
        }

        if (args.containsOption ("--play-session"))
            PlayDrive::run (session, *plugin, audio, optionValue (args, "--play-session").getIntValue(), modeSwitchX);
        if (args.containsOption ("--page-shots"))
        {
            // Every page in every theme at the design size and twice it: the sequence tab,
            // a selected step's tab, the sampler page (instrument), the settings page and the
            // credits page.
            for (int theme = 1; theme <= 3; ++theme)
            {
                setPreference ("theme", theme);
                for (int scale = 1; scale <= 2; ++scale)
                {
                    if (! session.open())
                        break;
                    session.resize (989 * scale, 430 * scale);
                    pump (300);
                    // No instrument is known here: once the sound browser's first scan has
                    // ended the editor asks about a scan of this computer; "Not now".
                    const auto question = [&]() -> juce::AlertWindow*
                    {
                        for (auto* child : session.editor->getChildren())
                            if (auto* alert = dynamic_cast<juce::AlertWindow*> (child))
                                return alert;
                        return nullptr;
                    };
                    for (int waited = 0; waited < 3000 && ! midiEffect && question() == nullptr; waited += 50)
                        pump (50);
                    if (auto* asked = question())
                        for (auto* part : asked->getChildren())
                            if (auto* button = dynamic_cast<juce::TextButton*> (part); button != nullptr && button->getButtonText() == "Not now")
                                button->triggerClick();
                    pump (300);
                    const auto name = prefix + "page-theme" + juce::String (theme) + "-" + juce::String (989 * scale) + "-";
                    x.rest (session.screenPoint (20.0f, 330.0f)); // a note value: the help bar explains it
                    session.shot (outFolder, name + "sequence");
                    x.click (session.screenPoint (53.0f, 103.0f)); // the grid's first cell
                    pump (300);
                    session.shot (outFolder, name + "step");
                    x.click (session.screenPoint (400.0f, 265.0f)); // the panel's background: no step
                    pump (300);
                    if (! midiEffect)
                    {
                        x.click (session.screenPoint (155.0f, 28.0f)); // the sound window switch: the sampler page
                        pump (300);
                        session.shot (outFolder, name + "sampler");
                        x.click (session.screenPoint (155.0f, 28.0f));
                        pump (300);
                    }
                    x.click (session.screenPoint (settingsButtonX, 28.0f));
                    pump (300);
                    session.shot (outFolder, name + "settings");
                    x.click (session.screenPoint (settingsButtonX, 28.0f));
                    pump (300);
                    x.click (session.screenPoint (933.0f, 23.0f)); // the credits hotspot
                    pump (300);
                    session.shot (outFolder, name + "credits");
                    x.click (session.screenPoint (100.0f, 300.0f));
                    pump (300);
                    session.close();
                    pump (200);
                }
            }
        }

        if (args.containsOption ("--grid-shots"))
            GridDrive::run (session, *plugin, outFolder, prefix);
        if (args.containsOption ("--grid-measure"))
            GridDrive::measure (session, *plugin);
        if (args.containsOption ("--seqtab-shots"))
            sequenceTabShots (session, x, outFolder, prefix);

        if (args.containsOption ("--steptab-shots"))
            stepTabShots (session, x, outFolder, prefix);

        if (args.containsOption ("--held-shots"))
            HeldGestures::run (session, *plugin, outFolder, prefix);

        if (args.containsOption ("--sound-shots"))
            soundShots (session, *plugin, audio, x, juce::File (optionValue (args, "--sound-shots")), outFolder,
                        pluginFile.getFileExtension() == ".vst3");

        if (args.containsOption ("--browser-shots"))
            browserShots (session, x, outFolder, prefix, midiEffect);

        if (args.containsOption ("--sound-menu-shots"))
            soundMenuShots (session, x, formats, outFolder);
        if (args.containsOption ("--gone-notice"))
            GoneNotice::run (formats, outFolder);
        if (args.containsOption ("--gone-notice-choose"))
            GoneNotice::choose (session, *plugin, x, juce::File (optionValue (args, "--save-state")));
        if (args.containsOption ("--gone-notice-open"))
            GoneNotice::lookForNotice (session, *plugin, x, outFolder, prefix, juce::File (optionValue (args, "--save-state")),
                                       restoreWithoutDisplay);
        if (args.containsOption ("--gone-notice-back"))
            GoneNotice::saveState (*plugin, juce::File (optionValue (args, "--save-state")));

        if (args.containsOption ("--soak"))
        {
            const auto seed = args.containsOption ("--seed") ? (juce::uint32) optionValue (args, "--seed").getLargeIntValue()
                                                             : (juce::uint32) juce::Time::currentTimeMillis();
            EditorSoak::run (session, *plugin, audio, soakLog, midiEffect, juce::jmax (1, optionValue (args, "--soak").getIntValue()),
                             seed, outFolder, prefix, args.containsOption ("--verbose"),
                             optionValue (args, "--soak-aimed").getIntValue());
        }

        if (args.containsOption ("--text-fields"))
            TextFieldDrive::run (session, *plugin, x, outFolder, prefix, settingsButtonX,
                                 args.containsOption ("--window-manager"));

        if (args.containsOption ("--host-reports"))
            HostReportsDrive::run (session, *plugin, x, outFolder, prefix, midiEffect, heard);

        const int cycles = args.containsOption ("--cycles") ? optionValue (args, "--cycles").getIntValue() : 0;
        for (int i = 0; i < cycles; ++i)
        {
            if (! session.open())
                break;
            pump (100);
            const int width = 700 + (i * 97) % 1300;
            session.resize (width, juce::roundToInt (width / 2.3));
            pump (100);
            session.resize (989, 430);
            // The framework's embedding answers the plug-in window's configure events
            // with a posted call on itself; it must run before the embedding is deleted.
            session.settle();
            session.close();
            pump (50);
        }
        if (cycles > 0)
            say ("opened, resized and closed the editor " + juce::String (cycles) + " times");

        pump (300);
        const int topLevelsAfter = x.countMappedTopLevels();
        if (topLevelsAfter > topLevelsBefore)
            fail ("windows left on screen: " + juce::String (topLevelsAfter - topLevelsBefore));

        // The audio thread plays as the machine lets it: it is judged once it has had its turn.
        const auto played = [&] { return audio.blocks.load() >= 10 && audio.blocksWithMidi.load() >= 4; };
        for (const auto end = juce::Time::getMillisecondCounter() + 60000u; ! played() && juce::Time::getMillisecondCounter() < end;)
            pump (20);
        audio.stopThread (4000);
        if (countReports)
            plugin->removeListener (&heard);
        if (audio.blocks.load() < 10)
            fail ("the audio thread ran only " + juce::String (audio.blocks.load()) + " blocks");
        // The pattern plays the held chord step by step: MIDI comes out again and again.
        if (audio.pressAtStart && audio.blocksWithMidi.load() < 4)
            fail ("the held notes did not play the pattern: MIDI in " + juce::String (audio.blocksWithMidi.load()) + " blocks");
        say ("audio blocks: " + juce::String (audio.blocks.load()) + ", with MIDI out: " + juce::String (audio.blocksWithMidi.load()));
        plugin->releaseResources();
        plugin.reset();
        result = failures == 0 ? 0 : 1;
    }
    if (ownHome)
        home.deleteRecursively();
    return result;
}
