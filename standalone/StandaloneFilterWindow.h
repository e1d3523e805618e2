#pragma once
#include "StandalonePluginHolder.h"
#include "base/events/ValueWatcher.h"

namespace QM
{
    /** The standalone program's window: the processor's editor, an options button
        in the title bar for the audio and MIDI settings, and a notice strip above
        the editor while something needs the user's attention. */
    class StandaloneFilterWindow : public juce::DocumentWindow,
                                   private juce::Button::Listener
    {
    public:
        StandaloneFilterWindow (const juce::String& title, VirtualMidiOutput* virtualMidiOutput,
                                juce::Colour backgroundColour, juce::PropertySet* settingsToUse,
                                const juce::String& preferredDefaultDeviceName = {},
                                juce::LookAndFeel* lookAndFeel = nullptr,
                                const juce::Array<StandalonePluginHolder::PluginInOuts>& channels = {},
                                StandalonePluginHolder::DeviceSeams seams = {});
        ~StandaloneFilterWindow() override;

        virtual StandalonePluginHolder* getPluginHolder() { return pluginHolder.get(); }

        /** Puts what the window and its holder keep (bounds, session, devices) into the
            settings, as the window's end does; makes no call to the X server. */
        void keepSession();

        void closeButtonPressed() override;
        void resized() override;

        /** Where the window goes: the saved position kept on its display, else centred. */
        static juce::Point<int> choosePosition (juce::PropertySet* settings, int width, int height);

        /** How much a window must shrink its editor (the rest of the window keeps its size)
            to end inside the area on the right and at the bottom: 1 when it fits already. */
        static double editorScaleToFit (juce::Rectangle<int> window, juce::Point<int> editorSize, juce::Rectangle<int> area);

        /** The editor's size for the saved window size: within the editor's limits and its
            shape, and small enough that the window (the editor plus its frame) fits the
            screen area when one is given; the editor's own size when none was saved. */
        static juce::Rectangle<int> chooseEditorSize (juce::PropertySet* settings, juce::Rectangle<int> editorBounds,
                                                      int frameWidth, int frameHeight,
                                                      const juce::ComponentBoundsConstrainer* limits,
                                                      juce::Rectangle<int> screenArea);

        class MainContentComponent;
        MainContentComponent* getMainContent() const;

        juce::TextButton optionsButton;

    private:
        void buttonClicked (juce::Button*) override;
        /** A resize that took the window past its display's right or bottom edge (the editor
            keeps its proportions, so its height follows the width) shrinks the editor back. */
        void keepOnScreen();
        /** Everything of the window around its content: border, title bar and the system's frame. */
        juce::BorderSize<int> getFrameAroundEditor();
        bool keepingOnScreen = false;
        void saveWindowBounds();

        juce::PropertySet* settings;
        std::unique_ptr<StandalonePluginHolder> pluginHolder;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneFilterWindow)
    };

    class StandaloneFilterWindow::MainContentComponent : public juce::Component,
                                                         private juce::Button::Listener,
                                                         private juce::ComponentListener
    {
    public:
        static constexpr int notificationHeight = 38;

        explicit MainContentComponent (StandaloneFilterWindow& owner);
        ~MainContentComponent() override;

        void resized() override;
        void updateNotification();
        juce::Rectangle<int> getSizeToContainEditor() const;

        /** The strip's text, made from the holder's status. */
        static juce::String composeNotice (bool noMidiInput, bool audioStopped, bool devicesChanged, const juce::String& deviceNotice);

        class NotificationArea : public juce::Component
        {
        public:
            explicit NotificationArea (juce::Button::Listener* settingsButtonListener);
            void paint (juce::Graphics& g) override;
            void resized() override;
            void mouseUp (const juce::MouseEvent&) override;

            juce::Label notification;
            juce::TextButton settingsButton;
        };

        NotificationArea& getNotificationArea() { return notification; }
        juce::AudioProcessorEditor* getEditor() const { return editor.get(); }
        bool isNotificationShown() const noexcept { return shouldShowNotification; }

    private:
        void buttonClicked (juce::Button*) override;
        void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

        StandaloneFilterWindow& owner;
        NotificationArea notification;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        bool shouldShowNotification = false;
        bool preventResizingEditor = false;
        std::unique_ptr<ValueWatcher<int>> statusWatcher;
    };
}
