#include "engine/storage/MapInfoTable.h"

#include "engine/support/Cp1251.h"
#include "engine/support/GdalDrivers.h"
#include "engine/support/QuietGdalErrors.h"

#include "engine/Feature.h"
#include "engine/Field.h"
#include "engine/MapEngineError.h"
#include "engine/storage/MapInfoGeometry.h"
#include "engine/storage/MapInfoTabHeader.h"
#include "engine/storage/OgrFields.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <type_traits>
#include <unistd.h>
#include <utime.h>

namespace engine {

namespace {

// Tables with the "Neutral" charset are read and written as CP1251 here (a table is faster
// than iconv for every value).
bool isAscii(const char* s)
{
    for (; *s != 0; ++s)
        if (static_cast<unsigned char>(*s) >= 0x80)
            return false;
    return true;
}

QString fromCp1251(const char* s, qsizetype n)
{
    return Cp1251Decode(s, n);
}

QString fromCp1251(const char* s)
{
    return s == nullptr ? QString() : Cp1251Decode(s, qsizetype(std::strlen(s)));
}

// OGR's raw points and ours have the same layout: corners are copied in one go.
static_assert(sizeof(Point) == sizeof(OGRRawPoint) && offsetof(Point, Y) == offsetof(OGRRawPoint, y));

OGRLinearRing* ringOfSpan(const Point* p, quint32 n)
{
    auto* ring = new OGRLinearRing;
    ring->setPoints(int(n), reinterpret_cast<const OGRRawPoint*>(p));
    return ring;
}

OGRLineString* lineOfSpan(const Point* p, quint32 n)
{
    auto* line = new OGRLineString;
    line->setPoints(int(n), reinterpret_cast<const OGRRawPoint*>(p));
    return line;
}

QByteArray encodeText(const QString& s, bool utf8)
{
    return utf8 ? s.toUtf8() : Cp1251Encode(s);
}

// Objects that a MapInfo row cannot hold as they are (see the header).
bool needsSideEntry(const GeometryData& g)
{
    switch (g.Type) {
    case FeatureType::MultiPoint:
    case FeatureType::Collection:
    case FeatureType::Mixed:
    case FeatureType::Unknown:
        return true;
    case FeatureType::Text:
        return !MapInfoGeometry::PositionSurvivesTable(g.TextPosition);
    case FeatureType::Polyline:
        if (g.Smooth || g.Parts.isEmpty())
            return true;
        for (const PointList& p : g.Parts)
            if (p.size() < 2)
                return true;
        return false;
    case FeatureType::Region:
        if (g.Parts.isEmpty())
            return true;
        for (const PointList& p : g.Parts)
            if (p.isEmpty())
                return true;
        return false;
    default:
        return false;
    }
}

// What the row holds in place of an object kept in the side file: something MapInfo can show.
GeometryData standInFor(const GeometryData& g)
{
    GeometryData s;
    switch (g.Type) {
    case FeatureType::MultiPoint:
        for (const PointList& p : g.Parts)
            if (!p.isEmpty()) {
                s.Type = FeatureType::Symbol;
                s.Anchor = p.first();
                break;
            }
        return s;
    case FeatureType::Collection:
        for (const GeometryData& m : g.Members) {
            GeometryData c = needsSideEntry(m) ? standInFor(m) : m;
            if (c.Type != FeatureType::Null)
                return c;
        }
        return s;
    case FeatureType::Text:
        return g;
    case FeatureType::Polyline:
        s.Type = FeatureType::Polyline;
        for (const PointList& p : g.Parts) {
            if (p.size() == 1)
                s.Parts.append(PointList{p.first(), p.first()});
            else if (p.size() >= 2)
                s.Parts.append(p);
        }
        if (s.Parts.isEmpty())
            s.Type = FeatureType::Null;
        return s;
    case FeatureType::Region:
        s.Type = FeatureType::Region;
        for (const PointList& p : g.Parts)
            if (!p.isEmpty())
                s.Parts.append(p);
        if (s.Parts.isEmpty())
            s.Type = FeatureType::Null;
        return s;
    default:
        return s;
    }
}

QString styleStringFor(const GeometryData& g, const Style& style)
{
    if (g.Type == FeatureType::Null)
        return {};
    return style.ToOgrStyleString(g);
}

QByteArray encodeText(const QString& s, bool utf8);

// Puts an object and its style on a feature: the object itself, or its stand-in with the
// side entry that keeps it whole (then true).
bool prepareObject(OGRFeature& f, const GeometryData& g, const Style& style, bool utf8,
                   MapInfoSideStore::Entry& entry)
{
    const bool side = needsSideEntry(g);
    const GeometryData standIn = side ? standInFor(g) : g;
    const QString rowStyle = styleStringFor(standIn, style);
    if (std::unique_ptr<OGRGeometry> geometry = MapInfoGeometry::ToOgr(standIn)) {
        f.SetGeometryDirectly(geometry.release());
        if (!rowStyle.isEmpty())
            f.SetStyleString(encodeText(rowStyle, utf8).constData());
    }
    if (side) {
        entry.Fingerprint = MapInfoSideStore::EncodeGeometry(standIn);
        entry.Geometry = g;
        entry.StyleString = styleStringFor(g, style);
    }
    return side;
}

// Whether a row still holds the stand-in written with a side entry (coordinates within the
// table's grid step: the row went through MapInfo's integer coordinates).
bool matchesStandIn(const GeometryData& row, const GeometryData& standIn, double tolerance)
{
    auto near = [tolerance](const Point& a, const Point& b) {
        return std::abs(a.X - b.X) <= tolerance && std::abs(a.Y - b.Y) <= tolerance;
    };
    if (row.Type != standIn.Type || row.Parts.size() != standIn.Parts.size() ||
        row.Members.size() != standIn.Members.size())
        return false;
    if ((row.Type == FeatureType::Symbol || row.Type == FeatureType::Text) &&
        !near(row.Anchor, standIn.Anchor))
        return false;
    if (row.Type == FeatureType::Text && row.Caption != standIn.Caption)
        return false;
    for (qsizetype i = 0; i < row.Parts.size(); ++i) {
        if (row.Parts[i].size() != standIn.Parts[i].size())
            return false;
        for (qsizetype k = 0; k < row.Parts[i].size(); ++k)
            if (!near(row.Parts[i][k], standIn.Parts[i][k]))
                return false;
    }
    for (qsizetype i = 0; i < row.Members.size(); ++i)
        if (!matchesStandIn(row.Members[i], standIn.Members[i], tolerance))
            return false;
    return true;
}

QString tempTablePath(const QString& nearPath)
{
    const QDir dir = QFileInfo(nearPath).absoluteDir();
    for (;;) {
        const QString name =
            QStringLiteral("~vm%1.tab").arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
        if (!QFile::exists(dir.filePath(name)))
            return dir.filePath(name);
    }
}

const QStringList& tableExtensions()
{
    static const QStringList ext = {QStringLiteral("tab"), QStringLiteral("dat"), QStringLiteral("map"),
                                    QStringLiteral("id"), QStringLiteral("ind")};
    return ext;
}

void removeTableFiles(const QString& tabPath)
{
    for (const QString& ext : tableExtensions()) {
        const QString f = MapInfoTabHeader::Companion(tabPath, ext);
        if (QFile::exists(f))
            QFile::remove(f);
    }
    QFile::remove(MapInfoSideStore::PathFor(tabPath));
}

// Builds a .tab set at `path` (which must not exist) through GDAL in its fast write mode;
// `fill` writes the rows (none when empty). The field types GDAL cannot create are patched in
// afterwards.
void createTable(const QString& path, const QList<FieldDef>& fields, const CoordSys& coordSys,
                 const std::function<void(OGRLayer*)>& fill = {})
{
    QuietGdalErrors errors;
    const QString fail = QStringLiteral("Не удается создать таблицу \"%1\"").arg(path);
    GDALDriver* driver = GdalDriver("MapInfo File");
    if (driver == nullptr)
        throw MapEngineError(fail + QStringLiteral(": нет драйвера MapInfo"));
    std::unique_ptr<OGRSpatialReference> srs = coordSys.ToSpatialReference();
    const Rectangle b = coordSys.Bounds();

    CPLStringList dso;
    dso.SetNameValue("FORMAT", "TAB");
    dso.SetNameValue("ENCODING", "CP1251");
    GDALDataset* ds = driver->Create(path.toUtf8().constData(), 0, 0, 0, GDT_Unknown, dso.List());
    if (ds == nullptr)
        throw MapEngineError(fail + QStringLiteral(": ") + errors.Message());
    CPLStringList lco;
    lco.SetNameValue("BOUNDS", QStringLiteral("%1,%2,%3,%4")
                                   .arg(b.XMin, 0, 'g', 17)
                                   .arg(b.YMin, 0, 'g', 17)
                                   .arg(b.XMax, 0, 'g', 17)
                                   .arg(b.YMax, 0, 'g', 17)
                                   .toUtf8()
                                   .constData());
    lco.SetNameValue("ENCODING", "CP1251");
    OGRLayer* layer = ds->CreateLayer(QFileInfo(path).completeBaseName().toUtf8().constData(), srs.get(),
                                      wkbUnknown, lco.List());
    bool ok = layer != nullptr;
    for (qsizetype i = 0; ok && i < fields.size(); ++i) {
        const FieldDef& f = fields[i];
        const QByteArray name = f.Name.toUtf8();
        OGRFieldDefn d(name.constData(), OFTString);
        switch (f.Type) {
        case FieldType::String:
            d.SetWidth(std::clamp(f.Width > 0 ? f.Width : 254, 1, 254));
            break;
        case FieldType::Numeric: {
            const int w = std::clamp(f.Width > 0 ? f.Width : 20, 2, 20);
            d.SetType(OFTReal);
            d.SetWidth(w);
            d.SetPrecision(std::clamp(f.Decimals, 0, std::min(16, w - 2)));
            break;
        }
        case FieldType::Date:
            d.SetType(OFTDate);
            break;
        case FieldType::Integer:
        case FieldType::SmallInt: // patched to SmallInt below
            d.SetType(OFTInteger);
            break;
        case FieldType::Float:
            d.SetType(OFTReal);
            break;
        case FieldType::Logical: // created as Char (1), patched to Logical below
            d.SetWidth(1);
            break;
        }
        ok = layer->CreateField(&d) == OGRERR_NONE;
    }
    if (ok && fill) {
        try {
            fill(layer);
        } catch (...) {
            GDALClose(ds);
            removeTableFiles(path);
            throw;
        }
    }
    GDALClose(ds);
    if (!ok || errors.Failed()) {
        const QString why = errors.Message();
        removeTableFiles(path);
        throw MapEngineError(why.isEmpty() ? fail : fail + QStringLiteral(": ") + why);
    }
    try {
        MapInfoTabHeader::PatchNewTable(path, fields);
    } catch (...) {
        removeTableFiles(path);
        throw;
    }
}

// Moves the files of the table at `from` over those of the table at `to` (each rename replaces
// its target at once); companions of `to` that `from` lacks are removed.
void moveTableFiles(const QString& from, const QString& to)
{
    QStringList exts = tableExtensions();
    exts << QStringLiteral("vmg");
    for (const QString& ext : exts) {
        const QString src =
            ext == u"vmg" ? MapInfoSideStore::PathFor(from) : MapInfoTabHeader::Companion(from, ext);
        const QString dst =
            ext == u"vmg" ? MapInfoSideStore::PathFor(to) : MapInfoTabHeader::Companion(to, ext);
        if (QFile::exists(src)) {
            std::error_code ec;
            std::filesystem::rename(std::filesystem::path(src.toStdString()),
                                    std::filesystem::path(dst.toStdString()), ec);
            if (ec)
                throw MapEngineError(QStringLiteral("Не удается записать файл \"%1\"").arg(dst));
        } else if (QFile::exists(dst)) {
            QFile::remove(dst);
        }
    }
}

// The style GDAL's MapInfo writer gives a region, polyline or symbol written without one, as
// read back (found once by writing a one-row table in memory). Rows in that style need no style
// text: the file is the same, and the writer is spared parsing a style text for every row.
std::optional<Style> writerDefaultStyle(FeatureType type)
{
    static std::mutex lock;
    static std::map<int, std::optional<Style>> known;
    std::lock_guard<std::mutex> guard(lock);
    if (auto it = known.find(int(type)); it != known.end())
        return it->second;
    std::optional<Style> found;
    std::unique_ptr<OGRGeometry> g;
    if (type == FeatureType::Region) {
        auto ring = new OGRLinearRing;
        ring->addPoint(0, 0);
        ring->addPoint(1, 0);
        ring->addPoint(1, 1);
        ring->addPoint(0, 0);
        auto poly = std::make_unique<OGRPolygon>();
        poly->addRingDirectly(ring);
        g = std::move(poly);
    } else if (type == FeatureType::Polyline) {
        auto line = std::make_unique<OGRLineString>();
        line->addPoint(0, 0);
        line->addPoint(1, 1);
        g = std::move(line);
    } else if (type == FeatureType::Symbol) {
        g = std::make_unique<OGRPoint>(0, 0);
    }
    if (g) {
        RegisterGdalDrivers();
        QuietGdalErrors quiet;
        static std::atomic<int> serial{0};
        const std::string path = "/vsimem/vm_style_probe_" + std::to_string(++serial) + ".tab";
        if (GDALDriver* driver = GdalDriver("MapInfo File")) {
            if (GDALDataset* ds = driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr)) {
                CPLStringList lco;
                lco.SetNameValue("BOUNDS", "-10,-10,10,10");
                if (OGRLayer* layer = ds->CreateLayer("probe", nullptr, wkbUnknown, lco.List())) {
                    OGRFieldDefn d("n", OFTInteger);
                    layer->CreateField(&d);
                    OGRFeature f(layer->GetLayerDefn());
                    f.SetGeometry(g.get());
                    if (layer->CreateFeature(&f) != OGRERR_NONE)
                        CPLErrorReset(); // no probe row: every style is written out
                }
                GDALClose(ds);
            }
            if (GDALDataset* ds = GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY)) {
                if (ds->GetLayerCount() > 0) {
                    OGRLayer* layer = ds->GetLayer(0);
                    layer->ResetReading();
                    if (OGRFeature* f = layer->GetNextFeature()) {
                        const char* text = f->GetStyleString();
                        if (text != nullptr && *text != 0)
                            found = Style::FromOgrStyleString(QString::fromUtf8(text), Style(), type);
                        OGRFeature::DestroyFeature(f);
                    }
                }
                GDALClose(ds);
            }
            driver->Delete(path.c_str());
        }
    }
    known.emplace(int(type), found);
    return found;
}

