/*
 * Grows a polygon of constant width along symbols that the user selects one by one. BuildBorder
 * asks for the parameters, clears the state and starts waiting for selections;
 * BuildBorderSelection then handles each selected object. From the second point on it extends the
 * two side lines, and WriteStrip turns them into an outline that is added once and replaced
 * afterwards. The points, lines and written object live in the state returned by Border, so they
 * survive between separate operation calls.
 */
#include "construction/BorderStrip.h"

#include "app/mapwindow/MapWindowContext.h"
#include "construction/ConstructionSettings.h"
#include "construction/ConstructionState.h"
#include "construction/OperationConventions.h"
#include "construction/OperationFrame.h"
#include "construction/PendingSteps.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/geometry/CoordRounding.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/geometry/MathOp.h"
#include "core/gui/EditFilters.h"
#include "core/gui/TFormDialog.h"
#include "core/layers/LayerLists.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapTools.h"
#include "core/settings/MapGlobal.h"
#include "engine/FeatureFactory.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"

#include <QPointer>
#include <QWidget>
#include <cmath>
#include <optional>

namespace {

// The strip being grown: the picked points, the two lines kept beside them and the object written.
struct TBorderState {
    // Left and Right stay empty until Centre holds two points, because a single point gives no
    // direction to offset from.
    TDinArrayOfPoints Centre, Left, Right;
    // QPointer turns null when the widget is destroyed, so a strip from a closed window is not
    // taken for one of the current window.
    QPointer<QWidget> Owner; // the map window the strip was written in
    std::optional<engine::Feature> Strip;
};

// One state serves all map windows; Owner is what tells WriteStrip that the strip belongs to
// another one. The static is created on the first call and lives until the program ends.
TBorderState& Border()
{
    static TBorderState state;
    return state;
}

// The dialog "Создание границы"; false when cancelled. The answers become the remembered values.
bool AskBorder(MapWindowContext& Window)
{
    if (!FormDialog)
        throw engine::MapEngineError(QStringLiteral("Диалог параметров не создан."));
    TConstructionParams& r = ConstructionParams;
    // Edited as a local copy and stored only after OK.
    engine::Style style = r.BorderStyle;
    TFormDialog& d = *FormDialog;
    d.Clear();
    d.SetCaption(QStringLiteral("Создание границы"));
    d.AddField(dfEdit, QStringLiteral("Ширина (в м.)"), QStringLiteral("B0"),
               FloatToStrGeneral(r.BorderWidth), true, true, 50);
    d.SetEditFilter(QStringLiteral("B0"), 1);
    d.AddField(dfCombo, QStringLiteral("Расположить"), QStringLiteral("B1"), QString(), true, true, 100);
    d.AddComboItems(QStringLiteral("B1"),
                    {QStringLiteral("Слева"), QStringLiteral("Справа"), QStringLiteral("По обе стороны")});
    d.SetComboIndex(QStringLiteral("B1"), r.BorderSide);
    d.AddField(dfRegionStyle, QStringLiteral("Стиль штриховки"), QStringLiteral("B2"), style, true, true, 1);
    d.AddField(dfCombo, QStringLiteral("В таблицу"), QStringLiteral("B3"), r.BorderTable, true, true, 200);
    d.AddComboItems(QStringLiteral("B3"), ListMapLayers(&Window.Map(), Window.LayerRecords(), lfEditable));
    d.AlignFields();
    if (d.ShowModal() != mrOk)
        return false;
    QString width;
    d.GetFieldText(QStringLiteral("B0"), width);
    ReadTypedNumber(width, r.BorderWidth);
    const int side = d.FieldItemIndex(QStringLiteral("B1"));
    // The index is stored only when it is one of the three offered sides; with nothing chosen the
    // remembered side stays.
    if (side >= 0 && side <= 2)
        r.BorderSide = side;
    r.BorderStyle = style;
    d.GetFieldText(QStringLiteral("B3"), r.BorderTable);
    return true;
}

// The right line forward, the left line backward, closed.
engine::Points Outline(const TBorderState& S)
{
    engine::Points outline;
    // Right points R1, R2 and left points L1, L2 give R1, R2, L2, L1. Walking the left line
    // backward keeps the ring from crossing itself between the two lines of a straight strip.
    for (const TMapPoint& p : S.Right)
        outline.AddXY(p.X, p.Y);
    for (auto it = S.Left.crbegin(); it != S.Left.crend(); ++it)
        outline.AddXY(it->X, it->Y);
    ClosePointRing(0, outline);
    return outline;
}

// Writes the outline as the strip object: added to the target layer the first time, its geometry
// replaced afterwards.
void WriteStrip(MapWindowContext& Window, TBorderState& S)
{
    engine::Map& map = Window.Map();
    // The layer is looked up by name on each write, so one that was removed between two selections
    // is reported here instead of being used through an old pointer.
    TMapXLayer* target = FindLayerByName(Window.LayerRecords(), ConstructionParams.BorderTable);
    if (!target || !target->Layer)
        throw engine::MapEngineError(QStringLiteral("Слой \"") + ConstructionParams.BorderTable +
                                     QStringLiteral("\" не загружен."));
    const engine::Points outline = Outline(S);
    const engine::Feature region = map.FeatureFactory().CreateRegion(outline, ConstructionParams.BorderStyle);
    // A new object is needed for the first write, after a change of window, or when the name now
    // leads to a different layer. In the remaining case the existing object takes the new
    // geometry.
    if (!S.Strip || S.Owner != Window.DialogParent() || S.Strip->Layer() != target->Layer.get()) {
        S.Strip = target->Layer->AddFeature(region);
        S.Owner = Window.DialogParent();
    } else {
        S.Strip->Update(region);
    }
    // The scope lasts to the end of the function, so it covers both setting the points and the
    // final Update.
    TNumericSysScope numeric(Window.Map());
    SetPartPoints(*S.Strip, map, outline, 1);
    S.Strip->Update();
}

} // namespace

