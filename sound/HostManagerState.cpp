// The saved form of the sound-source state and the way back from it.
#include "HostManager.h"
#include "platform/SafeBase64.h"
#include <climits>

namespace
{
    const juce::String propPosX ("savedPluginWindowPosX"), propPosY ("savedPluginWindowPosY"),
        propOpen ("hostedPluginWindowLastOpenState"), propIdentifier ("identifierString"),
        propFile ("pluginFileOrIdentifier"), propType (HostManager::hostTypeKey), propLinks ("forwardingParameters"),
        propState ("pluginState");

    juce::String slotKey (int slot) { return "index_" + juce::String (slot); }

    bool isMessageThread()
    {
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        return mm != nullptr && mm->isThisTheMessageThread();
    }

    /** Sets the flag for one reflect and puts the earlier value back. */
    struct ReflectingScope
    {
        explicit ReflectingScope (std::atomic<bool>& f) : flag (f), previous (f.exchange (true)) {}
        ~ReflectingScope() { flag = previous; }
        std::atomic<bool>& flag;
        bool previous;
    };

    template <typename Value>
    std::optional<Value> readOptional (ZB::Reflector& reflector, const juce::String& key)
    {
        const auto v = reflector.getProperty (key);
        if (v.isVoid() || v.isUndefined())
            return std::nullopt;
        Value value {};
        reflector.reflect (key, value);
        return value;
    }
}

bool HostManager::isLoadablePluginFile (const juce::String& path)
{
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return false;
    for (auto* format : formatManager.getFormats())
        if (format->fileMightContainThisPluginType (path))
            return true;
    return false;
}

bool HostManager::isPluginFileMissing (const juce::PluginDescription& plugin)
{
    bool hosted = false;
    for (auto* format : formatManager.getFormats())
        hosted = hosted || format->getName() == plugin.pluginFormatName;
    const auto& path = plugin.fileOrIdentifier;
    return hosted && ! (juce::File::isAbsolutePath (path) && juce::File (path).exists());
}

bool HostManager::hasPendingRestore() const
{
    const juce::ScopedLock sl (pendingLock);
    return pendingRestore.has_value();
}

void HostManager::reflect (ZB::Reflector& reflector, bool asFile)
{
    if (reflector.isLoading())
    {
        auto loaded = readState (reflector, asFile);

        if (isMessageThread())
        {
            {
                const juce::ScopedLock sl (pendingLock);
                pendingRestore.reset();
            }
            applyState (loaded);
            return;
        }

        // A host restoring on its own thread: the instance, alerts and windows
        // must be made on the message thread, so the restore is carried out there.
        {
            const juce::ScopedLock sl (pendingLock);
            pendingRestore = std::move (loaded);
        }

        struct Progress
        {
            juce::WaitableEvent started, finished;
        };
        auto progress = std::make_shared<Progress>();

        const bool posted = juce::MessageManager::callAsync ([token = aliveToken, progress]
                                         {
                                             progress->started.signal();
                                             if (auto* self = *token)
                                             {
                                                 std::optional<LoadedState> pending;
                                                 {
                                                     const juce::ScopedLock sl (self->pendingLock);
                                                     std::swap (pending, self->pendingRestore);
                                                 }
                                                 if (pending)
                                                     self->applyState (*pending);
                                             }
                                             progress->finished.signal();
                                         });

        // The host renders as soon as this returns, so wait for the source to be in place.
        // The message thread may itself be waiting for this thread (a host that restores on
        // a worker while its message thread blocks): when it does not take the call soon,
        // the restore finishes there later, as posted, and this thread goes on.
        if (posted && progress->started.wait (restoreStartTimeoutMs))
            progress->finished.wait (restoreFinishTimeoutMs);
        return;
    }

    const juce::ScopedLock sl (lock);
    ReflectingScope scope (isReflecting);

    std::optional<LoadedState> pending;
    {
        const juce::ScopedLock pl (pendingLock);
        pending = pendingRestore;
    }

    if (pending)
    {
        writePendingState (reflector, asFile, *pending);
    }
    else if (unresolvedRestore)
    {
        // The window position is this instance's own; the plug-in is the one restored, and
        // so is whether its window was open (here it stays shut only for want of the plug-in).
        auto kept = *unresolvedRestore;
        kept.posX.reset();
        kept.posY.reset();
        writePendingState (reflector, asFile, kept);
    }
    else
    {
        writeState (reflector, asFile);
    }
}

