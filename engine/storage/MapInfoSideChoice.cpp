// What a MapInfo row holds for an object: the object itself, or a stand-in with a side entry
// that keeps it whole; and the style text a row needs.
#include "engine/storage/MapInfoTable.h"
#include "engine/storage/MapInfoTableParts.h"

#include "engine/storage/MapInfoGeometry.h"
#include "engine/support/GdalDrivers.h"
#include "engine/support/QuietGdalErrors.h"

#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <string>

namespace engine::mapinfo {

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
    if (g.Type == FeatureType::Text)
        return style.ToOgrStyleString(g); // the caption and angle are part of it
    // The text of any other object depends on its style and kind alone, and rows written one
    // after another mostly share them: the last one is kept.
    thread_local struct {
        FeatureType Type = FeatureType::Null;
        Style Of;
        QString Text;
    } last;
    if (last.Type != g.Type || !(last.Of == style)) {
        last.Text = style.ToOgrStyleString(g);
        last.Of = style;
        last.Type = g.Type;
    }
    return last.Text;
}

// Puts an object and its style on a feature: the object itself, or its stand-in with the
// side entry that keeps it whole (then true).
bool prepareObject(OGRFeature& f, const GeometryData& g, const Style& style, bool utf8,
                   MapInfoSideStore::Entry& entry, QString* objectStyle)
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
    if (objectStyle)
        *objectStyle = side ? entry.StyleString : rowStyle;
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

} // namespace engine::mapinfo
