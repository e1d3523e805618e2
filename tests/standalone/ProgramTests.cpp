// The built program "Tindral" under the test's X server, with a private JACK server:
// start, notice strip, settings dialog, quit by signal and by the close button, the
// next start's session, window position, size and device, a damaged settings file,
// a second instance, and a start without an X server.
#include "JackServer.h"
#include "WindowPixels.h"
#include "XServer.h"
#include "engine/Processor.h"
#include "standalone/StandalonePluginHolder.h"
#include "support/DisplayWithoutServer.h"
#include "support/TestHelpers.h"
#include "support/TiedProcess.h"
#include <gtest/gtest.h>
#include <map>
#include <optional>

namespace
{
    juce::String run (juce::StringArray command, int timeoutMs = 10000)
    {
        // Every helper command is bounded: a tool that waits on the X server never holds the test.
        command.insert (0, "timeout");
        command.insert (1, juce::String (timeoutMs / 1000) + "s");
        juce::ChildProcess process;
        if (! process.start (command, juce::ChildProcess::wantStdOut))
            return {};
        auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish (timeoutMs);
        return output;
    }

    bool haveTool (const char* name) { return juce::File ("/usr/bin").getChildFile (name).existsAsFile(); }

    juce::File screenshotFolder()
    {
        auto folder = juce::File (TINDRAL_BUILD_DIR).getChildFile ("screenshots/standalone");
        folder.createDirectory();
        return folder;
    }

    void screenshot (const juce::String& name)
    {
        run ({ "import", "-window", "root", screenshotFolder().getChildFile (name + ".png").getFullPathName() });
    }

    struct Window { juce::String id; int x = 0, y = 0, width = 0, height = 0; };

    /** The visible windows of one process with this exact title (other tests may share the display). */
    std::vector<Window> findWindows (pid_t pid, const juce::String& title)
    {
        std::vector<Window> windows;
        for (auto& id : juce::StringArray::fromLines (run ({ "xdotool", "search", "--all", "--onlyvisible", "--pid", juce::String (pid),
                                                             "--name", "^" + title + "$" })))
        {
            if (id.trim().isEmpty())
                continue;
            Window w { id.trim() };
            for (auto& line : juce::StringArray::fromLines (run ({ "xdotool", "getwindowgeometry", "--shell", w.id })))
            {
                const auto key = line.upToFirstOccurrenceOf ("=", false, false);
                const auto value = line.fromFirstOccurrenceOf ("=", false, false).getIntValue();
                if (key == "X") w.x = value;
                if (key == "Y") w.y = value;
                if (key == "WIDTH") w.width = value;
                if (key == "HEIGHT") w.height = value;
            }
            windows.push_back (w);
        }
        return windows;
    }

    // Every wait is for something that is meant to come: it ends as soon as it does, and the
    // default bound only keeps a fault from holding the run until the test's own timeout. Two
    // programs starting at once on a busy 2-core machine can take longer than 20 s to show.
    bool waitFor (std::function<bool()> condition, int timeoutMs = 120000)
    {
        for (auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs; juce::Time::getMillisecondCounter() < end;)
        {
            if (condition())
                return true;
            juce::Thread::sleep (100);
        }
        return condition();
    }

    /** The one visible window of a process with this title, once there is exactly one (a
        search can come back empty while the display is busy); nothing when none comes. */
    std::optional<Window> windowOf (pid_t pid, const juce::String& title = "Tindral")
    {
        std::optional<Window> found;
        waitFor ([&]
        {
            auto windows = findWindows (pid, title);
            if (windows.size() == 1)
                found = windows.front();
            return found.has_value();
        });
        return found;
    }

    /** Raises the window, then clicks at a screen point inside it (other tests may have windows up). */
    void click (const juce::String& windowId, int x, int y, int button = 1)
    {
        run ({ "xdotool", "windowraise", windowId });
        run ({ "xdotool", "mousemove", juce::String (x), juce::String (y), "click", juce::String (button) });
    }

    /** One run of the program (or of another program of the build) with its own home folder. */
    class Program
    {
    public:
        Program (const juce::File& homeToUse, bool startNow = true, const juce::String& nameToUse = "Tindral")
            : home (homeToUse), name (nameToUse)
        {
            if (startNow)
                start();
        }

        /** The folder is read-only for the program: it runs in a mount namespace of its own,
            where the folder is a read-only bind mount of itself. */
        void makeReadOnlyForTheProgram (const juce::File& folder) { readOnlyFolder = folder; }

        void start()
        {
            exited = false;
            const auto program = TestHelpers::findInBuild (name);
            if (! program.existsAsFile())
                return;

            auto env = juce::StringArray();
            for (char** e = environ; *e != nullptr; ++e)
                env.add (*e);
            auto setVar = [&env] (const juce::String& key, const juce::String& value)
            {
                for (int i = env.size(); --i >= 0;)
                    if (env[i].startsWith (key + "="))
                        env.remove (i);
                env.add (key + "=" + value);
            };
            setVar ("HOME", home.getFullPathName());
            setVar ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName());
            setVar ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName());

            std::vector<char*> envp;
            for (auto& e : env)
                envp.push_back (const_cast<char*> (e.toRawUTF8()));
            envp.push_back (nullptr);
            juce::StringArray command;
            if (readOnlyFolder != juce::File())
                command.addArray ({ "/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/sh", "-c",
                                    "mount --bind -o ro \"$1\" \"$1\" && exec \"$2\"", "sh", readOnlyFolder.getFullPathName() });
            command.add (program.getFullPathName());
            std::vector<char*> argv;
            for (auto& part : command)
                argv.push_back (const_cast<char*> (part.toRawUTF8()));
            argv.push_back (nullptr);
            // Its error output is kept in a file of its own: the program writes its notices there too.
            errorOutput = TestHelpers::makeTempFolder ("program-errors").getChildFile ("stderr.txt");
            const int errFd = ::open (errorOutput.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            pid = TestHelpers::spawnTied (argv.data(), envp.data(), -1, errFd);
            if (errFd >= 0)
                ::close (errFd);
        }

        /** The notices the program has written on its error output so far, one a line. */
        juce::StringArray notices() const
        {
            juce::StringArray told;
            for (const auto& line : juce::StringArray::fromLines (errorOutput.loadFileAsString()))
                if (line.startsWith ("Tindral: "))
                    told.add (line.fromFirstOccurrenceOf ("Tindral: ", false, false));
            return told;
        }

        bool hasToldSomethingWith (const juce::String& words) const
        {
            for (const auto& notice : notices())
                if (notice.contains (words))
                    return true;
            return false;
        }

        ~Program()
        {
            if (pid > 0 && ! exited)
            {
                ::kill (pid, SIGKILL);
                ::waitpid (pid, nullptr, 0);
            }
        }

        bool started() const { return pid > 0; }
        pid_t getPid() const { return pid; }
        void signal (int sig) { ::kill (pid, sig); }

        /** Waits for the program to end; its exit code, or -1 when it did not end in time. */
        int waitForExit (int timeoutMs = 15000)
        {
            for (auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;; juce::Thread::sleep (50))
            {
                if (hasEnded())
                    return exitCode;
                if (juce::Time::getMillisecondCounter() >= end)
                    return -1;
            }
        }

        bool hasEnded()
        {
            int status = 0;
            if (! exited && ::waitpid (pid, &status, WNOHANG) == pid)
            {
                exited = true;
                exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
            }
            return exited;
        }

        juce::File settingsFile() const { return home.getChildFile (".config/Quellmark/Tindral/Tindral.settings"); }

        std::unique_ptr<juce::XmlElement> settings() const { return juce::parseXML (settingsFile()); }