bool HostManager::isKeepingMissingPlugin() const
{
    const juce::ScopedLock sl (lock);
    return unresolvedRestore.has_value();
}

juce::String HostManager::getMissingInstrumentName() const
{
    const juce::ScopedLock sl (lock);
    if (! unresolvedRestore || unresolvedRestore->type != hostPlugin)
        return {};
    const auto identifier = unresolvedRestore->identifier.value_or (identifierString);
    if (description.name.isNotEmpty() && CustomKnownPluginList::createIdentifierString (description) == identifier)
        return description.name;
    const auto name = nameInIdentifier (identifier);
    return name.isNotEmpty() ? name : juce::File::createFileWithoutCheckingPath (unresolvedRestore->file.value_or (juce::String())).getFileNameWithoutExtension();
}

juce::String HostManager::nameInIdentifier (const juce::String& identifier)
{
    // The name may hold hyphens itself: it lies between the first and the last.
    const int first = identifier.indexOfChar ('-'), last = identifier.lastIndexOfChar ('-');
    return first >= 0 && last > first ? identifier.substring (first + 1, last) : juce::String();
}

HostManager::LoadedState HostManager::readState (ZB::Reflector& reflector, bool asFile) const
{
    LoadedState s;
    if (! asFile)
    {
        // A window position far beyond any desktop would overflow the window's arithmetic.
        constexpr int farthest = 1 << 16;
        s.posX = readOptional<int> (reflector, propPosX);
        s.posY = readOptional<int> (reflector, propPosY);
        if (s.posX) s.posX = juce::jlimit (-farthest, farthest, *s.posX);
        if (s.posY) s.posY = juce::jlimit (-farthest, farthest, *s.posY);
        s.lastOpenState = readOptional<bool> (reflector, propOpen);
    }
    s.identifier = readOptional<juce::String> (reflector, propIdentifier);
    s.file = readOptional<juce::String> (reflector, propFile);
    s.state = readOptional<juce::String> (reflector, propState);
    s.type = readOptional<int> (reflector, propType).value_or (0);

    if (auto links = reflector.getChild (propLinks))
    {
        s.hasLinks = true;
        for (int slot = 0; slot < ForwardingParameterTable::numSlots; ++slot)
        {
            const auto v = links->getProperty (slotKey (slot));
            s.links[(size_t) slot] = (v.isVoid() || v.isUndefined()) ? juce::String ("-1") : v.toString();
        }
    }
    return s;
}

void HostManager::writeState (ZB::Reflector& r, bool asFile)
{
    if (! asFile)
    {
        r.reflect (propPosX, savedPluginWindowPosX);
        r.reflect (propPosY, savedPluginWindowPosY);
        r.reflect (propOpen, hostedPluginWindowLastOpenState);
    }

    identifierString = CustomKnownPluginList::createIdentifierString (description);
    pluginFileOrIdentifier = description.fileOrIdentifier;
    r.reflect (propIdentifier, identifierString);
    r.reflect (propFile, pluginFileOrIdentifier);
    int type = hostType.load();
    r.reflect (propType, type);

    // Read without the forwarder's swap lock, which the audio thread only tries:
    // swaps hold this manager's lock too, so the instance cannot change meanwhile.
    if (auto* instance = forwardingProcessor->getPluginUnlocked())
    {
        if (auto links = r.getChild (propLinks))
            if (forwardingTable != nullptr)
                for (int slot = 0; slot < ForwardingParameterTable::numSlots; ++slot)
                    if (auto* forwarding = forwardingTable->getSlot (slot))
                        if (const int index = forwarding->getTargetIndex(); index != -1)
                            links->setProperty (slotKey (slot), juce::String (index));

        juce::MemoryBlock block;
        instance->getStateInformation (block);
        pluginState = block.toBase64Encoding();
    }

    r.reflect (propState, pluginState);
}

