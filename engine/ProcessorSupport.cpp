#include "ProcessorSupport.h"

namespace ProcessorSupport
{
    void patternRestored (ProcessorModel& model)
    {
        {
            const SequenceStateChannel::ScopedWrite write (model.channel.getWriterLock());
            model.channel.working.limitRanges();
            model.applyTimeSignatureOf (model.channel.working);
            model.channel.publish();
        }

        model.patternPreset.bumpChangeCounter();
        if (model.soundPreset != nullptr)
            model.soundPreset->bumpChangeCounter();
    }
}