        /** Writes values into the settings file before the program starts. */
        void prepareSettings (std::function<void (juce::PropertiesFile&)> write) const
        {
            settingsFile().getParentDirectory().createDirectory();
            juce::PropertiesFile::Options options;
            options.storageFormat = juce::PropertiesFile::storeAsXML;
            juce::PropertiesFile file (settingsFile(), options);
            write (file);
            file.saveIfNeeded();
        }

        juce::String settingValue (const char* key) const
        {
            if (auto xml = settings())
                for (auto* value : xml->getChildIterator())
                    if (value->getStringAttribute ("name") == key)
                        return value->getFirstChildElement() != nullptr ? value->getFirstChildElement()->toString()
                                                                        : value->getStringAttribute ("val");
            return {};
        }

    private:
        juce::File home;
        juce::String name;
        juce::File readOnlyFolder;
        juce::File errorOutput;
        pid_t pid = -1;
        bool exited = false;
        int exitCode = -1;
    };

    struct ProgramRig
    {
        JackServer server { "tindral-program" };
        juce::File home = TestHelpers::makeTempFolder ("program-home");

        bool ready() const { return server.isRunning() && haveTool ("xdotool") && TestHelpers::findInBuild ("Tindral").existsAsFile(); }
    };
}

TEST (StandaloneProgram, StartsWithNoticeAndDialogAndStoresTheStateOnSigterm)
{
    ProgramRig rig;
    if (! rig.ready())
        GTEST_SKIP() << "needs jackd, xdotool and the built program";

    Program program (rig.home);
    ASSERT_TRUE (program.started());
    ASSERT_TRUE (waitFor ([&] { return findWindows (program.getPid(), "Tindral").size() == 1; })) << "the window appears";
    juce::Thread::sleep (1500); // the first watcher runs and the strip shows
    screenshot ("main-window");
    EXPECT_TRUE (waitFor ([] { return run ({ "jack_lsp" }).contains ("JUCEJack:out_1"); })) << "the JACK server is its audio device";

    const auto window = findWindows (program.getPid(), "Tindral").front();
    click (window.id, window.x + 60, window.y + 12); // the options button in the title bar
    ASSERT_TRUE (waitFor ([&] { return ! findWindows (program.getPid(), "Audio and MIDI Settings").empty(); }, 10000)) << "the settings dialog opens";
    juce::Thread::sleep (500);
    screenshot ("settings-dialog");

    // The system's quit request while the dialog is open: the dialog closes, the state is stored, the program ends.
    program.signal (SIGTERM);
    EXPECT_EQ (program.waitForExit(), 0);
    EXPECT_TRUE (program.settingValue (QM::StandalonePluginHolder::Keys::processorState).isNotEmpty());
    EXPECT_TRUE (program.settingValue (QM::StandalonePluginHolder::Keys::windowX).isNotEmpty());
}

TEST (StandaloneProgram, CloseButtonKeepsTheStateAndTheNextStartRestoresPositionAndDevice)
{
    ProgramRig rig;
    if (! rig.ready())
        GTEST_SKIP() << "needs jackd, xdotool and the built program";

    // A previous session chose JACK and left the window at (140, 120).
    const auto settingsFile = rig.home.getChildFile (".config/Quellmark/Tindral/Tindral.settings");
    settingsFile.getParentDirectory().createDirectory();
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        juce::PropertiesFile settings (settingsFile, options);
        juce::XmlElement setup ("DEVICESETUP");
        setup.setAttribute ("deviceType", "JACK");
        setup.setAttribute ("audioOutputDeviceName", "Auto-connect ON");
        setup.setAttribute ("audioInputDeviceName", "Auto-connect ON");
        settings.setValue (QM::StandalonePluginHolder::Keys::deviceState, &setup);
        settings.setValue (QM::StandalonePluginHolder::Keys::windowX, 140);
        settings.setValue (QM::StandalonePluginHolder::Keys::windowY, 120);
        settings.saveIfNeeded();
    }

    Program program (rig.home);
    ASSERT_TRUE (waitFor ([&] { return findWindows (program.getPid(), "Tindral").size() == 1; }));
    waitFor ([&] { const auto w = findWindows (program.getPid(), "Tindral"); return w.size() == 1 && w[0].x == 140 && w[0].y == 120; });
    const auto window = findWindows (program.getPid(), "Tindral").front();
    EXPECT_EQ (window.x, 140);
    EXPECT_EQ (window.y, 120);
    EXPECT_TRUE (waitFor ([] { return run ({ "jack_lsp" }).contains ("JUCEJack:out_1"); })) << "the saved JACK device is open";

    click (window.id, window.x + window.width - 20, window.y + 14); // the close button
    EXPECT_EQ (program.waitForExit(), 0);
    EXPECT_TRUE (program.settingValue (QM::StandalonePluginHolder::Keys::processorState).isNotEmpty())
        << "closing the window keeps the session";
    EXPECT_NE (program.settingValue (QM::StandalonePluginHolder::Keys::deviceState).indexOf ("JACK"), -1)
        << "the device state is saved at shutdown";
}

TEST (StandaloneProgram, ASecondInstanceStarts)
{
    ProgramRig rig;
    if (! rig.ready())
        GTEST_SKIP() << "needs jackd, xdotool and the built program";

    // The second starts while the first runs, as a musician starts it.
    Program first (rig.home), second (rig.home, false);
    ASSERT_TRUE (waitFor ([&] { return findWindows (first.getPid(), "Tindral").size() == 1; }));
    second.start();
    EXPECT_TRUE (waitFor ([&] { return findWindows (first.getPid(), "Tindral").size() == 1
                                       && findWindows (second.getPid(), "Tindral").size() == 1; }))
        << "each instance has its own window";
    first.signal (SIGTERM);
    second.signal (SIGTERM);
    EXPECT_EQ (first.waitForExit(), 0);
    EXPECT_EQ (second.waitForExit(), 0);
}

namespace
{
    /** A session as a musician leaves it: two bars, a step set, the sampler with a sample. */
    juce::String editedSession (const juce::File& sample)
    {
        Processor processor (true);
        auto& pattern = processor.model.getWorkingPattern();
        pattern.noOfBarsIdx = 1;
        pattern.steps[5].shapeValue = 2;
        pattern.steps[5].applyShapeDefaults();
        processor.setHostType (2);
        processor.sampler.getEngine().loadSample (sample);
        TestHelpers::runMessageLoop (200);
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block.toBase64Encoding();
    }

    /** What a stored session holds: bars, the set step, the sound source and its sample. */
    juce::String describeSession (const juce::String& base64)
    {
        juce::MemoryBlock block;
        if (! block.fromBase64Encoding (base64))
            return "no session";
        Processor processor (true);
        processor.setStateInformation (block.getData(), (int) block.getSize());
        TestHelpers::runMessageLoop (100);
        const auto& pattern = processor.model.getWorkingPattern();
        return "bars " + juce::String (pattern.noOfBarsIdx) + ", step 5 shape " + juce::String (pattern.steps[5].shapeValue)
               + ", source " + juce::String (processor.getHostType()) + ", sample "
               + processor.sampler.getEngine().getCurrentFile().getFileName();
    }

    void closeByButton (Program& program)
    {
        const auto window = findWindows (program.getPid(), "Tindral").front();
        click (window.id, window.x + window.width - 20, window.y + 14);
    }
}

