// Renders every widget and every embedded picture in all three themes into PNG files under
// <build>/look-gallery, at the editor's design size and at twice that size, for people to look at.
#include <gtest/gtest.h>
#include "LookTestHelpers.h"
#include "base/ui/Buttons.h"
#include "base/ui/CloseButton.h"
#include "base/ui/ComboBoxLnFs.h"
#include "base/ui/CustomTextEditor.h"
#include "base/ui/DocumentWindowLnF.h"
#include "base/ui/FloatBounds.h"
#include "base/ui/FontManager.h"
#include "base/ui/InstantImage.h"
#include "base/ui/MenuLabels.h"
#include "base/ui/SwitchRect.h"
#include "base/ui/ToolTip.h"

namespace
{
// The colour tables hold one entry per theme in the order 1, 2, 3, and a theme number becomes an
// index by taking one off: theme 3 reads entry 2. Nothing checks the range, so callers must pass 1
// to 3.
const juce::uint32 editorFill[] = { 0xff2c5474, 0xff2b303c, 0xff54240d };
const juce::uint32 stepTop[] = { 0xff4e90c8, 0xff353e51, 0xfffb741b };
const juce::uint32 stepBottom[] = { 0xff45a0ed, 0xff465169, 0xfffc8d4f };
const juce::uint32 bandColour[] = { 0xff1a3a58, 0xff20242b, 0xffe4864a };
const juce::uint32 noteCaption[] = { 0xffa2c5e2, 0xff8188a2, 0xff683316 };
const juce::uint32 diceCaption[] = { 0xffc8dda8, 0xffbdc07b, 0xfffdff93 };
// Spelled-out numbers as they occur in the note-value tiles' file names, such as
// "shape-three.png".
const char* const words[] = { "one", "two", "three", "four", "five", "six", "seven", "eight" };

juce::Font nimbus (float height) { return getNamedFont ("NimbusSanL-Regu.ttf", height); }
juce::Font nimbusBold (float height) { return getNamedFont ("NimbusSanL-Bold.ttf", height); }

// A step cell as the grid paints it, with its picture on top.
struct StepCell : juce::Component
{
    // The theme number picks the gradient colours. The notation flag only changes how large the
    // picture is drawn; the caller chooses the matching picture itself.
    StepCell (int themeNumber, const juce::String& picture, bool notation)
        : theme (themeNumber), image (picture, true), notationMode (notation)
    {
        addAndMakeVisible (image);
    }
    void paint (juce::Graphics& g) override
    {
        const float w = (float) getWidth();
        // The gradient ends at y = w, the width, so it spans the whole cell only while the cell is
        // square, as the panel's 55 x 55 cells are.
        g.setGradientFill (juce::ColourGradient (juce::Colour (stepTop[theme - 1]), w / 2, 0, juce::Colour (stepBottom[theme - 1]), w / 2, w, false));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 20.0f * w / 92.0f);
    }
    void resized() override
    {
        // The cell is designed 92 units wide. Both picture boxes are centred in it: 17 + 58 + 17
        // and 21 + 50 + 21 both make 92. In a 55 wide cell k is about 0.6, so a notation picture
        // is about 35 wide.
        const float k = (float) getWidth() / 92.0f;
        setFloatBounds (image, notationMode ? juce::Rectangle<float> (17, 17, 58, 58) * k : juce::Rectangle<float> (21, 21, 50, 50) * k);
    }
    int theme;
    QM::InstantImage image;
    bool notationMode;
};

// Paints through a function, so the panel's own drawing can sit above the skin picture.
struct PaintLayer : juce::Component
{
    // Must be set before the first paint, since calling an empty std::function throws.
    std::function<void (juce::Graphics&)> painter;
    void paint (juce::Graphics& g) override { painter (g); }
};

