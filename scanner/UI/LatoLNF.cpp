/*
 * Sets the scanner's colours and default font once in the constructor, then overrides two of the
 * framework's drawing methods. Both read their colours while drawing, so a colour set on a window
 * or bar itself wins over the ones given here.
 */
#include "LatoLNF.h"
#include "ScannerFonts.h"
#include "base/ui/AlertBoxDrawing.h"

namespace PluginScanner
{
    LatoLNF::LatoLNF()
    {
        const juce::Colour background (0xff10171f);
        auto scheme = getDarkColourScheme();
        scheme.setUIColour (ColourScheme::widgetBackground, background);
        // Must come before the setColour calls: setting a scheme reloads the look's standard
        // colours and would overwrite them.
        setColourScheme (scheme);

        setColour (juce::ResizableWindow::backgroundColourId, background);
        setColour (juce::DocumentWindow::textColourId, juce::Colour (0xffffffff));
        setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xff323232));
        // Lowers the saturation from about 0.74 to 0.6 at the same hue and brightness, giving a
        // paler orange behind the dark text.
        setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xfffba742).withSaturation (0.6f));
        // The progress windows' bars (a scan, the log export): a track that stands out from the
        // window, an orange fill, and the share done drawn over both (drawProgressBar).
        setColour (juce::ProgressBar::backgroundColourId, juce::Colour (0xff2a3441));
        setColour (juce::ProgressBar::foregroundColourId, juce::Colour (0xffb0651c));

        // Reaches just the text that asks for the default sans-serif font; a font that names
        // another typeface keeps it.
        setDefaultSansSerifTypeface (juce::Typeface::createSystemTypefaceFor (ScannerFonts::LatoRegular_ttf,
                                                                              (size_t) ScannerFonts::LatoRegular_ttfSize));
    }

    void LatoLNF::drawAlertBox (juce::Graphics& g, juce::AlertWindow& window, const juce::Rectangle<int>&, juce::TextLayout& layout)
    {
        const auto box = window.getLocalBounds();
        g.setColour (window.findColour (juce::AlertWindow::backgroundColourId));
        g.fillRect (box);
        g.setColour (window.findColour (juce::AlertWindow::outlineColourId));
        g.drawRect (box, 1);
        QM::AlertBoxDrawing::drawIconAndText (g, window, layout, box, getAlertWindowButtonHeight(),
                                              getAlertWindowTitleFont().boldened().withHeight (20.0f));
    }

    void LatoLNF::drawProgressBar (juce::Graphics& g, juce::ProgressBar& bar, int width, int height, double progress,
                                   const juce::String& textToShow)
    {
        // A square bar may be drawn as a circle, so the framework gets it whole, text included.
        if (width == height || textToShow.isEmpty())
        {
            LookAndFeel_V4::drawProgressBar (g, bar, width, height, progress, textToShow);
            return;
        }
        // The empty text keeps the framework from drawing its own share beneath ours.
        LookAndFeel_V4::drawProgressBar (g, bar, width, height, progress, {});
        g.setColour (progressShare());
        // The text scales with the bar: a height of 20 gives 12.
        g.setFont ((float) height * 0.6f);
        g.drawText (textToShow, 0, 0, width, height, juce::Justification::centred, false);
    }
}