bool isValidName(const QString& n)
{
    return !n.trimmed().isEmpty();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Opening and loading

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
    if (!fi.exists())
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
    const QString tmp = tempTablePath(fi.absoluteFilePath());
    createTable(tmp, columns, coordSys);
    try {
        // The old table goes only now that the new one exists.
        const QString target = fi.absoluteFilePath();
        QFile::remove(MapInfoSideStore::PathFor(target));
        moveTableFiles(tmp, target);
    } catch (...) {
        removeTableFiles(tmp);
        throw;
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
}

void MapInfoTable::openDataset()
{
    if (ds_ != nullptr)
        return;
    RegisterGdalDrivers();
    QuietGdalErrors errors;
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
    const unsigned flags = GDAL_OF_VECTOR | (readOnly_ ? GDAL_OF_READONLY : GDAL_OF_UPDATE);
    ds_ = GDALDataset::Open(path_.toUtf8().constData(), flags,
                            kind_ == Kind::Shape ? shapeDrivers : mapinfoDrivers, options.List(), nullptr);
    if (ds_ == nullptr || ds_->GetLayerCount() < 1) {
        const QString why = errors.Message();
        closeDataset();
        throw MapEngineError(QStringLiteral("Не удается открыть таблицу \"%1\"").arg(path_) +
                             (why.isEmpty() ? QString() : QStringLiteral(": ") + why));
    }
    layer_ = ds_->GetLayer(0);
    utf8_ = layer_->TestCapability(OLCStringsAsUTF8);
}

void MapInfoTable::closeDataset()
{
    if (ds_ != nullptr) {
        QuietGdalErrors quiet;
        GDALClose(ds_);
    }
    ds_ = nullptr;
    layer_ = nullptr;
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

void MapInfoTable::loadCoordSys()
{
    if (forcedCoordSys_) {
        coordSys_ = *forcedCoordSys_;
        return;
    }
    if (kind_ == Kind::Mif) {
        // The clause as written in the header, bounds included.
        QFile f(path_);
        if (f.open(QIODevice::ReadOnly)) {
            for (int i = 0; i < 200 && !f.atEnd(); ++i) {
                const QByteArray line = f.readLine().trimmed();
                if (line.toLower().startsWith("coordsys")) {
                    try {
                        coordSys_ = CoordSys::FromClause(QString::fromLatin1(line));
                        return;
                    } catch (const MapEngineError&) {
                        break;
                    }
                }
                if (line.toLower().startsWith("data"))
                    break;
            }
        }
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
// The compact row store

namespace {
constexpr int kLengthBits = 24;
constexpr quint64 kMaxLength = (quint64(1) << kLengthBits) - 1;
} // namespace

void MapInfoTable::storeValues(size_t row, const OGRFeature& f)
{
    for (int i = 0; i < int(columns_.size()); ++i) {
        Column& c = columns_[size_t(i)];
        if (c.Data.size() <= row) {
            c.Data.resize(row + 1, 0);
            c.Null.resize(row + 1, true);
        }
        quint64 v = 0;
        bool null = !f.IsFieldSetAndNotNull(i);
        if (!null) {
            switch (fields_[i].Type) {
            case FieldType::String: {
                const char* text = f.GetFieldAsString(i);
                const quint64 n = std::min<quint64>(std::strlen(text), kMaxLength);
                v = quint64(c.Pool.size()) << kLengthBits | n;
                c.Pool.insert(c.Pool.end(), text, text + n);
                break;
            }
            case FieldType::Integer:
            case FieldType::SmallInt:
                v = quint64(qint64(f.GetFieldAsInteger(i)));
                break;
            case FieldType::Numeric:
            case FieldType::Float: {
                const double d = f.GetFieldAsDouble(i);
                std::memcpy(&v, &d, sizeof d);
                break;
            }
            case FieldType::Date: {
                int y = 0, m = 0, d = 0, hh = 0, mm = 0, tz = 0;
                float ss = 0;
                const QDate date =
                    f.GetFieldAsDateTime(i, &y, &m, &d, &hh, &mm, &ss, &tz) ? QDate(y, m, d) : QDate();
                null = !date.isValid();
                v = null ? 0 : quint64(date.toJulianDay());
                break;
            }
            case FieldType::Logical:
                if (f.GetFieldDefnRef(i)->GetType() == OFTString) {
                    const char ch = f.GetFieldAsString(i)[0];
                    v = ch == 'T' || ch == 't' || ch == 'Y' || ch == 'y' || ch == '1';
                } else {
                    v = f.GetFieldAsInteger(i) != 0;
                }
                break;
            }
        }
        c.Data[row] = v;
        c.Null[row] = null;
    }
}

QVariant MapInfoTable::valueAt(size_t row, int i) const
{
    const Column& c = columns_[size_t(i)];
    if (row >= c.Data.size() || c.Null[row])
        return {};
    const quint64 v = c.Data[row];
    switch (fields_[i].Type) {
    case FieldType::String: {
        const qsizetype n = qsizetype(v & kMaxLength);
        const char* text = n == 0 ? "" : c.Pool.data() + (v >> kLengthBits);
        return utf8_ ? QString::fromUtf8(text, n) : fromCp1251(text, n);
    }
    case FieldType::Integer:
    case FieldType::SmallInt:
        return int(qint64(v));
    case FieldType::Numeric:
    case FieldType::Float: {
        double d = 0;
        std::memcpy(&d, &v, sizeof d);
        return d;
    }
    case FieldType::Date:
        return QDate::fromJulianDay(qint64(v));
    case FieldType::Logical:
        return v != 0;
    }
    return {};
}

QList<QVariant> MapInfoTable::valuesOf(size_t row) const
{
    QList<QVariant> out;
    out.reserve(fields_.size());
    for (int i = 0; i < int(fields_.size()); ++i)
        out.append(valueAt(row, i));
    return out;
}

MapInfoTable::PointPool& MapInfoTable::PointPool::operator=(PointPool&& o) noexcept
{
    if (this != &o) {
        Clear();
        data_ = o.data_;
        size_ = o.size_;
        capacity_ = o.capacity_;
        o.data_ = nullptr;
        o.size_ = o.capacity_ = 0;
    }
    return *this;
}

MapInfoTable::PointPool::~PointPool()
{
    Clear();
}

void MapInfoTable::PointPool::Clear()
{
    large::Free(data_, capacity_ * sizeof(Point), alignof(Point));
    data_ = nullptr;
    size_ = capacity_ = 0;
}

void MapInfoTable::PointPool::grow(size_t want)
{
    static_assert(std::is_trivially_copyable_v<Point>);
    Point* p = static_cast<Point*>(large::Allocate(want * sizeof(Point), alignof(Point)));
    if (size_ != 0)
        std::memcpy(static_cast<void*>(p), data_, size_ * sizeof(Point));
    large::Free(data_, capacity_ * sizeof(Point), alignof(Point));
    data_ = p;
    capacity_ = want;
}

void MapInfoTable::PointPool::Reserve(size_t n)
{
    if (n > capacity_)
        grow(n);
}

Point* MapInfoTable::PointPool::Append(size_t n)
{
    if (size_ + n > capacity_)
        grow(std::max<size_t>({size_ + n, capacity_ * 2, 4096}));
    Point* at = data_ + size_;
    size_ += n;
    return at;
}

namespace {
// A row can hold the object as a flat list of corners (else it is kept whole).
bool isPlain(const GeometryData& g)
{
    if (!g.Members.isEmpty() || !g.Caption.isNull() || g.TextHeight != 0.0 || g.TextAngle != 0.0 ||
        g.TextPosition != 0 || g.Smooth)
        return false;
    switch (g.Type) {
    case FeatureType::Region:
    case FeatureType::Polyline:
        return g.Anchor == Point();
    case FeatureType::Symbol:
        return g.Parts.isEmpty();
    case FeatureType::Null:
        return g.Parts.isEmpty() && g.Anchor == Point();
    default:
        return false;
    }
}
} // namespace

void MapInfoTable::storeGeometry(Row& row, const GeometryData& g)
{
    row.Type = g.Type;
    row.Whole = false;
    row.Offset = qint64(coords_.Size());
    row.Count = 0;
    row.PartCount = 0;
    row.Index = -1;
    if (!isPlain(g)) {
        row.Whole = true;
        row.Index = int(whole_.size());
        whole_.push_back(g);
        return;
    }
    if (g.Type == FeatureType::Symbol) {
        *growCoords(1) = g.Anchor;
        row.Count = 1;
        measure(row);
        return;
    }
    row.PartCount = int(g.Parts.size());
    if (row.PartCount > 1)
        row.Index = int(partSizes_.size());
    for (const PointList& part : g.Parts) {
        if (!part.isEmpty())
            std::memcpy(static_cast<void*>(growCoords(size_t(part.size()))), part.constData(),
                        size_t(part.size()) * sizeof(Point));
        row.Count += quint32(part.size());
        if (row.PartCount > 1)
            partSizes_.push_back(quint32(part.size()));
    }
    measure(row);
}

// The usual objects straight from GDAL into the flat array; false for the others.
bool MapInfoTable::storeOgr(Row& row, const OGRGeometry* geometry, const char* style)
{
    row.Whole = false;
    row.Offset = qint64(coords_.Size());
    row.Count = 0;
    row.PartCount = 0;
    row.Index = -1;
    if (geometry == nullptr) {
        row.Type = FeatureType::Null;
        return true;
    }
    std::vector<quint32> sizes;
    auto addCurve = [&](const OGRSimpleCurve& curve, bool close) {
        const int n = curve.getNumPoints();
        Point* p = growCoords(size_t(n));
        if (n > 0) {
            curve.getPoints(&p[0].X, sizeof(Point), &p[0].Y, sizeof(Point));
            if (close && !(p[0] == p[n - 1])) {
                const Point first = p[0];
                *growCoords(1) = first;
                sizes.push_back(quint32(n + 1));
                return;
            }
        }
        sizes.push_back(quint32(n));
    };
    auto addPolygon = [&](const OGRPolygon& polygon) {
        if (const OGRLinearRing* ring = polygon.getExteriorRing())
            addCurve(*ring, true);
        for (int i = 0; i < polygon.getNumInteriorRings(); ++i)
            addCurve(*polygon.getInteriorRing(i), true);
    };
    switch (wkbFlatten(geometry->getGeometryType())) {
    case wkbPoint:
        if (style != nullptr && std::strstr(style, "LABEL(") != nullptr)
            return false; // a text
        row.Type = FeatureType::Symbol;
        *growCoords(1) = Point(geometry->toPoint()->getX(), geometry->toPoint()->getY());
        row.Count = 1;
        measure(row);
        return true;
    case wkbLineString:
    case wkbLinearRing:
        row.Type = FeatureType::Polyline;
        addCurve(*geometry->toLineString(), false);
        break;
    case wkbMultiLineString:
        row.Type = FeatureType::Polyline;
        for (const OGRLineString* ls : *geometry->toMultiLineString())
            addCurve(*ls, false);
        break;
    case wkbPolygon:
        row.Type = FeatureType::Region;
        addPolygon(*geometry->toPolygon());
        break;
    case wkbMultiPolygon:
        row.Type = FeatureType::Region;
        for (const OGRPolygon* poly : *geometry->toMultiPolygon())
            addPolygon(*poly);
        break;
    default:
        return false;
    }
    row.PartCount = int(sizes.size());
    for (quint32 n : sizes)
        row.Count += n;
    if (row.PartCount > 1) {
        row.Index = int(partSizes_.size());
        partSizes_.insert(partSizes_.end(), sizes.begin(), sizes.end());
    }
    measure(row);
    return true;
}

std::unique_ptr<OGRGeometry> MapInfoTable::flatToOgr(const Row& row) const
{
    // nullptr for objects that need their side entry (see needsSideEntry) or have no geometry.
    const Point* p = coords_.Data() + row.Offset;
    if (row.Type == FeatureType::Symbol)
        return row.Count > 0 ? std::make_unique<OGRPoint>(p->X, p->Y) : nullptr;
    if (row.Type != FeatureType::Region && row.Type != FeatureType::Polyline)
        return nullptr;
    const quint32 least = row.Type == FeatureType::Region ? 1 : 2;
    auto sizeOf = [&](int i) { return row.PartCount == 1 ? row.Count : partSizes_[size_t(row.Index + i)]; };
    if (row.PartCount == 0)
        return nullptr;
    for (int i = 0; i < row.PartCount; ++i)
        if (sizeOf(i) < least)
            return nullptr;
    if (row.PartCount == 1) {
        if (row.Type == FeatureType::Polyline)
            return std::unique_ptr<OGRGeometry>(lineOfSpan(p, row.Count));
        auto poly = std::make_unique<OGRPolygon>();
        poly->addRingDirectly(ringOfSpan(p, row.Count));
        return poly;
    }
    if (row.Type == FeatureType::Polyline) {
        auto multi = std::make_unique<OGRMultiLineString>();
        for (int i = 0; i < row.PartCount; ++i) {
            multi->addGeometryDirectly(lineOfSpan(p, sizeOf(i)));
            p += sizeOf(i);
        }
        return multi;
    }
    auto multi = std::make_unique<OGRMultiPolygon>();
    for (int i = 0; i < row.PartCount; ++i) {
        auto* poly = new OGRPolygon;
        poly->addRingDirectly(ringOfSpan(p, sizeOf(i)));
        multi->addGeometryDirectly(poly);
        p += sizeOf(i);
    }
    return multi;
}

void MapInfoTable::measure(Row& row) const
{
    if (row.Whole || row.Count == 0)
        return;
    const Point* p = coords_.Data() + row.Offset;
    double x0 = p[0].X, y0 = p[0].Y, x1 = x0, y1 = y0;
    for (quint32 i = 1; i < row.Count; ++i) {
        x0 = std::min(x0, p[i].X);
        x1 = std::max(x1, p[i].X);
        y0 = std::min(y0, p[i].Y);
        y1 = std::max(y1, p[i].Y);
    }
    row.X0 = x0;
    row.Y0 = y0;
    row.X1 = x1;
    row.Y1 = y1;
}

GeometryData MapInfoTable::geometryOf(const Row& row) const
{
    if (row.Whole)
        return whole_[size_t(row.Index)];
    GeometryData g;
    g.Type = row.Type;
    const Point* p = coords_.Data() + row.Offset;
    if (row.Type == FeatureType::Symbol) {
        if (row.Count > 0)
            g.Anchor = *p;
        return g;
    }
    if (row.PartCount == 1) {
        g.Parts.append(PointList(p, p + row.Count));
    } else if (row.PartCount > 1) {
        g.Parts.reserve(row.PartCount);
        for (int i = 0; i < row.PartCount; ++i) {
            const quint32 n = partSizes_[size_t(row.Index + i)];
            g.Parts.append(PointList(p, p + n));
            p += n;
        }
    }
    return g;
}

MapInfoTable::Content MapInfoTable::takeContent()
{
    Content c;
    c.Rows = std::move(rows_);
    c.Coords = std::move(coords_);
    c.PartSizes = std::move(partSizes_);
    c.Whole = std::move(whole_);
    c.Columns = std::move(columns_);
    c.Styles = std::move(styles_);
    c.StyleIndex = std::move(styleIndex_);
    rows_.clear();
    coords_.Clear();
    partSizes_.clear();
    whole_.clear();
    columns_.clear();
    styles_.clear();
    styleIndex_.clear();
    return c;
}

void MapInfoTable::putContent(Content&& c)
{
    rows_ = std::move(c.Rows);
    coords_ = std::move(c.Coords);
    partSizes_ = std::move(c.PartSizes);
    whole_ = std::move(c.Whole);
    columns_ = std::move(c.Columns);
    styles_ = std::move(c.Styles);
    styleIndex_ = std::move(c.StyleIndex);
}

int MapInfoTable::internStyle(const QByteArray& ogrStyle, FeatureType type)
{
    QByteArray key;
    key.reserve(ogrStyle.size() + 1);
    key.append(char('A' + int(type)));
    key.append(ogrStyle);
    auto it = styleIndex_.constFind(key);
    if (it != styleIndex_.constEnd())
        return it.value();
    styles_.append(Style::FromOgrStyleString(QString::fromUtf8(ogrStyle), Style(), type));
    const int index = int(styles_.size() - 1);
    styleIndex_.insert(key, index);
    return index;
}

int MapInfoTable::internStyle(const Style& style, const QString& ogrStyle)
{
    // Styles written by the program: shared with an equal one already known, else added.
    if (!styles_.isEmpty() && styles_.last() == style)
        return int(styles_.size() - 1);
    QByteArray key = "W" + ogrStyle.toUtf8();
    auto it = styleIndex_.constFind(key);
    if (it != styleIndex_.constEnd() && styles_[it.value()] == style)
        return it.value();
    styles_.append(style);
    const int index = int(styles_.size() - 1);
    styleIndex_.insert(key, index);
    return index;
}

namespace {
// Hands the features GDAL reads on the loading thread over to a helper thread that turns them
// into rows, in batches and in reading order; the helper hands each batch back for the loading
// thread to free (GDAL allocated it there). Decoding a feature in GDAL and storing it as a row
// take about as long each, so the two halves run side by side.
class FeaturePipe {
public:
    using Batch = std::vector<OGRFeature*>;
    static constexpr size_t BatchSize = 1024;
    static constexpr size_t MaxQueued = 4; // batches waiting for the helper

    ~FeaturePipe()
    {
        for (const Batch& b : queued_)
            destroy(b);
        for (const Batch& b : processed_)
            destroy(b);
    }

    // Loading thread: a full batch to process; false once the helper has given up.
    bool Push(Batch&& batch)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        room_.wait(lock, [&] { return queued_.size() < MaxQueued || stopped_; });
        if (stopped_) {
            destroy(batch);
            return false;
        }
        queued_.push_back(std::move(batch));
        ready_.notify_one();
        return true;
    }
    // Loading thread: no more batches (also when it stops early).
    void Finish()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
        ready_.notify_one();
    }
    // Loading thread: frees the batches the helper is done with.
    void FreeProcessed()
    {
        std::deque<Batch> done;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done.swap(processed_);
        }
        for (const Batch& b : done)
            destroy(b);
    }

    // Helper thread: the next batch, or false when the loading thread has finished.
    bool Pop(Batch& batch)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [&] { return !queued_.empty() || finished_; });
        if (queued_.empty())
            return false;
        batch = std::move(queued_.front());
        queued_.pop_front();
        room_.notify_one();
        return true;
    }
    void Done(Batch&& batch)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        processed_.push_back(std::move(batch));
    }
    // Helper thread: gives up (after a failure); what is queued is freed by the destructor.
    void Stop()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
        room_.notify_all();
    }