void HostManager::writePendingState (ZB::Reflector& r, bool asFile, const LoadedState& pending)
{
    // A restore is still on its way to the message thread: the host gets back what it gave.
    if (! asFile)
    {
        int x = pending.posX.value_or (savedPluginWindowPosX), y = pending.posY.value_or (savedPluginWindowPosY);
        bool open = pending.lastOpenState.value_or (hostedPluginWindowLastOpenState);
        r.reflect (propPosX, x);
        r.reflect (propPosY, y);
        r.reflect (propOpen, open);
    }
    auto identifier = pending.identifier.value_or (identifierString);
    auto file = pending.file.value_or (pluginFileOrIdentifier);
    auto state = pending.state.value_or (pluginState);
    int type = pending.type;
    r.reflect (propIdentifier, identifier);
    r.reflect (propFile, file);
    r.reflect (propType, type);
    if (pending.hasLinks)
        if (auto links = r.getChild (propLinks))
            for (int slot = 0; slot < ForwardingParameterTable::numSlots; ++slot)
                if (pending.links[(size_t) slot] != "-1")
                    links->setProperty (slotKey (slot), pending.links[(size_t) slot]);
    r.reflect (propState, state);
}

void HostManager::applyState (const LoadedState& loaded)
{
    jassert (isMessageThread());
    const juce::ScopedLock sl (lock);
    ReflectingScope scope (isReflecting);

    if (loaded.posX) savedPluginWindowPosX = *loaded.posX;
    if (loaded.posY) savedPluginWindowPosY = *loaded.posY;
    if (loaded.lastOpenState) hostedPluginWindowLastOpenState = *loaded.lastOpenState;
    if (loaded.identifier) identifierString = *loaded.identifier;
    if (loaded.file) pluginFileOrIdentifier = *loaded.file;
    if (loaded.state) pluginState = *loaded.state;

    unresolvedRestore.reset();
    restoredLook.reset();

    if (identifierString.isEmpty())
        return;

    if (knownPlugins.loadState.load() == CustomKnownPluginList::neverLoaded)
        knownPlugins.reloadIfChanged();

    auto match = knownPlugins.getTypeForIdentifierString (identifierString);

    if (match == nullptr && pluginFileOrIdentifier.isNotEmpty() && loaded.type == hostPlugin)
    {
        missingPluginFile = pluginFileOrIdentifier;
        missingPluginName = nameInIdentifier (identifierString);
        hostedPluginWindowLastOpenState = false;
        keepUnresolved (loaded);
        askAboutMissingPlugin();
        return;
    }

    const juce::PluginDescription found = match != nullptr ? *match : juce::PluginDescription();
    if (CustomKnownPluginList::createIdentifierString (found) != CustomKnownPluginList::createIdentifierString (description)
        || loaded.type != hostType.load())
    {
        description = found;
        setHostType (loaded.type);
    }

    if (match == nullptr && pluginFileOrIdentifier.isNotEmpty() && loaded.type != hostPlugin)
    {
        // Another source plays, after a plug-in this machine does not know: saves keep that
        // plug-in (its state and links) as restored, as they keep a missing plug-in that plays.
        keepUnresolved (loaded);
        return;
    }

    auto* instance = hostType.load() == hostPlugin ? forwardingProcessor->getPluginUnlocked() : nullptr;
    if (instance == nullptr)
    {
        // Known but not made (its file gone, as on a machine where it is not installed yet):
        // saves keep the sound as restored, so that it loads again once the plug-in is back.
        if (loaded.type == hostPlugin)
            keepUnresolved (loaded);
        return;
    }

    applyLinks (*instance, loaded);
    applyPluginState (*instance);

    // What the instance reports from here on while it stays like this is its own settling
    // after the load, no edit.
    restoredLook = lookOf (*instance);
}

