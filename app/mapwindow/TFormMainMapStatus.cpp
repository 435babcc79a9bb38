// Status texts of the map window (scale, cursor, measurement, ruler), the queries the main window
// asks about selection and editable layers many times a second, unit names and the feedback to the
// main window's preset-layer buttons and layer frame.
#include "app/dialogs/TFormMapSettings.h"
#include "app/layerpanel/PresetLayers.h"
#include "app/layerpanel/TFrameLayers.h"
#include "app/mapwindow/TFormMainMap.h"
#include "core/base/Strings.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapLayersHost.h"
#include "core/layers/MapXLayer.h"
#include "core/layers/NoLayer.h"
#include "core/settings/MapGlobal.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/coords/CoordSys.h"

#include <QAbstractButton>
#include <QAction>
#include <cmath>
#include <exception>

namespace {
constexpr int HectareUnit = 29;

QString Fixed4(double Value)
{
    return FloatToStrFixed(4, Value);
}

// The value cut (never rounded) after its fourth decimal. The decimal text is taken at 15
// significant digits first, so that a value stored as 1.23449999... reads as 1.2345.
double CutAfterFourthDecimal(double Value)
{
    if (!std::isfinite(Value))
        return Value;
    QString s = QString::number(Value, 'g', 15);
    if (s.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        return std::fabs(Value) < 1.0 ? 0.0 : Value; // tiny: no decimal above the fifth; huge: none at all
    const qsizetype point = s.indexOf(QLatin1Char('.'));
    if (point >= 0 && s.size() > point + 5)
        s.truncate(point + 5);
    const double cut = s.toDouble();
    return cut == 0.0 ? 0.0 : cut;
}
} // namespace

QString TFormMainMap::GetScaleText()
{
    return QStringLiteral("1см = ") + Fixed4(DistancePerCm()) + QLatin1Char(' ') + FLengthUnitText;
}

QString TFormMainMap::GetCursorText()
{
    return FloatToStrGeneral(CutAfterFourthDecimal(FCursorX)) + QLatin1Char(' ') + FCoordUnitText +
           QStringLiteral("; ") + FloatToStrGeneral(CutAfterFourthDecimal(FCursorY)) + QLatin1Char(' ') +
           FCoordUnitText;
}

QString TFormMainMap::GetMeasureText()
{
    try {
        if (FDrawing) {
            const double d = Map().Distance(FLastPointX, FLastPointY, FCursorX, FCursorY);
            return QStringLiteral("P=") + Fixed4(d) + QLatin1Char(' ') + FLengthUnitText;
        }
        if (FSelCount == 1) {
            if (!FHasSelFeature)
                return {};
            const double area = FeatureArea(FSelFeature, Map(), HectareUnit);
            return QStringLiteral("S=") + Fixed4(area) + QStringLiteral(" га");
        }
    } catch (const std::exception&) {
        // The status bar shows nothing rather than an error four times a second.
    }
    return {};
}

void TFormMainMap::GetRulerTexts(QString& Segment, QString& Total, bool Finished)
{
    double total = 0;
    double segment = 0;
    try {
        engine::Map& map = Map();
        for (int i = 1; i < FRulerPoints.size(); ++i)
            total += map.Distance(FRulerPoints[i - 1].X, FRulerPoints[i - 1].Y, FRulerPoints[i].X,
                                  FRulerPoints[i].Y);
        if (!Finished && !FRulerPoints.isEmpty()) {
            const TMapPoint& last = FRulerPoints.last();
            segment = map.Distance(last.X, last.Y, FCursorX, FCursorY);
            total += segment;
        }
    } catch (const std::exception&) {
        // A distance between systems that cannot meet: the sums found so far stand.
    }
    Segment = Fixed4(segment) + QLatin1Char(' ') + FLengthUnitText;
    Total = Fixed4(total) + QLatin1Char(' ') + FLengthUnitText;
}

bool TFormMainMap::SetRulerActive(const QString& Text)
{
    if (Text == NoLayerName)
        return FRulerActive;
    // A number is true unless 0; "True" and "False" in any case; any other text changes nothing.
    const QString t = Text.trimmed();
    bool isNumber = false;
    const double number = t.toDouble(&isNumber);
    if (isNumber)
        FRulerActive = number != 0;
    else if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        FRulerActive = true;
    else if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        FRulerActive = false;
    return FRulerActive;
}

int TFormMainMap::CountLayersWithSelection()
{
    int count = 0;
    for (const auto& layer : Map().Layers()) {
        TMapXLayer* rec = FindRecord(layer->Name());
        if (!IsSelectableVisibleLayer(rec))
            continue;
        if (layer->Selection().Clone().Count() != 0)
            ++count;
    }
    return count;
}

QString TFormMainMap::GetEditableSelectionLayer() const
{
    return FEditLayerName == FSelectionLayerName ? FEditLayerName : NoLayerName;
}

QStringList TFormMainMap::GetEditCandidateLayers()
{
    QStringList names;
    for (const auto& layer : Map().Layers()) {
        TMapXLayer* rec = FindRecord(layer->Name());
        if (IsWritableVisibleLayer(rec))
            names << rec->Name;
    }
    return names;
}

void TFormMainMap::RefreshUnitNames()
{
    engine::Map& map = Map();
    int coordUnit = -1;
    try {
        coordUnit = map.NumericCoordSys().Units();
    } catch (const std::exception&) {
        // An unknown unit gives empty names.
    }
    FCoordUnitText = DistanceUnitShortName(coordUnit);
    FCoordUnitLongText = DistanceUnitLongName(coordUnit);
    FLengthUnitText = DistanceUnitShortName(map.MapUnit());
    FLengthUnitLongText = DistanceUnitLongName(map.MapUnit());
    FAreaUnitText = AreaUnitShortName(map.AreaUnit());
    FAreaUnitLongText = AreaUnitLongName(map.AreaUnit());
}

void TFormMainMap::ApplyMapSettings()
{
    engine::Map& map = Map();
    map.SetDefaultStyle(CurrentStyle);
    map.SetMapUnit(::MapUnit);
    map.SetAreaUnit(::AreaUnit);
    map.SetPaperUnit(::PaperUnit);
    map.SetDefaultConversionResolution(::ConversionResolution);
    RefreshUnitNames();
}

void TFormMainMap::ShowMapSettings()
{
    if (EditMapSettings(Map(), MapHasRasterLayer(Map(), FLayers)))
        RefreshUnitNames();
}

void TFormMainMap::MarkPresetLayerButtons()
{
    if (!FMainForm)
        return;
    for (const auto& layer : Map().Layers()) {
        TMapXLayer* rec = FindRecord(layer->Name());
        if (!rec || rec->Name.compare(CosmeticLayerName, Qt::CaseInsensitive) == 0)
            continue;
        // Items kept off the bar have no button: the numbers may have gaps.
        for (int n = 0; n < PresetMaxCount; ++n) {
            QObject* item = FMainForm->findChild<QObject*>(PreLayerButtonPrefix + QString::number(n));
            if (!item)
                continue;
            if (auto* button = qobject_cast<QAbstractButton*>(item)) {
                if (button->text() != rec->FileName)
                    continue;
                if (button->isCheckable())
                    button->setChecked(true);
                else
                    button->setDown(true);
            } else if (auto* action = qobject_cast<QAction*>(item)) {
                if (action->text() != rec->FileName)
                    continue;
                action->setCheckable(true);
                action->setChecked(true);
            } else {
                continue;
            }
            item->setProperty("Tag", 1);
            break;
        }
    }
}

void TFormMainMap::BindLayerFrame(TFrameLayers* Frame)
{
    if (Frame)
        Frame->SetMapWindow(this);
}
