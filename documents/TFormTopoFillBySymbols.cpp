/*
 * Fills the selected regions of a map window with a grid of point symbols, through a dialog that
 * sets the style, scale, steps and target table. FillWithSymbols drives it: it collects the
 * regions, puts the last settings in through ShowPreset, runs the dialog, calls FormClose and
 * reads the choices through Settings. The dialog's list is the working copy of the presets, kept
 * as text lines that are parsed again when a name or value is needed; FChanged marks it as edited.
 * The style lives in FStyle and not in a control, so code that sets it has to call UpdateControls
 * to refresh the button.
 */
#include "documents/TFormTopoFillBySymbols.h"

#include "app/mapwindow/MapWindowContext.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/geometry/CoordRounding.h"
#include "core/gui/DialogControls.h"
#include "core/gui/EditFilters.h"
#include "core/gui/TFormSymbolPick.h"
#include "core/layers/LayerAccess.h"
#include "core/layers/LayerLists.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapXLayer.h"
#include "core/settings/MapGlobal.h"
#include "core/settings/StyleText.h"
#include "documents/DocumentSettings.h"
#include "documents/StyleGlyph.h"
#include "documents/TopoFillGrid.h"
#include "documents/TopoFillPresets.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/view/EngineDialog.h"
#include "platform/MessageService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace {

constexpr int MetreUnit = 7;

// Stands between the fields of the lines in the list and in FillPreset, while the preset file uses
// TopoFillFileSeparator; the constructor and PresetLines convert between the two.
const QString& separator()
{
    return DocumentParams.TopoFillSeparator;
}

// The preset of a list line; an unreadable one gives the defaults under its text as name.
TTopoFillPreset presetOfItem(const QString& Item)
{
    if (std::optional<TTopoFillPreset> preset = SplitTopoFillPreset(Item, separator()))
        return *preset;
    TTopoFillPreset preset;
    preset.Name = Item.trimmed();
    return preset;
}

// The name the user gives the preset; none when cancelled.
std::optional<QString> askPresetName(const QString& Proposed)
{
    platform::TextQuestionRequest request;
    request.Caption = QStringLiteral("Сохранение условного знака");
    request.Prompt = QStringLiteral("Введите название");
    request.Value = Proposed;
    return platform::CurrentMessageService().AskText(request);
}

} // namespace

