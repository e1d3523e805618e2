// What the standalone program keeps from one run to the next: the session (the
// processor's state) and the window size in its settings file, which is read through
// the input guard; and a device that stops on a thread of its own.
#include "StandaloneFakes.h"
#include "engine/Processor.h"
#include "platform/SafeXml.h"
#include "standalone/StandaloneFilterWindow.h"
#include "standalone/StandaloneSettingsFile.h"
#include "platform/SettingsFiles.h"
#include "platform/AppDataFolder.h"
#include "editor/browsers/ScanQuestionMemory.h"
#include "sound/KnownPluginListReader.h"
#include "support/FileSizeLimit.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>
#include <map>
#include <thread>
#include <sys/stat.h>

using Holder = QM::StandalonePluginHolder;

namespace
{
    // A holder gets plain pointers to the fakes and to the virtual output in here, so the rig must
    // outlive the holders it makes. The tests declare the rig first, and C++ then destroys it
    // last.
    struct SessionRig
    {
        FakeMidiLister lister;
        FakeMidiSwitches switches;
        std::shared_ptr<RecordingPortBackend::Shared> port = std::make_shared<RecordingPortBackend::Shared>();
        // Uses the port above, so the port must stay declared first: members are initialised in
        // the order they are declared. The backend shares the port's record with the rig.
        VirtualMidiOutput virtualOutput { std::make_unique<RecordingPortBackend> (port) };
        // This only names a path, it creates no file. A first start therefore finds no settings
        // unless the test writes some.
        juce::File file = TestHelpers::makeTempFolder ("session").getChildFile ("Tindral.settings");

        // Pass the settings by pointer; null is allowed and gives a holder without settings.
        // Otherwise they must live longer than the holder, which stores the processor's state in
        // them while it is being destroyed.
        std::unique_ptr<Holder> makeHolder (juce::PropertySet* settings)
        {
            return std::make_unique<Holder> (&virtualOutput, settings, juce::String(), juce::Array<Holder::PluginInOuts>(),
                                             Holder::DeviceSeams { &lister, &switches });
        }
    };

    // Casts to a reference, so a processor of another type throws std::bad_cast and ends the test
    // there, instead of handing on a null pointer.
    Processor& processorOf (Holder& holder) { return dynamic_cast<Processor&> (*holder.processor); }

    // Turns the binary state back into its XML text, so that two sessions can be compared as
    // strings and a difference can be read in the failure message. A block that holds no XML gives
    // an empty string.
    juce::String stateText (juce::AudioProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        return xml != nullptr ? xml->toString() : juce::String();
    }

    /** Settings files that a damaged disk, another program or an attacker may leave. */
    struct FileCase
    {
        const char* name;
        // Puts the case's content at the path it is given. It may also leave the path without a
        // file.
        std::function<void (const juce::File&)> write;
        // Whether open() is expected to set the file aside and start on empty settings.
        bool refused;
    };

    // Builds well-formed XML, so that the depth is the one thing that can be held against it:
    // nested (2) gives <PROPERTIES><a><a></a></a></PROPERTIES>.
    juce::String nested (int depth)
    {
        juce::MemoryOutputStream out;
        out << "<?xml version=\"1.0\"?><PROPERTIES>";
        for (int i = 0; i < depth; ++i)
            out << "<a>";
        for (int i = 0; i < depth; ++i)
            out << "</a>";
        out << "</PROPERTIES>";
        return out.toString();
    }

    // The content is captured by value, because the returned function runs long after this call
    // has ended.
    auto text (juce::String content) { return [content] (const juce::File& f) { f.replaceWithText (content); }; }

    /** The device setup written as escaped text in its value, nested this deep. */
    auto escapedDeviceSetup (int depth)
    {
        return [depth] (const juce::File& f)
        {
            juce::MemoryOutputStream out;
            out << "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"audioSetup\" val=\"";
            // The brackets are escaped, so to a parser of the file this is one flat attribute. The
            // nesting appears when the value is unescaped and read as XML itself, so a check of
            // the outer document's depth alone would not see it. The tags are never closed.
            for (int i = 0; i < depth; ++i)
                out << "&lt;DEVICESETUP&gt;";
            out << "\"/></PROPERTIES>";
            f.replaceWithText (out.toString());
        };
    }
}

// Edits a first holder, destroys it, reopens the settings from disk and compares a second holder
// with the text taken from the first. The pattern, the host type and a loaded sample are changed,
// so several parts of the state take part.
TEST (Session, TheHolderKeepsThePatternAndTheSoundFromOneRunToTheNext)
{
    SessionRig rig;
    auto settings = QM::StandaloneSettingsFile::open (rig.file);
    juce::String edited;
    {
        auto holder = rig.makeHolder (settings.get());
        auto& processor = processorOf (*holder);
        auto& pattern = processor.model.getWorkingPattern();
        pattern.noOfBarsIdx = 1;
        pattern.steps[3].shapeValue = 2;
        pattern.steps[3].applyShapeDefaults();
        processor.setHostType (2);
        processor.sampler.getEngine().loadSample (TestHelpers::writeSineWav (4800));
        // Lets the message loop run before the state is taken, so that work the sample's loading
        // may have posted there is done by then and belongs to the reference text.
        TestHelpers::runMessageLoop (200);
        // Must be taken while the holder still lives, for its processor goes with it at the end of
        // this block.
        edited = stateText (processor);
    } // the holder goes as the window does at every end of the program

    // Nothing in this test stores the state by a call. It is in the settings because the holder's
    // destruction put it there.
    ASSERT_TRUE (settings->getValue (Holder::Keys::processorState).isNotEmpty());
    // Write first, then let go. While these settings live they hold the folder, and a second
    // open() would get a copy that may read but not write.
    settings->saveIfNeeded();
    settings.reset();

    auto reopened = QM::StandaloneSettingsFile::open (rig.file);
    auto holder = rig.makeHolder (reopened.get());
    auto& processor = processorOf (*holder);
    EXPECT_EQ (processor.model.getWorkingPattern().noOfBarsIdx, 1);
    EXPECT_EQ (processor.model.getWorkingPattern().steps[3].shapeValue, 2);
    EXPECT_EQ (processor.getHostType(), 2);
    // Compares the complete state text, which also catches losses in parts that the single checks
    // above do not name, such as the sample.
    EXPECT_EQ (stateText (processor), edited) << "the whole session comes back, before any editor exists";
}

// Changes the tempo in the way the running program's threads need it: under the writer lock and
// followed by a publish. Then it goes through a save and a new start.
TEST (Session, TheInternalTempoComesBackAtTheNextStartOnTheProgramsOwnClock)
{
    SessionRig rig;
    auto settings = QM::StandaloneSettingsFile::open (rig.file);
    {
        auto holder = rig.makeHolder (settings.get());
        auto& processor = processorOf (*holder);
        // Held to the end of the block. It is declared after the holder, so it is released before
        // the holder that owns the lock is destroyed.
        const SequenceStateChannel::ScopedWrite write (processor.model.channel.getWriterLock());
        processor.model.getWorkingPattern().internalTempo = 125.0;
        processor.model.channel.publish();
    }
    settings->saveIfNeeded();
    settings.reset();

    auto reopened = QM::StandaloneSettingsFile::open (rig.file);
    auto holder = rig.makeHolder (reopened.get());
    const auto& pattern = processorOf (*holder).model.getWorkingPattern();
    EXPECT_EQ (pattern.internalTempo, 125.0);
    // The test never sets the tempo source. This value has to come from the program itself,
    // together with the tempo.
    EXPECT_EQ (pattern.tempoSource, (int) internalTempoSource);
}

TEST (Session, AStoredStateThatIsNoStateLeavesTheDefaults)
{
    // A size of its own that is negative or more than its characters hold is refused before
    // anything is allocated.
    for (auto value : { "not base64 at all !!", "AAAAAAAA", "VkMyIQ==", "-4880.VMjLgbgN...O+fWarAh", "4000000000.VMjLgbgN" })
    {
        // A new rig for each value, so that nothing an earlier holder stored at its end can be
        // read by the next one.
        SessionRig rig;
        // The framework's own class is used here instead of StandaloneSettingsFile::open(), so the
        // value reaches the holder exactly as given and without a check value beside it.
        juce::PropertiesFile settings (rig.file, QM::StandaloneSettingsFile::options());
        // The framework writes a block as its size in bytes, a dot and then the characters. The
        // first three values have no such size, the fourth has a negative one, and the last claims
        // 4000000000 bytes with eight characters behind it.
        settings.setValue (Holder::Keys::processorState, value);
        auto holder = rig.makeHolder (&settings);
        EXPECT_EQ (processorOf (*holder).model.getWorkingPattern().noOfBarsIdx, 0) << value;
    }
}

