#include <X11/Xlib.h>
#include <gtest/gtest.h>

// Every client on a shared X server can find a window gone between two requests: another
// program closed it (a test program beside this one on the same server, a dialog of another
// application that had the focus). A desktop host answers the X error and goes on; a test
// program must too, or one such moment ends the whole program.
TEST (XErrors, ARequestOnAWindowAnotherClientClosedDoesNotEndTheProgram)
{
    auto* ours = XOpenDisplay (nullptr);
    auto* other = XOpenDisplay (nullptr);
    ASSERT_NE (ours, nullptr);
    ASSERT_NE (other, nullptr);

    const auto window = XCreateSimpleWindow (other, DefaultRootWindow (other), 0, 0, 10, 10, 0, 0, 0);
    XSync (other, False);
    XDestroyWindow (other, window);
    XSync (other, False);

    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    EXPECT_EQ (XQueryTree (ours, window, &root, &parent, &children, &count), 0) << "the window is gone";
    XSync (ours, False);

    XCloseDisplay (other);
    XCloseDisplay (ours);
}
