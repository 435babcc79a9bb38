/*
 * Edits the program-wide defaults: projection and plan bounds for new tables, units, object
 * styles, construction options, DMF import switches and system options. LoadSettings copies the
 * global settings into the controls and into the members Projection and Styles, and the pickers
 * change only those copies. OK passes through ValidateControls, and only after acceptance does
 * EditProgramSettings call ApplySettings, which writes the globals and saves them. Cancelling
 * therefore discards everything. ApplySettings relies on the checks made before acceptance and
 * does not repeat them.
 */
#include "app/dialogs/TFormProgramSettings.h"

#include "core/gui/DialogControls.h"

#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/gui/EditFilters.h"
#include "core/gui/TFormDlgMapProj.h"
#include "core/gui/TFormSymbolPick.h"
#include "core/gui/UnitCombos.h"
#include "core/settings/MapGlobal.h"
#include "core/settings/SettingRows.h"
#include "engine/view/EngineDialog.h"
#include "engine/view/StyleDialogs.h"
#include "engine/view/StyleSamples.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString Warning = QStringLiteral("Предупреждение");
const QString EnterNumber = QStringLiteral("Введите число.");
// Used both for the pixmap and for the buttons' icon size, so the samples are shown without
// scaling.
constexpr int SampleSize = 25;

// A 25 x 25 glyph in the button face colour with the style's sample of one group.
QIcon sampleIcon(const engine::Style& Style, int Group, const QColor& Face)
{
    QPixmap glyph(SampleSize, SampleSize);
    glyph.fill(Face);
    QPainter p(&glyph);
    // The area from 1 to 23 keeps the drawing off the pixmap's edges: one pixel is left free at
    // the left and top, two at the right and bottom.
    const QRectF r(1, 1, 22, 22);
    try {
        // The group numbers are the column order of the style buttons: symbol, line, region, and
        // text as the default case. pickStyle uses the same numbering.
        switch (Group) {
        case 0:
            engine::DrawSymbolSample(Style, p, r);
            break;
        case 1:
            engine::DrawLineSample(Style, p, r);
            break;
        case 2:
            engine::DrawRegionSample(Style, p, r);
            break;
        default:
            engine::DrawTextSample(Style, p, r, QStringLiteral("Aa"));
            break;
        }
    } catch (const std::exception&) {
        // A sample that cannot be drawn leaves the button plain.
    }
    return QIcon(glyph);
}

// The page "DMF" edits the DMF import's switches, which the exchange formats own: found by their keys,
// and left unavailable where the program runs without them.
QList<std::pair<QCheckBox*, bool*>> dmfSwitches(const TFormProgramSettings& Form)
{
    // Each pair joins a check box with the address of the setting it edits, or null when no such
    // setting is registered. LoadSettings and ApplySettings both walk this list, so a new switch
    // added here is loaded and stored without further changes there.
    const QString section = QStringLiteral("DEFAULTS");
    return {{Form.CheckBoxDMFLabelsNoBuild, FindBoolSetting(section, QStringLiteral("DMFLabelsNoBuild"))},
            {Form.CheckBoxDMFNoError, FindBoolSetting(section, QStringLiteral("DMFNoError"))}};
}

} // namespace

