// Pictures of the top bar's controls and the settings page in each theme, written to the
// build folder ("topbar-gallery") for a person to look at; the checks only make sure the
// controls draw something where they sit.
#include "TopBarTestRig.h"
#include "base/ui/FloatBounds.h"
#include "base/ui/InstantImage.h"
#include "editor/lowerband/ClearButton.h"
#include "editor/lowerband/MagicDice.h"
#include "editor/lowerband/NoteValuesHolder.h"
#include "editor/topbar/ModeToggle.h"
#include "editor/topbar/PatternLengthControls.h"
#include "editor/pages/SettingsWindow.h"
#include "editor/topbar/TopBarButtons.h"

using namespace TopBarTest;

namespace
{
    /** The main panel's reference rectangles of the controls drawn here. */
    struct Bench : juce::Component
    {
        // The bench keeps only a reference to the rig, so the rig has to be created first and
        // destroyed last.
        explicit Bench (Rig& rigToUse) : rig (rigToUse)
        {
            setLookAndFeel (&rig.look);
            for (auto* c : std::initializer_list<juce::Component*> { &timeSig, &bars, &mode, &arp, &settings, &clear, &notes, &dice })
                addAndMakeVisible (c);
        }
        // The look belongs to the rig. It is taken off here so that the component no longer refers
        // to it when both go away.
        ~Bench() override { setLookAndFeel (nullptr); }

        void paint (juce::Graphics& g) override
        {
            g.drawImage (QM::InstantImage::loadResourceImage ("BaseFrameSkin" + juce::String (rig.state.theme) + ".png"),
                         getLocalBounds().toFloat());
        }

        void resized() override
        {
            // Positions below are in units of a 989 by 390 panel. At double size both factors are
            // 2, so the time signature's 220, 16, 46, 24 becomes 440, 32, 92, 48.
            const float sx = (float) getWidth() / 989.0f, sy = (float) getHeight() / 390.0f;
            auto place = [&] (juce::Component& c, float x, float y, float w, float h) { setFloatBounds (c, { x * sx, y * sy, w * sx, h * sy }); };
            place (timeSig, 220, 16, 46, 24);
            place (bars, 315, 16, 40, 24);
            place (mode, 696, 16, 96, 24);
            place (arp, 808, 16, 30, 24);
            place (settings, 852, 16, 28, 24);
            place (clear, 241, 270.5f, 90, 9);
            place (notes, 0, 286, 788, 104);
            place (dice, 803, 292, 170, 79);
        }

        // Declared before the controls because members are initialised in this order and each
        // control's initialiser reads rig.state.
        Rig& rig;
        TimeSigSelComp timeSig { rig.state };
        BarSelComp bars { rig.state };
        ModeToggle mode { rig.state };
        ARPButton arp { rig.state };
        SettingsButton settings { rig.state };
        ClearButton clear { rig.state };
        NoteValuesHolder notes { rig.state };
        MagicDice dice { rig.state, nullptr };
    };

    void save (const juce::Image& image, const juce::String& name)
    {
        auto folder = juce::File (TINDRAL_BUILD_DIR).getChildFile ("topbar-gallery");
        folder.createDirectory();
        const auto file = folder.getChildFile (name);
        // juce::FileOutputStream continues at the end of an existing file, so a picture left by an
        // earlier run would otherwise stay in front of the new one.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }

    // The right and bottom edges are exclusive. An area reaching outside the image would also
    // count those pixels, since getPixelAt returns a transparent colour there.
    int countDiffering (const juce::Image& image, juce::Rectangle<int> area, juce::Colour from)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += image.getPixelAt (x, y) != from ? 1 : 0;
        return count;
    }
}

TEST (TopBarGallery, drawsTheControlsAndTheSettingsPageInEveryThemeAtBothSizes)
{
    for (int theme = 1; theme <= 3; ++theme)
    {
        Rig rig;
        rig.state.theme = theme;
        // The rig's constructor has already applied the look for the default theme, so it must be
        // applied again after the number changes.
        rig.look.applyTheme();
        // The arpeggiator is on in theme 2 only and the settings are open in theme 3 only, so both
        // states of each button appear without extra pictures.
        rig.model.parameters.arp.set (theme == 2);
        rig.state.settingsOpen = theme == 3;

        Bench bench (rig);
        for (float scale : { 1.0f, 2.0f })
        {
            bench.setSize (juce::roundToInt (989 * scale), juce::roundToInt (390 * scale));
            settle();
            const auto image = bench.createComponentSnapshot (bench.getLocalBounds());
            save (image, "topbar-theme" + juce::String (theme) + (scale > 1.0f ? "-x2" : "") + ".png");
        }

        SettingsWindow page (rig.state);
        page.setLookAndFeel (&rig.look);
        page.setSize (989, 206);
        const auto image = page.createComponentSnapshot (page.getLocalBounds());
        save (image, "settings-theme" + juce::String (theme) + ".png");
        // The colour to compare with is taken at x 860, left of the area. The area holds 16 * 72 =
        // 1152 pixels, and more than 200 must differ from it.
        EXPECT_GT (countDiffering (image, { 881, 51, 16, 72 }, image.getPixelAt (860, 60)), 200) << "the theme swatches";
        page.setLookAndFeel (nullptr);
    }
}
