#pragma once
#include "Labels.h"

namespace QM
{
// A push button: a rounded rectangle with a centred caption and an optional overlay under the mouse.
class CustomButton : public juce::Component
{
public:
    CustomButton (const juce::String& text, std::function<void()> onClick, float scale, bool highlightOnHover,
                  const juce::Font& font, juce::Colour textColour, juce::Colour backgroundColour, juce::Colour overlayColour,
                  float cornerRatio, float hoverAlpha, float pressedAlpha);

    LockedLabel& getLabel() noexcept { return label; }
    float getCornerSize() const noexcept { return cornerSize; }
    /** The overlay's colour as it is drawn now (its alpha by hover and press). */
    juce::Colour getOverlayColourNow() const { return overlayColour.withAlpha (pressed ? pressedAlpha : hoverAlpha); }
    bool isOverlayShown() const noexcept { return highlightOnHover && hovered; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

private:
    LockedLabel label;
    bool highlightOnHover;
    juce::Colour backgroundColour, overlayColour;
    float cornerRatio, hoverAlpha, pressedAlpha;
    std::function<void()> onClick;
    float cornerSize = 1.0f;
    bool hovered = false, pressed = false;
};

// An on/off button of the same make; its callback decides the state it takes. It draws no
// overlay: the hover flag and the two alphas are taken for the same call as the push button's.
class CustomToggleButton : public juce::Component
{
public:
    CustomToggleButton (const juce::String& text, std::function<bool (bool)> onToggle, float scale, bool unused,
                        const juce::Font& font, juce::Colour onTextColour, juce::Colour offTextColour,
                        juce::Colour onBackground, juce::Colour offBackground,
                        float cornerRatio, float hoverAlpha, float pressedAlpha);

    /** Takes the requested state; with notify the callback may refuse it. */
    void setToggleState (bool requested, bool notify);
    bool getToggleState() const noexcept { return state; }
    LockedLabel& getLabel() noexcept { return label; }
    float getCornerSize() const noexcept { return cornerSize; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override {}
    void resized() override;

private:
    LockedLabel label;
    std::function<bool (bool)> onToggle;
    juce::Colour onTextColour, offTextColour, onBackground, offBackground;
    float cornerRatio;
    float cornerSize = 1.0f;
    bool hovered = false, pressed = false;
    bool state = false;
};

// An invisible area that runs a function when pressed; its owner lays it over what is to be clicked.
class CallbackSwitch : public juce::Component
{
public:
    explicit CallbackSwitch (std::function<void()> callback) : onClick (std::move (callback)) {}

    void mouseDown (const juce::MouseEvent&) override
    {
        if (onClick != nullptr)
            onClick();
    }

private:
    std::function<void()> onClick;
};
}