TEST (StandaloneSettingsFile, EveryHostileFileIsRefusedOrReadWithinASecondAndTheProgramThenWorks)
{
    // Most cases differ from a good file in one respect, so a failure points at one rule. A
    // missing file is not a refusal, since there is nothing to set aside. The two device setups
    // enclose the limit for nesting inside a value: 100,000 levels are refused, while 5,000 pass
    // the guard and must then be survived by the holder that is started on them.
    const FileCase cases[] = {
        { "missing", [] (const juce::File&) {}, false },
        { "a good file", text ("<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"windowX\" val=\"40\"/></PROPERTIES>"), false },
        { "XML with another root", text ("<?xml version=\"1.0\"?><SOMETHING><VALUE name=\"x\" val=\"1\"/></SOMETHING>"), true },
        { "a processing instruction inside an element",
          text ("<?xml version=\"1.0\"?><PROPERTIES><a><?x c ?>d</a></PROPERTIES>"), true },
        { "100,000 levels of nesting", text (nested (100000)), true },
        { "a device setup nested 100,000 levels deep inside a value", escapedDeviceSetup (100000), true },
        { "a device setup nested 5,000 levels deep inside a value", escapedDeviceSetup (5000), false },
        { "a document type declaration",
          text ("<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x \"y\">]><PROPERTIES/>"), true },
        { "garbage bytes", [] (const juce::File& f)
          {
              juce::MemoryBlock bytes (4096);
              // A fixed seed gives the same bytes on each run, so a failure can be repeated.
              juce::Random random (7);
              random.fillBitsRandomly (bytes.getData(), bytes.getSize());
              f.replaceWithData (bytes.getData(), bytes.getSize());
          }, true },
        { "empty", text (""), true },
        { "the framework's binary form", [] (const juce::File& f)
          {
              juce::FileOutputStream out (f);
              out.writeInt (('P' << 24) + ('R' << 16) + ('O' << 8) + 'P');
              out.writeInt (1);
          }, true },
        { "over the size limit", [] (const juce::File& f)
          {
              juce::FileOutputStream out (f);
              out << "<?xml version=\"1.0\"?><PROPERTIES>";
              // One comment is 10 characters long, so each filler block adds 1,000,000 bytes.
              // Comments keep the document well formed, which leaves the size as the reason to
              // refuse it.
              const juce::String filler = juce::String::repeatedString ("<!-- x -->", 100000);
              // The comparison includes equality because a file of exactly the limit would not yet
              // be over it. The loop passes the limit by at most one filler block.
              while (out.getPosition() <= ZB::SafeXml::defaultLimits.maxBytes)
                  out << filler;
              out << "</PROPERTIES>";
          }, true },
    };

    for (const auto& c : cases)
    {
        // Each case gets its own rig, and so a path of its own where its writer puts the file.
        SessionRig rig;
        c.write (rig.file);
        const auto refusedCopy = rig.file.getSiblingFile ("Tindral.settings.refused");

        // The clock starts after the file has been written, so building a large case does not
        // count against the second allowed for opening it.
        const auto start = juce::Time::getMillisecondCounterHiRes();
        auto settings = QM::StandaloneSettingsFile::open (rig.file);
        // The allowance is 1000 ms, multiplied by a factor for builds whose sanitizers make
        // everything slower.
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1000.0 * TestHelpers::sanitizerSlowdown) << c.name;
        // A refused file still has to give usable settings. This is a fatal check, because the
        // lines below use the pointer.
        ASSERT_NE (settings, nullptr) << c.name;

        // Checked in both directions: a copy must exist for a refused file, and none may appear
        // for an accepted or a missing one.
        EXPECT_EQ (refusedCopy.existsAsFile(), c.refused) << c.name << ": a refused file is kept aside for the user";
        // Nothing of a refused file may be taken over, not even entries that come before the place
        // where it goes wrong.
        if (c.refused)
            EXPECT_TRUE (settings->getAllProperties().size() == 0) << c.name;

        // The program then works: a holder runs on these settings and the next start reads what it saved.
        rig.makeHolder (settings.get()).reset();
        // The holder above was made and destroyed at once, which stored its state. That state is
        // the change this call has to write, also where the file had just been refused.
        ASSERT_TRUE (settings->saveIfNeeded()) << c.name;
        // The settings above still hold the folder, so this open() gets a second copy. That is
        // enough here, because a second copy reads the file as it stands.
        EXPECT_TRUE (QM::StandaloneSettingsFile::open (rig.file)->getValue (Holder::Keys::processorState).isNotEmpty()) << c.name;
    }
}

