#pragma once
#include "platform/VirtualMidiBackend.h"
#include <atomic>
#include <memory>

/** The program's virtual MIDI output port, which other programs on this computer
    read the generated MIDI from. Set up once, when the program starts. */
class VirtualMidiPort
{
public:
    /** Creates the port through the backend; `available` tells whether it exists. */
    VirtualMidiPort (const juce::String& name, bool& available, std::unique_ptr<ZB::VirtualMidiBackend> backend);

    /** 0 when the port exists, 1 when the system offers no virtual ports. */
    int connect();

    /** Every event of the buffer, in order, sent at once; positions are not used.
        Audio thread: no allocation, no waiting. */
    void sendBlock (const juce::MidiBuffer& buffer) noexcept;

    /** One event's bytes, sent at once. */
    void send (const juce::uint8* data, int numBytes) noexcept;

    /** The port's device identifier, as the system lists it. */
    juce::String getIdentifier() const { return backend != nullptr ? backend->getIdentifier() : juce::String(); }

    const juce::String portName;

private:
    std::unique_ptr<ZB::VirtualMidiBackend> backend;
};

/** The application-wide virtual output: whether it exists (available) and whether
    the user wants MIDI sent to it (enabled). MIDI goes there only when both hold. */
class VirtualMidiOutput
{
public:
    /** The port name: the product name and a fixed suffix. */
    static juce::String getDefaultPortName() { return "Tindral MIDI Out"; }

    /** With no backend given, the system's (an ALSA sequencer port). */
    explicit VirtualMidiOutput (std::unique_ptr<ZB::VirtualMidiBackend> backend = nullptr,
                                const juce::String& portName = getDefaultPortName());
    ~VirtualMidiOutput();

    bool isAvailable() const noexcept { return available; }
    bool isEnabled() const noexcept { return enabled.load (std::memory_order_relaxed); }
    void setEnabled (bool shouldBeEnabled) noexcept { enabled.store (shouldBeEnabled, std::memory_order_relaxed); }

    /** True when MIDI should go to the port rather than to a MIDI output device. */
    bool isInUse() const noexcept { return available && isEnabled(); }

    VirtualMidiPort* getPort() const noexcept { return port.get(); }

    /** Our port's device identifier; empty while the port does not exist. */
    juce::String getPortIdentifier() const { return port != nullptr ? port->getIdentifier() : juce::String(); }

    std::atomic<bool> enabled { false };
    bool available = false;
    std::unique_ptr<VirtualMidiPort> port;
    const juce::String name;
};
