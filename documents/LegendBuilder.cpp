/*
 * Makes a map legend in two stages: distinct object styles are gathered from the chosen tables,
 * then a sample and a caption for each are drawn into a target layer. The stages share
 * DocumentParams, where LegendStyleKeys and LegendCaptions are parallel lists matched by index.
 * CreateLegend asks for the sources, collects the rows, lets the user edit them and then calls
 * BuildLegend, which takes its input from DocumentParams and so needs those settings filled first.
 * LegendStyleKey joins an object's kind and style into one text, and BuildLegend splits it again.
 */
#include "documents/LegendBuilder.h"

#include "app/mapwindow/MapWindowContext.h"
#include "core/base/Messages.h"
#include "core/gui/EditFilters.h"
#include "core/layers/LayerAccess.h"
#include "core/layers/LayerLists.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/WorkLayers.h"
#include "core/settings/CodeTables.h"
#include "core/settings/MapGlobal.h"
#include "core/settings/StyleText.h"
#include "documents/DocumentSettings.h"
#include "documents/TFormLegendCreate.h"
#include "documents/TFormLegendTable.h"
#include "engine/Dataset.h"
#include "engine/FeatureFactory.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/view/EngineDialog.h"
#include "platform/WaitCursor.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// Walks the rows by index, so the texts come in list order whatever order the user selected them
// in.
QStringList SelectedTexts(const QListWidget& List)
{
    QStringList texts;
    for (int i = 0; i < List.count(); ++i)
        if (List.item(i)->isSelected())
            texts << List.item(i)->text();
    return texts;
}

// The rows of the chosen tables: one per distinct style key, captioned from the first object met.
void CollectLegendRows(MapLayersHost& Layers, const QStringList& Tables, const QStringList& Fields)
{
    platform::WaitCursor wait;
    // Both lists are emptied and later extended together, which keeps their indexes in step. The
    // old rows are gone from here on, even if the second dialog is cancelled.
    DocumentParams.LegendStyleKeys.clear();
    DocumentParams.LegendCaptions.clear();
    for (const QString& name : Tables) {
        TMapXLayer* rec = Layers.FindLayer(name);
        if (!rec || !rec->Layer)
            continue;
        TLayerAccess access(*rec->Layer, 0);
        const engine::Dataset* ds = rec->GetDataset();
        for (const engine::Feature& f : rec->Layer->AllFeatures()) {
            const QString key = LegendStyleKey(f);
            // The lookup covers the rows of all tables so far: a style used in two tables gives
            // one row. Objects whose style yields no text have an empty key and get no row.
            if (key.isEmpty() || DocumentParams.LegendStyleKeys.contains(key))
                continue;
            QString caption;
            for (const QString& field : Fields) {
                // The chosen fields come from several tables, so one that this table lacks is
                // passed over. Without a dataset the row is still made, with an empty caption.
                if (!ds || !DatasetHasField(*ds, field))
                    continue;
                QString value;
                GetFeatureFieldValue(*rec, f, field, false, value);
                // Tests the caption so far, not the field's position, so an empty first value
                // leaves no leading blank. The values "A" and "12" give "A 12".
                if (!caption.isEmpty())
                    caption += QLatin1Char(' ');
                caption += value;
            }
            DocumentParams.LegendStyleKeys << key;
            DocumentParams.LegendCaptions << caption;
        }
    }
}

QString GeneralFloat(double V)
{
    return QString::number(V, 'g', 15);
}

} // namespace

// The key is the kind, a "|" and the style text. With the kind in it, a line and a region of equal
// style text stay separate rows. An empty result means the style could not be written as text.
QString LegendStyleKey(const engine::Feature& Feature)
{
    QString kind;
    FeatureTypeCaption(Feature.TypeCode(), kind);
    QString text;
    if (!StyleToText(Feature.Style(), StylePartAll, text))
        return QString();
    return kind + QLatin1Char('|') + text;
}