// Builds the pages one by one, then the button row and connections, and loads the settings last,
// because LoadSettings touches controls of every page. Controls that ValidateControls may refuse
// must be direct children of their page, since it finds the tab to open through parentWidget().
TFormProgramSettings::TFormProgramSettings(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormProgramSettings"));
    setWindowTitle(QStringLiteral("Настройки программы"));

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));

    // "Проекция"
    auto* proj = new QWidget;
    proj->setObjectName(QStringLiteral("TabProjection"));
    EditProjInfo = lineEdit(proj, "EditProjInfo");
    EditProjInfo->setReadOnly(true);
    BBrowseProj = new QPushButton(QStringLiteral("..."), proj);
    BBrowseProj->setObjectName(QStringLiteral("BBrowseProj"));
    EditMinX = lineEdit(proj, "EditMinX");
    EditMinY = lineEdit(proj, "EditMinY");
    EditMaxX = lineEdit(proj, "EditMaxX");
    EditMaxY = lineEdit(proj, "EditMaxY");
    auto* projRow = new QHBoxLayout;
    projRow->addWidget(EditProjInfo, 1);
    projRow->addWidget(BBrowseProj);
    auto* bounds = new QGridLayout;
    const char* boundLabels[4] = {"Min X:", "Min Y:", "Max X:", "Max Y:"};
    // Two label and edit pairs per row: index 1 (Min Y) lands in row 0, columns 2 and 3, and index
    // 2 (Max X) in row 1, columns 0 and 1.
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(QString::fromLatin1(boundLabels[i]), proj);
        label->setBuddy(boundEdit(i));
        bounds->addWidget(label, i / 2, (i % 2) * 2);
        bounds->addWidget(boundEdit(i), i / 2, (i % 2) * 2 + 1);
        QLineEdit* e = boundEdit(i);
        // The edit is captured by value, so each handler keeps its own box after the loop moves
        // on. The filter allows digits and the minus sign only, as the bounds are whole numbers; a
        // misplaced minus is left for ValidateControls.
        connect(e, &QLineEdit::textChanged, this, [e] { FilterEditChars(e, QStringLiteral("-0123456789")); });
    }
    auto* projBox = new QVBoxLayout(proj);
    projBox->addWidget(new QLabel(QStringLiteral("Проекция новых таблиц:"), proj));
    projBox->addLayout(projRow);
    projBox->addWidget(new QLabel(QStringLiteral("Границы координатной системы плана:"), proj));
    projBox->addLayout(bounds);
    projBox->addStretch();
    PageControl->addTab(proj, QStringLiteral("Проекция"));

    // "Ед.изм."
    auto* units = new QWidget;
    units->setObjectName(QStringLiteral("TabUnits"));
    ComboBoxUnitCoords = listBox(units, "ComboBoxUnitCoords");
    ComboBoxUnitCoords->setEnabled(false); // coordinates are always in metres
    ComboBoxUnitMap = listBox(units, "ComboBoxUnitMap");
    ComboBoxUnitArea = listBox(units, "ComboBoxUnitArea");
    auto* unitForm = new QFormLayout(units);
    unitForm->addRow(QStringLiteral("Координаты:"), ComboBoxUnitCoords);
    unitForm->addRow(QStringLiteral("Расстояния:"), ComboBoxUnitMap);
    unitForm->addRow(QStringLiteral("Площади:"), ComboBoxUnitArea);
    PageControl->addTab(units, QStringLiteral("Ед.изм."));

    // "Стили"
    auto* styles = new QWidget;
    styles->setObjectName(QStringLiteral("TabStyles"));
    auto* styleGrid = new QGridLayout(styles);
    const char* rowNames[3] = {"BPickStyle", "BPickSelStyle", "BPickEditStyle"};
    const char* rowCaptions[3] = {"Новые объекты:", "Выделенные объекты:", "Редактируемые объекты:"};
    const char* groupNames[4] = {"Symbol", "Line", "Region", "Text"};
    // The row index is also the index into Styles, and the object name joins both parts: row 1
    // with group 2 gives "BPickSelStyleRegion".
    for (int which = 0; which < 3; ++which) {
        styleGrid->addWidget(new QLabel(QString::fromUtf8(rowCaptions[which]), styles), which, 0);
        for (int group = 0; group < 4; ++group) {
            auto* b = new QToolButton(styles);
            b->setObjectName(QString::fromLatin1(rowNames[which]) + QString::fromLatin1(groupNames[group]));
            b->setIconSize(QSize(SampleSize, SampleSize));
            connect(b, &QToolButton::clicked, this, [this, which, group] { pickStyle(which, group); });
            StyleButtons[which][group] = b;
            styleGrid->addWidget(b, which, group + 1);
        }
    }
    // Row 3 and column 5 hold no widgets; they absorb the spare space and keep the buttons
    // together at the top left.
    styleGrid->setRowStretch(3, 1);
    styleGrid->setColumnStretch(5, 1);
    PageControl->addTab(styles, QStringLiteral("Стили"));

    // "Построения"
    auto* build = new QWidget;
    build->setObjectName(QStringLiteral("TabBuild"));
    CheckBoxRoundCoords = checkBox(build, "CheckBoxRoundCoords", "Округлять координаты при создании");
    ComboBoxRoundCoordsTo = listBox(build, "ComboBoxRoundCoordsTo");
    // The items run from 0 to 4, so an item's index equals its number of digits and is loaded and
    // stored without conversion.
    for (int i = 0; i <= 4; ++i)
        ComboBoxRoundCoordsTo->addItem(QString::number(i));
    LabelRoundCoordsTo = new QLabel(QStringLiteral("знака"), build);
    LabelRoundCoordsTo->setObjectName(QStringLiteral("LabelRoundCoordsTo"));
    ComboBoxSnapToNode = listBox(build, "ComboBoxSnapToNode");
    // The items start at 1, so the index is one less than the radius; LoadSettings subtracts that
    // one and ApplySettings adds it back.
    for (int i = 1; i <= 15; ++i)
        ComboBoxSnapToNode->addItem(QString::number(i));
    CheckBoxSnapNodeMoveDublicate =
        checkBox(build, "CheckBoxSnapNodeMoveDublicate", "Перемещать совмещенные узлы");
    CheckBoxSnapNodeDelDublicate =
        checkBox(build, "CheckBoxSnapNodeDelDublicate", "Удалять совмещенные узлы");
    CheckBoxShowBuildMessage =
        checkBox(build, "CheckBoxShowBuildMessage", "Показывать окно сообщений при построении");
    CheckBoxSaveBuildPoints =
        checkBox(build, "CheckBoxSaveBuildPoints", "Автоматическое сохранение опорной точки");
    CheckBoxLearnMode = checkBox(build, "CheckBoxLearnMode", "Включить обучающий режим");
    EditFindDublRadius = lineEdit(build, "EditFindDublRadius");
    connect(EditFindDublRadius, &QLineEdit::textChanged, this,
            [this] { FilterNumericEdit(EditFindDublRadius, 15, 4); });
    auto* roundRow = new QHBoxLayout;
    roundRow->addWidget(CheckBoxRoundCoords);
    roundRow->addWidget(new QLabel(QStringLiteral("до"), build));
    roundRow->addWidget(ComboBoxRoundCoordsTo);
    roundRow->addWidget(LabelRoundCoordsTo);
    roundRow->addStretch();
    auto* buildForm = new QFormLayout;
    buildForm->addRow(QStringLiteral("Точность привязки к узлам, мм:"), ComboBoxSnapToNode);
    buildForm->addRow(QStringLiteral("Радиус поиска совпадающих точек, м:"), EditFindDublRadius);
    auto* buildBox = new QVBoxLayout(build);
    buildBox->addLayout(roundRow);
    buildBox->addLayout(buildForm);
    for (QCheckBox* c : {CheckBoxSnapNodeMoveDublicate, CheckBoxSnapNodeDelDublicate,
                         CheckBoxShowBuildMessage, CheckBoxSaveBuildPoints, CheckBoxLearnMode})
        buildBox->addWidget(c);
    buildBox->addStretch();
    PageControl->addTab(build, QStringLiteral("Построения"));

    // "DMF"
    auto* dmf = new QWidget;
    dmf->setObjectName(QStringLiteral("TabDMF"));
    CheckBoxDMFLabelsNoBuild =
        checkBox(dmf, "CheckBoxDMFLabelsNoBuild", "При импортировании не отстраивать подписи");
    CheckBoxDMFNoError = checkBox(dmf, "CheckBoxDMFNoError", "Импортировать, не учитывая ошибки");
    auto* dmfBox = new QVBoxLayout(dmf);
    dmfBox->addWidget(CheckBoxDMFLabelsNoBuild);
    dmfBox->addWidget(CheckBoxDMFNoError);
    dmfBox->addStretch();
    PageControl->addTab(dmf, QStringLiteral("DMF"));

    // "Система"
    auto* system = new QWidget;
    system->setObjectName(QStringLiteral("TabSystem"));
    CheckBoxSaveGWPCompact =
        checkBox(system, "CheckBoxSaveGWPCompact", "Краткий режим сохранения рабочих наборов");
    CheckBoxOpenNoZoom =
        checkBox(system, "CheckBoxOpenNoZoom", "При открывании не показывать слой полностью");
    CheckBoxCanBlock =
        checkBox(system, "CheckBoxCanBlock", "Использовать блокировки (быстрее поиск, запись)");
    auto* systemBox = new QVBoxLayout(system);
    systemBox->addWidget(CheckBoxSaveGWPCompact);
    systemBox->addWidget(CheckBoxOpenNoZoom);
    systemBox->addWidget(CheckBoxCanBlock);
    systemBox->addStretch();
    PageControl->addTab(system, QStringLiteral("Система"));

    auto* buttons = okCancelRow(this, QStringLiteral("OK"), BOk, BCancel);
    auto* box = new QVBoxLayout(this);
    box->addWidget(PageControl);
    box->addLayout(buttons);

    // The shared click handler of the check boxes.
    for (QCheckBox* c : findChildren<QCheckBox*>())
        connect(c, &QCheckBox::clicked, this, &TFormProgramSettings::RefreshSamples);
    connect(BBrowseProj, &QPushButton::clicked, this, &TFormProgramSettings::BBrowseProjClick);
    // OK goes to BOkClick instead of accept, so that bad input keeps the dialog open.
    connect(BOk, &QPushButton::clicked, this, &TFormProgramSettings::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);

    LoadSettings();
}

