/*
 * Redraws selected polylines as a power-line sign: arrow stubs at both ends of every span that is
 * long enough, and a symbol at the vertices. ConvertToPowerLine is the outer entry and reports
 * what escapes; below it the selection is collected, the options are asked for, and DrawPowerLines
 * writes to the chosen layer. The geometry comes from PowerLineSpanSign, which touches no layer,
 * while SignWriter does the storing. PowerLineOptions keeps the last accepted choices for the next
 * run. Source polylines are deleted only after all drawing has succeeded.
 */
#include "cadastre_tools/PowerLine.h"

#include "app/commands/WindowMessages.h"
#include "construction/OperationConventions.h"
#include "core/base/Messages.h"
#include "core/geometry/CoordRounding.h"
#include "core/geometry/MathOp.h"
#include "core/gui/TFormDialog.h"
#include "core/layers/LayerLists.h"
#include "core/layers/MapLayersHost.h"
#include "core/layers/MapXLayer.h"
#include "core/layers/NoLayer.h"
#include "engine/Feature.h"
#include "engine/FeatureFactory.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/Parts.h"
#include "engine/Points.h"
#include "engine/Selection.h"

// Called, when set, after an object is added to the layer and before its points are set and
// updated. Throwing from it therefore exercises a stop in the middle of an object. Index counts
// lines and poles together, from 1 in each run.
void (*PowerLineObjectStagedHook)(int Index) = nullptr;

namespace {

constexpr int PolylineTool = 7;
constexpr int SymbolTool = 5;

// The point at Dist from Base along the line A–B. Dir 2 goes from A towards B and 1 from B towards
// A, the values PowerLineSpanSign passes.
engine::Point Along(int Dir, const engine::Point& A, const engine::Point& B, const engine::Point& Base,
                    double Dist)
{
    engine::Point p;
    OffsetPointAlong(Dir, p.X, p.Y, A.X, A.Y, B.X, B.Y, Base.X, Base.Y, Dist);
    return p;
}

engine::Point Sideways(int Side, const engine::Point& A, const engine::Point& B, const engine::Point& Base,
                       double Dist)
{
    engine::Point p;
    OffsetPointSideways(Side, p.X, p.Y, A.X, A.Y, B.X, B.Y, Base.X, Base.Y, Dist);
    return p;
}

// The selected polylines of the layer, in selection order.
engine::Features SelectedPolylines(TMapXLayer* Source)
{
    // The features are gathered into a collection of their own, so the later clearing of the
    // selection does not empty the list still needed for deleting. A layer that is not found gives
    // an empty list, which the caller reports as no polylines.
    engine::Features found;
    if (!Source || !Source->Layer)
        return found;
    for (const engine::Feature& f : Source->Layer->Selection().Clone())
        if (f.Type() == engine::FeatureType::Polyline)
            found.Add(f);
    return found;
}

// Draws into Target; throws the engine's error.
class SignWriter {
public:
    // Map and Target are held by reference and must outlive the writer.
    SignWriter(engine::Map& Map, engine::Layer& Target) : Map_(Map), Target_(Target) {}

    void Line(const engine::Point& From, const engine::Point& To)
    {
        engine::Points points;
        points.Add(From);
        points.Add(To);
        // The object is stored first, then its points are set on the stored feature, and
        // UpdateFeature writes that second change. Leaving out the update would lose the points
        // set after the adding.
        engine::Feature added = Target_.AddFeature(Map_.FeatureFactory().CreateLine(points, PowerLineStyle));
        staged();
        SetPartPoints(added, Map_, points, 1);
        Target_.UpdateFeature(added);
    }
    void Pole(const engine::Point& At)
    {
        engine::Feature added = Target_.AddFeature(Map_.FeatureFactory().CreateSymbol(At, PowerLineStyle));
        staged();
        SetFeaturePoint(added, Map_, At);
        Target_.UpdateFeature(added);
    }

private:
    void staged()
    {
        if (PowerLineObjectStagedHook)
            PowerLineObjectStagedHook(++Made_);
    }
    int Made_ = 0;
    engine::Map& Map_;
    engine::Layer& Target_;
};

// Parts and points count from 1, and the inner loop stops one short of the end because it reads
// point i + 1; a part with a single point draws nothing. Each span adds the pole at its far end.
// For vertices P, P, Q, R the first span is skipped, the second gives poles P and Q, the third
// gives R: three poles, none doubled between neighbouring spans.
void DrawPolyline(const engine::Feature& Polyline, double D, double Arrow, bool HighVoltage,
                  SignWriter& Writer)
{
    const engine::Parts& parts = Polyline.Parts();
    for (int p = 1; p <= parts.Count(); ++p) {
        const engine::Points& points = parts.Item(p);
        // The part's first pole comes with its first span: a repeated first vertex does not lose it.
        bool firstPole = false;
        for (int i = 1; i < points.Count(); ++i) {
            const engine::Point a(TruncCoord(points.X(i)), TruncCoord(points.Y(i)));
            const engine::Point b(TruncCoord(points.X(i + 1)), TruncCoord(points.Y(i + 1)));
            // The test follows the truncation, so vertices that differ only in the dropped digits
            // count as one. A span of no length has no direction to lay a sign along.
            if (a.X == b.X && a.Y == b.Y)
                continue;
            for (const auto& [from, to] : PowerLineSpanSign(a, b, D, Arrow, HighVoltage))
                Writer.Line(from, to);
            if (!firstPole)
                Writer.Pole(a);
            firstPole = true;
            Writer.Pole(b);
        }
    }
}

} // namespace

