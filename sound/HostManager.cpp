#include "HostManager.h"

namespace
{
    using ChangeDetails = juce::AudioProcessorListener::ChangeDetails;

    ChangeDetails nonParameterStateChange() { return ChangeDetails().withNonParameterStateChanged (true); }
    ChangeDetails parameterInfoChange() { return ChangeDetails().withParameterInfoChanged (true); }

    juce::AudioProcessor::WrapperType wrapperTypeForFormat (const juce::String& formatName)
    {
        if (formatName.equalsIgnoreCase ("VST"))
            return juce::AudioProcessor::wrapperType_VST;
        if (formatName.equalsIgnoreCase ("VST3"))
            return juce::AudioProcessor::wrapperType_VST3;
        if (formatName.equalsIgnoreCase ("AudioUnit"))
            return juce::AudioProcessor::wrapperType_AudioUnit;
        return juce::AudioProcessor::wrapperType_Undefined;
    }

    bool isMessageThread()
    {
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        return mm != nullptr && mm->isThisTheMessageThread();
    }

    bool messageLoopRunning()
    {
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        return mm != nullptr && ! mm->hasStopMessageBeenSent();
    }
}

HostManager::WindowFactory& HostManager::defaultWindowFactory()
{
    static WindowFactory factory;
    return factory;
}

void HostManager::presentAlert (Alert alert, const BoxPresenter& show)
{
    auto options = juce::MessageBoxOptions()
                       .withIconType (alert.isQuestion ? juce::MessageBoxIconType::QuestionIcon
                                                       : juce::MessageBoxIconType::WarningIcon)
                       .withTitle (alert.title)
                       .withMessage (alert.message)
                       .withButton (TRANS ("OK"));
    if (alert.isQuestion)
        options = options.withButton (TRANS ("Cancel"));

    show (options, [callback = std::move (alert.onResult), question = alert.isQuestion] (int result)
          {
              if (callback)
                  callback (question ? result == 1 : true);
          });
}

void HostManager::showAlertWindow (Alert alert)
{
    presentAlert (std::move (alert), [] (const juce::MessageBoxOptions& options, std::function<void (int)> callback)
                  {
                      juce::AlertWindow::showAsync (options, std::move (callback));
                  });
}

HostManager::HostManager (ZB::Audio::ForwardingProcessor& forwarder, juce::AudioProcessor& sampler, juce::AudioProcessor& owner,
                          ZB::Audio::ProjectChangeReporter* reporter, ForwardingParameterTable* table)
    : processor (&owner), changeReporter (reporter), forwardingTable (table),
      forwardingProcessor (&forwarder), samplerProcessor (&sampler),
      aliveToken (std::make_shared<HostManager*> (this))
{
    formatManager.addFormat (new juce::VSTPluginFormat());
    formatManager.addFormat (new juce::VST3PluginFormat());
    setEditor (nullptr);
    if (isMessageThread())
        messageThreadId = juce::Thread::getCurrentThreadId();
    // The forwarder may not be built yet (the processor builds it after this
    // manager): its removal hook is attached when the first instance is installed.
}

HostManager::~HostManager()
{
    *aliveToken = nullptr;
    if (pluginWindow != nullptr)
    {
        pluginWindow->removeComponentListener (this);
        pluginWindow.reset();
    }
}

void HostManager::setParameterLinks (ZB::Audio::ProjectChangeReporter* reporter, ForwardingParameterTable* table)
{
    changeReporter = reporter;
    forwardingTable = table;
}

void HostManager::attachForwarderHooks()
{
    if (forwarderHooksAttached || forwardingProcessor == nullptr)
        return;

    // Whenever the hosted instance goes (a swap, or the forwarder's own destruction while
    // the processor is torn down), its window, the link window inside it and the links
    // into its parameters go first.
    forwarderHooksAttached = true;
    pluginRemovedSubscription.setCallback ([this] { onPluginRemoved(); });
    forwardingProcessor->pluginRemoved.add (pluginRemovedSubscription);

    // Reports come only from a hosted instance: without one, nothing is polled for.
    const auto pollReports = [this]
    {
        if (reportPoll == nullptr)
            reportPoll = std::make_unique<ZB::Events::Subscription> ([this] { handleQueuedReports(); });
    };
    pluginSetSubscription.setCallback (pollReports);
    forwardingProcessor->pluginSet.add (pluginSetSubscription);
    if (forwardingProcessor->hasPlugin())
        pollReports();
}

