// What the benchmarks of OrvZel's windows share: the data module with a main
// window opened on a prepared database, as the program opens them.
#pragma once

#include "BenchPartnerDatabase.h"
#include "Forms.h"
#include "OrvMdiForms.h"
#include "OrvQVVerUtils.h"
#include "ZelData.h"

#include <functional>

namespace bench {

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

// Frees what OpenWindowBenchData made, the open Window first, and the run folder.
inline void CloseWindowBenchData(TCustomForm* Window, TOrvMdiMainForm* Main, const std::filesystem::path& Folder)
{
    delete Window;
    Application()->SetMainForm(nullptr);
    delete Main;
    delete ZelData;
    ZelData = nullptr;
    std::filesystem::remove_all(Folder);
}

} // namespace bench
