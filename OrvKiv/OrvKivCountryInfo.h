// How every part of the contact-format engine reads and writes a country: the
// two country interfaces, and the adapters that give them over any data set
// with the country columns.
//
// A country data set has the eleven columns CountryID, Code,
// ISO3166Alpha2Code, AOA, AltName, Description, PhoneCountryCode, AndWord,
// GreetingFormat, FullNameFormat and AddressFormat; the partner database's
// table adds the nine marks of ICountryInfoEx. The interfaces always speak of
// the data set's current row: getters read it, setters write it (the data set
// must be in edit or insert state). ICountryInfo is a virtual base wherever it
// is inherited, so an object that serves both interfaces is one ICountryInfo
// whichever way it is reached.
//
// A data set gives the interfaces in one of two ways: it is an ICountryInfo
// itself (the shipped list), or it hands out an object that is one
// (ICountryInfoProvider: the country table, through its adapter while open).
// Code that receives any data set uses TCountryInfoAccess, which takes what
// the data set gives or makes an adapter for as long as the access lives.
#pragma once

#include "DB.h"
#include "Guid.h"

#include <memory>

// {56D49FE4-69BE-42B1-A905-1E9855F168FA}
inline constexpr TGUID IID_ICountryInfo = {0x56D49FE4, 0x69BE, 0x42B1, {0xA9, 0x05, 0x1E, 0x98, 0x55, 0xF1, 0x68, 0xFA}};
// {6268D22C-CBCF-42DE-8474-1C0B42C268C5}
inline constexpr TGUID IID_ICountryInfoEx = {0x6268D22C, 0xCBCF, 0x42DE, {0x84, 0x74, 0x1C, 0x0B, 0x42, 0xC2, 0x68, 0xC5}};

class ICountryInfo {
public:
    virtual ~ICountryInfo() = default;
    virtual Integer GetCountryID() = 0;
    virtual void SetCountryID(Integer Value) = 0;
    virtual WideString GetCode() = 0;
    virtual void SetCode(const WideString& Value) = 0;
    virtual WideString GetISO3166Alpha2Code() = 0;
    virtual void SetISO3166Alpha2Code(const WideString& Value) = 0;
    virtual WideString GetAOA() = 0;
    virtual void SetAOA(const WideString& Value) = 0;
    virtual WideString GetAltName() = 0;
    virtual void SetAltName(const WideString& Value) = 0;
    virtual WideString GetDescription() = 0;
    virtual void SetDescription(const WideString& Value) = 0;
    virtual Integer GetPhoneCountryCode() = 0;
    virtual void SetPhoneCountryCode(Integer Value) = 0;
    virtual WideString GetAndWord() = 0;
    virtual void SetAndWord(const WideString& Value) = 0;
    virtual WideString GetGreetingFormat() = 0;
    virtual void SetGreetingFormat(const WideString& Value) = 0;
    virtual WideString GetFullNameFormat() = 0;
    virtual void SetFullNameFormat(const WideString& Value) = 0;
    virtual WideString GetAddressFormat() = 0;
    virtual void SetAddressFormat(const WideString& Value) = 0;
};

// The marks the partner database keeps with each country: which values the
// user made his own, whether the country's contacts have been recomputed
// since its last change, whether the shipped list dropped it, and whether the
// user added it.
class ICountryInfoEx : public virtual ICountryInfo {
public:
    virtual bool GetDescriptionIsCustom() = 0;
    virtual void SetDescriptionIsCustom(bool Value) = 0;
    virtual bool GetPhoneCountryCodeIsCustom() = 0;
    virtual void SetPhoneCountryCodeIsCustom(bool Value) = 0;
    virtual bool GetAndWordIsCustom() = 0;
    virtual void SetAndWordIsCustom(bool Value) = 0;
    virtual bool GetGreetingFormatIsCustom() = 0;
    virtual void SetGreetingFormatIsCustom(bool Value) = 0;
    virtual bool GetFullNameFormatIsCustom() = 0;
    virtual void SetFullNameFormatIsCustom(bool Value) = 0;
    virtual bool GetAddressFormatIsCustom() = 0;
    virtual void SetAddressFormatIsCustom(bool Value) = 0;
    virtual bool GetFormatApplied() = 0;
    virtual void SetFormatApplied(bool Value) = 0;
    virtual bool GetObsolete() = 0;
    virtual void SetObsolete(bool Value) = 0;
    virtual bool GetCustom() = 0;
    virtual void SetCustom(bool Value) = 0;
};

// A data set that serves the country interfaces through an object of its
// own; nullptr while it has none (a closed table).
class ICountryInfoProvider {
public:
    virtual ~ICountryInfoProvider() = default;
    virtual ICountryInfo* GetCountryInfo() = 0;
};

// ICountryInfo over any data set with the eleven country columns, bound by
// name when the adapter is made (the data set must be open; a missing column
// raises the data set's field-not-found error). The adapter belongs to
// AOwner and must not outlive the data set's fields.
class TCountryInfoAdapter : public TComponent, public virtual ICountryInfo {
public:
    TCountryInfoAdapter(TComponent* AOwner, TDataSet* DataSet);

    TDataSet* DataSet() const { return FDataSet; }

