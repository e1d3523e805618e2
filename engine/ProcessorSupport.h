#pragma once
#include "engine/ProcessorModel.h"

/** State steps both processor editions share. */
namespace ProcessorSupport
{
    /** The working pattern under the model child. The pattern preset carries it once
        it exists; until then the state holds it here, under "Pattern". */
    void reflectPattern (ProcessorModel& model, ZB::Reflector& modelChild);

    /** After a state load: the model takes the restored pattern's metre and the
        engine gets the pattern at its next block without a sounding hit. */
    void patternRestored (ProcessorModel& model);
}
