/*
 * Stands in for the machine's MIDI devices and virtual port, so that tests can plug, unplug,
 * switch and listen without hardware. A test writes the public fields directly, and the code under
 * test reads the same fields through the overridden interfaces. The port backend is handed over to
 * an owner, so its state sits in a Shared block to which the test keeps a second pointer. Whether
 * the port opens must be set before it is opened.
 */
#pragma once
#include "standalone/MidiInputSwitches.h"
#include "standalone/VirtualMidiOutput.h"
#include "platform/MidiDevices.h"
#include <map>
#include <mutex>
#include <vector>

/** Device lists set by the test. */
struct FakeMidiLister : ZB::MidiDeviceLister
{
    juce::Array<juce::MidiDeviceInfo> inputs, outputs;
    juce::Array<juce::MidiDeviceInfo> getInputs() const override { return inputs; }
    juce::Array<juce::MidiDeviceInfo> getOutputs() const override { return outputs; }
};

/** Records what is switched; opening always works. */
struct FakeMidiSwitches : MidiInputSwitches
{
    std::map<juce::String, bool> enabled;
    juce::String defaultOutputIdentifier, defaultOutputName;
    std::vector<std::pair<juce::String, bool>> calls;

    void setInputEnabled (const juce::String& id, bool on) override { enabled[id] = on; calls.emplace_back (id, on); }
    bool isInputEnabled (const juce::String& id) const override
    {
        /* An identifier that was never switched counts as closed; find, unlike operator[], adds no
           entry for it. */
        auto found = enabled.find (id);
        return found != enabled.end() && found->second;
    }
    juce::String getDefaultOutputIdentifier() const override { return defaultOutputIdentifier; }
    juce::String getDefaultOutputName() const override { return defaultOutputName; }
    void clearDefaultOutput() override { defaultOutputIdentifier = {}; defaultOutputName = {}; }
};

/** A virtual port that keeps every message it is given. */
struct RecordingPortBackend : ZB::VirtualMidiBackend
{
    struct Shared
    {
        /* Guards the messages alone: opens and identifier are read without it, so set them before
           another thread uses the port. */
        std::mutex lock;
        std::vector<std::vector<juce::uint8>> messages;
        bool opens = true;
        juce::String identifier = "129-0";

        std::vector<std::vector<juce::uint8>> take()
        {
            std::lock_guard<std::mutex> guard (lock);
            /* Leaves an empty list behind, so the next take returns just what arrived since this
               one. */
            return std::exchange (messages, {});
        }
    };

    explicit RecordingPortBackend (std::shared_ptr<Shared> sharedToUse) : shared (std::move (sharedToUse)) {}

    bool open (const juce::String&) override { return shared->opens; }
    void send (const juce::uint8* data, int numBytes) noexcept override
    {
        std::lock_guard<std::mutex> guard (shared->lock);
        shared->messages.emplace_back (data, data + numBytes);
    }
    juce::String getIdentifier() const override { return shared->identifier; }

    std::shared_ptr<Shared> shared;
};

inline juce::MidiDeviceInfo device (const char* name, const char* identifier) { return { name, identifier }; }
