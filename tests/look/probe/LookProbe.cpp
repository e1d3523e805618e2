// A shared module built like a plug-in around the widget kit, for the dlopen test of the registry.
#include "base/ui/ResourceRegistry.h"

extern "C" __attribute__ ((visibility ("default"))) int tindralLookProbe (const char* fileName)
{
    return ResourceRegistry::getInstance().getResource (ResourceName (fileName), ResourceNamespace ("BinaryData")).size;
}