private:
    static void destroy(const Batch& b)
    {
        for (OGRFeature* f : b)
            OGRFeature::DestroyFeature(f);
    }

    std::mutex mutex_;
    std::condition_variable ready_, room_;
    std::deque<Batch> queued_, processed_;
    bool finished_ = false, stopped_ = false;
};
} // namespace

void MapInfoTable::load()
{
    QuietGdalErrors errors;
    takeContent(); // dropped
    side_.Clear();
    loadFields();
    columns_.resize(size_t(fields_.size()));
    loadCoordSys();

    qint64 recordCount = -1;
    if (kind_ == Kind::Tab) {
        side_.Load(MapInfoSideStore::PathFor(path_));
        recordCount =
            MapInfoTabHeader::ReadDatRecordCount(MapInfoTabHeader::Companion(path_, QStringLiteral("dat")));
    }
    const GIntBig known = layer_->GetFeatureCount(FALSE);
    const size_t expectedRows = size_t(std::clamp<qint64>(std::max<qint64>(recordCount, known), 0, 1 << 24));
    rows_.reserve(expectedRows);
    for (Column& c : columns_) {
        c.Data.reserve(expectedRows);
        c.Null.reserve(expectedRows);
    }

    const qint64 keyLimit = std::max<qint64>(recordCount, known) + 1;
    // Two steps of the table's integer grid.
    const Rectangle grid = coordSys_.Bounds();
    const double tolerance = 2.0 * std::max(grid.Width(), grid.Height()) / 2e9 + 1e-9;
    int lastStyle = -1;
    FeatureType lastType = FeatureType::Null;
    std::string lastText;
    auto store = [&](OGRFeature& f) {
        const qint64 key = kind_ == Kind::Shape ? f.GetFID() + 1 : f.GetFID();
        if (size_t(key) == rows_.size() + 1)
            rows_.emplace_back();
        else if (size_t(key) > rows_.size())
            rows_.resize(size_t(key));
        Row& row = rows_[size_t(key - 1)];
        if (rows_.size() == 64 && expectedRows > 128)
            coords_.Reserve(size_t(double(coords_.Size()) / 63.0 * double(expectedRows) * 1.02));
        const char* style = f.GetStyleString();
        QByteArray recoded;
        if (!utf8_ && style != nullptr && !isAscii(style)) {
            recoded = fromCp1251(style).toUtf8();
            style = recoded.constData();
        }
        const OGRGeometry* geometry = f.GetGeometryRef();
        const MapInfoSideStore::Entry* side = side_.IsEmpty() ? nullptr : side_.Find(int(key));
        GeometryData standIn;
        if (side != nullptr && MapInfoSideStore::DecodeGeometry(side->Fingerprint, standIn) &&
            matchesStandIn(MapInfoGeometry::FromOgr(geometry, style), standIn, tolerance)) {
            storeGeometry(row, side->Geometry);
            row.StyleIndex = internStyle(side->StyleString.toUtf8(), side->Geometry.Type);
        } else {
            if (!storeOgr(row, geometry, style))
                storeGeometry(row, MapInfoGeometry::FromOgr(geometry, style));
            // Neighbouring rows mostly share their style: compare with the last one first.
            const char* text = style != nullptr ? style : "";
            if (lastStyle >= 0 && lastType == row.Type && lastText == text) {
                row.StyleIndex = lastStyle;
            } else {
                row.StyleIndex = internStyle(QByteArray(text), row.Type);
                lastStyle = row.StyleIndex;
                lastType = row.Type;
                lastText = text;
            }
        }
        storeValues(size_t(key - 1), f);
    };

    // The helper stores the rows; this thread reads. A failure on either side stops both, and
    // the helper is always joined before the rows are looked at or the call returns.
    FeaturePipe pipe;
    std::exception_ptr helperFailure;
    QString helperGdalFailure;
    std::thread helper([&] {
        try {
            QuietGdalErrors helperErrors;
            FeaturePipe::Batch batch;
            while (pipe.Pop(batch)) {
                for (OGRFeature* f : batch)
                    store(*f);
                pipe.Done(std::move(batch));
                batch = {};
                if (helperErrors.Failed()) {
                    helperGdalFailure = helperErrors.Message();
                    break;
                }
            }
        } catch (...) {
            helperFailure = std::current_exception();
        }
        pipe.Stop();
    });
    struct Join {
        FeaturePipe& Pipe;
        std::thread& Helper;
        ~Join()
        {
            if (Helper.joinable()) {
                Pipe.Finish();
                Helper.join();
            }
        }
    } join{pipe, helper};

    layer_->ResetReading();
    FeaturePipe::Batch batch;
    batch.reserve(FeaturePipe::BatchSize);
    try {
        bool helperStopped = false;
        while (OGRFeature* raw = layer_->GetNextFeature()) {
            const qint64 key = kind_ == Kind::Shape ? raw->GetFID() + 1 : raw->GetFID();
            batch.push_back(raw);
            if (key < 1 || (keyLimit > 1 && key > keyLimit + 1024) || key > (1 << 28))
                throw MapEngineError(QStringLiteral("Таблица \"%1\" повреждена: неверный номер записи %2")
                                         .arg(path_)
                                         .arg(key));
            if (batch.size() == FeaturePipe::BatchSize) {
                pipe.FreeProcessed();
                helperStopped = !pipe.Push(std::move(batch));
                batch = {};
                if (helperStopped)
                    break;
                batch.reserve(FeaturePipe::BatchSize);
            }
        }
        if (!batch.empty() && !helperStopped)
            pipe.Push(std::move(batch));
        batch = {};
    } catch (...) {
        for (OGRFeature* f : batch)
            OGRFeature::DestroyFeature(f);
        throw;
    }
    pipe.Finish();
    helper.join();
    pipe.FreeProcessed();
    if (helperFailure)
        std::rethrow_exception(helperFailure);
    if (errors.Failed())
        throw MapEngineError(QStringLiteral("Таблица \"%1\" повреждена: %2").arg(path_, errors.Message()));
    if (!helperGdalFailure.isNull())
        throw MapEngineError(QStringLiteral("Таблица \"%1\" повреждена: %2").arg(path_, helperGdalFailure));
    if (recordCount > qint64(rows_.size()))
        rows_.resize(size_t(recordCount)); // deleted rows at the end keep their numbers
    if (readOnly_)
        closeDataset(); // reopened by Reload
}

