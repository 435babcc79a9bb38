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
    if (!QFileInfo::exists(t->path_))
        throw MapEngineError(QStringLiteral("Не удается открыть таблицу \"%1\": файл не найден").arg(path));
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
    if (!QFileInfo::exists(fi.absoluteFilePath()))
        throw MapEngineError(QStringLiteral("Не удается открыть таблицу \"%1\": файл не найден").arg(path));
    std::unique_ptr<MapInfoTable> t(new MapInfoTable);
    t->kind_ = Kind::Shape;
    t->path_ = fi.absoluteFilePath();
    t->readOnly_ = true;
    t->forcedCoordSys_ = coordSys;
    t->openDataset();
    t->load();
    return t;
}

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
        if (!isValidName(f.Name))
            throw MapEngineError(
                QStringLiteral("Не удается создать таблицу \"%1\": пустое имя поля").arg(path));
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
        const QString built = stagedTablePath(stage, fi.absoluteFilePath());
        createTable(built, columns, coordSys);
        commitTableFiles(stage, built);
    }
    std::unique_ptr<MapInfoTable> t = Open(fi.absoluteFilePath(), true);
    t->bulk_ = true;
    return t;
}

MapInfoTable::~MapInfoTable()
{
    if (pending_) {
        try {
            batch_ = 0;
            if (bulk_)
                materialize();
            else
                flush();
        } catch (const MapEngineError&) {
            // Nothing to report to from a destructor; the files hold the last completed write.
        }
    }
    closeDataset();
    dropStage();
}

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
            if (h.size() >= 30 && h[29] == 0)
                options.SetNameValue("ENCODING", "CP1251");
        }
    }
    const unsigned flags = GDAL_OF_VECTOR | (readOnly ? GDAL_OF_READONLY : GDAL_OF_UPDATE);
    return GDALDataset::Open(path_.toUtf8().constData(), flags,
                             kind_ == Kind::Shape ? shapeDrivers : mapinfoDrivers, options.List(), nullptr);
}

void MapInfoTable::openDataset()
{
    if (ds_ != nullptr)
        return;
    QuietGdalErrors errors;
    ds_ = openHandle(readOnly_);
    if (ds_ == nullptr || ds_->GetLayerCount() < 1) {
        const QString why = errors.Message();
        closeDataset();
        throw MapEngineError(QStringLiteral("Не удается открыть таблицу \"%1\"").arg(path_) +
                             (why.isEmpty() ? QString() : QStringLiteral(": ") + why));
    }
    layer_ = ds_->GetLayer(0);
    utf8_ = layer_->TestCapability(OLCStringsAsUTF8);
    if (kind_ != Kind::Shape) {
        // A table written row by row is opened again before most writes: its charset is read again
        // only when the .tab is no longer the file it was read from.
        const FileStamp tab = stampOf(path_);
        if (tab.Size < 0 || !(tab == charsetStamp_)) {
            charset_ = MapInfoTabHeader::ReadCharset(path_);
            charsetStamp_ = tab;
        }
        // GDAL hands over the bytes of a UTF-8 table unchanged where it does not know the charset.
        utf8_ = utf8_ || isUtf8Charset(charset_);
    }
}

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

