/*
 * Rewrites the Region text of contacts whenever the places that decide it change. Posting or
 * deleting a location, editing a region or deleting one leads through the after-post and
 * after-delete hooks to UpdateContacts. That method opens its own contact and region tables, loads
 * descriptions and places into memory, and writes the contacts whose text differs. The region
 * table reaches the location table through a link, which must be filled before a region is edited
 * or deleted. AddLocation and the searches cut postal codes with RegionZipPart, as UpdateContacts
 * does for contacts, so both sides match.
 */
#include "OrvRegionTable.h"

#include "Controls.h"
#include "OrvClasses.h"
#include "OrvCoreContactTable.h"
#include "OrvDB.h"
#include "OrvQVListObjects.h"
#include "OrvQVUtils.h"
#include "Variants.h"
#include "ZelConnection.h"

#include <algorithm>
#include <cstdint>
#include <map>

namespace {

// The values LocatePlace hands to Locate must follow this order: city, state, postal code.
const WideString PlaceFields = u"City;State;ZipCode";

// Null and unset values both read as empty text. A location with no postal code thus counts as a
// whole city, and a contact with a null Region equals one for which no region was found.
WideString TextOf(const Variant& Value)
{
    return Value.IsNull() || Value.IsEmpty() ? WideString() : Value.AsWideString();
}

// The keys under which a place is listed: City "|" State for a whole city,
// with "|" and the postal code for a location with one.
WideString CityStateKey(const WideString& City, const WideString& State) { return City + u"|" + State; }

WideString PostalKey(const WideString& City, const WideString& State, const WideString& ZipCode)
{
    return CityStateKey(City, State) + u"|" + ZipCode;
}

// A sorted list of place keys, compared without regard to case, each with
// its region's key as object.
std::unique_ptr<TOrvStringList> NewPlaceList()
{
    auto list = std::make_unique<TOrvStringList>();
    list->SetCaseSensitive(false);
    list->SetSorted(true);
    list->SetDuplicates(dupIgnore);
    return list;
}

// The region of the key in List, as a description; empty when the key is not
// listed or its region has no row.
bool FindRegionOf(TOrvStringList& List, const WideString& Key, const std::map<Integer, WideString>& Descriptions,
                  WideString& Region)
{
    int index = 0;
    // A miss leaves Region untouched, so the caller can try a second list with the same variable.
    if (!List.Find(Key, index))
        return false;
    const auto found = Descriptions.find(ObjectAsID(List.Objects(index)));
    // A listed key counts as found even when its region has no row, so the caller does not go on
    // to the whole-city list.
    Region = found != Descriptions.end() ? found->second : WideString();
    return true;
}

} // namespace

WideString RegionZipPart(const WideString& ZipCode, int ZipPortion)
{
    // A portion of 0 would turn every typed code into a whole-city location.
    if (ZipPortion <= 0)
        return ZipCode;
    return ZipCode.substr(0, std::min<std::size_t>(ZipCode.size(), static_cast<std::size_t>(ZipPortion)));
}

// ---- TOrvCoreRegionTable ----

TOrvCoreRegionTable::TOrvCoreRegionTable(TComponent* AOwner) : TOrvListTable(AOwner, scRegion) {}

const TClassInfo& TOrvCoreRegionTable::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvCoreRegionTable>(u"TOrvCoreRegionTable", &TOrvListTable::StaticClassInfo()).Build();
    return Info;
}

// ---- TOrvRegionTable ----

TOrvRegionTable::TOrvRegionTable(TComponent* AOwner)
    : TOrvCoreRegionTable(AOwner), FRegionLocationLink(std::make_unique<TOrvTableLink>(nullptr))
{
}

TOrvRegionTable::~TOrvRegionTable() = default;

const TClassInfo& TOrvRegionTable::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvRegionTable>(u"TOrvRegionTable", &TOrvCoreRegionTable::StaticClassInfo())
            .Property(u"RegionLocation", ClassTypeInfo<TOrvRegionLocationTable>(), &TOrvRegionTable::RegionLocation,
                      &TOrvRegionTable::SetRegionLocation)
            .Build();
    return Info;
}

TOrvRegionLocationTable* TOrvRegionTable::RegionLocation() const
{
    return static_cast<TOrvRegionLocationTable*>(FRegionLocationLink->OrvTable());
}

void TOrvRegionTable::SetRegionLocation(TOrvRegionLocationTable* Value) { FRegionLocationLink->SetOrvTable(Value); }

TOrvRegionLocationTable* TOrvRegionTable::ForcedRegionLocation() const
{
    TOrvRegionLocationTable* locations = RegionLocation();
    ForceAssigned(locations, u"RegionLocation");
    return locations;
}

Integer TOrvRegionTable::GetForcedRegionIDForDesc(const WideString& Description)
{
    // The database keeps descriptions unique without regard to case, so a
    // description that differs only in case names the same region.
    if (Active() && !IsEmpty() && Locate(u"Description", Variant(Description), loCaseInsensitive))
        return GetQID();
    Append();
    SetQDesc(Description);
    // Taken while the new row is still being edited, so the result does not depend on where the
    // cursor stands after the post.
    const Integer id = GetQID();
    SafePost();
    return id;
}

