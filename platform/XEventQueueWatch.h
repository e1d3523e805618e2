#pragma once

/** Has the framework handle X events that its own connection read ahead.

    The framework's message loop sleeps until the X connection's socket has data, then handles
    the events queued in the client. Events the client reads while it waits for a reply outside
    that handler (the window of a closed menu is destroyed and synchronised from a posted
    message; a timer asks where the pointer is) land in the client's queue with the socket left
    empty: they wait for whatever the server sends next. Desktops send something all the time;
    an X server without a window manager sends nothing until the pointer moves, so a menu stays
    on screen after it closed, and a click read that way runs only at the next event.

    The watch notes every event the client queues (a hook of the connection) and wakes the loop
    through a descriptor of its own; the loop then hands the queued events to the framework. */
namespace ZB::XEventQueueWatch
{
    /** Starts the watch on the framework's display, once while the framework lives. On the
        message thread, after the framework's windowing is made; without an X display it does
        nothing. The framework ends the watch when it shuts down. */
    void start();

    /** True while a watch is on. */
    bool isRunning();
}