QLineEdit* TFormProgramSettings::boundEdit(int Index) const
{
    // The order Min X, Min Y, Max X, Max Y must match the labels in the constructor and the target
    // arrays in ApplySettings, which are all walked with the same index.
    QLineEdit* const edits[4] = {EditMinX, EditMinY, EditMaxX, EditMaxY};
    return edits[Index];
}

void TFormProgramSettings::LoadSettings()
{
    // A working copy: BBrowseProjClick changes it, and the global default follows only in
    // ApplySettings.
    Projection = DefaultProjection;
    QString caption;
    ProjectionCaption(Projection, true, caption);
    EditProjInfo->setText(caption);
    // The boxes show the separate plan bounds, not those inside the projection; ApplySettings
    // later writes the entered values to both.
    EditMinX->setText(QString::number(DefaultPlanBounds.XMin));
    EditMinY->setText(QString::number(DefaultPlanBounds.YMin));
    EditMaxX->setText(QString::number(DefaultPlanBounds.XMax));
    EditMaxY->setText(QString::number(DefaultPlanBounds.YMax));

    FillUnitCombo(0, ComboBoxUnitCoords, 7);
    FillUnitCombo(1, ComboBoxUnitMap, MapUnit);
    FillUnitCombo(2, ComboBoxUnitArea, AreaUnit);

    // The order new, selected, edited objects matches the button rows and is repeated when
    // ApplySettings copies the styles back.
    Styles[0] = ObjStyle;
    Styles[1] = SelStyle;
    Styles[2] = EditStyle;

    CheckBoxRoundCoords->setChecked(PointCoordRoundToUse);
    // A stored value outside 0 to 4 selects nothing, and ApplySettings then leaves that stored
    // value alone.
    ComboBoxRoundCoordsTo->setCurrentIndex(
        PointCoordRoundTo >= 0 && PointCoordRoundTo <= 4 ? PointCoordRoundTo : -1);
    // A radius of 5 selects index 4. A value outside 1 to 15 selects nothing, and ValidateControls
    // then demands a choice before OK is accepted.
    ComboBoxSnapToNode->setCurrentIndex(SnapToNodeRadius >= 1 && SnapToNodeRadius <= 15 ? SnapToNodeRadius - 1
                                                                                        : -1);
    CheckBoxSnapNodeMoveDublicate->setChecked(SnapNodeMoveDublicate);
    CheckBoxSnapNodeDelDublicate->setChecked(SnapNodeDelDublicate);
    CheckBoxShowBuildMessage->setChecked(ShowBuildMessage);
    CheckBoxSaveBuildPoints->setChecked(SaveBuildPoints);
    CheckBoxLearnMode->setChecked(LearnMode);
    EditFindDublRadius->setText(FloatToStrFixed(4, FindDublsRadius));
    // A switch that was not found is shown disabled and unchecked; the null test must come before
    // the dereference.
    for (const auto& [box, value] : dmfSwitches(*this)) {
        box->setEnabled(value != nullptr);
        box->setChecked(value && *value);
    }
    CheckBoxSaveGWPCompact->setChecked(SaveGWPCompact);
    CheckBoxOpenNoZoom->setChecked(OpenNoZoom);
    CheckBoxCanBlock->setChecked(CanBlock);
    // setChecked does not emit clicked, so the shared check box handler has not run and the
    // samples and the rounding controls must be brought up to date here.
    RefreshSamples();
}