TEST (StandaloneProgram, KeepsTheSessionAndTheWindowSizeAcrossTheCloseButtonAndSigterm)
{
    ProgramRig rig;
    if (! rig.ready())
        GTEST_SKIP() << "needs jackd, xdotool and the built program";

    const auto sample = rig.home.getChildFile ("sine.wav");
    ASSERT_TRUE (TestHelpers::writeSineWav (4800).copyFileTo (sample));
    const auto session = editedSession (sample);
    const auto expected = describeSession (session);
    ASSERT_EQ (expected, "bars 1, step 5 shape 2, source 2, sample sine.wav");

    Program program (rig.home, false);
    program.prepareSettings ([&] (juce::PropertiesFile& settings)
    {
        settings.setValue (QM::StandalonePluginHolder::Keys::processorState, session);
        settings.setValue (QM::StandalonePluginHolder::Keys::windowWidth, 1300);
        settings.setValue (QM::StandalonePluginHolder::Keys::windowHeight, 700);
    });

    struct End { const char* name; std::function<void (Program&)> quit; };
    const End ends[] = {
        { "close button", closeByButton },
        { "SIGTERM", [] (Program& p) { p.signal (SIGTERM); } },
        { "SIGINT", [] (Program& p) { p.signal (SIGINT); } },
    };

    int width = 0;
    for (const auto& end : ends)
    {
        program.start();
        ASSERT_TRUE (waitFor ([&] { return findWindows (program.getPid(), "Tindral").size() == 1; })) << end.name;
        waitFor ([&] { const auto w = findWindows (program.getPid(), "Tindral"); return w.size() == 1 && std::abs (w[0].width - 1300) <= 2; });
        const auto window = findWindows (program.getPid(), "Tindral").front();
        if (width == 0)
            width = window.width;
        EXPECT_NEAR (window.width, 1300, 2) << end.name << ": the saved size, not the default";
        EXPECT_EQ (window.width, width) << end.name;
        screenshot (juce::String ("session-before-") + end.name);

        end.quit (program);
        EXPECT_EQ (program.waitForExit(), 0) << end.name;
        EXPECT_EQ (describeSession (program.settingValue (QM::StandalonePluginHolder::Keys::processorState)), expected)
            << end.name << ": the session was restored at start and kept at the end";
        EXPECT_NEAR (program.settingValue (QM::StandalonePluginHolder::Keys::windowWidth).getIntValue(), width, 2) << end.name;
    }
}

TEST (StandaloneProgram, StartsWithAHangingSettingsFileAndEndsOnSigtermWithItsSettingsWritten)
{
    ProgramRig rig;
    if (! rig.ready())
        GTEST_SKIP() << "needs jackd, xdotool and the built program";

    Program program (rig.home, false);
    program.settingsFile().getParentDirectory().createDirectory();
    const juce::String hanging ("<?xml version=\"1.0\"?><PROPERTIES><a><?x c ?>d</a></PROPERTIES>");
    ASSERT_TRUE (program.settingsFile().replaceWithText (hanging));

    program.start();
    EXPECT_TRUE (waitFor ([&] { return findWindows (program.getPid(), "Tindral").size() == 1; },
                          (int) (10000 * TestHelpers::sanitizerSlowdown)))
        << "the window shows within 10 s (longer under the sanitizer)";
    juce::Thread::sleep (500);
    screenshot ("after-hanging-settings");

    program.signal (SIGTERM);
    EXPECT_EQ (program.waitForExit (5000), 0) << "ends within 5 s of SIGTERM";
    EXPECT_TRUE (program.settingValue (QM::StandalonePluginHolder::Keys::windowX).isNotEmpty()) << "its settings written";
    EXPECT_EQ (program.settingsFile().getSiblingFile ("Tindral.settings.refused").loadFileAsString(), hanging)
        << "the refused file is kept for the user";
}

TEST (StandaloneProgram, QuitSignalsDuringShutdownDoNotLoseTheSettings)
{
    ProgramRig rig;
    if (! rig.ready())
        GTEST_SKIP() << "needs jackd, xdotool and the built program";

    Program program (rig.home);
    ASSERT_TRUE (waitFor ([&] { return findWindows (program.getPid(), "Tindral").size() == 1; }));
    juce::Thread::sleep (500);

    // Ctrl-C, and again and again while the program ends.
    int exitCode = -1;
    for (int i = 0; i < 400 && exitCode < 0; ++i)
    {
        program.signal (SIGINT);
        exitCode = program.waitForExit (5);
    }
    EXPECT_GE (exitCode, 0) << "the program ended";
    EXPECT_TRUE (program.settingValue (QM::StandalonePluginHolder::Keys::processorState).isNotEmpty()) << "exit " << exitCode;
    EXPECT_TRUE (program.settingValue (QM::StandalonePluginHolder::Keys::windowX).isNotEmpty()) << "exit " << exitCode;
}

TEST (StandaloneProgram, WithoutAnXDisplayItSaysSoAndFails)
{
    const auto program = TestHelpers::findInBuild ("Tindral");
    if (! program.existsAsFile())
        GTEST_SKIP() << "needs the built program";

    const TestHelpers::DisplayWithoutServer nowhere;
    ASSERT_TRUE (nowhere.name.isNotEmpty());
    for (auto display : { juce::String(), nowhere.name })
    {
        const juce::String saved (getenv ("DISPLAY"));
        setenv ("DISPLAY", display.toRawUTF8(), 1);
        juce::ChildProcess child;
        const auto started = child.start (juce::StringArray { program.getFullPathName() },
                                          juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);
        setenv ("DISPLAY", saved.toRawUTF8(), 1);
        ASSERT_TRUE (started);

        const auto output = child.readAllProcessOutput();
        ASSERT_TRUE (child.waitForProcessToFinish (5000));
        EXPECT_NE (child.getExitCode(), 0u) << display;
        EXPECT_TRUE (output.startsWith ("no X display: ")) << output;
        EXPECT_EQ (juce::StringArray::fromLines (output.trim()).size(), 1) << output;
    }
}

//==============================================================================
// The window's size by hand: its smallest size and a resize drag past the screen's edge,
// read from screenshots of the X server.
namespace
{
    juce::Image grabScreen (const juce::String& name)
    {
        const auto file = screenshotFolder().getChildFile (name + ".png");
        file.deleteFile();
        run ({ "import", "-window", "root", file.getFullPathName() });
        return juce::ImageFileFormat::loadFrom (file);
    }

    /** The window once two reads in a row agree (the program has handled the last move). */
    Window settledWindow (pid_t pid)
    {
        Window last;
        for (int i = 0; i < 50; ++i)
        {
            const auto windows = findWindows (pid, "Tindral");
            if (windows.size() == 1)
            {
                const auto& w = windows.front();
                if (w.width == last.width && w.height == last.height && w.x == last.x && w.y == last.y)
                    return w;
                last = w;
            }
            juce::Thread::sleep (100);
        }
        return last;
    }

}

TEST (StandaloneProgram, AtItsSmallestSizeTheWindowShowsTheWholeEditor)
{
    ProgramRig rig;
    if (! rig.ready())
        GTEST_SKIP() << "needs jackd, xdotool and the built program";

    Program program (rig.home, false);
    program.prepareSettings ([] (juce::PropertiesFile& settings)
    {
        settings.setValue (QM::StandalonePluginHolder::Keys::windowX, 300);
        settings.setValue (QM::StandalonePluginHolder::Keys::windowY, 200);
    });
    program.start();
    ASSERT_TRUE (waitFor ([&] { return findWindows (program.getPid(), "Tindral").size() == 1; }));
    juce::Thread::sleep (1500); // the strip shows: no MIDI input on this machine
    const auto start = settledWindow (program.getPid());
    screenshot ("smallest-before");

    // The window's own resize corner, dragged far up and left.
    run ({ "xdotool", "windowraise", start.id });
    run ({ "xdotool", "mousemove", juce::String (start.x + start.width - 2), juce::String (start.y + start.height - 2), "mousedown", "1" });
    for (int step = 1; step <= 10; ++step)
        run ({ "xdotool", "mousemove", juce::String (start.x + start.width - 2 - step * 60), juce::String (start.y + start.height - 2 - step * 30) });
    run ({ "xdotool", "mouseup", "1" });
    const auto smallest = settledWindow (program.getPid());
    const auto screen = grabScreen ("smallest-with-notice");
    ASSERT_TRUE (screen.isValid());
    EXPECT_LT (smallest.width, start.width) << "the window shrank";

    // The editor keeps its shape: the help bar is a tenth of its height.
    EXPECT_GE (WindowPixels::helpBarRowsAtTheBottom (screen, { smallest.x, smallest.y, smallest.width, smallest.height }),
               juce::roundToInt (WindowPixels::helpBarRowsFor (smallest.width - 8) * 0.5))
        << "the help bar at the bottom of a " << smallest.width << " x " << smallest.height << " window";

    program.signal (SIGTERM);
    EXPECT_EQ (program.waitForExit(), 0);
}

