// The list window's content: rows, layout, and the end of a scan.
#include "ScannerTestSupport.h"
#include "scanner/UI/CustomPluginListComponent.h"
#include "platform/SafeXml.h"
#include "scanner/UI/LatoLNF.h"
#include "support/AlertPixels.h"
#include <gtest/gtest.h>
#include <cmath>

using namespace PluginScanner;
using namespace ScannerTests;

namespace
{
    juce::AlertWindow* findAlert (const juce::String& title)
    {
        auto& modal = *juce::ModalComponentManager::getInstance();
        for (int i = 0; i < modal.getNumModalComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (modal.getModalComponent (i)))
                if (alert->getName() == title)
                    return alert;
        return nullptr;
    }

    class ListWindow : public ::testing::Test
    {
    protected:
        CustomKnownPluginList list;
        juce::AudioPluginFormatManager formats;

        void SetUp() override
        {
            list.deleteBlacklistFile();
            formats.addFormat (new FakeFormat()); // no default folders: a scan ends at once
            list.setCustomScanner (std::make_unique<FakeScanner>());
        }

        void TearDown() override { list.deleteBlacklistFile(); }
    };
}

TEST_F (ListWindow, ScanButtonsComeBackAfterEveryReport)
{
    struct Case { bool withInstrument; const char* title; };
    for (auto c : { Case { false, "No Instruments found" }, Case { true, "Scanning complete" } })
    {
        list.clear();
        if (c.withInstrument)
            list.addType (makeDescription ("Alpha", "Fake", "alpha", 1));

        CustomPluginListComponent component (formats, list, nullptr, true);
        EXPECT_FALSE (component.getScanButton().isVisible());
        EXPECT_FALSE (component.getCustomScanButton().isVisible());

        juce::AlertWindow* alert = nullptr;
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return (alert = findAlert (c.title)) != nullptr; })) << c.title;
        EXPECT_FALSE (component.isScanRunning());

        alert->exitModalState (0);
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return component.getScanButton().isVisible(); })) << c.title;
        EXPECT_TRUE (component.getCustomScanButton().isVisible());
    }
}

TEST_F (ListWindow, ReportListsFileNamesBySectionAndEachInstrumentOnce)
{
    EXPECT_EQ (CustomPluginListComponent::makeReportText ({ "/p/empty.so" }, { "/p/crash.so", "/q/Hang Fixture.vst3" }, { "Kars", "Nekobi" }),
               "The following files encountered fatal errors during validation:\n\ncrash.so, Hang Fixture.vst3\n\n"
               "The following files appeared to be plugin files, but failed to load correctly:\n\nempty.so\n\n"
               "The following Instruments have been found:\n\nKars, Nekobi");
    EXPECT_EQ (CustomPluginListComponent::makeReportText ({}, {}, { "Kars" }), "The following Instruments have been found:\n\nKars");
}

TEST_F (ListWindow, BlacklistedRowsFollowThePluginsAndButtonsMoveLeft)
{
    list.addType (makeDescription ("Beta", "Fake", "beta", 2));
    list.addType (makeDescription ("Alpha", "Fake", "alpha", 1));
    list.addToBlacklist ("/p/crash.so");

    CustomPluginListComponent component (formats, list, nullptr, false);
    TestHelpers::runMessageLoop (30);
    EXPECT_EQ (component.getTable().getModel()->getNumRows(), 3);
    EXPECT_EQ (namesOf (list.getTypes()).joinIntoString (","), "Alpha,Beta"); // sorted by name at start

    component.setSize (600, 400);
    EXPECT_EQ (component.getOptionsButton().getX(), 2);
    EXPECT_GE (component.getScanButton().getX(), juce::jmax (82, component.getOptionsButton().getRight()));
    EXPECT_GE (component.getCustomScanButton().getX(), juce::jmax (149, component.getScanButton().getRight()));
    EXPECT_EQ (component.getCustomScanButton().getBottom(), 398);
    EXPECT_EQ (component.getTable().getBottom(), 2 + (396 - 24) - 3);

    // While the scan button is hidden, the custom scan button takes its place.
    const auto scanX = component.getScanButton().getX();
    component.getScanButton().setVisible (false);
    component.resized();
    EXPECT_EQ (component.getCustomScanButton().getX(), scanX);

    // Removing the blacklisted row takes it off the list's blacklist.
    component.removePluginItem (2);
    EXPECT_TRUE (list.getBlacklistedFiles().isEmpty());
}