void CreateLegend(MapWindowContext& Map, int /*Tag*/)
{
    const QStringList tables = ListMapLayers(&Map.Map(), Map.LayerRecords(), lfNoCosmetic | lfNormal);
    // The union of the tables' fields in the order first met: tables with A, B and B, C give A, B,
    // C.
    QStringList fields;
    for (const QString& name : tables)
        if (TMapXLayer* rec = FindLayerByName(Map.LayerRecords(), name))
            for (const QString& field : rec->GetFieldNames())
                if (!fields.contains(field))
                    fields << field;
    // Declared outside the block because the picking dialog is destroyed at its end.
    QStringList chosenTables, chosenFields;
    {
        TFormLegendTable pick(Map.DialogParent());
        pick.ListBoxFiles->addItems(tables);
        pick.ListBoxFields->addItems(fields);
        pick.UpdateOkButton();
        if (engine::RunDialog(pick) != QDialog::Accepted)
            return;
        chosenTables = SelectedTexts(*pick.ListBoxFiles);
        chosenFields = SelectedTexts(*pick.ListBoxFields);
    }
    MapLayersHost& layers = Map;
    CollectLegendRows(layers, chosenTables, chosenFields);

    TFormLegendCreate dialog(Map.DialogParent());
    // Stays true while the controls are filled and must be false again before the dialog runs.
    dialog.FLoading = true;
    dialog.ComboBoxDstTables->addItems(
        ListMapLayers(&Map.Map(), Map.LayerRecords(), lfNoCosmetic | lfEditable));
    const int last = dialog.ComboBoxDstTables->findText(DocumentParams.LegendDestTable);
    // Falls back to the first table when the remembered one is no longer offered, and to -1, no
    // selection, when the list is empty.
    dialog.ComboBoxDstTables->setCurrentIndex(last >= 0 ? last
                                                        : (dialog.ComboBoxDstTables->count() ? 0 : -1));
    dialog.EditCaption->setText(DocumentParams.LegendCaption);
    dialog.EditWidth->setText(GeneralFloat(DocumentParams.LegendBlockWidth));
    dialog.EditHeight->setText(GeneralFloat(DocumentParams.LegendBlockHeight));
    dialog.BFont->setFont(DocumentParams.LegendFont);
    dialog.SetRows(DocumentParams.LegendStyleKeys, DocumentParams.LegendCaptions);
    dialog.FLoading = false;
    if (engine::RunDialog(dialog) != QDialog::Accepted)
        return;
    DocumentParams.LegendDestTable = dialog.ComboBoxDstTables->currentText();
    DocumentParams.LegendCaption = dialog.EditCaption->text();
    ReadTypedNumber(dialog.EditWidth, DocumentParams.LegendBlockWidth);
    ReadTypedNumber(dialog.EditHeight, DocumentParams.LegendBlockHeight);
    DocumentParams.LegendFont = dialog.BFont->font();
    // Only the captions are read back. The keys stay as collected, so the dialog must return the
    // captions in the same row order.
    DocumentParams.LegendCaptions = dialog.RowCaptions();
    BuildLegend(layers);
}