// The editor's face put together from the kit: skin, selectors, steps, settings widgets,
// note values, dice and help bar, laid out in the 989 x 430 design and scaled.
class GalleryPanel : public juce::Component
{
public:
    // Both looks receive the address of the theme member, and the initialisers below call
    // colour(), which asks look. The members therefore have to stay declared in the order theme,
    // look, widgets, because C++ initialises them in declaration order, not in the order written
    // here.
    explicit GalleryPanel (int themeNumber)
        : theme (themeNumber), look (&theme), soundLook (&theme),
          skin ("BaseFrameSkin" + juce::String (themeNumber) + ".png", true),
          diceBackdrop (themeNumber == 3 ? "magic-dice-bg.png" : "magic-dice-bg-collector.png", true),
          dice ("rand-" + juce::String (themeNumber) + ".png", false),
          modeToggle ("PERFORM", [] (bool s) { return s; }, 0.5f, false, nimbus (15), colour (100), colour (100).withAlpha (0.7f),
                      colour (102), colour (101), 0.15f, 0.2f, 0.4f),
          arpButton ("ARP", [] {}, 0.5f, true, nimbus (15), colour (100), colour (101), juce::Colours::white, 0.15f, 0.3f, 0.5f),
          clearButton ("CLEAR", [] {}, 0.8f, true, nimbusBold (15), juce::Colour (noteCaption[themeNumber - 1]),
                       juce::Colours::transparentBlack, juce::Colours::white, 0.1f, 0.2f, 0.4f),
          hoverButton ("HOVERED", [] {}, 0.45f, true, nimbus (15), colour (100), colour (101), juce::Colours::white, 0.12f, 0.3f, 0.5f),
          tempoEditor (0.6f, nimbus (15), [] {}, [] {}),
          link ("tindral.example", "https://tindral.example", 0.6f, juce::Justification::centred, nimbusBold (15).withStyle (juce::Font::underlined),
                colour (juce::PopupMenu::textColourId), juce::Colours::grey),
          lambdaLink ("run a function", [] {}, 0.6f, juce::Justification::centred, nimbus (15), colour (juce::PopupMenu::textColourId), juce::Colours::grey),
          squeezed ("A caption far too long for its little box is squeezed, then shortened", 0.6f, juce::Justification::centredLeft,
                    colour (juce::PopupMenu::textColourId), nimbus (15)),
          noteValuesCaption ("DRAG A NOTE VALUE ONTO A STEP", 1.2f, juce::Justification::centredLeft, juce::Colour (noteCaption[themeNumber - 1]), nimbusBold (15)),
          categoryCaption ("DICE", 1.2f, juce::Justification::centredLeft, juce::Colour (diceCaption[themeNumber - 1]), nimbusBold (15)),
          categoryLabel ("SYNTH", 1.2f, juce::Justification::centredLeft, juce::Colour (diceCaption[themeNumber - 1]), nimbus (15)),
          helpText ("Context help: each control names itself here while the mouse is over it.", 0.4f, juce::Justification::centredLeft,
                    juce::Colour (0xffc6d1ff), nimbus (15)),
          closeButton (&state), switchOn (&on), switchOff (&off), toolTip (&state)
    {
        state.theme = themeNumber;
        state.hoverHint = true;
        setLookAndFeel (&look);
        decor.painter = [this] (juce::Graphics& g) { paintDecor (g); };
        // The layer covers the whole panel, so without this it would take mouse events meant for
        // the components beneath it.
        decor.setInterceptsMouseClicks (false, false);
        // The order of this list is the stacking order: the skin lies at the bottom, the painted
        // decor above it, then the widgets. The dice backdrop has to come before the dice for the
        // same reason.
        for (auto* c : std::initializer_list<juce::Component*> { &skin, &decor, &diceBackdrop, &dice, &modeToggle, &arpButton, &clearButton,
                                                                &hoverButton, &tempoEditor, &link, &lambdaLink, &squeezed,
                                                                &noteValuesCaption, &categoryCaption, &categoryLabel, &helpText,
                                                                &closeButton, &switchOn, &switchOff })
            addAndMakeVisible (c);

        // Matched by position with captionRects in resized(); a new caption needs a row there too.
        const char* captionTexts[] = { "SND", "SIG", "BARS", "PATTERN", "MODE" };
        for (auto* text : captionTexts)
            addAndMakeVisible (captions.add (new QM::LockedLabel (text, 0.42f, juce::Justification::centredRight, colour (100), nimbus (15))));

        const char* selectorTexts[] = { "Internal Sampler", "7/8", "2", "INIT PRESET" };
        for (int i = 0; i < 4; ++i)
        {
            auto* box = selectors.add (new juce::ComboBox());
            box->addItem (selectorTexts[i], 1);
            box->setSelectedId (1, juce::dontSendNotification);
            // Only the first selector, the sound one, gets its own look. The other three inherit
            // the panel's look from their parent.
            if (i == 0)
                box->setLookAndFeel (&soundLook);
            addAndMakeVisible (box);
        }

        // Sixteen cells show each kind of step picture: 0 to 7 are shapes with 1 to 8 hits, 8 to
        // 14 are notation with 1 to 7 hits, and 15 is the "r-" picture.
        for (int i = 0; i < 16; ++i)
        {
            const bool notation = i >= 8 && i < 15;
            const int hits = notation ? i - 7 : i + 1;
            const juce::String suffix = themeNumber == 3 ? (notation ? "-col" : "-coll") : "";
            // For example, cell 9 in theme 3 gives "notation-color-2-col.png" and cell 2 gives
            // "shape-color-3-coll.png"; in themes 1 and 2 the same cells have no suffix. Cell 15
            // puts the theme number in the name instead and ignores hits.
            const auto picture = i == 15 ? "r-" + juce::String (themeNumber) + ".png"
                                         : (notation ? "notation-color-" : "shape-color-") + juce::String (hits) + suffix + ".png";
            addAndMakeVisible (steps.add (new StepCell (themeNumber, picture, notation)));
        }

        // Themes 1 and 2 share the plain tiles; only theme 3 has its own, such as
        // "shape-one-coll.png".
        for (int i = 0; i < 8; ++i)
            addAndMakeVisible (tiles.add (new QM::InstantImage ("shape-" + juce::String (words[i]) + (themeNumber == 3 ? "-coll" : "") + ".png", true)));
        // Unlike the tiles, the description picture differs in all three themes, so theme 2 needs
        // a suffix of its own.
        const juce::String descSuffix = themeNumber == 1 ? "" : themeNumber == 2 ? "-dark" : "-coll";
        hoverDescription.setImageFromResource ("shape-desc-3" + descSuffix + ".png");
        addAndMakeVisible (hoverDescription);

        tempoEditor.setKeptText ("120");
        modeToggle.setToggleState (true, false);
        // No real mouse is over the panel while it is rendered, so the hover state is brought
        // about by calling the handler directly.
        hoverButton.mouseEnter (LookTest::mouseAt (hoverButton));
        toolTip.label.setText ("TIE");
        // Added last so that it lies above every other child.
        addAndMakeVisible (toolTip);
        // Setting the size calls resized(), which places only what is already in the arrays. It
        // therefore has to follow all the additions above.
        setSize (989, 430);
    }