// Refuses two files more than may be kept, so that the numbering is first filled and then wraps
// round. Each round looks at the place that open() reports and at what lies there.
TEST (StandaloneSettingsFile, EachRefusedFileIsKeptAFewAtMostAndItsPlaceIsTold)
{
    SessionRig rig;
    juce::StringArray refused;
    for (int i = 0; i < ZB::maxRefusedCopies + 2; ++i)
    {
        // A foreign root as well: the framework's reader would read nothing and overwrite it.
        const auto content = i % 2 == 0 ? "<?xml version=\"1.0\"?><SOMETHING n=\"" + juce::String (i) + "\"/>"
                                        : "<PROPERTIES><VALUE name=\"x\" val=\"" + juce::String (i) + "\"/></PROPERTIE>";
        // Even rounds write a well-formed file with a foreign root, odd rounds one whose closing
        // tag does not match. The round's number is in the content, so each copy can be told from
        // the others.
        ASSERT_TRUE (rig.file.replaceWithText (content));
        juce::File copy;
        // The optional second argument receives the place of the refused copy.
        auto settings = QM::StandaloneSettingsFile::open (rig.file, &copy);
        // The copy must hold the refused text unchanged, as this is the one place where the user
        // can still find it.
        EXPECT_EQ (copy.loadFileAsString(), content) << i;
        refused.add (copy.getFileName());
        // The file is moved aside, not duplicated, and merely opening the settings writes no new
        // one. Each round therefore starts without a file at the path.
        EXPECT_FALSE (rig.file.existsAsFile()) << i;
        juce::Thread::sleep (5); // the copies' times tell the oldest
    }

    // The first copy has no number and the second has 2, so the last free name ends in the maximum
    // itself.
    EXPECT_EQ (refused[0], "Tindral.settings.refused");
    EXPECT_EQ (refused[1], "Tindral.settings.refused.2");
    EXPECT_EQ (refused[ZB::maxRefusedCopies - 1], "Tindral.settings.refused." + juce::String (ZB::maxRefusedCopies));
    // Round maxRefusedCopies finds each name taken and reuses the one of round 0, which is the
    // oldest; the round after it reuses the name of round 1.
    EXPECT_EQ (refused[ZB::maxRefusedCopies], refused[0]) << "the oldest copy makes room";
    EXPECT_EQ (refused[ZB::maxRefusedCopies + 1], refused[1]);
    // The pattern matches the plain name and the numbered ones, so a copy left under any of these
    // names would be counted.
    EXPECT_EQ (rig.file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.refused*").size(), ZB::maxRefusedCopies);

    juce::File none;
    // The loop's last round moved the file away, so the path is empty here. The reported place
    // must stay the default File.
    QM::StandaloneSettingsFile::open (rig.file, &none);
    EXPECT_EQ (none, juce::File()) << "a missing file is no refusal";
}

namespace
{
    /** A stored session with n characters from its middle on replaced: the Base64 text stays
        valid and the same length, the block it decodes to is damaged. */
    juce::String damaged (const juce::String& stored, int n)
    {
        // Halves the part behind the dot, so the size in front of it stays untouched. For 100
        // characters with the dot at index 4 the middle is 4 + 96 / 2 = 52.
        const auto middle = stored.indexOfChar ('.') + (stored.length() - stored.indexOfChar ('.')) / 2;
        // Puts in as many characters as it leaves out, provided that at least n follow the middle.
        // With n = 0 the text comes back unchanged.
        return stored.substring (0, middle) + juce::String::repeatedString ("A", n) + stored.substring (middle + n);
    }

    // Leaves a saved session in the rig's file and returns its state text for later comparison.
    // The settings are local, so the folder is free again on return and the caller can open the
    // file as the next start would.
    juce::String editAndQuit (SessionRig& rig)
    {
        auto settings = QM::StandaloneSettingsFile::open (rig.file);
        auto holder = rig.makeHolder (settings.get());
        auto& processor = processorOf (*holder);
        auto& pattern = processor.model.getWorkingPattern();
        pattern.noOfBarsIdx = 1;
        // The changed steps lie apart from each other, so that a session restored in part would
        // show; a later test looks at step 7.
        for (int step : { 3, 7, 11 })
        {
            pattern.steps[step].shapeValue = 2;
            pattern.steps[step].applyShapeDefaults();
        }
        // Taken before the holder goes, because its processor goes with it.
        const auto edited = stateText (processor);
        // The holder's end stores the state in the settings. Saving before this line would write a
        // file without the edits.
        holder.reset();
        settings->saveIfNeeded();
        return edited;
    }
}

// Each case saves a good session, spoils it on disk and starts twice. The first start must fall
// back to the defaults, keep a copy and name it in its notice; the second must find the defaults
// stored and stay silent.
TEST (Session, ASessionThatCannotBeReadWholeStartsOnDefaultsIsKeptAsACopyAndIsToldOnce)
{
    using Change = std::function<void (juce::PropertiesFile&)>;
    struct Case { const char* name; Change change; };
    // Makes a change that replaces n characters. With the check value kept, the stored text no
    // longer agrees with it; with the check value removed, the damage has to be recognised without
    // that help.
    const auto damage = [] (int n, bool keepCheck)
    {
        return [n, keepCheck] (juce::PropertiesFile& s)
        {
            s.setValue (Holder::Keys::processorState, damaged (s.getValue (Holder::Keys::processorState), n));
            if (! keepCheck)
                s.removeValue (Holder::Keys::processorStateCheck);
        };
    };
    // The last three cases remove the check value as well. Cutting 400 characters leaves a size
    // that promises more than the text holds. The next one puts 2000000000 in front of the same
    // characters. The last calls damaged() with 0, which changes nothing, and then puts three
    // exclamation marks at index 30.
    const Case cases[] = {
        { "40 characters replaced in the middle", damage (40, true) },
        { "one character replaced", damage (1, true) },
        { "40 characters replaced, no check value (a file of the earlier version)", damage (40, false) },
        { "cut short", [] (juce::PropertiesFile& s) { s.setValue (Holder::Keys::processorState, s.getValue (Holder::Keys::processorState).dropLastCharacters (400)); s.removeValue (Holder::Keys::processorStateCheck); } },
        { "a length far beyond the text", [] (juce::PropertiesFile& s) { s.setValue (Holder::Keys::processorState, "2000000000." + s.getValue (Holder::Keys::processorState).fromFirstOccurrenceOf (".", false, false)); s.removeValue (Holder::Keys::processorStateCheck); } },
        { "characters outside the alphabet", [] (juce::PropertiesFile& s) { s.setValue (Holder::Keys::processorState, damaged (s.getValue (Holder::Keys::processorState), 0).replaceSection (30, 3, "!!!")); s.removeValue (Holder::Keys::processorStateCheck); } },
    };

    for (const auto& c : cases)
    {
        SessionRig rig;
        // Called for the file it leaves; the returned text is not needed, since none of this
        // session may come back.
        editAndQuit (rig);
        juce::String defaults;
        {
            // The plain class lives in a block of its own, so it is done with the file before the
            // program's own open() reads it.
            juce::PropertiesFile file (rig.file, QM::StandaloneSettingsFile::options());
            c.change (file);
            ASSERT_TRUE (file.saveIfNeeded()) << c.name;
        }
        // The spoiled file as the program will find it. The copy is compared with this text, so it
        // must be read before anything can write the settings again.
        const auto onDisk = rig.file.loadFileAsString();

        auto settings = QM::StandaloneSettingsFile::open (rig.file);
        {
            auto holder = rig.makeHolder (settings.get());
            auto& processor = processorOf (*holder);
            EXPECT_EQ (processor.model.getWorkingPattern().noOfBarsIdx, 0) << c.name << ": nothing of it is restored";
            // Step 7 was saved with the shape value 2. A zero here shows that the session was
            // dropped whole and not restored up to the damaged place.
            EXPECT_EQ (processor.model.getWorkingPattern().steps[7].shapeValue, 0) << c.name;

            // This name differs from the one for a refused settings file: here the file itself can
            // be read, and the session inside it cannot.
            const auto copy = rig.file.getSiblingFile ("Tindral.settings.session-refused");
            EXPECT_EQ (copy.loadFileAsString(), onDisk) << c.name << ": the settings as they were are kept";
            EXPECT_TRUE (holder->startNotice.contains (copy.getFullPathName())) << c.name << ": " << holder->startNotice;
            // The state of the new session, read before the holder's end stores it. The next start
            // is expected to come up with exactly this.
            defaults = stateText (processor);
        }
        settings->saveIfNeeded();
        // Frees the folder, so that the next open() takes it as a new start would and not as a
        // second copy.
        settings.reset();

        // The next start reads what this one kept and has nothing to tell.
        auto next = QM::StandaloneSettingsFile::open (rig.file);
        auto holder = rig.makeHolder (next.get());
        // The spoiled session has been replaced by the one kept at the first holder's end, so
        // there is no reason left for a notice.
        EXPECT_TRUE (holder->startNotice.isEmpty()) << c.name;
        EXPECT_EQ (stateText (processorOf (*holder)), defaults) << c.name;
    }
}

// Follows the notice from the holder to the window that shows it, then clicks on it and checks
// both the strip and the holder's own text.
TEST (Session, TheStartNoticeShowsInTheNoticeStripUntilItIsClickedAway)
{
    SessionRig rig;
    editAndQuit (rig);
    {
        juce::PropertiesFile file (rig.file, QM::StandaloneSettingsFile::options());
        file.setValue (Holder::Keys::processorState, damaged (file.getValue (Holder::Keys::processorState), 40));
        ASSERT_TRUE (file.saveIfNeeded());
    }

    auto settings = QM::StandaloneSettingsFile::open (rig.file);
    // The rig and the settings are declared before the window and so outlive it. The window builds
    // its own holder from the same fakes that makeHolder() uses.
    QM::StandaloneFilterWindow window ("Tindral", &rig.virtualOutput, juce::Colours::black, settings.get(), {}, nullptr, {},
                                       Holder::DeviceSeams { &rig.lister, &rig.switches });
    auto* content = window.getMainContent();
    ASSERT_NE (content, nullptr);
    // Reads the label anew on each call, so the same function serves before and after the click.
    const auto shownText = [&] { return content->getNotificationArea().notification.getText(); };
    EXPECT_TRUE (content->isNotificationShown());
    EXPECT_TRUE (shownText().contains (rig.file.getSiblingFile ("Tindral.settings.session-refused").getFullPathName())) << shownText();

    // Calls the handler directly with a made-up event: one click, no drag, and the strip itself as
    // the component. This needs neither a real mouse nor a window that has the focus.
    content->getNotificationArea().mouseUp ({ juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                              &content->getNotificationArea(), &content->getNotificationArea(), juce::Time::getCurrentTime(),
                                              {}, juce::Time::getCurrentTime(), 1, false });
    // The strip may be refreshed by a later message, so the test waits for the text to change and
    // does not expect it at once.
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! shownText().contains ("session"); }));
    EXPECT_EQ (window.getPluginHolder()->settingsDialog, nullptr) << "the click only closes the notice";
    EXPECT_TRUE (window.getPluginHolder()->startNotice.isEmpty());
}

// The check value is optional on reading. Without it a whole session must still be accepted, and
// without a notice.
TEST (Session, ASessionOfTheCurrentVersionWithoutACheckValueIsStillRead)
{
    SessionRig rig;
    const auto edited = editAndQuit (rig);
    {
        juce::PropertiesFile file (rig.file, QM::StandaloneSettingsFile::options());
        // Makes sure that a check value was written in the first place; otherwise removing it
        // would test nothing.
        ASSERT_TRUE (file.containsKey (Holder::Keys::processorStateCheck));
        file.removeValue (Holder::Keys::processorStateCheck);
        ASSERT_TRUE (file.saveIfNeeded());
    }
    auto settings = QM::StandaloneSettingsFile::open (rig.file);
    auto holder = rig.makeHolder (settings.get());
    EXPECT_EQ (stateText (processorOf (*holder)), edited);
    EXPECT_TRUE (holder->startNotice.isEmpty());
}