void TOrvRegionTable::DoBeforePost()
{
    // Kept here because the state has already gone back to browsing by the time DoAfterPost runs,
    // where an edit could no longer be told from an insert.
    FLastPostState = State();
    TOrvCoreRegionTable::DoBeforePost();
}

void TOrvRegionTable::DoAfterPost()
{
    // An inserted region has no locations yet, so no contact can fall in it and the pass over the
    // contacts is spared.
    if (FLastPostState == dsEdit)
        ForcedRegionLocation()->UpdateContacts();
    TOrvCoreRegionTable::DoAfterPost();
}

void TOrvRegionTable::DoAfterDelete()
{
    TOrvCoreRegionTable::DoAfterDelete();
    TOrvRegionLocationTable* locations = ForcedRegionLocation();
    // The open location table still holds the rows the database dropped. Without this requery a
    // stale postal location of the deleted region would be found with no description, leaving its
    // contacts empty instead of letting them fall back to a whole-city location of another region.
    locations->RequeryPreservePosition();
    locations->UpdateContacts();
}

// ---- TOrvCoreRegionLocationTable ----

TOrvCoreRegionLocationTable::TOrvCoreRegionLocationTable(TComponent* AOwner) : TOrvZelTable(AOwner, scRegionLocation) {}

const TClassInfo& TOrvCoreRegionLocationTable::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvCoreRegionLocationTable>(u"TOrvCoreRegionLocationTable", &TOrvZelTable::StaticClassInfo())
            .Build();
    return Info;
}

void TOrvCoreRegionLocationTable::BindQuickFields()
{
    TOrvZelTable::BindQuickFields();
    FRegionID = FieldByName(u"RegionID");
    FCity = FieldByName(u"City");
    FState = FieldByName(u"State");
    FZipCode = FieldByName(u"ZipCode");
}

void TOrvCoreRegionLocationTable::InternalClose()
{
    // Cleared before the base class closes, so an accessor called on a closed table fails its
    // ForceAssigned check rather than following an old pointer.
    FRegionID = FCity = FState = FZipCode = nullptr;
    TOrvZelTable::InternalClose();
}

Integer TOrvCoreRegionLocationTable::GetQRegionID() const
{
    ForceAssigned(FRegionID, u"RegionID");
    return FRegionID->AsInteger();
}

void TOrvCoreRegionLocationTable::SetQRegionID(Integer Value)
{
    ForceAssigned(FRegionID, u"RegionID");
    FRegionID->SetAsInteger(Value);
}

WideString TOrvCoreRegionLocationTable::GetQCity() const
{
    ForceAssigned(FCity, u"City");
    return GetAsWideString(FCity);
}

void TOrvCoreRegionLocationTable::SetQCity(const WideString& Value)
{
    ForceAssigned(FCity, u"City");
    SetAsWideString(FCity, Value);
}

WideString TOrvCoreRegionLocationTable::GetQState() const
{
    ForceAssigned(FState, u"State");
    return GetAsWideString(FState);
}

void TOrvCoreRegionLocationTable::SetQState(const WideString& Value)
{
    ForceAssigned(FState, u"State");
    SetAsWideString(FState, Value);
}

WideString TOrvCoreRegionLocationTable::GetQZipCode() const
{
    ForceAssigned(FZipCode, u"ZipCode");
    return GetAsWideString(FZipCode);
}

void TOrvCoreRegionLocationTable::SetQZipCode(const WideString& Value)
{
    ForceAssigned(FZipCode, u"ZipCode");
    SetAsWideString(FZipCode, Value);
}

// ---- TOrvRegionLocationTable ----

TOrvRegionLocationTable::TOrvRegionLocationTable(TComponent* AOwner) : TOrvCoreRegionLocationTable(AOwner) {}

const TClassInfo& TOrvRegionLocationTable::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TOrvRegionLocationTable>(
                                       u"TOrvRegionLocationTable", &TOrvCoreRegionLocationTable::StaticClassInfo())
                                       .Build();
    return Info;
}

int TOrvRegionLocationTable::RegionZipPortion() const
{
    TOrvZelConnection* connection = GetConnection();
    ForceAssigned(connection, u"Connection");
    return std::max(0, static_cast<int>(connection->GetIntProp(skRegionZipPortion)));
}

WideString TOrvRegionLocationTable::ZipPortion(const WideString& ZipCode) const
{
    return RegionZipPart(ZipCode, RegionZipPortion());
}

void TOrvRegionLocationTable::AddLocation(Integer RegionID, const WideString& City, const WideString& State,
                                          const WideString& ZipCode)
{
    // Both checks come before Append, so a refused place leaves no half-filled row behind.
    Force(!City.empty(), u"A regional location must include a city.");
    Force(!State.empty(), u"A regional location must include a state.");
    const WideString zip = ZipPortion(ZipCode);
    Append();
    SetQRegionID(RegionID);
    SetQCity(City);
    SetQState(State);
    SetQZipCode(zip);
    SafePost();
}