    ~GalleryPanel() override
    {
        // The panel's Component base is destroyed after its members, so the panel would still have
        // look installed when look goes away. Both looks are taken off here, while they still
        // exist. The constructor adds four selectors, so getFirst() is not null.
        selectors.getFirst()->setLookAndFeel (nullptr);
        setLookAndFeel (nullptr);
    }

    juce::Colour colour (int id) const { return look.findColour (id); }

    void paint (juce::Graphics& g) override
    {
        // The skin ends at 390 of the 430 design units, so this fill is what shows behind the help
        // text in the bottom 40.
        g.fillAll (juce::Colour (editorFill[theme - 1]));
    }

    // What the editor's panels draw themselves over the skin: the bar outline, selector bodies,
    // and a settings strip with switch tracks, radio dots and a stepper frame.
    void paintDecor (juce::Graphics& g)
    {
        // All coordinates below are design units: k is 1 at a width of 989 and 2 at 1978.
        const float k = (float) getWidth() / 989.0f;
        g.setColour (colour (QM::PluginLnF::selectorOutlineColourId));
        g.drawRoundedRectangle (juce::Rectangle<float> (7, 7, 889, 42) * k, 14 * k, 1 * k);
        for (auto* box : selectors)
        {
            g.setColour (colour (QM::PluginLnF::selectorFillColourId));
            // The selectors' bounds are relative to the panel, yet can be used in this layer's
            // drawing because the layer fills the panel from its origin.
            g.fillRoundedRectangle (box->getBoundsInParent().toFloat(), 6 * k);
        }

        // The settings strip: a rounded panel with a switch track, radio dots and the stepper frame.
        const auto strip = juce::Rectangle<float> (160, 130, 660, 110) * k;
        g.setColour (juce::Colours::black.withAlpha (0.25f));
        g.fillRoundedRectangle (strip, 10 * k);
        for (int i = 0; i < 2; ++i)
        {
            // The tracks start at 180 and 250 and are 54 wide. The SwitchRect components placed in
            // resized() lie on them, so the two sets of numbers must be changed together.
            const auto track = juce::Rectangle<float> (180.0f + (float) i * 70.0f, 150, 54, 24) * k;
            g.setColour (colour (i == 0 ? QM::PluginLnF::toggleOnColourId : QM::PluginLnF::toggleOffColourId));
            g.fillRoundedRectangle (track, 12 * k);
            g.setColour (colour (QM::PluginLnF::controlOutlineColourId));
            g.drawRoundedRectangle (track, 12 * k, 1 * k);
        }
        for (int i = 0; i < 3; ++i)
        {
            g.setColour (colour (i == 0 ? QM::PluginLnF::radioOnColourId : QM::PluginLnF::radioOffColourId));
            g.fillEllipse (juce::Rectangle<float> (330.0f + (float) i * 24.0f, 155, 14, 14) * k);
        }
        g.setColour (colour (QM::PluginLnF::toggleOnColourId));
        // The same rectangle as the tempo editor's in resized(), so the frame shows behind it.
        g.fillRoundedRectangle (juce::Rectangle<float> (420, 150, 60, 24) * k, 6 * k);
        g.setColour (colour (QM::PluginLnF::controlOutlineColourId));
        g.drawRoundedRectangle (juce::Rectangle<float> (420, 150, 60, 24) * k, 6 * k, 1 * k);
    }

