// What the catalogue benchmarks share: the plan projection of their catalogues, rows written into
// the empty tables of a catalogue (made by CreateCatalogueTables) with plain GDAL, one writer per
// table, and the styles they give them; the rows a run wrote, read back from its tables, and the
// plain loop that writes them again into a second empty catalogue.
#pragma once

#include "BenchParcels.h"
#include "cadastre/CadastreHooks.h"
#include "core/coords/Projections.h"
#include "core/layers/MapXLayer.h"
#include "core/settings/MapGlobal.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <QFileInfo>
#include <QString>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bench {

const char* const RegionStyle = "BRUSH(fc:#ffffff,bc:#ffffff,id:\"mapinfo-brush-1,ogr-brush-1\");PEN(w:1px,c:"
                                "#000000,id:\"mapinfo-pen-2,ogr-pen-0\")";
const char* const SymbolStyle = "SYMBOL(id:\"mapinfo-sym-35,ogr-sym-10\",c:#ff0000,s:12pt)";

struct Pt {
    double X, Y;
};

// A polygon of the corners C (closed here).
inline OGRPolygon* Polygon(const std::vector<Pt>& C)
{
    auto* ring = new OGRLinearRing;
    for (const Pt& p : C)
        ring->addPoint(p.X, p.Y);
    ring->addPoint(C.front().X, C.front().Y);
    auto* poly = new OGRPolygon;
    poly->addRingDirectly(ring);
    return poly;
}

// Six-corner plots lie in cells of CatalogueCell metres, ten cells a row and five rows to a quarter of 50
// plots, a hundred quarters a row.
constexpr double CatalogueCell = 40.0;

// The six corners of plot I (clockwise from the south-west), corner 4 moved east by Move.
inline std::vector<Pt> SixCornerPlot(int I, double Move = 0)
{
    const int q = I / 50, j = I % 50;
    const double qx = Origin + (q % 100) * 10 * CatalogueCell, qy = Origin + (q / 100) * 5 * CatalogueCell;
    const double x = qx + (j % 10) * CatalogueCell, y = qy + (j / 10) * CatalogueCell;
    return {{x + 5, y + 5},          {x + 5, y + 35}, {x + 20, y + 38},
            {x + 35 + Move, y + 35}, {x + 35, y + 5}, {x + 20, y + 2}};
}

// The four corners of quarter Q (0-based).
inline std::vector<Pt> CatalogueQuarter(int Q)
{
    const double qx = Origin + (Q % 100) * 10 * CatalogueCell, qy = Origin + (Q / 100) * 5 * CatalogueCell;
    return {{qx, qy},
            {qx, qy + 5 * CatalogueCell},
            {qx + 10 * CatalogueCell, qy + 5 * CatalogueCell},
            {qx + 10 * CatalogueCell, qy}};
}

inline QString TablePath(const QString& Folder, const char* Table)
{
    return Folder + QLatin1Char('/') + QLatin1String(Table) + QStringLiteral(".tab");
}

using Values = std::map<std::string, QString>;

