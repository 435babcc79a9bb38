/*
 * Creates point symbols from two coordinate columns of a table. The command fills the dialog from
 * DocumentParams, stores the accepted choices there, looks the tables up again by name and hands a
 * per-record function to RunOverSourceRecords. That function either replaces the record's own
 * object or adds a new one to the target table. Replacing makes sense only when source and target
 * are the same table, which UpdateControls enforces in the dialog.
 */
#include "documents/TFormCreatePointsViaXY.h"

#include "app/mapwindow/MapWindowContext.h"
#include "core/geometry/CoordRounding.h"
#include "core/gui/DialogControls.h"
#include "core/gui/TFormSymbolPick.h"
#include "core/layers/LayerLists.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapXLayer.h"
#include "core/settings/MapGlobal.h"
#include "documents/DocumentSettings.h"
#include "documents/SourceRecordRun.h"
#include "documents/StyleGlyph.h"
#include "engine/Dataset.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/view/EngineDialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>

#include <cmath>
#include <optional>

namespace {

// A coordinate as the table holds it: "." separates the decimals; anything else gives none.
std::optional<double> coordinateOf(const QString& Text)
{
    bool ok = false;
    const double value = Text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

TFormCreatePointsViaXY::TFormCreatePointsViaXY(const QStringList& Sources,
                                               const QList<QStringList>& SourceFields,
                                               const QStringList& Targets, QWidget* Parent)
    : TColumnObjectsDialog("FormCreatePointsViaXY", QStringLiteral("Построить точечные объекты"), Sources,
                           SourceFields, Targets, Parent)
{
    ComboBoxX = listBox(GroupBoxStyle, "ComboBoxX");
    ComboBoxY = listBox(GroupBoxStyle, "ComboBoxY");
    BPickStylePoint = styleButton(GroupBoxStyle, "BPickStylePoint");
    ComboBoxTypeCreate = listBox(GroupBoxStyle, "ComboBoxTypeCreate");
    ComboBoxTypeCreate->addItems(
        {QStringLiteral("Добавить новые объекты"), QStringLiteral("Заменить объект текущей записи")});
    ComboBoxTypeCreate->setCurrentIndex(0);
    placeRows({{"Поле с Х:", ComboBoxX}, {"Поле с Y:", ComboBoxY}, {"Стиль точки:", BPickStylePoint}},
              ComboBoxTypeCreate);
    connect(BPickStylePoint, &QPushButton::clicked, this, &TFormCreatePointsViaXY::BPickStylePointClick);
}

void TFormCreatePointsViaXY::UpdateControls()
{
    FSample = StyleGlyph(FStyle, TStyleGlyphKind::Symbol, palette().color(QPalette::Button));
    BPickStylePoint->setIcon(QIcon(QPixmap::fromImage(FSample)));
    // The index test matters when both lists have nothing selected: two empty texts would
    // otherwise compare as the same table.
    const bool same = ComboBoxTables->currentIndex() >= 0 &&
                      ComboBoxTables->currentText() == ComboBoxDstTables->currentText();
    // The mode is reset before the list is disabled, so a replace chosen earlier cannot stay
    // behind in a list the user can no longer change.
    if (!same)
        ComboBoxTypeCreate->setCurrentIndex(0);
    ComboBoxTypeCreate->setEnabled(same);
}

void TFormCreatePointsViaXY::ComboBoxTablesChange()
{
    const QStringList fields = sourceFields();
    ComboBoxX->clear();
    ComboBoxY->clear();
    ComboBoxX->addItems(fields);
    ComboBoxY->addItems(fields);
    ComboBoxX->setCurrentIndex(fields.isEmpty() ? -1 : 0);
    // Tables often hold X and Y side by side, hence the second field. With a single field Y stays
    // unselected, and Validate has a check for that.
    ComboBoxY->setCurrentIndex(fields.size() > 1 ? 1 : -1);
}

void TFormCreatePointsViaXY::BPickStylePointClick()
{
    pickStyle([](engine::Style& Style, QWidget* Parent) { return PickSymbolStyle(Style, Parent); });
}

bool TFormCreatePointsViaXY::Validate()
{
    // The pairs follow the order of the controls, each with the message for a missing choice.
    return combosChosen({{ComboBoxTables, "Таблица не указана."},
                         {ComboBoxX, "Поле не указано."},
                         {ComboBoxY, "Поле не указано."},
                         {ComboBoxDstTables, "Таблица не указана."}});
}

void CreatePointsFromColumns(MapWindowContext& M)
{
    MapLayersHost& layers = M;
    engine::Map& map = M.Map();
    const TColumnObjectLayers lists = ListColumnObjectLayers(layers, lfNoCosmetic | lfEditable | lfNormal);

    TDocumentParams& r = DocumentParams;
    TFormCreatePointsViaXY dialog(lists.Sources, lists.Fields, lists.Targets, M.DialogParent());
    dialog.FStyle = r.PointsStyle;
    // The source table goes before its fields: ComboBoxTablesChange refills both field lists and
    // selects defaults, which would wipe out a field restored earlier.
    SelectRememberedTable(dialog.ComboBoxTables, r.PointsSourceTable);
    selectComboText(dialog.ComboBoxX, r.PointsFieldX);
    selectComboText(dialog.ComboBoxY, r.PointsFieldY);
    SelectRememberedTable(dialog.ComboBoxDstTables, r.PointsTargetTable);
    // A stored mode other than 1 counts as adding. UpdateControls comes after all the selections,
    // because it needs both tables to decide whether mode 1 may stand.
    dialog.ComboBoxTypeCreate->setCurrentIndex(r.PointsCreateMode == 1 ? 1 : 0);
    dialog.UpdateControls();
    if (engine::RunDialog(dialog) != QDialog::Accepted)
        return;
    // The choices are stored before the tables are looked up, so they are remembered even if that
    // lookup fails and nothing is created.
    r.PointsSourceTable = dialog.ComboBoxTables->currentText();
    r.PointsFieldX = dialog.ComboBoxX->currentText();
    r.PointsFieldY = dialog.ComboBoxY->currentText();
    r.PointsStyle = dialog.FStyle;
    r.PointsTargetTable = dialog.ComboBoxDstTables->currentText();
    r.PointsCreateMode = dialog.ComboBoxTypeCreate->currentIndex();

    const std::optional<TColumnObjectTables> tables =
        FindColumnObjectTables(layers, r.PointsSourceTable, r.PointsTargetTable);
    if (!tables)
        return;
    TMapXLayer* source = tables->Source;
    TMapXLayer* target = tables->Target;
    engine::Dataset* dataset = tables->Data;
    engine::Layer& sourceLayer = *source->Layer;
    engine::Layer& targetLayer = *target->Layer;
    const bool replace = r.PointsCreateMode == 1;
    const engine::Style style = r.PointsStyle;
    const QString fieldX = r.PointsFieldX, fieldY = r.PointsFieldY;
    // The batch is opened on the table that is really written, the source itself when replacing.
    // The lambda may capture locals by reference because RunOverSourceRecords calls it before
    // returning.
    RunOverSourceRecords(layers, sourceLayer, {replace ? &sourceLayer : &targetLayer},
                         QStringLiteral("Создание точечных объектов"), [&](engine::Feature& Record) {
                             const std::optional<double> x = coordinateOf(dataset->Value(Record, fieldX));
                             const std::optional<double> y = coordinateOf(dataset->Value(Record, fieldY));
                             // This return leaves the lambda for one record; the loop goes on with
                             // the next.
                             if (!x || !y)
                                 return;
                             const engine::Feature point =
                                 map.FeatureFactory().CreateSymbol(engine::Point(*x, *y), style);
                             if (replace) {
                                 // Record is passed along with the new symbol, so the existing row
                                 // is updated and no row is added. This branch returns before the
                                 // rounding step below.
                                 sourceLayer.UpdateFeature(Record, &point);
                                 return;
                             }
                             engine::Feature added = targetLayer.AddFeature(point);
                             // The point is set again on the feature that AddFeature returned,
                             // this time through the coordinate rounding, and Update then saves
                             // it. Without Update the changed point would stay in the feature
                             // object.
                             SetFeaturePoint(added, map, engine::Point(*x, *y));
                             added.Update();
                         });
}
