// A table on disk read and written through GDAL: MapInfo .tab (read-only or for update) and
// .mif/.mid (read-only) through the "MapInfo File" driver, and ESRI shapefiles (read-only).
// Every row is loaded into memory when the table is opened and on Reload: a .tab or .shp by
// several threads at once, each reading a range of rows through its own GDAL handle (all joined
// before the call returns, the first failure in row order reported), a .mif in order. Every
// write goes to the files before the call returns, or inside a batch when the batch ends (the
// .map modification time changes with every write, so other views notice).
// Keys are MapInfo's row numbers (1-based; a shapefile's record + 1).
//
// What the table keeps and how:
// - region parts read back closed (a part of n corners gives n + 1 points); a part given without
//   its closing point is closed when stored; polyline sections keep exactly their points;
// - multipoints and collections stay one row: GDAL would split them into several rows, so the
//   row holds a stand-in object (the first point, or the collection's first member) and the whole
//   object is kept in the side file "<table>.vmg" (see MapInfoSideStore); the same holds for the
//   few objects MapInfo cannot store as given (texts placed above or below their point: a table
//   keeps only left, centre or right; smooth polylines; sections of fewer than two points);
// - texts: caption, angle, height (map units) and justification through the LABEL style;
// - strings are read in the charset the table declares (GDAL recodes those it knows; "UTF-8" is
//   read as it is; "Neutral" and unknown ones are read as CP1251); new tables are WindowsCyrillic;
// - the BOUNDS of a new table are those of its coordinate system, and an opened table reports its
//   own bounds (from the .map header) in TableCoordSys;
// - field types 0-6; widths and decimals as GDAL reports them; Indexed from the .tab header (new
//   and packed tables are written without indexes: the engine searches in memory);
// - Pack writes the table anew (beside it, then put in place), in the charset it declared;
// - a table's files are replaced as a whole (TableReplacement): a failure, a kill or a power loss
//   leaves the old or the new set, and Open first puts right a replacement cut short;
// - a batch that writes many rows to a table not written anew (too large for that, or holding
//   deleted rows) works on a copy of the files in memory (OverlayFolder: it reads through to the
//   files and holds what is written): GDAL's MapInfo writer costs a few dozen system calls a row on
//   disk. The copy is written beside the files when the batch ends and replaces them; until then
//   the files hold what they held when the copy was taken.
// - in memory the rows are kept compact: the corners of plain regions, polylines and symbols in
//   one flat array, values in typed columns (strings as the file's bytes); ReadRow builds the
//   Record. Objects of other kinds are kept whole. Space of rows overwritten by later writes is
//   given back on Reload and Pack.
// - a .tab keeps its corners as the integers of its .map's grid (CoordGrid: what GDAL reads is
//   one of them, so nothing is lost), a small object's as 16-bit steps from its corner; they are
//   read back to the very doubles GDAL gives. A corner no integer gives back (an object written
//   by the program off the grid, kept as given until the files are read again) is kept as a double,
//   as are those of .mif tables and shapefiles.
#pragma once

#include "engine/MapEngineError.h"
#include "engine/storage/MapInfoSideStore.h"
#include "engine/storage/MapInfoTabHeader.h"
#include "engine/storage/PointPool.h"
#include "engine/storage/TableStorage.h"
#include "engine/support/LargeAllocator.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class GDALDataset;
class OGRLayer;
class OGRFeature;
class OGRGeometry;

namespace engine {

namespace mapinfo {
enum class TextBytes;
}
class QuietGdalErrors;
class OverlayFolder;

class MapInfoTable final : public TableStorage {
public:
    // Opens a .tab, .mif or .shp file and loads every row. forUpdate applies to .tab files only
    // (the others are always read-only). Throws MapEngineError ("Не удается открыть таблицу ...")
    // when the file is missing, not a table or damaged.
    static std::unique_ptr<MapInfoTable> Open(const QString& path, bool forUpdate);
    // A shapefile whose coordinate system is given by the caller (layer information of type 3);
    // without one, the .prj decides, and a plan system in metres round the data without a .prj.
    static std::unique_ptr<MapInfoTable>
    OpenShapefile(const QString& path, const std::optional<CoordSys>& coordSys = std::nullopt);
    // Creates (or replaces) a .tab with the fields and the coordinate system, its BOUNDS taken
    // from the system, and opens it for update. MapInfo tables have at least one column: without
    // fields the table gets an Integer column "FID". The files are built beside and replace the old
    // table's as a whole, so a failure leaves any old table as it was.
    static std::unique_ptr<MapInfoTable> Create(const QString& path, const QList<FieldDef>& fields,
                                                const CoordSys& coordSys);