    void paintOverChildren (juce::Graphics& g) override
    {
        // The grip stays 16 x 16 pixels at both panel sizes, as it is not multiplied by the scale.
        const auto grip = getLocalBounds().removeFromRight (16).removeFromBottom (16);
        juce::Graphics::ScopedSaveState save (g);
        // The look is given only a width and a height and draws from 0, 0, so the origin is moved
        // to the grip first.
        g.setOrigin (grip.getPosition());
        look.drawCornerResizer (g, grip.getWidth(), grip.getHeight(), false, false);
    }

    void resized() override
    {
        const float k = (float) getWidth() / 989.0f;
        // A combo box asks its look to position its text when it is resized, so the font heights
        // are set before anything is placed. Both formulas give 14 at a width of 989 and 28 at
        // 1978.
        look.fontHeight = (float) getWidth() * 14.0f / 989.0f;
        soundLook.fontHeight = 24.0f * k * 7.0f / 12.0f;
        auto place = [k] (juce::Component& c, float x, float y, float w, float h) { setFloatBounds (c, juce::Rectangle<float> (x, y, w, h) * k); };

        // The skin takes 390/430 of the height: 390 pixels at the design size, 780 at twice that.
        setFloatBounds (skin, { 0.0f, 0.0f, (float) getWidth(), (float) getHeight() * 390.0f / 430.0f });
        decor.setBounds (getLocalBounds());
        const float captionRects[][4] = { { 21, 16, 28, 24 }, { 187, 16, 26, 24 }, { 282, 16, 26, 24 }, { 359, 16, 57, 24 }, { 659, 16, 29, 24 } };
        for (int i = 0; i < captions.size(); ++i)
            place (*captions[i], captionRects[i][0], captionRects[i][1], captionRects[i][2], captionRects[i][3]);
        const float selectorRects[][4] = { { 56, 16, 115, 24 }, { 220, 16, 46, 24 }, { 315, 16, 40, 24 }, { 419, 16, 224, 24 } };
        // The loop runs over the selectors, not the rows, so the table needs at least as many rows
        // as there are selectors.
        for (int i = 0; i < selectors.size(); ++i)
            place (*selectors[i], selectorRects[i][0], selectorRects[i][1], selectorRects[i][2], selectorRects[i][3]);
        place (modeToggle, 696, 16, 96, 24);
        place (arpButton, 808, 16, 30, 24);
        place (hoverButton, 852, 16, 40, 24);

        // Cells are 55 wide at a pitch of 60. The last starts at 16 + 15 * 60 = 916 and ends at
        // 971, inside the 989 width.
        for (int i = 0; i < steps.size(); ++i)
            place (*steps[i], 16.0f + (float) i * 60.0f, 62, 55, 55);

        // The 24 wide knob sits at the right end of its 54 wide track when on (180 + 54 - 24 =
        // 210), and at the left end, 250, when off.
        place (switchOn, 180 + 30, 150, 24, 24);
        place (switchOff, 250, 150, 24, 24);
        place (tempoEditor, 420, 150, 60, 24);
        place (closeButton, 790, 136, 22, 22);
        place (link, 500, 150, 130, 24);
        place (lambdaLink, 640, 150, 140, 24);
        place (squeezed, 180, 195, 120, 24);
        place (toolTip, 330, 192, 42, 28);

        place (noteValuesCaption, 17, 271, 215, 8);
        place (clearButton, 241, 270.5f, 90, 9);
        // The eighth tile ends at 14 + 7 * 96 + 72 = 758, short of the dice backdrop at 785.
        for (int i = 0; i < tiles.size(); ++i)
            place (*tiles[i], 14.0f + (float) i * 96.0f, 296, 72, 72);
        // Lies over the third tile, the one its picture is named for: the tile starts at 206, 296
        // and is 72 wide, so starting at 202, 292 with a width of 80 leaves a margin of 4 on each
        // side.
        place (hoverDescription, 14.0f + 2 * 96.0f - 4, 292, 80, 80);
        // Flush with the right edge of the panel (785 + 204 = 989) and the lower edge of the skin
        // (255 + 135 = 390).
        place (diceBackdrop, 785, 255, 204, 135);
        place (categoryCaption, 823, 268, 55, 8.5f);
        place (categoryLabel, 882, 268, 75, 8.5f);
        place (dice, 803, 292, 170, 79);
        place (helpText, 14, 395, 700, 30);
    }