void HostManager::onPluginRemoved()
{
    reportPoll.reset();
    restoredLook.reset();
    if (pluginWindow != nullptr)
    {
        pluginWindow->removeComponentListener (this);
        pluginWindow.reset();
    }
    if (forwardingTable != nullptr)
        forwardingTable->unlinkAll (false);
}

//==============================================================================
void HostManager::setHostType (int newType)
{
    jassert (isMessageThread());
    // Held across the swap so that a state save on a host thread never reads a
    // half-replaced instance.
    const juce::ScopedLock sl (lock);

    // The user (or a successful rescan) chose the source: a missing plug-in is no longer kept,
    // and what the new instance reports is news.
    if (! isReflecting)
    {
        unresolvedRestore.reset();
        restoredLook.reset();
    }

    if (pluginWindow != nullptr)
    {
        auto window = std::move (pluginWindow);
        window->removeComponentListener (this);
    }

    if (! isReflecting)
        audioProcessorChanged (processor, nonParameterStateChange());

    if (forwardingTable != nullptr)
        forwardingTable->unlinkAll();

    hostType = hostNone;
    forwardingProcessor->setPlugin (nullptr, this);

    if (newType == hostPlugin)
    {
        if (! createPluginInstance())
            return;
        linkAutomatableParameters();
    }

    hostType = newType;
}

void HostManager::linkAutomatableParameters()
{
    auto* instance = forwardingProcessor->getPluginUnlocked();
    if (instance == nullptr || forwardingTable == nullptr)
        return;

    int slot = 0;
    for (auto* parameter : instance->getParameters())
    {
        if (slot >= ForwardingParameterTable::numSlots)
            break;
        if (! parameter->isAutomatable())
            continue;
        if (auto* forwarding = forwardingTable->getSlot (slot))
        {
            forwarding->setOwner (processor);
            forwarding->setTarget (parameter);
        }
        ++slot;
    }
}

bool HostManager::createPluginInstance()
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (wrapperTypeForFormat (description.pluginFormatName));

    const double rate = processor->getSampleRate() > 0.0 ? processor->getSampleRate() : forwardingProcessor->getStoredSampleRate();
    errorText.clear();
    auto instance = formatManager.createPluginInstance (description, rate, forwardingProcessor->getStoredBlockSize(), errorText);

    // Only the hosted instance is meant to carry that wrapper type.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    if (instance != nullptr)
    {
        attachForwarderHooks();
        forwardingProcessor->setPlugin (std::move (instance), this);

        if (isEditorShowing() && hostedPluginWindowLastOpenState && messageLoopRunning())
            callAsyncIfAlive (editorRef.getComponent(), [token = aliveToken]
                              {
                                  if (auto* self = *token)
                                      self->openPluginWindow();
                              });
        return true;
    }

    if (errorText == formatUnavailableError())
        errorText = isPluginFileMissing (description) ? missingPluginFileNotice (description.name, description.fileOrIdentifier)
                                                      : formatUnavailableNotice (description.name);

    // A restore may run inside a host's state call, where no window may open (nor may a
    // display be needed): the editor shows what is kept here when it opens.
    if (isLogicHost() || isReflecting)
        return false;

    Alert alert;
    alert.title = TRANS ("Cannot load the instrument ") + description.name;
    alert.message = errorText;
    alertPresenter (std::move (alert));
    errorText.clear();
    return false;
}

bool HostManager::selectKnownPlugin (int listIndex)
{
    return setPluginDescription (knownPlugins.getType (listIndex));
}