    // How many threads load a table: one a core, and none for fewer than MinRows rows of the
    // table each (by default); .mif tables are read in order on one. Tests set other figures for
    // a scope.
    class LoadThreads {
    public:
        LoadThreads(int threads, int minRows);
        ~LoadThreads();
        LoadThreads(const LoadThreads&) = delete;
        LoadThreads& operator=(const LoadThreads&) = delete;
        static int For(qint64 rows);

    private:
        int threads_, minRows_;
    };

    ~MapInfoTable() override;
    MapInfoTable(const MapInfoTable&) = delete;
    MapInfoTable& operator=(const MapInfoTable&) = delete;

    QString FileSpec() const override { return path_; }
    const QList<FieldDef>& Fields() const override { return fields_; }
    CoordSys TableCoordSys() const override { return coordSys_; }
    bool IsReadOnly() const override { return readOnly_; }

    // True while the rows in memory are what a load of the files would give: every write since
    // the last load kept its row as the files keep it (see settleObject), and the files are as
    // this table last wrote or read them (size, time and inode of each), so nobody else wrote
    // them since. A view that wrote the table itself need not read it again then.
    bool MatchesFiles() const override;

    int RowCount() const override { return static_cast<int>(rows_.size()); }
    bool ReadRow(int key, Record& out) const override;
    // One value of a live row without building the row (null for a column past the fields);
    // false for a deleted or missing row.
    bool ReadValue(int key, int column, QVariant& out) const override;
    // Text columns are searched on their kept bytes; only the values that may match are decoded.
    int FindText(int fromKey, int toKey, const std::vector<int>& columns,
                 const TextSearch& search) const override;
    bool ReadObject(int key, GeometryData& geometry, Style& style) const override;
    bool ReadPlain(int key, PlainObject& out) const override;
    bool ReadsInParallel() const override { return true; }

    int AddRow(const Record& r) override;
    void UpdateRow(int key, const Record& r) override;
    void DeleteRow(int key) override;
    void Pack() override;
    void Reload() override;

    // A live row's object and style (nullptr for a deleted row). The object is built for the
    // call and stays valid until the next RowGeometry call of the same thread.
    const GeometryData* RowGeometry(int key) const;
    const Style* RowStyle(int key) const;
    // Extent of a live row's object without building it; false for a deleted row or an empty object.
    bool RowBounds(int key, Rectangle& out) const override;
    bool KeepsRowsCompact() const override { return true; }
    bool IsLive(int key) const override
    {
        return key >= 1 && size_t(key) <= rows_.size() && rows_[size_t(key - 1)].StyleIndex >= 0;
    }
    int LiveRowCount() const override;
    // The memory the rows' corners take (objects kept whole aside).
    size_t CornerBytes() const { return coords_.Size() * sizeof(Point) + words_.Size() * sizeof(quint32); }

    // Many writes in a row: inside a batch the files are brought up to date once, when the
    // outermost batch ends, instead of after every write. A table just made by Create, or holding
    // no rows when the batch begins, and filled inside a batch is written in one go at the end, as
    // fast as a plain GDAL write; so is a table in which a batch adds or rewrites many rows (an
    // eighth of what it held, at least 256), written anew beside the old files, which it then
    // replaces. Other batches of many writes (at least 256, and one for every 64 KB of the files)
    // go on in a copy of the files in memory, which replaces them when the batch ends (tables of
    // more than 512 MB are written in place).
    // Batches nest; the destructor ends any batch left open.
    void BeginBatch() override;
    // As many writes expected as take the batch to a whole rewrite: it starts with the first one.
    void ExpectWrites(int rows) override;
    // Room for `rows` more rows, so that a table filled in one go does not grow step by step.
    void ReserveRows(int rows);
    void EndBatch() override;