    int theme;
    QM::PluginLnF look;
    QM::SoundSelComboBoxLnF soundLook;
    // The state and the two switch flags are handed to widgets by address, so they are declared
    // ahead of them and outlive them.
    LookTest::FakeEditorState state;
    bool on = true, off = false;
    QM::InstantImage skin;
    PaintLayer decor;
    QM::InstantImage diceBackdrop, dice, hoverDescription;
    QM::CustomToggleButton modeToggle;
    QM::CustomButton arpButton, clearButton, hoverButton;
    QM::CustomTextEditor tempoEditor;
    QM::HyperlinkLabel link;
    QM::LambdaLinkLabel lambdaLink;
    QM::LockedLabel squeezed, noteValuesCaption, categoryCaption, categoryLabel, helpText;
    CloseButton closeButton;
    SwitchRect switchOn, switchOff;
    ToolTip toolTip;
    juce::OwnedArray<QM::LockedLabel> captions;
    juce::OwnedArray<juce::ComboBox> selectors;
    juce::OwnedArray<StepCell> steps;
    juce::OwnedArray<QM::InstantImage> tiles;
};

struct MenuItem
{
    // Items are written as positional lists, so the field order matters: { {}, true } is a
    // separator, and a submenu needs all five flags spelled out.
    juce::String text;
    bool separator = false, active = true, highlighted = false, ticked = false, submenu = false;
};

// Draws a list of menu items the way a popup window lays them out, on the menu's background.
juce::Image drawMenu (juce::LookAndFeel& look, const std::vector<MenuItem>& items, int width, int itemHeight)
{
    // Four pixels of margin above and four below; separators take half a row. The pattern menu has
    // 12 items and 3 separators at 26, so it is 12 * 26 + 3 * 13 + 8 = 359 high.
    int height = 8;
    for (const auto& item : items)
        height += item.separator ? itemHeight / 2 : itemHeight;
    return LookTest::draw (width, height, [&] (juce::Graphics& g)
    {
        int y = 4;
        for (const auto& item : items)
        {
            const int h = item.separator ? itemHeight / 2 : itemHeight;
            // Restores the origin at the end of each pass. Without it the offsets would add up and
            // later items would slide out of the image.
            juce::Graphics::ScopedSaveState save (g);
            g.setOrigin ({ 0, y });
            // The empty text and the two null pointers mean no shortcut text, no icon and no text
            // colour of the item's own.
            look.drawPopupMenuItem (g, { 0, 0, width, h }, item.separator, item.active, item.highlighted, item.ticked,
                                    item.submenu, item.text, {}, nullptr, nullptr);
            y += h;
        }
    }, look.findColour (juce::PopupMenu::backgroundColourId));
}

