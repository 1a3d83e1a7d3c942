/*
 * Puts a small shell script named xdg-open first on PATH and reads back what it recorded. Each
 * start of the script leaves one "opened." file in the temporary folder, and Next polls that
 * folder, returning and deleting one such file per call. The folder has to exist before PATH can
 * name it, so the constructor relies on FFolder being declared ahead of FPath.
 */
#include "StandInOpener.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <utility>

TStandInOpener::TStandInOpener() : FPath("PATH", FFolder.Path() + ":/usr/bin:/bin")
{
    // Each start writes its own numbered file, renamed into place whole, so a
    // reader never sees half an argument and starts close together are all kept.
    std::ofstream Script(FFolder.File("xdg-open"));
    // The argument goes to an "arg." file, a name Next ignores, and only the finished file gets
    // the "opened." prefix. Several arguments would be joined with spaces by "$*".
    Script << "#!/bin/sh\n"
              "n=$(mktemp \"" << FFolder.Path() << "/arg.XXXXXX\")\n"
              "printf '%s' \"$*\" > \"$n\"\n"
              "mv \"$n\" \"" << FFolder.Path() << "/opened.$(date +%s%N)\"\n";
    Script.close();
    ::chmod(FFolder.File("xdg-open").c_str(), 0700);
}

void TStandInOpener::SetDefaultProgram(const std::string& Handler)
{
    // Only the first call redirects the desktop folders; later calls keep those guards and just
    // rewrite the associations.
    if (FDesktopFolders.empty()) {
        for (const char* Sub : {"config", "data/applications"})
            std::filesystem::create_directories(FFolder.File(Sub));
        // The system's folders are left out, so that the machine's own programs do not count.
        for (const auto& [Name, Sub] : {std::pair{"XDG_CONFIG_HOME", "config"}, {"XDG_CONFIG_DIRS", "config"},
                                        {"XDG_DATA_HOME", "data"}, {"XDG_DATA_DIRS", "data"}})
            FDesktopFolders.push_back(std::make_unique<TScopedEnv>(Name, FFolder.File(Sub)));
    }
    std::ofstream List(FFolder.File("config/mimeapps.list"));
    List << "[Default Applications]\n";
    // The list then holds only its heading, so no program is the default for any type.
    if (Handler.empty())
        return;
    for (const char* Type : {"application/vnd.openxmlformats-officedocument.wordprocessingml.document",
                             "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
                             "x-scheme-handler/tel"})
        List << Type << "=" << Handler << ";\n";
    std::ofstream(FFolder.File("data/applications/" + Handler)) << "[Desktop Entry]\nType=Application\nName=Stand-in\nExec=true %u\n";
}

std::string TStandInOpener::Next(std::chrono::milliseconds Wait)
{
    const auto Deadline = std::chrono::steady_clock::now() + Wait;
    for (;;) {
        std::string First;
        for (const auto& Entry : std::filesystem::directory_iterator(FFolder.Path())) {
            const std::string Name = Entry.path().filename().string();
            // The names end in a nanosecond time of equal length, so the smallest name is the
            // earliest start.
            if (Name.rfind("opened.", 0) == 0 && (First.empty() || Name < First))
                First = Name;
        }
        if (!First.empty()) {
            std::ifstream In(FFolder.File(First));
            std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
            std::filesystem::remove(FFolder.File(First));
            return Text;
        }
        // The deadline is tested after a look at the folder, so even a Wait of zero finds a file
        // already there.
        if (std::chrono::steady_clock::now() >= Deadline)
            return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