// Redraws all twelve style icons from the working copies and enables the digit count only while
// rounding is on. It also serves as the click handler of every check box, so it must stay cheap
// and free of side effects on the settings.
void TFormProgramSettings::RefreshSamples()
{
    // The icons are filled with the button colour instead of being transparent, so they have to be
    // redrawn when the palette differs from the one they were made with.
    const QColor face = palette().button().color();
    for (int which = 0; which < 3; ++which)
        for (int group = 0; group < 4; ++group)
            StyleButtons[which][group]->setIcon(sampleIcon(Styles[which], group, face));
    const bool rounding = CheckBoxRoundCoords->isChecked();
    ComboBoxRoundCoordsTo->setEnabled(rounding);
    LabelRoundCoordsTo->setEnabled(rounding);
}

void TFormProgramSettings::showEvent(QShowEvent* Event)
{
    // The constructor already drew the samples; drawing them again at each showing picks up the
    // palette in force by then.
    QDialog::showEvent(Event);
    RefreshSamples();
}

void TFormProgramSettings::pickStyle(int Which, int Group)
{
    // A reference into the working copies, so the picker edits the dialog's style directly, while
    // the global style stays as it is until ApplySettings.
    engine::Style& style = Styles[Which];
    bool confirmed = false;
    switch (Group) {
    case 0:
        confirmed = PickSymbolStyle(style, this);
        break;
    case 1:
        confirmed = engine::PickLine(style, this);
        break;
    case 2:
        confirmed = engine::PickRegion(style, this);
        break;
    default:
        confirmed = engine::PickText(style, this);
        break;
    }
    if (confirmed)
        RefreshSamples();
}