// No holder is destroyed and no save is called here, so what reaches the file comes from the
// program's own saving while the message loop runs. The second half looks at how the file was
// replaced.
TEST (Session, AnEditReachesTheFileAShortWhileLaterWithoutAQuitAndTheFileIsReplacedWhole)
{
    SessionRig rig;
    auto settings = QM::StandaloneSettingsFile::open (rig.file);
    auto holder = rig.makeHolder (settings.get());
    auto& processor = processorOf (*holder);

    // Reads the file from disk on each call and decodes the state the way stateText() does, so the
    // two texts can be compared directly. Before the first write there is no value, and the result
    // is an empty string.
    const auto storedState = [&]
    {
        // The plain class is used so that this reading takes no part in who holds the folder.
        juce::PropertiesFile onDisk (rig.file, QM::StandaloneSettingsFile::options());
        juce::MemoryBlock block;
        block.fromBase64Encoding (onDisk.getValue (Holder::Keys::processorState));
        auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        return xml != nullptr ? xml->toString() : juce::String();
    };

    // The first state reaches the file.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return storedState() == stateText (processor); }, 15000));
    // Keeps the old content as text, to compare later with what the still open stream returns.
    const auto before = rig.file.loadFileAsString();
    // Opened before the edit and kept open. On POSIX systems an open file stays readable after
    // another one has been moved over its path, whereas a file written in place would show the new
    // bytes here.
    juce::FileInputStream oldFile (rig.file);
    ASSERT_TRUE (oldFile.openedOk());
    // The inode number identifies the file behind the path. The open stream keeps the old inode in
    // use, so its number cannot be given to the new file and make the two look the same.
    struct stat oldInfo {};
    ::stat (rig.file.getFullPathName().toRawUTF8(), &oldInfo);

    processor.model.getWorkingPattern().noOfBarsIdx = 1;
    // Taken once as a fixed text, which the waiting below compares with the file.
    const auto edited = stateText (processor);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return storedState() == edited; }, 15000))
        << "the edit is in the file while the program runs";

    // Written beside and moved into place: a reader of the old file still has the old one whole.
    struct stat newInfo {};
    ::stat (rig.file.getFullPathName().toRawUTF8(), &newInfo);
    // A different inode at the same path means that another file was put there. The same number
    // would mean that the old one was overwritten.
    EXPECT_NE (newInfo.st_ino, oldInfo.st_ino);
    EXPECT_EQ (oldFile.readEntireStreamAsString(), before);
    // One file is the settings file itself. A temporary file left by a write would raise the
    // count.
    EXPECT_EQ (rig.file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary file is left";
}

// Goes through a failing spell, a write that works and a second failing spell, and counts how
// often the notice tells of it. Both the shown text and the holder's status counter are watched,
// since either could change alone.
TEST (Session, AFailingWriteOfTheSettingsIsToldOnceWhileItFailsAndAgainAfterOneWorked)
{
    SessionRig rig;
    auto settings = QM::StandaloneSettingsFile::open (rig.file);
    // Declared after the settings and the rig, which it uses until it is destroyed.
    QM::StandaloneFilterWindow window ("Tindral", &rig.virtualOutput, juce::Colours::black, settings.get(), {}, nullptr, {},
                                       Holder::DeviceSeams { &rig.lister, &rig.switches });
    auto& holder = *window.getPluginHolder();
    auto& pattern = processorOf (holder).model.getWorkingPattern();
    auto* content = window.getMainContent();
    ASSERT_NE (content, nullptr);
    // Counts the phrase by length. It has 30 characters, so if taking it out shortens the text by
    // 60, it stood there twice. A hidden strip counts as 0, whatever text it may still hold.
    const auto timesTold = [&]
    {
        const auto text = content->getNotificationArea().notification.getText();
        return content->isNotificationShown() ? (text.length() - text.replace ("cannot write its settings file", {}).length())
                                                    / juce::String ("cannot write its settings file").length()
                                              : 0;
    };

    {
        // As on a full disk.
        TestHelpers::ScopedFileSizeLimit full (64);
        // An edit gives the program something to save. The waiting below needs no call to a save,
        // as the program's own one runs into the limit.
        pattern.noOfBarsIdx = 1;
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return timesTold() == 1; }, 15000)) << "a failing write is told";

        // Taken after the first notice, so that any further change of the status would be seen.
        const auto counter = holder.statusCounter;
        pattern.noOfBarsIdx = 2;
        // Puts the new edit into the settings, so that the two writes that follow have something
        // to write and do fail.
        holder.savePluginState();
        EXPECT_FALSE (settings->writeNow());
        EXPECT_FALSE (settings->writeNow());
        EXPECT_EQ (holder.statusCounter, counter) << "nothing more while writes keep failing";
        EXPECT_EQ (timesTold(), 1);
    }

    // The limit ended with the block above, so the same pending change can now be written.
    EXPECT_TRUE (settings->writeNow());
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return timesTold() == 0; })) << "the notice goes once a write works";
    EXPECT_EQ (holder.startNotice, "");

    {
        // A new spell begins after a write that worked, so the notice is due again although its
        // wording has not changed.
        TestHelpers::ScopedFileSizeLimit full (64);
        pattern.noOfBarsIdx = 3;
        holder.savePluginState();
        EXPECT_FALSE (settings->writeNow());
        EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return timesTold() == 1; })) << "a later failing spell is told again";
    }
}

// Two settings objects on one file stand for two running programs. The second must start on the
// stored session, say why it will not keep its own, and leave the file as it was.
TEST (StandaloneSettingsFile, ASecondCopyReadsTheFileAsItIsSaysSoAndWritesNothing)
{
    SessionRig rig;
    const auto edited = editAndQuit (rig);
    auto first = QM::StandaloneSettingsFile::open (rig.file);
    EXPECT_EQ (first->getKept(), QM::StandaloneSettingsFile::Settings::Kept::inTheFile);
    // Compared at the end, after the second copy has tried in several ways to store its own edit.
    const auto before = rig.file.loadFileAsString();

    {
        auto second = QM::StandaloneSettingsFile::open (rig.file);
        EXPECT_EQ (second->getKept(), QM::StandaloneSettingsFile::Settings::Kept::notWhileAnotherCopyRuns);
        auto holder = rig.makeHolder (second.get());
        EXPECT_EQ (stateText (processorOf (*holder)), edited) << "it starts on the session in the file";
        EXPECT_TRUE (holder->startNotice.contains ("Another Tindral is running")) << holder->startNotice;

        // Without an edit a wrongful write could leave the same text in the file and go unnoticed.
        processorOf (*holder).model.getWorkingPattern().noOfBarsIdx = 3;
        holder.reset(); // the end of the program keeps the session in its settings
        // Fails although there is a change to write: the second copy keeps its values in memory.
        EXPECT_FALSE (second->writeNow());
        second->saveIfNeeded();
    }
    EXPECT_EQ (rig.file.loadFileAsString(), before) << "the second copy wrote nothing";

    // Only the first copy held the folder, so its end makes the folder free and the next open()
    // becomes the one that writes.
    first.reset();
    EXPECT_EQ (QM::StandaloneSettingsFile::open (rig.file)->getKept(), QM::StandaloneSettingsFile::Settings::Kept::inTheFile)
        << "the lock goes with the copy that held it";
}

