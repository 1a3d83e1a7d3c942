/*
 * Carries a database through a chain of schema steps to the program's version and puts the old
 * file back if one of them fails. UpgradeOrvZelDatabase saves the image and calls RunSteps, which
 * walks the step table in order and lets RunUpgradeStep do the work and store the new version. The
 * version stored in the database decides which step comes next. The table is shared, changeable
 * state, so a test can swap a step.
 */
#include "UpgradeOrvZel.h"

#include "AdoxCatalog.h"
#include "JetEngine.h"
#include "JetFileImage.h"
#include "IntegerText.h"
#include "OrvClasses.h"
#include "OrvQVDBUtils.h"
#include "OrvSystem.h"
#include "OrvQVFlashMsg.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"
#include "OrvQVVerUtils.h"
#include "Resources.h"
#include "SysUtils.h"
#include "UpgradeOrvZelSteps.h"
#include "UpgradeOrvZel_1_6.h"
#include "ZelConnection.h"

namespace {
ORV_RESOURCESTRING(UpgradeOrvZel, SUpgradingDatabase, "Upgrading Database...");
ORV_RESOURCESTRING(UpgradeOrvZel, SUpgradeIncomplete, "Internal Error: Upgrade process incomplete.");
} // namespace

namespace {

// One link of the chain: the To of a row is the From of the next one.
struct TStepEntry {
    Integer From;
    Integer To;
    bool CompactAfter; // the step rewrote so much that the file is compacted at once
    TUpgradeStep Run;
};

// The table is built on first use and handed out by reference, so SetUpgradeStep changes the rows
// that RunSteps reads. The lambdas drop the arguments that their steps do not take.
std::vector<TStepEntry>& Steps()
{
    static std::vector<TStepEntry> steps = {
        {MakeDbVer(0, 1), MakeDbVer(1, 0), false,
         [](TOrvZelConnection* c, TAdoxCatalog& k, Integer, TOrvFlashForm*) { UpgradeDb_0_1_To_1_0(c, k); }},
        {MakeDbVer(1, 0), MakeDbVer(1, 1), false,
         [](TOrvZelConnection* c, TAdoxCatalog& k, Integer, TOrvFlashForm*) { UpgradeDb_1_0_To_1_1(c, k); }},
        {MakeDbVer(1, 1), MakeDbVer(1, 2), false,
         [](TOrvZelConnection* c, TAdoxCatalog& k, Integer, TOrvFlashForm*) { UpgradeDb_1_1_To_1_2(c, k); }},
        {MakeDbVer(1, 2), MakeDbVer(1, 3), true,
         [](TOrvZelConnection* c, TAdoxCatalog& k, Integer, TOrvFlashForm*) { UpgradeDb_1_2_To_1_3(c, k); }},
        {MakeDbVer(1, 3), MakeDbVer(1, 4), false,
         [](TOrvZelConnection* c, TAdoxCatalog& k, Integer, TOrvFlashForm*) { UpgradeDb_1_3_To_1_4(c, k); }},
        {MakeDbVer(1, 4), MakeDbVer(1, 5), true,
         [](TOrvZelConnection* c, TAdoxCatalog& k, Integer, TOrvFlashForm*) { UpgradeDb_1_4_To_1_5(c, k); }},
        {MakeDbVer(1, 5), MakeDbVer(1, 6), false, UpgradeDb_1_5_To_1_6},
    };
    return steps;
}

Integer ProgramDbVersion() { return static_cast<Integer>(GetAppVer(GetExeFileName())); }

void RunSteps(TOrvZelConnection* Connection, TOrvFlashForm* Flash)
{
    // The version the upgrade began at is passed to each step unchanged, although the stored
    // version moves on.
    const Integer start = GetDbVer(Connection);
    for (const TStepEntry& step : Steps()) {
        // The version is read again for each row, so one pass suffices if the rows ascend. A
        // database at 1.3 skips four rows and then runs the last three.
        if (GetDbVer(Connection) != step.From)
            continue;
        RunUpgradeStep(Connection, start, Flash);
        if (step.CompactAfter)
            Connection->CompactDB();
    }
    UpdateFlash(Flash, WideLoadResString(&SUpgradingDatabase));
    // Fails when the chain ends short of the program's version, so a new program version needs a
    // row in the table.
    if (GetDbVer(Connection) != ProgramDbVersion())
        throw EOrvInternalError(WideLoadResString(&SUpgradeIncomplete));
}

} // namespace

