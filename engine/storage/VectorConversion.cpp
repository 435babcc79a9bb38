/*
 * Converts a shapefile or MIF file into a MapInfo table, or a table into either of them.
 * ConvertVectorFile picks the direction from the two file extensions and hands over to toTable or
 * fromTable. Both read the source through MapInfoTable, build the complete output set in the
 * staging folder of a TableReplacement, and only then let it take the place of the target's files.
 * A step that fails throws Failure, which ConvertVectorFile turns into its return code and the
 * text in Detail.
 */
#include "engine/storage/VectorConversion.h"

#include "engine/MapEngineError.h"
#include "engine/storage/MapInfoGeometry.h"
#include "engine/storage/MapInfoTable.h"
#include "engine/storage/MapInfoTableParts.h"
#include "engine/storage/OgrFields.h"
#include "engine/storage/TableReplacement.h"
#include "engine/support/GdalDrivers.h"
#include "engine/support/QuietGdalErrors.h"
#include "engine/support/FileNoCase.h"

#include <cpl_string.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace engine {

namespace {

enum class Format { Tab, Shape, Mif, Other };

Format formatOf(const QString& Path)
{
    // Only the text after the last dot counts, in any case: "roads.2.TAB" is a table.
    const QString ext = QFileInfo(Path).suffix().toLower();
    if (ext == u"tab")
        return Format::Tab;
    if (ext == u"shp")
        return Format::Shape;
    if (ext == u"mif")
        return Format::Mif;
    return Format::Other;
}

// A conversion step that failed: the code to return and GDAL's or the engine's reason.
struct Failure {
    int Code;
    QString Why;
};

// Serves both as the list of files to take from the staging folder and as the list of old ones to
// clear: CommitSet removes a target file whose extension is here but missing from the new set. So
// a spatial index (qix, sbn, sbx) of the previous shapefile does not stay beside data it no longer
// describes.
const QStringList ShapeCompanions = {QStringLiteral("shp"), QStringLiteral("shx"), QStringLiteral("dbf"),
                                     QStringLiteral("prj"), QStringLiteral("cpg"), QStringLiteral("qix"),
                                     QStringLiteral("sbn"), QStringLiteral("sbx")};
const QStringList MifCompanions = {QStringLiteral("mif"), QStringLiteral("mid")};

// The file beside Path with the same name and extension Ext, in the case an existing file has.
QString companion(const QString& Path, const QString& Ext)
{
    // completeBaseName drops only the last extension: "roads.2.shp" with "prj" looks for
    // "roads.2.prj".
    const QFileInfo info(Path);
    return FindFileNoCase(info.absolutePath(), info.completeBaseName() + QLatin1Char('.') + Ext);
}

// The path under which the set replacing Target is built in the staging folder (named as Target).
QString stagedPath(const TableReplacement& Stage, const QString& Target, int FailCode)
{
    // TableReplacement reports a folder it could not make through Valid, so this must be tested
    // before any path in it is used.
    if (!Stage.Valid())
        throw Failure{FailCode, QStringLiteral("Не удается записать файл \"%1\"").arg(Target)};
    return Stage.FilePath(QFileInfo(Target).fileName());
}

// ---- Into a table ----

void toTable(const QString& Source, const QString& Target, bool Shape, const CoordSys* PlanSystem)
{
    // Each step has its own code for shapefiles and for MIF; a failed MIF conversion has no
    // separate one and takes vcMifGeneral.
    const int openCode = Shape ? vcShapeOpenSource : vcMifOpenSource;
    const int createCode = Shape ? vcShapeCreateTarget : vcMifCreateTarget;
    const int convertCode = Shape ? vcShapeConvertLayer : vcMifGeneral;
    if (!QFileInfo(Source).isFile())
        throw Failure{openCode, QStringLiteral("Файл не найден: \"%1\"").arg(Source)};
    // Tested before the source is opened, so that a missing driver is not reported as a bad source
    // file.
    if (GdalDriver("MapInfo File") == nullptr)
        throw Failure{Shape ? vcShapeDriver : vcMifCreateTarget,
                      QStringLiteral("Отсутствует драйвер GDAL \"MapInfo File\"")};
    std::unique_ptr<MapInfoTable> src;
    try {
        if (Shape) {
            std::optional<CoordSys> system;
            // PlanSystem is only a fallback: a .prj beside the source wins over it. With neither,
            // system stays empty.
            if (PlanSystem && !QFileInfo(companion(Source, QStringLiteral("prj"))).isFile())
                system = *PlanSystem;
            src = MapInfoTable::OpenShapefile(Source, system);
        } else {
            src = MapInfoTable::Open(Source, false);
        }
    } catch (const MapEngineError& e) {
        throw Failure{openCode, e.text()};
    }
    // Without this test a missing folder would show up only as a failed staging folder, with a
    // text that does not name the cause.
    if (!QFileInfo(Target).absoluteDir().exists())
        throw Failure{createCode, QStringLiteral("Не удается создать таблицу \"%1\": нет папки").arg(Target)};
    // Built in a staging folder beside the target, which it then replaces as a whole.
    TableReplacement stage(Target);
    const QString tmp = stagedPath(stage, Target, createCode);
    bool created = false;
    try {
        src->WriteNewTable(tmp, &created);
    } catch (const MapEngineError& e) {
        // The created flag tells which step failed: not set, the table could not be made; set, its
        // filling went wrong. Leaving by an exception also destroys stage, which removes the
        // half-built set and leaves the old target as it was.
        throw Failure{created ? convertCode : createCode, e.text()};
    }
    // The source table is let go before the commit starts renaming files.
    src.reset();
    try {
        mapinfo::commitTableFiles(stage, tmp);
    } catch (const MapEngineError& e) {
        throw Failure{createCode, e.text()};
    }
}

// ---- Out of a table ----

enum class ShapeKind { None, Polygon, Line, Point, MultiPoint, Other };

// Symbols and texts share one kind, so a table holding both can still become a point shapefile.
// Rows without an object give None, which shapeLayerType passes over.
ShapeKind shapeKindOf(FeatureType Type)
{
    switch (Type) {
    case FeatureType::Region:
        return ShapeKind::Polygon;
    case FeatureType::Polyline:
        return ShapeKind::Line;
    case FeatureType::Symbol:
    case FeatureType::Text:
        return ShapeKind::Point;
    case FeatureType::MultiPoint:
        return ShapeKind::MultiPoint;
    case FeatureType::Null:
        return ShapeKind::None;
    default:
        return ShapeKind::Other;
    }
}

// Finds the one geometry type of the layer by reading every row, and throws at the first object
// that does not fit. Rows of Null, Region, Region give wkbPolygon; Region followed by Polyline
// throws at the second.
OGRwkbGeometryType shapeLayerType(const MapInfoTable& Table)
{
    ShapeKind kind = ShapeKind::None;
    Table.ForEachRow([&](int, const Record& r) {
        const ShapeKind k = shapeKindOf(r.Geometry.Type);
        if (k == ShapeKind::None)
            return true;
        if (k == ShapeKind::Other)
            throw Failure{vcShapeConvertLayer,
                          QStringLiteral("Объект этого типа не записывается в файл ESRI Shape")};
        if (kind != ShapeKind::None && kind != k)
            throw Failure{vcShapeConvertLayer,
                          QStringLiteral("Таблица содержит объекты разных типов; файл ESRI Shape "
                                         "хранит объекты одного типа")};
        kind = k;
        return true;
    });
    switch (kind) {
    case ShapeKind::Polygon:
        return wkbPolygon;
    case ShapeKind::Line:
        return wkbLineString;
    case ShapeKind::MultiPoint:
        return wkbMultiPoint;
    // Besides points, this takes a table with no objects at all, which becomes a point layer.
    // Other never gets here, as it has thrown above.
    default:
        return wkbPoint;
    }
}

// A region's rings as the polygons they form (holes inside their shells), as a shapefile needs them:
// the table keeps every ring as a polygon of its own.
std::unique_ptr<OGRGeometry> shapeGeometry(const GeometryData& G)
{
    std::unique_ptr<OGRGeometry> g = MapInfoGeometry::ToOgr(G);
    // wkbFlatten drops the Z and M marks, so that a multipolygon with them is recognised too.
    if (!g || G.Type != FeatureType::Region || wkbFlatten(g->getGeometryType()) != wkbMultiPolygon)
        return g;
    auto* multi = g->toMultiPolygon();
    const int n = multi->getNumGeometries();
    // A single ring cannot be a hole, so there is nothing to sort out.
    if (n < 2)
        return g;
    // organizePolygons takes ownership of the geometries it is given, while g still owns its own
    // parts; hence the clones. A large square with a small one inside comes back as one polygon
    // with a hole, two squares apart as two polygons.
    std::vector<OGRGeometry*> rings;
    for (int i = 0; i < n; ++i)
        rings.push_back(multi->getGeometryRef(i)->clone());
    int valid = 0;
    return std::unique_ptr<OGRGeometry>(
        OGRGeometryFactory::organizePolygons(rings.data(), int(rings.size()), &valid, nullptr));
}

void fromTable(const QString& Source, const QString& Target, bool Shape)
{
    const int openCode = Shape ? vcShapeOpenSource : vcMifOpenSource;
    const int createCode = Shape ? vcShapeCreateTarget : vcMifCreateTarget;
    const int convertCode = Shape ? vcShapeConvertLayer : vcMifGeneral;
    const int generalCode = Shape ? vcShapeGeneral : vcMifGeneral;
    if (!QFileInfo(Source).isFile())
        throw Failure{openCode, QStringLiteral("Файл не найден: \"%1\"").arg(Source)};
    std::unique_ptr<MapInfoTable> src;
    try {
        src = MapInfoTable::Open(Source, false);
    } catch (const MapEngineError& e) {
        throw Failure{openCode, e.text()};
    }
    const char* driverName = Shape ? "ESRI Shapefile" : "MapInfo File";
    GDALDriver* driver = GdalDriver(driverName);
    if (driver == nullptr)
        throw Failure{Shape ? vcShapeDriver : vcMifCreateTarget,
                      QStringLiteral("Отсутствует драйвер GDAL \"%1\"").arg(QLatin1String(driverName))};
    // Settled before the staging folder is made, so that a table unfit for a shapefile fails
    // without writing anything. wkbUnknown lets a MIF layer mix kinds of objects.
    const OGRwkbGeometryType type = Shape ? shapeLayerType(*src) : wkbUnknown;
    const QStringList& companions = Shape ? ShapeCompanions : MifCompanions;
    TableReplacement stage(Target);
    const QString tmp = stagedPath(stage, Target, createCode);
    QuietGdalErrors errors;
    // A raw pointer that the outer catch closes; it must be null whenever no dataset is open.
    GDALDataset* ds = nullptr;
    try {
        CPLStringList dso;
        if (!Shape) {
            dso.SetNameValue("FORMAT", "MIF");
            dso.SetNameValue("ENCODING", "CP1251");
        }
        // No size, no bands and GDT_Unknown ask the driver for a purely vector dataset.
        ds = driver->Create(tmp.toUtf8().constData(), 0, 0, 0, GDT_Unknown, dso.List());
        if (ds == nullptr)
            throw Failure{createCode, errors.Message()};
        const CoordSys cs = src->TableCoordSys();
        std::unique_ptr<OGRSpatialReference> srs = cs.ToSpatialReference();
        CPLStringList lco;
        lco.SetNameValue("ENCODING", "CP1251");
        // Seventeen significant digits carry a double through text unchanged.
        if (!Shape) {
            const Rectangle b = cs.Bounds();
            lco.SetNameValue("BOUNDS", QStringLiteral("%1,%2,%3,%4")
                                           .arg(b.XMin, 0, 'g', 17)
                                           .arg(b.YMin, 0, 'g', 17)
                                           .arg(b.XMax, 0, 'g', 17)
                                           .arg(b.YMax, 0, 'g', 17)
                                           .toUtf8()
                                           .constData());
        }
        OGRLayer* layer = ds->CreateLayer(QFileInfo(Target).completeBaseName().toUtf8().constData(),
                                          srs.get(), type, lco.List());
        if (layer == nullptr)
            throw Failure{createCode, errors.Message()};
        const QList<FieldDef>& fields = src->Fields();
        // Fields are created in the order of src->Fields(), since the rows below are written by
        // position: value i goes to field i.
        for (const FieldDef& f : fields) {
            OGRFieldDefn d(f.Name.toUtf8().constData(), OFTString);
            mapinfo::defineOgrField(d, f);
            if (layer->CreateField(&d) != OGRERR_NONE)
                throw Failure{convertCode, errors.Message()};
        }
        try {
            src->ForEachRow([&](int, const Record& r) {
                OGRFeature f(layer->GetLayerDefn());
                // A record with fewer values than fields leaves the remaining fields unset.
                for (int i = 0; i < fields.size() && i < r.Values.size(); ++i)
                    OgrFields::SetValue(f, i, r.Values[i], fields[i], true);
                if (r.Geometry.Type != FeatureType::Null) {
                    std::unique_ptr<OGRGeometry> g =
                        Shape ? shapeGeometry(r.Geometry) : MapInfoGeometry::ToOgr(r.Geometry);
                    // SetGeometryDirectly takes ownership, hence the release. A row whose geometry
                    // comes out null is still written, with its attributes alone.
                    if (g)
                        f.SetGeometryDirectly(g.release());
                    // A shapefile has no place for an object's style, so only MIF gets it.
                    if (!Shape) {
                        const QString style = mapinfo::styleStringFor(r.Geometry, r.ObjectStyle);
                        if (!style.isEmpty())
                            f.SetStyleString(style.toUtf8().constData());
                    }
                }
                if (layer->CreateFeature(&f) != OGRERR_NONE)
                    throw Failure{convertCode, errors.Message()};
                return true;
            });
        } catch (const MapEngineError& e) {
            // Only errors of the engine are translated here; a Failure thrown inside the callback
            // passes through with its own code.
            throw Failure{convertCode, e.text()};
        }
        // Closing makes GDAL write out what it still holds, so some errors appear only now and are
        // checked right after. The pointer is cleared before that check can throw, or the outer
        // catch would close the dataset twice.
        GDALClose(ds);
        ds = nullptr;
        if (errors.Failed())
            throw Failure{generalCode, errors.Message()};
        // The cpg object lives only in this block: its end closes the file, so that the four bytes
        // are written out before CommitSet takes up the staged set.
        if (Shape) {
            // GDAL marks the encoding in the .dbf header; the ".cpg" tells the other readers.
            QFile cpg(companion(tmp, QStringLiteral("cpg")));
            if (!cpg.open(QIODevice::WriteOnly | QIODevice::Truncate) || cpg.write("1251") != 4)
                throw Failure{generalCode, cpg.errorString()};
        }
        src.reset();
        // Each new file takes the name its predecessor has on disk: with "ROADS.DBF" beside the
        // target "roads.shp", the new dbf replaces "ROADS.DBF" instead of landing next to it.
        if (!stage.CommitSet(tmp, companions, [&](const QString& Ext) { return companion(Target, Ext); }))
            throw Failure{createCode,
                          QStringLiteral("Не удается записать файл \"%1\"").arg(stage.FailedPath())};
    } catch (...) {
        // Runs before stage is destroyed, so the dataset lets go of its files while the staging
        // folder still exists.
        if (ds)
            GDALClose(ds);
        throw;
    }
}

} // namespace

