// OrvTranslator's window: edits the translation module of another program
// of the suite (the core application), one row per translatable item with
// its reference text and its translation.
//
// The chosen program and both languages are kept per user in the registry.
#pragma once

#include "OrvActnList.h"
#include "ComCtrls.h"
#include "ImgList.h"
#include "OrvButtons.h"
#include "OrvCommonControls.h"
#include "OrvDBActns.h"
#include "OrvDbCtrls.h"
#include "OrvDbGridQV.h"
#include "OrvExtCtrls.h"
#include "OrvMenus.h"
#include "OrvStdActns.h"
#include "OrvStdCtrls.h"
#include "OrvVynForms.h"
#include "OrvVynTable.h"
#include "TranslatorFindForm.h"

#include <initializer_list>

class TDataSource;

inline constexpr WideStringView TranslatorRegistryKey = u"Software\\Orv\\OrvTranslator";

enum TGridFilter { gfAll, gfTranslated, gfUntranslated, gfUntranslatedCaptions };

class TTranslatorMainForm : public TOrvVynForm {
public:
    explicit TTranslatorMainForm(TComponent* AOwner);
    ~TTranslatorMainForm() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TToolBar* ToolBar1 = nullptr;
    TImageList* ToolImages = nullptr;
    TOrvComboBox* Langs = nullptr;
    TOrvComboBox* GridFilterBox = nullptr;
    TOrvPanel* ToolPanel = nullptr;
    TOrvLabel* IDLbl = nullptr;
    TOrvLabel* TypeLbl = nullptr;
    TOrvLabel* CommentLbl = nullptr;
    TOrvLabel* RefLngLbl = nullptr;
    TOrvLabel* TranValueLbl = nullptr;
    TOrvDBEdit* TranIDEdit = nullptr;
    TOrvDBEdit* TranTypeEdit = nullptr;
    TOrvDBEdit* CommentEdit = nullptr;
    TOrvDBEdit* RefValueEdit = nullptr;
    TOrvDBEdit* TranValueEdit = nullptr;
    TOrvDBCheckBox* TranslatedCheckBox = nullptr;
    TOrvDbGridQV* TranGrid = nullptr;
    TOrvStatusBar* StatusBar1 = nullptr;
    TOrvActionList* ActionList1 = nullptr;
    TOrvAction* FileNewAction = nullptr;
    TOrvAction* FileOpenAction = nullptr;
    TOrvAction* FileCloseAction = nullptr;
    TOrvAction* FileSaveAction = nullptr;
    TOrvAction* FileSaveXRCAction = nullptr;
    TOrvAction* FileImportAction = nullptr;
    TOrvAction* FileImportTextAction = nullptr;
    TOrvAction* FileImportLanguageAction = nullptr;
    TOrvAction* FileCheckResourceStrings = nullptr;
    TOrvAction* FileExitAction = nullptr;
    TOrvAction* FindAction = nullptr;
    TOrvAction* FindAgainAction = nullptr;
    TOrvAction* ReplaceAction = nullptr;
    TOrvAction* OptionsSetCurrentLanguage = nullptr;
    TOrvAction* OptionsSetReferenceLanguage = nullptr;
    TOrvAction* OptionsSetFont = nullptr;
    TOrvEditCut* EditCutAction = nullptr;
    TOrvEditCopy* EditCopyAction = nullptr;
    TOrvEditPaste* EditPasteAction = nullptr;
    TOrvEditUndo* EditUndoAction = nullptr;
    TOrvEditSelectAll* EditSelectAllAction = nullptr;
    TOrvDataSetPrior* DataSetPriorAction = nullptr;
    TOrvDataSetNext* DataSetNextAction = nullptr;
    TOrvMainMenu* MainMenu1 = nullptr;

    TOrvTransTable* TransTable() const { return FTransTable; }
    const WideString& CoreAppName() const { return FCoreAppName; }
    Word RefLang() const { return FRefLang; }
    Word CurrentLang() const { return FCurrentLang; }

    // Taken only when empty or an existing program; the languages are filled
    // again and the current language is set again.
    void SetCoreAppName(const WideString& Name);
    void SetCurrentLangID(Word LangID);
    void SetRefLangID(Word LangID);
    // The language to use for LangID: the program's own when it has no
    // module for LangID.
    Word CheckLangID(Word LangID);
    bool SaveNeeded();
    // Asks to save unsaved work; Cancel aborts the calling action silently.
    void PromptForSaveIfNeeded();
    void RefreshFilter();
    // Takes the translations and comments of another module of the program,
    // without marking them translated.
    void ImportTranslation(const WideString& FileName);
    // Raises the first mismatch of format specifiers between a shown row's
    // reference and translation, with that row current.
    void CheckResourceStrings();
    // Moves to the next (or prior) row where one of Fields matches; when
    // there is none the position stays and the user is told.
    bool Find(const TFindRequest& Request, std::initializer_list<WideStringView> Fields);
    // Sets every translation equal to FindText (or the first from the
    // current row on) to Replacement; an empty replacement is refused.
    void FindReplace(const WideString& FindText, const WideString& Replacement, bool ReplaceAll);
    TTranslatorFindForm* FindForm();
    TTranslatorFindForm* ReplaceForm();

    void FormCloseQuery(TObject* Sender, bool& CanClose);
    // While a key is held in the grid it may not insert or append rows.
    void TranGridKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void TranGridKeyUp(TObject* Sender, Word& Key, TShiftState Shift);
    void LangsChange(TObject* Sender);
    void GridFilterBoxChange(TObject* Sender);
    void CoreAppChosenUpdate(TObject* Sender);
    void FileSaveActionUpdate(TObject* Sender);
    void FileNewActionExecute(TObject* Sender);
    void FileOpenActionExecute(TObject* Sender);
    void FileCloseActionExecute(TObject* Sender);
    void FileSaveActionExecute(TObject* Sender);
    void FileSaveXRCActionExecute(TObject* Sender);
    void FileImportActionExecute(TObject* Sender);
    void FileImportTextActionExecute(TObject* Sender);
    void FileImportLanguageActionExecute(TObject* Sender);
    void FileCheckResourceStringsExecute(TObject* Sender);
    void FileExitActionExecute(TObject* Sender);
    void FindActionExecute(TObject* Sender);
    void FindAgainActionExecute(TObject* Sender);
    void ReplaceActionExecute(TObject* Sender);
    void OptionsSetCurrentLanguageExecute(TObject* Sender);
    void OptionsSetReferenceLanguageExecute(TObject* Sender);
    // The chosen font becomes the window's font.
    void OptionsSetFontExecute(TObject* Sender);

private:
    void LoadToolPictures();
    void FillLangs();
    void ReadSettings();
    void WriteSettings();
    void TransTableFilterRecord(TDataSet* DataSet, bool& Accept);

    TOrvTransTable* FTransTable = nullptr;
    TDataSource* FDataSource = nullptr;
    WideString FCoreAppName;
    Word FRefLang = 0;
    Word FCurrentLang = 0;
    bool FGridKeyDown = false;
    TTranslatorFindForm* FFindForm = nullptr;
    TTranslatorFindForm* FReplaceForm = nullptr;
};
