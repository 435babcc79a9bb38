#include "documents/OverlapSearch.h"

#include "app/mapwindow/TFormMainMap.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/gui/TFormDialog.h"
#include "core/gui/TFormDlgEditFile.h"
#include "core/layers/LayerAccess.h"
#include "core/layers/LayerLists.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapXLayer.h"
#include "core/layers/NoLayer.h"
#include "core/settings/MapGlobal.h"
#include "documents/DocumentSettings.h"
#include "documents/TFormGetTables.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/view/EngineDialog.h"

#include <QListWidget>

#include <exception>
#include <optional>

namespace {

constexpr int HectareUnit = 29;
constexpr int SquareMetreUnit = 21;
const QChar Cr(13);

bool isPointType(engine::FeatureType Type)
{
    return Type == engine::FeatureType::Symbol || Type == engine::FeatureType::MultiPoint;
}

// The report line of a kept object; none for the kinds the report leaves out. A region whose
// overlap has no area is kept only in mode 1.
struct TOverlapVerdict {
    bool Keep = false;
    QString Line;
};

TOverlapVerdict judge(const engine::Feature& Object, const engine::Feature& Overlap, double Area,
                      double OverlapArea, int Mode, int Number)
{
    const QString head = QStringLiteral("Объект № ") + QString::number(Number);
    const auto area = [](double Value) { return FloatToStrFixed(4, Value); };
    switch (Object.Type()) {
    case engine::FeatureType::Region:
        if (OverlapArea != 0)
            return {true, head + QStringLiteral(", S=") + area(Area) + QStringLiteral(", Sнакл.=") +
                              area(OverlapArea)};
        if (Mode == 1)
            return {true, head + QStringLiteral(", S=") + area(Area) + QStringLiteral(", Sнакл.=касание")};
        return {false, QString()};
    case engine::FeatureType::Polyline:
        if (Overlap.Type() == engine::FeatureType::Polyline)
            return {true, head + QStringLiteral(", S=0 линия, Sнакл.=0 линия")};
        if (isPointType(Overlap.Type()))
            return {true, head + QStringLiteral(", S=0 линия, Sнакл.=0 точка")};
        return {true, QString()};
    default:
        if (isPointType(Object.Type()))
            return {true, head + QStringLiteral(", S=0 точка, Sнакл.=0 точка")};
        return {true, QString()};
    }
}

// The search parameters; false when cancelled.
bool askParameters(TDocumentParams& R)
{
    const QStringList modes{QStringLiteral("Те, что внутри или накладываются"),
                            QStringLiteral("Все пересечения и соприкосновения")};
    FormDialog->Clear();
    FormDialog->SetCaption(QStringLiteral("Параметры"));
    FormDialog->AddField(dfCombo, QStringLiteral("Поиск пересечений"), QStringLiteral("B0"), QString(), false,
                         true, 300);
    FormDialog->AddComboItems(QStringLiteral("B0"), modes);
    FormDialog->SetComboIndex(QStringLiteral("B0"), R.OverlapSearchMode);
    FormDialog->AddField(dfCheck, QStringLiteral("Показать подробности наложений"), QStringLiteral("B1"),
                         R.OverlapShowDetails ? QStringLiteral("1") : QStringLiteral("0"), false, true, 50);
    FormDialog->AddField(dfCombo, QStringLiteral("Единица измерений"), QStringLiteral("B2"),
                         R.OverlapAreaUnit, false, true, 50);
    FormDialog->AddComboItems(QStringLiteral("B2"), {QStringLiteral("га"), QStringLiteral("кв.м")});
    FormDialog->SetComboIndex(QStringLiteral("B2"), R.OverlapAreaUnit == QStringLiteral("кв.м") ? 1 : 0);
    FormDialog->AlignFields();
    if (FormDialog->ShowModal() != mrOk)
        return false;
    R.OverlapSearchMode = FormDialog->FieldItemIndex(QStringLiteral("B0")) == 1 ? 1 : 0;
    R.OverlapShowDetails = FormDialog->FieldChecked(QStringLiteral("B1"));
    FormDialog->GetFieldText(QStringLiteral("B2"), R.OverlapAreaUnit);
    return true;
}

} // namespace

