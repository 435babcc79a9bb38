/*
 * Builds two reports about selected plots without changing any data: a summary of one plot in a
 * message box and a land-use area balance in the text viewer. Both start from the layer that
 * PlotSelectionLayer returns and find the related tables by base name plus the shared
 * CatalogueSuffix. The summary is a chain of text blocks, each of which brings its own leading
 * line breaks, so blocks can be joined or left empty without separators. Relations are followed by
 * id fields: parent_id for dependent objects, erase_id for plots carved out of another.
 */
#include "cadastre/PlotSummary.h"

#include "cadastre/CatalogueQueries.h"
#include "cadastre/CatalogueSchema.h"
#include "cadastre/TFormCadEditBase.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/gui/TFormDlgEditFile.h"
#include "core/layers/MapLayersHost.h"
#include "engine/Dataset.h"
#include "engine/Feature.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/Selection.h"

#include <QSet>

namespace {

const QString Zero = QStringLiteral("0");
const QString Cr = QStringLiteral("\r");
const int Hectares = 29;

// Null stands both for a table that is unknown and for one whose layer isn't open, so callers need
// a single test.
TMapXLayer* SuffixedLayer(MapLayersHost& Layers, const QString& Base)
{
    TMapXLayer* layer = Layers.FindLayer(Base + CatalogueSuffix);
    return layer && layer->Layer ? layer : nullptr;
}

// A field's text, quoted, or "Нет" when it is empty.
QString Quoted(const QString& Value)
{
    const QString text = Value.trimmed();
    return text.isEmpty() ? QStringLiteral("Нет") : QLatin1Char('"') + text + QLatin1Char('"');
}

// A layer without a dataset gives an empty string, which Quoted then shows as "Нет", just like an
// empty field.
QString FieldText(const TMapXLayer& Layer, const engine::Feature& Feature, const QString& Field)
{
    const engine::Dataset* dataset = Layer.GetDataset();
    return dataset ? dataset->Value(Feature, Field) : QString();
}

// Points refer to their object by parent_id, whatever its kind, so the same test serves plots,
// quarters, land uses and carved plots. A single point is enough for "Есть".
QString NumberingText(TMapXLayer& Points, const QString& Id)
{
    return FindObjectsById(Points, QStringLiteral("parent_id"), Id).Count() > 0 ? QStringLiteral("Есть")
                                                                                : QStringLiteral("Нет");
}

// The two kinds of plot share a table but use its columns differently: address is captioned
// "Адрес" for an ordinary plot and "Земли..." for a carved one. The captions must therefore be
// chosen together with the fields.
QString PlotLines(TMapXLayer& Plots, const engine::Feature& Plot, bool Conditional)
{
    struct TLine {
        const char* Caption;
        const char* Field;
    };
    static const TLine Ordinary[] = {
        {"Адрес: ", "address"}, {"Шифр рядка: ", "code_shifr"}, {"Цел.исп.: ", "code_ci"}};
    static const TLine Carved[] = {
        {"Название: ", "fio"}, {"Земли...: ", "address"}, {"Форма собств.: ", "code_ci"}};
    QString text = Cr + (Conditional ? QStringLiteral("Условный участок::") : QStringLiteral("Участок::")) +
                   Cr + QStringLiteral("В наличие: Да");
    // The captions hold Cyrillic text and are decoded as UTF-8, while the field names are plain
    // ASCII.
    for (const TLine& line : Conditional ? Carved : Ordinary)
        text += Cr + QString::fromUtf8(line.Caption) +
                Quoted(FieldText(Plots, Plot, QString::fromLatin1(line.Field)));
    return text;
}

// Four results are told apart: the plot names no quarter, the quarter table isn't open, the id is
// given but no such row exists, and the quarter is found. The numbering is looked up only in the
// last case, by the quarter's id.
QString QuarterBlock(MapLayersHost& Layers, TMapXLayer& Points, const QString& ParentId)
{
    QString text = Cr + Cr + QStringLiteral("Квартал::") + Cr;
    if (ParentId == Zero)
        return text + QStringLiteral("В наличие: Нет");
    TMapXLayer* quarters = SuffixedLayer(Layers, QStringLiteral("kvartal"));
    if (!quarters)
        return text + QStringLiteral("Слоя нет");
    if (FindObjectsById(*quarters, QStringLiteral("obj_id"), ParentId).Count() == 0)
        return text + QStringLiteral("В наличие: Указан, но нет на слое кадастра");
    return text + QStringLiteral("В наличие: Да") + Cr + QStringLiteral("Нумерация: ") +
           NumberingText(Points, ParentId);
}

// The land uses are found by the plot's id, but the numbering of each is looked up by its own
// obj_id, since its points hang on the land use and not on the plot.
QString LandUseBlock(MapLayersHost& Layers, TMapXLayer& Points, const QString& PlotId)
{
    QString text = Cr + Cr + QStringLiteral("Угодья::") + Cr;
    TMapXLayer* landUses = SuffixedLayer(Layers, QStringLiteral("ugodie"));
    if (!landUses)
        return text + QStringLiteral("Слоя нет");
    const engine::Features found = FindObjectsById(*landUses, QStringLiteral("parent_id"), PlotId);
    if (found.Count() == 0)
        return text + QStringLiteral("В наличие: Нет");
    text += QStringLiteral("В наличие: Да");
    int i = 0;
    for (const engine::Feature& landUse : found)
        text += Cr + QString::number(++i) + QStringLiteral(") код: ") +
                Quoted(FieldText(*landUses, landUse, QStringLiteral("code_6zem"))) +
                QStringLiteral("; Нумерация: ") +
                NumberingText(Points, FeatureIdField(*landUses, landUse, QStringLiteral("obj_id")));
    return text;
}

QString OwnerBlock(MapLayersHost& Layers, const QString& PlotId)
{
    QString text = Cr + Cr + QStringLiteral("Смежники::") + Cr;
    TMapXLayer* owners = SuffixedLayer(Layers, QStringLiteral("smezhiniki"));
    if (!owners)
        return text + QStringLiteral("Слоя нет");
    const engine::Features found = FindObjectsById(*owners, QStringLiteral("parent_id"), PlotId);
    if (found.Count() == 0)
        return text + QStringLiteral("В наличие: Нет");
    text += QStringLiteral("В наличие: Да");
    // An owner is drawn in several rows (border, leader, letters, name, points): listed once.
    QSet<QString> listed;
    // The number shown is the size of the set after the insertion, so it counts owners and not
    // rows: rows with ids 4, 4 and 9 give entries 1 and 2. Name and letters come from the first
    // row met for an id.
    for (const engine::Feature& owner : found) {
        const QString id = FeatureIdField(*owners, owner, QStringLiteral("obj_id"));
        if (listed.contains(id))
            continue;
        listed.insert(id);
        text += Cr + QString::number(listed.size()) + QStringLiteral(") Название: ") +
                Quoted(FieldText(*owners, owner, QStringLiteral("name"))) + QStringLiteral("; Буквы: ") +
                Quoted(FieldText(*owners, owner, QStringLiteral("L_1")).trimmed() +
                       FieldText(*owners, owner, QStringLiteral("L_2")).trimmed());
    }
    return text;
}

// Carved plots lie in the plot table itself and point to their source plot by erase_id. When there
// are none the block is empty and the section is left out, whereas the quarter, land-use and owner
// blocks state the absence.
QString ConditionalBlock(MapLayersHost& Layers, TMapXLayer& Plots, TMapXLayer& Points, const QString& PlotId)
{
    const engine::Features found = FindObjectsById(Plots, QStringLiteral("erase_id"), PlotId);
    if (found.Count() == 0)
        return {};
    QString text = Cr + Cr + QStringLiteral("Условный участок::");
    int i = 0;
    for (const engine::Feature& carved : found)
        text += Cr + QString::number(++i) + QStringLiteral(") Название: \"") +
                FieldText(Plots, carved, QStringLiteral("fio")).trimmed() +
                QStringLiteral("\"; Нумерация: ") +
                NumberingText(Points, FeatureIdField(Plots, carved, QStringLiteral("obj_id")));
    return text;
}

QString RestrictionLine(MapLayersHost& Layers, const QString& PlotId)
{
    // Restrictions are counted only when their table can tell; nothing is said otherwise.
    try {
        // The search is inside the try as well, so a table without a usable parent_id costs only
        // this line and not the whole summary.
        TMapXLayer* restrictions = SuffixedLayer(Layers, QStringLiteral("ogranichenie"));
        if (!restrictions)
            return {};
        return Cr + Cr + QStringLiteral("Ограничения: ") +
               QString::number(FindObjectsById(*restrictions, QStringLiteral("parent_id"), PlotId).Count());
    } catch (const std::exception&) {
        return {};
    }
}

// Four decimals of a hectare resolve one square metre: 0.0001 ha is 1 m².
QString Hectare(double Value)
{
    return FormatFloatMask(QStringLiteral("0.0000"), Value);
}

} // namespace

