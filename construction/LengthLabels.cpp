/*
 * Writes the length of each side of the selected polygons and polylines as a text object into a
 * chosen table. LabelLengths has AskLabels store the settings, finds the target layer named there
 * and takes the objects; LabelPart then labels one part at a time. The settings travel through
 * ConstructionParams and RememberedParams, so the dialog must come before the labelling. Writing
 * labels changes the map's numeric coordinate system, so it is saved first, set again for each
 * measurement and put back at the end.
 */
#include "construction/LengthLabels.h"

#include "construction/ConstructionSettings.h"
#include "construction/OperationConventions.h"
#include "construction/OperationFrame.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/geometry/CoordRounding.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/geometry/MathOp.h"
#include "core/geometry/SideLabels.h"
#include "core/gui/EditFilters.h"
#include "core/gui/TFormDialog.h"
#include "core/gui/UnitCombos.h"
#include "core/layers/LayerLists.h"
#include "core/layers/MapLayersHost.h"
#include "core/layers/MapTools.h"
#include "core/layers/WorkLayers.h"
#include "core/settings/MapGlobal.h"
#include "engine/FeatureFactory.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"

#include <QComboBox>
#include <cmath>

namespace {

// The dialog's "-1" of the vertex precision and the value kept for it: the vertex as stored.
constexpr int VerticesAsStored = -2;
// The position of the parallel entry in PlacementItems; the two must change together.
constexpr int PlacementParallel = 1;

// The chosen text itself is parsed as the number, so new entries must be whole numbers.
const QStringList DigitItems = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                QStringLiteral("3"), QStringLiteral("4")};
const QStringList PrecisionItems = {QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("1"),
                                    QStringLiteral("2"),  QStringLiteral("3"), QStringLiteral("4")};
const QStringList PlacementItems = {QStringLiteral("На расстоянии"), QStringLiteral("Параллельно")};

// The dialog, filled from and read back into the remembered values; false when cancelled.
bool AskLabels(MapLayersHost& Window)
{
    TConstructionParams& r = ConstructionParams;
    TLengthLabelSettings& s = r.LengthLabelSettings;
    // The dialog gets this local copy, and the remembered style is replaced only after OK.
    engine::Style style = RememberedParams.DistanceLabelTextStyle;
    TFormDialog& d = BeginTableDialog(Window, QStringLiteral("Проставить расстояния"), s.Table, dfTextStyle,
                                      QStringLiteral("Стиль текста"), style, 300);
    d.AddField(dfEdit, QStringLiteral("Расстояние до текста"), QStringLiteral("B2"),
               FloatToStrGeneral(s.Offset), true, true, 50);
    d.SetEditFilter(QStringLiteral("B2"), 1);
    d.AddField(dfCombo, QStringLiteral("В единицах измерения"), QStringLiteral("B3"), QString(), true, true,
               170);
    FillUnitCombo(1, qobject_cast<QComboBox*>(d.FieldControl(QStringLiteral("B3"))), s.Unit);
    d.AddField(dfEdit, QStringLiteral("Добавить после"), QStringLiteral("B4"), s.Suffix, false, true, 50);
    d.AddField(dfCombo, QStringLiteral("Кол-во знаков после запятой"), QStringLiteral("B5"),
               QString::number(s.Digits), true, true, 50);
    d.AddComboItems(QStringLiteral("B5"), DigitItems);
    // A remembered value missing from the list sets no index; the field then has just the text
    // passed to AddField.
    if (const int at = int(DigitItems.indexOf(QString::number(s.Digits))); at >= 0)
        d.SetComboIndex(QStringLiteral("B5"), at);
    d.AddField(dfCombo, QStringLiteral("Расположить надпись"), QStringLiteral("B6"),
               PlacementItems.value(s.Placement), true, true, 100);
    d.AddComboItems(QStringLiteral("B6"), PlacementItems);
    if (s.Placement >= 0 && s.Placement < PlacementItems.size())
        d.SetComboIndex(QStringLiteral("B6"), s.Placement);
    // VerticesAsStored is -2 inside the program but "-1" in the list, and the reading below turns
    // it back: -2 shows as "-1" and returns as -2, while 3 stays 3 both ways.
    const QString precision = QString::number(s.VertexDigits == VerticesAsStored ? -1 : s.VertexDigits);
    d.AddField(dfCombo, QStringLiteral("Точность коор-ты каждой точки (знаков после запятой)"),
               QStringLiteral("B7"), precision, true, true, 50);
    d.AddComboItems(QStringLiteral("B7"), PrecisionItems);
    if (const int at = int(PrecisionItems.indexOf(precision)); at >= 0)
        d.SetComboIndex(QStringLiteral("B7"), at);
    d.AlignFields();
    if (d.ShowModal() != mrOk)
        return false;

    s.Table = ChosenDialogTable(d);
    QString text;
    RememberedParams.DistanceLabelTextStyle = style;
    d.GetFieldText(QStringLiteral("B2"), text);
    // Text that is no number leaves the old offset in place, and a negative one becomes 0, so -5
    // is stored as 0.
    if (double offset = 0; ReadTypedNumber(text, offset))
        s.Offset = std::max(0.0, offset);
    s.Unit = ChosenUnitCode(1, qobject_cast<QComboBox*>(d.FieldControl(QStringLiteral("B3"))), s.Unit);
    d.GetFieldText(QStringLiteral("B4"), s.Suffix);
    d.GetFieldText(QStringLiteral("B5"), text);
    bool ok = false;
    const int digits = text.trimmed().toInt(&ok);
    // A text that does not parse keeps the previous number of digits.
    if (ok)
        s.Digits = digits;
    // A negative index means that no entry is chosen, so the previous placement stays.
    if (const int placement = d.FieldItemIndex(QStringLiteral("B6")); placement >= 0)
        s.Placement = placement;
    d.GetFieldText(QStringLiteral("B7"), text);
    const int vertexDigits = text.trimmed().toInt(&ok);
    if (ok)
        s.VertexDigits = vertexDigits == -1 ? VerticesAsStored : vertexDigits;
    return true;
}

