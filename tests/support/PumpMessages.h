// Lets the application handle its messages while a test waits for work done
// on other threads (results reach the user-interface thread as messages).
#pragma once

#include <chrono>
#include <functional>

// Until Done answers true (then true) or ten seconds passed (then false).
bool PumpMessagesUntil(const std::function<bool()>& Done);
// For the whole time, so that late messages would arrive.
void PumpMessagesFor(std::chrono::milliseconds Time);
