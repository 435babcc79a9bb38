// What a layer keeps its rows in: a MapInfo table on disk (through GDAL), a table of a database
// server (through GDAL, keyed by the database's ids) or a table in memory. Rows are numbered from
// 1 (the feature key); deleted rows keep their number until Pack. Every write reaches the files
// or the server before the call returns.
#pragma once

#include "engine/Style.h"
#include "engine/coords/CoordSys.h"
#include "engine/geometry/GeometryData.h"
#include "engine/geometry/GridPoint.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class TextSearch;

// Field types as the program numbers them.
enum class FieldType : int {
    String = 0,
    Numeric = 1, // decimal: Width digits, Decimals after the point
    Date = 2,
    Integer = 3,
    SmallInt = 4,
    Float = 5,
    Logical = 6,
};

struct FieldDef {
    QString Name;
    FieldType Type = FieldType::String;
    int Width = 0;
    int Decimals = 0;
    bool Indexed = false;
};

// One row: its object with style and its attribute values in field order
// (QString for strings, qlonglong/int, double, QDate, bool; an invalid QVariant is null).
struct Record {
    GeometryData Geometry;
    Style ObjectStyle;
    QList<QVariant> Values;
};

// A row's object as the table keeps it, read in place: a region of one ring or a polyline of one
// section, its corners and its style. Valid until the table next changes. The corners are doubles
// (Corners) or words of the table's integer grid (GridWords, read through Grid; see CoordGrid).
struct PlainObject {
    FeatureType Type = FeatureType::Null;
    const Point* Corners = nullptr;
    const quint32* GridWords = nullptr;
    const CoordGrid* Grid = nullptr;
    GridPoint Base; // of compact grid words
    bool Compact = false;
    size_t Count = 0;
    const Style* ObjectStyle = nullptr;
    Rectangle Bounds; // of the corners (when there are any)

    // The corners as doubles: in place, or read into `scratch`.
    const Point* Points(std::vector<Point>& scratch) const
    {
        if (Corners != nullptr || Count == 0)
            return Corners;
        if (scratch.size() < Count)
            scratch.resize(Count);
        Grid->Read(GridWords, Count, Compact, Base, scratch.data());
        return scratch.data();
    }
    // The same to within a few units of the last place, for drawing (faster where they are read).
    const Point* PointsToDraw(std::vector<Point>& scratch) const
    {
        if (Corners != nullptr || Count == 0)
            return Corners;
        if (scratch.size() < Count)
            scratch.resize(Count);
        Grid->ReadNear(GridWords, Count, Compact, Base, scratch.data());
        return scratch.data();
    }
    // Where the corners lie in memory, to fetch them ahead of drawing.
    const void* Data() const { return Corners != nullptr ? static_cast<const void*>(Corners) : GridWords; }
    size_t Bytes() const { return Corners != nullptr ? Count * sizeof(Point) : Count * (Compact ? 4 : 8); }
};

class TableStorage {
public:
    virtual ~TableStorage() = default;

    virtual QString FileSpec() const = 0; // empty for tables in memory
    virtual const QList<FieldDef>& Fields() const = 0;
    virtual CoordSys TableCoordSys() const = 0;
    virtual bool IsReadOnly() const = 0;

    // Highest row number, deleted rows included.
    virtual int RowCount() const = 0;
    // False for a deleted or missing row.
    virtual bool ReadRow(int key, Record& out) const = 0;
    // A row's object and style without its values (drawing needs no more); false as ReadRow.
    virtual bool ReadObject(int key, GeometryData& geometry, Style& style) const
    {
        Record r;
        if (!ReadRow(key, r))
            return false;
        geometry = std::move(r.Geometry);
        style = std::move(r.ObjectStyle);
        return true;
    }
    // A live row whose object is a region of one ring or a polyline of one section, read in place
    // without building it (drawing many of them needs no copies); false for any other row, which
    // ReadObject reads.
    virtual bool ReadPlain(int /*key*/, PlainObject& /*out*/) const { return false; }
    // Whether ReadRow, ReadObject and ReadPlain may be called from several threads at once (while nothing
    // writes).
    virtual bool ReadsInParallel() const { return false; }
    // Reads every live row in key order; the callback returns false to stop.
    template <class F> void ForEachRow(F&& f) const
    {
        Record r;
        const int n = RowCount();
        for (int key = 1; key <= n; ++key)
            if (ReadRow(key, r) && !f(key, r))
                return;
    }

    // Writes throw MapEngineError with the reason; nothing is half applied.
    virtual int AddRow(const Record& r) = 0; // returns the new key
    virtual void UpdateRow(int key, const Record& r) = 0;
    virtual void DeleteRow(int key) = 0;
    virtual void Pack() = 0; // removes deleted rows and renumbers the keys

    // Re-reads the files (another view or program may have written them).
    virtual void Reload() = 0;

    // Many writes in a row: a table that can brings its files up to date once, when the outermost
    // batch ends (EndBatch throws MapEngineError when that write fails), instead of after every
    // write. Tables that write through ignore the bracket.
    virtual void BeginBatch() {}
    virtual void EndBatch() {}
    // As many writes expected in the batch begun: a table that would write itself anew for them
    // starts doing so with the first one. Tables that write through ignore it.
    virtual void ExpectWrites(int /*rows*/) {}

    // A table that keeps its rows compact in memory (a MapInfo table) answers the questions
    // below without building records; callers then ask them row by row instead of reading rows.
    // The answers of the others are read from the rows.
    // A table that keeps its rows as records in memory (a server's, one in memory) lends a live
    // row in place (nullptr for a deleted or missing one); the others lend none.
    virtual bool KeepsRecords() const { return false; }
    virtual const Record* KeptRow(int /*key*/) const { return nullptr; }
    virtual bool KeepsRowsCompact() const { return false; }
    // True while the rows in memory are what a load of the table's files would give (nobody
    // wrote them since); a table that cannot tell says false.
    virtual bool MatchesFiles() const { return false; }
    // One value of a live row (null for a column past the fields); false for a deleted or missing row.
    virtual bool ReadValue(int key, int column, QVariant& out) const;
    // Extent of a live row's object; false for a deleted row or an empty object.
    virtual bool RowBounds(int key, Rectangle& out) const;
    virtual bool IsLive(int key) const;
    virtual int LiveRowCount() const;
    // The first live row from fromKey to toKey (both in) with a value in one of the columns (from
    // 0) whose text form (Field::ToText) the search matches; 0 when there is none.
    virtual int FindText(int fromKey, int toKey, const std::vector<int>& columns,
                         const TextSearch& search) const;
};

} // namespace engine
