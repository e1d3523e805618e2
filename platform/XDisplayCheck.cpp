/*
 * Makes a trial connection to the X server that DISPLAY names, closes it again and turns a failure
 * into a reason text.
 */
#include "XDisplayCheck.h"
#include <X11/Xlib.h>
#include <cstdlib>

namespace ZB
{
    std::string findXDisplayProblem()
    {
        const char* name = std::getenv ("DISPLAY");
        if (name == nullptr || *name == 0)
            return "DISPLAY is not set";

        auto* display = XOpenDisplay (name);
        if (display == nullptr)
            return std::string ("cannot open display '") + name + "'";

        XCloseDisplay (display);
        return {};
    }
}
