#pragma once
#include "base/events/ValueWatcher.h"
#include "base/ui/Buttons.h"
#include "base/ui/DocumentWindowLnF.h"
#include "model/ForwardingParameterTable.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class ForwardingParameter;

/** One slot's row: its number, the hosted parameter it forwards to (chosen from a
    list) and a switch that arms the slot to learn the next hosted parameter moved. */
class LinkingComp : public juce::Component
{
public:
    LinkingComp (int slot, const juce::String& labelText, ForwardingParameterTable& table);
    ~LinkingComp() override;

    void resized() override;

    /** Shows the slot's current link (message thread). */
    void refreshSelection();

    static constexpr float rowWidth = 550.0f, rowHeight = 40.0f;

    int getSlot() const noexcept { return slot; }
    juce::ComboBox& getParameterBox() noexcept { return parameterBox; }
    QM::CustomToggleButton& getLearnToggle() noexcept { return learnToggle; }
    QM::LockedLabel& getSlotLabel() noexcept { return slotLabel; }

private:
    const int slot;
    ForwardingParameterTable& table;
    ForwardingParameter* parameter;
    QM::LockedLabel slotLabel;
    juce::ComboBox parameterBox;
    QM::CustomToggleButton learnToggle;

    JUCE_DECLARE_NON_COPYABLE (LinkingComp)
};

/** The 32 rows in slot order, scrolled by the link component's viewport. */
class InternalContent : public juce::Component
{
public:
    InternalContent (ForwardingParameterTable& table, const juce::Array<juce::AudioProcessorParameter*>& hostedParameters);
    void resized() override;

    /** What a row's list picked: links the slot to that hosted parameter (or unlinks it). */
    void linkFromList (int slot, int selectedId);

    std::array<std::unique_ptr<LinkingComp>, ForwardingParameterTable::numSlots> rows;

private:
    ForwardingParameterTable& table;
    juce::Array<juce::AudioProcessorParameter*> hostedParameters;
};

/** The link window's content: clear-all, learn-all and the rows. */
class LinkParametersComp : public juce::Component
{
public:
    LinkParametersComp (ForwardingParameterTable& table, const juce::Array<juce::AudioProcessorParameter*>& hostedParameters);

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Sets every learn switch from the table's learn state (the watcher runs it on a change). */
    void showLearnState();

    /** Unlinks all 32 slots; the learn state stays. */
    void clearAll();

    static constexpr juce::uint32 backgroundColour = 0xff2b5372;

    QM::CustomButton clearAllButton;
    QM::CustomToggleButton learnAllToggle;
    InternalContent content;
    juce::Viewport viewport;

private:
    ForwardingParameterTable& table;
    ValueWatcher<std::atomic<int>> learnSlotWatcher;
};

/** The window in which the 32 forwarding parameters are tied to the hosted plug-in's
    parameters. Its creator (the hosted plug-in window) deletes it in onClose. */
class LinkParamtersWindow : public juce::DocumentWindow
{
public:
    LinkParamtersWindow (ForwardingParameterTable& table, const juce::Array<juce::AudioProcessorParameter*>& hostedParameters,
                         const juce::String& pluginName, juce::Point<int> hostedWindowPosition, std::function<void()> onClose);
    ~LinkParamtersWindow() override;

    bool keyPressed (const juce::KeyPress&) override;
    void closeButtonPressed() override;

    /** Where the window's top left goes for a hosted plug-in window at this screen position. */
    static juce::Point<int> placementFor (juce::Point<int> hostedWindowPosition);

    LinkParametersComp& getContent() noexcept { return *comp; }

    std::function<void()> onClose;

private:
    QM::DocumentWindowLnF look;
    std::unique_ptr<LinkParametersComp> comp;

    JUCE_DECLARE_NON_COPYABLE (LinkParamtersWindow)
};
