/*
 * Collects the objects of one type in one layer, optionally only those whose style text equals a
 * sample's, and makes them the map selection. SelectByStyle presets the dialog from the stored
 * settings and the selected object, runs it, stores the choices and then scans the layer. A kind
 * number from 0 to 3 links the parts: it is the index in ComboBoxType, StyleKinds, the check box
 * and button arrays and kindSetting, and the case in the drawing and picking switches, so their
 * order must stay the same. FStyle is a single style shared by the four kinds.
 */
#include "documents/TFormSelectByStyle.h"

#include "app/mapwindow/MapWindowContext.h"
#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"
#include "core/gui/TFormSymbolPick.h"
#include "core/layers/LayerAccess.h"
#include "core/layers/LayerLists.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/NoLayer.h"
#include "core/settings/MapGlobal.h"
#include "core/settings/StyleText.h"
#include "documents/FoundSelection.h"
#include "documents/TableSearchSettings.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/view/EngineDialog.h"
#include "engine/view/StyleDialogs.h"
#include "engine/view/StyleSamples.h"
#include "platform/WaitCursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// Per kind of "Тип объекта:": the object type looked for and the style part compared.
struct TStyleKind {
    engine::FeatureType Type;
    int Part;
};
// The position in this table is the kind number: Type filters the objects scanned, and Part is
// handed to StyleToText.
constexpr TStyleKind StyleKinds[] = {
    {engine::FeatureType::Region, 0},
    {engine::FeatureType::Polyline, 1},
    {engine::FeatureType::Symbol, 2},
    {engine::FeatureType::Text, 3},
};
// Sizes the parallel arrays and bounds the loops over kinds, so it must equal the number of
// entries in StyleKinds.
constexpr int KindCount = 4;
constexpr int PreviewSize = 30;

// The kind of an object's type; -1 for the types no kind stands for.
int kindOfType(engine::FeatureType Type)
{
    for (int k = 0; k < KindCount; ++k)
        if (StyleKinds[k].Type == Type)
            return k;
    return -1;
}

// Returns the address of a stored flag, so one function serves both to preset the boxes and to
// write them back. The array is local, but its pointers lead into the settings and stay valid
// after the return. Kind is not checked and must be 0 to 3.
bool* kindSetting(int Kind)
{
    bool* settings[KindCount] = {
        &TableSearchSettings().StyleSelect.Fill, &TableSearchSettings().StyleSelect.Border,
        &TableSearchSettings().StyleSelect.Symbol, &TableSearchSettings().StyleSelect.Font};
    return settings[Kind];
}

// Gives one part of a style as text, so that two styles can be compared with ==.
QString styleText(const engine::Style& Style, int Part)
{
    QString text;
    StyleToText(Style, Part, text);
    return text;
}

// The objects of Layer at least partly inside the map window's client area.
engine::Features objectsInView(MapWindowContext& M, engine::Layer& Layer)
{
    engine::Map& map = M.Map();
    const double w = map.Width(), h = map.Height();
    engine::Points corners;
    // The corners go round the window in order, so the outline does not cross itself: for 800 by
    // 600 pixels they are (0,0), (800,0), (800,600) and (0,600). Each one is converted to map
    // coordinates on its own.
    for (const QPointF& pixel : {QPointF(0, 0), QPointF(w, 0), QPointF(w, h), QPointF(0, h)})
        corners.Add(map.ScreenToMap(pixel));
    const engine::Feature window = map.FeatureFactory().CreateRegion(corners);
    return Layer.SearchWithinFeature(window, 1);
}

} // namespace

