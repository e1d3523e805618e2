#include "ProcessorSupport.h"

namespace ProcessorSupport
{
    void reflectPattern (ProcessorModel& model, ZB::Reflector& modelChild)
    {
        const SequenceStateChannel::ScopedWrite write (model.channel.getWriterLock());
        modelChild.reflectChild ("Pattern", model.channel.working);
    }

    void patternRestored (ProcessorModel& model)
    {
        const SequenceStateChannel::ScopedWrite write (model.channel.getWriterLock());
        model.channel.working.limitRanges();
        model.applyTimeSignatureOf (model.channel.working);
        model.channel.publish();
    }
}
