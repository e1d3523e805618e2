#pragma once
#include "engine/ProcessorModel.h"

/** State steps both processor editions share. */
namespace ProcessorSupport
{
    /** After a state load: the engine gets the restored pattern at its next block
        without a sounding hit, and the preset browsers refresh. */
    void patternRestored (ProcessorModel& model);
}