int OverlapAreaUnitCode(const QString& Unit)
{
    return Unit == QStringLiteral("кв.м") ? SquareMetreUnit : HectareUnit;
}

TOverlapResult SearchLayerOverlaps(engine::Map& Map, const engine::Features& Found,
                                   const engine::Feature& Selected, int OwnKey, int Mode, int AreaUnit)
{
    TOverlapResult result{Found, {}};
    result.Kept.RemoveAll();
    int number = 0;
    for (const engine::Feature& object : Found) {
        if (OwnKey > 0 && object.FeatureKey() == OwnKey)
            continue;
        try {
            const double area = FeatureArea(object, Map, AreaUnit);
            const engine::Feature overlap = Map.FeatureFactory().IntersectFeatures(object, Selected);
            const double overlapArea = FeatureArea(overlap, Map, AreaUnit);
            const TOverlapVerdict verdict = judge(object, overlap, area, overlapArea, Mode, number + 1);
            if (!verdict.Keep)
                continue;
            ++number;
            result.Kept.Add(object);
            if (!verdict.Line.isEmpty())
                result.Lines << verdict.Line;
        } catch (const std::exception&) {
            // An object that cannot be measured is left out of the result.
        }
    }
    return result;
}

void FindIntersections(TFormMainMap& M)
{
    const QString selectedLayer = M.GetSelectedLayerName();
    if (IsNoLayer(selectedLayer) ||
        M.FSelFeature.Type() == engine::FeatureType::Null)
        return;
    engine::Map& map = M.Map();
    TFormGetTables pick(&M);
    pick.ListBoxFiles->addItems(ListMapLayers(&map, M.FLayers, lfNormal));
    if (engine::RunDialog(pick) != QDialog::Accepted || pick.SelectedNames().isEmpty())
        return;
    const QStringList tables = pick.SelectedNames();
    TDocumentParams& r = DocumentParams;
    if (!askParameters(r))
        return;
    const int mode = r.OverlapSearchMode;
    const int unit = OverlapAreaUnitCode(r.OverlapAreaUnit);
    const engine::Feature selected = M.FSelFeature;
    const int selectedKey = selected.FeatureKey();

    QString lines;
    int total = 0;
    bool failed = false;
    {
        TMapUpdateGuard update(M);
        for (int i = 1; i <= map.Layers().Count(); ++i)
            map.Layers().Item(i).Selection().ClearSelection();
        for (const QString& table : tables) {
            TMapXLayer* rec = FindLayerByName(M.FLayers, table);
            if (!rec || !rec->Layer)
                continue;
            engine::Layer& layer = *rec->Layer;
            TLayerAccess access(layer, 0);
            engine::Features found = layer.NoFeatures();
            try {
                found = layer.SearchWithinFeature(selected, 1);
            } catch (const std::exception& e) {
                ShowError(QStringLiteral("Ошибка"),
                          QStringLiteral("Ошибка MapX (поиск пересечений): ") + QString::fromUtf8(e.what()));
                failed = true;
                break;
            }
            const bool ownTable = rec->Name.compare(selectedLayer, Qt::CaseInsensitive) == 0;
            const TOverlapResult result =
                SearchLayerOverlaps(map, found, selected, ownTable ? selectedKey : 0, mode, unit);
            const engine::Features& kept = result.Kept;
            for (const QString& line : result.Lines)
                lines += Cr + line;
            total += kept.Count();
            if (kept.Count() > 0)
                layer.Selection().Replace(kept);
        }
    }
    M.UpdateSelectionInfo(false);
    if (failed)
        return;
    if (!r.OverlapShowDetails) {
        ShowInfo(QStringLiteral("Найдено объектов: ") + QString::number(total));
        return;
    }
    double selectedArea = 0;
    try {
        selectedArea = FeatureArea(selected, map, unit);
    } catch (const std::exception&) {
    }
    const QString report = QStringLiteral("Найдено объектов: ") + QString::number(total) + Cr + Cr +
                           QStringLiteral("Площадь исходного объекта: ") + FloatToStrFixed(4, selectedArea) +
                           Cr + Cr + lines;
    QString fileName = QStringLiteral("Проверка.txt");
    ShowTextEditor(QStringLiteral("Результат проверки наложений"), report, fileName);
}