void TFormProgramSettings::BBrowseProjClick()
{
    // On cancel the caption stays; the plan bounds in the edits are not touched by a new
    // projection either.
    if (!PickProjection(Projection, true))
        return;
    QString caption;
    ProjectionCaption(Projection, true, caption);
    EditProjInfo->setText(caption);
}

// Checks the fields that ApplySettings converts without testing, and stops at the first bad one.
// The order follows the tabs: bounds, snap radius, then search radius.
bool TFormProgramSettings::ValidateControls()
{
    // Opens the tab of the offending control before focusing it, because a widget on a hidden page
    // cannot show the focus or carry the hint visibly. It returns false so that a check can refuse
    // and leave in one statement.
    const auto refuse = [this](QWidget* Control, const QString& Text) {
        PageControl->setCurrentWidget(Control->parentWidget());
        Control->setFocus();
        ShowBalloonHint(Warning, Text, 2, Control);
        return false;
    };
    for (int i = 0; i < 4; ++i) {
        // The parsed number is dropped here; ApplySettings parses the same text again.
        qint64 value = 0;
        if (!BoundFromText(boundEdit(i)->text(), true, value))
            return refuse(boundEdit(i), EnterNumber);
    }
    // Without a selection the index is -1, which ApplySettings would store as a radius of 0, below
    // the offered range of 1 to 15.
    if (ComboBoxSnapToNode->currentIndex() < 0)
        return refuse(ComboBoxSnapToNode, QStringLiteral("Выберите значение."));
    // Filtering while typing can still leave text that is no number, such as an empty box, so the
    // whole text is tested here.
    if (!IsFloatText(EditFindDublRadius->text()))
        return refuse(EditFindDublRadius, EnterNumber);
    return true;
}

