#include "StandInOpener.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

TStandInOpener::TStandInOpener() : FPath("PATH", FFolder.Path() + ":/usr/bin:/bin")
{
    // Each start writes its own numbered file, renamed into place whole, so a
    // reader never sees half an argument and starts close together are all kept.
    std::ofstream Script(FFolder.File("xdg-open"));
    Script << "#!/bin/sh\n"
              "n=$(mktemp \"" << FFolder.Path() << "/arg.XXXXXX\")\n"
              "printf '%s' \"$*\" > \"$n\"\n"
              "mv \"$n\" \"" << FFolder.Path() << "/opened.$(date +%s%N)\"\n";
    Script.close();
    ::chmod(FFolder.File("xdg-open").c_str(), 0700);
}

void TStandInOpener::SetDefaultProgram(const std::string& Handler)
{
    std::ofstream(FFolder.File("xdg-mime")) << "#!/bin/sh\n" << (Handler.empty() ? "exit 0" : "echo " + Handler) << "\n";
    ::chmod(FFolder.File("xdg-mime").c_str(), 0700);
}

std::string TStandInOpener::Next(std::chrono::milliseconds Wait)
{
    const auto Deadline = std::chrono::steady_clock::now() + Wait;
    for (;;) {
        std::string First;
        for (const auto& Entry : std::filesystem::directory_iterator(FFolder.Path())) {
            const std::string Name = Entry.path().filename().string();
            if (Name.rfind("opened.", 0) == 0 && (First.empty() || Name < First))
                First = Name;
        }
        if (!First.empty()) {
            std::ifstream In(FFolder.File(First));
            std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
            std::filesystem::remove(FFolder.File(First));
            return Text;
        }
        if (std::chrono::steady_clock::now() >= Deadline)
            return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
