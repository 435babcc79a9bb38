#include "documents/TFormCreatePointsViaXY.h"

#include "app/mapwindow/TFormMainMap.h"
#include "app/mapwindow/WindowLayers.h"
#include "core/base/Messages.h"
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
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <exception>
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
    : QDialog(Parent), FFields(SourceFields)
{
    setObjectName(QStringLiteral("FormCreatePointsViaXY"));
    setWindowTitle(QStringLiteral("Построить точечные объекты"));
    fixedSizeDialog(this);
    auto* layout = new QVBoxLayout(this);
    GroupBoxStyle = new QGroupBox(this);
    GroupBoxStyle->setObjectName(QStringLiteral("GroupBoxStyle"));
    auto* grid = new QGridLayout(GroupBoxStyle);
    ComboBoxTables = listBox(GroupBoxStyle, "ComboBoxTables", Sources);
    ComboBoxX = listBox(GroupBoxStyle, "ComboBoxX");
    ComboBoxY = listBox(GroupBoxStyle, "ComboBoxY");
    BPickStylePoint = styleButton(GroupBoxStyle, "BPickStylePoint");
    ComboBoxDstTables = listBox(GroupBoxStyle, "ComboBoxDstTables", Targets);
    ComboBoxTypeCreate = listBox(GroupBoxStyle, "ComboBoxTypeCreate");
    ComboBoxTypeCreate->addItems(
        {QStringLiteral("Добавить новые объекты"), QStringLiteral("Заменить объект текущей записи")});
    ComboBoxTypeCreate->setCurrentIndex(0);
    int row = 0;
    captionRows(grid, GroupBoxStyle,
                {{"Из таблицы:", ComboBoxTables},
                 {"Поле с Х:", ComboBoxX},
                 {"Поле с Y:", ComboBoxY},
                 {"Стиль точки:", BPickStylePoint},
                 {"В таблицу:", ComboBoxDstTables}},
                row);
    grid->addWidget(ComboBoxTypeCreate, row, 0, 1, 2);
    layout->addWidget(GroupBoxStyle);
    layout->addLayout(okCancelRow(this, QStringLiteral("Построить"), BOk, BCancel));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ComboBoxTables, &QComboBox::currentIndexChanged, this, [this] {
        ComboBoxTablesChange();
        UpdateControls();
    });
    connect(ComboBoxDstTables, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
    connect(BPickStylePoint, &QPushButton::clicked, this, &TFormCreatePointsViaXY::BPickStylePointClick);
    connect(BOk, &QPushButton::clicked, this, &TFormCreatePointsViaXY::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormCreatePointsViaXY::UpdateControls()
{
    FSample = StyleGlyph(FStyle, TStyleGlyphKind::Symbol, palette().color(QPalette::Button));
    BPickStylePoint->setIcon(QIcon(QPixmap::fromImage(FSample)));
    const bool same = ComboBoxTables->currentIndex() >= 0 &&
                      ComboBoxTables->currentText() == ComboBoxDstTables->currentText();
    if (!same)
        ComboBoxTypeCreate->setCurrentIndex(0);
    ComboBoxTypeCreate->setEnabled(same);
}

void TFormCreatePointsViaXY::ComboBoxTablesChange()
{
    const int i = ComboBoxTables->currentIndex();
    const QStringList fields = i >= 0 && i < FFields.size() ? FFields[i] : QStringList();
    ComboBoxX->clear();
    ComboBoxY->clear();
    ComboBoxX->addItems(fields);
    ComboBoxY->addItems(fields);
    ComboBoxX->setCurrentIndex(fields.isEmpty() ? -1 : 0);
    ComboBoxY->setCurrentIndex(fields.size() > 1 ? 1 : -1);
}

void TFormCreatePointsViaXY::BPickStylePointClick()
{
    bool picked = false;
    try {
        picked = PickSymbolStyle(FStyle, this);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка"), QString::fromUtf8(e.what()));
    }
    if (picked)
        UpdateControls();
}

bool TFormCreatePointsViaXY::Validate()
{
    return combosChosen({{ComboBoxTables, "Таблица не указана."},
                         {ComboBoxX, "Поле не указано."},
                         {ComboBoxY, "Поле не указано."},
                         {ComboBoxDstTables, "Таблица не указана."}});
}

void TFormCreatePointsViaXY::BOkClick()
{
    if (Validate())
        accept();
}

void CreatePointsFromColumns(TFormMainMap& M)
{
    TWindowLayers layers(M);
    engine::Map& map = M.Map();
    const TColumnObjectLayers lists = ListColumnObjectLayers(layers, lfNoCosmetic | lfEditable | lfNormal);

    TDocumentParams& r = DocumentParams;
    TFormCreatePointsViaXY dialog(lists.Sources, lists.Fields, lists.Targets, &M);
    dialog.FStyle = r.PointsStyle;
    SelectRememberedTable(dialog.ComboBoxTables, r.PointsSourceTable);
    selectComboText(dialog.ComboBoxX, r.PointsFieldX);
    selectComboText(dialog.ComboBoxY, r.PointsFieldY);
    SelectRememberedTable(dialog.ComboBoxDstTables, r.PointsTargetTable);
    dialog.ComboBoxTypeCreate->setCurrentIndex(r.PointsCreateMode == 1 ? 1 : 0);
    dialog.UpdateControls();
    if (engine::RunDialog(dialog) != QDialog::Accepted)
        return;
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
    RunOverSourceRecords(layers, sourceLayer, {replace ? &sourceLayer : &targetLayer},
                         QStringLiteral("Создание точечных объектов"), [&](engine::Feature& Record) {
                             const std::optional<double> x = coordinateOf(dataset->Value(Record, fieldX));
                             const std::optional<double> y = coordinateOf(dataset->Value(Record, fieldY));
                             if (!x || !y)
                                 return;
                             const engine::Feature point =
                                 map.FeatureFactory().CreateSymbol(engine::Point(*x, *y), style);
                             if (replace) {
                                 sourceLayer.UpdateFeature(Record, &point);
                                 return;
                             }
                             engine::Feature added = targetLayer.AddFeature(point);
                             SetFeaturePoint(added, map, engine::Point(*x, *y));
                             added.Update();
                         });
}
