/*
 * Changes the analysis target with the help of other selected objects: combining, erasing, keeping
 * the overlap, splitting along a line, cutting loops and taking over another shape.
 * RegisterTargetOperations binds each handler to its operation code, and a TOperationRun brings
 * the window, the layers and the code. A handler checks target and selection, works out the new
 * shape apart from the map and only then writes it into the target with WriteFeatureFrom. A
 * handler that stops before that write leaves the target as it was. Pieces that do not fit into
 * the target become new objects on its layer.
 */
#include "construction/TargetOperations.h"

#include "app/mapwindow/MapWindowContext.h"
#include "construction/FeatureWriting.h"
#include "construction/MapOperation.h"
#include "construction/OperationConventions.h"
#include "construction/OperationFrame.h"
#include "core/base/Messages.h"
#include "core/geometry/CoordRounding.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/geometry/MathOp.h"
#include "core/gui/TFormDialog.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/geometry/GeometryOps.h"
#include "platform/KeyboardState.h"

#include <climits>
#include <vector>

namespace {

using engine::Feature;
using engine::FeatureType;

// Codes for LayerAdmitsTool: a line to be split asks for the first, while a region to be split,
// the loops and the replacement ask for the second.
constexpr int ToolPolyline = 6;
constexpr int ToolPolygon = 13;

// The default branch serves moKeepOverlap, the one other code TargetBoolean is registered for. It
// shares its reason with moErasePart, as both need polygons to cut with.
QString NotDoneText(int Code)
{
    const QString reason = QStringLiteral(
        "Не выделено подходящих объектов для операции\r(целевой должен быть ломаной или многоугольником, "
        "обрезать - многоугольником)\rили целевой объект не пересекается с заданными.");
    switch (Code) {
    case moUnionObjects:
        return QStringLiteral(
            "Операция: Объединение объектов\rОперация не выполнена: Не выделено подходящих "
            "объектов для операции (многоугольники объединяются с многоугольниками, ломаные с "
            "ломаными).");
    case moErasePart:
        return QStringLiteral("Операция: Удаление части объекта\rОперация не выполнена: ") + reason;
    default:
        return QStringLiteral("Операция: Наложение объекта\rОперация не выполнена: ") + reason;
    }
}

// The selected objects of a scope other than the target.
QList<TTakenObject> Operands(MapWindowContext& Window, TObjectScope Scope, unsigned Types)
{
    MapLayersHost& layers = Window;
    QList<TTakenObject> taken = TakeObjects(layers, Scope, Types);
    // The target may itself be selected. Left in the list it would be combined with or erased by
    // itself, and could be deleted with the operands.
    taken.removeIf([&](const TTakenObject& o) { return o.Feature.SameAs(Window.AnalysisTarget()); });
    return taken;
}

// Codes 0, 1, 2: the target combined with, erased by or cut to each selected object in turn.
void TargetBoolean(TOperationRun& Run)
{
    MapWindowContext& w = Run.Window();
    if (!w.HasAnalysisTarget())
        return;
    Feature& target = w.AnalysisTarget();
    // Erasing and overlapping need regions as operands. A union joins like with like, and a target
    // that is neither line nor region gets 0, which leads to an empty list and the error below.
    unsigned types = otRegion;
    if (Run.Code == moUnionObjects)
        types = target.Type() == FeatureType::Polyline ? otPolyline
                : target.Type() == FeatureType::Region ? otRegion
                                                       : 0u;
    const QList<TTakenObject> operands =
        types ? Operands(w, TObjectScope::AllLayers, types) : QList<TTakenObject>();
    engine::FeatureFactory& factory = w.Map().FeatureFactory();
    // Each result is the input of the next step, so the operands add up: an overlap with A and
    // then B leaves what lies in both.
    Feature current = target;
    int changes = 0;
    for (const TTakenObject& operand : operands) {
        if (Run.Code == moUnionObjects) {
            current = factory.CombineFeatures(current, operand.Feature);
        } else {
            // Tested against the result so far, not the original target, so an operand that met
            // only an already removed part is skipped. A union has no such test and also joins
            // objects that lie apart.
            if (!factory.IntersectionTest(current, operand.Feature))
                continue;
            current = Run.Code == moErasePart ? factory.EraseFeature(current, operand.Feature)
                                              : factory.IntersectFeatures(current, operand.Feature);
        }
        // The exception leaves before the write below, so the target keeps its shape when nothing
        // would remain of it.
        if (current.Parts().Count() < 1)
            throw engine::MapEngineError(QStringLiteral("От целевого объекта ничего не остается."));
        ++changes;
    }
    if (changes == 0) {
        ShowError(QStringLiteral("Ошибка"), NotDoneText(Run.Code));
        return;
    }
    // Written before the question, so answering no keeps the new shape and only spares the
    // operands.
    WriteFeatureFrom(w.Map(), target, current);

    if (AskConfirmation(QStringLiteral("Удалить объекты, которые были задействованы в изменении целевого?"),
                        mbYes | mbNo) != mrYes)
        return;
    // From here on the run carries the name of the deletion step instead of that of the operation
    // itself.
    Run.Stage = MapOperationName(Run.Code) + QStringLiteral(", удаление лишних объектов");
    if (engine::Layer* layer = target.Layer())
        layer->Selection().ClearSelection();
    for (const TTakenObject& operand : operands)
        operand.Layer->Layer->DeleteFeature(operand.Feature);
    NotifyFeaturesDeleted(Run.Layers, w.AnalysisTargetLayer());
}

// Returns void so that SplitByPolyline can report and leave in one return statement.
void ShowSplitError(const QString& Reason)
{
    ShowError(QStringLiteral("Ошибка"), OperationErrorText(MapOperationName(moSplitByPolyline), Reason));
}

// Code 3 on a region: the first piece replaces the target, pieces whose centre lies in it become
// its holes, the others new objects. Returns the number of pieces.
int SplitRegion(MapWindowContext& W, const Feature& Pieces, const engine::Style& Style)
{
    engine::FeatureFactory& factory = W.Map().FeatureFactory();
    Feature target;
    QList<Feature> added;
    int count = 0;
    // Parts count from 1. Each becomes a closed region of its own, so that it can be tested and
    // placed separately.
    for (int p = 1; p <= Pieces.Parts().Count(); ++p) {
        engine::Points ring = CutPoints(Pieces.Parts().Item(p));
        ClosePointRing(static_cast<int>(FeatureType::Region), ring);
        const Feature piece = factory.CreateRegion(ring, Style);
        // With parts A, B inside A and C apart, A becomes the target, B is erased from it and C is
        // added, giving a count of 3. The test runs against the target with its earlier holes
        // already cut.
        if (count == 0)
            target = piece;
        else if (factory.IntersectionTest(piece, target, engine::GeometryOps::TestCentreWithin))
            target = factory.EraseFeature(target, piece);
        else
            added.append(piece);
        ++count;
    }
    if (count == 0)
        return 0;
    // Comes after the last piece is sorted, because the target has to be written with its holes in
    // it.
    WriteFeatureFrom(W.Map(), W.AnalysisTarget(), target);
    for (const Feature& piece : added)
        AddFeatureRounded(W.Map(), *W.AnalysisTarget().Layer(), piece);
    return count;
}

// Code 3 on a polyline: the pieces walked point by point, a new line at every crossing.
int SplitLine(MapWindowContext& W, const Feature& Pieces, const engine::Points& Crossings,
              const engine::Style& Style)
{
    engine::FeatureFactory& factory = W.Map().FeatureFactory();
    // The comparison is exact, so it has to be given the coordinates as the engine returned them
    // and not the truncated ones.
    const auto isCrossing = [&](const engine::Point& P) {
        for (const engine::Point& c : Crossings.List())
            if (c.X == P.X && c.Y == P.Y)
                return true;
        return false;
    };
    QList<Feature> lines;
    engine::Points current;
    // A run of fewer than two points is no line and is dropped. The collector is emptied either
    // way.
    const auto finish = [&] {
        if (current.Count() >= 2)
            lines.append(factory.CreateLine(current, Style));
        current = engine::Points();
    };
    // A line from (0,0) to (10,0) cut at (5,0) gives two parts. The first ends at the crossing and
    // yields one line, leaving (5,0) as the start of the next. The second part begins with that
    // same point, which is skipped as repeated, and ends at (10,0) with the second line.
    for (int p = 1; p <= Pieces.Parts().Count(); ++p) {
        const engine::PointList& points = Pieces.Parts().Item(p).List();
        for (int i = 0; i < points.size(); ++i) {
            // Truncated before the comparison with the last point, so points that differ only
            // beyond the kept precision merge into one.
            const engine::Point cut(TruncCoord(points[i].X), TruncCoord(points[i].Y));
            const bool repeated = current.Count() > 0 && current.X(current.Count()) == cut.X &&
                                  current.Y(current.Count()) == cut.Y;
            if (!repeated)
                current.Add(cut);
            const bool crossing = isCrossing(points[i]);
            // The crossing closes one line and opens the next, so neighbouring lines share that
            // point. A crossing with nothing before it only starts a line.
            if (crossing && current.Count() >= 2) {
                finish();
                current.Add(cut);
            } else if (!crossing && i + 1 == points.size()) {
                finish();
            }
        }
    }
    // At most a lone crossing point is left by now, and this drops it.
    finish();
    if (lines.isEmpty())
        return 0;
    // The first line takes over the target object, the others become new objects on the same
    // layer.
    WriteFeatureFrom(W.Map(), W.AnalysisTarget(), lines.first());
    for (int i = 1; i < lines.size(); ++i)
        AddFeatureRounded(W.Map(), *W.AnalysisTarget().Layer(), lines.at(i));
    return static_cast<int>(lines.size());
}

void SplitByPolyline(TOperationRun& Run)
{
    MapWindowContext& w = Run.Window();
    TMapXLayer* editable = EditableLayerRecord(Run.Layers);
    if (!w.HasAnalysisTarget() || !SelectionLayerRecord(Run.Layers) || !editable)
        return;
    const Feature& target = w.AnalysisTarget();
    const bool region = target.Type() == FeatureType::Region;
    const bool line = target.Type() == FeatureType::Polyline;
    // A target of another type passes here on purpose, to get its own warning further down.
    if ((region || line) && !LayerAdmitsTool(*editable, region ? ToolPolygon : ToolPolyline))
        return;
    // The target is already left out, so a target line on the selection layer does not count as
    // the cutting line.
    const QList<TTakenObject> lines = Operands(w, TObjectScope::SelectionLayer, otPolyline);
    if (lines.size() != 1) {
        ShowWarning(QStringLiteral("Выделите одну полилинию, которой нужно разрезать объект."));
        return;
    }
    if (!region && !line) {
        ShowWarning(QStringLiteral("Целевым может быть многоугольник или ломаная."));
        return;
    }
    const engine::Parts& parts = lines.first().Feature.Parts();
    if (parts.Count() < 1)
        return ShowSplitError(QStringLiteral("В полилинии нет полигонов."));
    if (parts.Item(1).Count() < 1)
        return ShowSplitError(QStringLiteral("В полилинии в полигоне нет узлов."));
    if (parts.Item(1).Count() < 3)
        return ShowSplitError(QStringLiteral("В полилинии должно быть не менее 3х узлов."));

    // There and back along the line: a region of no area that cuts what it crosses.
    engine::Points cutter = CutPoints(parts.Item(1));
    // For nodes A, B, C this appends C, B, A, so the path ends where it started. Only the first
    // part of the polyline is used.
    for (int i = parts.Item(1).Count(); i >= 1; --i)
        cutter.AddXY(TruncCoord(parts.Item(1).X(i)), TruncCoord(parts.Item(1).Y(i)));
    engine::FeatureFactory& factory = w.Map().FeatureFactory();
    const Feature cutRegion = factory.CreateRegion(cutter);
    int count = 0;
    // When the test fails count stays 0, which gives the same message as a cut that produced no
    // pieces.
    if (factory.IntersectionTest(target, cutRegion)) {
        const Feature pieces = factory.EraseFeature(target, cutRegion);
        const engine::Style style = w.AnalysisTargetStyle();
        // The crossings are computed from the target before SplitLine is entered, and so before it
        // rewrites that target.
        count = region ? SplitRegion(w, pieces, style)
                       : SplitLine(w, pieces, factory.IntersectionPoints(target, cutRegion, 11), style);
    }
    if (count == 0)
        ShowSplitError(
            QStringLiteral("Целевой объект не пересекается с линией или линия проходит по границе."));
}

// Ring of the first part, 1-based, repeated points and the closing point left out.
TDinArrayOfPoints FirstRing(const Feature& F)
{
    // The extra point at index 0 makes the indices match the 1-based node numbers, so callers take
    // size() - 1 as the number of points. A feature without parts gives a ring of 0 points.
    TDinArrayOfPoints ring;
    if (F.Parts().Count() > 0)
        PointsToArray(F.Parts().Item(1), ring, true, true, false);
    PrependEmptyPoint(ring);
    return ring;
}

// The number typed for "№ узла привязки": 0 for none, -1 when the dialog was cancelled.
int AskAttachmentNode()
{
    // Without the dialog the node is simply left open, as if none had been typed.
    if (!FormDialog)
        return 0;
    TFormDialog& d = *FormDialog;
    // The dialog object is shared, so the fields of its previous use have to go first.
    d.Clear();
    d.SetCaption(QStringLiteral("Параметры"));
    d.AddField(dfEdit, QStringLiteral("№ узла привязки"), QStringLiteral("B0"), QString(), false, true, 100);
    d.SetEditFilter(QStringLiteral("B0"), 0);
    d.AlignFields();
    if (d.ShowModal() != mrOk)
        return -1;
    QString text;
    d.GetFieldText(QStringLiteral("B0"), text);
    bool ok = false;
    const int node = text.trimmed().toInt(&ok);
    // Unreadable text, 0 and negative numbers all mean no fixed node. They must not become
    // negative, because the caller takes that as cancelled.
    return ok && node > 0 ? node : 0;
}

// Splices hole H into ring T at T[I] and H[J]: T[1..I], H[J] around to H[J] again, T[I], T[I+1..].
void SpliceLoop(TDinArrayOfPoints& T, const TDinArrayOfPoints& H, int I, int J)
{
    // With T = A B C D, H = p q r, I = 2 and J = 3 the result is A B r p q r B C D. Repeating r
    // and B makes the way in and the way back run along the same segment, so one ring holds both
    // outlines. T grows by nH + 2 points.
    const int nH = static_cast<int>(H.size()) - 1;
    TDinArrayOfPoints spliced = T.mid(0, I + 1);
    for (int k = 0, j = J; k < nH; ++k, j = RingNextIndex1(j, nH))
        spliced.append(H[j]);
    spliced.append(H[J]);
    spliced.append(T[I]);
    spliced.append(T.mid(I + 1));
    T = spliced;
}

void CutLoops(TOperationRun& Run)
{
    MapWindowContext& w = Run.Window();
    TMapXLayer* editable = EditableLayerRecord(Run.Layers);
    if (!w.HasAnalysisTarget() || !SelectionLayerRecord(Run.Layers) || !editable)
        return;
    if (!LayerAdmitsTool(*editable, ToolPolygon))
        return;
    const QList<TTakenObject> holes = Operands(w, TObjectScope::SelectionLayer, otRegion);
    if (holes.isEmpty()) {
        ShowWarning(QStringLiteral(
            "Выделите один или несколько многоугольников, которые нужно вырезать из объекта."));
        Run.KeepTarget = true;
        return;
    }
    const Feature& target = w.AnalysisTarget();
    if (target.Type() != FeatureType::Region) {
        ShowWarning(QStringLiteral("Целевым может быть многоугольник."));
        return;
    }
    int node = 0;
    // Caps Lock is the switch for choosing the node by hand. It works for a single hole only,
    // since each splice shifts the node numbers of the ring and a typed number would not fit the
    // next hole.
    if (platform::CapsLockToggled() && holes.size() == 1) {
        node = AskAttachmentNode();
        if (node < 0) {
            Run.KeepTarget = true;
            return;
        }
    }
    engine::FeatureFactory& factory = w.Map().FeatureFactory();
    TDinArrayOfPoints T = FirstRing(target);
    bool spliced = false;
    for (const TTakenObject& hole : holes) {
        if (!factory.IntersectionTest(target, hole.Feature))
            continue;
        const TDinArrayOfPoints H = FirstRing(hole.Feature);
        const int nH = static_cast<int>(H.size()) - 1;
        const int nT = static_cast<int>(T.size()) - 1;
        const auto inHole = [&](const TMapPoint& P) {
            for (int j = 1; j <= nH; ++j)
                if (H[j].X == P.X && H[j].Y == P.Y)
                    return true;
            return false;
        };
        // When each point of the ring is also a point of the hole, the two count as the same shape
        // and the hole is skipped. An empty ring leaves the flag true and is skipped too.
        bool coincide = true;
        for (int i = 1; i <= nT && coincide; ++i)
            coincide = inHole(T[i]);
        if (coincide)
            continue;
        // Looks for the shortest link between hole and ring, comparing every pair of points. Of
        // equal distances the first one found stays, and INT_MAX stands for none found yet.
        double best = INT_MAX;
        int bestI = 0, bestJ = 0;
        for (int j = 1; j <= nH; ++j)
            for (int i = 1; i <= nT; ++i) {
                // A typed node allows only itself on the ring side. If its number is above nT no
                // pair is found, bestI stays 0 and the hole is passed over below.
                if (node > 0 && i != node)
                    continue;
                const double d = PointDistance(H[j].X, H[j].Y, T[i].X, T[i].Y);
                if (d < best) {
                    best = d;
                    bestI = i;
                    bestJ = j;
                }
            }
        if (bestI == 0 || bestI > nT || best == INT_MAX)
            continue;
        // The ring now contains this hole, so the next one may attach to a point of it. That is
        // why nT is taken anew in each round.
        SpliceLoop(T, H, bestI, bestJ);
        spliced = true;
    }
    // Reached when no hole met the target, when those that did coincide with it, or when a typed
    // node does not exist.
    if (!spliced) {
        ShowError(QStringLiteral("Ошибка"),
                  QStringLiteral(
                      "Операция: Вырезание петлями\rОшибка: Целевой объект не пересекается ни с одним из "
                      "выделенным или они совпадают."));
        return;
    }
    engine::Points ring;
    // Drops the extra point at index 0; the ring is then closed again, since FirstRing had left
    // the closing point out.
    ArrayToPoints(T.mid(1), ring);
    ClosePointRing(static_cast<int>(FeatureType::Region), ring);
    WriteFeatureFrom(w.Map(), w.AnalysisTarget(), factory.CreateRegion(ring, target.Style()));
}

void ReplaceGeometry(TOperationRun& Run)
{
    MapWindowContext& w = Run.Window();
    TMapXLayer* editable = EditableLayerRecord(Run.Layers);
    if (!w.HasAnalysisTarget() || !SelectionLayerRecord(Run.Layers) || !editable)
        return;
    if (!LayerAdmitsTool(*editable, ToolPolygon))
        return;
    // Counts the whole selection of the window with the target included, so selecting the target
    // along with the source is refused.
    if (w.SelectionCount() != 1) {
        ShowWarning(QStringLiteral("Необходимо выделить только один объект."));
        return;
    }
    // Compares object identity and not shape: a different object of equal shape is still accepted.
    if (w.SelectedFeature().SameAs(w.AnalysisTarget())) {
        ShowWarning(QStringLiteral("Исходный объект совпадает с выделенным. Заменять нечего."));
        return;
    }
    const Feature selected = w.SelectedFeature();
    // The selected object itself is not deleted, so it stays next to the changed target.
    WriteFeatureFrom(w.Map(), w.AnalysisTarget(), selected);
}

} // namespace

// Has to run before these codes can be carried out. The first three share one handler, which tells
// them apart by Run.Code.
void RegisterTargetOperations()
{
    RegisterGisOperation(moUnionObjects, TargetBoolean);
    RegisterGisOperation(moErasePart, TargetBoolean);
    RegisterGisOperation(moKeepOverlap, TargetBoolean);
    RegisterGisOperation(moSplitByPolyline, SplitByPolyline);
    RegisterGisOperation(moCutLoop, CutLoops);
    RegisterGisOperation(moReplaceGeometry, ReplaceGeometry);
}