TEST (StandaloneSettingsFile, AFolderMovedWhileACopyRunsNeverGetsTwoWritersOfOneFile)
{
    using Kept = QM::StandaloneSettingsFile::Settings::Kept;
    // The flag decides who reaches the new folder first, which is what settles who may write
    // there.
    struct Case { const char* name; bool secondCopyStartsFirst; };
    for (const auto c : { Case { "the running copy writes first", false }, Case { "a second copy starts first", true } })
    {
        SessionRig rig;
        auto first = QM::StandaloneSettingsFile::open (rig.file);
        ASSERT_EQ (first->getKept(), Kept::inTheFile) << c.name;
        auto holder = rig.makeHolder (first.get());
        // Writing once creates the folder and the file, so there is something to move and the mark
        // shows which copy wrote last.
        first->setValue ("mark", "before the move");
        ASSERT_TRUE (first->writeNow()) << c.name;

        // The config folder is renamed while the program runs; the path names a new folder.
        const auto folder = rig.file.getParentDirectory();
        // The first copy goes on holding the folder it opened, which now has another name. Its
        // path leads to a place that does not exist yet.
        ASSERT_TRUE (folder.moveFileTo (folder.getSiblingFile (folder.getFileName() + "-moved"))) << c.name;

        // Declared outside the branches because both of them fill it and the checks at the end
        // release it.
        std::unique_ptr<QM::StandaloneSettingsFile::Settings> second;
        if (c.secondCopyStartsFirst)
        {
            second = QM::StandaloneSettingsFile::open (rig.file);
            // Nobody holds the new folder at this path, so the second copy is entitled to it
            // although the first is still running.
            ASSERT_EQ (second->getKept(), Kept::inTheFile) << c.name;
            second->setValue ("mark", "second copy");
            ASSERT_TRUE (second->writeNow()) << c.name;
        }

        first->setValue ("mark", "first copy");
        // The result is kept and judged below, since it must be true in one case and false in the
        // other.
        const bool firstWrote = first->writeNow();

        if (! c.secondCopyStartsFirst)
        {
            // The first copy took the folder it wrote: a copy started now is the second one.
            EXPECT_TRUE (firstWrote) << c.name;
            // Started after the first copy has written, it finds the folder held and reads the
            // first copy's mark from the file.
            second = QM::StandaloneSettingsFile::open (rig.file);
            EXPECT_EQ (second->getKept(), Kept::notWhileAnotherCopyRuns) << c.name;
            EXPECT_EQ (second->getValue ("mark"), "first copy") << c.name;
            EXPECT_FALSE (holder->startNotice.contains ("moved")) << holder->startNotice;
            continue;
        }

        // The first copy found the folder held by the second: it stops writing and says so, once.
        EXPECT_FALSE (firstWrote) << c.name;
        EXPECT_TRUE (holder->startNotice.contains ("moved or renamed")) << holder->startNotice;
        // The next failing write must leave this counter alone, or the user would be told again at
        // each attempt.
        const auto counter = holder->statusCounter;
        // A value set while waiting. It is still in memory when the folder becomes free, and the
        // last check of the file looks for it.
        first->setValue ("mark", "first copy again");
        EXPECT_FALSE (first->writeNow()) << c.name;
        EXPECT_EQ (holder->statusCounter, counter) << c.name << ": told once";

        // This is a state of its own: the first copy is no permanent reader like a second copy, it
        // may write again later.
        EXPECT_EQ (first->getKept(), Kept::waitingForTheFolder) << c.name;
        EXPECT_TRUE (holder->startNotice.contains ("in memory")) << holder->startNotice;
        EXPECT_FALSE (first->saveIfNeeded()) << c.name;
        EXPECT_TRUE (rig.file.loadFileAsString().contains ("second copy")) << c.name << ": the first copy wrote nothing over the second's";

        // The second copy ends: the folder is free, and the first takes it with all it kept.
        second.reset();
        EXPECT_TRUE (first->writeNow()) << c.name;
        EXPECT_EQ (first->getKept(), Kept::inTheFile) << c.name;
        EXPECT_FALSE (holder->startNotice.contains ("moved or renamed")) << holder->startNotice;
        juce::PropertiesFile written (rig.file, QM::StandaloneSettingsFile::options());
        // The file holds the value set during the wait, not the older one from the write that
        // failed first.
        EXPECT_EQ (written.getValue ("mark"), "first copy again") << c.name;
        EXPECT_EQ (QM::StandaloneSettingsFile::open (rig.file)->getKept(), Kept::notWhileAnotherCopyRuns)
            << c.name << ": the first copy holds the folder now";
    }
}

namespace
{
    /** Every file of a folder, by name, with its bytes. */
    std::map<juce::String, juce::String> filesOf (const juce::File& folder)
    {
        std::map<juce::String, juce::String> files;
        // Folders are listed too. They have no bytes to load, but their names are in the map, so a
        // new folder would also count as a change.
        for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
        {
            juce::MemoryBlock bytes;
            file.loadFileAsData (bytes);
            // Base64 keeps the exact bytes in a string, also where they are not valid text.
            files[file.getFileName()] = bytes.toBase64Encoding();
        }
        return files;
    }

    /** The program's gate on its folder for as long as this lives, as the program sets it. */
    struct ScopedWriteGate
    {
        explicit ScopedWriteGate (QM::StandaloneSettingsFile::Settings& settings)
        {
            // The question is put to the settings each time a writer asks, so the answer follows
            // the folder as it changes hands. The settings are captured by reference and must
            // outlive the gate.
            ZB::setAppDataWriteGate ([&settings] { return settings.mayWriteFolder(); });
        }
        // Removes the gate altogether and does not bring back an earlier one, so two of these must
        // not overlap.
        ~ScopedWriteGate() { ZB::setAppDataWriteGate (nullptr); }
    };

    /** The program's folder in the test's home, empty at the start and gone at the end, so that
        other tests find it as they would. */
    struct FreshAppDataFolder
    {
        // Clears at the start as well, because a run that was broken off may have left files
        // behind.
        FreshAppDataFolder() { clear(); }
        ~FreshAppDataFolder() { clear(); }
        static void clear()
        {
            ZB::getAppDataFolder().deleteRecursively();
            // Tests rename the folder to this name. A leftover one would be in the way of the next
            // rename.
            ZB::getAppDataFolder().getSiblingFile ("Tindral-moved").deleteRecursively();
        }
        const juce::File folder = ZB::getAppDataFolder();
    };
}

// Each writer of the program's own files in its folder, in a copy that another copy keeps the
// folder for: nothing there changes. The copy that keeps it writes them all.
TEST (StandaloneSettingsFile, ACopyThatKeepsNothingWritesNoneOfTheProgramsFiles)
{
    // Declared first and so destroyed last: the folder is deleted after the settings and holders
    // that use it are gone.
    const FreshAppDataFolder fresh;
    SessionRig rig;
    const auto folder = fresh.folder;
    // Lies in the program's real folder and not in the rig's, because the other writers below
    // choose their own paths there.
    const auto file = folder.getChildFile ("Tindral.settings");
    const auto scannerFile = ZB::getScannerSettingsFile();
    auto first = QM::StandaloneSettingsFile::open (file);
    ASSERT_EQ (first->getKept(), QM::StandaloneSettingsFile::Settings::Kept::inTheFile);
    // No valid session, so the last case below starts a holder that cannot read it and would
    // normally keep a copy.
    first->setValue (Holder::Keys::processorState, "damaged");
    ASSERT_TRUE (first->writeNow());
    {
        juce::PropertiesFile scanner (scannerFile, ZB::makeSettingsFileOptions (ZB::scannerSettingsName));
        scanner.setValue ("mainWindowPos", "10 10 400 300");
        ASSERT_TRUE (scanner.saveIfNeeded());
    }
    // Saves its preferences before a gate is set, so the folder already holds a file that the
    // second copy could wrongly overwrite.
    Processor firstProcessor (true);
    firstProcessor.editorState.saveToFile();
    ASSERT_TRUE (firstProcessor.editorState.preferencesFile.existsAsFile());

    juce::PluginDescription found;
    found.name = "Found";
    found.pluginFormatName = "VST3";
    found.fileOrIdentifier = "/p/Found.vst3";
    found.isInstrument = true;

    // prepare brings the folder into the state the case starts from and runs before the snapshot.
    // Only what write does is judged.
    struct Case { const char* name; std::function<void()> prepare, write; };
    const Case cases[] = {
        { "a theme chosen", [] {}, [] { Processor p (true); p.editorState.theme = 3; p.editorState.saveToFile(); } },
        { "the scan question answered \"Not now\"", [] { ScanQuestionMemory::file().deleteFile(); }, [] { ScanQuestionMemory::rememberDeclined(); } },
        { "a scan started after \"Not now\"", [] { ScanQuestionMemory::file().replaceWithText ("x"); }, [] { ScanQuestionMemory::forget(); } },
        { "the known-plug-in list written back", [] {}, [&found] { CustomKnownPluginList list; list.addType (found); list.saveToSettingsFile(); } },
        { "a session that cannot be read whole", [] {}, [&rig]
          {
              auto again = QM::StandaloneSettingsFile::open (ZB::getAppDataFolder().getChildFile ("Tindral.settings"));
              auto holder = rig.makeHolder (again.get());
              EXPECT_TRUE (holder->startNotice.contains ("started with a new one")) << holder->startNotice;
              EXPECT_FALSE (holder->startNotice.contains ("A copy of it is kept")) << holder->startNotice;
          } },
    };

    {
        auto second = QM::StandaloneSettingsFile::open (file);
        ASSERT_EQ (second->getKept(), QM::StandaloneSettingsFile::Settings::Kept::notWhileAnotherCopyRuns);
        // Set for the second copy, so from here on the program's writers in this process are told
        // that they may not write.
        const ScopedWriteGate gate (*second);
        for (const auto& c : cases)
        {
            c.prepare();
            // Taken after prepare, which changes the folder directly and past the gate.
            const auto before = filesOf (folder);
            c.write();
            // Gives a write that was only posted or delayed the chance to happen before the
            // folders are compared.
            TestHelpers::runMessageLoop (50);
            EXPECT_TRUE (filesOf (folder) == before) << c.name << ": the second copy changed nothing in the folder";
        }
    }

    // The copy that keeps the folder writes what the second could not.
    const ScopedWriteGate gate (*first);
    // The same kinds of write as above, now through the copy that holds the folder. They must
    // arrive, which shows that the unchanged folder was the gate's doing and not that of writers
    // that do nothing.
    firstProcessor.editorState.theme = 3;
    firstProcessor.editorState.saveToFile();
    EXPECT_TRUE (firstProcessor.editorState.preferencesFile.loadFileAsString().contains ("theme:3"));
    ScanQuestionMemory::rememberDeclined();
    EXPECT_TRUE (ScanQuestionMemory::isDeclined());
    CustomKnownPluginList list;
    list.addType (found);
    list.saveToSettingsFile();
    EXPECT_TRUE (scannerFile.loadFileAsString().contains ("/p/Found.vst3"));
}

