/*
 * Opens a named MIDI port through a backend at construction and passes raw event bytes straight to
 * it; the outer object keeps the port only if opening worked.
 */
#include "VirtualMidiOutput.h"

VirtualMidiPort::VirtualMidiPort (const juce::String& nameToUse, bool& available,
                                  std::unique_ptr<ZB::VirtualMidiBackend> backendToUse)
    : portName (nameToUse), backend (std::move (backendToUse))
{
    available = (connect() == 0);
}

int VirtualMidiPort::connect()
{
    // A port that could not be made is not available: sends would go nowhere.
    if (backend == nullptr || ! backend->open (portName))
        return 1;
    return 0;
}

void VirtualMidiPort::send (const juce::uint8* data, int numBytes) noexcept
{
    // Without a backend, connect gives 1 and events are dropped here, as are those with no bytes.
    if (backend != nullptr && numBytes > 0)
        backend->send (data, numBytes);
}

void VirtualMidiPort::sendBlock (const juce::MidiBuffer& buffer) noexcept
{
    for (const auto metadata : buffer)
        send (metadata.data, metadata.numBytes);
}

VirtualMidiOutput::VirtualMidiOutput (std::unique_ptr<ZB::VirtualMidiBackend> backend, const juce::String& portName)
    : name (portName)
{
    if (backend == nullptr)
        backend = ZB::createSystemVirtualMidiBackend();

    // The constructor sets available through the reference, so the test below sees the result of
    // connect.
    port = std::make_unique<VirtualMidiPort> (name, available, std::move (backend));
    if (! available)
        port.reset();
}

VirtualMidiOutput::~VirtualMidiOutput() = default;
