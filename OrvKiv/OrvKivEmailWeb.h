// A contact's three e-mail addresses and eight web and network fields as
// field-by-index views, and the rule that chooses the main e-mail before a
// contact is posted.
//
// E-mail n (1 to 3) is the text column "Email<n>" with the boolean
// "Email<n>IsOperational"; the main e-mail is MainEmailType (1 to 3). The web
// fields are plain text columns, index 0 to 7: PersonalHomePage,
// BusinessHomePage, ComputerNetworkName, FTPSite, InternetFreeBusyAddress,
// NetMeetingAlias, NetMeetingServer, UserCertificate. The column names are
// the same in both naming styles.
//
// The views are made over an open contact table and owned by it; their writes
// require the table to be editing or inserting, except for the before-post
// rule, which puts it into edit state itself.
#pragma once

#include "Components.h"

#include <array>

class TDataSet;
class TField;

inline constexpr int EmailCount = 3;
inline constexpr int WebFieldCount = 8;

class TSingleEmailInfo : public TComponent {
public:
    // EOrvInternalError "Internal Error: Unexpected Email Type." for an index
    // outside 1 to 3.
    TSingleEmailInfo(TDataSet* ContactTable, int EmailIndex);

    int EmailIndex() const { return FEmailIndex; }

    WideString GetQText() const;
    // Writes only a different text; a non-empty text marks the address
    // operational first.
    void SetQText(const WideString& Value);
    bool GetQIsOperational() const;
    void SetQIsOperational(bool Value);

private:
    int FEmailIndex;
    TField* FText;
    TField* FIsOperational;
};

class TEmailInfo : public TComponent {
public:
    // The table owns the view and its three e-mail views.
    explicit TEmailInfo(TDataSet* ContactTable);

    // EOrvInternalError when the stored value lies outside 1 to 3.
    int GetQMainEmailType() const;
    void SetQMainEmailType(int Value);
    // EmailIndex 1 to 3.
    TSingleEmailInfo* GetEmail(int EmailIndex) const;

protected:
    TDataSet* Table() const { return FTable; }

private:
    TDataSet* FTable;
    TField* FMainEmailType;
    std::array<TSingleEmailInfo*, EmailCount> FEmails{};
};

// The e-mail view with the rule the contact table runs before every post.
class TEmailInfoHelper : public TEmailInfo {
public:
    using TEmailInfo::TEmailInfo;

    // An empty address loses its operational mark; the main e-mail becomes
    // the current one when operational, else the first operational one, else
    // the first with text.
    void CheckBeforePost();

private:
    int ChooseMainEmailType(int Current) const;
};

class TWebInfo : public TComponent {
public:
    // The table owns the view.
    explicit TWebInfo(TDataSet* ContactTable);

    // Index 0 to 7; EOrvInternalError "Internal Error: Unexpected Web Field."
    // for another index.
    WideString GetWideStringValue(int Index) const;
    void SetWideStringValue(int Index, const WideString& Value);

    static WideString FieldName(int Index);

private:
    TField* Field(int Index) const;

    std::array<TField*, WebFieldCount> FFields{};
};

// The web view the contact table makes after each open. The web fields need
// no rule before a post, so it adds nothing to the view.
class TWebInfoHelper : public TWebInfo {
public:
    using TWebInfo::TWebInfo;
};