// Preferences chosen while the moved folder is another copy's are kept in memory and reach the
// file once the folder is this copy's again.
TEST (StandaloneSettingsFile, PreferencesChosenWhileTheFolderIsAnotherCopysAreWrittenOnceItIsFree)
{
    const FreshAppDataFolder fresh;
    SessionRig rig;
    const auto folder = fresh.folder;
    const auto file = folder.getChildFile ("Tindral.settings");
    auto settings = QM::StandaloneSettingsFile::open (file);
    const ScopedWriteGate gate (*settings);
    // Comes after the gate, so it is destroyed while the gate and the settings still exist.
    auto holder = rig.makeHolder (settings.get());
    auto& editorState = processorOf (*holder).editorState;
    ASSERT_TRUE (settings->writeNow());

    ASSERT_TRUE (folder.moveFileTo (folder.getSiblingFile ("Tindral-moved")));
    // Opening at the old path after the move makes this one the holder of the new folder, and the
    // running copy has to wait.
    auto other = QM::StandaloneSettingsFile::open (file);
    ASSERT_EQ (other->getKept(), QM::StandaloneSettingsFile::Settings::Kept::inTheFile);
    editorState.theme = 1;
    editorState.saveToFile();
    // The path now leads into the other copy's folder, which has no preferences yet, so even an
    // existing file would be wrong.
    EXPECT_FALSE (editorState.preferencesFile.exists()) << "nothing is written in the other copy's folder";
    EXPECT_TRUE (holder->startNotice.contains ("in memory")) << holder->startNotice;

    other.reset();
    // Nothing saves the preferences again by a call. The write that takes the folder back has to
    // bring them along.
    EXPECT_TRUE (settings->writeNow());
    EXPECT_TRUE (editorState.preferencesFile.loadFileAsString().contains ("theme:1")) << "the preferences follow the session";
    EXPECT_TRUE (file.existsAsFile());
}

namespace
{
    /** The files the next start needs, beside the settings file, as an installed program has them
        (written with the framework's line ends). */
    std::map<juce::String, juce::String> writeProgramFiles (const juce::File& folder)
    {
        // The contents end lines with \n, but replaceWithText() writes \r\n by default. The tests
        // therefore compare with the files in the moved folder and take only the names from the
        // returned map.
        const std::map<juce::String, juce::String> files {
            { "InstallLocation", "/opt/Quellmark/Tindral-content\n" },
            { "ScannerLocation", "/opt/Quellmark/Tindral-scanner\n" },
            { "Plugin Scanner.settings", "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"mainWindowPos\" val=\"1 2 3 4\"/></PROPERTIES>" },
            { "BlackListedPlugins.txt", "/p/crash.so" },
            { "Scan Declined.txt", "" },
        };
        for (const auto& [name, content] : files)
            folder.getChildFile (name).replaceWithText (content);
        return files;
    }

    /** A copy running on a fresh settings folder that has written its settings and holds the
        files the next start needs, and the place the folder is moved to. */
    struct MovedFolderRig
    {
        // The members are already set up here, so the settings are written first, which creates
        // the folder, and the other files are then laid beside them.
        MovedFolderRig()
        {
            // EXPECT and not ASSERT, since GoogleTest's fatal checks return from the function and
            // cannot be used in a constructor.
            EXPECT_TRUE (settings->writeNow());
            programFiles = writeProgramFiles (folder);
        }
        // The holder goes first, while the gate and the settings that it uses at its end still
        // exist.
        ~MovedFolderRig() { holder.reset(); }

        // After this, folder and file name a place that does not exist, while the settings still
        // hold the folder now called moved.
        bool moveFolder() const { return folder.moveFileTo (moved); }

        // The order of these members matters. The folder is cleared before the settings open in
        // it, the gate refers to the settings, and the holder uses both. Destruction runs the
        // other way round, so the folder is deleted last.
        const FreshAppDataFolder fresh;
        SessionRig rig;
        const juce::File folder = fresh.folder;
        const juce::File file = folder.getChildFile ("Tindral.settings");
        const juce::File moved = folder.getSiblingFile ("Tindral-moved");
        std::unique_ptr<QM::StandaloneSettingsFile::Settings> settings = QM::StandaloneSettingsFile::open (file);
        const ScopedWriteGate gate { *settings };
        std::unique_ptr<Holder> holder = rig.makeHolder (settings.get());
        std::map<juce::String, juce::String> programFiles;
    };
}

// The settings folder moved away while a copy runs: the copy whose work is kept writes into the
// new folder at the path, besides its session, what the next start needs of the old one (the
// locations, the scanner's settings, the scan question's answer) and its own preferences, also
// when another copy had the new folder first. Nothing there is written over but the preferences,
// which are this copy's work.
TEST (StandaloneSettingsFile, AFolderMovedAwayGetsWhatTheNextStartNeedsAndTheCopysOwnPreferences)
{
    // The first flag puts another copy into the new folder before the running one writes. The
    // second lets the running copy end, so that its final save has to do the carrying over.
    struct Case { const char* name; bool anotherCopyTakesTheNewFolderFirst, endsBeforeItWritesAgain; };
    for (const auto c : { Case { "the running copy takes the new folder", false, false },
                          Case { "the running copy waits for another copy", true, false },
                          Case { "the running copy ends once the other has ended", true, true } })
    {
        // Adds the case's name to each failure message in this round.
        SCOPED_TRACE (c.name);
        const FreshAppDataFolder fresh;
        SessionRig rig;
        const auto folder = fresh.folder;
        const auto file = folder.getChildFile ("Tindral.settings");
        auto settings = QM::StandaloneSettingsFile::open (file);
        const ScopedWriteGate gate (*settings);
        auto holder = rig.makeHolder (settings.get());
        auto& editorState = processorOf (*holder).editorState;
        // This copy's own choice. It has to reach the new folder even where another copy has
        // already stored a different theme.
        editorState.theme = 3;
        editorState.saveToFile();
        ASSERT_TRUE (settings->writeNow());
        const auto programFiles = writeProgramFiles (folder);
        // These two are no files the next start needs, so they must stay behind in the moved
        // folder.
        folder.getChildFile ("Scanner Logs/old.txt").create();
        folder.getChildFile ("Notes.txt").replaceWithText ("not the program's");

        const auto moved = folder.getSiblingFile ("Tindral-moved");
        ASSERT_TRUE (folder.moveFileTo (moved));

        if (c.anotherCopyTakesTheNewFolderFirst)
        {
            // Lives in this block only, so the folder is free again once the block ends.
            auto other = QM::StandaloneSettingsFile::open (file);
            ASSERT_EQ (other->getKept(), QM::StandaloneSettingsFile::Settings::Kept::inTheFile);
            other->setValue ("mark", "other copy");
            ASSERT_TRUE (other->writeNow());
            // Stands for preferences the other copy saved. They are the one thing in the new
            // folder that the running copy may replace.
            folder.getChildFile ("Preferences").replaceWithText ("theme:2\r\n");
            settings->setValue ("mark", "waiting");
            EXPECT_FALSE (settings->writeNow()) << "the other copy holds the folder";
        }
        else
        {
            // Written anew at the path after the move (the install step run again): kept.
            folder.createDirectory();
            // A file that is already in the new folder must win over the one from the moved
            // folder.
            folder.getChildFile ("ScannerLocation").replaceWithText ("/opt/new-scanner\n");
        }

        settings->setValue ("mark", "first copy");
        if (c.endsBeforeItWritesAgain)
        {
            // The program's end: the holder goes, then the settings are written.
            holder.reset();
            // With the holder gone, saving the settings alone must still carry the files and the
            // preferences.
            ASSERT_TRUE (settings->saveIfNeeded());
        }
        else
            ASSERT_TRUE (settings->writeNow());
        TestHelpers::runMessageLoop (50);

        for (const auto& [name, content] : programFiles)
        {
            juce::ignoreUnused (content);
            // In the first case ScannerLocation was written anew, so the new text is expected,
            // with \r\n because replaceWithText() turned the \n into that. Elsewhere the file must
            // equal the one in the moved folder.
            const auto expected = ! c.anotherCopyTakesTheNewFolderFirst && name == "ScannerLocation" ? juce::String ("/opt/new-scanner\r\n")
                                                                                                         : moved.getChildFile (name).loadFileAsString();
            EXPECT_TRUE (folder.getChildFile (name).existsAsFile()) << name;
            EXPECT_EQ (folder.getChildFile (name).loadFileAsString(), expected) << name;
        }
        const auto preferences = folder.getChildFile ("Preferences").loadFileAsString();
        // Theme 3 belongs to the running copy. In two of the cases it has replaced the theme 2
        // that the other copy left.
        EXPECT_TRUE (preferences.contains ("theme:3")) << "this copy's theme: " << preferences;
        EXPECT_FALSE (folder.getChildFile ("Notes.txt").exists()) << "only the program's files come along";
        EXPECT_FALSE (folder.getChildFile ("Scanner Logs").exists());
        juce::PropertiesFile written (file, QM::StandaloneSettingsFile::options());
        EXPECT_EQ (written.getValue ("mark"), "first copy");
        // In the last case the holder is already gone, and with it the notice to look at.
        if (holder != nullptr)
            EXPECT_FALSE (holder->startNotice.contains ("could not be carried")) << holder->startNotice;
        EXPECT_TRUE (moved.getChildFile ("InstallLocation").existsAsFile()) << "the moved folder keeps its files";
        holder.reset();
    }
}

