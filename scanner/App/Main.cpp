// The entry point of "Tindral - Plugin Scanner".
#include "PluginHostApp.h"

START_JUCE_APPLICATION (PluginScanner::PluginHostApp)