void MapInfoTable::Reload()
{
    if (bulk_)
        materialize();
    if (pending_) {
        batch_ = 0;
        flush();
    }
    // A failed re-read leaves the rows as they were.
    Content content = takeContent();
    QList<FieldDef> fields = fields_;
    CoordSys coordSys = coordSys_;
    MapInfoSideStore side = side_;
    try {
        closeDataset();
        openDataset();
        load();
    } catch (...) {
        putContent(std::move(content));
        fields_ = std::move(fields);
        coordSys_ = coordSys;
        side_ = side;
        if (!readOnly_ && ds_ == nullptr) {
            try {
                openDataset();
            } catch (const MapEngineError&) {
                // Writes will report the table as unavailable.
            }
        }
        throw;
    }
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
    out = Rectangle(row.X0, row.Y0, row.X1, row.Y1);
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

void MapInfoTable::fillValues(OGRFeature& f, const QList<QVariant>& values, bool utf8) const
{
    if (values.size() > fields_.size())
        throw MapEngineError(QStringLiteral("Значений в строке (%1) больше, чем полей в таблице (%2)")
                                 .arg(values.size())
                                 .arg(fields_.size()));
    for (int i = 0; i < values.size(); ++i) {
        const FieldDef& fd = fields_[i];
        const QVariant v = Field::Convert(values[i], fd);
        if (v.isNull())
            continue;
        switch (fd.Type) {
        case FieldType::String: {
            QString s = v.toString();
            // MapInfo keeps at most the field's width (one byte per character in CP1251).
            if (fd.Width > 0 && s.size() > fd.Width)
                s.truncate(fd.Width);
            f.SetField(i, encodeText(s, utf8).constData());
            break;
        }
        case FieldType::Integer:
        case FieldType::SmallInt:
            f.SetField(i, v.toInt());
            break;
        case FieldType::Numeric:
            // Decimal fields hold the value rounded to their decimals.
            f.SetField(i, QString::number(v.toDouble(), 'f', std::clamp(fd.Decimals, 0, 16)).toDouble());
            break;
        case FieldType::Float:
            f.SetField(i, v.toDouble());
            break;
        case FieldType::Date: {
            const QDate d = v.toDate();
            f.SetField(i, d.year(), d.month(), d.day());
            break;
        }
        case FieldType::Logical:
            if (f.GetFieldDefnRef(i)->GetType() == OFTString)
                f.SetField(i, v.toBool() ? "T" : "F");
            else
                f.SetField(i, v.toBool() ? 1 : 0);
            break;
        }
    }
}

int MapInfoTable::writeRow(int key, const Record& r)
{
    checkWritable();
    GeometryData g = r.Geometry;
    MapInfoGeometry::CloseRegionParts(g); // copies nothing when the parts are closed already

    QuietGdalErrors errors;
    std::unique_ptr<OGRFeature> f(OGRFeature::CreateFeature(layer_->GetLayerDefn()));
    fillValues(*f, r.Values, utf8_); // throws before anything is written
    MapInfoSideStore::Entry entry;
    bool side = false;

    if (key == 0 && bulk_ && batch_ > 0) {
        // A new table being filled: the rows are written all at once when the batch ends.
        key = RowCount() + 1;
        rows_.emplace_back();
        Row& row = rows_.back();
        // The corners go to pages made ready many at a time: a fault per page costs more than
        // the copy itself.
        size_t corners = g.Type == FeatureType::Symbol ? 1 : 0;
        for (const PointList& part : g.Parts)
            corners += size_t(part.size());
        if (isPlain(g) && coords_.Size() + corners > coords_.Capacity())
            coords_.Reserve(std::max(coords_.Size() + corners, coords_.Capacity() * 2));
        storeGeometry(row, g);
        row.StyleIndex = !styles_.isEmpty() && styles_.last() == r.ObjectStyle
                             ? int(styles_.size() - 1)
                             : internStyle(r.ObjectStyle, styleStringFor(g, r.ObjectStyle));
        storeValues(size_t(key - 1), *f);
        pending_ = true;
        return key;
    } else {
        side = prepareObject(*f, g, r.ObjectStyle, utf8_, entry);
        if (bulk_)
            materialize();
        const QString action =
            key == 0 ? QStringLiteral("Добавить запись") : QStringLiteral("Изменить запись");
        // What the row held, to put back when the side file cannot follow the row.
        const bool added = key == 0;
        Record previous;
        const bool hadPrevious = !added && ReadRow(key, previous);
        OGRErr err;
        if (key == 0) {
            err = layer_->CreateFeature(f.get());
            key = int(f->GetFID());
        } else {
            f->SetFID(key);
            err = layer_->SetFeature(f.get());
        }
        if (err != OGRERR_NONE || errors.Failed() || key < 1)
            throw MapEngineError(describeFailure(action));
        const MapInfoSideStore sideBefore = side_;
        try {
            if (side) {
                side_.Set(key, entry);
                side_.Save(MapInfoSideStore::PathFor(path_));
            } else if (side_.Remove(key)) {
                side_.Save(MapInfoSideStore::PathFor(path_));
            }
        } catch (const MapEngineError&) {
            // All or nothing: the row goes back to what it was (a new row is deleted), so the
            // table holds no object that is only half written.
            side_ = sideBefore;
            // A failure of the undo itself adds nothing the caller can act on: the side file's
            // failure is what it hears about.
            if (added) {
                const OGRErr undone = layer_->DeleteFeature(key);
                Q_UNUSED(undone);
                if (size_t(key) > rows_.size())
                    rows_.resize(size_t(key));
                flush();
            } else if (hadPrevious) {
                // The side file on disk still holds the old entry (it is replaced whole or
                // not at all); only the row is put back.
                std::unique_ptr<OGRFeature> back(OGRFeature::CreateFeature(layer_->GetLayerDefn()));
                GeometryData old = previous.Geometry;
                MapInfoGeometry::CloseRegionParts(old);
                MapInfoSideStore::Entry unused;
                fillValues(*back, previous.Values, utf8_);
                prepareObject(*back, old, previous.ObjectStyle, utf8_, unused);
                back->SetFID(key);
                const OGRErr undone = layer_->SetFeature(back.get());
                Q_UNUSED(undone);
                flush();
            }
            throw;
        }
    }

    // The copy in memory is what the row now holds.
    if (size_t(key) > rows_.size())
        rows_.resize(size_t(key));
    Row& row = rows_[size_t(key - 1)];
    storeGeometry(row, g);
    row.StyleIndex = internStyle(r.ObjectStyle, side ? entry.StyleString : styleStringFor(g, r.ObjectStyle));
    storeValues(size_t(key - 1), *f);
    flush();
    return key;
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
    if (bulk_)
        materialize();
    QuietGdalErrors errors;
    if (layer_->DeleteFeature(key) != OGRERR_NONE || errors.Failed())
        throw MapEngineError(describeFailure(QStringLiteral("Удалить запись")));
    if (side_.Remove(key))
        side_.Save(MapInfoSideStore::PathFor(path_));
    rows_[size_t(key - 1)] = Row();
    for (Column& c : columns_)
        if (size_t(key - 1) < c.Null.size())
            c.Null[size_t(key - 1)] = true;
    flush();
}

void MapInfoTable::writeTableFiles(const QString& tmp, bool liveOnly, MapInfoSideStore& side) const
{
    side.Clear();
    createTable(tmp, fields_, coordSys_, [&](OGRLayer* layer) {
        QuietGdalErrors errors;
        QHash<quint64, QByteArray> styleTexts;
        int newKey = 0;
        for (size_t i = 0; i < rows_.size(); ++i) {
            const Row& row = rows_[i];
            if (row.StyleIndex < 0) {
                if (liveOnly)
                    continue;
                throw MapEngineError(describeFailure(QStringLiteral("Записать таблицу")));
            }
            OGRFeature f(layer->GetLayerDefn());
            bool anyValue = false;
            for (const Column& c : columns_)
                anyValue = anyValue || (i < c.Null.size() && !c.Null[i]);
            if (anyValue)
                fillValues(f, valuesOf(i), true); // a new table is always CP1251 through GDAL
            MapInfoSideStore::Entry entry;
            bool needSide = false;
            std::unique_ptr<OGRGeometry> flat = row.Whole ? nullptr : flatToOgr(row);
            if (flat || (!row.Whole && row.Type == FeatureType::Null)) {
                // Most rows: the object as it is, with a style text made once per style and type.
                if (std::unique_ptr<OGRGeometry> g = std::move(flat)) {
                    f.SetGeometryDirectly(g.release());
                    const quint64 id = quint64(row.StyleIndex) << 8 | quint64(row.Type);
                    auto it = styleTexts.find(id);
                    if (it == styleTexts.end()) {
                        const Style& style = styles_[row.StyleIndex];
                        const std::optional<Style> plain = writerDefaultStyle(row.Type);
                        it = styleTexts.insert(id, plain && *plain == style
                                                       ? QByteArray()
                                                       : style.ToOgrStyleString(row.Type).toUtf8());
                    }
                    if (!it->isEmpty())
                        f.SetStyleString(it->constData());
                }
            } else {
                needSide = prepareObject(f, geometryOf(row), styles_[row.StyleIndex], true, entry);
            }
            if (layer->CreateFeature(&f) != OGRERR_NONE || errors.Failed())
                throw MapEngineError(describeFailure(QStringLiteral("Записать таблицу")));
            ++newKey;
            if (needSide)
                side.Set(newKey, entry);
        }
    });
    side.Save(MapInfoSideStore::PathFor(tmp));
}

void MapInfoTable::replaceFiles(bool liveOnly)
{
    // The table is written anew beside the old one and then takes its place.
    const QString tmp = tempTablePath(path_);
    MapInfoSideStore side;
    try {
        writeTableFiles(tmp, liveOnly, side);
    } catch (...) {
        removeTableFiles(tmp);
        throw;
    }
    closeDataset();
    try {
        moveTableFiles(tmp, path_);
    } catch (...) {
        removeTableFiles(tmp);
        openDataset();
        load();
        throw;
    }
    side_ = side;
    openDataset();
    touchMap();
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
    if (layer_->SyncToDisk() != OGRERR_NONE || errors.Failed())
        throw MapEngineError(describeFailure(QStringLiteral("Записать изменения")));
    touchMap();
}

void MapInfoTable::touchMap() const
{
    // Views notice changes through the .map time stamp, attribute changes included.
    const QString map = MapInfoTabHeader::Companion(path_, QStringLiteral("map"));
    ::utime(QFile::encodeName(map).constData(), nullptr);
}

} // namespace engine