    // For a conversion: the live rows written as a new table at `path`, where nothing may be
    // yet (the caller puts it in place), in the charset of new tables, with the side file
    // its objects need. Failures throw MapEngineError and leave no files. Rows read from a
    // shapefile carry no style of their own and are written without one, as GDAL's own
    // translation writes them: they read back in the MapInfo writer's default style, which
    // differs from the engine's default only in a hollow brush's fore colour, never drawn.
    // Created, when given, tells whether the table and its fields were made before a failure.
    void WriteNewTable(const QString& path, bool* created = nullptr) const;

private:
    enum class Kind { Tab, Mif, Shape };
    // How a plain row keeps its corners: doubles in coords_, or words on the grid in words_.
    enum class Form : quint8 { Doubles, Grid, Compact };
    struct Row {
        qint64 Offset = 0;      // first point in coords_, or first word in words_
        quint32 Count = 0;      // points of every part together
        qint32 PartCount = 0;   // parts of a region or polyline
        qint32 Index = -1;      // sizes in partSizes_ (more than one part), the object in whole_ or the text in texts_
        qint32 StyleIndex = -1; // -1: deleted or missing row
        FeatureType Type = FeatureType::Null;
        bool Whole = false; // kept as a GeometryData in whole_
        Form Corners = Form::Doubles;
        // On the grid: the least and the greatest x and y of the corners (the row's extent, read
        // through the grid; Compact: the steps count from Lo).
        GridPoint Lo, Hi;
    };
    static_assert(sizeof(Row) <= 48, "a row's size is most of the memory of a table of small objects");
    // What a text keeps beside its anchor, which is a corner of the row as a symbol's is.
    struct TextPart {
        QString Caption;
        double Height = 0.0;
        double Angle = 0.0;
        int Position = 0;
    };
    // Values of one field for every row (row = key - 1): numbers, dates (Julian day) and logicals
    // in Data; strings as offset << 24 | length into Pool.
    struct Column {
        LargeVector<quint64> Data;
        LargeVector<quint8> Null; // a byte a row: loading threads fill neighbouring rows at once
        LargeVector<char> Pool;
    };
    // Everything a load fills in (kept aside while a reload runs, to be put back if it fails).
    struct Content {
        LargeVector<Row> Rows;
        PointPool Coords;
        WordPool Words;
        std::optional<CoordGrid> Grid;
        LargeVector<quint32> PartSizes;
        std::vector<GeometryData> Whole;
        std::vector<TextPart> Texts;
        std::vector<Column> Columns;
        QList<Style> Styles;
        QHash<QByteArray, int> StyleIndex;
    };

    // Where rows being stored put what is not in the row itself: the table's own arrays, or one
    // loading thread's share of them (mapped into the table's once the threads are done). Row
    // values go straight into the table's columns; their texts into the sink's byte pools.
    struct Sink {
        PointPool* Coords = nullptr;
        WordPool* Words = nullptr;
        const CoordGrid* Grid = nullptr; // corners go on it where they can
        LargeVector<quint32>* PartSizes = nullptr;
        std::vector<GeometryData>* Whole = nullptr;
        std::vector<TextPart>* Texts = nullptr;
        std::vector<LargeVector<char>*> Strings; // by field
        QList<Style>* Styles = nullptr;
        QHash<QByteArray, int>* StyleIndex = nullptr;
        // The last style interned: neighbouring rows mostly share theirs.
        int LastStyle = -1;
        FeatureType LastType = FeatureType::Null;
        std::string LastText;
    };
    struct Share; // one loading thread's part of the rows (MapInfoTableLoad.cpp)

