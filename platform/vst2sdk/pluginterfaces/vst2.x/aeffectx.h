#pragma once
// Everything lives in aeffect.h; JUCE includes both names.
#include "aeffect.h"
