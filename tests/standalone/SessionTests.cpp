// What the standalone program keeps from one run to the next: the session (the
// processor's state) and the window size in its settings file, which is read through
// the input guard; and a device that stops on a thread of its own.
#include "StandaloneFakes.h"
#include "engine/Processor.h"
#include "platform/SafeXml.h"
#include "standalone/StandaloneFilterWindow.h"
#include "standalone/StandaloneSettingsFile.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>
#include <thread>

using Holder = QM::StandalonePluginHolder;

namespace
{
    struct SessionRig
    {
        FakeMidiLister lister;
        FakeMidiSwitches switches;
        std::shared_ptr<RecordingPortBackend::Shared> port = std::make_shared<RecordingPortBackend::Shared>();
        VirtualMidiOutput virtualOutput { std::make_unique<RecordingPortBackend> (port) };
        juce::File file = TestHelpers::makeTempFolder ("session").getChildFile ("Tindral.settings");

        std::unique_ptr<Holder> makeHolder (juce::PropertySet* settings)
        {
            return std::make_unique<Holder> (&virtualOutput, settings, juce::String(), juce::Array<Holder::PluginInOuts>(),
                                             Holder::DeviceSeams { &lister, &switches });
        }
    };

    Processor& processorOf (Holder& holder) { return dynamic_cast<Processor&> (*holder.processor); }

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
        std::function<void (const juce::File&)> write;
        bool refused;
    };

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

    auto text (juce::String content) { return [content] (const juce::File& f) { f.replaceWithText (content); }; }

    /** The device setup written as escaped text in its value, nested this deep. */
    auto escapedDeviceSetup (int depth)
    {
        return [depth] (const juce::File& f)
        {
            juce::MemoryOutputStream out;
            out << "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"audioSetup\" val=\"";
            for (int i = 0; i < depth; ++i)
                out << "&lt;DEVICESETUP&gt;";
            out << "\"/></PROPERTIES>";
            f.replaceWithText (out.toString());
        };
    }
}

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
        TestHelpers::runMessageLoop (200);
        edited = stateText (processor);
    } // the holder goes as the window does at every end of the program

    ASSERT_TRUE (settings->getValue (Holder::Keys::processorState).isNotEmpty());
    settings->saveIfNeeded();

    auto reopened = QM::StandaloneSettingsFile::open (rig.file);
    auto holder = rig.makeHolder (reopened.get());
    auto& processor = processorOf (*holder);
    EXPECT_EQ (processor.model.getWorkingPattern().noOfBarsIdx, 1);
    EXPECT_EQ (processor.model.getWorkingPattern().steps[3].shapeValue, 2);
    EXPECT_EQ (processor.getHostType(), 2);
    EXPECT_EQ (stateText (processor), edited) << "the whole session comes back, before any editor exists";
}

TEST (Session, AStoredStateThatIsNoStateLeavesTheDefaults)
{
    // A size of its own that is negative or more than its characters hold is refused before
    // anything is allocated.
    for (auto value : { "not base64 at all !!", "AAAAAAAA", "VkMyIQ==", "-4880.VMjLgbgN...O+fWarAh", "4000000000.VMjLgbgN" })
    {
        SessionRig rig;
        juce::PropertiesFile settings (rig.file, QM::StandaloneSettingsFile::options());
        settings.setValue (Holder::Keys::processorState, value);
        auto holder = rig.makeHolder (&settings);
        EXPECT_EQ (processorOf (*holder).model.getWorkingPattern().noOfBarsIdx, 0) << value;
    }
}

TEST (StandaloneSettingsFile, EveryHostileFileIsRefusedOrReadWithinASecondAndTheProgramThenWorks)
{
    const FileCase cases[] = {
        { "missing", [] (const juce::File&) {}, false },
        { "a good file", text ("<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"windowX\" val=\"40\"/></PROPERTIES>"), false },
        { "XML with another root", text ("<?xml version=\"1.0\"?><SOMETHING><VALUE name=\"x\" val=\"1\"/></SOMETHING>"), false },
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
              const juce::String filler = juce::String::repeatedString ("<!-- x -->", 100000);
              while (out.getPosition() <= ZB::SafeXml::defaultLimits.maxBytes)
                  out << filler;
              out << "</PROPERTIES>";
          }, true },
    };

    for (const auto& c : cases)
    {
        SessionRig rig;
        c.write (rig.file);
        const auto refusedCopy = rig.file.getSiblingFile ("Tindral.settings.refused");

        const auto start = juce::Time::getMillisecondCounterHiRes();
        auto settings = QM::StandaloneSettingsFile::open (rig.file);
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1000.0 * TestHelpers::sanitizerSlowdown) << c.name;
        ASSERT_NE (settings, nullptr) << c.name;

        EXPECT_EQ (refusedCopy.existsAsFile(), c.refused) << c.name << ": a refused file is kept aside for the user";
        if (c.refused)
            EXPECT_TRUE (settings->getAllProperties().size() == 0) << c.name;

        // The program then works: a holder runs on these settings and the next start reads what it saved.
        rig.makeHolder (settings.get()).reset();
        ASSERT_TRUE (settings->saveIfNeeded()) << c.name;
        EXPECT_TRUE (QM::StandaloneSettingsFile::open (rig.file)->getValue (Holder::Keys::processorState).isNotEmpty()) << c.name;
    }
}

TEST (MainWindowSize, TheSavedSizeComesBackWithinTheEditorsLimitsAndShape)
{
    juce::ComponentBoundsConstrainer limits;
    limits.setSizeLimits (500, 250, 4000, 2000);
    limits.setFixedAspectRatio (2.0);
    juce::ComponentBoundsConstrainer free;
    free.setSizeLimits (500, 250, 4000, 2000);

    struct Case { const char* name; juce::var width, height; const juce::ComponentBoundsConstrainer* limits; juce::Rectangle<int> screen, expected; };
    const juce::Rectangle<int> editor (0, 0, 1000, 500), noScreen;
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

TEST (DeviceStop, AStopOnAnotherThreadChangesTheStatusOnTheMessageThread)
{
    SessionRig rig;
    auto holder = rig.makeHolder (nullptr);
    const auto counter = holder->statusCounter;

    // As libjack does when its server goes away.
    std::thread ([&] { holder->audioDeviceStopped(); }).join();
    EXPECT_FALSE (holder->audioStopped) << "nothing the message thread reads was written on the device's thread";
    EXPECT_EQ (holder->statusCounter, counter);

    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return holder->audioStopped; }, 2000));
    EXPECT_EQ (holder->statusCounter, counter + 1);

    // A change still on its way when the holder goes is dropped.
    std::thread ([&] { holder->audioDeviceStopped(); }).join();
    holder.reset();
    TestHelpers::runMessageLoop (100);
}