    MapInfoTable() = default;
    GDALDataset* openHandle(bool readOnly) const;
    void openDataset();
    void closeDataset();
    // The files in memory for the rest of a batch of many writes (MapInfoTableFiles.cpp).
    void stageIfDue();
    void stageFiles();
    GDALDataset* openStage(const QString& tab) const;
    void commitStage();
    void dropStage();
    // GDAL's MapInfo writer (3.6) breaks a table when a handle that has written goes on to
    // rewrite or delete rows: text strings of untouched rows end up overwritten, objects are
    // lost. Rows added one after another through one handle are written soundly. So a handle is
    // closed and opened again before a rewrite or delete once it has written anything, and
    // before an addition once it has rewritten or deleted anything.
    enum class HandleWrites { None, Added, Changed };
    void reopenIfDue(HandleWrites next);
    void handleWrites(HandleWrites done);
    std::unique_ptr<OGRFeature> forHandle(const OGRFeature& row) const;
    // Makes the handle ready to undo a write that failed half way; false when there is none.
    bool reopenForUndo();
    // The style a row written through GDAL reads back with, before settleStyle.
    Style readStyle(const QString& text, FeatureType type);
    void saveSide();
    void load();
    void loadInOrder(const QuietGdalErrors& errors, qint64 keyLimit, double tolerance, qint64 recordCount);
    void loadShares(int threads, qint64 lastKey, qint64 keyLimit, qint64 recordCount, double tolerance);
    void readShare(Share& share, std::atomic<int>& firstFailed, qint64 keyLimit, double tolerance);
    void startShare(OGRLayer* layer, qint64 first) const;
    void mergeShare(Share& share);
    void loadFields();
    void loadCoordSys();
    Sink ownSink();
    void storeFeature(Sink& s, qint64 key, const OGRFeature& f, double tolerance);
    // The refusal of a table whose coordinate system `clause` cannot be mapped (`why`).
    MapEngineError unsupportedSystem(const QString& clause, const QString& why) const;
    void storeValues(size_t row, const OGRFeature& f);
    void storeValues(Sink& s, size_t row, const OGRFeature& f);
    QVariant valueAt(size_t row, int field) const;
    QList<QVariant> valuesOf(size_t row) const;
    void storeGeometry(Row& row, const GeometryData& g);
    static void storeGeometry(Sink& s, Row& row, const GeometryData& g);
    static bool storeOgr(Sink& s, Row& row, const OGRGeometry* geometry, const char* style);
    GeometryData geometryOf(const Row& row) const;
    std::unique_ptr<OGRGeometry> flatToOgr(const Row& row) const;
    // A plain row's corners as doubles: in place, or read into a buffer of the calling thread
    // (valid until its next call).
    const Point* cornersOf(const Row& row) const;
    // The extent of a plain row's corners (at least one).
    Rectangle cornerBounds(const Row& row) const;
    // Corners gathered on the grid made into the row (in words or, when they fit, compact words).
    static void putOnGrid(Sink& s, Row& row, const GridPoint* corners, size_t count);
    Content takeContent();
    void putContent(Content&& c);
    static int internStyle(Sink& s, const QByteArray& ogrStyle, FeatureType type);
    int internStyle(const Style& style, const QString& ogrStyle);

    void checkWritable() const;
    void checkLive(int key, const QString& action) const;
    int writeRow(int key, const Record& r); // key 0: a new row; returns the key
    int writeRowAs(int key, const Record& r);
    // writeRowAs by what it writes. A row that would change its kind of object in place (the table
    // is then written anew, see writeRowAnew).
    bool changesKindInPlace(int key, const GeometryData& g) const;
    int writeRowAnew(int key, const Record& r);
    // Counts a batch's rows and turns to writing the table anew when that costs less.
    void countBatchWrite();
    // A row kept in memory until its batch ends (f null: a table of texts only).
    int keepRowForBatch(int key, const Record& r, GeometryData& g, OGRFeature* f);
    int writeRowThroughGdal(int key, const Record& r, GeometryData& g, std::unique_ptr<OGRFeature> f,
                            const QuietGdalErrors& errors);
    // What memory keeps of a row written through GDAL (sideEntry: the object kept whole beside it).
    void keepRowAsWritten(int key, const Record& r, GeometryData& g, const MapInfoSideStore::Entry* sideEntry,
                          const QString& objectStyle, OGRFeature& f);
    void fillValues(OGRFeature& f, const QList<QVariant>& values, bool utf8) const;
    // Texts in the form given (see TextBytes), in `fields`.
    void fillValues(OGRFeature& f, const QList<QVariant>& values, mapinfo::TextBytes form,
                    const QList<FieldDef>& fields) const;
    // The values of a row kept in memory, as fillValues puts them (with valuesOf).
    void fillStoredValues(OGRFeature& f, size_t row, mapinfo::TextBytes form,
                          const QList<FieldDef>& fields) const;
    // The bytes fillValues gives GDAL for a text of the field fd.
    QByteArray textBytes(QString s, const FieldDef& fd, mapinfo::TextBytes form) const;
    // Whether every column is a text in the table and in GDAL's handle: a row's values then go to
    // memory as storedTexts makes them, without a GDAL record between.
    bool textsOnly() const;
    // What fillValues (form as for utf8_), then settleValues and storeValues, keep of the values of
    // a table of texts only; throws as fillValues does.
    std::vector<QByteArray> storedTexts(const QList<QVariant>& values) const;
    void storeTexts(size_t row, const std::vector<QByteArray>& texts);
    void flush();
    void materialize();
    // Rows go out in `fields` (as the new table defines them) and `charset`; without rowStyles
    // plain rows get no style text.
    void writeTableFiles(const QString& tmp, bool liveOnly, MapInfoSideStore& side,
                         const QList<FieldDef>& fields, const QByteArray& charset, bool rowStyles,
                         bool* created = nullptr) const;
    void replaceFiles(bool liveOnly);
    // Whether the captions of all text objects kept (members of collections included) are ASCII.
    bool captionsAscii() const;
    // Whether the rows can go to GDAL in the Latin-1 form (see RawTexts) with `fields`: every caption
    // sized by GDAL as its UTF-8 would be, field names and the names in styles in ASCII.
    bool sizedAsLatin1(const QList<FieldDef>& fields) const;
    // Whether a text written whole goes to the files of this table as it is given and comes back
    // as settleObject tells: a caption the charset keeps as it is.
    bool textWrittenAsGiven(const GeometryData& g) const;
    // Whether every text the rows hold goes to the files as given (see givenTexts_).
    bool textsGiven() const;
    void touchMap() const;
    // One stamp a file of the set (.tab, .dat, .map, .id, side file); -1 sizes for missing ones.
    struct FileStamp {
        qint64 Size = -1;
        qint64 ModifiedNs = 0;
        quint64 Inode = 0;
        friend bool operator==(const FileStamp&, const FileStamp&) = default;
    };
    static FileStamp stampOf(const QString& file);
    std::vector<FileStamp> stampFiles() const;
    void filesRead();    // after a load: memory and files agree
    void filesWritten(); // after the files were brought up to date
    void writeBegins();  // before any write: a change by someone else since ends the agreement
    QString describeFailure(const QString& action) const;