void HostManager::keepUnresolved (const LoadedState& loaded)
{
    unresolvedRestore = loaded;
    unresolvedRestore->identifier = identifierString;
    unresolvedRestore->file = pluginFileOrIdentifier;
    unresolvedRestore->state = pluginState;
}

void HostManager::applyLinks (juce::AudioPluginInstance& instance, const LoadedState& loaded)
{
    if (! loaded.hasLinks || forwardingTable == nullptr)
        return;

    const auto& parameters = instance.getParameters();
    for (int slot = 0; slot < ForwardingParameterTable::numSlots; ++slot)
    {
        const int index = loaded.links[(size_t) slot].getIntValue();
        auto* parameter = juce::isPositiveAndBelow (index, parameters.size()) ? parameters[index] : nullptr;
        forwardingTable->link (parameter, slot);
    }
}

void HostManager::applyPluginState (juce::AudioPluginInstance& instance)
{
    const auto block = ZB::SafeBase64::decode (pluginState);
    if (block && block->getSize() > 0 && block->getSize() <= (size_t) INT_MAX)
        instance.setStateInformation (block->getData(), (int) block->getSize());
}

namespace
{
    // The path comes from a project or preset file: a message shows no more of it than fits a box.
    juce::String shownPath (const juce::String& path)
    {
        constexpr int longest = 300;
        return path.length() <= longest ? path : path.substring (0, longest) + "...";
    }
}

juce::String HostManager::missingPluginNotice (const juce::String& pluginFile)
{
    return TRANS ("This sound uses an instrument that is not in the list of known plug-ins:")
           + "\n\n" + pluginFile + "\n\n"
           + TRANS ("Scan this file now and load the instrument from it?");
}

juce::String HostManager::missingPluginFileNotice (const juce::String& pluginName, const juce::String& pluginFile)
{
    return pluginName + TRANS (" could not be loaded: its plug-in file is missing:") + "\n\n" + shownPath (pluginFile);
}

juce::String HostManager::pluginNotInstalledNotice (const juce::String& pluginName, const juce::String& pluginFile)
{
    return TRANS ("This sound uses the instrument ") + shownPath (pluginName)
           + TRANS (", which is not installed on this computer:") + "\n\n" + shownPath (pluginFile);
}

void HostManager::askAboutMissingPlugin()
{
    // Asked by the editor: a restore opens no window. The path comes from a project or
    // preset file: a scan is offered only when it names an existing plug-in file of a
    // format this instrument hosts.
    errorText = isLoadablePluginFile (missingPluginFile) ? missingPluginNotice (missingPluginFile)
                                                         : pluginNotInstalledNotice (missingPluginName, missingPluginFile);
}

void HostManager::rescanMissingPlugin()
{
    jassert (isMessageThread());

    if (pluginFileOrIdentifier.isEmpty())
        pluginFileOrIdentifier = missingPluginFile;

    const auto file = pluginFileOrIdentifier;
    if (! isLoadablePluginFile (file))
        return;

    for (auto* format : formatManager.getFormats())
    {
        if (! format->fileMightContainThisPluginType (file))
            continue;

        juce::OwnedArray<juce::PluginDescription> found;
        if (! knownPlugins.scanAndAddFile (file, found, *format))
            continue;

        if (! found.isEmpty())
        {
            std::optional<LoadedState> kept;
            {
                const juce::ScopedLock sl (lock);
                description = *found.getLast();
                kept = unresolvedRestore;
            }
            setHostType (hostPlugin);
            if (auto* instance = hostType.load() == hostPlugin ? forwardingProcessor->getPluginUnlocked() : nullptr)
            {
                // The sound as it was saved: its links, then its own state.
                if (kept)
                    applyLinks (*instance, *kept);
                applyPluginState (*instance);
            }
            else if (kept)
            {
                const juce::ScopedLock sl (lock);
                unresolvedRestore = kept;
            }
        }
        break;
    }
}
