#pragma once
#include "base/ui/PluginLnF.h"
#include "editor/browsers/VarnPresetSelComp.h"
#include "engine/Processor.h"
#include "platform/PresetRoots.h"
#include "presets/PresetTexts.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>

namespace juce
{
    inline void PrintTo (const String& s, std::ostream* os) { *os << '"' << s << '"'; }
}

namespace BrowserTest
{
    namespace Texts = ZB::Presets::Texts;

    /** A pattern-preset file as the factory content or a user would have it. */
    inline void writePreset (const juce::File& file, const juce::String& name, bool readOnly = false,
                             const juce::String& fromGui = {}, const juce::String& version = "1.0.0",
                             int globalGate = 50)
    {
        juce::XmlElement root ("Tree");
        auto* info = root.createNewChildElement (Texts::headerChild);
        info->setAttribute (Texts::nameKey, name);
        info->setAttribute (Texts::categoryKey, "Bass");
        info->setAttribute (Texts::idBKey, Texts::idB);
        info->setAttribute (Texts::versionKey, version);
        info->setAttribute (Texts::idAKey, Texts::idA);
        info->setAttribute (Texts::readOnlyKey, readOnly ? "1" : "0");
        if (fromGui.isNotEmpty())
            root.createNewChildElement ("fromGUI")->setAttribute ("value", fromGui);
        auto* sequence = root.createNewChildElement (VarnelPreset::sequenceKey);
        sequence->setAttribute ("globalGate", globalGate);
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (root.writeTo (file));
    }

    inline juce::String presetFile (const juce::String& name) { return name + "." + VarnelPreset::extension; }

    /** The pattern's gate a preset file holds; -1 when it holds none. */
    inline int gateIn (const juce::File& file)
    {
        auto xml = juce::XmlDocument::parse (file);
        auto* sequence = xml != nullptr ? xml->getChildByName (VarnelPreset::sequenceKey) : nullptr;
        return sequence != nullptr ? sequence->getIntAttribute ("globalGate", -1) : -1;
    }

    /** The entry of a menu (sub-menus included) with this text, or null. */
    inline const juce::PopupMenu::Item* findEntry (const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().text == text)
                return &it.getItem();
        return nullptr;
    }

    /** Temporary preset roots (set before the processor exists, which reads them), a
        processor, and a browser on screen-less bounds with the editor's look. */
    struct Rig
    {
        juce::File base = TestHelpers::makeTempFolder ("browser");
        juce::File factoryRoot = base.getChildFile ("factory"), userRoot = base.getChildFile ("user");
        ZB::ScopedPresetRoots roots { factoryRoot, userRoot };
        Processor processor { false };
        EditorState& state = processor.editorState;
        ProcessorModel& model = processor.model;
        VarnelPreset& preset = model.patternPreset;
        SequenceState& pattern = model.channel.working;
        QM::PluginLnF look { &processor.editorState.theme };
        juce::File factory = preset.getRootFolder (Texts::factoryLabel);
        juce::File user = preset.getRootFolder (Texts::userLabel);
        juce::File favourites = preset.getRootFolder (Texts::favouritesLabel);
        std::unique_ptr<VarnPresetSelComp> browser;
        juce::File nextChoice;
        int chooserCalls = 0;

        Rig() { look.applyTheme(); }
        ~Rig() { browser.reset(); }

        /** A browser (instrument measures unless given) whose file chooser answers nextChoice at once. */
        VarnPresetSelComp& open (int width = 224, const PresetSelectorMeasures& measures = EditorEdition::instrument().presetSelector)
        {
            browser = std::make_unique<VarnPresetSelComp> (state, measures);
            browser->setLookAndFeel (&look);
            browser->setBounds (0, 0, width, juce::roundToInt (width * 24.0f / 224.0f));
            browser->chooseFile = [this] (const PresetBrowserBase::FileRequest&, std::function<void (const juce::File&)> done)
            {
                ++chooserCalls;
                done (nextChoice);
            };
            browser->showFolder = [] (const juce::File&, std::function<void (bool)> done) { done (true); };
            return *browser;
        }

        /** Opens a browser and waits until its first scan is shown. */
        VarnPresetSelComp& openScanned (int width = 224, const PresetSelectorMeasures& measures = EditorEdition::instrument().presetSelector)
        {
            auto& b = open (width, measures);
            EXPECT_TRUE (waitForIdle());
            return b;
        }

        bool waitForIdle()
        {
            TestHelpers::runMessageLoop (20);
            return TestHelpers::runMessageLoopUntil ([this] { return model.patternRefreshState.load() == presetRefreshIdle; }, 20000);
        }

        /** A rescan was asked for and is not shown yet: requested, or already taken up by the
            refresh thread (which of them depends on how soon that thread runs). */
        bool refreshIsUnderway() const
        {
            const int refresh = model.patternRefreshState.load();
            return refresh == presetRefreshRequested || refresh == presetRefreshScanning || refresh == presetRefreshFinished;
        }

        /** Asks for a rescan and waits for it to be shown. */
        bool rescan()
        {
            browser->requestRefresh();
            return waitForIdle();
        }

        /** The menu id of a drop-down entry by text (0 when absent). */
        int idOf (const juce::String& text)
        {
            auto& menu = browser->getPresetMenu();
            for (int i = 0; i < menu.getNumItems(); ++i)
                if (menu.getItemText (i) == text)
                    return menu.getItemId (i);
            return 0;
        }

        /** Chooses an entry as a click in the popup would. */
        void choose (const juce::String& text)
        {
            const int id = idOf (text);
            ASSERT_NE (id, 0) << text;
            browser->getPresetMenu().setSelectedId (id, juce::sendNotificationSync);
        }

        juce::StringArray fileNamesIn (const juce::File& folder) const
        {
            juce::StringArray names;
            for (auto& f : folder.findChildFiles (juce::File::findFiles, false, "*"))
                names.add (f.getFileName());
            names.sort (false);
            return names;
        }
    };

    /** Holds every scan of the rig's browser at its first user preset until released, so that
        a test acts while a scan certainly runs, however fast or slow the machine. A scan asked
        to stop (the browser closing) is let go at once. */
    struct HeldListing
    {
        explicit HeldListing (Rig& r) : rig (r)
        {
            for (auto& selection : rig.model.patternSelections)
                selection.reader = [this] (const juce::File& file)
                {
                    if (file.isAChildOf (rig.user))
                    {
                        ++filesBegun;
                        while (! mayGo.wait (5))
                            if (juce::Thread::currentThreadShouldExit())
                                break;
                    }
                    return readPatternPresetDescription (file, rig.preset);
                };
        }
        /** Lets the scan go and gives the selections back the kind's own reader; the browser's
            thread must not be listing by then (closed, or idle after its scans). */
        ~HeldListing()
        {
            release();
            for (auto& selection : rig.model.patternSelections)
                selection.reader = [&preset = rig.preset] (const juce::File& file) { return readPatternPresetDescription (file, preset); };
        }

        /** Runs the message loop until a scan waits at a user preset. */
        bool waitUntilHeld()
        {
            return TestHelpers::runMessageLoopUntil ([this] { return filesBegun.load() > 0; }, 20000);
        }

        void release() { mayGo.signal(); }

        Rig& rig;
        juce::WaitableEvent mayGo { true };   // stays open once signalled
        std::atomic<int> filesBegun { 0 };
    };

    inline juce::MouseEvent pressAt (juce::Component& c, float x, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        const auto now = juce::Time::getCurrentTime();
        const juce::Point<float> p (x, 5.0f);
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &c, &c, now, p, now, 1, false);
    }
}