// A file the new folder needs that cannot come along: the copy says which, and where it stays.
TEST (StandaloneSettingsFile, AFileThatCannotBeCarriedIntoTheNewFolderIsToldWithWhereItStays)
{
    MovedFolderRig m;
    // A pipe in place of the scanner's settings: no file that can be copied.
    const auto scannerSettings = m.folder.getChildFile ("Plugin Scanner.settings");
    // The regular file has to go first, as mkfifo() fails on a path that exists. The pipe then
    // moves along with the folder.
    scannerSettings.deleteFile();
    ASSERT_EQ (::mkfifo (scannerSettings.getFullPathName().toRawUTF8(), 0600), 0);

    ASSERT_TRUE (m.moveFolder());
    m.settings->setValue ("mark", "after the move");
    ASSERT_TRUE (m.settings->writeNow());
    TestHelpers::runMessageLoop (50);

    // The notice must name both the file that stayed behind and the folder it is in, so that the
    // user can fetch it by hand.
    const auto& told = m.holder->startNotice;
    EXPECT_TRUE (told.contains ("could not be carried over")) << told;
    EXPECT_TRUE (told.contains ("Plugin Scanner.settings")) << told;
    EXPECT_TRUE (told.contains (m.moved.getFullPathName())) << told;
    EXPECT_FALSE (told.contains ("InstallLocation")) << "the others came along: " << told;
    EXPECT_TRUE (m.folder.getChildFile ("InstallLocation").existsAsFile());
    // The path leads into the new folder, where nothing may have been put in place of the file
    // that could not come along.
    EXPECT_FALSE (scannerSettings.exists());
}

// The settings folder moved away, and the new folder at the path takes no bytes for a while
// (read-only, a full disk): one notice says so, and where the files the next start needs stay;
// once it can be written, the session, the preferences and those files all reach it, and the
// notice goes.
TEST (StandaloneSettingsFile, ANewFolderThatCannotBeWrittenForAWhileGetsTheMovedFilesOnceItCan)
{
    MovedFolderRig m;
    auto& editorState = processorOf (*m.holder).editorState;
    editorState.theme = 3;
    editorState.saveToFile();
    ASSERT_TRUE (m.moveFolder());
    // The new folder exists but is empty, so what fails below is the writing into it and not its
    // creation.
    ASSERT_TRUE (m.folder.createDirectory());

    {
        // With a limit of 0 no file can take a single byte until the block ends.
        const TestHelpers::ScopedFileSizeLimit noBytes (0);
        m.settings->setValue ("mark", "written once it can be");
        EXPECT_FALSE (m.settings->writeNow());
        // Chosen after the move and while nothing can be written. Later this value has to arrive,
        // not the theme 3 that lies in the moved folder.
        editorState.theme = 2;
        editorState.saveToFile();
        TestHelpers::runMessageLoop (50);
        // A copy of the text, so the checks below speak of one moment even if the notice changes.
        const auto told = m.holder->startNotice;
        EXPECT_TRUE (told.contains ("cannot write")) << told;
        EXPECT_TRUE (told.contains (m.moved.getFullPathName())) << "where the files stay: " << told;
        EXPECT_FALSE (told.contains ("keeps its settings in a new folder")) << "nothing untrue: " << told;
        EXPECT_FALSE (told.contains ("could not be carried")) << told;

        // Two more failing writes follow, with a newer value. The unchanged counter shows that
        // they add no further notice.
        const auto counter = m.holder->statusCounter;
        m.settings->setValue ("mark", "written once it can be, later");
        EXPECT_FALSE (m.settings->writeNow());
        EXPECT_FALSE (m.settings->writeNow());
        TestHelpers::runMessageLoop (50);
        EXPECT_EQ (m.holder->statusCounter, counter) << "told once: " << m.holder->startNotice;
    }

    EXPECT_TRUE (m.settings->writeNow());
    TestHelpers::runMessageLoop (50);
    for (const auto& [name, content] : m.programFiles)
    {
        juce::ignoreUnused (content);
        EXPECT_TRUE (m.folder.getChildFile (name).existsAsFile()) << name;
        // The moved folder is the reference here, because its files have the line ends that were
        // really written.
        EXPECT_EQ (m.folder.getChildFile (name).loadFileAsString(), m.moved.getChildFile (name).loadFileAsString()) << name;
    }
    const auto preferences = m.folder.getChildFile ("Preferences").loadFileAsString();
    EXPECT_TRUE (preferences.contains ("theme:2")) << preferences;
    juce::PropertiesFile written (m.file, QM::StandaloneSettingsFile::options());
    // The newest value set during the failing spell, so the later change was not lost to the
    // earlier one.
    EXPECT_EQ (written.getValue ("mark"), "written once it can be, later");
    EXPECT_EQ (m.holder->startNotice, "") << "the notice goes once all is written";
}

// A link among the files the next start needs is carried over as the link, leading where it
// led (also elsewhere, nowhere, or into /proc); nothing is read or written through it.
TEST (StandaloneSettingsFile, ALinkInTheMovedFolderIsCarriedOverAsTheLink)
{
    MovedFolderRig m;
    const auto shared = TestHelpers::makeTempFolder ("shared");
    const auto location = shared.getChildFile ("scanner location");
    ASSERT_TRUE (location.replaceWithText ("/opt/elsewhere\n"));
    const auto locationBefore = location.loadFileAsString();
    // The first target is a real file outside the folder, the second does not exist, the third
    // belongs to the system. Following any of them would read or create something that is not the
    // program's.
    const std::map<juce::String, juce::String> links {
        { "ScannerLocation", location.getFullPathName() },
        { "BlackListedPlugins.txt", "../Tindral-shared/blacklist.txt" },   // relative, leading nowhere
        { "InstallLocation", "/proc/self/environ" },
    };
    for (const auto& [name, target] : links)
    {
        // symlink() does not replace an existing file, so the one the rig wrote is removed first.
        m.folder.getChildFile (name).deleteFile();
        ASSERT_EQ (::symlink (target.toRawUTF8(), m.folder.getChildFile (name).getFullPathName().toRawUTF8()), 0) << name;
    }

    ASSERT_TRUE (m.moveFolder());
    m.settings->setValue ("mark", "after the move");
    ASSERT_TRUE (m.settings->writeNow());
    TestHelpers::runMessageLoop (50);

    for (const auto& [name, target] : links)
    {
        const auto carried = m.folder.getChildFile (name);
        EXPECT_TRUE (carried.isSymbolicLink()) << name;
        char buffer[4096] = {};
        // readlink() adds no end mark, so the buffer is zeroed and one byte is kept back. It
        // returns -1 on failure, which is raised to 0 below and gives an empty string that matches
        // no target.
        const auto length = ::readlink (carried.getFullPathName().toRawUTF8(), buffer, sizeof (buffer) - 1);
        EXPECT_EQ (juce::String::fromUTF8 (buffer, (int) std::max<ssize_t> (length, 0)), target) << name;
    }
    // The file behind the first link must be untouched, for a write through the link would have
    // landed here.
    EXPECT_EQ (location.loadFileAsString(), locationBefore);
    // From the program's folder the relative target leads to this sibling, which would exist if
    // something had been written through that link.
    EXPECT_FALSE (m.folder.getSiblingFile ("Tindral-shared").exists()) << "nothing is written through a link";
    EXPECT_FALSE (m.holder->startNotice.contains ("could not be carried")) << m.holder->startNotice;
    // A plain file next to the links still comes along with its content.
    EXPECT_EQ (m.folder.getChildFile ("Plugin Scanner.settings").loadFileAsString(),
               m.moved.getChildFile ("Plugin Scanner.settings").loadFileAsString());
}

