// The adjoiner tests' set-up: a real catalogue (counter 10, plot 5 with nodes (0,0), (0,10), (10,10),
// (10,0)) in a real main window with the cadastral tools installed, the creation context filled as
// the interactive creation fills it, and the adjoiner table's rows read back through GDAL.
#pragma once

#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/TFormMainMap.h"
#include "cadastre/ObjectCounter.h"
#include "cadastre_tools/CadastreToolsTestSupport.h"
#include "cadastre_tools/adjoiners/AdjoinerContext.h"
#include "cadastre_tools/adjoiners/AdjoinerCreation.h"
#include "cadastre_tools/adjoiners/AdjoinerDrawing.h"
#include "cadastre_tools/adjoiners/AdjoinerStore.h"
#include "common/ValueScope.h"
#include "core/layers/MapXLayer.h"
#include "engine/Dataset.h"
#include "engine/FeatureFactory.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/Parts.h"
#include "engine/Points.h"
#include "engine/RowValues.h"

#include <cmath>

namespace adjoinertest {

// One stored row as GDAL reads it: values by field (trimmed), the geometry's name, its points
// (a polygon's outer ring, a line's points, a point) cut to four decimals, and a text's caption.
struct StoredRow {
    // GDAL gives an empty string for an unset or null field, so a test on these values cannot tell
    // null from empty text.
    QMap<QString, QString> Fields;
    QString Geometry;
    QList<QPointF> Points;
    QString Caption;
    // A name that is not a field of the table also gives an empty string, so a misspelt field
    // passes any check for emptiness.
    QString operator[](const char* Field) const { return Fields.value(QString::fromLatin1(Field)); }
};

inline double Cut(double V)
{
    // Rounds to the nearest fourth decimal: 1.23456 becomes 12346 / 1e4 = 1.2346. Adding 0.0 turns
    // a negative zero, as left by -0.00001, into plain zero.
    return std::round(V * 1e4) / 1e4 + 0.0;
}

inline QList<StoredRow> ReadRows(const QString& Path)
{
    QList<StoredRow> rows;
    // A read-only handle of its own, apart from the engine's, so the rows come from what the
    // table's file holds.
    auto* ds = static_cast<GDALDataset*>(
        GDALOpenEx(Path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    // ASSERT_ macros cannot be used in a function that returns a value, so the failure is recorded
    // here and the caller goes on with an empty list.
    if (!ds) {
        ADD_FAILURE() << "cannot open " << Path.toStdString();
        return rows;
    }
    OGRLayer* layer = ds->GetLayer(0);
    OGRFeatureDefn* defn = layer->GetLayerDefn();
    layer->ResetReading();
    while (OGRFeature* f = layer->GetNextFeature()) {
        StoredRow row;
        for (int i = 0; i < defn->GetFieldCount(); ++i)
            row.Fields.insert(QString::fromUtf8(defn->GetFieldDefn(i)->GetNameRef()),
                              QString::fromUtf8(f->GetFieldAsString(i)).trimmed());
        const QString style = QString::fromUtf8(f->GetStyleString() ? f->GetStyleString() : "");
        // A row without geometry is still listed, with Geometry and Points left empty.
        if (const OGRGeometry* g = f->GetGeometryRef()) {
            // Flattening drops the Z and M variants, so the comparisons below need only the plain
            // types.
            const OGRwkbGeometryType type = wkbFlatten(g->getGeometryType());
            const OGRLineString* line = nullptr;
            if (type == wkbPolygon)
                line = g->toPolygon()->getExteriorRing();
            else if (type == wkbLineString)
                line = g->toLineString();
            // The closing point of a polygon's ring is kept: a square gives five points, the last
            // equal to the first.
            if (line)
                for (int i = 0; i < line->getNumPoints(); ++i)
                    row.Points << QPointF(Cut(line->getX(i)), Cut(line->getY(i)));
            if (type == wkbPoint) {
                row.Points << QPointF(Cut(g->toPoint()->getX()), Cut(g->toPoint()->getY()));
                // A text is stored as a point whose style has a LABEL part. The caption runs to
                // the next quote; without a match the row is a plain point with an empty caption.
                const QRegularExpressionMatch m =
                    QRegularExpression(QStringLiteral("LABEL\\(t:\"([^\"]*)\"")).match(style);
                row.Geometry = m.hasMatch() ? QStringLiteral("text") : QStringLiteral("point");
                row.Caption = m.captured(1);
            } else {
                row.Geometry = QString::fromUtf8(g->getGeometryName()).toLower();
            }
        }
        rows << row;
        // GetNextFeature hands over ownership, so each feature is destroyed here, after its values
        // were copied into the row.
        OGRFeature::DestroyFeature(f);
    }
    GDALClose(ds);
    return rows;
}

inline QStringList Kinds(const QList<StoredRow>& Rows)
{
    QStringList kinds;
    for (const StoredRow& row : Rows)
        kinds << row["parent_rel"];
    return kinds;
}

using Polyline = QList<QPointF>;

// The row that fails on purpose in a test (none: every row is written), and whether the window was
// in its update bracket while the rows were written.
inline std::optional<TAdjoinerRow> FailingRow;
// Overwritten at each staged row, so it tells the state at the last one.
inline bool BusyWhileWriting = false;
inline TFormMainMap* Writer = nullptr;

// Runs through AdjoinerRowStagedHook. The busy state is noted before the throw, so the failing row
// is recorded too.
inline void StagedRow(TAdjoinerRow Kind)
{
    if (Writer)
        BusyWhileWriting = Writer->FBusy;
    if (FailingRow && *FailingRow == Kind)
        throw engine::MapEngineError(QStringLiteral("Таблица не принимает строку."));
}

} // namespace adjoinertest

// Fixture whose SetUp builds the window, plot and context that the helpers below work on. A test
// draws with Stretch or stores with AddRow, then calls Rows to compare what reached the table.
class AdjoinerWindowTest : public CadastreToolsWindowTest {
protected:
    void SetUp() override
    {
        CadastreToolsWindowTest::SetUp();
        using namespace adjoinertest;
        // A fatal failure inside a helper only leaves that helper. The wrapper ends SetUp as well,
        // before W is used while still null.
        ASSERT_NO_FATAL_FAILURE(MakeEmptyCatalogue(QStringLiteral("catalogue"), CatalogueFolder));
        ASSERT_NO_FATAL_FAILURE(OpenInNewMainWindow(CatalogueFolder, Form, W));
        ASSERT_NE(Layer("smezhiniki_cdb"), nullptr);
        ASSERT_TRUE(WriteObjectCounter(*W, 10));
        // One plot: obj_id 5, nodes (0,0), (0,10), (10,10), (10,0).
        Plot = AddRow("dilanka_cdb", Region({{0, 0}, {0, 10}, {10, 10}, {10, 0}}), {{"obj_id", 5}});
        AdjoinerContextOf(*W).PlotId = QStringLiteral("5");
        AdjoinerContextOf(*W).PlotFeature = Plot;
        // The nodes are appended below, so the list must start empty to agree with PlotNodeCount.
        // The ring's closing point is not among them.
        AdjoinerContextOf(*W).PlotNodes.clear();
        for (const QPointF& p : adjoinertest::Polyline{{0, 0}, {0, 10}, {10, 10}, {10, 0}}) {
            TMapPoint node;
            node.X = p.x();
            node.Y = p.y();
            AdjoinerContextOf(*W).PlotNodes << node;
        }
        AdjoinerContextOf(*W).PlotNodeCount = 4;
        AdjoinerContextOf(*W).Name = QStringLiteral("Петренко П.П.");
        AdjoinerContextOf(*W).Letter1 = QStringLiteral("А");
        AdjoinerContextOf(*W).Letter2 = QStringLiteral("Б");
        AdjoinerContextOf(*W).OwnerKind = QStringLiteral("физ");
        // Entries have the form field=value. They include a value with a further equals sign, an
        // empty value and the name nosuchfield.
        AdjoinerContextOf(*W).PersonFields = {QStringLiteral("jur_phiz=физ"),
                                              QStringLiteral("fio=Петренко Петро=лишнее"),
                                              QStringLiteral("inn="), QStringLiteral("nosuchfield=1")};
        // The hook's variables are global and outlive a test, so a failing row chosen by an
        // earlier test is cleared here.
        FailingRow.reset();
        Writer = W;
        AdjoinerRowStagedHook = &StagedRow;
    }
    void TearDown() override
    {
        // The hook goes first, then the pointer it reads, then the window, so that no staged row
        // can reach a destroyed window.
        AdjoinerRowStagedHook = nullptr;
        adjoinertest::Writer = nullptr;
        Form.reset();
        CadastreToolsWindowTest::TearDown();
    }

    TMapXLayer* Layer(const char* Name) const { return W->FindRecord(QString::fromLatin1(Name)); }
    engine::Feature Region(const adjoinertest::Polyline& C) const
    {
        engine::Points ring;
        for (const QPointF& p : C)
            ring.AddXY(p.x(), p.y());
        // Callers list each corner once and the ring is closed here: three points become four. The
        // list must not be empty, since its first point is read.
        ring.AddXY(C.first().x(), C.first().y());
        return W->Map().FeatureFactory().CreateRegion(ring);
    }
    engine::Feature AddRow(const char* Table, const engine::Feature& Object,
                           const QMap<QString, QVariant>& Given)
    {
        TMapXLayer* layer = Layer(Table);
        engine::RowValues values = layer->GetDataset()->RowValues(engine::Feature());
        for (auto it = Given.begin(); it != Given.end(); ++it)
            values.Item(it.key()).SetValue(it.value());
        // The guard lives until the function returns, so AddFeature runs inside the update
        // bracket.
        TMapUpdateGuard update(*W);
        return layer->Layer->AddFeature(Object, values);
    }
    // The stretch collected point by point, the strip growing with each, as the creation does it.
    void Stretch(const adjoinertest::Polyline& Points)
    {
        // All three lists are emptied, so a second call in one test starts a new strip instead of
        // lengthening the old one.
        AdjoinerDrawingOf(*W).Points.clear();
        AdjoinerDrawingOf(*W).LeftLine.clear();
        AdjoinerDrawingOf(*W).RightLine.clear();
        for (const QPointF& p : Points) {
            TMapPoint point;
            point.X = p.x();
            point.Y = p.y();
            // The point has to be in the list before the call below, which gets only the window.
            // That call is made for the first point too, when there is no segment yet.
            AdjoinerDrawingOf(*W).Points << point;
            AddAdjoinerBoundarySegment(*W);
        }
    }
    QList<adjoinertest::StoredRow> Rows() const
    {
        // The table is read anew on each call, so a list taken earlier does not show later
        // changes.
        return adjoinertest::ReadRows(Layer("smezhiniki_cdb")->Layer->FileSpec());
    }
    static QList<adjoinertest::StoredRow> OfKind(const QList<adjoinertest::StoredRow>& Rows, const char* Kind)
    {
        QList<adjoinertest::StoredRow> found;
        for (const adjoinertest::StoredRow& row : Rows)
            if (row["parent_rel"] == QLatin1String(Kind))
                found << row;
        return found;
    }

    // Being members, both scopes are built before SetUp runs and destroyed after TearDown, so the
    // values cover the whole test.
    ValueScope<bool> SimpleMode{AdjoinerSimpleMode, false};
    ValueScope<int> Precision{CoordPrecision, 2};
    QString CatalogueFolder;
    std::unique_ptr<TFormMain> Form;
    // Not owned here; filled along with Form, and not to be used once TearDown has reset Form.
    TFormMainMap* W = nullptr;
    engine::Feature Plot;
};