void ShowPlotSummary(MapLayersHost& Layers)
{
    TMapXLayer* plots = PlotSelectionLayer(Layers);
    if (!plots)
        return;
    // The points table is required, because nearly every block reports numbering from it. Other
    // missing tables only shorten their own block.
    TMapXLayer* points = SuffixedLayer(Layers, QStringLiteral("tohki"));
    if (!points) {
        ShowWarning(QStringLiteral("Не найден слой \"tohki") + CatalogueSuffix + QLatin1Char('"'));
        return;
    }
    const engine::Features selected = plots->Layer->Selection().Clone();
    if (selected.Count() == 0)
        return;
    // Only the first selected plot is described, counted from 1 as in the engine's collections.
    const engine::Feature plot = selected.Item(1);
    const QString id = FeatureIdField(*plots, plot, QStringLiteral("obj_id"));
    QString text;
    if (id == Zero) {
        text = QStringLiteral("Выделенный объект не определен как кадастровый.");
    } else {
        // A plot counts as conditional when erase_id names a source plot. The flag changes the
        // heading and captions only; the blocks below are built the same way for both kinds.
        const bool conditional = FeatureIdField(*plots, plot, QStringLiteral("erase_id")) != Zero;
        text = PlotLines(*plots, plot, conditional);
        text += Cr + QStringLiteral("Нумерация: ") + NumberingText(*points, id);
        text += QuarterBlock(Layers, *points, FeatureIdField(*plots, plot, QStringLiteral("parent_id")));
        text += LandUseBlock(Layers, *points, id);
        text += OwnerBlock(Layers, id);
        text += ConditionalBlock(Layers, *plots, *points, id);
        text += RestrictionLine(Layers, id);
    }
    ShowInfo(QStringLiteral("Информация об участке:\r") + text);
}

