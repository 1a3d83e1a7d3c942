// Import of rows of a comma-separated text file into a table through the
// table's own rules: each source column is mapped to one field of the table
// by its display name, the mapping is remembered per source file in a map
// file beside it, rows whose post fails can be kept in a problem-records file
// for a later attempt, and an import the user gives up is taken back whole.
//
// The map file "<core name>_field map.map" lies beside the source; its lines
// are "source column=target display name", "." for a column the user left
// unmapped although a field of its name exists. A problem-records file
// "<root>_Problem records_<n>.csv" shares its source's map file.
//
// Invariant: each target field is mapped to at most one source column, and
// Targets() holds exactly the importable display names not mapped.
#pragma once

#include "OrvClasses.h"

#include <functional>
#include <memory>
#include <vector>

class TOrvCSVTable;
class TOrvTable;

// The part of a file root before "_Problem records_" when that text occurs
// from its second character on, else the whole root.
WideString CoreName(const WideString& FileRoot);
// The map file of a source file.
WideString FieldMapFileName(const WideString& SourceFile);
// The first "<folder><root>_Problem records_<n>.csv", n from 1, that does not exist.
WideString ProblemRecordsFileName(const WideString& SourceFile);

// The display name of the field with the display name or field name Name;
// empty when the table has none.
using TDisplayNameOfField = std::function<WideString(const WideString& Name)>;
// The target of each column (empty: unmapped), in column order: the column's
// value in Map ("." for none), else the column's own name, else the display
// name of the field so named; a target is taken only from Targets (sorted),
// which loses it, so no target serves two columns.
std::vector<WideString> MapSourceColumns(const std::vector<WideString>& Columns, TOrvStrings& Map,
                                         TOrvStringList& Targets, const TDisplayNameOfField& DisplayNameOfField);

// Sets the target table's duplicate matching on or off.
using TSetDuplicateMatching = std::function<void(bool Value)>;
// Deletes the listed rows of the target table.
using TDeleteImportedIDs = std::function<void(const std::vector<Integer>& IDs)>;
// Shows the row counter "%d of %d".
using TImportProgress = std::function<void(const WideString& Text)>;

class TOrvTextImport {
public:
    TOrvTextImport();
    ~TOrvTextImport();

    // Loads the source and maps its columns from the map file, by name
    // otherwise.
    void Setup(const WideString& SourceFile, TOrvTable* Table);

    const WideString& SourceFile() const { return FSourceFile; }
    const WideString& MapFile() const { return FMapFile; }
    int RecordCount() const;
    int ColumnCount() const { return static_cast<int>(FColumns.size()); }
    const WideString& ColumnName(int Column) const { return FColumns[Column]; }
    // The target display name of a column; empty when unmapped.
    const WideString& Mapping(int Column) const { return FMapping[Column]; }
    // The unmapped targets, sorted.
    TOrvStringList* Targets() const { return FTargets.get(); }

    // Maps Target (an unmapped target) to Column; the column's former target
    // returns to the list.
    void MapColumn(int Column, const WideString& Target);
    // Moves the target of column From to column To.
    void MoveMapping(int From, int To);
    void UnmapColumn(int Column);

    // Writes the map file whole.
    void SaveFieldMappings();

    // Imports every row (see the module's comment). MatchDuplicates is the
    // check box; InitialMatching the switch's value at start. Returns the
    // problem-records file written, or empty when no row was kept.
    WideString Import(bool MatchDuplicates, bool InitialMatching, const TSetDuplicateMatching& SetMatching,
                      const TDeleteImportedIDs& DeleteIDs, const TImportProgress& Progress);

private:
    bool TableHasDisplayName(const WideString& Name) const;
    void ImportRows(std::vector<Integer>& AddedIDs, TOrvStringList& Problems, const TImportProgress& Progress);

    WideString FSourceFile;
    WideString FMapFile;
    TOrvTable* FTable = nullptr;
    std::unique_ptr<TOrvCSVTable> FSource;
    std::vector<WideString> FColumns;
    std::vector<WideString> FMapping;
    std::unique_ptr<TOrvStringList> FTargets;
};