void BuildBorder(TOperationRun& Run)
{
    MapWindowContext& w = Run.Window();
    // Giving the command again while the window waits for a selection ends the wait, without
    // opening the dialog.
    if (w.WaitingForSelection()) {
        EndSelectionWait(w);
        return;
    }
    if (!AskBorder(w))
        return;
    if (ConstructionParams.BorderWidth <= 0) {
        ShowWarning(QStringLiteral("Ширина границы не может быть меньше или равной 0."));
        return;
    }
    if (!TargetLayerRecord(Run.Layers, ConstructionParams.BorderTable, mtPolygon))
        return;
    TBorderState& s = Border();
    // Clearing Strip makes the next write add a new object; clearing Centre makes the next
    // selected symbol a first point.
    s = TBorderState();
    ShowLearnHint(w, QStringLiteral("Выделяйте точечные объекты,\rпо котором нужно создать границу."));
    BeginSelectionWait(w, moBuildBorder);
}

void BuildBorderSelection(TOperationRun& Run)
{
    MapWindowContext& w = Run.Window();
    if (!w.HasSelectedFeature() || w.SelectedFeature().Type() != engine::FeatureType::Symbol)
        return;
    const engine::Point at = w.SelectedFeature().Point();
    TMapPoint p;
    // Truncated before the comparison below, so two symbols whose coordinates differ only in the
    // dropped digits count as the same point.
    p.X = TruncCoord(at.X);
    p.Y = TruncCoord(at.Y);
    TBorderState& s = Border();
    // The first point is only remembered; the object appears with the second one.
    if (s.Centre.isEmpty()) {
        s.Centre = {p};
        return;
    }
    const TMapPoint last = s.Centre.last();
    // Selecting the same point twice in a row would give a segment of zero length, which has no
    // side to offset to.
    if (p.X == last.X && p.Y == last.Y)
        return;
    s.Centre.append(p);
    const TConstructionParams& r = ConstructionParams;
    // The count already includes the new point, so it is 2 for the first segment. The new point is
    // passed before the previous one.
    AddOffsetSegment(static_cast<int>(s.Centre.size()), r.BorderSide, s.Left, p.X, p.Y, last.X, last.Y,
                     r.BorderWidth, s.Right);
    // The outline is rebuilt from the complete lines each time, so a write does not depend on the
    // previous one having succeeded.
    RunGuarded(QStringLiteral("Создание границы"), [&] { WriteStrip(w, s); });
}

void RegisterBorderStrip()
{
    RegisterGisOperation(moBuildBorder, BuildBorder);
    RegisterGisOperation(moBuildBorderSelection, BuildBorderSelection);
}
