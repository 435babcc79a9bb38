// Routines the files of MapInfoTable share among themselves (not for other callers): text in the
// table's encoding, which objects a row holds as they are, and the table's file set.
#pragma once

#include "engine/Style.h"
#include "engine/geometry/GeometryData.h"
#include "engine/storage/MapInfoSideStore.h"
#include "engine/storage/MapInfoTabHeader.h"
#include "engine/storage/TableStorage.h"

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class OGRFeature;
class OGRFieldDefn;
class OGRLayer;

namespace engine {

class CoordSys;
class TableReplacement;

namespace mapinfo {

// Values (MapInfoTableValues.cpp). Tables with the "Neutral" charset are CP1251. A text value in
// a column is its offset in the column's byte pool << kTextLengthBits | its length.
inline constexpr int kTextLengthBits = 24;
bool isAscii(const char* s);
QString fromCp1251(const char* s, qsizetype n);
QString fromCp1251(const char* s); // a null pointer gives an empty text
QByteArray encodeText(const QString& s, bool utf8);
// How the texts of a row go to GDAL:
// - Utf8: as UTF-8 (a UTF-8 table, or one GDAL recodes into a charset other than CP1251);
// - Utf8InCp1251: as UTF-8 of the characters CP1251 has, for a table GDAL recodes into CP1251
//   (its recoding leaves the others out, so the row holds what the file will);
// - Cp1251: as CP1251 bytes, "?" for a character the code page lacks ("Neutral" tables);
// - Cp1251Recoded: as the CP1251 bytes GDAL's recoding would make of them (the characters the code
//   page lacks left out), for a table built without GDAL recoding anything.
enum class TextBytes { Utf8, Utf8InCp1251, Cp1251, Cp1251Recoded };
// The characters of a text that CP1251 has (U+0098, which the code page leaves undefined, is not
// one of them here: iconv has no byte for it).
QString inCp1251(const QString& s);
// The CP1251 bytes of those characters.
QByteArray cp1251Recoded(const QString& s);

// Rows in memory (MapInfoTableRows.cpp): whether a row can hold the object as a flat list of
// corners (else it is kept whole).
bool isPlain(const GeometryData& g);
// Whether a row can hold a text as its anchor and the text's own part (else it is kept whole).
bool isPlainText(const GeometryData& g);

// Objects and the side file (MapInfoSideChoice.cpp).
bool needsSideEntry(const GeometryData& g);
GeometryData standInFor(const GeometryData& g);
QString styleStringFor(const GeometryData& g, const Style& style);
// Puts an object and its style on a feature (true when it needs a side entry, then filled);
// objectStyle, when given, takes the style text of the object itself.
bool prepareObject(OGRFeature& f, const GeometryData& g, const Style& style, bool utf8,
                   MapInfoSideStore::Entry& entry, QString* objectStyle = nullptr);
bool matchesStandIn(const GeometryData& row, const GeometryData& standIn, double tolerance);
std::optional<Style> writerDefaultStyle(FeatureType type);

// What the files give back for a row just written (MapInfoStoredForm.cpp), so that the row kept
// in memory is the row a load would give. False where that cannot be told exactly (an object kept
// whole in the side file, a coordinate off the grid): the files are then the only truth.
bool settleObject(GeometryData& g, const MapInfoTabHeader::MapGrid& grid, bool utf8);
void settleStyle(Style& s, const GeometryData& g);
// Blank values as the table keeps them (zero, false, empty text; dates stay blank).
void settleValues(OGRFeature& f, const QList<FieldDef>& fields);

// The table's files (MapInfoTableFiles.cpp).
QString tempTablePath(const QString& nearPath);
void removeTableFiles(const QString& tabPath);
// New tables are WindowsCyrillic; a table written anew keeps the charset it declared.
inline constexpr char kNewTableCharset[] = "WindowsCyrillic";
bool isUtf8Charset(const QByteArray& charset);
// Whether the rows of a table in this charset are written as CP1251 bytes ("Neutral" and charsets
// unknown to GDAL included).
bool writesCp1251(const QByteArray& charset);
// A folder in GDAL's memory file system of its own, for one table being built there; removed with
// the object.
class MemoryFolder {
public:
    MemoryFolder();
    ~MemoryFolder();
    MemoryFolder(const MemoryFolder&) = delete;
    MemoryFolder& operator=(const MemoryFolder&) = delete;
    QString Path(const QString& name) const { return path_ + name; }
    // Each file of the folder written to Dir under its name; throws with the failing file.
    void WriteTo(const QDir& dir) const;

private:
    QString path_;
};
// Tables of up to this many corners are built in memory and then written out file by file.
inline constexpr size_t kMemoryBuildCorners = size_t(1) << 25;
// How the texts of the rows come to createTable, for a charset that writesCp1251 (others are
// recoded by GDAL whatever is said):
// - None: as the charset's GDAL recoding takes them (iconv, opened for every value);
// - Cp1251: as CP1251 bytes, which GDAL writes as they come: the table is built as a "Neutral" one,
//   its field names given in CP1251, and its header declares the charset afterwards;
// - Cp1251AsLatin1: as the UTF-8 of their CP1251 bytes read as Latin-1 (cp1251AsLatin1): the table
//   is built as a Latin-1 one, which GDAL turns into the very bytes without iconv, and its header
//   declares the charset afterwards. A text's box is sized by the bytes of its caption so handed.
enum class RawTexts { None, Cp1251, Cp1251AsLatin1 };
QByteArray cp1251AsLatin1(const QByteArray& bytes);
void createTable(const QString& path, const QList<FieldDef>& fields, const CoordSys& coordSys,
                 const std::function<void(OGRLayer*)>& fill = {},
                 const QByteArray& charset = kNewTableCharset, bool inMemory = true,
                 RawTexts raw = RawTexts::None);
// The path under which a table to replace `table` is built in the staging folder, named `name`
// (empty: as the table); throws MapEngineError when there is no staging folder.
QString stagedTablePath(const TableReplacement& stage, const QString& table, const QString& name = {});
// Puts the table built in the staging folder as `built` in place of the stage's table, side file
// included, as a whole (TableReplacement::CommitSet); throws MapEngineError naming the file that
// failed, the old table then as it was.
void commitTableFiles(TableReplacement& stage, const QString& built);
// Type, width and precision of a new GDAL field for a column (a logical column as a one-character
// text; a small integer as an integer).
void defineOgrField(OGRFieldDefn& d, const FieldDef& f);
// The column as a new table defines it: widths and decimals within MapInfo's limits.
FieldDef writtenField(FieldDef f);

} // namespace mapinfo
} // namespace engine
