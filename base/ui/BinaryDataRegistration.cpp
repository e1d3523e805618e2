/*
 * Gives the registry a lookup by identifier into the generated table, under the name "BinaryData".
 */
#include "BinaryDataRegistration.h"
#include "ResourceRegistry.h"
#include <BinaryData.h>

void registerBinaryData (ResourceRegistry& registry)
{
    registry.addNamespace ([] (const char* identifier, int& size) { return BinaryData::getNamedResource (identifier, size); },
                           "BinaryData");
}