bool HostManager::setPluginDescription (juce::PluginDescription newDescription)
{
    const auto newIdentifier = CustomKnownPluginList::createIdentifierString (newDescription);
    const juce::ScopedLock sl (lock);
    if (newIdentifier == identifierString)
        return false;
    identifierString = newIdentifier;
    description = std::move (newDescription);
    unresolvedRestore.reset();
    return true;
}

juce::String HostManager::getIdentifierString() const
{
    const juce::ScopedLock sl (lock);
    return identifierString;
}

juce::PluginDescription HostManager::getDescription() const
{
    const juce::ScopedLock sl (lock);
    return description;
}

juce::String HostManager::getPluginState() const
{
    const juce::ScopedLock sl (lock);
    return pluginState;
}

juce::String HostManager::getPluginFileOrIdentifier() const
{
    const juce::ScopedLock sl (lock);
    return pluginFileOrIdentifier;
}

//==============================================================================
void HostManager::setEditor (juce::Component* editorComponent)
{
    editor = editorComponent;
    editorRef = editorComponent;

    if (isEditorShowing() && hostedPluginWindowLastOpenState && pluginWindow == nullptr && messageLoopRunning())
        callAsyncIfAlive (editorComponent, [token = aliveToken]
                          {
                              if (auto* self = *token)
                                  self->openPluginWindow();
                          });
}

bool HostManager::isEditorShowing() const
{
    auto* component = editorRef.getComponent();
    if (component == nullptr)
        return false;
    if (editorTest && ! editorTest (*component))
        return false;
    return component->isShowing();
}

void HostManager::editorToFront (bool grabFocus)
{
    if (isEditorShowing())
        editorRef->toFront (grabFocus);
}

void HostManager::openPluginWindow()
{
    auto* instance = forwardingProcessor->getPluginUnlocked();
    if (hostType != hostPlugin || instance == nullptr || pluginWindow != nullptr)
        return;

    auto& factory = windowFactory ? windowFactory : defaultWindowFactory();
    if (! factory)
        return;

    WindowArgs args;
    args.instance = instance;
    args.savedPosX = &savedPluginWindowPosX;
    args.savedPosY = &savedPluginWindowPosY;
    args.lastOpenState = &hostedPluginWindowLastOpenState;
    args.keepWindow = &keepPluginWindow;
    args.table = forwardingTable;
    args.isEditorShowing = [token = aliveToken] { auto* self = *token; return self != nullptr && self->isEditorShowing(); };
    args.onFocusGained = [token = aliveToken] { if (auto* self = *token) self->editorToFront (false); };
    args.onClose = [token = aliveToken] { if (auto* self = *token) self->windowClosed(); };

    pluginWindow = factory (std::move (args));
    if (pluginWindow != nullptr)
        pluginWindow->addComponentListener (this);
}

void HostManager::windowClosed()
{
    if (isEditorShowing())
        editorToFront (true);

    if (pluginWindow != nullptr)
    {
        auto window = std::move (pluginWindow);
        window->removeComponentListener (this);
    }

    if (! isReflecting)
        audioProcessorChanged (processor, nonParameterStateChange());
}

void HostManager::closePluginWindow (bool silently)
{
    if (pluginWindow != nullptr)
    {
        auto window = std::move (pluginWindow);
        window->removeComponentListener (this);
    }
    if (! silently && ! isReflecting)
        audioProcessorChanged (processor, nonParameterStateChange());
}

void HostManager::closeWindowUnlessKept()
{
    if (! keepPluginWindow && pluginWindow != nullptr)
    {
        auto window = std::move (pluginWindow);
        window->removeComponentListener (this);
    }
}

void HostManager::pluginWindowToFront()
{
    if (pluginWindow != nullptr)
        pluginWindow->toFront (false);
}