void MapInfoTable::loadFields()
{
    fields_.clear();
    OGRFeatureDefn* defn = layer_->GetLayerDefn();
    const int n = defn->GetFieldCount();
    QList<MapInfoTabHeader::NativeField> native;
    if (kind_ != Kind::Shape)
        native = MapInfoTabHeader::ReadFields(path_);
    if (native.size() != n)
        native.clear();
    for (int i = 0; i < n; ++i) {
        const OGRFieldDefn* fd = defn->GetFieldDefn(i);
        FieldDef d = OgrFields::DefOf(*fd, utf8_);
        if (!native.isEmpty()) {
            const MapInfoTabHeader::NativeField& nf = native[i];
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
            for (int i = 0; i < 200 && !f.atEnd(); ++i) {
                const QByteArray line = f.readLine().trimmed();
                const QByteArray lower = line.toLower();
                const bool keyword = std::any_of(keywords.begin(), keywords.end(),
                                                 [&](const QByteArray& k) { return lower.startsWith(k); });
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
        Rectangle b(-10000000.0, -10000000.0, 10000000.0, 10000000.0);
        if (layer_->GetExtent(&env, TRUE) == OGRERR_NONE && env.IsInit()) {
            const double mx = std::max(1.0, (env.MaxX - env.MinX) * 0.1);
            const double my = std::max(1.0, (env.MaxY - env.MinY) * 0.1);
            b = Rectangle(env.MinX - mx, env.MinY - my, env.MaxX + mx, env.MaxY + my);
        }
        coordSys_ = CoordSys::NonEarth(7, b);
        return;
    }
    if (kind_ == Kind::Tab)
        if (auto b =
                MapInfoTabHeader::ReadMapBounds(MapInfoTabHeader::Companion(path_, QStringLiteral("map"))))
            coordSys_.SetBounds(*b);
}

// ---------------------------------------------------------------------------------------------
// Reading

bool MapInfoTable::ReadRow(int key, Record& out) const
{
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

bool MapInfoTable::ReadPlain(int key, PlainObject& out) const
{
    if (!IsLive(key))
        return false;
    const Row& row = rows_[size_t(key - 1)];
    if (row.Whole || row.PartCount != 1 ||
        (row.Type != FeatureType::Region && row.Type != FeatureType::Polyline))
        return false;
    out.Type = row.Type;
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
    out.Bounds = row.Count > 0 ? cornerBounds(row) : Rectangle();
    return true;
}

const GeometryData* MapInfoTable::RowGeometry(int key) const
{
    if (!IsLive(key))
        return nullptr;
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
    if (row.Count == 0)
        return false; // a row without an object or a region or polyline without corners
    out = cornerBounds(row);
    return true;
}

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

QString MapInfoTable::describeFailure(const QString& action) const
{
    const QString why = QString::fromUtf8(CPLGetLastErrorMsg());
    QString text = QStringLiteral("%1 в таблице \"%2\" не удалось").arg(action, path_);
    if (!why.isEmpty())
        text += QStringLiteral(": ") + why;
    return text;
}

int MapInfoTable::writeRow(int key, const Record& r)
{
    checkWritable();
    writeBegins();
    try {
        return writeRowAs(key, r);
    } catch (...) {
        // Whatever the files hold now, the rows in memory are no longer known to match them.
        mirrors_ = false;
        throw;
    }
}

int MapInfoTable::writeRowAs(int key, const Record& r)
{
    // Before the row is made: it takes the field definitions of the handle.
    if (batch_ > 0 && !bulk_)
        stageIfDue();
    reopenIfDue(key == 0 ? HandleWrites::Added : HandleWrites::Changed);
    GeometryData g = r.Geometry;
    MapInfoGeometry::CloseRegionParts(g); // copies nothing when the parts are closed already

    QuietGdalErrors errors;
    // A row kept in memory until the batch ends: in a table of texts only, its values go there
    // without a GDAL record (see storedTexts).
    const bool textsKept = bulk_ && batch_ > 0 && textsOnly();
    std::unique_ptr<OGRFeature> f;
    if (!textsKept) {
        f.reset(OGRFeature::CreateFeature(layer_->GetLayerDefn()));
        fillValues(*f, r.Values, utf8_); // throws before anything is written
    }
    MapInfoSideStore::Entry entry;
    bool side = false;
    QString objectStyle;

    // GDAL's MapInfo writer does not reliably rewrite a row in place as an object of another kind
    // (a point turned into a text): rows after it may no longer be read from the files. Such a row
    // makes the table be written anew, at the end of the batch it belongs to, unless deleted rows
    // would be lost by that.
    if (key != 0 && !bulk_ && kind_ == Kind::Tab && size_t(key) <= rows_.size() &&
        rows_[size_t(key - 1)].StyleIndex >= 0 && rows_[size_t(key - 1)].Type != g.Type) {
        bool anyDeleted = false;
        for (size_t i = 0; i < rows_.size() && !anyDeleted; ++i)
            anyDeleted = rows_[i].StyleIndex < 0;
        if (!anyDeleted) {
            BeginBatch();
            bulk_ = true;
            int written = 0;
            try {
                written = writeRowAs(key, r);
            } catch (...) {
                EndBatch();
                throw;
            }
            EndBatch();
            return written;
        }
    }
    if (batch_ > 0 && !bulk_ && ++batchWrites_ >= std::max(256, batchStartRows_ / 8) && kind_ == Kind::Tab) {
        // Adding or rewriting rows in GDAL's MapInfo files costs far more per row than writing
        // the files anew: the rest of the batch's rows stay in memory and the whole table is
        // rewritten when it ends. A table holding deleted rows keeps them, so it is written row
        // by row as before.
        bool anyDeleted = false;
        for (size_t i = 0; i < rows_.size() && !anyDeleted; ++i)
            anyDeleted = rows_[i].StyleIndex < 0;
        if (anyDeleted)
            batchWrites_ = std::numeric_limits<int>::min();
        else
            bulk_ = true;
    }
    if (bulk_ && batch_ > 0) {
        // The rows are written all at once when the batch ends. Each is kept as the files will
        // give it back, as a row written through GDAL is (below), so that the table need not be
        // read again after the batch; where that cannot be told, as given, and the files are the
        // only truth afterwards.
        const std::vector<QByteArray> texts = f ? std::vector<QByteArray>() : storedTexts(r.Values);
        if (key == 0) {
            key = RowCount() + 1;
            rows_.emplace_back();
        }
        Row& row = rows_[size_t(key - 1)];
        const bool inSide = needsSideEntry(g);
        const bool text = g.Type == FeatureType::Text;
        // Rows one after another mostly share their styles: one of the last ones is taken again.
        const BulkStyle* known = nullptr;
        for (int i = 0; i < kBulkStyles && !known && !inSide && !text; ++i) {
            const BulkStyle& b = bulkStyles_[i];
            if (b.Index >= 0 && b.Index < styles_.size() && b.Type == g.Type && b.Given == r.ObjectStyle &&
                styles_[b.Index] == b.Stored)
                known = &b;
        }
        const bool sameStyle = known != nullptr;
        // The style text is that of the object as given (a text's caption and angle in it).
        const QString styleText = sameStyle ? QString() : styleStringFor(g, r.ObjectStyle);
        // Not a text: the files give a text back otherwise than they were given it, and it goes
        // to them as kept (see replaceFiles).
        if (mirrors_ && (text || (!inSide && !(grid_ && settleObject(g, *grid_, utf8_)))))
            mirrors_ = false;
        // The corners go to pages made ready many at a time: a fault per page costs more than
        // the copy itself.
        size_t corners = g.Type == FeatureType::Symbol ? 1 : 0;
        for (const PointList& part : g.Parts)
            corners += size_t(part.size());
        if (isPlain(g) && coords_.Size() + corners > coords_.Capacity())
            coords_.Reserve(std::max(coords_.Size() + corners, coords_.Capacity() * 2));
        storeGeometry(row, g);
        if (sameStyle) {
            row.StyleIndex = int(known->Index);
        } else {
            Style stored;
            if (inSide) {
                // The object is kept whole by the side file, its style read from its text.
                stored = Style::FromOgrStyleString(styleText, Style(), g.Type);
            } else if (mirrors_) {
                stored = styleText.isEmpty() ? Style() : readStyle(styleText, g.Type);
                settleStyle(stored, g);
            } else {
                stored = r.ObjectStyle;
            }
            row.StyleIndex = internStyle(stored, styleText);
            if (!inSide && !text) {
                bulkStyles_[bulkStyleNext_] = {r.ObjectStyle, stored, g.Type, row.StyleIndex};
                bulkStyleNext_ = (bulkStyleNext_ + 1) % kBulkStyles;
            }
        }
        if (f) {
            settleValues(*f, fields_);
            storeValues(size_t(key - 1), *f);
        } else {
            storeTexts(size_t(key - 1), texts);
        }
        pending_ = true;
        return key;
    } else {
        side = prepareObject(*f, g, r.ObjectStyle, utf8_, entry, &objectStyle);
        if (bulk_) {
            // The files are written anew and opened through another handle: the row is made
            // again for it.
            materialize();
            f = forHandle(*f);
        }
        const QString action =
            key == 0 ? QStringLiteral("Добавить запись") : QStringLiteral("Изменить запись");
        // What the row held, to put back when the side file cannot follow the row.
        const bool added = key == 0;
        Record previous;
        const bool hadPrevious = !added && ReadRow(key, previous);
        // The row as it was, made for the handle held now.
        const auto previousFeature = [&] {
            std::unique_ptr<OGRFeature> was(OGRFeature::CreateFeature(layer_->GetLayerDefn()));
            GeometryData old = previous.Geometry;
            MapInfoGeometry::CloseRegionParts(old);
            MapInfoSideStore::Entry unused;
            fillValues(*was, previous.Values, utf8_);
            prepareObject(*was, old, previous.ObjectStyle, utf8_, unused);
            was->SetFID(key);
            return was;
        };
        OGRErr err;
        if (key == 0) {
            handleWrites(HandleWrites::Added);
            err = layer_->CreateFeature(f.get());
            key = int(f->GetFID());
        } else {
            f->SetFID(key);
            // GDAL's MapInfo writer takes a row whose geometry and values are unchanged for an
            // unmodified one and drops its new style (a text's caption and angle included): a
            // row whose style text changes is deleted first and written anew.
            std::unique_ptr<OGRFeature> was;
            if (hadPrevious)
                was = previousFeature();
            const auto styleText = [](OGRFeature& F) { return QByteArray(F.GetStyleString()); };
            const bool restyled = was && styleText(*was) != styleText(*f);
            handleWrites(HandleWrites::Changed);
            if (restyled) {
                if (layer_->DeleteFeature(key) != OGRERR_NONE)
                    throw MapEngineError(describeFailure(action));
                // The row is written anew through a handle of its own (see reopenIfDue).
                reopenIfDue(HandleWrites::Changed);
                f = forHandle(*f);
                handleWrites(HandleWrites::Changed);
            }
            err = layer_->SetFeature(f.get());
            if (restyled && (err != OGRERR_NONE || errors.Failed())) {
                // The row must not stay deleted: the old object goes back.
                const QString failure = describeFailure(action);
                if (reopenForUndo()) {
                    const OGRErr undone = layer_->SetFeature(forHandle(*was).get());
                    Q_UNUSED(undone);
                    flush();
                }
                throw MapEngineError(failure);
            }
        }
        if (err != OGRERR_NONE || errors.Failed() || key < 1)
            throw MapEngineError(describeFailure(action));
        const MapInfoSideStore sideBefore = side_;
        try {
            if (side) {
                side_.Set(key, entry);
                saveSide();
            } else if (side_.Remove(key)) {
                saveSide();
            }
        } catch (const MapEngineError&) {
            // All or nothing: the row goes back to what it was (a new row is deleted), so the
            // table holds no object that is only half written.
            side_ = sideBefore;
            // A failure of the undo itself adds nothing the caller can act on: the side file's
            // failure is what it hears about.
            if (added) {
                if (reopenForUndo()) {
                    const OGRErr undone = layer_->DeleteFeature(key);
                    Q_UNUSED(undone);
                }
                if (size_t(key) > rows_.size())
                    rows_.resize(size_t(key));
                if (layer_)
                    flush();
            } else if (hadPrevious && reopenForUndo()) {
                // The side file on disk still holds the old entry (it is replaced whole or
                // not at all); only the row is put back.
                const OGRErr undone = layer_->SetFeature(previousFeature().get());
                Q_UNUSED(undone);
                flush();
            }
            throw;
        }
    }

    // The copy in memory is what a load of the files gives for the row: the object kept whole
    // by the side file, or the object as the row stores it; the style as read from its text; blank
    // values as the table keeps them.
    if (size_t(key) > rows_.size())
        rows_.resize(size_t(key));
    Row& row = rows_[size_t(key - 1)];
    if (side) {
        storeGeometry(row, g);
        row.StyleIndex =
            internStyle(Style::FromOgrStyleString(entry.StyleString, Style(), g.Type), entry.StyleString);
    } else {
        const QString& styleText = objectStyle;
        if (grid_ && settleObject(g, *grid_, utf8_)) {
            Style stored = styleText.isEmpty() ? Style() : readStyle(styleText, g.Type);
            settleStyle(stored, g);
            row.StyleIndex = internStyle(stored, styleText);
        } else {
            mirrors_ = false;
            row.StyleIndex = internStyle(r.ObjectStyle, styleText);
        }
        storeGeometry(row, g);
    }
    settleValues(*f, fields_);
    storeValues(size_t(key - 1), *f);
    flush();
    return key;
}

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
        while (at < text.size() && text[at] != QLatin1Char('"'))
            at += text[at] == QLatin1Char('\\') ? 2 : 1;
        const qsizetype look = at < text.size() ? text.indexOf(QLatin1String(",c:"), at) : -1;
        if (look < 0)
            return Style::FromOgrStyleString(text, Style(), type);
        key = QStringView(text).mid(look);
        parsed = QStringLiteral("LABEL(");
        parsed.append(key.mid(1));
    }
    QString cacheKey(1, QChar(char16_t(u'A' + int(type))));
    cacheKey.append(key);
    const auto it = readStyles_.constFind(cacheKey);
    if (it != readStyles_.constEnd())
        return it.value();
    const Style style = Style::FromOgrStyleString(parsed.isEmpty() ? text : parsed, Style(), type);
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

void MapInfoTable::DeleteRow(int key)
{
    checkWritable();
    checkLive(key, QStringLiteral("Удалить запись"));
    writeBegins();
    if (bulk_)
        materialize();
    if (batch_ > 0)
        stageIfDue();
    reopenIfDue(HandleWrites::Changed);
    QuietGdalErrors errors;
    handleWrites(HandleWrites::Changed);
    if (layer_->DeleteFeature(key) != OGRERR_NONE || errors.Failed()) {
        mirrors_ = false;
        throw MapEngineError(describeFailure(QStringLiteral("Удалить запись")));
    }
    if (side_.Remove(key))
        saveSide();
    rows_[size_t(key - 1)] = Row();
    for (Column& c : columns_)
        if (size_t(key - 1) < c.Null.size())
            c.Null[size_t(key - 1)] = true;
    flush();
}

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
    load();
}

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
    if (batch_++ == 0) {
        batchWrites_ = 0;
        batchStartRows_ = RowCount();
        stageWrites_ = 0;
        stageAt_ = 0;
    }
}

void MapInfoTable::ExpectWrites(int rows)
{
    // Counted as if written already; a batch that cannot write the table anew (deleted rows) goes
    // on in a copy of the files in memory.
    if (batch_ > 0 && !bulk_ && batchWrites_ >= 0)
        batchWrites_ = std::max(batchWrites_, rows - 1);
    if (batch_ > 0 && !bulk_)
        stageWrites_ = std::max(stageWrites_, rows - 1);
}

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
    filesWritten();
}

MapInfoTable::FileStamp MapInfoTable::stampOf(const QString& file)
{
    FileStamp stamp;
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) == 0) {
        stamp.Size = qint64(st.st_size);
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
    return kind_ == Kind::Tab && mirrors_ && !written_ && !pending_ && grid_ && stampFiles() == stamps_;
}

void MapInfoTable::touchMap() const
{
    // Views notice changes through the .map time stamp, attribute changes included.
    const QString map = MapInfoTabHeader::Companion(path_, QStringLiteral("map"));
    ::utime(QFile::encodeName(map).constData(), nullptr);
}

} // namespace engine