TEST (StandaloneProgram, AResizeDragPastTheScreensEdgeStopsTheWindowAtTheEdge)
{
    ProgramRig rig;
    if (! rig.ready())
        GTEST_SKIP() << "needs jackd, xdotool and the built program";
    const auto screenSize = juce::StringArray::fromTokens (run ({ "xdotool", "getdisplaygeometry" }).trim(), " ", "");
    const int screenWidth = screenSize[0].getIntValue(), screenHeight = screenSize[1].getIntValue();
    ASSERT_GT (screenWidth, 1300);

    // Grabbed at the window's resize border or at the editor's corner mark (inside it), and
    // dragged right or down in steps of 8 pixels until the pointer stops at the screen's edge.
    struct Case { const char* name; int grabInset; juce::Point<int> step; };
    const Case cases[] = {
        { "border-right", 2, { 8, 0 } },
        { "mark-right", 10, { 8, 0 } },
        { "mark-down", 10, { 0, 8 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const bool right = c.step.x > 0;
        Program program (rig.home, false);
        program.prepareSettings ([&] (juce::PropertiesFile& settings)
        {
            settings.setValue (QM::StandalonePluginHolder::Keys::windowX, right ? screenWidth - 1170 - 40 : 100);
            settings.setValue (QM::StandalonePluginHolder::Keys::windowY, right ? 100 : screenHeight - 577 - 40);
            settings.setValue (QM::StandalonePluginHolder::Keys::windowWidth, 1170);
            settings.setValue (QM::StandalonePluginHolder::Keys::windowHeight, 577);
        });
        program.start();
        ASSERT_TRUE (waitFor ([&] { return findWindows (program.getPid(), "Tindral").size() == 1; }));
        juce::Thread::sleep (1500);
        const auto start = settledWindow (program.getPid());
        screenshot (juce::String ("drag-before-") + c.name);

        juce::Point<int> pointer (start.x + start.width - c.grabInset, start.y + start.height - c.grabInset);
        const auto grab = pointer;
        run ({ "xdotool", "windowraise", start.id });
        run ({ "xdotool", "mousemove", juce::String (pointer.x), juce::String (pointer.y), "mousedown", "1" });
        for (int i = 0; i < 12; ++i)
        {
            pointer = { juce::jmin (screenWidth - 1, pointer.x + c.step.x), juce::jmin (screenHeight - 1, pointer.y + c.step.y) };
            run ({ "xdotool", "mousemove", juce::String (pointer.x), juce::String (pointer.y) });
            // Where the corner would be if it followed the pointer, kept on the screen.
            const auto wantedRight = juce::jmin (screenWidth, start.x + start.width + pointer.x - grab.x);
            const auto wantedBottom = juce::jmin (screenHeight, start.y + start.height + pointer.y - grab.y);
            // A busy program takes its time over each move: a window that keeps still for a
            // moment may not have seen the last one yet.
            Window now;
            waitFor ([&]
            {
                now = settledWindow (program.getPid());
                return std::abs (right ? now.x + now.width - wantedRight : now.y + now.height - wantedBottom) <= 8;
            }, 20000);
            if (right)
                EXPECT_NEAR (now.x + now.width, wantedRight, 8) << "pointer at " << pointer.toString() << ", window " << now.width << " x " << now.height;
            else
                EXPECT_NEAR (now.y + now.height, wantedBottom, 8) << "pointer at " << pointer.toString() << ", window " << now.width << " x " << now.height;
            EXPECT_LE (now.x + now.width, screenWidth);
            EXPECT_LE (now.y + now.height, screenHeight);
        }
        screenshot (juce::String ("drag-at-edge-") + c.name);
        run ({ "xdotool", "mouseup", "1" });

        program.signal (SIGTERM);
        EXPECT_EQ (program.waitForExit(), 0);
    }
}

namespace
{
    /** A window manager (openbox) on the display named by DISPLAY while it lives. */
    struct WindowManager
    {
        WindowManager()
        {
            if (! haveTool ("openbox") || ! process.start (juce::StringArray { "openbox", "--sm-disable" }, 0))
                return;
            running = waitFor ([] { return run ({ "xprop", "-root", "_NET_SUPPORTING_WM_CHECK" }).contains ("window id"); }, 20000);
        }
        ~WindowManager()
        {
            process.kill();
            process.waitForProcessToFinish (5000);
        }
        juce::ChildProcess process;
        bool running = false;
    };

    /** A window's place on the screen with the frame a window manager put around it (the
        framework's window itself when there is none). */
    juce::Rectangle<int> framedBounds (const juce::String& windowId)
    {
        int x = 0, y = 0, width = 0, height = 0;
        for (auto& line : juce::StringArray::fromLines (run ({ "xwininfo", "-id", windowId })))
        {
            const auto value = line.fromLastOccurrenceOf (":", false, false).trim().getIntValue();
            if (line.contains ("Absolute upper-left X")) x = value;
            if (line.contains ("Absolute upper-left Y")) y = value;
            if (line.trim().startsWith ("Width:")) width = value;
            if (line.trim().startsWith ("Height:")) height = value;
        }
        // left, right, top, bottom
        const auto extents = juce::StringArray::fromTokens (run ({ "xprop", "-id", windowId, "_NET_FRAME_EXTENTS" })
                                                                .fromFirstOccurrenceOf ("=", false, false), ",", "");
        const juce::BorderSize<int> frame (extents.size() == 4 ? extents[2].getIntValue() : 0, extents.size() == 4 ? extents[0].getIntValue() : 0,
                                           extents.size() == 4 ? extents[3].getIntValue() : 0, extents.size() == 4 ? extents[1].getIntValue() : 0);
        return frame.addedTo (juce::Rectangle<int> (x, y, width, height));
    }
}

// The settings dialog opened from the window in the screen's bottom-right corner lies on the
// screen whole, with the frame and title bar a window manager gives it, once its rows have
// filled in: on the tests' display, and on a display of its own with a window manager.
TEST (StandaloneProgram, TheSettingsDialogOpenedNearTheScreensCornerLiesOnTheScreen)
{
    ProgramRig rig;
    if (! rig.ready() || ! haveTool ("xwininfo") || ! haveTool ("xprop"))
        GTEST_SKIP() << "needs jackd, xdotool, xwininfo, xprop and the built program";

    for (const bool withWindowManager : { false, true })
    {
        SCOPED_TRACE (withWindowManager ? "with a window manager" : "without a window manager");
        std::unique_ptr<XServer> ownServer;
        std::unique_ptr<XServer::ScopedDisplay> ownDisplay;
        std::unique_ptr<WindowManager> manager;
        if (withWindowManager)
        {
            ownServer = std::make_unique<XServer>();
            ASSERT_TRUE (ownServer->isRunning());
            ownDisplay = std::make_unique<XServer::ScopedDisplay> (*ownServer);
            manager = std::make_unique<WindowManager>();
            if (! manager->running)
                GTEST_SKIP() << "needs openbox";
        }
        const auto screenSize = juce::StringArray::fromTokens (run ({ "xdotool", "getdisplaygeometry" }).trim(), " ", "");
        const juce::Rectangle<int> screen (screenSize[0].getIntValue(), screenSize[1].getIntValue());
        ASSERT_GT (screen.getHeight(), 600);

        Program program (rig.home, false);
        program.prepareSettings ([&] (juce::PropertiesFile& settings)
        {
            juce::XmlElement setup ("DEVICESETUP");
            setup.setAttribute ("deviceType", "JACK");
            setup.setAttribute ("audioOutputDeviceName", "Auto-connect ON");
            setup.setAttribute ("audioInputDeviceName", "Auto-connect ON");
            settings.setValue (QM::StandalonePluginHolder::Keys::deviceState, &setup);
            // The window keeps to its smallest size and to the screen: the bottom-right corner.
            settings.setValue (QM::StandalonePluginHolder::Keys::windowX, screen.getWidth());
            settings.setValue (QM::StandalonePluginHolder::Keys::windowY, screen.getHeight());
            settings.setValue (QM::StandalonePluginHolder::Keys::windowWidth, 10);
            settings.setValue (QM::StandalonePluginHolder::Keys::windowHeight, 10);
        });
        program.start();
        ASSERT_TRUE (waitFor ([&] { return findWindows (program.getPid(), "Tindral").size() == 1; }));
        EXPECT_TRUE (waitFor ([] { return run ({ "jack_lsp" }).contains ("JUCEJack:out_1"); })) << "the JACK server is its audio device";
        juce::Thread::sleep (1000);
        const auto window = settledWindow (program.getPid());
        const auto main = framedBounds (window.id);

        click (window.id, main.getX() + 60, main.getY() + 12); // the options button in the window's own title bar
        juce::String dialogId;
        ASSERT_TRUE (waitFor ([&]
        {
            dialogId = run ({ "xdotool", "search", "--name", "^Audio and MIDI Settings$" }).trim().upToFirstOccurrenceOf ("\n", false, false);
            return dialogId.isNotEmpty();
        }, 20000)) << "the settings dialog opens";
        // Its rows fill in as the device's details come, and a window manager frames it: the
        // place it settles in counts.
        juce::Rectangle<int> dialog, last;
        waitFor ([&]
        {
            last = dialog;
            dialog = framedBounds (dialogId);
            juce::Thread::sleep (300);
            return dialog.getHeight() > 300 && dialog == last;
        }, 20000);
        screenshot (juce::String ("settings-dialog-in-the-corner") + (withWindowManager ? "-framed" : ""));

        EXPECT_GT (dialog.getHeight(), 300) << "the dialog shows the device's rows";
        EXPECT_TRUE (screen.contains (dialog)) << "the dialog lies at " << dialog.toString() << " on a screen of " << screen.toString();

        program.signal (SIGTERM);
        EXPECT_EQ (program.waitForExit(), 0);
    }
}

namespace
{
    /** The steps set in a stored session ("0 1"), "none" when no step is, or "no session". */
    juce::String stepsSetIn (const juce::String& base64)
    {
        juce::MemoryBlock block;
        if (base64.isEmpty() || ! block.fromBase64Encoding (base64))
            return "no session";
        Processor processor (true);
        if (! processor.restoreState (block.getData(), (int) block.getSize()))
            return "no session";
        juce::StringArray set;
        const auto& pattern = processor.model.getWorkingPattern();
        for (size_t i = 0; i < pattern.steps.size(); ++i)
            if (pattern.steps[i].shapeValue != 0)
                set.add (juce::String ((int) i));
        return set.isEmpty() ? "none" : set.joinIntoString (" ");
    }

    /** The pixels of a part of the screen, to see when a click has been drawn. */
    juce::MemoryBlock screenPart (int x, int y, int width, int height)
    {
        const auto file = juce::File::createTempFile (".png");
        run ({ "import", "-window", "root", "-crop", juce::String (width) + "x" + juce::String (height) + "+" + juce::String (x) + "+" + juce::String (y),
               file.getFullPathName() });
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        file.deleteFile();
        return bytes;
    }

    // The first bar's step cells and the scan offer's "Not now" in the window at its first size,
    // from its left and bottom edges (the notice strip above the editor may show or not).
    constexpr int stepCellLeft = 57, stepCellPitch = 99, stepCellFromBottom = 345;
    constexpr int notNowLeft = 553, notNowFromBottom = 162;

    juce::Point<int> stepCell (const Window& window, int index)
    {
        return { window.x + stepCellLeft + index * stepCellPitch, window.y + window.height - stepCellFromBottom };
    }

    /** A first start offers a scan for instruments in a dialog inside the editor. */
    void declineScanOffer (const Window& window)
    {
        click (window.id, window.x + notNowLeft, window.y + window.height - notNowFromBottom);
    }

    /** Clicks an empty step cell, which sets the step, and waits until the program has drawn it:
        from then on the edit is in the program's session. */
    bool setStepInTheGui (const Window& window, int index)
    {
        const auto cell = stepCell (window, index);
        const auto before = screenPart (cell.x - 6, cell.y - 6, 12, 12);
        click (window.id, cell.x, cell.y);
        return waitFor ([&] { return screenPart (cell.x - 6, cell.y - 6, 12, 12) != before; }, 10000);
    }
}

// Logging out ends the program with SIGHUP, or takes its X server away: the session as the
// musician left it is in the settings file, and while the program runs an edit reaches the
// file a few seconds later without any quit.
TEST (StandaloneProgram, AnEditReachesTheFileWhileItRunsAndSurvivesSighupAndTheLossOfTheXServer)
{
    ProgramRig rig;
    if (! rig.ready() || ! haveTool ("import"))
        GTEST_SKIP() << "needs jackd, xdotool, ImageMagick and the built program";

    struct End { const char* name; std::function<void (Program&, XServer&)> end; int exitCode; };
    const End ends[] = {
        { "SIGHUP", [] (Program& p, XServer&) { p.signal (SIGHUP); }, 0 },
        { "the X server going away", [] (Program&, XServer& x) { x.stop(); }, 1 },
    };

    for (const auto& end : ends)
    {
        XServer xserver;
        ASSERT_TRUE (xserver.isRunning()) << end.name;
        const XServer::ScopedDisplay display (xserver);

        Program program (TestHelpers::makeTempFolder ("program-home"));
        ASSERT_TRUE (waitFor ([&] { return findWindows (program.getPid(), "Tindral").size() == 1; })) << end.name;
        juce::Thread::sleep (1000);
        const auto window = findWindows (program.getPid(), "Tindral").front();
        const auto stored = [&] { return stepsSetIn (program.settingValue (QM::StandalonePluginHolder::Keys::processorState)); };
        declineScanOffer (window);

        // The first pattern has steps 0 to 3; 4 and 5 are empty cells of the first row.
        ASSERT_TRUE (setStepInTheGui (window, 4)) << end.name << ": the click sets a step";
        EXPECT_TRUE (waitFor ([&] { return stored() == "0 1 2 3 4"; }, 20000))
            << end.name << ": the edit reaches the file without a quit: " << stored();

        // Read at once: the program writes an edit to the file a few seconds after it.
        ASSERT_TRUE (setStepInTheGui (window, 5)) << end.name;
        EXPECT_NE (stored(), "0 1 2 3 4 5") << end.name << ": the last edit is not written yet";
        screenshot (juce::String ("edited-before-") + end.name);
        end.end (program, xserver);
        EXPECT_EQ (program.waitForExit(), end.exitCode) << end.name;
        EXPECT_EQ (stored(), "0 1 2 3 4 5") << end.name << ": the last edit is kept";
        EXPECT_TRUE (program.settingValue (QM::StandalonePluginHolder::Keys::windowWidth).isNotEmpty()) << end.name;
    }
}

// One click a second for as long as it takes: the settings file is written a few seconds after
// the first edit however often the session changes after it, so a kill loses only those seconds.
TEST (StandaloneProgram, EditedOnceASecondAndKilledItComesBackWithItsFirstEdit)
{
    ProgramRig rig;
    if (! rig.ready() || ! haveTool ("import"))
        GTEST_SKIP() << "needs jackd, xdotool, ImageMagick and the built program";

    Program program (rig.home);
    ASSERT_TRUE (waitFor ([&] { return findWindows (program.getPid(), "Tindral").size() == 1; }));
    juce::Thread::sleep (1000);
    const auto window = findWindows (program.getPid(), "Tindral").front();
    const auto stored = [&] { return stepsSetIn (program.settingValue (QM::StandalonePluginHolder::Keys::processorState)); };
    declineScanOffer (window);

    // The first edit; then step 5 set (left button) and cleared (right button) again and again,
    // a click a second, each click a change of the session, until the file holds the first edit.
    ASSERT_TRUE (setStepInTheGui (window, 4));
    const auto cell = stepCell (window, 5);
    int edits = 0;
    for (; edits < 60 && ! stored().startsWith ("0 1 2 3 4"); ++edits)
    {
        click (window.id, cell.x, cell.y, edits % 2 == 0 ? 1 : 3);
        juce::Thread::sleep (1000); // a musician's pace, not a wait for the program
    }
    EXPECT_TRUE (stored().startsWith ("0 1 2 3 4")) << "the first edit reaches the file while edits go on, after "
                                                    << edits << " more: " << stored();
    screenshot ("edited-once-a-second");

    program.signal (SIGKILL);
    EXPECT_EQ (program.waitForExit(), 128 + SIGKILL);

    program.start();
    ASSERT_TRUE (waitFor ([&] { return findWindows (program.getPid(), "Tindral").size() == 1; }));
    program.signal (SIGTERM);
    EXPECT_EQ (program.waitForExit(), 0);
    EXPECT_TRUE (stored().startsWith ("0 1 2 3 4")) << "the next start comes back with the first edit: " << stored();
}

// Several copies may run on one account; only the first keeps its work, and a further one never
// writes over it, whichever ends last.
TEST (StandaloneProgram, ASecondCopyKeepsNothingOfItsOwnAndTheFirstCopysWorkIsKept)
{
    ProgramRig rig;
    if (! rig.ready() || ! haveTool ("import"))
        GTEST_SKIP() << "needs jackd, xdotool, ImageMagick and the built program";

    Program first (rig.home);
    ASSERT_TRUE (waitFor ([&] { return findWindows (first.getPid(), "Tindral").size() == 1; }));
    Program second (rig.home);
    ASSERT_TRUE (waitFor ([&] { return findWindows (second.getPid(), "Tindral").size() == 1; }));
    juce::Thread::sleep (1000);
    screenshot ("second-copy");

    const auto stored = [&] { return stepsSetIn (first.settingValue (QM::StandalonePluginHolder::Keys::processorState)); };
    const auto window = findWindows (first.getPid(), "Tindral").front();
    declineScanOffer (window);
    ASSERT_TRUE (setStepInTheGui (window, 4));
    ASSERT_TRUE (waitFor ([&] { return stored() == "0 1 2 3 4"; })) << "the first copy's edit reaches the file: " << stored();

    first.signal (SIGTERM);
    EXPECT_EQ (first.waitForExit(), 0);
    const auto kept = first.settingsFile().loadFileAsString();
    second.signal (SIGTERM);
    EXPECT_EQ (second.waitForExit(), 0);
    EXPECT_TRUE (first.settingsFile().loadFileAsString() == kept) << "the second copy, ending last, wrote nothing";
    EXPECT_EQ (stored(), "0 1 2 3 4");
}

// The config folder renamed while the first copy runs: its next write locks the folder it makes
// at the old path, so a copy started afterwards is a second copy, whose edits are never written.
TEST (StandaloneProgram, AConfigFolderRenamedWhileItRunsStillHasOneWriter)
{
    ProgramRig rig;
    if (! rig.ready() || ! haveTool ("import"))
        GTEST_SKIP() << "needs jackd, xdotool, ImageMagick and the built program";

    Program first (rig.home);
    ASSERT_TRUE (waitFor ([&] { return findWindows (first.getPid(), "Tindral").size() == 1; }));
    juce::Thread::sleep (1000);
    const auto stored = [&] { return stepsSetIn (first.settingValue (QM::StandalonePluginHolder::Keys::processorState)); };
    const auto firstWindow = findWindows (first.getPid(), "Tindral").front();
    declineScanOffer (firstWindow);

    const auto folder = first.settingsFile().getParentDirectory();
    ASSERT_TRUE (folder.moveFileTo (folder.getSiblingFile ("Tindral-renamed")));
    ASSERT_TRUE (setStepInTheGui (firstWindow, 4));
    ASSERT_TRUE (waitFor ([&] { return stored() == "0 1 2 3 4"; })) << "the first copy writes at the old path: " << stored();

    Program second (rig.home);
    ASSERT_TRUE (waitFor ([&] { return findWindows (second.getPid(), "Tindral").size() == 1; }));
    juce::Thread::sleep (1000);
    screenshot ("second-copy-after-rename");
    const auto secondWindow = findWindows (second.getPid(), "Tindral").front();
    ASSERT_TRUE (setStepInTheGui (secondWindow, 5));

    first.signal (SIGTERM);
    EXPECT_EQ (first.waitForExit(), 0);
    second.signal (SIGTERM);
    EXPECT_EQ (second.waitForExit(), 0);
    EXPECT_EQ (stored(), "0 1 2 3 4") << "the second copy, ending last, wrote nothing";
}

namespace
{
    // The settings button in the top bar and the theme choices on the settings page, from the
    // window's left and bottom edges, as the step cells above.
    constexpr int settingsButtonLeft = 870, settingsButtonFromBottom = 407;
    constexpr int themeChoiceLeft = 915, blueThemeFromBottom = 326, amberThemeFromBottom = 270;

    juce::Point<int> fromBottomLeft (const Window& window, int left, int fromBottom)
    {
        return { window.x + left, window.y + window.height - fromBottom };
    }

    juce::MemoryBlock screenPart (juce::Rectangle<int> area) { return screenPart (area.getX(), area.getY(), area.getWidth(), area.getHeight()); }

    /** Clicks a point of the window and waits until the program has drawn the click's effect in
        the watched part of the screen. What the pointer's hover draws there settles first. */
    bool clickAndSeeItDrawn (const Window& window, juce::Point<int> target, juce::Rectangle<int> watched)
    {
        run ({ "xdotool", "windowraise", window.id });
        run ({ "xdotool", "mousemove", juce::String (target.x), juce::String (target.y) });
        auto before = screenPart (watched);
        waitFor ([&]
        {
            const auto now = screenPart (watched);
            const bool settled = now == before;
            before = now;
            return settled;
        }, 20000);
        run ({ "xdotool", "click", "1" });
        return waitFor ([&] { return screenPart (watched) != before; }, 20000);
    }

    /** The help bar's strip at the bottom of the window, which a new theme draws in its colours. */
    juce::Rectangle<int> helpBarPart (const Window& window) { return { window.x + 300, window.y + window.height - 30, 40, 10 }; }

    /** The middle of the window, where the settings page opens. */
    juce::Rectangle<int> middlePart (const Window& window) { return { window.x + 100, window.y + window.height - 300, 200, 60 }; }

    /** Around the scan question's "Not now": the question goes when it is answered. */
    juce::Rectangle<int> notNowPart (const Window& window)
    {
        return juce::Rectangle<int> (60, 24).withCentre (fromBottomLeft (window, notNowLeft, notNowFromBottom));
    }

    /** The scan question shows: its "Not now" button is bluer than the empty step cells behind it. */
    bool scanQuestionShown (const Window& window)
    {
        const auto point = fromBottomLeft (window, notNowLeft - 25, notNowFromBottom);
        const auto bytes = screenPart (point.x, point.y, 1, 1);
        const auto image = juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
        if (! image.isValid())
            return false;
        const auto colour = image.getPixelAt (0, 0);
        return colour.getBlue() - colour.getRed() > 40;
    }

    /** Answers the scan question "Not now" once it shows and waits until it has gone. */
    bool answerNotNow (const Window& window)
    {
        run ({ "xdotool", "windowraise", window.id });
        return waitFor ([&] { return scanQuestionShown (window); }, 60000)
            && clickAndSeeItDrawn (window, fromBottomLeft (window, notNowLeft, notNowFromBottom), notNowPart (window));
    }

    /** Opens the settings page and chooses a theme there; waits until the editor shows it. */
    bool chooseTheme (const Window& window, int themeFromBottom)
    {
        return clickAndSeeItDrawn (window, fromBottomLeft (window, settingsButtonLeft, settingsButtonFromBottom), middlePart (window))
            && clickAndSeeItDrawn (window, fromBottomLeft (window, themeChoiceLeft, themeFromBottom), helpBarPart (window));
    }

    /** Every file of a folder but one, by name, with its bytes. */
    std::map<juce::String, juce::String> filesOf (const juce::File& folder, const juce::String& except)
    {
        std::map<juce::String, juce::String> files;
        for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
            if (file.getFileName() != except)
            {
                juce::MemoryBlock bytes;
                file.loadFileAsData (bytes);
                files[file.getFileName()] = bytes.toBase64Encoding();
            }
        return files;
    }
}

// A second copy says it keeps nothing, and it writes none of the program's files: its theme and
// its answer to the scan question stay its own, while the first copy goes on writing them.
TEST (StandaloneProgram, ASecondCopyWritesNoneOfTheProgramsFilesAndTheFirstKeepsWritingThem)
{
    ProgramRig rig;
    if (! rig.ready() || ! haveTool ("import"))
        GTEST_SKIP() << "needs jackd, xdotool, ImageMagick and the built program";

    Program first (rig.home);
    const auto folder = first.settingsFile().getParentDirectory();
    const auto preferences = folder.getChildFile ("Preferences");
    const auto declined = folder.getChildFile ("Scan Declined.txt");
    const auto stored = [&] { return stepsSetIn (first.settingValue (QM::StandalonePluginHolder::Keys::processorState)); };
    ASSERT_TRUE (waitFor ([&] { return findWindows (first.getPid(), "Tindral").size() == 1; }));
    ASSERT_TRUE (waitFor ([&] { return preferences.existsAsFile() && stored() == "0 1 2 3"; })) << "the first copy's files are there";
    const auto before = filesOf (folder, first.settingsFile().getFileName());
    ASSERT_FALSE (declined.exists());

    Program second (rig.home);
    ASSERT_TRUE (waitFor ([&] { return findWindows (second.getPid(), "Tindral").size() == 1; }));
    ASSERT_TRUE (waitFor ([&] { return second.hasToldSomethingWith ("Another Tindral is running"); })) << second.notices().joinIntoString ("\n");
    const auto secondWindow = windowOf (second.getPid());
    ASSERT_TRUE (secondWindow) << "the second copy's window";
    ASSERT_TRUE (answerNotNow (*secondWindow)) << "the second copy's scan question is answered";
    ASSERT_TRUE (chooseTheme (*secondWindow, amberThemeFromBottom)) << "the second copy shows the theme chosen";
    screenshot ("second-copy-chose-a-theme");
    EXPECT_FALSE (declined.exists()) << "the second copy's answer is not written";
    EXPECT_TRUE (filesOf (folder, first.settingsFile().getFileName()) == before)
        << "the preferences are as the first copy left them, byte for byte, and no other file changed";

    second.signal (SIGTERM);
    EXPECT_EQ (second.waitForExit(), 0);
    EXPECT_TRUE (filesOf (folder, first.settingsFile().getFileName()) == before) << "nor at its end";

    // The first copy goes on keeping its own.
    const auto firstWindow = windowOf (first.getPid());
    ASSERT_TRUE (firstWindow) << "the first copy's window";
    ASSERT_TRUE (answerNotNow (*firstWindow));
    EXPECT_TRUE (waitFor ([&] { return declined.existsAsFile(); }, 20000)) << "the first copy's answer is written";
    ASSERT_TRUE (chooseTheme (*firstWindow, blueThemeFromBottom));
    EXPECT_TRUE (waitFor ([&] { return preferences.loadFileAsString().contains ("theme:1"); }, 20000))
        << "the first copy's theme is written: " << preferences.loadFileAsString();
    first.signal (SIGTERM);
    EXPECT_EQ (first.waitForExit(), 0);
}

// The config folder moved while the first copy runs, and a copy started before it writes again:
// that one keeps the folder at the old path. The first says it keeps its work in memory until
// then, and once the other has ended it takes the folder and writes its session there.
TEST (StandaloneProgram, AfterItsFolderWasMovedAndTakenTheFirstCopyKeepsItsEditsUntilTheFolderIsFree)
{
    ProgramRig rig;
    if (! rig.ready() || ! haveTool ("import"))
        GTEST_SKIP() << "needs jackd, xdotool, ImageMagick and the built program";

    Program first (rig.home);
    const auto stored = [&] { return stepsSetIn (first.settingValue (QM::StandalonePluginHolder::Keys::processorState)); };
    ASSERT_TRUE (waitFor ([&] { return findWindows (first.getPid(), "Tindral").size() == 1; }));
    ASSERT_TRUE (waitFor ([&] { return stored() == "0 1 2 3"; })) << "the first copy's session is in its file";
    const auto firstWindow = windowOf (first.getPid());
    ASSERT_TRUE (firstWindow) << "the first copy's window";
    ASSERT_TRUE (answerNotNow (*firstWindow));

    const auto folder = first.settingsFile().getParentDirectory();
    ASSERT_TRUE (folder.moveFileTo (folder.getSiblingFile ("Tindral-moved")));
    Program second (rig.home);
    ASSERT_TRUE (waitFor ([&] { return findWindows (second.getPid(), "Tindral").size() == 1; }));
    ASSERT_TRUE (waitFor ([&] { return stored() == "0 1 2 3"; })) << "the copy started after the move keeps its session at the old path";

    ASSERT_TRUE (setStepInTheGui (*firstWindow, 4));
    ASSERT_TRUE (waitFor ([&] { return first.hasToldSomethingWith ("moved or renamed"); }, 60000))
        << "the first copy tells that the folder is another copy's now";
    const auto told = first.notices();
    EXPECT_TRUE (told.joinIntoString ("\n").contains ("in memory")) << "and that it keeps its work in memory: " << told.joinIntoString ("\n");
    ASSERT_TRUE (setStepInTheGui (*firstWindow, 5));
    screenshot ("first-copy-keeps-its-work-in-memory");
    EXPECT_EQ (stored(), "0 1 2 3") << "the other copy's file is its own while it runs";

    second.signal (SIGTERM);
    EXPECT_EQ (second.waitForExit(), 0);
    EXPECT_TRUE (waitFor ([&] { return stored() == "0 1 2 3 4 5"; }, 60000))
        << "once the folder is free the first copy takes it and writes its session: " << stored();
    ASSERT_TRUE (setStepInTheGui (*firstWindow, 6));
    EXPECT_TRUE (waitFor ([&] { return stored() == "0 1 2 3 4 5 6"; }, 60000)) << "and goes on writing there: " << stored();

    first.signal (SIGTERM);
    EXPECT_EQ (first.waitForExit(), 0);
    EXPECT_EQ (stored(), "0 1 2 3 4 5 6");
}

// Two copies run, the settings folder is moved away, both are edited and end. The copy whose work
// is kept writes into the new folder at the path, besides its session, what the next start needs
// from the moved one (the install and scanner locations, the scanner's settings and blacklist, the
// scan question's answer) and its own theme, whether another copy ran beside it all along or took
// the new folder first. A temporary file of a killed settings write is gone at the start.
TEST (StandaloneProgram, AfterItsFolderWasMovedTheCopyWhoseWorkIsKeptWritesBackWhatTheNextStartNeeds)
{
    struct Case { const char* name; bool otherStartsAfterTheMove; };
    for (const auto c : { Case { "a second copy runs beside it", false },
                          Case { "a copy started after the move takes the new folder first", true } })
    {
        SCOPED_TRACE (c.name);
        ProgramRig rig;
        if (! rig.ready() || ! haveTool ("import"))
            GTEST_SKIP() << "needs jackd, xdotool, ImageMagick and the built program";

        const auto folder = rig.home.getChildFile (".config/Quellmark/Tindral");
        ASSERT_TRUE (folder.createDirectory());
        const std::map<juce::String, juce::String> installed {
            { "InstallLocation", rig.home.getChildFile ("content").getFullPathName() + "\n" },
            { "ScannerLocation", rig.home.getChildFile ("scanner").getFullPathName() + "\n" },
            { "Plugin Scanner.settings", "<?xml version=\"1.0\"?>\n<PROPERTIES>\n  <VALUE name=\"mainWindowPos\" val=\"10 10 600 400\"/>\n</PROPERTIES>\n" },
            { "BlackListedPlugins.txt", "" },
        };
        for (const auto& [name, content] : installed)
            ASSERT_TRUE (folder.getChildFile (name).replaceWithText (content, false, false, "\n")) << name;
        const auto leftover = folder.getChildFile ("Tindral_temp5c0ffee.settings");
        ASSERT_TRUE (leftover.replaceWithText ("a killed write"));

        Program first (rig.home);
        const auto stored = [&] { return stepsSetIn (first.settingValue (QM::StandalonePluginHolder::Keys::processorState)); };
        EXPECT_TRUE (waitFor ([&] { return ! leftover.exists(); })) << "the killed write's temporary file is removed";
        // Once its session is written, the window shows what it shows at start (its notice strip).
        ASSERT_TRUE (waitFor ([&] { return stored() == "0 1 2 3"; })) << "the first copy's session is in its file";
        const auto firstWindow = windowOf (first.getPid());
        ASSERT_TRUE (firstWindow) << "the first copy's window";
        ASSERT_TRUE (answerNotNow (*firstWindow));
        ASSERT_TRUE (chooseTheme (*firstWindow, amberThemeFromBottom));
        ASSERT_TRUE (waitFor ([&] { return folder.getChildFile ("Preferences").loadFileAsString().contains ("theme:3"); }, 20000));
        ASSERT_TRUE (waitFor ([&] { return folder.getChildFile ("Scan Declined.txt").existsAsFile(); }, 20000));

        std::unique_ptr<Program> other;
        if (! c.otherStartsAfterTheMove)
        {
            other = std::make_unique<Program> (rig.home);
            ASSERT_TRUE (windowOf (other->getPid())) << "the second copy's window";
        }

        const auto moved = folder.getSiblingFile ("Tindral-moved");
        ASSERT_TRUE (folder.moveFileTo (moved));
        if (c.otherStartsAfterTheMove)
        {
            other = std::make_unique<Program> (rig.home);
            ASSERT_TRUE (windowOf (other->getPid())) << "the copy started after the move";
            ASSERT_TRUE (waitFor ([&] { return folder.getChildFile ("Preferences").loadFileAsString().contains ("theme:2"); }))
                << "it keeps its own theme in the new folder";
        }

        ASSERT_TRUE (setStepInTheGui (*firstWindow, 4));
        if (c.otherStartsAfterTheMove)
        {
            ASSERT_TRUE (waitFor ([&] { return first.hasToldSomethingWith ("moved or renamed"); }, 60000));
            other->signal (SIGTERM);
            EXPECT_EQ (other->waitForExit(), 0);
        }
        EXPECT_TRUE (waitFor ([&] { return stored() == "0 1 2 3 4"; })) << "the first copy's session is written: " << stored();
        EXPECT_TRUE (waitFor ([&] { return folder.getChildFile ("Preferences").loadFileAsString().contains ("theme:3"); }, 20000))
            << "and its theme: " << folder.getChildFile ("Preferences").loadFileAsString();
        screenshot (juce::String ("moved-folder-written-back-") + (c.otherStartsAfterTheMove ? "after-waiting" : "beside-a-second-copy"));

        first.signal (SIGTERM);
        EXPECT_EQ (first.waitForExit(), 0);
        if (! c.otherStartsAfterTheMove)
        {
            other->signal (SIGTERM);
            EXPECT_EQ (other->waitForExit(), 0);
        }

        for (const auto& [name, content] : installed)
            EXPECT_EQ (folder.getChildFile (name).loadFileAsString(), content) << name << " is in the new folder as it was";
        EXPECT_TRUE (folder.getChildFile ("Scan Declined.txt").existsAsFile()) << "the answer to the scan question too";
        EXPECT_TRUE (folder.getChildFile ("Preferences").loadFileAsString().contains ("theme:3"));
        EXPECT_EQ (stored(), "0 1 2 3 4");
        EXPECT_FALSE (first.hasToldSomethingWith ("could not be carried")) << first.notices().joinIntoString ("\n");
    }
}

// A settings file the input guard refuses, in a folder the program cannot change: it can be
// neither set aside nor replaced, so it is never read, and the program runs on its defaults.
TEST (ProgramSettingsFile, ARefusedFileInAReadOnlyFolderIsLeftUnreadAndTheProgramRunsOnDefaults)
{
    ProgramRig rig;
    const auto canMount = []
    {
        juce::ChildProcess unshare;
        return unshare.start (juce::StringArray { "unshare", "--mount", "--propagation", "private", "true" })
               && unshare.waitForProcessToFinish (10000) && unshare.getExitCode() == 0;
    };
    if (! rig.ready() || ! TestHelpers::findInBuild ("Tindral - Plugin Scanner").existsAsFile() || ! canMount())
        GTEST_SKIP() << "needs jackd, xdotool, mount namespaces and the built programs";

    juce::MemoryOutputStream deep;
    deep << "<?xml version=\"1.0\"?><PROPERTIES>";
    for (int i = 0; i < 200000; ++i)
        deep << "<a>";
    for (int i = 0; i < 200000; ++i)
        deep << "</a>";
    deep << "</PROPERTIES>";

    struct Case { const char* program; const char* settingsFile; const char* told; int exitOnSigterm; };
    const Case cases[] = {
        // The standalone program says so in its notice strip (see the screenshot) and ends on SIGTERM.
        { "Tindral", "Tindral.settings", nullptr, 0 },
        // The scanner says so in an alert; SIGTERM ends it as the system's default does.
        { "Tindral - Plugin Scanner", "Plugin Scanner.settings", "Settings not read", 128 + SIGTERM },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.program);
        const auto home = TestHelpers::makeTempFolder ("read-only-settings");
        const auto folder = home.getChildFile (".config/Quellmark/Tindral");
        ASSERT_TRUE (folder.createDirectory());
        const auto file = folder.getChildFile (c.settingsFile);
        ASSERT_TRUE (file.replaceWithData (deep.getData(), deep.getDataSize()));

        Program program (home, false, c.program);
        program.makeReadOnlyForTheProgram (folder);
        program.start();
        EXPECT_TRUE (waitFor ([&] { return program.hasEnded() || findWindows (program.getPid(), c.program).size() == 1; }));
        if (program.hasEnded())
        {
            ADD_FAILURE() << "it ended at start, exit " << program.waitForExit (0);
            continue;
        }
        if (c.told != nullptr)
            EXPECT_TRUE (waitFor ([&] { return findWindows (program.getPid(), c.told).size() == 1; })) << "it says so";
        juce::Thread::sleep (1000);
        screenshot (juce::String ("read-only-refused-") + c.program);

        program.signal (SIGTERM);
        EXPECT_EQ (program.waitForExit(), c.exitOnSigterm);
        EXPECT_TRUE (file.loadFileAsString() == deep.toString()) << "the file is left as it was";
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*.refused*"), 0);
    }
}