Integer MakeDbVer(Integer Major, Integer Minor)
{
    // Computed in 64 bits so that an overflow can be seen: 1 and 5 give 65541, while a major of
    // 32768 gives 2147483648 and raises the error.
    const Int64 version = static_cast<Int64>(Major) * 65536 + Minor;
    if (version < 0 || version > INT32_MAX)
        throw ERangeError();
    return static_cast<Integer>(version);
}

WideString GetDbVerString(Integer Version) { return IntToStr(Version >> 16) + u"." + IntToStr(Version & 0xFFFF); }

Integer GetDbVer(TOrvZelConnection* Connection)
{
    const Integer version = Connection->GetIntProp(skVersion);
    if (version < 0)
        throw ERangeError();
    return version;
}

void SetDbVer(TOrvZelConnection* Connection, Integer Version) { Connection->SetIntProp(skVersion, Version); }

WideString GetBackupName(const WideString& FileName, Integer Version, int Number)
{
    const WideString ext = WideExtractFileExt(FileName);
    WideString root = WideExtractFileName(FileName);
    // The extension includes its dot, so "Partners.zel" loses four characters and leaves
    // "Partners".
    root.resize(root.size() - ext.size());
    const WideString folder = WideExtractFilePath(FileName);
    if (Number <= 1)
        return folder + Format(u"Pre-Upgrade (%s) Backup of %s%s", {GetDbVerString(Version), root, ext});
    return folder + Format(u"Pre-Upgrade (%s) Backup of %s (%d)%s", {GetDbVerString(Version), root, Number, ext});
}

Integer RunUpgradeStep(TOrvZelConnection* Connection, Integer StartVersion, TOrvFlashForm* Flash)
{
    const Integer from = GetDbVer(Connection);
    for (const TStepEntry& step : Steps()) {
        if (step.From != from)
            continue;
        if (Flash)
            UpdateFlash(Flash, WideLoadResString(&SUpgradingDatabase) + u"  " + GetDbVerString(step.From) + u" -> " +
                                   GetDbVerString(step.To));
        // No transaction around a step: the engine changes no table's design
        // inside one. A step that fails is undone by the driver's restore.
        TAdoxCatalog catalog(Connection->CheckEngine());
        step.Run(Connection, catalog, StartVersion, Flash);
        // Stored only once the step has returned; a step that throws leaves the old version
        // number.
        SetDbVer(Connection, step.To);
        return step.To;
    }
    throw EOrvInternalError(WideLoadResString(&SUpgradeIncomplete));
}

WideString FreeBackupName(const WideString& FileName, Integer Version)
{
    // Stops at the first free name, so an earlier backup is not overwritten.
    for (int n = 1;; ++n) {
        const WideString name = GetBackupName(FileName, Version, n);
        if (!WideFileExists(name))
            return name;
    }
}

TUpgradeStep SetUpgradeStep(Integer FromVersion, TUpgradeStep Step)
{
    for (TStepEntry& entry : Steps())
        if (entry.From == FromVersion) {
            // After the swap the parameter holds the former step; passing the returned value in
            // again restores it.
            std::swap(entry.Run, Step);
            return Step;
        }
    throw EOrvInternalError(u"Internal Error: No upgrade step starts at " + GetDbVerString(FromVersion) + u".");
}

void UpgradeOrvZelDatabase(TOrvZelConnection* Connection)
{
    SetSuppressFlashMessages(false);
    std::unique_ptr<TOrvFlashForm> flash(FlashMessage(WideLoadResString(&SUpgradingDatabase)));
    const WideString fileName = Connection->MdbFileName();
    const WideString backup = FreeBackupName(fileName, GetDbVer(Connection));
    // Stands before the try block: if the image cannot be saved, nothing has been changed and
    // there is nothing to restore.
    SaveJetFileImage(*Connection->CheckEngine(), backup);
    try {
        RunSteps(Connection, flash.get());
    } catch (...) {
        try {
            // The connection has to let go of the file before its bytes are replaced.
            Connection->Close();
        } catch (...) {
            // The file is replaced below whatever state the connection left.
        }
        RestoreJetFileImage(backup, fileName);
        throw;
    }
    flash.reset();
    Connection->CompactDB();
}