TMapPoint Rounded(const TMapPoint& P, int Digits)
{
    TMapPoint r;
    // The cut to four decimals comes before the rounding and can decide the last digit: with 4
    // digits, 1.23456 is cut to 1.2345 and stays so, where rounding it directly would give 1.2346.
    r.X = RoundCoord(Digits, TruncCoord(P.X));
    r.Y = RoundCoord(Digits, TruncCoord(P.Y));
    return r;
}

// The labels of one part of Object; a part whose direction cannot be told gets the error box and
// no labels. Every side is measured in Numeric, the map's own system (each label written leaves the
// local system of its point behind).
void LabelPart(MapLayersHost& Window, engine::Layer& Target, const engine::Feature& Object, int Part,
               const engine::CoordSys& Numeric)
{
    const TConstructionParams& r = ConstructionParams;
    const TLengthLabelSettings& s = r.LengthLabelSettings;
    engine::Map& map = Window.Map();
    const bool region = Object.Type() == engine::FeatureType::Region;
    TDinArrayOfPoints ring;
    PointsToArray(Object.Parts().Item(Part), ring, region, false, false);
    const int n = int(ring.size());
    const TTurnSide orientation = RingOrientation(ring, n);
    if (orientation == tsNone) {
        ShowError(QStringLiteral("Ошибка"),
                  QStringLiteral("Операция: Проверка объекта\rОшибка: Определение направления обхода."));
        return;
    }
    // Labels go to the side opposite to the one RingOrientation returns, which is why a part
    // without an orientation cannot be labelled.
    const TTurnSide side = OppositeSide(orientation);
    // A polyline has no side from its last point back to its first.
    const int sides = region ? n : n - 1;
    for (int i = 0; i < sides; ++i) {
        const TMapPoint p1 = Rounded(ring[i], s.VertexDigits);
        // In a polygon the last side runs from the last point to the first; a polyline's loop ends
        // before the index would wrap.
        const TMapPoint p2 = Rounded(ring[RingNextIndex(i, n)], s.VertexDigits);
        map.SetNumericCoordSys(Numeric);
        const double length = MapDistance(map, s.Unit, p1.X, p1.Y, p2.X, p2.Y);
        // Coarse rounding can merge two vertices: with 0 digits, (10.2, 5.1) and (10.4, 5.3) both
        // become (10, 5), and such a side gets no label.
        if (length == 0.0)
            continue;
        const QString text = FloatToStrFixed(s.Digits, length) + s.Suffix;
        // A fresh copy for each side keeps its rotation out of the remembered style and out of the
        // next label.
        engine::Style turned = RememberedParams.DistanceLabelTextStyle;
        turned.SetTextRotation(s.Placement == PlacementParallel ? SideLabelRotation(p1, p2) : 0);
        AddSideLabel(map, Target, p1, p2, side, s.Offset, text, turned, Window.DistancePerCm());
    }
}

} // namespace

void LabelLengths(TOperationRun& Run)
{
    MapLayersHost& w = Run.Layers;
    // Only the existence of a selection layer matters here; the objects are taken from all layers
    // below.
    if (!SelectionLayerRecord(w))
        return;
    if (!AskLabels(w))
        return;
    TMapXLayer* target = TargetLayerRecord(w, ConstructionParams.LengthLabelSettings.Table, mtText);
    if (!target)
        return;
    // The list is complete before the first label is written, so the new texts are not walked as
    // objects.
    const QList<TTakenObject> taken = TakeObjects(w, TObjectScope::AllLayers, otRegion | otPolyline);
    engine::Map& map = w.Map();
    // Read before the first label is added, while the map still has its own system.
    const engine::CoordSys numeric = map.NumericCoordSys();
    for (const TTakenObject& object : taken) {
        for (int p = 1; p <= object.Feature.Parts().Count(); ++p)
            LabelPart(w, *target->Layer, object.Feature, p, numeric);
    }
    // The last label leaves the system of its point set, so the map's own one has to be put back.
    map.SetNumericCoordSys(numeric);
}

void RegisterLengthLabels()
{
    RegisterGisOperation(moLabelLengths, LabelLengths);
}
