#include "StandaloneFilterApp.h"

START_JUCE_APPLICATION (QM::StandaloneFilterApp)