TFormSelectByStyle::TFormSelectByStyle(const QStringList& Tables, QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormSelectByStyle"));
    setWindowTitle(QStringLiteral("Выделение по стилю"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    ComboBoxType = new QComboBox(this);
    ComboBoxType->setObjectName(QStringLiteral("ComboBoxType"));
    // The order of the entries sets the kind number: "Символ" has index 2 and so stands for
    // StyleKinds[2], the Symbol type.
    ComboBoxType->addItems({QStringLiteral("Многоугольник"), QStringLiteral("Ломаная"),
                            QStringLiteral("Символ"), QStringLiteral("Текст")});
    // Adding items to an empty box makes the first one current; -1 takes that back, so
    // ValidateInput can tell that nothing was chosen.
    ComboBoxType->setCurrentIndex(-1);
    ComboBoxTables = new QComboBox(this);
    ComboBoxTables->setObjectName(QStringLiteral("ComboBoxTables"));
    ComboBoxTables->addItems(Tables);
    ComboBoxTables->setCurrentIndex(-1);
    grid->addWidget(new QLabel(QStringLiteral("Тип объекта:"), this), 0, 0);
    grid->addWidget(ComboBoxType, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("В таблице:"), this), 1, 0);
    grid->addWidget(ComboBoxTables, 1, 1);
    layout->addLayout(grid);

    auto* styles = new QGroupBox(QStringLiteral("Использовать стили:"), this);
    auto* stylesGrid = new QGridLayout(styles);
    auto makePick = [styles](const char* Name) {
        QPushButton* button = styleButton(styles, Name);
        button->setIconSize(QSize(PreviewSize, PreviewSize));
        // With a 30-pixel preview the button is 40 pixels a side.
        button->setFixedSize(PreviewSize + 10, PreviewSize + 10);
        return button;
    };
    CheckBoxRegion = checkBox(styles, "CheckBoxRegion", "Штрифовка");
    CheckBoxBorder = checkBox(styles, "CheckBoxBorder", "Граница");
    CheckBoxSymbol = checkBox(styles, "CheckBoxSymbol", "Символ");
    CheckBoxFont = checkBox(styles, "CheckBoxFont", "Шрифт");
    BPickStyleRegion = makePick("BPickStyleRegion");
    BPickStyleLine = makePick("BPickStyleLine");
    BPickStyleSymbol = makePick("BPickStyleSymbol");
    BPickStyleText = makePick("BPickStyleText");
    QCheckBox* boxes[KindCount] = {CheckBoxRegion, CheckBoxBorder, CheckBoxSymbol, CheckBoxFont};
    QPushButton* picks[KindCount] = {BPickStyleRegion, BPickStyleLine, BPickStyleSymbol, BPickStyleText};
    // Row k holds the box and the button of kind k. The click handler captures k by value because
    // the loop variable is gone when the click comes.
    for (int k = 0; k < KindCount; ++k) {
        stylesGrid->addWidget(boxes[k], k, 0);
        stylesGrid->addWidget(picks[k], k, 1);
        connect(boxes[k], &QCheckBox::toggled, this, [this] {
            if (!FPresetting)
                UpdateControls();
        });
        connect(picks[k], &QPushButton::clicked, this, [this, k] { pick(k); });
    }
    layout->addWidget(styles);
    CheckBoxInMap = new QCheckBox(QStringLiteral("Только среди объектов, что в окне"), this);
    CheckBoxInMap->setObjectName(QStringLiteral("CheckBoxInMap"));
    layout->addWidget(CheckBoxInMap);

    auto* buttons = okCancelRow(this, QStringLiteral("Выделить"), BOk, BCancel);
    layout->addLayout(buttons);
    // Ties the dialog to the size its layout asks for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Connected after the boxes and buttons exist, because UpdateControls uses them.
    connect(ComboBoxType, &QComboBox::currentIndexChanged, this, [this] {
        if (!FPresetting)
            UpdateControls();
    });
    connect(BOk, &QPushButton::clicked, this, &TFormSelectByStyle::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Gives null outside 0 to 3. The callers here use the result unchecked, so they must pass a valid
// kind.
QCheckBox* TFormSelectByStyle::KindCheckBox(int Kind) const
{
    QCheckBox* boxes[KindCount] = {CheckBoxRegion, CheckBoxBorder, CheckBoxSymbol, CheckBoxFont};
    return Kind >= 0 && Kind < KindCount ? boxes[Kind] : nullptr;
}

// Boxes of other kinds are disabled but keep their ticks, so a tick is back when the user returns
// to its kind. With no type chosen the index is -1, which matches no k, and the boxes and buttons
// are all disabled.
void TFormSelectByStyle::UpdateControls()
{
    const int kind = ComboBoxType->currentIndex();
    QPushButton* picks[KindCount] = {BPickStyleRegion, BPickStyleLine, BPickStyleSymbol, BPickStyleText};
    const QColor face = palette().color(QPalette::Button);
    for (int k = 0; k < KindCount; ++k) {
        QCheckBox* box = KindCheckBox(k);
        box->setEnabled(k == kind);
        picks[k]->setEnabled(box->isEnabled() && box->isChecked());
        QPixmap preview(PreviewSize, PreviewSize);
        // A new pixmap has undefined contents, so it is filled before the sample is drawn over it.
        preview.fill(face);
        QPainter painter(&preview);
        const QRectF area(0, 0, PreviewSize, PreviewSize);
        switch (k) {
        case 0:
            engine::DrawRegionSample(FStyle, painter, area);
            break;
        case 1:
            engine::DrawLineSample(FStyle, painter, area);
            break;
        case 2:
            engine::DrawSymbolSample(FStyle, painter, area);
            break;
        default:
            engine::DrawTextSample(FStyle, painter, area, QStringLiteral("Aa"));
            break;
        }
        // Painting must be finished before the pixmap is copied into the icon.
        painter.end();
        picks[k]->setIcon(QIcon(preview));
    }
}

// Each style dialog works on FStyle itself, so a choice made for one kind goes into the style the
// other kinds use too; UpdateControls then redraws the previews. If a dialog throws, picked stays
// false and nothing is redrawn.
void TFormSelectByStyle::pick(int Kind)
{
    bool picked = false;
    try {
        switch (Kind) {
        case 0:
            picked = engine::PickRegion(FStyle, this);
            break;
        case 1:
            picked = engine::PickLine(FStyle, this);
            break;
        case 2:
            picked = PickSymbolStyle(FStyle, this);
            break;
        default:
            picked = engine::PickText(FStyle, this);
            break;
        }
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка"), QString::fromUtf8(e.what()));
    }
    if (picked)
        UpdateControls();
}

// After true both indexes are at least 0. SelectByStyle relies on this when it uses the type index
// for KindCheckBox and StyleKinds.
bool TFormSelectByStyle::ValidateInput()
{
    if (ComboBoxType->currentIndex() < 0) {
        ComboBoxType->setFocus();
        ShowBalloonHint(QStringLiteral("Предупреждение"), QStringLiteral("Тип объекта не указан."), 2,
                        ComboBoxType);
        return false;
    }
    if (ComboBoxTables->currentIndex() < 0) {
        ComboBoxTables->setFocus();
        ShowBalloonHint(QStringLiteral("Предупреждение"), QStringLiteral("Таблица не указана."), 2,
                        ComboBoxTables);
        return false;
    }
    return true;
}

void TFormSelectByStyle::BOkClick()
{
    if (ValidateInput())
        accept();
}

// Cancelling stores nothing. An error that ends the scan leaves the map selection alone, while the
// choices made in the dialog stay stored.
void SelectByStyle(MapWindowContext& M)
{
    const QStringList tables = ListMapLayers(&M.Map(), M.LayerRecords(), lfNormal);
    M.UpdateSelectionInfo(true);
    TFormSelectByStyle dialog(tables, M.DialogParent());
    // While this is set, the change handlers skip UpdateControls, so the half-filled form is not
    // redrawn at each step. It must be cleared before the dialog runs, or the controls would not
    // follow the user.
    dialog.FPresetting = true;
    int table = dialog.ComboBoxTables->findText(TableSearchSettings().StyleSelect.Table, Qt::MatchExactly);
    // The first table is a fallback only when no name is stored; a stored name that is not listed
    // leaves the box empty.
    if (table < 0 && TableSearchSettings().StyleSelect.Table.isEmpty() && !tables.isEmpty())
        table = 0;
    int kind = TableSearchSettings().StyleSelect.Kind;
    dialog.FStyle = CurrentStyle;
    // A selected object takes precedence over the stored table, kind and style. If no kind stands
    // for its type, the stored kind stays but the style still comes from the object. If its layer
    // is not in the list, no table is chosen.
    if (M.SelectionLayerName() != NoLayerName) {
        table = dialog.ComboBoxTables->findText(M.SelectionLayerName(), Qt::MatchFixedString);
        if (const int selectedKind = kindOfType(M.SelectedFeature().Type()); selectedKind >= 0)
            kind = selectedKind;
        dialog.FStyle = M.SelectedFeature().Style();
    }
    dialog.ComboBoxTables->setCurrentIndex(table);
    // A stored kind outside 0 to 3 becomes no choice.
    dialog.ComboBoxType->setCurrentIndex(kind >= 0 && kind < KindCount ? kind : -1);
    for (int k = 0; k < KindCount; ++k)
        dialog.KindCheckBox(k)->setChecked(*kindSetting(k));
    dialog.CheckBoxInMap->setChecked(TableSearchSettings().StyleSelect.InView);
    dialog.FPresetting = false;
    // Called directly because the handlers were silent during the preset; it also draws the first
    // previews.
    dialog.UpdateControls();
    if (engine::RunDialog(dialog) != QDialog::Accepted)
        return;

    // Ticks left on disabled boxes are dropped before storing: with "Ломаная" chosen, only flag 1
    // can be stored as true, and flags 0, 2 and 3 become false.
    for (int k = 0; k < KindCount; ++k) {
        QCheckBox* box = dialog.KindCheckBox(k);
        if (!box->isEnabled())
            box->setChecked(false);
        *kindSetting(k) = box->isChecked();
    }
    TableSearchSettings().StyleSelect.Table = dialog.ComboBoxTables->currentText();
    TableSearchSettings().StyleSelect.Kind = dialog.ComboBoxType->currentIndex();
    TableSearchSettings().StyleSelect.InView = dialog.CheckBoxInMap->isChecked();
    const engine::Style style = dialog.FStyle;
    kind = TableSearchSettings().StyleSelect.Kind;
    // Without the tick, every readable object of the chosen type is taken, whatever its style.
    const bool compare = dialog.KindCheckBox(kind)->isChecked();

    TMapXLayer* rec = FindLayerByName(M.LayerRecords(), TableSearchSettings().StyleSelect.Table);
    if (!rec || !rec->Layer)
        return;
    engine::Layer& layer = *rec->Layer;
    engine::Features found = layer.NoFeatures();
    bool failed = false;
    {
        const platform::WaitCursor wait;
        TLayerAccess access(layer, 0);
        try {
            const engine::Features candidates =
                TableSearchSettings().StyleSelect.InView ? objectsInView(M, layer) : layer.AllFeatures();
            // Built once before the loop, because the sample does not change during the scan.
            const QString sample = styleText(style, StyleKinds[kind].Part);
            M.BeginLongOperation(candidates.Count(), true);
            for (const engine::Feature& f : candidates) {
                // Stopping here is not an error: the objects found so far are still counted and
                // selected.
                if (!M.StepLongOperation())
                    break;
                try {
                    // The type is tested first, so style texts are built only for objects of the
                    // right type. With kind 2 and its box ticked, a text object is skipped at once
                    // and a symbol is added if its text equals the sample.
                    if (f.Type() != StyleKinds[kind].Type)
                        continue;
                    if (!compare || styleText(f.Style(), StyleKinds[kind].Part) == sample)
                        found.Add(f);
                } catch (const std::exception&) {
                    // An object that cannot be read is passed over.
                }
            }
        } catch (const std::exception& e) {
            failed = true;
            ShowError(QStringLiteral("Ошибка"),
                      QStringLiteral("Операция: Выполнение выборки\r") + QString::fromUtf8(e.what()));
        }
        M.EndLongOperation();
    }
    // A separate flag is needed because an empty result is valid: it shows 0 and is still passed
    // to ReplaceMapSelection.
    if (failed)
        return;
    ShowInfo(QStringLiteral("Найдено объектов: ") + QString::number(found.Count()));
    ReplaceMapSelection(M, layer, found);
    OfferToShowFound(M, found, QStringLiteral("Выполнение выборки"));
}