void HostManager::setHostedWindowVisible (bool keep)
{
    keepPluginWindow = keep;

    if (pluginWindow != nullptr)
    {
        if (auto* window = dynamic_cast<juce::DocumentWindow*> (pluginWindow.get()))
        {
            window->closeButtonPressed();
        }
        else
        {
            // The window's own close handling, for windows that are not document windows.
            if (isEditorShowing())
                hostedPluginWindowLastOpenState = false;
            keepPluginWindow = false;
            windowClosed();
        }
        return;
    }

    openPluginWindow();
    if (pluginWindow != nullptr)
        hostedPluginWindowLastOpenState = true;
    if (! isReflecting)
        audioProcessorChanged (processor, nonParameterStateChange());
}

void HostManager::componentMovedOrResized (juce::Component& component, bool wasMoved, bool)
{
    if (! wasMoved)
        return;
    if (pluginWindow != nullptr && &component == pluginWindow.get())
    {
        const auto position = component.getScreenPosition();
        savedPluginWindowPosX = position.x;
        savedPluginWindowPosY = position.y;
    }
    else if (pluginWindow == nullptr)
    {
        savedPluginWindowPosX = savedPluginWindowPosY = 0;
    }
}

void HostManager::callAsyncIfAlive (juce::Component* component, std::function<void()> function)
{
    juce::Component::SafePointer<juce::Component> safe (component);
    juce::MessageManager::callAsync ([safe, function = std::move (function)]
                                     {
                                         if (safe != nullptr)
                                             function();
                                     });
}

//==============================================================================
void HostManager::prepareToPlay (double sampleRate, int blockSize)
{
    forwardingProcessor->prepareToPlay (sampleRate, blockSize);
    samplerProcessor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    samplerProcessor->prepareToPlay (sampleRate, blockSize);
}

namespace
{
    // Out of line: the owner normally hands in a buffer it has already cleared.
    __attribute__ ((noinline)) void clearOutputChannels (const juce::AudioProcessor& owner, juce::AudioBuffer<float>& buffer)
    {
        for (int ch = owner.getTotalNumInputChannels(); ch < juce::jmin (buffer.getNumChannels(), owner.getTotalNumOutputChannels()); ++ch)
            buffer.clear (ch, 0, buffer.getNumSamples());
    }
}

void HostManager::renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    if (! buffer.hasBeenCleared())
        clearOutputChannels (*processor, buffer);

    switch (hostType.load())
    {
        case hostSampler: samplerProcessor->processBlock (buffer, midi); break;
        case hostPlugin: forwardingProcessor->processBlock (buffer, midi); break;
        default: buffer.clear(); break;
    }
}

//==============================================================================
namespace
{
    enum ChangeBits
    {
        latencyBit = 1,
        parameterInfoBit = 2,
        programBit = 4,
        nonParameterStateBit = 8,
        queuedBit = 16 // set with any of the others, so that an empty change still counts
    };

    int bitsOf (const ChangeDetails& details) noexcept
    {
        return queuedBit | (details.latencyChanged ? latencyBit : 0) | (details.parameterInfoChanged ? parameterInfoBit : 0)
               | (details.programChanged ? programBit : 0) | (details.nonParameterStateChanged ? nonParameterStateBit : 0);
    }

    ChangeDetails detailsOf (int bits) noexcept
    {
        return ChangeDetails().withLatencyChanged ((bits & latencyBit) != 0)
                              .withParameterInfoChanged ((bits & parameterInfoBit) != 0)
                              .withProgramChanged ((bits & programBit) != 0)
                              .withNonParameterStateChanged ((bits & nonParameterStateBit) != 0);
    }
}

// Hosted instances report changes on any thread, a VST2's automation on the audio
// thread. A report only stores atomics; the message thread picks the work up, at once
// through a posted call when the report came on it, otherwise at the shared timer's
// next poll (posting from another thread would allocate and lock there).
void HostManager::audioProcessorChanged (juce::AudioProcessor* changed, const ChangeDetails& details)
{
    if (! notificationIdle || isReflecting || changed == nullptr || changed->isNonRealtime() || changed->isSuspended())
        return;
    if (! messageLoopRunning())
        return;

    notificationIdle = false;
    pendingChange.store (bitsOf (details), std::memory_order_release);
    wakeMessageThread();
}