// The ASSERT macros need a function returning void, and a failure leaves only this function: the
// calling test is marked failed but goes on to its next picture.
void save (const juce::Image& image, const juce::String& name)
{
    const auto file = LookTest::outputFolder ("look-gallery").getChildFile (name);
    // A juce::FileOutputStream opened on an existing file writes after its old content, so a
    // picture left from an earlier run has to go first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}
}

TEST (Gallery, RendersTheEditorFaceInEveryThemeAtBothSizes)
{
    for (int theme = 1; theme <= 3; ++theme)
    {
        GalleryPanel panel (theme);
        save (LookTest::render (panel), "editor-theme" + juce::String (theme) + ".png");
        // The same panel is resized rather than built anew, so the large picture also exercises
        // resized() on existing children.
        panel.setSize (1978, 860);
        const auto large = LookTest::render (panel);
        EXPECT_EQ (large.getWidth(), 1978);
        save (large, "editor-theme" + juce::String (theme) + "-x2.png");
    }
}

TEST (Gallery, RendersBothMenuLooksAndAnAlertInEveryTheme)
{
    for (int theme = 1; theme <= 3; ++theme)
    {
        // The look takes a pointer to a theme number, so this variable is declared before the
        // looks and outlives them.
        int themeNumber = theme;
        QM::PluginLnF look (&themeNumber);
        look.fontHeight = 14.0f;
        // Between them the entries cover separators, submenus, and ticked, highlighted and
        // inactive rows.
        const std::vector<MenuItem> patternMenu = {
            { QM::MenuLabels::heading }, { {}, true }, { QM::MenuLabels::refreshIcon }, { {}, true },
            { "Open User Presets Folder" }, { QM::MenuLabels::saveIcon }, { QM::MenuLabels::inset[0] }, { QM::MenuLabels::inset[1] }, { {}, true },
            { "Favourites", false, true, false, false, true }, { "User", false, true, false, false, true },
            { "Swing (3-4)" }, { "Bass Line 1", false, true, false, true }, { "Bright Chords", false, true, true },
            { "Refreshing...", false, false } };
        save (drawMenu (look, patternMenu, 224, 26), "menu-pattern-theme" + juce::String (theme) + ".png");

        QM::SoundSelComboBoxLnF soundLook (&themeNumber);
        soundLook.fontHeight = 14.0f;
        const std::vector<MenuItem> soundMenu = {
            { QM::MenuLabels::soundHeading }, { QM::MenuLabels::noSound }, { {}, true },
            { QM::MenuLabels::internalSampler, false, true, false, true }, { {}, true }, { QM::MenuLabels::scanPlugins },
            { "Surge XT (VST3)" }, { "Dexed (VST3)", false, true, true }, { "Arturia", false, true, false, false, true },
            { "Unavailable (VST2)", false, false } };
        save (drawMenu (soundLook, soundMenu, 300, 28), "menu-sound-theme" + juce::String (theme) + ".png");

        juce::Component editor;
        editor.setSize (989, 430);
        std::unique_ptr<juce::AlertWindow> alert (look.createAlertWindow ("Plug-in could not be loaded",
                                                                        "The plug-in file is missing or damaged.", "Okay", {}, {},
                                                                        juce::MessageBoxIconType::WarningIcon, 1, &editor));
        save (LookTest::render (*alert), "alert-theme" + juce::String (theme) + ".png");
        alert->setLookAndFeel (nullptr);
    }

    // The programs' own windows (the scanner's answer after a scan that found nothing).
    QM::DocumentWindowLnF windowLook;
    std::unique_ptr<juce::AlertWindow> info (windowLook.createAlertWindow ("No Instruments found", "Seems like you have no Instruments installed",
                                                                          "OK", {}, {}, juce::MessageBoxIconType::InfoIcon, 1, nullptr));
    // The box is tied to no component, so the look is installed explicitly to make sure the
    // picture shows this one.
    info->setLookAndFeel (&windowLook);
    save (LookTest::render (*info), "alert-window-info.png");
    info->setLookAndFeel (nullptr);
}