TEST_F (ListWindow, TheReportNamesAsFatalOnlyWhatCrashedInThisScan)
{
    // A folder the format searches by default: one instrument, one file that loads but holds
    // no plug-in, one that crashes its worker.
    const auto folder = TestHelpers::makeTempFolder ("reportfolder");
    const auto synth = folder.getChildFile ("Synth.fake"), empty = folder.getChildFile ("Empty.fake"),
               crash = folder.getChildFile ("Crash.fake");
    for (auto f : { synth, empty, crash })
        f.create();

    juce::AudioPluginFormatManager scanFormats;
    auto* format = new FakeFormat();
    format->defaultLocations = juce::FileSearchPath (folder.getFullPathName());
    scanFormats.addFormat (format);
    auto scanner = std::make_unique<FakeScanner>();
    scanner->answers[synth.getFullPathName()] = { true, "Synth", "Synth" };
    scanner->answers[crash.getFullPathName()] = { false, "", "" };
    list.setCustomScanner (std::move (scanner));

    // Each run as the program starts it: the window is built first, then the list is read
    // back from the settings file, then the scan starts.
    auto runProgramScan = [&] (const juce::XmlElement* saved)
    {
        CustomPluginListComponent component (scanFormats, list, nullptr, true);
        if (saved != nullptr)
            list.recreateFromXml (*saved);
        juce::AlertWindow* alert = nullptr;
        EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return (alert = findAlert ("Scanning complete")) != nullptr; }));
        const auto report = component.getLastReport();
        if (alert != nullptr)
            alert->exitModalState (0);
        TestHelpers::runMessageLoop (30);
        return report;
    };

    const auto first = runProgramScan (nullptr);
    EXPECT_TRUE (first.contains ("fatal errors during validation:\n\nCrash.fake\n\n")) << first;
    EXPECT_TRUE (first.contains ("failed to load correctly:\n\nEmpty.fake\n\n")) << first;

    const auto saved = list.createXml();
    ASSERT_NE (saved, nullptr);
    const auto second = runProgramScan (saved.get());
    EXPECT_EQ (second, "The following Instruments have been found:\n\nSynth") << second;
}

// The report boxes as the scanner shows them (its look is the program's default): the
// icon whole inside the box and clear of the title and text, at 1x and 2x.
TEST_F (ListWindow, ReportBoxesKeepTheirIconWholeAndClearOfTheText)
{
    LatoLNF look;
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    const auto pictures = juce::File (TINDRAL_BUILD_DIR).getChildFile ("scanner-dialogs");
    pictures.createDirectory();

    struct Case { bool withInstrument; const char* title; };
    for (auto c : { Case { false, "No Instruments found" }, Case { true, "Scanning complete" } })
    {
        list.clear();
        if (c.withInstrument)
            list.addType (makeDescription ("Alpha", "Fake", "alpha", 1));

        CustomPluginListComponent component (formats, list, nullptr, true);
        juce::AlertWindow* alert = nullptr;
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return (alert = findAlert (c.title)) != nullptr; })) << c.title;
        for (float scale : { 1.0f, 2.0f })
        {
            EXPECT_TRUE (AlertPixels::iconIsWholeAndClear (*alert, scale));
            AlertPixels::save (*alert, scale, pictures.getChildFile (juce::String (c.title).removeCharacters (" ") + "-x"
                                                                     + juce::String ((int) scale) + ".png"));
        }
        alert->exitModalState (0);
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return component.getScanButton().isVisible(); }));
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

