#pragma once
#include "ForwardingParameter.h"
#include "KnownPluginListReader.h"
#include "base/audio/ForwardingProcessor.h"
#include "base/audio/ProjectChangeReporter.h"
#include "base/events/Subscription.h"
#include "base/serializing/Reflector.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

/** The sound-source choice (none, sampler, one hosted plug-in) and everything
    that belongs to the hosted plug-in: its description, the known-plug-in list,
    the formats, its window and that window's remembered state. Creation,
    alerts and windows all happen on the message thread. */
class HostManager : public juce::AudioProcessorListener,
                    public juce::ComponentListener
{
public:
    enum HostType : int { hostNone = 1, hostSampler = 2, hostPlugin = 3 };
    /** The saved state's key of the source kind. */
    static constexpr const char* hostTypeKey = "hostType";

    /** What the hosted-plug-in window is built from. */
    struct WindowArgs
    {
        juce::AudioPluginInstance* instance = nullptr;
        int* savedPosX = nullptr;
        int* savedPosY = nullptr;
        bool* lastOpenState = nullptr;
        bool* keepWindow = nullptr;
        ForwardingParameterTable* table = nullptr;
        std::function<bool()> isEditorShowing;
        std::function<void()> onFocusGained;
        std::function<void()> onClose;
    };
    using WindowFactory = std::function<std::unique_ptr<juce::Component> (WindowArgs)>;

    /** The factory every instance uses unless it is given its own (the window code installs it). */
    static WindowFactory& defaultWindowFactory();

    /** An alert or an OK/Cancel question; tests and hosts without dialogs replace the presenter. */
    struct Alert
    {
        bool isQuestion = false;
        juce::String title, message;
        std::function<void (bool ok)> onResult;
    };
    using AlertPresenter = std::function<void (Alert)>;
    /** Shows the alert in the framework's alert box, in its default look. */
    static void showAlertWindow (Alert alert);
    /** Builds the alert's box and hands it with its answer to a function that shows it
        (the editor shows it in the programs' own look). */
    using BoxPresenter = std::function<void (const juce::MessageBoxOptions&, std::function<void (int)>)>;
    static void presentAlert (Alert alert, const BoxPresenter& show);

    HostManager (ZB::Audio::ForwardingProcessor& forwarder, juce::AudioProcessor& sampler, juce::AudioProcessor& owner,
                 ZB::Audio::ProjectChangeReporter* changeReporter, ForwardingParameterTable* table);
    ~HostManager() override;

    /** For owners that build the change reporter and the table after the manager. */
    void setParameterLinks (ZB::Audio::ProjectChangeReporter* changeReporter, ForwardingParameterTable* table);

    /** Once the forwarder exists (it may be built after this manager): whenever a hosted
        instance goes, its window and links go first; while one is installed, its reports
        from other threads are polled for on the shared timer. Done again, nothing changes. */
    void attachForwarderHooks();

    //==============================================================================
    void setHostType (int newType);
    int getHostType() const noexcept { return hostType.load(); }
    bool selectKnownPlugin (int listIndex);
    bool setPluginDescription (juce::PluginDescription newDescription);
    juce::String getIdentifierString() const;
    juce::PluginDescription getDescription() const;

    void setEditor (juce::Component* editorComponent);
    bool isEditorShowing() const;
    void editorToFront (bool grabFocus);
    void openPluginWindow();
    void closePluginWindow (bool silently);
    void closeWindowUnlessKept();
    void pluginWindowToFront();
    void setHostedWindowVisible (bool keep);
    juce::Component* getPluginWindow() const noexcept { return pluginWindow.get(); }

    void prepareToPlay (double sampleRate, int blockSize);
    void renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

    /** Saves or restores the sound-source state; asFile leaves out the window keys.
        A restore on another thread is carried out on the message thread. */
    void reflect (ZB::Reflector& reflector, bool asFile);
    void reflect (ZB::Reflector& reflector) { reflect (reflector, reflectingForFile.load()); }
    void rescanMissingPlugin();

    /** How long a restore on another thread waits for the message thread to take it up,
        and then for it to finish (creating a plug-in instance can take a while). */
    static constexpr int restoreStartTimeoutMs = 1000, restoreFinishTimeoutMs = 15000;

    /** True while a restore handed over from another thread waits for the message thread. */
    bool hasPendingRestore() const;

    /** True while the restored plug-in is missing and saves keep writing it. */
    bool isKeepingMissingPlugin() const;

    /** While a restored sound of a plug-in is kept because its instrument could not be made
        (not known, or known but not loadable here), the instrument's name; else empty. */
    juce::String getMissingInstrumentName() const;

    /** The plug-in name inside an identifier (format, name, unique id joined by hyphens). */
    static juce::String nameInIdentifier (const juce::String& identifier);

    static void callAsyncIfAlive (juce::Component* component, std::function<void()> function);

    /** The question about a restored plug-in that is not in the known list: a restore leaves
        exactly this text in errorText, and the editor asks it. */
    static juce::String missingPluginNotice (const juce::String& pluginFile);

    /** The framework's error text for a plug-in whose format this build cannot host. */
    static juce::String formatUnavailableError() { return TRANS ("No compatible plug-in format exists for this plug-in"); }

    /** What takes the place of that error text in an alert about this plug-in. */
    static juce::String formatUnavailableNotice (const juce::String& pluginName)
    {
        return pluginName + TRANS (" could not be loaded: its plug-in format is not available here.");
    }

    /** What takes its place when the plug-in's format is hosted here but its file is gone. */
    static juce::String missingPluginFileNotice (const juce::String& pluginName, const juce::String& pluginFile);

    /** The notice about a restored plug-in that is neither known nor on this computer. */
    static juce::String pluginNotInstalledNotice (const juce::String& pluginName, const juce::String& pluginFile);

    //==============================================================================
    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override {}
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override {}
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    //==============================================================================
    /** What a restore, or a failed creation in Logic, has for the musician: the editor shows
        it when it opens (at once while it is open) and empties it. Message thread. */
    juce::String errorText;
    int savedPluginWindowPosX = -1, savedPluginWindowPosY = 200;
    CustomKnownPluginList knownPlugins;
    std::atomic<bool> reflectingForFile { true };
    bool hostedPluginWindowLastOpenState = true;
    bool keepPluginWindow = false;
    std::atomic<bool> isReflecting { false };
    juce::String missingPluginFile;
    /** The name of that plug-in, from the restored identifier. */
    juce::String missingPluginName;

    /** Per-instance window factory (empty: the default one). */
    WindowFactory windowFactory;
    /** Whether a registered component is the instrument's editor (the editor code sets it). */
    std::function<bool (juce::Component&)> editorTest;
    AlertPresenter alertPresenter = showAlertWindow;
    /** Host detection, replaceable in tests. */
    std::function<bool()> isLogicHost = [] { return juce::PluginHostType().isLogic(); };

    juce::AudioPluginFormatManager& getFormatManager() noexcept { return formatManager; }
    juce::CriticalSection& getLock() noexcept { return lock; }
    juce::String getPluginState() const;
    juce::String getPluginFileOrIdentifier() const;

    /** True when the file is something this instrument may load: an existing
        plug-in file of a format it hosts. */
    bool isLoadablePluginFile (const juce::String& path);

private:
    struct LoadedState
    {
        std::optional<int> posX, posY;
        std::optional<bool> lastOpenState;
        std::optional<juce::String> identifier, file, state;
        int type = 0;
        bool hasLinks = false;
        std::array<juce::String, ForwardingParameterTable::numSlots> links;
    };

    LoadedState readState (ZB::Reflector& reflector, bool asFile) const;
    void applyState (const LoadedState& loaded);
    void writeState (ZB::Reflector& reflector, bool asFile);
    void writePendingState (ZB::Reflector& reflector, bool asFile, const LoadedState& pending);
    bool createPluginInstance();
    /** True when the description's format is hosted here but its file does not exist. */
    bool isPluginFileMissing (const juce::PluginDescription& plugin);
    void linkAutomatableParameters();
    void windowClosed();
    void notifyHost (const ChangeDetails& details, bool asRestored);
    void wakeMessageThread();
    void handleQueuedReports();
    void askAboutMissingPlugin();
    void applyPluginState (juce::AudioPluginInstance& instance);
    void applyLinks (juce::AudioPluginInstance& instance, const LoadedState& loaded);
    void keepUnresolved (const LoadedState& loaded);
    void onPluginRemoved();

    /** What can be seen of a hosted instance from outside: its saved state and the values
        of its parameters. */
    struct InstanceLook
    {
        juce::MemoryBlock state;
        std::vector<float> values;
        bool operator== (const InstanceLook& other) const { return state == other.state && values == other.values; }
    };
    static InstanceLook lookOf (juce::AudioPluginInstance& instance);
    /** True while the hosted instance is still as the last restore left it; the first look
        that finds it otherwise ends that for good. Message thread, under this manager's lock
        (a save asks the instance for its state under it too). */
    bool isAsRestored();

    juce::PluginDescription description;
    juce::Component* editor = nullptr;
    std::unique_ptr<juce::Component> pluginWindow;
    juce::AudioProcessor* processor = nullptr;
    ZB::Audio::ProjectChangeReporter* changeReporter = nullptr;
    ForwardingParameterTable* forwardingTable = nullptr;
    juce::Component::SafePointer<juce::Component> editorRef;
    juce::AudioPluginFormatManager formatManager;
    ZB::Audio::ForwardingProcessor* forwardingProcessor = nullptr;
    juce::AudioProcessor* samplerProcessor = nullptr;
    juce::String identifierString, pluginState, pluginFileOrIdentifier;
    std::atomic<int> hostType { hostSampler };
    juce::CriticalSection lock;
    std::atomic<bool> notificationIdle { true };

    // Reports of the hosted instance waiting for the message thread (any thread may
    // store them; nothing there locks or allocates): the change details as bits, and
    // the parameter a learning slot should take.
    std::atomic<int> pendingChange { 0 };
    std::atomic<int> pendingLearnIndex { -1 };
    std::atomic<juce::Thread::ThreadID> messageThreadId { nullptr };

    mutable juce::CriticalSection pendingLock;
    std::optional<LoadedState> pendingRestore;
    // A restored plug-in that is not on this machine (or that the user did not rescan):
    // saves write it back unchanged until it is found or another source is chosen. Under `lock`.
    std::optional<LoadedState> unresolvedRestore;
    // The hosted instance as the last restore left it, until a report finds it changed:
    // what it reports meanwhile (during the restore, queued by it, or later as it settles
    // after the load) changed nothing the project keeps, and is no edit. Message thread.
    std::optional<InstanceLook> restoredLook;
    ZB::Events::Subscription pluginRemovedSubscription, pluginSetSubscription;
    bool forwarderHooksAttached = false;
    // Posted calls check this before they touch the manager (both run on the message thread).
    std::shared_ptr<HostManager*> aliveToken;
    // The message thread's look at the reports above (the shared timer), only while an
    // instance is hosted that could report; goes first.
    std::unique_ptr<ZB::Events::Subscription> reportPoll;

    JUCE_DECLARE_NON_COPYABLE (HostManager)
};