void ShowLandUseBalance(MapLayersHost& Layers)
{
    TMapXLayer* plots = PlotSelectionLayer(Layers);
    if (!plots)
        return;
    TMapXLayer* landUses = SuffixedLayer(Layers, QStringLiteral("ugodie"));
    if (!landUses) {
        ShowWarning(QStringLiteral("Слой угодий не открыт."));
        return;
    }
    bool mixed = false;
    QList<QPair<QString, engine::Feature>> kept;
    // Objects without an id cause one warning after the loop, however many there are, and the
    // balance goes on with the rest. The id is kept beside the object so that it needn't be read
    // again.
    for (const engine::Feature& f : plots->Layer->Selection().Clone()) {
        const QString id = FeatureIdField(*plots, f, QStringLiteral("obj_id"));
        if (id == Zero)
            mixed = true;
        else
            kept.append({id, f});
    }
    if (mixed)
        ShowWarning(QStringLiteral("Некоторые объекты из выделенных не являются кадастровыми участками."));
    if (kept.isEmpty()) {
        ShowWarning(QStringLiteral("Среди выделенных нет правильных кадастровых участков."));
        return;
    }
    QString text;
    try {
        for (const auto& [id, plot] : kept) {
            // Plot and land uses are measured with the same map and unit, otherwise the two totals
            // could not be compared.
            const double plotArea = FeatureArea(plot, Layers.Map(), Hectares);
            double sum = 0;
            int j = 0;
            for (const engine::Feature& landUse :
                 FindObjectsById(*landUses, QStringLiteral("parent_id"), id)) {
                const double area = FeatureArea(landUse, Layers.Map(), Hectares);
                sum += area;
                text += QStringLiteral("S угодья ") + QString::number(++j) + QStringLiteral(", га = ") +
                        Hectare(area) + Cr;
            }
            // The sum stands directly above the plot's area for the reader to compare; no
            // difference is worked out. Land uses of 0.5 and 0.25 ha give a sum of 0.75, and a
            // plot without land uses gives 0.
            text += QStringLiteral("S всех угодий, га = ") + Hectare(sum) + Cr;
            text += QStringLiteral("S участка, га = ") + Hectare(plotArea) + Cr + Cr;
        }
    } catch (const std::exception& e) {
        // The text is shown only after all plots are done, so an error on a later plot discards
        // the part already written instead of showing an incomplete balance.
        ShowError(QStringLiteral("Ошибка"), QStringLiteral("Операция: Анализ угодий\r") + EditorErrorText(e));
        return;
    }
    ShowTextViewer(QStringLiteral("Баланс площадей"), text, false);
}