void BuildLegend(MapLayersHost& Layers)
{
    TMapXLayer* target = Layers.FindLayer(DocumentParams.LegendDestTable);
    // With no usable target layer the function ends without a message.
    if (!target || !target->Layer)
        return;
    try {
        TLayersUpdateGuard update(Layers);
        engine::Map& map = Layers.Map();
        engine::Layer& layer = *target->Layer;
        const engine::FeatureFactory& factory = map.FeatureFactory();
        // Map units per unit of block size at the current zoom. With Zoom 1000 and PaperWidth 20
        // it is 1000 / 20 / 10 = 5, so a block width of 15 becomes 75 map units.
        const double mm = map.Zoom() / map.PaperWidth() / 10;
        const double gap = 2 * mm, rowGap = 2 * mm;
        const double w = DocumentParams.LegendBlockWidth * mm;
        const double h = DocumentParams.LegendBlockHeight * mm;
        engine::Style textStyle = CurrentStyle;
        textStyle.SetTextFont(DocumentParams.LegendFont);
        // The legend is anchored to pixels of the current view, so its place on the map depends on
        // what the window shows. The title is centred between x 10 and x 300, and the samples
        // start at (50, 50).
        const engine::Point p10 = map.ScreenToMap(QPointF(10, 10));
        const engine::Point p300 = map.ScreenToMap(QPointF(300, 10));
        const engine::Point p50 = map.ScreenToMap(QPointF(50, 50));

        layer.AddFeature(factory.CreateText(engine::Point((p10.X + p300.X) / 2, p10.Y),
                                            DocumentParams.LegendCaption, 7, textStyle));
        double y = p50.Y;
        // Stays empty when no row is drawn; the frame then starts from a default style.
        std::optional<engine::Style> lastStyle;
        const QStringList& keys = DocumentParams.LegendStyleKeys;
        for (int i = 0; i < keys.size(); ++i) {
            // value() gives an empty string past the end of the list, so a missing caption is
            // drawn as "..." like an empty one.
            QString caption = DocumentParams.LegendCaptions.value(i);
            // A caption of a single tab leaves the row out. The skip comes before y is moved, so
            // no gap remains.
            if (caption == QLatin1String("\t"))
                continue;
            if (caption.isEmpty())
                caption = QStringLiteral("...");
            // Split at the first bar, so later bars in the style text do no harm; the kind itself
            // must not contain one.
            const qsizetype bar = keys.at(i).indexOf(QLatin1Char('|'));
            const QString kind = keys.at(i).left(bar);
            const engine::Style style = TextToStyle(keys.at(i).mid(bar + 1), CurrentStyle);
            // Map Y grows upwards, so the lower edge is y - h and the rows run down the map.
            const double xL = p50.X + gap, xR = xL + w, yT = y, yB = y - h;
            const engine::Point centre((xL + xR) / 2, (yT + yB) / 2);
            // The words must equal the captions that FeatureTypeCaption put into the keys. A row
            // of another kind gets its caption but no sample.
            if (kind == QStringLiteral("Многоугольник")) {
                engine::Points pts;
                // The four corners in order around the block; the first is not repeated, unlike in
                // the frame line below.
                pts.AddXY(xL, yT);
                pts.AddXY(xR, yT);
                pts.AddXY(xR, yB);
                pts.AddXY(xL, yB);
                layer.AddFeature(factory.CreateRegion(pts, style));
            } else if (kind == QStringLiteral("Ломаная")) {
                engine::Points pts;
                pts.AddXY(xL, centre.Y);
                pts.AddXY(xR, centre.Y);
                layer.AddFeature(factory.CreateLine(pts, style));
            } else if (kind == QStringLiteral("Символ")) {
                layer.AddFeature(factory.CreateSymbol(centre, style));
            } else if (kind == QStringLiteral("Текст")) {
                layer.AddFeature(factory.CreateText(centre, QStringLiteral("***"), 0, style));
            }
            layer.AddFeature(factory.CreateText(engine::Point(xR + gap, centre.Y), caption, 5, textStyle));
            // With h = 50 and rowGap = 10 each row starts 60 below the one before.
            y = y - h - rowGap;
            lastStyle = style;
        }
        // The frame starts from the last drawn style and then replaces its line colour, style,
        // width unit and width, so the look of the last row's line does not carry over.
        engine::Style frameStyle = lastStyle.value_or(engine::Style());
        frameStyle.SetLineColor(0);
        frameStyle.SetLineStyle(1);
        frameStyle.SetLineWidthUnit(0);
        frameStyle.SetLineWidth(1);
        // Runs from the title's height down to y, which already lies one rowGap below the last
        // sample. The fifth point repeats the first to close the line.
        engine::Points frame;
        frame.AddXY(p50.X, p10.Y);
        frame.AddXY(p300.X, p10.Y);
        frame.AddXY(p300.X, y);
        frame.AddXY(p50.X, y);
        frame.AddXY(p50.X, p10.Y);
        layer.AddFeature(factory.CreateLine(frame, frameStyle));
        // Reached only when every object was added; after an exception the guard is destroyed
        // without this call.
        update.Finish();
    } catch (const std::exception& e) {
        ShowError(QString(),
                  QStringLiteral("Операция: Создание легенды. Ошибка: ") + QString::fromUtf8(e.what()));
    }
}
