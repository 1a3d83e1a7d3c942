// What the benchmarks of OrvZel's windows share: a run folder with settings
// of its own, a partner database in it, and the data module with a main
// window opened on it as the program opens them.
#pragma once

#include "BenchPartnerDatabase.h"
#include "Forms.h"
#include "OrvMdiForms.h"
#include "OrvQVVerUtils.h"
#include "ZelData.h"

#include <functional>

namespace bench {

// Builds the database of Contacts in Folder (settings beside it), lets Fill
// add what the benchmark needs, and names the program's version in it.
inline WideString BuildWindowBenchDatabase(const std::filesystem::path& Folder, int Contacts,
                                           const std::function<void(TOrvZelConnection&)>& Fill)
{
    std::filesystem::create_directories(Folder / "registry");
    setenv("ORV_REGISTRY_DIR", (Folder / "registry").c_str(), 1);
    const WideString file = Utf8ToUtf16((Folder / "Bench.zel").string());
    TOrvZelConnection connection(nullptr);
    BuildDatabase(connection, file, Contacts);
    if (Fill)
        Fill(connection);
    connection.SetInt64Prop(skCountryUpdateVersion, static_cast<Int64>(GetFullVer(GetExeFileName())));
    connection.Close();
    return file;
}

// The data module on File and a shown main window; the caller frees both.
inline TOrvMdiMainForm* OpenWindowBenchData(const WideString& File)
{
    ZelData = new TZelData(nullptr);
    if (!ZelData->ZelConnection->Connected()) {
        ZelData->ZelConnection->SetMdbFileName(File);
        ZelData->ZelConnection->Open();
    }
    auto* main = new TOrvMdiMainForm(nullptr);
    Application()->SetMainForm(main);
    main->Show();
    return main;
}

} // namespace bench
