// Regions: the list table Region, and the table RegionLocation that ties a
// city and state, optionally with the leading part of a postal code, to a
// region. Every contact's Region column follows its mailing address through
// these locations: a location with a postal code covers the addresses of
// that city and state whose postal code begins with it and takes precedence
// over a location of the whole city (an empty postal code).
//
// Invariants:
//  - A stored postal code is never longer than the setting RegionZipPortion;
//    a RegionZipPortion of 0 sets no limit (whole codes are kept and compared).
//  - After any change of a location, and after a region is renamed or
//    deleted, every contact's Region is the description of the region its
//    mailing address falls in, or empty; the contacts hear of it in one
//    broadcast on scContact.
//  - Places are compared without regard to case, as the database's own
//    unique key on City, State and ZipCode compares them.
#pragma once

#include "OrvListTable.h"

#include <memory>

class TOrvRegionLocationTable;

// The leading part of a postal code that regions go by: its first
// ZipPortion characters, or the whole code for a ZipPortion of 0 or less.
WideString RegionZipPart(const WideString& ZipCode, int ZipPortion);

class TOrvCoreRegionTable : public TOrvListTable {
public:
    explicit TOrvCoreRegionTable(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

class TOrvRegionTable : public TOrvCoreRegionTable {
public:
    explicit TOrvRegionTable(TComponent* AOwner);
    ~TOrvRegionTable() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // The locations whose contacts follow a renamed or deleted region; held
    // through a link, so it reads nullptr once that table is gone.
    TOrvRegionLocationTable* RegionLocation() const;
    void SetRegionLocation(TOrvRegionLocationTable* Value);

    // The key of the region with the description (found without regard to
    // case); a region of that description is appended first when none has it.
    Integer GetForcedRegionIDForDesc(const WideString& Description);

protected:
    void DoBeforePost() override;
    // A renamed region renames the Region of its contacts.
    void DoAfterPost() override;
    // The database drops a deleted region's locations with it; its contacts
    // lose their region.
    void DoAfterDelete() override;

private:
    TOrvRegionLocationTable* ForcedRegionLocation() const;

    std::unique_ptr<TOrvTableLink> FRegionLocationLink;
    // The state the last post started from (edit or insert).
    TDataSetState FLastPostState = dsInactive;
};

class TOrvCoreRegionLocationTable : public TOrvZelTable {
public:
    explicit TOrvCoreRegionLocationTable(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    Integer GetQRegionID() const;
    void SetQRegionID(Integer Value);
    WideString GetQCity() const;
    void SetQCity(const WideString& Value);
    WideString GetQState() const;
    void SetQState(const WideString& Value);
    WideString GetQZipCode() const;
    void SetQZipCode(const WideString& Value);

protected:
    void BindQuickFields() override;
    void InternalClose() override;

private:
    TField* FRegionID = nullptr;
    TField* FCity = nullptr;
    TField* FState = nullptr;
    TField* FZipCode = nullptr;
};

class TOrvRegionLocationTable : public TOrvCoreRegionLocationTable {
public:
    explicit TOrvRegionLocationTable(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Stores a location of the region; City and State are required ("A
    // regional location must include a city." / "... a state."), ZipCode is
    // cut to RegionZipPortion characters (empty: the whole city).
    void AddLocation(Integer RegionID, const WideString& City, const WideString& State, const WideString& ZipCode);
    // Moves to the location of the city, state and postal code (cut to
    // RegionZipPortion characters); false, staying put, when there is none.
    bool Find_CityStateZip(const WideString& City, const WideString& State, const WideString& ZipCode);
    // Moves to the whole-city location of the city and state.
    bool Find_CityState(const WideString& City, const WideString& State);

    // Recomputes the Region of every contact from the locations as they are
    // stored; the table must be open.
    void UpdateContacts();

    // The setting RegionZipPortion of the table's database.
    int RegionZipPortion() const;

protected:
    void DoAfterPost() override;
    void DoAfterDelete() override;

private:
    WideString ZipPortion(const WideString& ZipCode) const;
    // Locates the place; places are compared without regard to case.
    bool LocatePlace(const WideString& City, const WideString& State, const WideString& ZipCode);
};