TEST (Gallery, RendersEveryEmbeddedPictureOnEveryThemeBackground)
{
    const auto& names = ResourceRegistry::getBinaryDataFileNames();
    const int cell = 132, columns = 10;
    int pictures = 0;
    for (auto& name : names)
        pictures += name.endsWith (".png") ? 1 : 0;
    // Adding or removing an embedded PNG means changing this number. A mismatch is reported, but
    // the sheets are still drawn, as their size follows the real count.
    EXPECT_EQ (pictures, 91);

    for (int theme = 1; theme <= 3; ++theme)
    {
        // Rounds up, so a partly filled last row still gets its space: 91 pictures in 10 columns
        // need 10 rows.
        const int rows = (pictures + columns - 1) / columns;
        const auto sheet = LookTest::draw (columns * cell, rows * cell, [&] (juce::Graphics& g)
        {
            int index = 0;
            for (auto& name : names)
            {
                if (! name.endsWith (".png"))
                    continue;
                // Fills the sheet row by row: index 23 falls in column 3 of row 2, at x = 396 and
                // y = 264.
                const juce::Rectangle<int> box ((index % columns) * cell, (index / columns) * cell, cell, cell);
                // Counts only PNG files, since other names are skipped above; they leave no gaps
                // on the sheet.
                ++index;
                // Step pictures sit on a step cell; the orange cells' pictures ("-col", "-coll") on an orange one.
                if (name.startsWith ("shape-color") || name.startsWith ("notation") || name.startsWith ("r-"))
                {
                    const bool orange = name.endsWith ("-col.png") || name.endsWith ("-coll.png");
                    g.setColour (juce::Colour (stepTop[orange ? 2 : theme - 1]));
                    g.fillRoundedRectangle (box.reduced (10, 22).toFloat(), 10.0f);
                }
                // Note-value tiles sit on the lower band; the orange band's tiles ("-coll") on an orange one.
                if (name.startsWith ("shape-") && ! name.startsWith ("shape-color") && ! name.startsWith ("shape-desc"))
                {
                    // Plain tiles on the theme 3 sheet get the band of theme 1, because theme 3's
                    // own band goes with the "-coll" tiles.
                    g.setColour (juce::Colour (name.endsWith ("-coll.png") ? bandColour[2] : bandColour[theme == 3 ? 0 : theme - 1]));
                    g.fillRoundedRectangle (box.reduced (10, 22).toFloat(), 10.0f);
                }
                const auto image = QM::InstantImage::loadResourceImage (name);
                // The picture keeps its proportions inside a 104 x 92 area starting 26 down, which
                // leaves the top of the cell free for the file name.
                g.drawImageWithin (image, box.getX() + 14, box.getY() + 26, cell - 28, cell - 40, juce::RectanglePlacement::centred);
                g.setColour (juce::Colours::white);
                g.setFont (getNamedFont ("Roboto-Regular.ttf", 10.0f));
                g.drawFittedText (name, box.getX() + 2, box.getY() + 2, cell - 4, 18, juce::Justification::centred, 1);
            }
        }, juce::Colour (editorFill[theme - 1]));
        save (sheet, "pictures-theme" + juce::String (theme) + ".png");
    }

    // These backgrounds are saved one by one, at the size the skin has in the panel at its design
    // width.
    for (auto* name : { "BaseFrameSkin1MFX.png", "BaseFrameSkin2MFX.png", "BaseFrameSkin3MFX.png",
                        "BaseForOtherWindowsSkin1.png", "BaseForOtherWindowsSkin2.png", "BaseForOtherWindowsSkin3.png" })
        save (QM::InstantImage::loadResourceImage (name).rescaled (989, 390, juce::Graphics::highResamplingQuality),
              juce::String ("skin-") + name);
}