// The progress bar of a scan and of the log export, in the scanner's look: its track stands
// out from the window, its fill from the track, and the share done (drawn over both) reads on
// either.
TEST_F (ListWindow, AProgressBarsTrackFillAndShareStandOut)
{
    const auto contrast = [] (juce::Colour a, juce::Colour b)
    {
        const auto luminance = [] (juce::Colour c)
        {
            const auto linear = [] (juce::uint8 v)
            {
                const double x = v / 255.0;
                return x <= 0.03928 ? x / 12.92 : std::pow ((x + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
        };
        const auto la = luminance (a), lb = luminance (b);
        return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
    };

    LatoLNF look;
    double progressShare = 0.5;
    juce::ProgressBar bar (progressShare);
    bar.setLookAndFeel (&look);
    const auto window = look.findColour (juce::ResizableWindow::backgroundColourId);
    const auto track = bar.findColour (juce::ProgressBar::backgroundColourId);
    const auto fill = bar.findColour (juce::ProgressBar::foregroundColourId);
    const auto share = LatoLNF::progressShare();
    EXPECT_GE (contrast (track, window), 1.4);
    EXPECT_GE (contrast (fill, track), 2.5);
    EXPECT_GE (contrast (share, track), 4.4);
    EXPECT_GE (contrast (share, fill), 4.4);
    bar.setLookAndFeel (nullptr);
}

// "Options...", "Scan" and "Add Custom Plugin Locations" keep a gap between them, whichever
// are shown and however wide the window is.
TEST_F (ListWindow, TheButtonsBelowTheTableNeverTouch)
{
    LatoLNF look;
    for (int width : { 400, 600, 900 })
        for (bool scanShown : { true, false })
        {
            CustomPluginListComponent component (formats, list, nullptr, false);
            component.setLookAndFeel (&look);
            component.getScanButton().setVisible (scanShown);
            component.setSize (width, 400);
            std::vector<juce::Rectangle<int>> shown;
            for (juce::Component* button : { static_cast<juce::Component*> (&component.getOptionsButton()),
                                             static_cast<juce::Component*> (&component.getScanButton()),
                                             static_cast<juce::Component*> (&component.getCustomScanButton()) })
                if (button->isVisible())
                    shown.push_back (button->getBounds());
            for (size_t i = 1; i < shown.size(); ++i)
                EXPECT_GE (shown[i].getX() - shown[i - 1].getRight(), CustomPluginListComponent::buttonGap)
                    << width << " " << scanShown << " button " << i;
            component.setLookAndFeel (nullptr);
        }
}

TEST_F (ListWindow, ABlacklistFileOverTheLimitIsToldOnce)
{
    const auto lines = (int) (ZB::SafeXml::maxTextFileBytes / 11) + 1000;
    juce::MemoryOutputStream text;
    for (int i = 0; i < lines; ++i)
        text << "/p/" << juce::String (i).paddedLeft ('0', 7) << "\n";
    ASSERT_TRUE (list.getBlacklistFile().replaceWithData (text.getData(), text.getDataSize()));

    CustomPluginListComponent component (formats, list, nullptr, false);
    juce::AlertWindow* alert = nullptr;
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return (alert = findAlert (CustomPluginListComponent::blacklistFileNoticeTitle)) != nullptr; }));
    alert->exitModalState (0);
    const auto alertIsGone = []
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)) != nullptr)
                return false;
        return true;
    };
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil (alertIsGone));

    // Read again, as a scan does, and a change for the table: no second alert.
    list.applyBlacklistFile();
    list.addToBlacklist ("/p/shown.so");
    const auto rows = list.getNumBlacklistedFiles();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return component.getTable().getModel()->getNumRows() == rows; }));
    EXPECT_EQ (findAlert (CustomPluginListComponent::blacklistFileNoticeTitle), nullptr);
}

// A blacklist file that cannot be written: the failures of a scan are not kept in it, which
// the scan's end says, and so does an alert when an entry taken off the list stays in it.
TEST_F (ListWindow, ABlacklistFileThatCannotBeWrittenIsToldAtTheScansEndAndAfterARemoval)
{
    // A link into a folder that is not there: nothing can be written where it leads. (A
    // read-only file, which root writes all the same, is in ScannerProgramTests.)
    const auto file = list.getBlacklistFile();
    file.deleteFile();
    const auto nowhere = TestHelpers::makeTempFolder ("unwritable").getChildFile ("missing/BlackListedPlugins.txt");
    ASSERT_TRUE (nowhere.createSymbolicLink (file, true));

    const auto folder = TestHelpers::makeTempFolder ("unwritablefolder");
    const auto synth = folder.getChildFile ("Synth.fake"), crash = folder.getChildFile ("Crash.fake");
    for (auto f : { synth, crash })
        f.create();
    juce::AudioPluginFormatManager scanFormats;
    auto* format = new FakeFormat();
    format->defaultLocations = juce::FileSearchPath (folder.getFullPathName());
    scanFormats.addFormat (format);
    auto scanner = std::make_unique<FakeScanner>();
    scanner->answers[synth.getFullPathName()] = { true, "Synth", "Synth" };
    scanner->answers[crash.getFullPathName()] = { false, "", "" };
    list.setCustomScanner (std::move (scanner));

    const auto told = "The blacklist file " + file.getFullPathName() + " could not be written";
    {
        CustomPluginListComponent component (scanFormats, list, nullptr, true);
        juce::AlertWindow* alert = nullptr;
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return (alert = findAlert ("Scanning complete")) != nullptr; }));
        const auto report = component.getLastReport();
        EXPECT_TRUE (report.contains ("fatal errors during validation:\n\nCrash.fake")) << report;
        EXPECT_TRUE (report.contains (told)) << report;
        alert->exitModalState (0);
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return component.getScanButton().isVisible(); }));

        // The crashed file is the row after the one plug-in.
        ASSERT_EQ (list.getBlacklistedFiles(), juce::StringArray (crash.getFullPathName()));
        component.removePluginItem (1);
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return (alert = findAlert ("Blacklist file not written")) != nullptr; }));
        alert->exitModalState (0);
        TestHelpers::runMessageLoop (30);
    }

    EXPECT_TRUE (file.isSymbolicLink() && file.getLinkedTarget() == nowhere) << "the link is left as it was";
    file.deleteFile();
}