void HostManager::wakeMessageThread()
{
    // The framework's own test takes a lock: the thread is compared with the one the
    // message thread's calls into this manager were last seen on.
    if (juce::Thread::getCurrentThreadId() == messageThreadId.load (std::memory_order_relaxed))
        juce::MessageManager::callAsync ([token = aliveToken]
                                         {
                                             if (auto* self = *token)
                                                 self->handleQueuedReports();
                                         });
}

void HostManager::handleQueuedReports()
{
    messageThreadId.store (juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);

    const int learnIndex = pendingLearnIndex.exchange (-1, std::memory_order_acquire);
    if (learnIndex >= 0 && forwardingTable != nullptr && ! isReflecting)
    {
        auto& table = *forwardingTable;
        if (table.learnSlot.load() != -1 && learnIndex != table.lastLearnedIndex.load())
            if (auto* instance = forwardingProcessor->getPluginUnlocked())
                table.learn (*instance, learnIndex);
    }

    if (pendingChange.load (std::memory_order_acquire) == 0)
        return;

    // The instance is compared with its restored look under the lock a save and a restore
    // take, only tried: this runs inside the shared timer's tick, whose list lock a restore
    // takes while it holds this one. A report that finds it held waits for the next poll.
    bool asRestored = false;
    {
        const juce::ScopedTryLock sl (lock);
        if (! sl.isLocked())
            return;
        asRestored = isAsRestored();
    }

    const int change = pendingChange.exchange (0, std::memory_order_acquire);
    if (change != 0)
        notifyHost (detailsOf (change), asRestored);
}

void HostManager::notifyHost (const ChangeDetails& details, bool asRestored)
{
    if (processor != nullptr && ! processor->isNonRealtime() && ! processor->isSuspended())
    {
        if (asRestored)
        {
            // Reported while the instance settles after a restore (or picked up from one),
            // with nothing changed since: the host refreshes, but hears of no change to the
            // project.
            processor->updateHostDisplay (ChangeDetails (details).withNonParameterStateChanged (false));
            notificationIdle = true;
            return;
        }

        // The host refreshes what it shows of the instance and marks the project changed.
        if (changeReporter != nullptr)
            changeReporter->tell (details);
        else
            processor->updateHostDisplay (details);
    }
    notificationIdle = true;
}

HostManager::InstanceLook HostManager::lookOf (juce::AudioPluginInstance& instance)
{
    InstanceLook look;
    instance.getStateInformation (look.state);
    for (auto* parameter : instance.getParameters())
        look.values.push_back (parameter->getValue());
    return look;
}

bool HostManager::isAsRestored()
{
    if (! restoredLook)
        return false;

    auto* instance = hostType.load() == hostPlugin ? forwardingProcessor->getPluginUnlocked() : nullptr;
    if (instance != nullptr && lookOf (*instance) == *restoredLook)
        return true;

    restoredLook.reset();
    return false;
}

void HostManager::audioProcessorParameterChanged (juce::AudioProcessor* hosted, int parameterIndex, float)
{
    // Runs on whatever thread moved the hosted parameter, under that parameter's
    // listener lock: nothing here takes a slot lock.
    if (hosted == nullptr || isReflecting || forwardingTable == nullptr)
        return;
    if (parameterIndex == forwardingTable->lastLearnedIndex.load())
        return;

    if (forwardingTable->learnSlot.load() != -1)
    {
        // Linking takes slot locks and other parameters' listener locks, so the
        // learn step runs on the message thread, checked again there. The parameter
        // that moved last before it looks is the one learned.
        if (parameterIndex >= 0)
        {
            pendingLearnIndex.store (parameterIndex, std::memory_order_release);
            wakeMessageThread();
        }
        return;
    }

    const auto& parameters = hosted->getParameters();
    if (juce::isPositiveAndBelow (parameterIndex, parameters.size()))
        for (auto* slot : forwardingTable->slots)
            if (slot != nullptr && slot->isTargetOf (parameters[parameterIndex]))
                return;

    audioProcessorChanged (hosted, parameterInfoChange());
}