TFormTopoFillBySymbols::TFormTopoFillBySymbols(const QStringList& Tables, const QStringList& Presets,
                                               QWidget* Parent)
    : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormTopoFillBySymbols"));
    setWindowTitle(QStringLiteral("Заливка точечными объектами"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);

    auto* group1 = new QGroupBox(this);
    group1->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(group1);
    BPickStylePoint = new QPushButton(group1);
    BPickStylePoint->setObjectName(QStringLiteral("BPickStylePoint"));
    BPickStylePoint->setFixedSize(40, 25);
    BPickStylePoint->setIconSize(QSize(20, 20));
    BPickStylePoint->setAutoDefault(false);
    ComboBoxZoom = listBox(group1, "ComboBoxZoom");
    ComboBoxZoom->addItems({QStringLiteral("1:500"), QStringLiteral("1:2000"), QStringLiteral("1:5000"),
                            QStringLiteral("1:10000"), QStringLiteral("1:25000")});
    ComboBoxZoom->setCurrentIndex(0);
    EditX = lineEdit(group1, "EditX");
    EditY = lineEdit(group1, "EditY");
    CheckBoxInCross = checkBox(group1, "CheckBoxInCross", "В шахматном порядке");
    grid->addWidget(new QLabel(QStringLiteral("Стиль символа:"), group1), 0, 0);
    grid->addWidget(BPickStylePoint, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Для масштаба:"), group1), 1, 0);
    grid->addWidget(ComboBoxZoom, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Размер сетки, по X:"), group1), 2, 0);
    grid->addWidget(EditX, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Размер сетки, по Y:"), group1), 3, 0);
    grid->addWidget(EditY, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("мм в плане"), group1), 2, 2, 2, 1);
    grid->addWidget(CheckBoxInCross, 4, 0, 1, 3);
    layout->addWidget(group1);

    auto* group3 = new QGroupBox(this);
    group3->setObjectName(QStringLiteral("GroupBox3"));
    auto* row3 = new QHBoxLayout(group3);
    ComboBoxTables = listBox(group3, "ComboBoxTables");
    ComboBoxTables->addItems(Tables);
    // Starts with no table chosen; the caller picks one, and Validate refuses to go on while the
    // index is below 0.
    ComboBoxTables->setCurrentIndex(-1);
    row3->addWidget(new QLabel(QStringLiteral("В таблицу:"), group3));
    row3->addWidget(ComboBoxTables, 1);
    layout->addWidget(group3);

    auto* group2 = new QGroupBox(this);
    group2->setObjectName(QStringLiteral("GroupBox2"));
    auto* box2 = new QVBoxLayout(group2);
    box2->addWidget(new QLabel(QStringLiteral("Выбрать топознак:"), group2));
    ListBoxTopo = new QListWidget(group2);
    ListBoxTopo->setObjectName(QStringLiteral("ListBoxTopo"));
    for (QString line : Presets)
        ListBoxTopo->addItem(line.replace(TopoFillFileSeparator, separator()));
    box2->addWidget(ListBoxTopo);
    auto* presetButtons = new QHBoxLayout;
    BSave = new QPushButton(QStringLiteral("Сохранить"), group2);
    BSave->setObjectName(QStringLiteral("BSave"));
    BSave->setAutoDefault(false);
    BClear = new QPushButton(QStringLiteral("Удалить"), group2);
    BClear->setObjectName(QStringLiteral("BClear"));
    BClear->setAutoDefault(false);
    presetButtons->addStretch();
    presetButtons->addWidget(BSave);
    presetButtons->addWidget(BClear);
    box2->addLayout(presetButtons);
    layout->addWidget(group2);
    layout->addLayout(okCancelRow(this, QStringLiteral("Залить"), BOk, BCancel));
    resize(342, 418);

    for (QLineEdit* edit : {EditX, EditY})
        connect(edit, &QLineEdit::textChanged, this, [edit] { FilterNumericEdit(edit, 15, 4); });
    connect(BPickStylePoint, &QPushButton::clicked, this, &TFormTopoFillBySymbols::pickStyle);
    // itemClicked also comes for the row already current, so a click on it brings back the
    // preset's values after the fields were edited.
    connect(ListBoxTopo, &QListWidget::itemClicked, this, [this] { ListBoxTopoClick(); });
    connect(BSave, &QPushButton::clicked, this, &TFormTopoFillBySymbols::BSaveClick);
    connect(BClear, &QPushButton::clicked, this, &TFormTopoFillBySymbols::BClearClick);
    connect(BOk, &QPushButton::clicked, this, &TFormTopoFillBySymbols::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TTopoFillPreset TFormTopoFillBySymbols::Settings(const QString& Name) const
{
    TTopoFillPreset preset;
    preset.Name = Name;
    const QString scale = ComboBoxZoom->currentText();
    // Keeps what follows the colon: "1:2000" gives "2000". With no scale chosen the text is empty,
    // indexOf gives -1 and the result is empty too.
    preset.Scale = scale.mid(scale.indexOf(QLatin1Char(':')) + 1);
    preset.StepX = EditX->text();
    preset.StepY = EditY->text();
    preset.Staggered = CheckBoxInCross->isChecked();
    QString style;
    StyleToText(FStyle, StylePartAll, style);
    // A dash stands in for an empty style text, so the field in the joined line is not blank.
    preset.StyleText = style.isEmpty() ? QStringLiteral("-") : style;
    return preset;
}

void TFormTopoFillBySymbols::ShowPreset(const TTopoFillPreset& Preset)
{
    // Puts back the "1:" that Settings cuts off: "2000" is looked up as "1:2000". A scale that is
    // not listed gives -1 and clears the choice.
    ComboBoxZoom->setCurrentIndex(
        ComboBoxZoom->findText(QStringLiteral("1:") + Preset.Scale, Qt::MatchExactly));
    EditX->setText(Preset.StepX);
    EditY->setText(Preset.StepY);
    CheckBoxInCross->setChecked(Preset.Staggered);
    try {
        FStyle = TextToStyle(Preset.StyleText, CurrentStyle);
    } catch (const std::exception&) {
        // A style text that does not read leaves the current style.
        FStyle = CurrentStyle;
    }
    UpdateControls();
}

void TFormTopoFillBySymbols::UpdateControls()
{
    FSample = StyleGlyph(FStyle, TStyleGlyphKind::Symbol, palette().color(QPalette::Button));
    BPickStylePoint->setIcon(QIcon(QPixmap::fromImage(FSample)));
}

void TFormTopoFillBySymbols::pickStyle()
{
    // Stays false when the picker throws, so the icon is left alone. The exception is caught here
    // because Qt does not support one leaving a slot.
    bool picked = false;
    try {
        picked = PickSymbolStyle(FStyle, this);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка"), QString::fromUtf8(e.what()));
    }
    if (picked)
        UpdateControls();
}

// Checks the table first, then X, then Y, and stops at the first refusal with the focus and the
// balloon on that control. The scale is not looked at here: FillWithSymbols tests the steps
// computed from it.
bool TFormTopoFillBySymbols::Validate()
{
    if (ComboBoxTables->currentIndex() < 0) {
        ComboBoxTables->setFocus();
        ShowBalloonHint(QStringLiteral("Предупреждение"), QStringLiteral("Таблица не указана."), 2,
                        ComboBoxTables);
        return false;
    }
    for (QLineEdit* edit : {EditX, EditY}) {
        // A step of 0 would make no grid at all: refused like a text that is no number.
        if (double v = 0; ReadTypedNumber(edit, v) && v > 0)
            continue;
        edit->setFocus();
        ShowBalloonHint(QStringLiteral("Предупреждение"), QStringLiteral("Введите число."), 2, edit);
        return false;
    }
    return true;
}

void TFormTopoFillBySymbols::BOkClick()
{
    if (Validate())
        accept();
}

void TFormTopoFillBySymbols::ListBoxTopoClick()
{
    if (QListWidgetItem* item = ListBoxTopo->currentItem())
        ShowPreset(presetOfItem(item->text()));
}

// Saves the dialog's settings under a name the user types, as a new line or over the line of the
// same name. The loop asks again after an empty name or a No to overwriting, proposing the last
// answer; it ends on a save or a cancel.
void TFormTopoFillBySymbols::BSaveClick()
{
    QListWidgetItem* selected = ListBoxTopo->currentItem();
    QString name = selected ? presetOfItem(selected->text()).Name : QString();
    for (;;) {
        const std::optional<QString> answer = askPresetName(name);
        if (!answer)
            return;
        name = *answer;
        if (name.isEmpty())
            continue;
        QListWidgetItem* existing = nullptr;
        // Names are compared without regard to case, so "Grass" finds "grass". The scan stops at
        // the first match.
        for (int i = 0; i < ListBoxTopo->count() && !existing; ++i)
            if (presetOfItem(ListBoxTopo->item(i)->text()).Name.compare(name, Qt::CaseInsensitive) == 0)
                existing = ListBoxTopo->item(i);
        const QString line = JoinTopoFillPreset(Settings(name), separator());
        if (!existing) {
            ListBoxTopo->addItem(line);
            ListBoxTopo->setCurrentRow(ListBoxTopo->count() - 1);
            FChanged = true;
            return;
        }
        const int answerButton = AskConfirmation(QStringLiteral("Запись \"") + name +
                                                     QStringLiteral("\" существует. Перезаписать ее?"),
                                                 mbYesNoCancel);
        if (answerButton == mrYes) {
            existing->setText(line);
            ListBoxTopo->setCurrentItem(existing);
            FChanged = true;
            return;
        }
        // No goes round the loop for another name; an answer that is neither Yes nor No ends
        // without saving.
        if (answerButton != mrNo)
            return;
    }
}

void TFormTopoFillBySymbols::BClearClick()
{
    QListWidgetItem* selected = ListBoxTopo->currentItem();
    if (!selected)
        return;
    const QString name = presetOfItem(selected->text()).Name;
    if (AskConfirmation(QStringLiteral("Удалить запись \"") + name + QStringLiteral("\"?"), mbOKCancel) ==
        mrCancel)
        return;
    // takeItem hands the item over to the caller without freeing it, hence the delete.
    delete ListBoxTopo->takeItem(ListBoxTopo->row(selected));
    FChanged = true;
}

QStringList TFormTopoFillBySymbols::PresetLines() const
{
    QStringList lines;
    for (int i = 0; i < ListBoxTopo->count(); ++i)
        lines << QString(ListBoxTopo->item(i)->text()).replace(separator(), TopoFillFileSeparator);
    return lines;
}

// Called by FillWithSymbols after the dialog has run and before its result is looked at, so preset
// changes survive a Cancel of the fill.
void TFormTopoFillBySymbols::FormClose()
{
    if (!FChanged)
        return;
    // Cleared before the write, so a second call does nothing. The presets go to DocumentParams
    // first, which keeps them for the run when the file cannot be written.
    FChanged = false;
    DocumentParams.TopoFillPresets = PresetLines();
    if (!WriteTopoFillPresets(TopoFillPresetFile(), DocumentParams.TopoFillPresets))
        ShowError(QStringLiteral("Ошибка"),
                  QStringLiteral("Операция: Сохранение условных знаков\rОшибка: ") + LastMessage);
}

namespace {

// The window's view, map unit and numeric coordinate system, put back when the fill ends.
class TViewRestore {
public:
    explicit TViewRestore(engine::Map& Map)
        : Map_(Map), Unit_(Map.MapUnit()), Numeric_(Map.NumericCoordSys()), Zoom_(Map.Zoom()),
          X_(Map.CenterX()), Y_(Map.CenterY())
    {
    }
    ~TViewRestore()
    {
        // The coordinate system and the unit go back first, since the zoom and centre were read
        // under them. An exception leaving a destructor would end the program, so it is dropped
        // here, along with the steps after it.
        try {
            Map_.SetNumericCoordSys(Numeric_);
            Map_.SetMapUnit(Unit_);
            Map_.ZoomTo(Zoom_, X_, Y_);
        } catch (const std::exception&) {
        }
    }
    TViewRestore(const TViewRestore&) = delete;
    TViewRestore& operator=(const TViewRestore&) = delete;

private:
    engine::Map& Map_;
    int Unit_;
    engine::CoordSys Numeric_;
    double Zoom_, X_, Y_;
};

} // namespace

void FillWithSymbols(MapWindowContext& M)
{
    engine::Map& map = M.Map();
    TMapXLayer* selectionRec = FindLayerByName(M.LayerRecords(), M.SelectionLayerName());
    if (!selectionRec || !selectionRec->Layer)
        return;
    QList<engine::Feature> regions;
    // The regions are gathered before the dialog opens, from a clone of the selection, so the fill
    // works on this list and not on the live selection. Objects of other types are passed over.
    for (const engine::Feature& f : selectionRec->Layer->Selection().Clone())
        if (f.Type() == engine::FeatureType::Region)
            regions << f;
    if (regions.isEmpty())
        return;

    TDocumentParams& r = DocumentParams;
    const QStringList tables = ListMapLayers(&map, M.LayerRecords(), lfEditable);
    TFormTopoFillBySymbols dialog(tables, DocumentParams.TopoFillPresets, M.DialogParent());
    dialog.ShowPreset(presetOfItem(r.FillPreset));
    // With no table remembered the first editable one is offered; a remembered one that is no
    // longer listed gives -1, so the user has to choose.
    if (r.FillTargetTable.isEmpty())
        dialog.ComboBoxTables->setCurrentIndex(tables.isEmpty() ? -1 : 0);
    else
        dialog.ComboBoxTables->setCurrentIndex(
            dialog.ComboBoxTables->findText(r.FillTargetTable, Qt::MatchExactly));
    const int result = engine::RunDialog(dialog);
    dialog.FormClose();
    if (result != QDialog::Accepted)
        return;
    // The name is a mere placeholder: FillPreset holds the last settings, not an entry of the
    // list.
    const TTopoFillPreset settings = dialog.Settings(QStringLiteral("-"));
    r.FillPreset = JoinTopoFillPreset(settings, separator());
    r.FillTargetTable = dialog.ComboBoxTables->currentText();
    const double scale = TopoFillNumber(settings.Scale);
    // Millimetres on the plan to metres on the ground: / 10 gives centimetres, times the scale, /
    // 100 gives metres. A step of 5 at 1:2000 is 5 / 10 * 2000 / 100 = 10 m.
    const double gx = TopoFillNumber(settings.StepX) / 10 * scale / 100;
    const double gy = TopoFillNumber(settings.StepY) / 10 * scale / 100;
    const engine::Style style = dialog.FStyle;
    TMapXLayer* target = FindLayerByName(M.LayerRecords(), r.FillTargetTable);
    // A preset's scale that the list does not offer leaves no scale: no grid can be laid.
    if (!target || !target->Layer || !(gx > 0) || !(gy > 0))
        return;

    // Declared first, so destroyed last: the view is put back after the layer accesses and the
    // update guard have ended.
    TViewRestore view(map);
    map.SetMapUnit(MetreUnit);
    // The denominator is divided by 100: 1:2000 passes 20, the metres of ground in a centimetre of
    // plan.
    M.ZoomToScale(scale / 100);
    // Read once after the unit and zoom are set, then set again before each symbol, so that the
    // grid points are taken in one system whatever the calls in the loop do to the map.
    const engine::CoordSys numeric = map.NumericCoordSys();
    TLayersUpdateGuard update(M);
    TLayerAccess write(*target->Layer, 1);
    TLayerAccess read(*selectionRec->Layer, 0);
    try {
        for (const engine::Feature& region : regions) {
            // Each outer ring gets a grid of its own, so a region of several parts is filled part
            // by part.
            for (const int part : OuterRings(region)) {
                for (const engine::Point& p :
                     TopoFillGrid(region.Parts().Item(part), gx, gy, settings.Staggered)) {
                    map.SetNumericCoordSys(numeric);
                    // The symbol is tested before it reaches the target table, and against the
                    // whole region rather than the one ring its grid was laid over.
                    const engine::Feature symbol = map.FeatureFactory().CreateSymbol(p, style);
                    if (!map.FeatureFactory().IntersectionTest(region, symbol, 1))
                        continue;
                    // The point is set on the feature that AddFeature returned, and Update comes
                    // last so that it covers the change.
                    engine::Feature added = target->Layer->AddFeature(symbol);
                    SetFeaturePoint(added, map, p);
                    added.Update();
                }
            }
        }
    } catch (const std::exception& e) {
        // The first error ends the fill; symbols added before it are not taken back here.
        ShowError(QStringLiteral("Ошибка"),
                  QStringLiteral("Операция: Заливка точечными объектами.\r") + QString::fromUtf8(e.what()));
    }
}
