#pragma once
#include <juce_graphics/juce_graphics.h>

// The colours of one theme as the embedded art uses them. The widgets' colours of the
// same theme sit on this art (dark captions on a light top bar in themes 1 and 3,
// light captions on dark bands elsewhere), so the two are chosen together.
struct ArtPalette
{
    int theme = 1;
    juce::Colour background;                 // the editor's own fill
    juce::Colour topBarTop, topBarBottom;    // the selector bar
    juce::Colour panelTop, panelBottom;      // the rounded panel behind the steps
    juce::Colour bandTop, bandBottom;        // the lower band with the note values
    juce::Colour rim;                        // thin highlight lines
    juce::Colour logoFill, logoInk, logoMark;
    juce::Colour hits;                       // hits drawn on a step cell
    juce::Colour tileLine, tileHits;         // note-value tiles on the lower band
    juce::Colour descFill, descInk;          // hover description tiles
    juce::Colour dieFill, dieInk;            // dice
    juce::Colour cardTop, cardBottom;        // the credits card

    static ArtPalette forTheme (int theme)
    {
        using C = juce::Colour;
        ArtPalette p;
        p.theme = theme;
        if (theme == 1)
        {
            p.background = C (0xff2c5474);
            p.topBarTop = C (0xff93c9f0); p.topBarBottom = C (0xff7ab7e6);
            p.panelTop = C (0xff22507a); p.panelBottom = C (0xff1c4468);
            p.bandTop = C (0xff1a3a58); p.bandBottom = C (0xff14304a);
            p.rim = C (0x59a5daff);
            p.logoFill = C (0xff024176); p.logoInk = C (0xffc5e4fe); p.logoMark = C (0xfffdff93);
            p.hits = C (0xfffdff93);
            p.tileLine = C (0xffa5daff); p.tileHits = C (0xfffdff93);
            p.descFill = C (0xff57ade8); p.descInk = C (0xff024176);
            p.dieFill = C (0xfffdff93); p.dieInk = C (0xff024176);
            p.cardTop = C (0xff8fc7f1); p.cardBottom = C (0xff69aee3);
        }
        else if (theme == 2)
        {
            p.background = C (0xff2b303c);
            p.topBarTop = C (0xff393e4c); p.topBarBottom = C (0xff313542);
            p.panelTop = C (0xff2a303c); p.panelBottom = C (0xff252a34);
            p.bandTop = C (0xff20242b); p.bandBottom = C (0xff1a1d23);
            p.rim = C (0x668b92ae);
            p.logoFill = C (0xff3e4452); p.logoInk = C (0xffc6d1ff); p.logoMark = C (0xfffdff93);
            p.hits = C (0xfffdff93);
            p.tileLine = C (0xff8b92ae); p.tileHits = C (0xfffdff93);
            p.descFill = C (0xff3e4452); p.descInk = C (0xffc6d1ff);
            p.dieFill = C (0xffc6d1ff); p.dieInk = C (0xff252831);
            p.cardTop = C (0xff3d4659); p.cardBottom = C (0xff323a4a);
        }
        else
        {
            p.background = C (0xff54240d);
            p.topBarTop = C (0xffffd0ab); p.topBarBottom = C (0xfff6b685);
            p.panelTop = C (0xff4a1f0b); p.panelBottom = C (0xff3e1a09);
            p.bandTop = C (0xffe4864a); p.bandBottom = C (0xffd27236);
            p.rim = C (0x80ffb27f);
            p.logoFill = C (0xff54240d); p.logoInk = C (0xffffd0ab); p.logoMark = C (0xffecee89);
            p.hits = C (0xff54240d);
            p.tileLine = C (0xff54240d); p.tileHits = C (0xff54240d);
            p.descFill = C (0xff54240d); p.descInk = C (0xffecee89);
            p.dieFill = C (0xff54240d); p.dieInk = C (0xffecee89);
            p.cardTop = C (0xffffd6b5); p.cardBottom = C (0xfff5b98b);
        }
        return p;
    }
};
