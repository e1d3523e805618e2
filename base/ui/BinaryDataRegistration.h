#pragma once

class ResourceRegistry;

/** Registers the generated "BinaryData" table into the registry. */
void registerBinaryData (ResourceRegistry& registry);
