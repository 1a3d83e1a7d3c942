// Table Picture: the pictures of a contact, each the bytes of a picture file
// with a caption and the file's format.
//
// Invariant: Format is the extension of the file the bytes came from,
// without the dot; it names the picture format the bytes are read with.
#pragma once

#include "ZelTable.h"

class TOrvCorePictureTable : public TOrvContactDetailTable {
public:
    explicit TOrvCorePictureTable(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    WideString GetQCaption() const;
    void SetQCaption(const WideString& Value);
    // The extension without the dot ("jpeg").
    void SetQFormat(const WideString& Value);

    // The caption names the picture to the synchroniser.
    WideString SyncItemDescription() override { return GetQCaption(); }

protected:
    void BindQuickFields() override;
    void InternalClose() override;
    // The picture's bytes; bound while open.
    TField* ImgField() const;

private:
    TField* FCaption = nullptr;
    TField* FImg = nullptr;
    TField* FFormat = nullptr;
};

class TOrvPictureTable : public TOrvCorePictureTable {
public:
    using TOrvCorePictureTable::TOrvCorePictureTable;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Asks for a picture file and appends a row holding it: the file's name
    // as caption, its extension as format, its bytes as the image. The row's
    // ContactID comes from whatever the table follows (its master contact).
    // A cancelled dialog adds nothing; a post the database refuses (a
    // format longer than the column, or none) drops the new row and passes
    // the error on.
    void PromptToAddFromFile();
};