    Integer GetCountryID() override;
    void SetCountryID(Integer Value) override;
    WideString GetCode() override;
    void SetCode(const WideString& Value) override;
    WideString GetISO3166Alpha2Code() override;
    void SetISO3166Alpha2Code(const WideString& Value) override;
    WideString GetAOA() override;
    void SetAOA(const WideString& Value) override;
    WideString GetAltName() override;
    void SetAltName(const WideString& Value) override;
    WideString GetDescription() override;
    void SetDescription(const WideString& Value) override;
    Integer GetPhoneCountryCode() override;
    void SetPhoneCountryCode(Integer Value) override;
    WideString GetAndWord() override;
    void SetAndWord(const WideString& Value) override;
    WideString GetGreetingFormat() override;
    void SetGreetingFormat(const WideString& Value) override;
    WideString GetFullNameFormat() override;
    void SetFullNameFormat(const WideString& Value) override;
    WideString GetAddressFormat() override;
    void SetAddressFormat(const WideString& Value) override;

private:
    TDataSet* FDataSet;
    TField* FCountryID;
    TField* FCode;
    TField* FISO3166Alpha2Code;
    TField* FAOA;
    TField* FAltName;
    TField* FDescription;
    TField* FPhoneCountryCode;
    TField* FAndWord;
    TField* FGreetingFormat;
    TField* FFullNameFormat;
    TField* FAddressFormat;
};

// ICountryInfoEx over a data set that has the nine mark columns too; its
// ICountryInfo part is the base adapter's.
class TCountryInfoExAdapter : public TCountryInfoAdapter, public ICountryInfoEx {
public:
    TCountryInfoExAdapter(TComponent* AOwner, TDataSet* DataSet);

    bool GetDescriptionIsCustom() override;
    void SetDescriptionIsCustom(bool Value) override;
    bool GetPhoneCountryCodeIsCustom() override;
    void SetPhoneCountryCodeIsCustom(bool Value) override;
    bool GetAndWordIsCustom() override;
    void SetAndWordIsCustom(bool Value) override;
    bool GetGreetingFormatIsCustom() override;
    void SetGreetingFormatIsCustom(bool Value) override;
    bool GetFullNameFormatIsCustom() override;
    void SetFullNameFormatIsCustom(bool Value) override;
    bool GetAddressFormatIsCustom() override;
    void SetAddressFormatIsCustom(bool Value) override;
    bool GetFormatApplied() override;
    void SetFormatApplied(bool Value) override;
    bool GetObsolete() override;
    void SetObsolete(bool Value) override;
    bool GetCustom() override;
    void SetCustom(bool Value) override;

private:
    TField* FDescriptionIsCustom;
    TField* FPhoneCountryCodeIsCustom;
    TField* FAndWordIsCustom;
    TField* FGreetingFormatIsCustom;
    TField* FFullNameFormatIsCustom;
    TField* FAddressFormatIsCustom;
    TField* FFormatApplied;
    TField* FObsolete;
    TField* FCustom;
};

// The ICountryInfo the data set serves itself or through its provider;
// nullptr when it serves none.
ICountryInfo* FindCountryInfo(TDataSet* DataSet);
// The same for ICountryInfoEx.
ICountryInfoEx* FindCountryInfoEx(TDataSet* DataSet);

// The country interface of a data set for the length of a call: what the data
// set serves, else an adapter made over it and freed with the access.
class TCountryInfoAccess {
public:
    explicit TCountryInfoAccess(TDataSet* DataSet);
    ~TCountryInfoAccess();
    TCountryInfoAccess(const TCountryInfoAccess&) = delete;
    TCountryInfoAccess& operator=(const TCountryInfoAccess&) = delete;

    TDataSet* DataSet() const { return FDataSet; }
    ICountryInfo* Get() const { return FInfo; }
    ICountryInfo* operator->() const { return FInfo; }
    ICountryInfo& operator*() const { return *FInfo; }
    // LocateCountryInfo on the data set, then the interface.
    ICountryInfo& Locate(Integer CountryID);

private:
    TDataSet* FDataSet;
    std::unique_ptr<TCountryInfoAdapter> FAdapter;
    ICountryInfo* FInfo;
};

// The same for ICountryInfoEx (the data set needs the mark columns).
class TCountryInfoExAccess {
public:
    explicit TCountryInfoExAccess(TDataSet* DataSet);
    ~TCountryInfoExAccess();
    TCountryInfoExAccess(const TCountryInfoExAccess&) = delete;
    TCountryInfoExAccess& operator=(const TCountryInfoExAccess&) = delete;

    TDataSet* DataSet() const { return FDataSet; }
    ICountryInfoEx* Get() const { return FInfo; }
    ICountryInfoEx* operator->() const { return FInfo; }
    ICountryInfoEx& operator*() const { return *FInfo; }

private:
    TDataSet* FDataSet;
    std::unique_ptr<TCountryInfoExAdapter> FAdapter;
    ICountryInfoEx* FInfo;
};

// Moves the country data set to CountryID unless it stands there already.
// A closed data set raises EOrvInternalError "Internal Error: CountryTable
// not active."; an unknown CountryID "Internal Error: Can not find CountryID
// %d.".
void LocateCountryInfo(TDataSet* DataSet, Integer CountryID);
