#pragma once
#include <juce_core/juce_core.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace TestHelpers
{
    /** A display that names no X server by construction: the display of a port on this machine
        that this object holds bound without listening, so no server is there or can start there
        meanwhile, and a connection to it is refused at once. An unset DISPLAY is no such thing:
        the framework then tries ":0", which another program on the machine may hold. */
    struct DisplayWithoutServer
    {
        DisplayWithoutServer()
        {
            sockaddr_in address {};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
            socklen_t length = sizeof (address);
            if (bound >= 0 && ::bind (bound, (sockaddr*) &address, length) == 0
                && ::getsockname (bound, (sockaddr*) &address, &length) == 0 && ntohs (address.sin_port) > 6000)
                name = "127.0.0.1:" + juce::String (ntohs (address.sin_port) - 6000); // X servers listen at 6000 + display
        }

        ~DisplayWithoutServer() { if (bound >= 0) ::close (bound); }

        const int bound = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        juce::String name;
    };
}
