/*
 * Supplies one shared default lister, built when first asked for.
 */
#include "MidiDevices.h"

namespace ZB
{
    MidiDeviceLister& MidiDeviceLister::getSystem()
    {
        static MidiDeviceLister system;
        return system;
    }
}