// Any pair without a .shp, even one that ConvertVectorFile does not support, gets the MapInfo
// driver, which handles both TAB and MIF.
QString VectorConversionDriver(const QString& Source, const QString& Target)
{
    return formatOf(Source) == Format::Shape || formatOf(Target) == Format::Shape
               ? QStringLiteral("ESRI Shapefile")
               : QStringLiteral("MapInfo File");
}

bool VectorConversionDriverPresent(const QString& Source, const QString& Target)
{
    return GdalDriver(VectorConversionDriver(Source, Target).toLatin1().constData()) != nullptr;
}

// Detail may be null; otherwise it is emptied first and filled only on failure, staying empty for
// vcNotImplemented. PlanSystem matters only from a shapefile to a table.
int ConvertVectorFile(const QString& Source, const QString& Target, QString* Detail,
                      const CoordSys* PlanSystem)
{
    const Format from = formatOf(Source);
    const Format to = formatOf(Target);
    const bool shape = from == Format::Shape || to == Format::Shape;
    if (Detail)
        Detail->clear();
    try {
        // Exactly one side must be a table: shapefile to MIF, or table to table, ends in
        // vcNotImplemented before any file is touched.
        if ((from == Format::Shape || from == Format::Mif) && to == Format::Tab)
            toTable(Source, Target, shape, PlanSystem);
        else if (from == Format::Tab && (to == Format::Shape || to == Format::Mif))
            fromTable(Source, Target, shape);
        else
            return vcNotImplemented;
        return vcOk;
    } catch (const Failure& f) {
        if (Detail)
            *Detail = f.Why;
        return f.Code;
    } catch (const std::exception& e) {
        if (Detail)
            *Detail = QString::fromUtf8(e.what());
        // Whatever was not turned into a Failure on the way, such as running out of memory, ends
        // up under the general code of the format.
        return shape ? vcShapeGeneral : vcMifGeneral;
    }
}

} // namespace engine
