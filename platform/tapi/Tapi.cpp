/*
 * Checks a phone number, turns it into a "tel:" address and starts xdg-open on it without waiting
 * for it to finish. The checks run from cheapest to dearest, and each has its own error code, so
 * nothing is started for a refused number.
 */
#include "Tapi.h"

#include "Shell.h"
#include "UnicodeText.h"

#include <cerrno>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {
bool IsDialable(WideStringView Number)
{
    // Signs alone, such as "+-()", are not a number; at least one digit is needed.
    bool HasDigit = false;
    for (const WideChar C : Number) {
        if (C >= u'0' && C <= u'9')
            HasDigit = true;
        else if (WideStringView(u" +-()./*#,").find(C) == WideStringView::npos)
            return false;
    }
    return HasDigit;
}

} // namespace

bool TelephonyAvailable()
{
    return DesktopHasDefaultProgram("x-scheme-handler/tel");
}

Integer tapiRequestMakeCallW(const WideChar* DestAddress, const WideChar*, const WideChar*, const WideChar*)
{
    if (DestAddress == nullptr || *DestAddress == 0)
        return TAPIERR_INVALPOINTER;
    if (!IsDialable(DestAddress))
        return TAPIERR_INVALDESTADDRESS;
    if (!TelephonyAvailable())
        return TAPIERR_NOREQUESTRECIPIENT;
    WideString Address = u"tel:";
    for (const WideChar C : WideStringView(DestAddress))
        if (C == u'#')
            Address += u"%23"; // else it would start the address's fragment
        else if (C != u' ')
            Address += C;
    const std::string Target = Utf16ToUtf8(Address);
    const char* Args[] = {"xdg-open", Target.c_str(), nullptr};
    pid_t Pid = 0;
    if (::posix_spawnp(&Pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(Args), environ) != 0)
        return TAPIERR_NOREQUESTRECIPIENT;
    // The child must be waited for or it stays a zombie. A detached thread does this so the caller
    // is not held up; a wait interrupted by a signal is repeated.
    std::thread([Pid] {
        int Status = 0;
        while (::waitpid(Pid, &Status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return 0;
}
