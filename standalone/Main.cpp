#include "StandaloneFilterApp.h"
#include "platform/XDisplayCheck.h"
#include <cstdio>

JUCE_CREATE_APPLICATION_DEFINE (QM::StandaloneFilterApp)

// Without an X server the framework would crash on the first window: say so and stop.
int main (int argc, char* argv[])
{
    if (const auto problem = ZB::findXDisplayProblem(); ! problem.empty())
    {
        std::fprintf (stderr, "no X display: %s; Tindral needs a graphical session\n", problem.c_str());
        return 1;
    }

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
