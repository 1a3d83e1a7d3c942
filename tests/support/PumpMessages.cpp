/*
 * Both waits alternate between handling pending messages and a five-millisecond sleep, timed on
 * the steady clock so that a change of the system time cannot stretch or cut them.
 */
#include "PumpMessages.h"

#include "Forms.h"

#include <thread>

bool PumpMessagesUntil(const std::function<bool()>& Done)
{
    const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Done is asked before the first pump, so a condition already met returns at once.
    while (!Done()) {
        if (std::chrono::steady_clock::now() > Until)
            return false;
        Application()->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void PumpMessagesFor(std::chrono::milliseconds Time)
{
    const auto Until = std::chrono::steady_clock::now() + Time;
    while (std::chrono::steady_clock::now() < Until) {
        Application()->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