void TFormProgramSettings::BOkClick()
{
    if (ValidateControls())
        accept();
}

// Expects to be called after ValidateControls succeeded, which holds when the dialog was accepted
// through OK. Returns the result of saving; the globals already carry the new values even when
// that is false.
bool TFormProgramSettings::ApplySettings()
{
    // Must precede the bounds below: the assignment replaces the whole projection, including its
    // own bounds, and would otherwise undo them.
    DefaultProjection = Projection;
    int* plan[4] = {&DefaultPlanBounds.XMin, &DefaultPlanBounds.YMin, &DefaultPlanBounds.XMax,
                    &DefaultPlanBounds.YMax};
    // The projection keeps its bounds as variants, apart from the integer plan bounds, so the same
    // four numbers are written to both places.
    QVariant* own[4] = {&DefaultProjection.CoordSys.Bounds.XMin, &DefaultProjection.CoordSys.Bounds.YMin,
                        &DefaultProjection.CoordSys.Bounds.XMax, &DefaultProjection.CoordSys.Bounds.YMax};
    for (int i = 0; i < 4; ++i) {
        qint64 value = 0;
        // The result is not tested because the same text passed the same call in ValidateControls.
        BoundFromText(boundEdit(i)->text(), true, value);
        *plan[i] = int(value);
    }
    for (int i = 0; i < 4; ++i)
        *own[i] = *plan[i];
    // The unit in force is passed along with the combo box, so the assignment reads the old value
    // before replacing it.
    MapUnit = ChosenUnitCode(1, ComboBoxUnitMap, MapUnit);
    AreaUnit = ChosenUnitCode(2, ComboBoxUnitArea, AreaUnit);
    ObjStyle = Styles[0];
    SelStyle = Styles[1];
    EditStyle = Styles[2];
    PointCoordRoundToUse = CheckBoxRoundCoords->isChecked();
    // With nothing selected the index is -1, and the previous number of digits is kept.
    if (ComboBoxRoundCoordsTo->currentIndex() >= 0)
        PointCoordRoundTo = ComboBoxRoundCoordsTo->currentIndex();
    // Index 0 stands for a radius of 1 and index 14 for 15.
    SnapToNodeRadius = ComboBoxSnapToNode->currentIndex() + 1;
    SnapNodeMoveDublicate = CheckBoxSnapNodeMoveDublicate->isChecked();
    SnapNodeDelDublicate = CheckBoxSnapNodeDelDublicate->isChecked();
    ShowBuildMessage = CheckBoxShowBuildMessage->isChecked();
    SaveBuildPoints = CheckBoxSaveBuildPoints->isChecked();
    LearnMode = CheckBoxLearnMode->isChecked();
    FindDublsRadius = FloatFromText(EditFindDublRadius->text());
    // Switches without a setting behind them are skipped, as their boxes were only shown disabled.
    for (const auto& [box, value] : dmfSwitches(*this))
        if (value)
            *value = box->isChecked();
    SaveGWPCompact = CheckBoxSaveGWPCompact->isChecked();
    OpenNoZoom = CheckBoxOpenNoZoom->isChecked();
    CanBlock = CheckBoxCanBlock->isChecked();
    // The style in current use is reset to the default for new objects, even when that default was
    // not changed in this dialog.
    CurrentStyle = ObjStyle;
    return SaveMapSettings();
}

bool EditProgramSettings()
{
    // The dialog lives on the stack, so its controls and working copies are still there for
    // ApplySettings after it has closed.
    TFormProgramSettings form(QApplication::activeWindow());
    if (engine::RunDialog(form) != QDialog::Accepted)
        return false;
    // A failed save is reported with LastMessage and returned as false, the same result as a
    // cancelled dialog, so callers cannot tell the two apart.
    if (!form.ApplySettings()) {
        ShowOperationError(QStringLiteral("Настройка программы, Применение параметров"), LastMessage);
        return false;
    }
    return true;
}
