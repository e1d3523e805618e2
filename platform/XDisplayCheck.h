#pragma once
#include <string>

namespace ZB
{
    /** Why no window can be shown on this machine: empty when the X server named by
        DISPLAY accepts a connection, else a short reason ("DISPLAY is not set", "cannot
        open display ':5'"). Checked before the framework starts, which would otherwise
        crash on its first window. */
    std::string findXDisplayProblem();
}