    QString path_;
    Kind kind_ = Kind::Tab;
    bool readOnly_ = true;
    bool utf8_ = true;   // strings come as UTF-8 (GDAL recodes, or the table is UTF-8); else raw CP1251
    QByteArray charset_; // as the header declares it; kept when the table is written anew
    std::optional<CoordSys> forcedCoordSys_;
    GDALDataset* ds_ = nullptr;
    OGRLayer* layer_ = nullptr;

    QList<FieldDef> fields_;
    CoordSys coordSys_;
    LargeVector<Row> rows_;
    PointPool coords_;
    WordPool words_;
    // The grid the rows' corners are kept on (that of the .map when the rows were read).
    std::optional<CoordGrid> cornerGrid_;
    LargeVector<quint32> partSizes_;
    std::vector<GeometryData> whole_;
    std::vector<TextPart> texts_;
    std::vector<Column> columns_;
    QList<Style> styles_;
    QHash<QByteArray, int> styleIndex_;
    // Styles read from the style texts of rows written through GDAL, by kind and text (a text's
    // by its look alone): many rows share them.
    QHash<QString, Style> readStyles_;
    MapInfoSideStore side_;
    int batch_ = 0;
    bool pending_ = false;
    // A table made by Create whose rows, added inside a batch, are still only in memory: they
    // are written in one go (GDAL's fast write mode) when the batch ends.
    bool bulk_ = false;
    // The styles the last rows kept for a whole write took: as given, as kept, their kind and
    // index. Rows mostly take one of a few styles by turns (a plot, a quarter, a land use, ...).
    struct BulkStyle {
        Style Given, Stored;
        FeatureType Type = FeatureType::Null;
        qsizetype Index = -1;
    };
    static constexpr int kBulkStyles = 8;
    // Texts kept for a batch written whole, by key: the object and style as given, which the files
    // are written with, while the row holds them as the files give them back (see keepRowForBatch).
    // Emptied once the files are written and whenever the rows are read again.
    struct GivenText {
        GeometryData Geometry;
        Style ObjectStyle;
    };
    QHash<int, GivenText> givenTexts_;
    BulkStyle bulkStyles_[kBulkStyles];
    int bulkStyleNext_ = 0; // the entry the next new style takes
    // Rows the outermost batch has written through GDAL, and how many the table held when it began.
    int batchWrites_ = 0;
    int batchStartRows_ = 0;
    // The batch's writes so far and the count at which its files go to memory; the copy in memory
    // and its .tab path (none while the files are written in place).
    int stageWrites_ = 0;
    int stageAt_ = 0;
    std::unique_ptr<OverlayFolder> stage_;
    QString stagedTab_;
    // What the handle has written since it was opened (see reopenIfDue).
    HandleWrites handleWrites_ = HandleWrites::None;
    // See MatchesFiles: the grid the .map keeps coordinates on, whether memory still mirrors the
    // files, whether they were written since they were last stamped, and the stamps.
    std::optional<MapInfoTabHeader::MapGrid> grid_;
    bool mirrors_ = false;
    bool written_ = false;
    QStringList stampedFiles_;
    std::vector<FileStamp> stamps_;
    // The .tab charset_ was read from (see openDataset).
    FileStamp charsetStamp_;
};

} // namespace engine