// A kill while the settings were written leaves the framework's temporary file beside them: the
// next copy that holds the folder removes those, and nothing else; a copy started while another
// holds it leaves them, for that one may be writing one.
TEST (StandaloneSettingsFile, TheCopyThatHoldsTheFolderRemovesTheTemporaryFilesOfKilledWrites)
{
    SessionRig rig;
    const auto folder = rig.file.getParentDirectory();
    // Its name would fit the pattern too, and a link inside the folder leads to it. If the
    // clean-up followed links, this file would be lost.
    const auto outside = TestHelpers::makeTempFolder ("outside").getChildFile ("Tindral_temp99.settings");
    ASSERT_TRUE (outside.replaceWithText ("someone else's"));

    struct Entry { const char* name; bool leftover; };
    // The names to be removed have lowercase hex digits directly after Tindral_temp, with or
    // without an added number, and end in .settings. The others each miss one point: no digits,
    // capitals, ten digits, another ending, or the name of another file in front.
    const Entry entries[] = {
        { "Tindral_temp1a2b3c4d.settings", true },
        { "Tindral_temp0.settings", true },
        { "Tindral_tempffffffff.settings", true },
        { "Tindral_tempab12.settings", true },      // a number added to a name that was taken
        { "Tindral_temp7f_2.settings", true },
        { "Tindral_tempXYZ.settings", false },
        { "Tindral_temp.settings", false },
        { "Tindral_temp1A2B.settings", false },
        { "Tindral_temp1a2b.settings.bak", false },
        { "Tindral_temp1a2b3c4d5e.settings", false },
        { "Preferences_temp1a2b", false },
        { "Plugin Scanner_temp1a2b.settings", false },
        { "Tindral.settings.refused", false },
        { "MyTindral_temp1a2b.settings", false },
    };
    for (const auto& e : entries)
        ASSERT_TRUE (folder.getChildFile (e.name).replaceWithText ("x")) << e.name;
    // A link and a folder of the pattern are no leftover of a write.
    ASSERT_TRUE (outside.createSymbolicLink (folder.getChildFile ("Tindral_temp99.settings"), true));
    // A folder with a fitting name and something inside, so that a wrongful removal would show in
    // the file below it.
    ASSERT_TRUE (folder.getChildFile ("Tindral_tempbeef.settings").createDirectory());
    folder.getChildFile ("Tindral_tempbeef.settings/inside").create();

    auto first = QM::StandaloneSettingsFile::open (rig.file);
    ASSERT_EQ (first->getKept(), QM::StandaloneSettingsFile::Settings::Kept::inTheFile);
    // A single check for both kinds: an entry must exist afterwards exactly when it is not marked
    // as a leftover.
    for (const auto& e : entries)
        EXPECT_EQ (folder.getChildFile (e.name).exists(), ! e.leftover) << e.name;
    EXPECT_TRUE (folder.getChildFile ("Tindral_temp99.settings").isSymbolicLink());
    EXPECT_EQ (outside.loadFileAsString(), "someone else's") << "a link is not followed";
    EXPECT_TRUE (folder.getChildFile ("Tindral_tempbeef.settings/inside").existsAsFile());

    // While the first copy holds the folder, a temporary file there may be its write under way.
    const auto underWay = folder.getChildFile ("Tindral_temp5e5e.settings");
    // Has a fitting name but appears after the first copy took the folder, as its own temporary
    // file would during a write.
    ASSERT_TRUE (underWay.replaceWithText ("being written"));
    auto second = QM::StandaloneSettingsFile::open (rig.file);
    ASSERT_EQ (second->getKept(), QM::StandaloneSettingsFile::Settings::Kept::notWhileAnotherCopyRuns);
    EXPECT_TRUE (underWay.existsAsFile()) << "a second copy removes nothing";
    second.reset();

    // Its own writes leave none behind.
    first->setValue ("mark", "written");
    ASSERT_TRUE (first->writeNow());
    // The first copy has to let go before the next open(), because the clean-up is left to the
    // copy that holds the folder.
    first.reset();
    EXPECT_EQ (QM::StandaloneSettingsFile::open (rig.file)->getKept(), QM::StandaloneSettingsFile::Settings::Kept::inTheFile);
    EXPECT_FALSE (underWay.exists()) << "the next copy that holds the folder removes it";
}

// Feeds saved window sizes to chooseEditorSize() and checks the editor size that comes out. The
// function is called without a window, so neither a display nor a processor is needed.
TEST (MainWindowSize, TheSavedSizeComesBackWithinTheEditorsLimitsAndShape)
{
    // An editor that keeps the shape 2:1. The second constrainer has the same limits but no fixed
    // shape, which shows what the shape alone changes.
    juce::ComponentBoundsConstrainer limits;
    limits.setSizeLimits (500, 250, 4000, 2000);
    limits.setFixedAspectRatio (2.0);
    juce::ComponentBoundsConstrainer free;
    free.setSizeLimits (500, 250, 4000, 2000);

    struct Case { const char* name; juce::var width, height; const juce::ComponentBoundsConstrainer* limits; juce::Rectangle<int> screen, expected; };
    // The editor's own size, expected wherever the saved one cannot be used, and an empty screen,
    // which stands for no limit by the screen.
    const juce::Rectangle<int> editor (0, 0, 1000, 500), noScreen;
    // The window is 10 wider and 40 higher than the editor. A saved 1210 x 700 thus gives 1200 x
    // 660, which the free editor keeps and the 2:1 shape turns into 1200 x 600; 638 leads to the
    // same height. On a 1920 x 1080 screen 1920 - 10 = 1910 is the widest, and half of it is 955.
    const Case cases[] = {
        { "nothing saved", {}, {}, &limits, noScreen, editor },
        { "a saved size", 1210, 700, &limits, noScreen, { 1200, 600 } },
        { "the notice strip's height does not matter", 1210, 638, &limits, noScreen, { 1200, 600 } },
        { "below the minimum", 100, 60, &limits, noScreen, { 500, 250 } },
        { "above the maximum", 90000, 90000, &limits, noScreen, { 4000, 2000 } },
        { "larger than the screen", 3000, 1500, &limits, { 0, 0, 1920, 1080 }, { 1910, 955 } },
        { "negative", -5, -5, &limits, noScreen, editor },
        { "text", "wide", "tall", &limits, noScreen, editor },
        { "any shape", 1210, 700, &free, noScreen, { 1200, 660 } },
        { "an editor without limits", 1210, 700, nullptr, noScreen, editor },
    };

    for (const auto& c : cases)
    {
        juce::PropertySet settings;
        // A void width stands for a first start: neither key is set, which is not the same as
        // storing an empty value.
        if (! c.width.isVoid())
        {
            settings.setValue (Holder::Keys::windowWidth, c.width);
            settings.setValue (Holder::Keys::windowHeight, c.height);
        }
        const auto size = QM::StandaloneFilterWindow::chooseEditorSize (&settings, editor, 10, 40, c.limits, c.screen);
        EXPECT_EQ (size.getWidth(), c.expected.getWidth()) << c.name;
        EXPECT_EQ (size.getHeight(), c.expected.getHeight()) << c.name;
    }
}

// The device's callback comes on a thread that must not touch what the message thread reads. The
// test checks that the change arrives there later, and just once.
TEST (DeviceStop, AStopOnAnotherThreadChangesTheStatusOnTheMessageThread)
{
    SessionRig rig;
    // No settings are needed here, so this holder also runs without any.
    auto holder = rig.makeHolder (nullptr);
    const auto counter = holder->statusCounter;

    // As libjack does when its server goes away.
    std::thread ([&] { holder->audioDeviceStopped(); }).join();
    // The join means that the callback has already returned, and no message has been handled
    // since. The change can therefore only be on its way.
    EXPECT_FALSE (holder->audioStopped) << "nothing the message thread reads was written on the device's thread";
    EXPECT_EQ (holder->statusCounter, counter);

    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return holder->audioStopped; }, 2000));
    // One stop raises the counter by exactly one, so the status is neither skipped nor changed
    // twice.
    EXPECT_EQ (holder->statusCounter, counter + 1);

    // A change still on its way when the holder goes is dropped.
    std::thread ([&] { holder->audioDeviceStopped(); }).join();
    // The holder goes before the message loop has run again, with the second stop still waiting to
    // be handled.
    holder.reset();
    // Runs the loop so that the waiting message is delivered now. It must notice that its holder
    // is gone and leave the freed memory alone.
    TestHelpers::runMessageLoop (100);
}