// Expects ZipCode already cut to the portion; an empty one asks for the whole city. A code that is
// not listed gives false, without falling back to the whole city.
bool TOrvRegionLocationTable::LocatePlace(const WideString& City, const WideString& State, const WideString& ZipCode)
{
    const auto locate = [&](const Variant& Zip) {
        return Locate(PlaceFields, VarArrayOf({Variant(City), Variant(State), Zip}), loCaseInsensitive);
    };
    if (!ZipCode.empty())
        return locate(Variant(ZipCode));
    // A whole-city location may hold its empty postal code as no value or,
    // written by another program, as an empty text.
    return locate(Variant(Null())) || locate(Variant(WideString()));
}

bool TOrvRegionLocationTable::Find_CityStateZip(const WideString& City, const WideString& State,
                                                const WideString& ZipCode)
{
    return LocatePlace(City, State, ZipPortion(ZipCode));
}

bool TOrvRegionLocationTable::Find_CityState(const WideString& City, const WideString& State)
{
    return LocatePlace(City, State, WideString());
}

void TOrvRegionLocationTable::DoAfterPost()
{
    UpdateContacts();
    TOrvCoreRegionLocationTable::DoAfterPost();
}

void TOrvRegionLocationTable::DoAfterDelete()
{
    TOrvCoreRegionLocationTable::DoAfterDelete();
    // Contacts that matched the deleted location now take the region of the whole city, if that is
    // listed, or become empty.
    UpdateContacts();
}

void TOrvRegionLocationTable::UpdateContacts()
{
    CheckActive();
    TOrvZelConnection* connection = GetConnection();
    ForceAssigned(connection, u"Connection");
    const int zipPortion = RegionZipPortion();

    // Tables of its own, so that moving through contacts and regions here leaves the caller's
    // cursors alone.
    TOrvCoreContactTable contacts(nullptr);
    contacts.SetConnection(connection);
    contacts.SetIndexName(u"ContactID");
    contacts.Open();
    TOrvCoreRegionTable regions(nullptr);
    regions.SetConnection(connection);
    regions.SetIndexName(u"RegionID");
    regions.Open();

    BeginCursor(crHourGlass);
    try {
        std::map<Integer, WideString> descriptions;
        for (regions.First(); !regions.Eof(); regions.Next())
            descriptions[regions.GetQID()] = regions.GetQDesc();

        // The locations as stored, read from a copy of this table's cursor
        // so that neither its position nor its links are disturbed.
        auto postalPlaces = NewPlaceList();
        auto cityPlaces = NewPlaceList();
        {
            std::unique_ptr<TAdoRecordset> locations = Recordset()->Clone(true);
            for (locations->MoveFirst(); !locations->Eof(); locations->MoveNext()) {
                const WideString city = TextOf(locations->Value(u"City"));
                const WideString state = TextOf(locations->Value(u"State"));
                const WideString zip = TextOf(locations->Value(u"ZipCode"));
                const Integer regionID = locations->Value(u"RegionID").AsInteger();
                // Null and empty codes both land in the city list, so the postal list holds
                // nothing but keys with a code.
                if (zip.empty())
                    cityPlaces->AddObject(CityStateKey(city, state), IDAsObject(regionID));
                else
                    postalPlaces->AddObject(PostalKey(city, state, zip), IDAsObject(regionID));
            }
        }

        // Holds back the change notices of the posts below until UnlockUpdate, so listeners on
        // scContact are told once rather than once for each contact.
        contacts.LockUpdate();
        try {
            // The walk uses a copy of the cursor because ForceID and Post below move and change
            // the contact table itself.
            std::unique_ptr<TAdoRecordset> walk = contacts.Recordset()->Clone(true);
            for (walk->MoveFirst(); !walk->Eof(); walk->MoveNext()) {
                const WideString city = TextOf(walk->Value(u"MailingCity"));
                const WideString state = TextOf(walk->Value(u"MailingState"));
                const WideString zip = TextOf(walk->Value(u"MailingZip"));
                const WideString cityKey = CityStateKey(city, state);
                // The contact's full code is cut to the length AddLocation stores. An empty code
                // gives a key ending in a bar, such as "Springfield|IL|", which the postal list
                // does not hold, so such a contact goes by its city.
                const WideString postalKey = PostalKey(city, state, RegionZipPart(zip, zipPortion));
                WideString region;
                // The postal list is asked first and the city list only on a miss. When both miss,
                // region stays empty, which clears whatever text the contact had.
                if (!FindRegionOf(*postalPlaces, postalKey, descriptions, region))
                    FindRegionOf(*cityPlaces, cityKey, descriptions, region);
                if (region == TextOf(walk->Value(u"Region")))
                    continue;
                contacts.ForceID(walk->Value(u"ContactID").AsInteger());
                contacts.Edit();
                contacts.SetWideStringValue(ctRegion, region);
                contacts.Post();
            }
        } catch (...) {
            // The lock must be released on failure too, or the notices would stay held back; the
            // outer handler then restores the cursor.
            contacts.UnlockUpdate();
            throw;
        }
        contacts.UnlockUpdate();
    } catch (...) {
        EndCursor();
        throw;
    }
    EndCursor();
}
