/*
 * Probes the local log socket before handing one error entry to syslog, which returns nothing that
 * would tell a caller the entry was lost.
 */
#include "SystemLog.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#include <cstring>

bool SystemLogReachable()
{
    const int Socket = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (Socket < 0)
        return false;
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    std::strcpy(Address.sun_path, "/dev/log");
    // Connecting a datagram socket sends nothing, so the probe leaves no entry behind.
    const bool Reached = connect(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof Address) == 0;
    close(Socket);
    return Reached;
}

bool WriteSystemLog(const UTF8String& Identifier, const UTF8String& Text)
{
    if (!SystemLogReachable())
        return false;
    // openlog keeps the pointer, so the name lives as long as the program.
    static UTF8String Name;
    Name = Identifier;
    openlog(Name.c_str(), LOG_PID, LOG_USER);
    // The fixed format keeps percent signs in Text from being read as conversions.
    syslog(LOG_ERR, "%s", Text.c_str());
    closelog();
    return true;
}
