/*
 * Lets the user edit one TDivisionItem in a modal form. LoadFrom copies a set into the controls
 * and Result builds a new one from them, while the four layer style texts have no widget and live
 * in the F...LayerStyle strings. The per-level code runs over levels_, so the level number i ties
 * together widgets, set entries and style strings. Editing a style opens the level's table in the
 * global WorkMap, which is emptied before each such edit and again when the dialog is destroyed.
 * OK closes the dialog only after ValidateInput agrees.
 */
#include "webmaps/division/TFormAdminDivisionEdit.h"

#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"
#include "core/gui/EditFilters.h"
#include "core/gui/TFormDialog.h"
#include "core/settings/MapGlobal.h"
#include "engine/Dataset.h"
#include "engine/Fields.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/storage/MapInfoTabHeader.h"
#include "engine/view/EngineDialog.h"
#include "webmaps/division/LayerStyleText.h"
#include "webmaps/division/TFormAdminDivisionLayerProperty.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <exception>

namespace {

QLabel* boldLabel(QWidget* Parent, const QString& Text)
{
    // The label's own font is copied, made bold and set again, so family and size stay those of
    // the current style.
    auto* label = new QLabel(Text, Parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

// The work map emptied of every layer and dataset; failures are ignored.
void clearWorkMap()
{
    // There may be no work map at all; then there is nothing to empty.
    if (!WorkMap)
        return;
    // Datasets go before layers because a dataset is added on top of a layer. The destructor calls
    // this function too, so an engine exception must not leave it: one thrown out of a destructor
    // would end the program.
    try {
        WorkMap->Datasets().RemoveAll();
        WorkMap->Layers().RemoveAll();
    } catch (const std::exception&) {
    }
}

// "Открыть файл Mapinfo Table" starting at Start; the chosen files (none when cancelled).
QStringList chooseTables(QWidget* Parent, const QString& Start, bool Several)
{
    QFileDialog dialog(Parent, QStringLiteral("Открыть файл Mapinfo Table"));
    dialog.setObjectName(QStringLiteral("OpenDialogTAB"));
    // Qt expects this option before the other dialog properties are set, so it stands ahead of the
    // filters and modes.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(FileDialogNameFilters(QStringLiteral("Mapinfo table|*.tab")));
    dialog.setDefaultSuffix(QStringLiteral("tab"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Several lets the user mark more than one file; the level tables take one, the list of other
    // layers takes many.
    dialog.setFileMode(Several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    // Reopens at the previous choice. With "/maps/a.tab" the dialog starts in /maps with a.tab
    // selected; if /maps is gone, the directory is left at the dialog's default and just the file
    // name is filled in. An empty Start skips both.
    if (!Start.isEmpty()) {
        const QFileInfo at(Start);
        if (at.dir().exists())
            dialog.setDirectory(at.absolutePath());
        dialog.selectFile(at.fileName());
    }
    if (engine::RunDialog(dialog) != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

// Middle part of the widgets' object names: "Obl" gives EOblFile, BBrowseOblFile and
// CBOblFieldTip. Both arrays are indexed by the level number, which is also cast to
// TDivisionLevel, so their order must follow that enum.
const char* const LevelNames[DivisionLevelCount] = {"Obl", "Raion", "Rada", "NP"};
const char* const LevelCaptions[DivisionLevelCount] = {
    "Область:", "Районы, Города обл. значения:", "Советы:", "Нас. пункты:"};

} // namespace

TFormAdminDivisionEdit::TFormAdminDivisionEdit(const QStringList& Captions, QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      captions_(Captions)
{
    setObjectName(QStringLiteral("FormAdminDivisionEdit"));
    setWindowTitle(QStringLiteral("Настройка"));
    auto* grid = new QGridLayout;
    grid->addWidget(boldLabel(this, QStringLiteral("Название")), 0, 0);
    ECaption = lineEdit(this, "ECaption");
    grid->addWidget(ECaption, 0, 1, 1, 5);
    int row = 1;
    // A level takes three grid rows: heading, file line and field line. Starting from row 1, the
    // headings fall on rows 1, 4, 7 and 10. The row counter moves on in the last call that uses a
    // row, so a widget added to the file line has to come before the Style button.
    for (int i = 0; i < DivisionLevelCount; ++i) {
        const QString level = QString::fromLatin1(LevelNames[i]);
        TLevelControls& c = levels_[i];
        grid->addWidget(boldLabel(this, QString::fromUtf8(LevelCaptions[i])), row++, 0, 1, 6);
        grid->addWidget(new QLabel(QStringLiteral("Файл"), this), row, 0);
        c.File = Named(new QLineEdit(this), QStringLiteral("E") + level + QStringLiteral("File"));
        c.Browse =
            Named(new QPushButton(QStringLiteral("..."), this), QStringLiteral("BBrowse") + level + "File");
        c.Style =
            Named(new QPushButton(QStringLiteral("Стиль"), this), QStringLiteral("BStyle") + level + "File");
        c.Browse->setFixedWidth(28);
        grid->addWidget(c.File, row, 1, 1, 3);
        grid->addWidget(c.Browse, row, 4);
        grid->addWidget(c.Style, row++, 5);
        c.FieldCaption = editableList(this, QStringLiteral("CB") + level + QStringLiteral("FieldCaption"));
        c.FieldCoatuu = editableList(this, QStringLiteral("CB") + level + QStringLiteral("FieldCoatuu"));
        c.FieldTip = editableList(this, QStringLiteral("CB") + level + QStringLiteral("FieldTip"));
        auto* fields = new QHBoxLayout;
        fields->addWidget(new QLabel(QStringLiteral("Поле названия"), this));
        fields->addWidget(c.FieldCaption, 1);
        fields->addWidget(new QLabel(QStringLiteral("Поле коатуу"), this));
        fields->addWidget(c.FieldCoatuu, 1);
        fields->addWidget(
            new QLabel(i == 0 ? QStringLiteral("Поле дополн..") : QStringLiteral("Поле типа"), this));
        fields->addWidget(c.FieldTip, 1);
        grid->addLayout(fields, row++, 0, 1, 6);
        // The level number is captured by value and the widgets are looked up at click time. The
        // field lists are reloaded after the file dialog returns, because they depend on the path
        // now in the edit.
        connect(c.Browse, &QPushButton::clicked, this, [this, i] {
            const TLevelControls& l = levels_[i];
            BrowseTable(l.File);
            LoadFieldNames(l.File, l.FieldCaption, l.FieldCoatuu, l.FieldTip);
        });
        // LayerStyle hands out a reference to the dialog's own string, so EditLayerStyle writes
        // the new text straight into the member that Result reads.
        connect(c.Style, &QPushButton::clicked, this,
                [this, i] { EditLayerStyle(levels_[i].File, LayerStyle(TDivisionLevel(i))); });
    }
    // The named members are second pointers to the widgets already held in levels_, not further
    // widgets. Replacing a control means updating both, since the loops in this class use levels_.
    EOblFile = levels_[0].File, BBrowseOblFile = levels_[0].Browse, BStyleOblFile = levels_[0].Style;
    CBOblFieldCaption = levels_[0].FieldCaption, CBOblFieldCoatuu = levels_[0].FieldCoatuu;
    CBOblFieldTip = levels_[0].FieldTip;
    ERaionFile = levels_[1].File, BBrowseRaionFile = levels_[1].Browse, BStyleRaionFile = levels_[1].Style;
    CBRaionFieldCaption = levels_[1].FieldCaption, CBRaionFieldCoatuu = levels_[1].FieldCoatuu;
    CBRaionFieldTip = levels_[1].FieldTip;
    ERadaFile = levels_[2].File, BBrowseRadaFile = levels_[2].Browse, BStyleRadaFile = levels_[2].Style;
    CBRadaFieldCaption = levels_[2].FieldCaption, CBRadaFieldCoatuu = levels_[2].FieldCoatuu;
    CBRadaFieldTip = levels_[2].FieldTip;
    ENPFile = levels_[3].File, BBrowseNPFile = levels_[3].Browse, BStyleNPFile = levels_[3].Style;
    CBNPFieldCaption = levels_[3].FieldCaption, CBNPFieldCoatuu = levels_[3].FieldCoatuu;
    CBNPFieldTip = levels_[3].FieldTip;

    auto* others = new QVBoxLayout;
    others->addWidget(boldLabel(this, QStringLiteral("Другие слои (до 20 шт.):")));
    ListViewOthers = Named(new QTableWidget(DivisionOtherCount, 1, this), "ListViewOthers");
    ListViewOthers->setHorizontalHeaderLabels({QStringLiteral("Файл")});
    ListViewOthers->horizontalHeader()->hide();
    ListViewOthers->horizontalHeader()->setStretchLastSection(true);
    ListViewOthers->verticalHeader()->hide();
    ListViewOthers->setShowGrid(true);
    ListViewOthers->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewOthers->setSelectionMode(QAbstractItemView::SingleSelection);
    ListViewOthers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewOthers->setContextMenuPolicy(Qt::CustomContextMenu);
    // An item is created for each row up front because the rest of the class calls item(k, 0)->
    // without a null check; an empty text marks a free row.
    for (int k = 0; k < DivisionOtherCount; ++k)
        ListViewOthers->setItem(k, 0, new QTableWidgetItem);
    others->addWidget(ListViewOthers, 1);
    PopupMenuOthers = new QMenu(this);
    POPUP_OPEN_OTHER = PopupMenuOthers->addAction(QStringLiteral("Открыть файл"));
    POPUP_OPEN_OTHER->setObjectName(QStringLiteral("POPUP_OPEN_OTHER"));
    connect(POPUP_OPEN_OTHER, &QAction::triggered, this, &TFormAdminDivisionEdit::POPUP_OPEN_OTHERClick);
    // For a scroll area such as QTableWidget the requested position is in viewport coordinates, so
    // the viewport does the mapping to the screen.
    connect(ListViewOthers, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& At) { PopupMenuOthers->exec(ListViewOthers->viewport()->mapToGlobal(At)); });
    // The signal's row and column are dropped; the slot takes the table's current row, so double
    // click and menu share one path.
    connect(ListViewOthers, &QTableWidget::cellDoubleClicked, this,
            &TFormAdminDivisionEdit::POPUP_OPEN_OTHERClick);

    auto* columns = new QHBoxLayout;
    columns->addLayout(grid, 3);
    columns->addLayout(others, 2);
    auto* box = new QVBoxLayout(this);
    box->addLayout(columns, 1);
    // BOk and BCancel are still null before this call and get their buttons here, so the
    // connections must come after it.
    box->addLayout(okCancelRow(this, QStringLiteral("Сохранить"), BOk, BCancel));
    connect(BOk, &QPushButton::clicked, this, &TFormAdminDivisionEdit::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(697, 392);
}

// EditLayerStyle leaves its last layer in WorkMap when it returns, so the final clearing happens
// here, whichever way the dialog was closed.
TFormAdminDivisionEdit::~TFormAdminDivisionEdit()
{
    clearWorkMap();
}

// Returns a copy of the pointers; the widgets stay owned by the dialog. The enum value is used
// directly as an array index and must lie within DivisionLevelCount.
TFormAdminDivisionEdit::TLevelControls TFormAdminDivisionEdit::Level(TDivisionLevel L) const
{
    return levels_[static_cast<int>(L)];
}

// Maps a level to the string that holds its style, by reference so that callers can assign to it.
// NP leaves the switch and shares the final return, which also gives a result for a value outside
// the enum.
QString& TFormAdminDivisionEdit::LayerStyle(TDivisionLevel L)
{
    switch (L) {
    case TDivisionLevel::Obl:
        return FOblLayerStyle;
    case TDivisionLevel::Raion:
        return FRaionLayerStyle;
    case TDivisionLevel::Rada:
        return FRadaLayerStyle;
    case TDivisionLevel::NP:
        break;
    }
    return FNPLayerStyle;
}

void TFormAdminDivisionEdit::LoadFrom(const TDivisionItem& Set)
{
    // Turns off the duplicate name check in ValidateInput, as the name of an existing set may
    // itself be in captions_.
    FIsNew = false;
    ECaption->setText(Set.Caption);
    for (int i = 0; i < DivisionLevelCount; ++i) {
        const TLevelControls& c = levels_[i];
        const TDivisionLevelSet& l = Set.Levels[i];
        c.File->setText(l.File);
        // Fills the lists before the saved names are written, because LoadFieldNames clears the
        // boxes. When the table cannot be opened it shows an error and leaves them blank.
        if (!l.File.isEmpty())
            LoadFieldNames(c.File, c.FieldCaption, c.FieldCoatuu, c.FieldTip);
        // The saved names are set as edit text rather than picked from the list, so a name
        // survives even when the table lacks that field or could not be read.
        c.FieldCaption->setEditText(l.FieldCaption);
        c.FieldCoatuu->setEditText(l.FieldCoatuu);
        c.FieldTip->setEditText(l.FieldTip);
        LayerStyle(TDivisionLevel(i)) = l.LayerStyle;
    }
    // An entry missing from Others comes back as an empty string, which also blanks whatever the
    // row held before.
    for (int k = 0; k < DivisionOtherCount; ++k)
        ListViewOthers->item(k, 0)->setText(Set.Others.value(k));
}

// Builds the set from the current texts without changing the dialog. The styles are reached
// through a local pointer array because LayerStyle() is not const; its order must be that of the
// levels.
TDivisionItem TFormAdminDivisionEdit::Result() const
{
    TDivisionItem set;
    set.Caption = ECaption->text();
    const QString* styles[DivisionLevelCount] = {&FOblLayerStyle, &FRaionLayerStyle, &FRadaLayerStyle,
                                                 &FNPLayerStyle};
    for (int i = 0; i < DivisionLevelCount; ++i) {
        const TLevelControls& c = levels_[i];
        // The values are matched by position, so this order has to follow the members of
        // TDivisionLevelSet.
        set.Levels[i] = {c.File->text(), c.FieldCaption->currentText(), c.FieldCoatuu->currentText(),
                         c.FieldTip->currentText(), *styles[i]};
    }
    // Row k goes to entry k, so free rows between used ones are kept as empty entries.
    for (int k = 0; k < DivisionOtherCount; ++k)
        set.Others[k] = ListViewOthers->item(k, 0)->text();
    return set;
}

// Writes the chosen path into Edit; cancelling gives an empty list and leaves the old path alone.
void TFormAdminDivisionEdit::BrowseTable(QLineEdit* Edit)
{
    const QStringList files = chooseTables(this, Edit->text(), false);
    if (!files.isEmpty())
        Edit->setText(files.first());
}

// Refills the three boxes with the field names of the table in Edit and keeps a former choice
// where the new table has a field of the same name. With the fields NAME and CODE, a box showing
// "CODE" returns to index 1, while one showing "TYPE" finds -1 and ends up blank. The comparison
// is case-sensitive.
void TFormAdminDivisionEdit::LoadFieldNames(QLineEdit* Edit, QComboBox* CaptionBox, QComboBox* CoatuuBox,
                                            QComboBox* TipBox)
{
    const std::initializer_list<QComboBox*> boxes = {CaptionBox, CoatuuBox, TipBox};
    QStringList shown;
    for (QComboBox* box : boxes) {
        // The text has to be saved before clear(), which empties the edit line along with the
        // list.
        shown << box->currentText();
        box->clear();
    }
    const QString file = Edit->text();
    QFile header(file);
    // Opening the file is just a test that it can be read, to tell a missing table from one
    // without fields; ReadFields then gets the path and not this handle. On failure the boxes stay
    // empty.
    if (!header.open(QIODevice::ReadOnly)) {
        for (QComboBox* box : boxes)
            box->setEditText(QString());
        ShowError(QString(), QStringLiteral("Файл \"") + file + QStringLiteral("\" не найден!"));
        return;
    }
    header.close();
    QStringList names;
    for (const engine::MapInfoTabHeader::NativeField& f : engine::MapInfoTabHeader::ReadFields(file))
        if (!f.Name.isEmpty())
            names << f.Name;
    int i = 0;
    // The boxes are visited in the same order as when their texts were saved, so shown[i++]
    // belongs to the current box.
    for (QComboBox* box : boxes) {
        box->addItems(names);
        const int at = int(names.indexOf(shown[i++]));
        // Adding items to an empty QComboBox selects the first one, so the index is set even
        // without a match; otherwise the first field would look like the user's choice.
        box->setCurrentIndex(at);
        if (at < 0)
            box->setEditText(QString());
    }
}

// Opens the level's table in the work map, puts the stored style on its layer, lets the user edit
// the values and turns them back into text. StyleText is assigned in the last line alone, so a
// table that fails to open or a cancelled dialog leaves it as it was.
void TFormAdminDivisionEdit::EditLayerStyle(QLineEdit* Edit, QString& StyleText)
{
    if (!WorkMap)
        return;
    // Drops the layer of an earlier edit, so that the work map holds just the table being styled.
    clearWorkMap();
    const QString file = Edit->text();
    engine::Layer* layer = nullptr;
    try {
        layer = &WorkMap->Layers().Add(file, 1);
    } catch (const std::exception& e) {
        ShowError(QString(), QStringLiteral("Действие: Открыть таблицу \"") + file +
                                 QStringLiteral("\". Ошибка: ") + QString::fromUtf8(e.what()));
        return;
    }
    engine::Dataset* dataset = nullptr;
    try {
        dataset = &WorkMap->Datasets().Add(6, *layer, layer->Name());
    } catch (const std::exception&) {
        // The layer stays without dataset: only its visibility and zoom range can be set.
    }
    TFormAdminDivisionLayerProperty dialog(this);
    // Held true while the controls are filled, because setText on the zoom edits fires textChanged
    // and would run the numeric filter on values that were not typed.
    dialog.FUpdating = true;
    // The stored text must be applied first: the controls below are filled from the layer, not
    // from the text.
    ApplyLayerStyle(StyleText, *layer, dataset);
    // Disabling CheckBoxOverrideStyle also makes the dialog's UpdateControls stop before drawing
    // the style samples, and disabling the group box blocks the four buttons inside it.
    if (!dataset)
        for (QWidget* w :
             QList<QWidget*>{dialog.CheckBoxSelectable, dialog.CheckBoxAutoLabel, dialog.BPickLabel,
                             dialog.CheckBoxOverrideStyle, dialog.GroupBoxStyle})
            w->setEnabled(false);
    dialog.LabelLayerName->setText(QFileInfo(file).fileName());
    dialog.CheckBoxVisible->setChecked(layer->Visible());
    dialog.CheckBoxZoomUse->setChecked(layer->ZoomLayer());
    // Up to 15 significant digits without trailing zeros, so 1250.5 is shown as "1250.5" and 250
    // as "250".
    dialog.EditZoomMin->setText(QString::number(layer->ZoomMin(), 'g', 15));
    dialog.EditZoomMax->setText(QString::number(layer->ZoomMax(), 'g', 15));
    if (dataset) {
        dialog.CheckBoxSelectable->setChecked(layer->Selectable());
        dialog.CheckBoxAutoLabel->setChecked(layer->AutoLabel());
        dialog.CheckBoxOverrideStyle->setChecked(layer->OverrideStyle());
        dialog.FStyle = layer->Style();
        dialog.FLabelProperties = layer->LabelProperties();
        dialog.FDataset = dataset;
        // Label settings that name no dataset yet start with this one and its first field; fields
        // count from 1. A table without fields gives an empty name. Settings that already name a
        // dataset are kept.
        if (dialog.FLabelProperties.Dataset().isEmpty()) {
            dialog.FLabelProperties.SetDataset(dataset->Name());
            const engine::Fields fields = dataset->Fields();
            dialog.FLabelProperties.SetDataField(fields.Count() > 0 ? fields.Item(1).Name() : QString());
        }
    }
    // Has to be reset before the dialog runs, or it would ignore the user's clicks and typing.
    dialog.FUpdating = false;
    if (engine::RunDialog(dialog) != QDialog::Accepted)
        return;
    TLayerStyleValues v;
    v.Visible = dialog.CheckBoxVisible->isChecked();
    v.Selectable = dialog.CheckBoxSelectable->isChecked();
    v.AutoLabel = dialog.CheckBoxAutoLabel->isChecked();
    v.ZoomUse = dialog.CheckBoxZoomUse->isChecked();
    ReadTypedNumber(dialog.EditZoomMin, v.ZoomMin);
    ReadTypedNumber(dialog.EditZoomMax, v.ZoomMax);
    v.OverrideStyle = dialog.CheckBoxOverrideStyle->isChecked();
    v.HasStyles = dataset != nullptr;
    v.Style = dialog.FStyle;
    v.Labels = dialog.FLabelProperties;
    // The field in FLabelProperties may be just the default filled in above, so it counts only
    // after the user confirmed the label dialog. Otherwise the field already named in the old
    // style text is carried over, which is why this is read before StyleText is overwritten.
    v.LabelField =
        dialog.FLabelConfirmed ? dialog.FLabelProperties.DataField() : LayerStyleLabelField(StyleText);
    StyleText = LayerStyleText(v);
}

// Checks the set's name alone, not its tables or fields. On failure it shows a balloon at the name
// edit, moves the focus there and returns false, which keeps the dialog open.
bool TFormAdminDivisionEdit::ValidateInput()
{
    const QString caption = ECaption->text();
    if (caption.isEmpty()) {
        ShowBalloonHint(QStringLiteral("Ошибка"), QStringLiteral("Не введено значение!"), 2, ECaption);
        ECaption->setFocus();
        return false;
    }
    // Only a new set is compared with the existing names. Both sides are lowered first, so
    // "Region" clashes with "REGION".
    if (FIsNew)
        for (const QString& other : captions_)
            if (other.toLower() == caption.toLower()) {
                ShowBalloonHint(QStringLiteral("Ошибка"), QStringLiteral("Такое значение уже в списке."), 2,
                                ECaption);
                ECaption->setFocus();
                return false;
            }
    return true;
}

// Stores nothing itself; the edited values stay in the controls, where Result picks them up.
void TFormAdminDivisionEdit::BOkClick()
{
    if (ValidateInput())
        accept();
}

// Puts the chosen files into the list. The first file not yet listed replaces the selected row,
// even a filled one, and later ones take the first free rows from the top. With rows A, B and the
// rest empty, row 0 selected and A, C, D chosen: A is skipped, C replaces A in row 0 and D goes to
// row 2.
void TFormAdminDivisionEdit::POPUP_OPEN_OTHERClick()
{
    const int selected = ListViewOthers->currentRow();
    // No row is current until one has been selected, and then there is no row to replace.
    if (selected < 0)
        return;
    const QStringList files = chooseTables(this, ListViewOthers->item(selected, 0)->text(), true);
    bool first = true;
    for (const QString& file : files) {
        // Looked up afresh for each file, so rows filled earlier in this loop count too. Paths are
        // compared as exact strings.
        bool listed = false;
        for (int k = 0; k < DivisionOtherCount && !listed; ++k)
            listed = ListViewOthers->item(k, 0)->text() == file;
        if (listed)
            continue;
        if (first) {
            ListViewOthers->item(selected, 0)->setText(file);
            first = false;
            continue;
        }
        // The search starts at the top each time and stops at the first free row; when none is
        // left, the file is not added.
        for (int k = 0; k < DivisionOtherCount; ++k)
            if (ListViewOthers->item(k, 0)->text().isEmpty()) {
                ListViewOthers->item(k, 0)->setText(file);
                break;
            }
    }
}
