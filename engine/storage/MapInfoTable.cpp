/*
 * Opens, creates and closes one GDAL-backed table, answers reads from memory and does the
 * bookkeeping around its writes. Open picks the kind from the suffix, settles interrupted
 * replacements, then runs openDataset and load, after which the row readers use the in-memory
 * arrays and not GDAL. A deletion shows the path of a write: writeBegins compares the files with
 * their last stamps, GDAL changes them, the row in memory follows, and flush syncs, or only sets
 * pending_ inside a batch. With bulk_ set, rows stay in memory until materialize writes the files
 * whole. A row with key k sits at rows_[k - 1], and StyleIndex -1 marks it as deleted.
 */
#include "engine/storage/MapInfoTable.h"
#include "engine/storage/MapInfoTableParts.h"

#include "engine/support/GdalDrivers.h"
#include "engine/support/QuietGdalErrors.h"

#include "engine/Feature.h"
#include "engine/MapEngineError.h"
#include "engine/storage/MapInfoGeometry.h"
#include "engine/storage/MapInfoTabHeader.h"
#include "engine/storage/OgrFields.h"
#include "engine/storage/OverlayFolder.h"
#include "engine/storage/TableReplacement.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <limits>

#include <sys/stat.h>
#include <utime.h>

namespace engine {

using namespace mapinfo;

namespace {

bool isValidName(const QString& n)
{
    return !n.trimmed().isEmpty();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Opening

std::unique_ptr<MapInfoTable> MapInfoTable::Open(const QString& path, bool forUpdate)
{
    const QFileInfo fi(path);
    const QString suffix = fi.suffix().toLower();
    std::unique_ptr<MapInfoTable> t(new MapInfoTable);
    if (suffix == u"tab") {
        t->kind_ = Kind::Tab;
        t->path_ = fi.absoluteFilePath();
    } else if (suffix == u"mif" || suffix == u"mid") {
        t->kind_ = Kind::Mif;
        // Either half of the pair may be named, but path_ is set to the .mif, because loadCoordSys
        // reads the header from path_.
        t->path_ = MapInfoTabHeader::Companion(fi.absoluteFilePath(), QStringLiteral("mif"));
    } else if (suffix == u"shp") {
        t->kind_ = Kind::Shape;
        t->path_ = fi.absoluteFilePath();
    } else {
        throw MapEngineError(
            QStringLiteral("Не удается открыть таблицу \"%1\": неизвестный формат файла").arg(path));
    }
    // A replacement of the table's files cut short is put right first: never read half of one.
    RecoverTableReplacements(t->path_);
    // Tested before the existence check: a table with a replacement that cannot be read is
    // reported as such, not as a missing file. Recovery also has to come before that check, since
    // it may put files back in place.
    if (const QString stage = UnreadableTableReplacement(t->path_); !stage.isEmpty())
        throw MapEngineError(UnreadableReplacementText(path, stage));
    if (!QFileInfo::exists(t->path_))
        throw MapEngineError(QStringLiteral("Не удается открыть таблицу \"%1\": файл не найден").arg(path));
    // Read-only unless the caller asked for update and the table is a .tab. It has to be set
    // before openDataset, which picks the GDAL access mode from it.
    t->readOnly_ = !(forUpdate && t->kind_ == Kind::Tab);
    t->openDataset();
    t->load();
    return t;
}

std::unique_ptr<MapInfoTable> MapInfoTable::OpenShapefile(const QString& path,
                                                          const std::optional<CoordSys>& coordSys)
{
    const QFileInfo fi(path);
    if (fi.suffix().toLower() != u"shp")
        throw MapEngineError(QStringLiteral("Не удается открыть таблицу \"%1\": это не файл SHP").arg(path));
    RecoverTableReplacements(fi.absoluteFilePath());
    if (const QString stage = UnreadableTableReplacement(fi.absoluteFilePath()); !stage.isEmpty())
        throw MapEngineError(UnreadableReplacementText(path, stage));
    if (!QFileInfo::exists(fi.absoluteFilePath()))
        throw MapEngineError(QStringLiteral("Не удается открыть таблицу \"%1\": файл не найден").arg(path));
    std::unique_ptr<MapInfoTable> t(new MapInfoTable);
    t->kind_ = Kind::Shape;
    t->path_ = fi.absoluteFilePath();
    t->readOnly_ = true;
    // Must be set before load: loadCoordSys takes a forced system ahead of any other source, so
    // the .prj is then not consulted.
    t->forcedCoordSys_ = coordSys;
    t->openDataset();
    t->load();
    return t;
}

// Checks everything it can before touching the disk, builds the new files beside the old ones,
// commits them, then opens the result for update like any other table.
std::unique_ptr<MapInfoTable> MapInfoTable::Create(const QString& path, const QList<FieldDef>& fields,
                                                   const CoordSys& coordSys)
{
    const QFileInfo fi(path);
    if (fi.suffix().toLower() != u"tab")
        throw MapEngineError(QStringLiteral("Не удается создать таблицу \"%1\": нужен файл TAB").arg(path));
    if (!fi.absoluteDir().exists())
        throw MapEngineError(QStringLiteral("Не удается создать таблицу \"%1\": нет папки").arg(path));
    QStringList seen;
    for (const FieldDef& f : fields) {
        // A name of spaces alone counts as empty, because the check trims it first.
        if (!isValidName(f.Name))
            throw MapEngineError(
                QStringLiteral("Не удается создать таблицу \"%1\": пустое имя поля").arg(path));
        // Names are compared without regard to case, so "Area" and "AREA" in one list are refused
        // as a duplicate.
        for (const QString& s : seen)
            if (s.compare(f.Name, Qt::CaseInsensitive) == 0)
                throw MapEngineError(
                    QStringLiteral("Не удается создать таблицу \"%1\": поле \"%2\" задано дважды")
                        .arg(path, f.Name));
        seen << f.Name;
    }
    // MapInfo tables hold at least one column; GDAL's own stand-in for none is broken while the
    // table has no rows, so the column is made here, as GDAL names it.
    const QList<FieldDef> columns =
        fields.isEmpty() ? QList<FieldDef>{{QStringLiteral("FID"), FieldType::Integer, 0, 0, false}} : fields;
    {
        // The old table (its side file too) goes only now that the new one exists.
        TableReplacement stage(fi.absoluteFilePath());
        // The files are built completely before commitTableFiles runs, so an exception from
        // createTable leaves the old table in place. The enclosing block ends the stage before
        // Open, which itself looks for unfinished replacements of this path.
        const QString built = stagedTablePath(stage, fi.absoluteFilePath());
        createTable(built, columns, coordSys);
        commitTableFiles(stage, built);
    }
    std::unique_ptr<MapInfoTable> t = Open(fi.absoluteFilePath(), true);
    // Set only after Open has loaded the empty table: rows of the first batch are then held in
    // memory and written in one go by materialize.
    t->bulk_ = true;
    return t;
}

// Ends a batch left open: pending_ tells that some writes have not reached the files yet. A table
// with nothing pending is just closed.
MapInfoTable::~MapInfoTable()
{
    if (pending_) {
        try {
            // Without this, flush would see an open batch, set pending_ again and return without
            // writing.
            batch_ = 0;
            if (bulk_)
                materialize();
            else
                flush();
        } catch (const MapEngineError&) {
            // Nothing to report to from a destructor; the files hold the last completed write.
        }
    }
    // The handle may be open on the batch's copy of the files in memory, so it is closed before
    // that copy is dropped.
    closeDataset();
    dropStage();
}

// Returns a fresh handle on each call, or null on failure, and leaves ds_ alone. The caller owns
// the handle and has to close it.
GDALDataset* MapInfoTable::openHandle(bool readOnly) const
{
    RegisterGdalDrivers();
    CPLStringList options;
    const char* shapeDrivers[] = {"ESRI Shapefile", nullptr};
    const char* mapinfoDrivers[] = {"MapInfo File", nullptr};
    if (kind_ == Kind::Shape) {
        // Russian shapefiles without a code page mark are CP1251 as a rule.
        const QString dbf = MapInfoTabHeader::Companion(path_, QStringLiteral("dbf"));
        const QString cpg = MapInfoTabHeader::Companion(path_, QStringLiteral("cpg"));
        QFile f(dbf);
        if (!QFile::exists(cpg) && f.open(QIODevice::ReadOnly)) {
            const QByteArray h = f.read(32);
            // Byte 29 of a DBF header is the code page mark, hence the need for at least 30 bytes.
            // Only a zero mark with no .cpg beside it forces CP1251; otherwise GDAL decides from
            // the files.
            if (h.size() >= 30 && h[29] == 0)
                options.SetNameValue("ENCODING", "CP1251");
        }
    }
    // The driver list passed along with the flags keeps GDAL from trying other formats on the same
    // file.
    const unsigned flags = GDAL_OF_VECTOR | (readOnly ? GDAL_OF_READONLY : GDAL_OF_UPDATE);
    return GDALDataset::Open(path_.toUtf8().constData(), flags,
                             kind_ == Kind::Shape ? shapeDrivers : mapinfoDrivers, options.List(), nullptr);
}

// Does nothing when a handle is already open, so a reopening has to go through closeDataset first.
void MapInfoTable::openDataset()
{
    if (ds_ != nullptr)
        return;
    QuietGdalErrors errors;
    ds_ = openHandle(readOnly_);
    if (ds_ == nullptr || ds_->GetLayerCount() < 1) {
        // Taken before closeDataset, which calls GDAL again under an error guard of its own.
        const QString why = errors.Message();
        closeDataset();
        throw MapEngineError(QStringLiteral("Не удается открыть таблицу \"%1\"").arg(path_) +
                             (why.isEmpty() ? QString() : QStringLiteral(": ") + why));
    }
    layer_ = ds_->GetLayer(0);
    // True when GDAL itself recodes the layer's strings to UTF-8. For the MapInfo kinds the
    // declared charset can still turn it on below.
    utf8_ = layer_->TestCapability(OLCStringsAsUTF8);
    if (kind_ != Kind::Shape) {
        // A table written row by row is opened again before most writes: its charset is read again
        // only when the .tab is no longer the file it was read from.
        const FileStamp tab = stampOf(path_);
        // A missing file gives the same stamp as a charsetStamp_ never set (size -1, the rest 0).
        // The size test keeps those two from passing for an unchanged file.
        if (tab.Size < 0 || !(tab == charsetStamp_)) {
            charset_ = MapInfoTabHeader::ReadCharset(path_);
            charsetStamp_ = tab;
        }
        // GDAL hands over the bytes of a UTF-8 table unchanged where it does not know the charset.
        utf8_ = utf8_ || isUtf8Charset(charset_);
    }
}

// May be called again, or after a failed open. The layer belongs to the dataset, so its pointer is
// cleared as well; checkWritable refuses writes while it is null.
void MapInfoTable::closeDataset()
{
    if (ds_ != nullptr) {
        QuietGdalErrors quiet;
        GDALClose(ds_);
    }
    ds_ = nullptr;
    layer_ = nullptr;
    handleWrites_ = HandleWrites::None;
}

// Takes each field from GDAL first, then lets the table's own header correct the type, which
// GDAL's types express less exactly, and supply the index mark.
void MapInfoTable::loadFields()
{
    fields_.clear();
    OGRFeatureDefn* defn = layer_->GetLayerDefn();
    const int n = defn->GetFieldCount();
    QList<MapInfoTabHeader::NativeField> native;
    if (kind_ != Kind::Shape)
        native = MapInfoTabHeader::ReadFields(path_);
    // Header fields are matched to GDAL's by position, so they are used only when the counts
    // agree. With 3 in the header and 4 in GDAL, all 4 keep GDAL's description.
    if (native.size() != n)
        native.clear();
    for (int i = 0; i < n; ++i) {
        const OGRFieldDefn* fd = defn->GetFieldDefn(i);
        FieldDef d = OgrFields::DefOf(*fd, utf8_);
        if (!native.isEmpty()) {
            const MapInfoTabHeader::NativeField& nf = native[i];
            // Words not listed here, such as those of text columns, leave the type that DefOf
            // chose.
            const QString w = nf.TypeWord.toLower();
            if (w == u"smallint")
                d.Type = FieldType::SmallInt;
            else if (w == u"integer")
                d.Type = FieldType::Integer;
            else if (w == u"logical")
                d.Type = FieldType::Logical;
            else if (w == u"decimal")
                d.Type = FieldType::Numeric;
            else if (w == u"float")
                d.Type = FieldType::Float;
            d.Indexed = nf.Indexed;
        }
        fields_.append(d);
    }
}

MapEngineError MapInfoTable::unsupportedSystem(const QString& clause, const QString& why) const
{
    return MapEngineError(
        QStringLiteral("Не удается открыть таблицу \"%1\": система координат «%2» не поддерживается (%3)")
            .arg(path_, clause, why));
}

void MapInfoTable::loadCoordSys()
{
    if (forcedCoordSys_) {
        coordSys_ = *forcedCoordSys_;
        return;
    }
    if (kind_ == Kind::Mif) {
        // The clause as written in the header, bounds included (they may follow on further lines).
        // A system that cannot be mapped refuses the table: read in any other system its
        // coordinates would be shown in the wrong place and written back destroyed.
        QFile f(path_);
        if (f.open(QIODevice::ReadOnly)) {
            static const QList<QByteArray> keywords = {"version", "charset",   "delimiter", "unique",
                                                       "index",   "transform", "columns",   "data"};
            QByteArray clause;
            // Looks at no more than 200 lines. The lines "CoordSys Earth Projection 1, 104" and
            // "Bounds (-180, -90) (180, 90)" are joined with a space into one clause, which ends
            // at the next keyword.
            for (int i = 0; i < 200 && !f.atEnd(); ++i) {
                const QByteArray line = f.readLine().trimmed();
                const QByteArray lower = line.toLower();
                const bool keyword = std::any_of(keywords.begin(), keywords.end(),
                                                 [&](const QByteArray& k) { return lower.startsWith(k); });
                // Applies only once a clause has begun, so the keywords ahead of CoordSys in the
                // header do not stop the search.
                if (!clause.isEmpty() && (keyword || lower.startsWith("coordsys")))
                    break;
                if (lower.startsWith("coordsys"))
                    clause = line;
                else if (!clause.isEmpty())
                    clause += ' ' + line;
                else if (lower.startsWith("data"))
                    break;
            }
            if (!clause.isEmpty()) {
                try {
                    coordSys_ = CoordSys::FromClause(QString::fromLatin1(clause));
                    return;
                } catch (const MapEngineError& e) {
                    throw unsupportedSystem(QString::fromLatin1(clause), e.text());
                }
            }
        }
    }
    if (kind_ == Kind::Tab) {
        // GDAL reads a .map in a projection it does not know as longitude/latitude; the table is
        // refused like such a .mif, before its numbers could be shown or written as degrees.
        const auto type =
            MapInfoTabHeader::ReadMapProjection(MapInfoTabHeader::Companion(path_, QStringLiteral("map")));
        // A .map whose projection type cannot be read passes this check and is left to GDAL's
        // spatial reference.
        if (type && !CoordSys::IsKnownType(*type))
            throw unsupportedSystem(QStringLiteral("CoordSys Earth Projection %1").arg(*type),
                                    QStringLiteral("Неизвестный тип проекции: %1").arg(*type));
    }
    const OGRSpatialReference* srs = layer_->GetSpatialRef();
    if (srs != nullptr) {
        try {
            coordSys_ = CoordSys::FromSpatialReference(*srs);
        } catch (const MapEngineError& e) {
            throw MapEngineError(
                QStringLiteral("Не удается открыть таблицу \"%1\": %2").arg(path_, e.text()));
        }
    } else {
        // A shapefile without .prj: a plan system in metres round its data.
        OGREnvelope env;
        // Stays in force when the layer can give no extent, for instance because it holds no
        // objects.
        Rectangle b(-10000000.0, -10000000.0, 10000000.0, 10000000.0);
        if (layer_->GetExtent(&env, TRUE) == OGRERR_NONE && env.IsInit()) {
            // A margin of a tenth of the extent, at least 1 unit. Data spanning x 0 to 500 and y 0
            // to 2 get margins 50 and 1, so bounds of (-50, -1) to (550, 3). A single point still
            // gets a box of some size.
            const double mx = std::max(1.0, (env.MaxX - env.MinX) * 0.1);
            const double my = std::max(1.0, (env.MaxY - env.MinY) * 0.1);
            b = Rectangle(env.MinX - mx, env.MinY - my, env.MaxX + mx, env.MaxY + my);
        }
        coordSys_ = CoordSys::NonEarth(7, b);
        return;
    }
    // The table's own bounds replace those that came with the spatial reference; when they cannot
    // be read, the latter stay.
    if (kind_ == Kind::Tab)
        if (auto b =
                MapInfoTabHeader::ReadMapBounds(MapInfoTabHeader::Companion(path_, QStringLiteral("map"))))
            coordSys_.SetBounds(*b);
}

// ---------------------------------------------------------------------------------------------
// Reading

bool MapInfoTable::ReadRow(int key, Record& out) const
{
    // On false the caller's record is left as it was, so it may still hold an earlier row.
    if (!IsLive(key))
        return false;
    const Row& row = rows_[size_t(key - 1)];
    out.Geometry = geometryOf(row);
    out.ObjectStyle = styles_[row.StyleIndex];
    out.Values = valuesOf(size_t(key - 1));
    return true;
}

bool MapInfoTable::ReadValue(int key, int column, QVariant& out) const
{
    if (!IsLive(key))
        return false;
    out = column >= 0 && column < int(fields_.size()) ? valueAt(size_t(key - 1), column) : QVariant();
    return true;
}

bool MapInfoTable::ReadObject(int key, GeometryData& geometry, Style& style) const
{
    if (!IsLive(key))
        return false;
    const Row& row = rows_[size_t(key - 1)];
    geometry = geometryOf(row);
    style = styles_[row.StyleIndex];
    return true;
}

// Lends pointers into the table's own arrays instead of building the object. They must not be kept
// past the next write, Pack or Reload. False means a deleted row as well as one that is not a
// plain single-part region or polyline, which ReadObject can still give.
bool MapInfoTable::ReadPlain(int key, PlainObject& out) const
{
    if (!IsLive(key))
        return false;
    const Row& row = rows_[size_t(key - 1)];
    if (row.Whole || row.PartCount != 1 ||
        (row.Type != FeatureType::Region && row.Type != FeatureType::Polyline))
        return false;
    out.Type = row.Type;
    // Exactly one of Corners and GridWords is set, and that tells the caller how to read them.
    // Base matters only for the compact form, whose steps count from the least corner.
    if (row.Corners == Form::Doubles) {
        out.Corners = coords_.Data() + row.Offset;
        out.GridWords = nullptr;
        out.Grid = nullptr;
    } else {
        out.Corners = nullptr;
        out.GridWords = words_.Data() + row.Offset;
        out.Grid = &*cornerGrid_;
        out.Compact = row.Corners == Form::Compact;
        out.Base = row.Lo;
    }
    out.Count = row.Count;
    out.ObjectStyle = &styles_[row.StyleIndex];
    // cornerBounds needs at least one corner, so an object without corners gets an empty
    // rectangle.
    out.Bounds = row.Count > 0 ? cornerBounds(row) : Rectangle();
    return true;
}

const GeometryData* MapInfoTable::RowGeometry(int key) const
{
    if (!IsLive(key))
        return nullptr;
    // One buffer a thread, shared by all tables that thread reads. Asking for row 3 and then row 4
    // leaves both pointers on row 4's object, so copy the first before comparing two.
    thread_local GeometryData built;
    built = geometryOf(rows_[size_t(key - 1)]);
    return &built;
}

const Style* MapInfoTable::RowStyle(int key) const
{
    if (!IsLive(key))
        return nullptr;
    return &styles_[rows_[size_t(key - 1)].StyleIndex];
}

// Takes the cheapest way each form allows: from the kept object when the row is whole, from the
// corners when it is plain. Only a text has its object built.
bool MapInfoTable::RowBounds(int key, Rectangle& out) const
{
    if (!IsLive(key))
        return false;
    const Row& row = rows_[size_t(key - 1)];
    if (row.Whole) {
        const GeometryData& g = whole_[size_t(row.Index)];
        if (g.IsEmpty())
            return false;
        out = GeometryBounds(g);
        return true;
    }
    if (row.Type == FeatureType::Text) {
        out = GeometryBounds(geometryOf(row)); // its box about the anchor
        return true;
    }
    if (row.Count == 0)
        return false; // a row without an object or a region or polyline without corners
    out = cornerBounds(row);
    return true;
}

// Goes through all rows on each call. RowCount differs in that it includes deleted ones.
int MapInfoTable::LiveRowCount() const
{
    int n = 0;
    for (const Row& row : rows_)
        n += row.StyleIndex >= 0 ? 1 : 0;
    return n;
}

// ---------------------------------------------------------------------------------------------
// Writing

void MapInfoTable::checkWritable() const
{
    if (readOnly_ || layer_ == nullptr)
        throw MapEngineError(QStringLiteral("Таблица \"%1\" открыта только для чтения").arg(path_));
}

void MapInfoTable::checkLive(int key, const QString& action) const
{
    if (key < 1 || size_t(key) > rows_.size() || rows_[size_t(key - 1)].StyleIndex < 0)
        throw MapEngineError(QStringLiteral("%1: запись %2 таблицы \"%3\" не существует или удалена")
                                 .arg(action)
                                 .arg(key)
                                 .arg(path_));
}

// Reads GDAL's last error, so it must be called before another GDAL call can replace that message.
QString MapInfoTable::describeFailure(const QString& action) const
{
    const QString why = QString::fromUtf8(CPLGetLastErrorMsg());
    QString text = QStringLiteral("%1 в таблице \"%2\" не удалось").arg(action, path_);
    if (!why.isEmpty())
        text += QStringLiteral(": ") + why;
    return text;
}

// Parses a style text through a cache. For texts the caption and the other parts of the object are
// cut off first, so labels that differ only in those share one entry.
Style MapInfoTable::readStyle(const QString& text, FeatureType type)
{
    // A text's style text as the writer makes it: LABEL(t:"caption",s:…,a:…,p:…,c:… and the rest.
    // What comes before ",c:" is the object's (the angle goes to the style, but settleStyle sets
    // it from the object); the rest is the look, shared by many texts.
    QStringView key = text;
    QString parsed;
    static const QLatin1String labelStart("LABEL(t:\"");
    if (type == FeatureType::Text && text.startsWith(labelStart)) {
        qsizetype at = labelStart.size();
        // Finds the caption's closing quote, stepping over a backslash together with the character
        // after it. An escaped quote does not end the caption, and a ",c:" inside it is not taken
        // for the start of the look.
        while (at < text.size() && text[at] != QLatin1Char('"'))
            at += text[at] == QLatin1Char('\\') ? 2 : 1;
        const qsizetype look = at < text.size() ? text.indexOf(QLatin1String(",c:"), at) : -1;
        // With no closing quote or no colour part there is nothing to share, so the whole text is
        // parsed and not cached.
        if (look < 0)
            return Style::FromOgrStyleString(text, Style(), type);
        key = QStringView(text).mid(look);
        // For LABEL(t:"A",s:5,c:#FF0000) the colour part is found at 15: the key is ",c:#FF0000)"
        // and the text parsed is "LABEL(c:#FF0000)".
        parsed = QStringLiteral("LABEL(");
        parsed.append(key.mid(1));
    }
    // The first character encodes the feature type, because the same text can give different
    // styles for different types.
    QString cacheKey(1, QChar(char16_t(u'A' + int(type))));
    cacheKey.append(key);
    const auto it = readStyles_.constFind(cacheKey);
    if (it != readStyles_.constEnd())
        return it.value();
    const Style style = Style::FromOgrStyleString(parsed.isEmpty() ? text : parsed, Style(), type);
    // Keeps the cache bounded by emptying it at 256 entries. Styles are returned by value, so
    // callers lose nothing.
    if (readStyles_.size() >= 256)
        readStyles_.clear();
    readStyles_.insert(std::move(cacheKey), style);
    return style;
}

int MapInfoTable::AddRow(const Record& r)
{
    return writeRow(0, r);
}

void MapInfoTable::UpdateRow(int key, const Record& r)
{
    checkWritable();
    checkLive(key, QStringLiteral("Изменить запись"));
    writeRow(key, r);
}

// Changes the files first and memory only after GDAL has succeeded, so a failed deletion leaves
// the row readable.
void MapInfoTable::DeleteRow(int key)
{
    checkWritable();
    checkLive(key, QStringLiteral("Удалить запись"));
    writeBegins();
    // The row may exist only in memory so far; it has to be in the files before GDAL can delete it
    // by its number.
    if (bulk_)
        materialize();
    if (batch_ > 0)
        stageIfDue();
    // A handle that has already written must be opened anew before it deletes, as explained at
    // HandleWrites.
    reopenIfDue(HandleWrites::Changed);
    QuietGdalErrors errors;
    handleWrites(HandleWrites::Changed);
    if (layer_->DeleteFeature(key) != OGRERR_NONE || errors.Failed()) {
        // After a failure the state of the files is uncertain, so MatchesFiles must no longer
        // answer true.
        mirrors_ = false;
        throw MapEngineError(describeFailure(QStringLiteral("Удалить запись")));
    }
    if (side_.Remove(key))
        saveSide();
    // An empty row takes its place and nothing moves up, so other keys stay valid. Deleting row 2
    // of 5 leaves RowCount at 5 and LiveRowCount at 4.
    rows_[size_t(key - 1)] = Row();
    for (Column& c : columns_)
        if (size_t(key - 1) < c.Null.size())
            c.Null[size_t(key - 1)] = true;
    flush();
}

// Ends the memory-only phase of a table and writes its rows in one go. With no rows the files
// already hold the right, empty table. Unlike Pack, it does not ask for live rows only, so keys
// are kept.
void MapInfoTable::materialize()
{
    if (!bulk_)
        return;
    bulk_ = false;
    if (rows_.empty())
        return;
    pending_ = false;
    replaceFiles(false);
}

// Leaves the files alone when no row is deleted. Otherwise rows move up: with 2 of 3 deleted, the
// old row 3 comes back as row 2, so keys held from before are stale.
void MapInfoTable::Pack()
{
    checkWritable();
    if (bulk_)
        materialize();
    bool anyDeleted = false;
    for (const Row& row : rows_)
        anyDeleted = anyDeleted || row.StyleIndex < 0;
    if (!anyDeleted)
        return;
    if (pending_)
        flush();
    replaceFiles(true);
    // Memory still holds the old numbering with its gaps, so the rows are read again from the new
    // files.
    load();
}

// Adds capacity only; RowCount and the values do not change. Zero or less does nothing.
void MapInfoTable::ReserveRows(int rows)
{
    if (rows <= 0)
        return;
    const size_t n = rows_.size() + size_t(rows);
    rows_.reserve(n);
    for (Column& c : columns_) {
        c.Data.reserve(n);
        c.Null.reserve(n);
    }
}

void MapInfoTable::BeginBatch()
{
    // Only the outermost batch resets the counters, so an inner one goes on counting with it.
    if (batch_++ == 0) {
        batchWrites_ = 0;
        batchStartRows_ = RowCount();
        stageWrites_ = 0;
        stageAt_ = 0;
        // A table without a single row is filled as one just made by Create is: its rows are kept
        // and the files written in one go when the batch ends. Writing them anew loses nothing, and
        // GDAL's writer costs far more a row in place.
        if (kind_ == Kind::Tab && !readOnly_ && rows_.empty())
            bulk_ = true;
    }
}

// Raises the counters to one below the expected number, so that the first real write reaches it:
// ExpectWrites(300) sets 299. Outside a batch, or while rows are kept in memory, it has no effect,
// and a smaller figure does not lower a count. A negative batchWrites_ is left as it is.
void MapInfoTable::ExpectWrites(int rows)
{
    // Counted as if written already; a batch that cannot write the table anew (deleted rows) goes
    // on in a copy of the files in memory.
    if (batch_ > 0 && !bulk_ && batchWrites_ >= 0)
        batchWrites_ = std::max(batchWrites_, rows - 1);
    if (batch_ > 0 && !bulk_)
        stageWrites_ = std::max(stageWrites_, rows - 1);
}

// Inner batches only lower the depth; the files are written when the outermost one ends and
// something is pending. A call without a batch does not take the depth below zero.
void MapInfoTable::EndBatch()
{
    if (batch_ > 0)
        --batch_;
    if (batch_ == 0 && pending_) {
        if (bulk_)
            materialize();
        else
            flush();
    }
}

// Every completed write ends here, or in materialize for rows kept in memory. Inside a batch it
// only notes that work is left.
void MapInfoTable::flush()
{
    if (batch_ > 0) {
        pending_ = true;
        return;
    }
    pending_ = false;
    QuietGdalErrors errors;
    if (layer_->SyncToDisk() != OGRERR_NONE || errors.Failed()) {
        mirrors_ = false;
        throw MapEngineError(describeFailure(QStringLiteral("Записать изменения")));
    }
    if (stage_)
        commitStage(); // touches the .map itself
    else
        touchMap();
    // Has to come last: both ways above change the .map's modification time, and stamps taken
    // earlier would make the table's own write look like someone else's.
    filesWritten();
}

// Identifies a file's state by size, time and inode. A file that is missing or cannot be examined
// keeps size -1, so its appearance or removal shows as a difference too.
MapInfoTable::FileStamp MapInfoTable::stampOf(const QString& file)
{
    FileStamp stamp;
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) == 0) {
        stamp.Size = qint64(st.st_size);
        // Seconds and nanoseconds in one number: 2 s and 5 ns give 2000000005. The cast comes
        // before the product so that it is computed in 64 bits.
        stamp.ModifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + qint64(st.st_mtim.tv_nsec);
        stamp.Inode = quint64(st.st_ino);
    }
    return stamp;
}

std::vector<MapInfoTable::FileStamp> MapInfoTable::stampFiles() const
{
    std::vector<FileStamp> out;
    out.reserve(size_t(stampedFiles_.size()));
    for (const QString& file : stampedFiles_)
        out.push_back(stampOf(file));
    return out;
}

// Starts a new agreement between memory and files after a load. For a .mif or shapefile it stops
// with mirrors_ false and no stamps, so MatchesFiles stays false for them.
void MapInfoTable::filesRead()
{
    grid_.reset();
    mirrors_ = false;
    written_ = false;
    stampedFiles_.clear();
    stamps_.clear();
    if (kind_ != Kind::Tab)
        return;
    // The set's names are looked up once: a table written row by row is stamped after every row.
    stampedFiles_ = {path_, MapInfoTabHeader::Companion(path_, QStringLiteral("dat")),
                     MapInfoTabHeader::Companion(path_, QStringLiteral("map")),
                     MapInfoTabHeader::Companion(path_, QStringLiteral("id")),
                     MapInfoSideStore::PathFor(path_)};
    // Entry 2 is the .map in the list above; keep the two in step when changing the order.
    grid_ = MapInfoTabHeader::ReadMapGrid(stampedFiles_[2]);
    mirrors_ = true;
    stamps_ = stampFiles();
}

void MapInfoTable::filesWritten()
{
    if (kind_ != Kind::Tab)
        return;
    written_ = false;
    stamps_ = stampFiles();
}

// Must run before the first change to the files. That write compares them with the last stamps;
// later ones return at once, since by then the table's own changes would show as a difference.
// filesWritten makes the check due again.
void MapInfoTable::writeBegins()
{
    if (written_)
        return;
    written_ = true;
    if (mirrors_ && stampFiles() != stamps_)
        mirrors_ = false;
}

bool MapInfoTable::MatchesFiles() const
{
    // The stamps are compared last because that examines each file of the set on disk, while the
    // other tests only look at memory.
    return kind_ == Kind::Tab && mirrors_ && !written_ && !pending_ && grid_ && stampFiles() == stamps_;
}

void MapInfoTable::touchMap() const
{
    // Views notice changes through the .map time stamp, attribute changes included.
    const QString map = MapInfoTabHeader::Companion(path_, QStringLiteral("map"));
    ::utime(QFile::encodeName(map).constData(), nullptr);
}

} // namespace engine