// D is the stub's length and A the arrow's, both growing with the scale denominator. A denominator
// of 500 gives D = 2 and A = 1; 2000 gives D = 6 and A = 4. The factor drops from 4 to 3 above
// 1000. An index outside the table takes the first scale. Holding s as a double keeps 500 / 1000
// from becoming 0.
void PowerLineDimensions(int ScaleIndex, double& D, double& A)
{
    const double s = ScaleIndex >= 0 && ScaleIndex < PowerLineScaleCount ? PowerLineScales[ScaleIndex]
                                                                         : PowerLineScales[0];
    D = s <= 1000 ? s / 1000 * 4 : s / 1000 * 3;
    A = s / 500;
}

QList<std::pair<engine::Point, engine::Point>>
PowerLineSpanSign(const engine::Point& A, const engine::Point& B, double D, double Arrow, bool HighVoltage)
{
    QList<std::pair<engine::Point, engine::Point>> sign;
    // Stubs from the two ends would overlap on a span shorter than 2 * D, so it gets no sign. With
    // D = 4 a span of 8 is still signed and one of 7.9 is not; DrawPolyline sets its poles all the
    // same.
    if (PointDistance(A.X, A.Y, B.X, B.Y) < 2 * D)
        return sign;
    constexpr int Forwards = 2, Backwards = 1, Left = 1, Right = 2;
    // One end: the stub from End into the span and its head(s); Dir points into the span.
    const auto end = [&](const engine::Point& End, int Dir) {
        // For a span from (0, 0) to (100, 0) with D = 4 and Arrow = 2, the stub at A runs from (0,
        // 0) to (4, 0) and its wings go from the tip back to (3, 0.5) and (3, -0.5). High voltage
        // adds a second head from (3, 0) to (2, 0.5) and (2, -0.5). That makes three segments an
        // end, or five with the second head.
        const engine::Point tip = Along(Dir, A, B, End, D);
        sign.append({End, tip});
        const engine::Point wingBase = Along(Dir, A, B, End, D - Arrow / 2);
        for (int side : {Left, Right})
            sign.append({tip, Sideways(side, A, B, wingBase, Arrow / 4)});
        if (!HighVoltage)
            return;
        const engine::Point secondBase = Along(Dir, A, B, End, D - Arrow);
        for (int side : {Left, Right})
            sign.append({wingBase, Sideways(side, A, B, secondBase, Arrow / 4)});
    };
    end(A, Forwards);
    end(B, Backwards);
    return sign;
}

// Options supplies the initial values and receives the answers, but only on mrOk; any other result
// leaves it unchanged. FormDialog is a shared form, so it is cleared before the fields are added,
// and the keys B0 to B3 must match between the adding and the reading.
bool AskPowerLineOptions(const QStringList& Tables, TPowerLineOptions& Options)
{
    if (!FormDialog)
        throw engine::MapEngineError(QStringLiteral("Диалог параметров не создан."));
    TFormDialog& d = *FormDialog;
    d.Clear();
    d.SetCaption(QStringLiteral("Конвертирование линий в стиль ЛЭП"));
    d.AddField(dfCombo, QStringLiteral("Стиль стрелочек"), QStringLiteral("B0"), QString(), true, true, 100);
    // The order of the items matters: DrawPowerLines takes index 1 as high voltage.
    d.AddComboItems(QStringLiteral("B0"), {QStringLiteral("До 1 КВт"), QStringLiteral("Свыше 1 КВт")});
    d.SetComboIndex(QStringLiteral("B0"), Options.ArrowStyle);
    d.AddField(dfCombo, QStringLiteral("Для масштаба"), QStringLiteral("B1"), QString(), true, true, 100);
    // The scales are listed in table order, so the chosen item's index serves directly as
    // ScaleIndex.
    QStringList scales;
    for (int s : PowerLineScales)
        scales << QString::number(s);
    d.AddComboItems(QStringLiteral("B1"), scales);
    d.SetComboIndex(QStringLiteral("B1"), Options.ScaleIndex);
    d.AddField(dfCombo, QStringLiteral("В таблицу"), QStringLiteral("B2"), Options.TableName, true, true,
               200);
    d.AddComboItems(QStringLiteral("B2"), Tables);
    d.AddField(dfCheck, QStringLiteral("Удалить исходный объект"), QStringLiteral("B3"),
               Options.DeleteSources ? QStringLiteral("-1") : QStringLiteral("0"), true, true, 100);
    d.AlignFields();
    if (d.ShowModal() != mrOk)
        return false;
    Options.ArrowStyle = d.FieldItemIndex(QStringLiteral("B0"));
    Options.ScaleIndex = d.FieldItemIndex(QStringLiteral("B1"));
    d.GetFieldText(QStringLiteral("B2"), Options.TableName);
    Options.DeleteSources = d.FieldChecked(QStringLiteral("B3"));
    return true;
}

