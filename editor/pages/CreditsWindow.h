#pragma once
#include "base/ui/InstantImage.h"
#include "base/ui/Labels.h"
#include "editor/shell/EditorMessages.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <array>

/** The about-and-credits page: a title naming the plug-in format, the credit lines
    (five, or four in the edition without sound: no sampler line) and a framed row of links. A press anywhere but on a link closes it. Its colours
    are taken from the theme when it is built (it is rebuilt each time it opens). */
class CreditsWindow : public juce::Component
{
public:
    CreditsWindow (const int* theme, const juce::String& formatName, std::function<void()> onClose, bool withSound = true);
    ~CreditsWindow() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    static juce::Colour textColourFor (int theme);
    static juce::Colour captionColourFor (int theme);
    /** The links' second colour: the text colour's red, green and blue at two thirds. */
    static juce::Colour darkened (juce::Colour colour);

    /** Hands a link target to the desktop's opener and calls back (on the message thread)
        with whether that worked; tests replace it so that nothing is launched. */
    using LinkOpener = std::function<void (const juce::String& target, std::function<void (bool opened)> done)>;
    static LinkOpener& linkLauncher();

    /** Title of the notice that names a link no program opened. */
    static constexpr const char* linkNotOpenedTitle = "Link not opened";

    /** Shows a notice of the page; empty means the editor's own alert box. Tests replace it. */
    std::function<void (const EditorMessages::Message&)> presentMessage;

    static constexpr const char* webTarget = "https://tindral.quellmark.example/";

    const QM::LockedLabel& getTitle() const noexcept { return titleLabel; }
    /** The credit lines shown, top to bottom: caption and text. */
    std::vector<std::pair<const QM::LockedLabel*, const QM::LockedLabel*>> getCreditLines() const;
    juce::Component& getWebLink() noexcept { return webLink; }

private:
    std::function<void()> opener (const char* target);
    void openLink (const juce::String& target);
    void centreBetween (QM::LockedLabel& separator, const QM::LockedLabel& left, const QM::LockedLabel& right);

    const int* theme;
    juce::Colour textColour, captionColour;
    QM::LockedLabel titleLabel;
    std::array<std::unique_ptr<QM::LockedLabel>, 5> creditCaptions, creditTexts;
    std::vector<size_t> shownLines;
    QM::LambdaLinkLabel webLink;
    QM::LockedLabel linkSeparator1;
    QM::LambdaLinkLabel link2;
    QM::LockedLabel linkSeparator2;
    QM::LambdaLinkLabel link3;
    QM::LambdaLinkLabel link4;
    std::unique_ptr<QM::InstantImage> backgroundImage;
    std::function<void()> onClose;
    // The notices this page shows, inside the editor; closed when the page goes.
    std::vector<juce::Component::SafePointer<juce::Component>> openMessages;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CreditsWindow)
};
