#include "FuzzEntries.h"
#include "FakeAudioDevices.h"
#include "engine/PluginState.h"
#include "engine/Processor.h"
#include "platform/SafeBase64.h"
#include "platform/SafeXml.h"
#include "platform/SettingsFiles.h"
#include "presets/Description.h"
#include "presets/PresetSelection.h"
#include "presets/SoundPreset.h"
#include "standalone/SavedDeviceSetup.h"
#include "standalone/StandalonePluginHolder.h"
#include "standalone/StandaloneSettingsFile.h"
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace FuzzEntries
{
    namespace
    {
        struct PlayHead : public juce::AudioPlayHead
        {
            juce::int64 samples = 0;

            juce::Optional<PositionInfo> getPosition() const override
            {
                PositionInfo info;
                info.setBpm (120.0);
                info.setIsPlaying (true);
                info.setTimeInSamples (samples);
                info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
                return info;
            }
        };

        struct Rig
        {
            static constexpr int blockSize = 512;

            Processor processor { false };
            PlayHead playHead;
            juce::MemoryBlock defaultState;
            juce::ValueTree defaultTree;
            bool changed = false; // an input loaded something: the processor may differ from its default state
            juce::MemoryBlock defaultPreferences;
            juce::AudioBuffer<float> buffer { 2, blockSize };
            juce::MidiBuffer midi;
            juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                    .getChildFile ("tindral-fuzz-" + juce::String ((int) getpid()));
            juce::File patternFile = folder.getChildFile ("Input.SVNPreset");
            juce::File soundFile; // a link to the pattern file: the same bytes as a sound preset

            Rig()
            {
                folder.createDirectory();
                if (processor.model.soundPreset != nullptr)
                {
                    soundFile = folder.getChildFile ("Input" + processor.model.soundPreset->getFileExtension());
                    juce::ignoreUnused (symlink (patternFile.getFileName().toRawUTF8(), soundFile.getFullPathName().toRawUTF8()));
                }
                // Nobody answers a question here: a missing instrument asks none.
                processor.hostManager.alertPresenter = [] (HostManager::Alert) {};
                processor.setPlayHead (&playHead);
                processor.prepareToPlay (48000.0, blockSize);
                processor.getStateInformation (defaultState);
                if (auto xml = PluginState::parse (defaultState.getData(), (int) defaultState.getSize()))
                    defaultTree = juce::ValueTree::fromXml (*xml);
                midi.ensureSize (4096);
                processor.editorState.saveToFile();
                processor.editorState.preferencesFile.loadFileAsData (defaultPreferences);
            }

            ~Rig()
            {
                processor.releaseResources();
                processor.setPlayHead (nullptr);
                folder.deleteRecursively();
            }

            /** Back to the default state before an input that may change it: from the tree
                parsed once, and only after an input that changed something. */
            void reset()
            {
                if (! changed)
                    return;
                ZB::Serializing::TreeLoader loader (defaultTree);
                processor.reflectState (loader);
                changed = false;
            }

            /** A key held for a few blocks, then released. */
            void play()
            {
                for (int block = 0; block < 12; ++block)
                {
                    midi.clear();
                    if (block == 0)
                        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
                    if (block == 11)
                        midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
                    buffer.clear();
                    processor.processBlock (buffer, midi);
                    playHead.samples += blockSize;
                }
            }
        };

        /** Whether the input guard hands a plug-in state block to the parser, read as
            SafeXml::parseBinaryBlock reads its header. */
        bool guardAcceptsStateBlock (const std::uint8_t* data, std::size_t size)
        {
            constexpr std::size_t headerSize = 8;
            if (size <= headerSize || std::memcmp (data, "VC2!", 4) != 0)
                return false;
            const auto length = juce::ByteOrder::littleEndianInt (data + 4);
            if (length == 0 || (length & 0x80000000u) != 0)
                return false;
            const auto* text = reinterpret_cast<const char*> (data + headerSize);
            auto textLength = juce::jmin ((std::size_t) length, size - headerSize);
            if (const auto* zero = static_cast<const char*> (std::memchr (text, 0, textLength)))
                textLength = (std::size_t) (zero - text);
            return textLength > 0 && ZB::SafeXml::isAcceptable (text, textLength);
        }

        /** Whether the input guard hands a file of these bytes to the parser, read as
            SafeXml::parseFile reads a file: UTF-16 (after its byte-order mark) measured once
            decoded, UTF-8 (after its mark, up to a zero byte) measured as it is. */
        bool guardAcceptsFileBytes (const std::uint8_t* data, std::size_t size)
        {
            if (size > (std::size_t) ZB::SafeXml::defaultLimits.maxBytes)
                return false;
            if (size >= 2 && ((data[0] == 0xff && data[1] == 0xfe) || (data[0] == 0xfe && data[1] == 0xff)))
            {
                const auto text = juce::String::createStringFromData (data, (int) size);
                return text.isNotEmpty() && ZB::SafeXml::isAcceptable (text);
            }

            const auto* bytes = reinterpret_cast<const char*> (data);
            if (size >= 3 && std::memcmp (bytes, "\xef\xbb\xbf", 3) == 0)
            {
                bytes += 3;
                size -= 3;
            }
            if (const auto* zero = static_cast<const char*> (std::memchr (bytes, 0, size)))
                size = (std::size_t) (zero - bytes);
            return size > 0 && ZB::SafeXml::isAcceptable (bytes, size);
        }

        std::unique_ptr<Rig>& rigPointer()
        {
            static std::unique_ptr<Rig> rig;
            return rig;
        }

        Rig& rig()
        {
            auto& r = rigPointer();
            if (r == nullptr)
                r = std::make_unique<Rig>();
            return *r;
        }
    }

    Reach restoreState (const std::uint8_t* data, std::size_t size)
    {
        auto& r = rig();
        r.reset();
        // A refused state changes nothing: there is nothing new to play.
        if (size > (std::size_t) INT_MAX || ! r.processor.restoreState (data, (int) size))
            return guardAcceptsStateBlock (data, size) ? Reach::parsed : Reach::refused;
        r.changed = true;
        r.play();
        return Reach::loaded;
    }

    Reach readPresetFile (const std::uint8_t* data, std::size_t size)
    {
        auto& r = rig();
        r.reset();

        if (! writeInput (r.patternFile, data, size))
            return Reach::refused;

        // As a preset refresh thread lists it, then as a user loads it (a pattern and a sound).
        // A load that fails changes nothing: then there is nothing new to play.
        auto& model = r.processor.model;
        juce::ignoreUnused (readPatternPresetDescription (r.patternFile, model.patternPreset));
        const bool pattern = model.patternPreset.loadPresetFile (r.patternFile);
        const bool sound = model.soundPreset != nullptr && model.soundPreset->loadPresetFile (r.soundFile);
        if (! pattern && ! sound)
            return guardAcceptsFileBytes (data, size) ? Reach::parsed : Reach::refused;
        r.changed = true;

        {
            const SequenceStateChannel::ScopedWrite write (model.channel.getWriterLock());
            model.channel.working.limitRanges();
            model.channel.publish();
        }
        r.play();
        return Reach::loaded;
    }

    Reach readPreferences (const std::uint8_t* data, std::size_t size)
    {
        auto& r = rig();
        r.reset();
        auto& editorState = r.processor.editorState;
        if (! writeInput (editorState.preferencesFile, data, size))
            return Reach::refused;

        editorState.loadFromFile();
        r.play();
        editorState.saveToFile();

        // Back to the default preferences, which is all a preferences file can change: far
        // cheaper than restoring the whole default state.
        if (writeInput (editorState.preferencesFile, r.defaultPreferences.getData(), r.defaultPreferences.getSize()))
            editorState.loadFromFile();
        else
            r.changed = true;

        // What the reader takes is each preference's value: whether a line held one is its own affair.
        return size <= (std::size_t) ZB::SafeXml::maxTextFileBytes ? Reach::parsed : Reach::refused;
    }

    Reach readStandaloneSettings (const std::uint8_t* data, std::size_t size)
    {
        using Keys = QM::StandalonePluginHolder::Keys;
        auto& r = rig();
        r.reset();

        const auto file = ZB::getSettingsFile ("Tindral");
        if (! writeInput (file, data, size))
            return Reach::refused;

        // As the program opens it at start (a refused file is moved aside, and the program
        // starts with empty settings), then what it reads there.
        const auto opened = QM::StandaloneSettingsFile::open (file);
        const auto reach = file.existsAsFile() ? Reach::parsed : Reach::refused;
        auto& settings = *opened;

        // The audio devices open as the saved setup says, in a device manager of its own
        // for each input, as the program makes one at each start.
        {
            FakeDeviceManager devices;
            juce::ignoreUnused (QM::openSavedDeviceSetup (devices, settings.getValue (Keys::deviceState),
                                                          r.processor.getMainBusNumInputChannels(),
                                                          r.processor.getMainBusNumOutputChannels(), {}));
            juce::ignoreUnused (devices.createStateXml());
        }
        juce::ignoreUnused (settings.getBoolValue (Keys::muteInput, true), settings.getBoolValue (Keys::virtualMidiEnabled, true),
                            settings.getIntValue (Keys::windowX), settings.getIntValue (Keys::windowY),
                            settings.getIntValue (Keys::windowWidth), settings.getIntValue (Keys::windowHeight));

        const auto state = ZB::SafeBase64::decode (settings.getValue (Keys::processorState));
        if (state && state->getSize() <= (size_t) INT_MAX && r.processor.restoreState (state->getData(), (int) state->getSize()))
        {
            r.changed = true;
            r.play();
            return Reach::loaded;
        }
        return reach;
    }

    // The scanner's entries keep their own rig (ScannerFileEntries.cpp).
    void writeScannerSeeds (const juce::File& root);
    void shutdownScanner();

    void writeSeeds (const char* folder)
    {
        auto& r = rig();
        r.changed = true;
        r.reset();
        const juce::File root (folder);
        for (const auto& entry : all)
            root.getChildFile (entry.folder).createDirectory();
        root.getChildFile ("state/default").replaceWithData (r.defaultState.getData(), r.defaultState.getSize());
        const auto preset = root.getChildFile ("preset/default");
        r.processor.model.patternPreset.saveToFile (preset);
        {
            // The same preset as a text editor may save it: UTF-16 with a byte-order mark, both ways round.
            const auto text = preset.loadFileAsString();
            juce::MemoryOutputStream littleEndian, bigEndian;
            littleEndian.writeText (text, true, true, nullptr);
            bigEndian.write ("\xfe\xff", 2);
            for (auto c = text.toUTF16(); *c != 0; ++c)
                bigEndian.writeShortBigEndian ((short) *c);
            root.getChildFile ("preset/default-utf16le").replaceWithData (littleEndian.getData(), littleEndian.getDataSize());
            root.getChildFile ("preset/default-utf16be").replaceWithData (bigEndian.getData(), bigEndian.getDataSize());
        }
        r.processor.editorState.saveToFile();
        r.processor.editorState.preferencesFile.copyFileTo (root.getChildFile ("preferences/default"));
        {
            juce::PropertiesFile settings (QM::StandaloneSettingsFile::options());
            settings.setValue (QM::StandalonePluginHolder::Keys::muteInput, true);
            settings.setValue (QM::StandalonePluginHolder::Keys::windowWidth, 997);
            settings.setValue (QM::StandalonePluginHolder::Keys::windowHeight, 502);
            settings.setValue (QM::StandalonePluginHolder::Keys::processorState, r.defaultState.toBase64Encoding());

            // A device chosen in the settings dialog, saved as the program saves it.
            FakeDeviceManager devices;
            devices.initialise (0, 2, nullptr, true, {}, nullptr);
            auto setup = devices.getAudioDeviceSetup();
            setup.outputDeviceName = "Other Fake Device";
            setup.bufferSize = 256;
            setup.sampleRate = 44100.0;
            devices.setAudioDeviceSetup (setup, true);
            if (const auto saved = devices.createStateXml())
                settings.setValue (QM::StandalonePluginHolder::Keys::deviceState, saved.get());
            settings.saveIfNeeded();
            ZB::getSettingsFile ("Tindral").copyFileTo (root.getChildFile ("standalone/default"));
        }
        root.getChildFile ("presetname/default").replaceWithText ("~/../My Bass.SVNPreset ");
        writeScannerSeeds (root);
    }

    juce::String textOf (const std::uint8_t* data, std::size_t size)
    {
        // A zero byte ends a text, as it ends the guard's scan.
        const auto* bytes = reinterpret_cast<const char*> (data);
        if (const auto* zero = static_cast<const char*> (std::memchr (bytes, 0, size)))
            size = (std::size_t) (zero - bytes);
        size = juce::jmin (size, (std::size_t) ZB::SafeXml::defaultLimits.maxBytes + 1);

        if (juce::CharPointer_UTF8::isValidString (bytes, (int) size))
            return juce::String::fromUTF8 (bytes, (int) size);

        std::vector<juce::juce_wchar> characters (data, data + size);
        characters.push_back (0);
        return juce::String (juce::CharPointer_UTF32 (characters.data()));
    }

    bool writeInput (const juce::File& file, const void* data, std::size_t size)
    {
        const auto path = file.getFullPathName();
        auto handle = ::open (path.toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (handle < 0 && file.getParentDirectory().createDirectory())
            handle = ::open (path.toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (handle < 0)
            return false;

        const auto* bytes = static_cast<const char*> (data);
        bool written = true;
        for (std::size_t done = 0; written && done < size;)
        {
            const auto got = ::write (handle, bytes + done, size - done);
            written = got > 0;
            done += written ? (std::size_t) got : 0;
        }
        return ::close (handle) == 0 && written;
    }

    void prepare()
    {
        juce::ignoreUnused (rig());
    }

    void shutdown()
    {
        shutdownScanner();
        rigPointer().reset();
    }
}