// Appends rows to the table at Path; Ok() is false once a row was refused.
class Writer {
public:
    explicit Writer(const QString& Path)
    {
        ds_ = static_cast<GDALDataset*>(GDALOpenEx(Path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_UPDATE,
                                                   nullptr, nullptr, nullptr));
        layer_ = ds_ ? ds_->GetLayer(0) : nullptr;
    }
    ~Writer()
    {
        if (ds_)
            GDALClose(ds_);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    bool Ok() const { return layer_ != nullptr && ok_; }
    void Add(OGRGeometry* G, const char* Style, const Values& V)
    {
        if (!layer_) {
            delete G;
            ok_ = false;
            return;
        }
        OGRFeature* f = OGRFeature::CreateFeature(layer_->GetLayerDefn());
        for (const auto& [name, value] : V)
            f->SetField(name.c_str(), value.toUtf8().constData());
        f->SetGeometryDirectly(G);
        f->SetStyleString(Style);
        ok_ = ok_ && layer_->CreateFeature(f) == OGRERR_NONE;
        OGRFeature::DestroyFeature(f);
    }
    // A text object of Caption anchored at (X, Y).
    void Text(double X, double Y, const QString& Caption, const Values& V)
    {
        const QByteArray style =
            QStringLiteral("LABEL(t:\"%1\",a:0,s:2g,c:#000000,p:1,f:\"Arial\")").arg(Caption).toUtf8();
        Add(new OGRPoint(X, Y), style.constData(), V);
    }
    // A symbol of SymbolStyle at (X, Y).
    void Symbol(double X, double Y, const Values& V) { Add(new OGRPoint(X, Y), SymbolStyle, V); }

private:
    GDALDataset* ds_ = nullptr;
    OGRLayer* layer_ = nullptr;
    bool ok_ = true;
};

// The plan projection of the catalogues (the bounds of a zone's plane coordinates); false when it
// does not parse.
inline bool CataloguePlan(mxProjection& Plan)
{
    Plan.Params = QStringLiteral("0,7,400000,400000,2000000,2000000");
    return ParseProjectionParams(Plan.Params, Plan.CoordSys);
}

// CataloguePlan, made the default projection, with the cadastre's settings at their start values
// and its hooks installed, as a catalogue command finds them in the running program.
inline bool CatalogueProgram(mxProjection& Plan)
{
    if (!CataloguePlan(Plan))
        return false;
    DefaultProjection = Plan;
    SetDefaultCadastreSettings();
    InstallCadastreHooks();
    return true;
}

// The file a map window's table Name (without extension) is written to: its working copy when it
// has one; a table the window does not hold is looked for in Folder.
inline QString WorkFileOf(const TMapXLayerList& Layers, const QString& Folder, const QString& Name)
{
    for (const TMapXLayer* layer : Layers)
        if (QFileInfo(layer->FileName).completeBaseName().compare(Name, Qt::CaseInsensitive) == 0)
            return layer->WorkFile.isEmpty() ? layer->FileName : layer->WorkFile;
    return TablePath(Folder, Name.toUtf8().constData());
}

// One written row as GDAL reads it back.
struct CatalogueRow {
    std::unique_ptr<OGRGeometry> Geometry;
    std::string Style;
    Values Fields;
};

// Rows by table name.
using CatalogueRows = std::map<std::string, std::vector<CatalogueRow>>;

// Every row of Tables, each read from the file PathOf gives for its name; false when one does not
// open.
inline bool ReadCatalogueRows(std::initializer_list<const char*> Tables,
                              const std::function<QString(const QString&)>& PathOf, CatalogueRows& Out)
{
    for (const char* table : Tables) {
        auto* ds = static_cast<GDALDataset*>(
            GDALOpenEx(PathOf(QString::fromLatin1(table)).toUtf8().constData(),
                       GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
        if (!ds)
            return false;
        OGRLayer* layer = ds->GetLayer(0);
        OGRFeatureDefn* defn = layer->GetLayerDefn();
        std::vector<CatalogueRow>& rows = Out[table];
        while (OGRFeature* f = layer->GetNextFeature()) {
            CatalogueRow row;
            if (const OGRGeometry* g = f->GetGeometryRef())
                row.Geometry.reset(g->clone());
            row.Style = f->GetStyleString() ? f->GetStyleString() : "";
            for (int i = 0; i < defn->GetFieldCount(); ++i)
                row.Fields[defn->GetFieldDefn(i)->GetNameRef()] = QString::fromUtf8(f->GetFieldAsString(i));
            rows.push_back(std::move(row));
            OGRFeature::DestroyFeature(f);
        }
        GDALClose(ds);
    }
    return true;
}

// The plain loop of the peers: every row added to its table of the catalogue in Folder, one handle
// per table; false when a table does not open or a row is refused.
inline bool AddCatalogueRows(const QString& Folder, const CatalogueRows& Rows)
{
    for (const auto& [table, rows] : Rows) {
        auto* ds =
            static_cast<GDALDataset*>(GDALOpenEx(TablePath(Folder, table.c_str()).toUtf8().constData(),
                                                 GDAL_OF_VECTOR | GDAL_OF_UPDATE, nullptr, nullptr, nullptr));
        if (!ds)
            return false;
        OGRLayer* layer = ds->GetLayer(0);
        bool ok = true;
        for (const CatalogueRow& row : rows) {
            OGRFeature* f = OGRFeature::CreateFeature(layer->GetLayerDefn());
            for (const auto& [name, value] : row.Fields)
                f->SetField(name.c_str(), value.toUtf8().constData());
            if (row.Geometry)
                f->SetGeometry(row.Geometry.get());
            f->SetStyleString(row.Style.c_str());
            ok = ok && layer->CreateFeature(f) == OGRERR_NONE;
            OGRFeature::DestroyFeature(f);
        }
        GDALClose(ds);
        if (!ok)
            return false;
    }
    return true;
}

} // namespace bench