// True means that everything asked for was done, including the deletion. False can also follow a
// finished drawing, when only the deletion failed; the new sign then stays beside the sources.
bool DrawPowerLines(MapLayersHost& Layers, const QString& SourceLayer, const engine::Features& Polylines,
                    const TPowerLineOptions& Options)
{
    TMapXLayer* target = Layers.FindLayer(Options.TableName);
    if (!target || !target->Layer) {
        ShowWarning(QStringLiteral("Слой: \"") + Options.TableName + QStringLiteral("\" не загружен."));
        return false;
    }
    // The sign consists of both lines and symbols, so the layer has to admit both tools before
    // anything is drawn.
    if (!LayerAdmitsTool(*target, PolylineTool) || !LayerAdmitsTool(*target, SymbolTool))
        return false;
    // A table the user opened for reading is never written.
    if (target->IsReadOnly()) {
        ShowWarning(QStringLiteral("Слой: \"") + target->Name + QStringLiteral("\" открыт для чтения."));
        return false;
    }
    double d = 0, a = 0;
    PowerLineDimensions(Options.ScaleIndex, d, a);
    engine::Map& map = Layers.Map();
    // The bracket closes after the numeric system is back.
    TLayersUpdateGuard update(Layers);
    NumericCoordSysScope numeric(map);
    try {
        // The table's files are written once, after the last object (also when drawing stops).
        engine::LayerWriteBatch batch(*target->Layer);
        SignWriter writer(map, *target->Layer);
        for (const engine::Feature& polyline : Polylines)
            DrawPolyline(polyline, d, a, Options.ArrowStyle == 1, writer);
        batch.Commit();
    } catch (const std::exception& e) {
        // Returning here skips the deletion, so the source polylines survive a drawing that
        // stopped half-way.
        ShowOperationError(QStringLiteral("Создание линии ЛЭП"), QString::fromUtf8(e.what()));
        return false;
    }
    if (!Options.DeleteSources)
        return true;
    try {
        TMapXLayer* source = Layers.FindLayer(SourceLayer);
        if (!source || !source->Layer)
            throw engine::MapEngineError(QStringLiteral("Слой: \"") + SourceLayer +
                                         QStringLiteral("\" не загружен."));
        // The selection is emptied before its objects are deleted, so it does not hold features
        // that no longer exist.
        source->Layer->Selection().ClearSelection();
        for (const engine::Feature& polyline : Polylines)
            source->Layer->DeleteFeature(polyline);
        Layers.SendToMain(WM_FEATURES_DELETED, static_cast<qintptr>(MessageParam(source)));
    } catch (const std::exception& e) {
        ShowOperationError(QStringLiteral("Удаление исходных полилиний"), QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

void ConvertSelectionToPowerLine(MapLayersHost& Layers, const QString& SelectionLayer)
{
    if (IsNoLayer(SelectionLayer))
        return;
    const engine::Features polylines = SelectedPolylines(Layers.FindLayer(SelectionLayer));
    if (polylines.IsEmpty()) {
        ShowWarning(QStringLiteral("Среди выделенных не найдено полилиний."));
        return;
    }
    // The dialog edits a copy, and the remembered options are replaced only after acceptance. That
    // happens before the drawing, so the choices are kept even if the drawing fails.
    TPowerLineOptions chosen = PowerLineOptions;
    if (!AskPowerLineOptions(ListMapLayers(&Layers.Map(), Layers.LayerRecords(), lfEditable), chosen))
        return;
    PowerLineOptions = chosen;
    DrawPowerLines(Layers, SelectionLayer, polylines, chosen);
}

// Catches what the inner steps do not report themselves, such as the exception AskPowerLineOptions
// throws when the shared form does not exist.
void ConvertToPowerLine(MapLayersHost& Layers)
{
    try {
        ConvertSelectionToPowerLine(Layers, Layers.SelectionLayerName());
    } catch (const std::exception& e) {
        ShowOperationError(QStringLiteral("Создание линии ЛЭП"), QString::fromUtf8(e.what()));
    }
}
