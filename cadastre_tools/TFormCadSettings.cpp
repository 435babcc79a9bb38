/*
 * Edits the defaults of the cadastral tools on a tabbed form and writes them to the shared
 * settings only after acceptance. EditCadastreSettings runs the sequence: build the form,
 * LoadSettings, show it, SaveSettings, then SaveMapSettings. Styles are edited in the form's own
 * members, which the style buttons reach through pointers kept in styleButtons_. "Сохранить"
 * passes through Validate, which also normalises some edits, so SaveSettings relies on its having
 * succeeded. The IN4 field list is separate: its own dialog saves it at once, whatever happens to
 * this form later.
 */
#include "cadastre_tools/TFormCadSettings.h"

#include "cadastre/CadastreSettings.h"
#include "cadastre_tools/TFormSettIN4.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/gui/DialogControls.h"
#include "core/gui/EditFilters.h"
#include "core/gui/TFormSymbolPick.h"
#include "documents/DocumentSettings.h"
#include "engine/view/EngineDialog.h"
#include "engine/view/StyleDialogs.h"
#include "engine/view/StyleSamples.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Pixels; used both for the buttons' icon size and for the image drawn in drawGlyph, so the sample
// is shown unscaled.
constexpr int GlyphSize = 20;

// NotNegative goes with a test for value < 0, where zero is accepted; NotPositive goes with value
// <= 0.
const QString NotNegative = QStringLiteral("Значение не может быть меньше 0.");
const QString NotPositive = QStringLiteral("Значение не может быть меньше или равным 0.");

// Tab positions, which must follow the order of the addTab calls in the constructor: refuse()
// passes them to setCurrentIndex, so pgUtilities (4) has to be the fifth page added.
enum TPage { pgNumbering, pgAdjoiners, pgZones, pgExport, pgUtilities, pgMisc };

// The zone rows' captions, LEP ... KUL.
const char* const ZoneRowCaptions[CadSettingsZoneRows] = {
    "лэп до 1 квт:", "лэп свыше 1квт:", "канализация:",      "телефон:", "тепло:", "вода:",
    "газ:",          "водоохранная:",   "культурно-истор.:",
};

// For most of these lists the item's position is the stored value, so reordering the items or
// inserting one in the middle changes the meaning of settings already saved. The coordinate
// precision is the exception, being stored by its text.
QComboBox* List(QWidget* Parent, const char* Name, const QStringList& Items)
{
    QComboBox* combo = listBox(Parent, Name);
    combo->addItems(Items);
    return combo;
}

// The narrow literals hold Cyrillic text in UTF-8, hence the explicit conversion. The label has no
// parent yet; it gets one when it is laid out on a page.
QLabel* Label(const char* Text)
{
    return new QLabel(QString::fromUtf8(Text));
}

// The number an edit holds; an empty edit is first set to "0". False for a text that is no number.
bool EditNumber(QLineEdit* Edit, double& Value)
{
    // Blanks count as empty too. The "0" is written into the edit so that the user sees the value
    // being judged: it passes where zero is allowed and is refused where a positive number is
    // needed.
    if (Edit->text().trimmed().isEmpty())
        Edit->setText(QStringLiteral("0"));
    return ReadTypedNumber(Edit, Value);
}

// For saving, where every edit read this way has already passed Validate; the zero is only a
// fallback for text that cannot be read.
double NumberOrZero(const QLineEdit* Edit)
{
    double value = 0;
    return ReadTypedNumber(Edit, value) ? value : 0;
}

// Unchanged values make the round trip through this text as well, so what SaveSettings stores is
// what the edit shows.
void SetNumber(QLineEdit* Edit, double Value)
{
    Edit->setText(FloatToStrGeneral(Value));
}

// A combo's item index for an enumeration (-1 when it has no such item).
void SetIndex(QComboBox* Combo, int Index)
{
    // An index of 7 in a list of four items selects nothing. SaveSettings skips lists without a
    // selection, so such a stored value survives a save instead of turning into the first item.
    Combo->setCurrentIndex(Index >= 0 && Index < Combo->count() ? Index : -1);
}

} // namespace

// Builds the controls only; no setting is read here, so LoadSettings has to be called before the
// form is shown. The style buttons receive addresses of the form's members now, and the members
// get their contents later.
TFormCadSettings::TFormCadSettings(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormCadSettings"));
    setWindowTitle(QStringLiteral("Настройки кадастровых утилит"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label("Значения по умолчанию:"));
    PageControl = Named(new QTabWidget(this), "PageControl1");
    layout->addWidget(PageControl);

    // ---- Нумерация ----
    {
        auto* page = Named(new QWidget, "TabSheetNumbering");
        auto* grid = new QGridLayout(page);
        // Only the address of FNumericFontStyle is taken at this point; the style is first read
        // when the icons are drawn.
        BNumericFontStyle = styleButton("BNumericFontStyle", &FNumericFontStyle, SampleKind::Text);
        grid->addWidget(Label("Стиль номеров:"), 0, 0);
        grid->addWidget(BNumericFontStyle, 0, 1, Qt::AlignLeft);
        EditNumericLengthToLetter = numericEdit(page, QStringLiteral("EditNumericLengthToLetter"));
        grid->addWidget(Label("Расстояние от узла до номера:"), 1, 0);
        grid->addWidget(EditNumericLengthToLetter, 1, 1);
        grid->addWidget(Label("м"), 1, 2);
        grid->setRowStretch(2, 1);
        PageControl->addTab(page, QStringLiteral("Нумерация"));
    }

    // ---- Смежники ----
    {
        auto* page = Named(new QWidget, "TabSheetAdjoiners");
        auto* grid = new QGridLayout(page);
        // The grid row moves on with the last widget of each line: the label and the edit use row,
        // the unit beside them uses row++. A widget added to a line has to go before that
        // increment.
        int row = 0;
        EditAdjoinBorderHeight = numericEdit(page, QStringLiteral("EditAdjoinBorderHeight"));
        grid->addWidget(Label("Ширина границы:"), row, 0);
        grid->addWidget(EditAdjoinBorderHeight, row, 1);
        grid->addWidget(Label("м"), row++, 2);
        ComboBoxAdjoinBorderType =
            List(page, "ComboBoxAdjoinBorderType",
                 {QStringLiteral("Слева"), QStringLiteral("Справа"), QStringLiteral("По обеим")});
        grid->addWidget(Label("Граница:"), row, 0);
        grid->addWidget(ComboBoxAdjoinBorderType, row++, 1);
        auto* styles = new QHBoxLayout;
        // Three buttons edit different parts of one style: the fill of the border, the line of the
        // leaders and the font of the captions. A choice made through one can therefore concern
        // the icons of the others.
        BAdjoinStyleRegion = styleButton("BAdjoinStyleRegion", &FAdjoinBorderStyle, SampleKind::Region);
        BAdjoinStyleLine = styleButton("BAdjoinStyleLine", &FAdjoinBorderStyle, SampleKind::Line);
        BAdjoinStyleText = styleButton("BAdjoinStyleText", &FAdjoinBorderStyle, SampleKind::Text);
        styles->addWidget(BAdjoinStyleRegion);
        styles->addWidget(BAdjoinStyleLine);
        styles->addWidget(BAdjoinStyleText);
        styles->addStretch();
        grid->addWidget(Label("Стиль (граница, выносы, подписи):"), row, 0);
        grid->addLayout(styles, row++, 1, 1, 2);
        CheckBoxAdjoinBorderUseDirection =
            checkBox(page, "CheckBoxAdjoinBorderUseDirection", "Использовать вынос направления");
        grid->addWidget(CheckBoxAdjoinBorderUseDirection, row++, 0, 1, 3);
        // This label, the unit and the next caption are kept as members so that
        // UpdateDirectionControls can grey them together with their controls.
        LabelDirectionLength = Named(Label("Длина выноса:"), "LabelDirectionLength");
        EditAdjoinBorderDirectionLength =
            numericEdit(page, QStringLiteral("EditAdjoinBorderDirectionLength"));
        LabelDirectionLengthUnit = Named(Label("м"), "LabelDirectionLengthUnit");
        grid->addWidget(LabelDirectionLength, row, 0);
        grid->addWidget(EditAdjoinBorderDirectionLength, row, 1);
        grid->addWidget(LabelDirectionLengthUnit, row++, 2);
        LabelDirectionType = Named(Label("Буквы:"), "LabelDirectionType");
        ComboBoxAdjoinBorderDirectionType =
            List(page, "ComboBoxAdjoinBorderDirectionType",
                 {QStringLiteral("Не рисовать"), QStringLiteral("Рисовать первую"),
                  QStringLiteral("Рисовать вторую"), QStringLiteral("Рисовать обе")});
        grid->addWidget(LabelDirectionType, row, 0);
        grid->addWidget(ComboBoxAdjoinBorderDirectionType, row++, 1);
        CheckBoxAdjoinBorderWriteName =
            checkBox(page, "CheckBoxAdjoinBorderWriteName", "Подписывать название смежника");
        grid->addWidget(CheckBoxAdjoinBorderWriteName, row++, 0, 1, 3);
        auto* note =
            Label("Внимание! Подписи смежников (буквы, названия, границы, выносы) можно настраивать с "
                  "помощью специальной утилиты после отстройки.");
        note->setWordWrap(true);
        grid->addWidget(note, row++, 0, 1, 3);
        grid->setRowStretch(row, 1);
        // A user's click sends both signals, while setChecked from code sends only toggled. The
        // handler merely copies the box's state to the controls, so running twice gives the same
        // result.
        connect(CheckBoxAdjoinBorderUseDirection, &QCheckBox::clicked, this,
                [this] { UpdateDirectionControls(); });
        connect(CheckBoxAdjoinBorderUseDirection, &QCheckBox::toggled, this,
                [this] { UpdateDirectionControls(); });
        PageControl->addTab(page, QStringLiteral("Смежники"));
    }

    // ---- Ограничения ----
    {
        auto* page = Named(new QWidget, "TabSheetZones");
        auto* grid = new QGridLayout(page);
        grid->addWidget(Label("штрифовка"), 0, 1);
        grid->addWidget(Label("линия"), 0, 2);
        grid->addWidget(Label("ширина"), 0, 3);
        // Grid row 0 holds the column headings, so zone k stands in row k + 1. The same k indexes
        // the captions, kind names, styles and width edits here and the shared arrays in
        // LoadSettings and SaveSettings; all of them must keep one order.
        for (int k = 0; k < CadSettingsZoneRows; ++k) {
            const QString code = QString::fromLatin1(OgranichenieKindNames[k]);
            grid->addWidget(Label(ZoneRowCaptions[k]), k + 1, 0);
            // No name is passed because it is composed from the kind's code on the next line. Both
            // buttons of a row share the style of that zone.
            BZoneRegion[size_t(k)] = styleButton(nullptr, &FZoneStyles[size_t(k)], SampleKind::Region);
            BZoneRegion[size_t(k)]->setObjectName(QStringLiteral("BZoneRegion") + code);
            BZoneLine[size_t(k)] = styleButton(nullptr, &FZoneStyles[size_t(k)], SampleKind::Line);
            BZoneLine[size_t(k)]->setObjectName(QStringLiteral("BZoneLine") + code);
            EditZoneHeight[size_t(k)] = numericEdit(page, QStringLiteral("EditZoneHeight") + code);
            grid->addWidget(BZoneRegion[size_t(k)], k + 1, 1);
            grid->addWidget(BZoneLine[size_t(k)], k + 1, 2);
            grid->addWidget(EditZoneHeight[size_t(k)], k + 1, 3);
            grid->addWidget(Label("м"), k + 1, 4);
        }
        grid->setRowStretch(CadSettingsZoneRows + 1, 1);
        PageControl->addTab(page, QStringLiteral("Ограничения"));
    }

    // ---- Экспорт IN4 ----
    {
        auto* page = Named(new QWidget, "TabSheetExport");
        auto* grid = new QGridLayout(page);
        EditExportOrganizacia = Named(new QLineEdit(page), "EditExportOrganizacia");
        grid->addWidget(Label("Организация:"), 0, 0);
        grid->addWidget(EditExportOrganizacia, 0, 1);
        // Stored and looked up by the item's text, not by its position, so these strings must
        // match the values kept in ExportPrecision.
        ComboBoxExportPrecision = List(page, "ComboBoxExportPrecision",
                                       {QStringLiteral("00"), QStringLiteral("000"), QStringLiteral("0000")});
        grid->addWidget(Label("Точность координат:"), 1, 0);
        grid->addWidget(ComboBoxExportPrecision, 1, 1);
        BIn4Fields = Named(new QPushButton(QStringLiteral("Настройки блоков полей IN4"), page), "BIn4Fields");
        grid->addWidget(BIn4Fields, 2, 0, 1, 2, Qt::AlignLeft);
        grid->setRowStretch(3, 1);
        connect(BIn4Fields, &QPushButton::clicked, this, [this] { BIn4FieldsClick(); });
        PageControl->addTab(page, QStringLiteral("Экспорт IN4"));
    }

    // ---- Утилиты ----
    {
        auto* page = Named(new QWidget, "TabSheetUtilities");
        auto* grid = new QGridLayout(page);
        int row = 0;
        BNodeStyle = styleButton("BNodeStyle", &FNodeStyle, SampleKind::Symbol);
        grid->addWidget(Label("Стиль узлов:"), row, 0);
        grid->addWidget(BNodeStyle, row++, 1, Qt::AlignLeft);

        BGetLenStyle = styleButton("BGetLenStyle", &FGetLenStyle, SampleKind::Text);
        grid->addWidget(Label("Стиль подписей длин:"), row, 0);
        grid->addWidget(BGetLenStyle, row++, 1, Qt::AlignLeft);
        EditGetLenDist = numericEdit(page, QStringLiteral("EditGetLenDist"));
        grid->addWidget(Label("Расстояние от стороны:"), row, 0);
        grid->addWidget(EditGetLenDist, row, 1);
        grid->addWidget(Label("м"), row++, 2);
        EditGetLenStrAfter = Named(new QLineEdit(page), "EditGetLenStrAfter");
        grid->addWidget(Label("Текст после длины:"), row, 0);
        grid->addWidget(EditGetLenStrAfter, row++, 1);
        // Each text equals its own position, so the stored index is also the number of decimals:
        // item 3 reads "3". The list has to start at 0 and have no gaps. It serves both lengths
        // and areas.
        const QStringList digits{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                 QStringLiteral("3"), QStringLiteral("4")};
        ComboBoxGetLenDigital = List(page, "ComboBoxGetLenDigital", digits);
        grid->addWidget(Label("Знаков после запятой (длина):"), row, 0);
        grid->addWidget(ComboBoxGetLenDigital, row++, 1);
        // Stored by position: 0 for the first item, 1 for the second.
        ComboBoxGetLenRelative = List(page, "ComboBoxGetLenRelative",
                                      {QStringLiteral("На расстоянии"), QStringLiteral("Параллельно")});
        grid->addWidget(Label("Расположение подписи:"), row, 0);
        grid->addWidget(ComboBoxGetLenRelative, row++, 1);

        BGetSqStyle = styleButton("BGetSqStyle", &FGetSqStyle, SampleKind::Text);
        grid->addWidget(Label("Стиль подписей площади:"), row, 0);
        grid->addWidget(BGetSqStyle, row++, 1, Qt::AlignLeft);
        EditGetSqStrBefore = Named(new QLineEdit(page), "EditGetSqStrBefore");
        grid->addWidget(Label("Текст перед площадью:"), row, 0);
        grid->addWidget(EditGetSqStrBefore, row++, 1);
        EditGetSqStrAfter = Named(new QLineEdit(page), "EditGetSqStrAfter");
        grid->addWidget(Label("Текст после площади:"), row, 0);
        grid->addWidget(EditGetSqStrAfter, row++, 1);
        ComboBoxGetSqDigital = List(page, "ComboBoxGetSqDigital", digits);
        grid->addWidget(Label("Знаков после запятой (площадь):"), row, 0);
        grid->addWidget(ComboBoxGetSqDigital, row++, 1);

        BExtractUgodieStyle = styleButton("BExtractUgodieStyle", &FExtractUgodieStyle, SampleKind::Region);
        grid->addWidget(Label("Стиль остаточного угодья:"), row, 0);
        grid->addWidget(BExtractUgodieStyle, row++, 1, Qt::AlignLeft);
        grid->setRowStretch(row, 1);
        PageControl->addTab(page, QStringLiteral("Утилиты"));
    }

    // ---- Разное ----
    {
        auto* page = Named(new QWidget, "TabSheetMisc");
        auto* box = new QVBoxLayout(page);
        auto* entry = new QGroupBox(QStringLiteral("Занесение в кадастровый каталог:"), page);
        auto* entryGrid = new QGridLayout(entry);
        CheckBoxCorrectUgodieGeometry =
            checkBox(entry, "CheckBoxCorrectUgodieGeometry",
                     "Автомачески исправлять направление обхода (участок - по часовой, угодья - против)");
        CheckBoxWarnOnNoRoundPts =
            checkBox(entry, "CheckBoxWarnOnNoRoundPts", "Предупреждать о неокругленных узлах (до 0.00)");
        // The box does not enable or disable the radius; Validate checks the radius in either
        // state.
        CheckBoxFindDublicates = checkBox(entry, "CheckBoxFindDublicates", "Поиск дубликатов точек, радиус");
        EditFindDublicatesRadius = numericEdit(entry, QStringLiteral("EditFindDublicatesRadius"));
        entryGrid->addWidget(CheckBoxCorrectUgodieGeometry, 0, 0, 1, 3);
        entryGrid->addWidget(CheckBoxWarnOnNoRoundPts, 1, 0, 1, 3);
        entryGrid->addWidget(CheckBoxFindDublicates, 2, 0);
        entryGrid->addWidget(EditFindDublicatesRadius, 2, 1);
        entryGrid->addWidget(Label("м"), 2, 2);
        box->addWidget(entry);
        auto* building = new QGroupBox(QStringLiteral("Построения:"), page);
        auto* buildingBox = new QVBoxLayout(building);
        CheckBoxCorrectFontSize =
            checkBox(building, "CheckBoxCorrectFontSize", "\"Привязать\" размер шрифта к масштабу");
        buildingBox->addWidget(CheckBoxCorrectFontSize);
        box->addWidget(building);
        auto* workspace = new QGroupBox(QStringLiteral("Рабочий набор:"), page);
        auto* workspaceBox = new QVBoxLayout(workspace);
        CheckBoxHideDBAtStart =
            checkBox(workspace, "CheckBoxHideDBAtStart",
                     "При открывании рабочего набора из Quentor: скрывать слои для печати и "
                     "показать базу для редактирования");
        CheckBoxNoSaveWork =
            checkBox(workspace, "CheckBoxNoSaveWork",
                     "Не сохранять в рабочем наборе элементы редактирования слоев \"для печати\" "
                     "(нужно до версии 2.10)");
        workspaceBox->addWidget(CheckBoxHideDBAtStart);
        workspaceBox->addWidget(CheckBoxNoSaveWork);
        box->addWidget(workspace);
        box->addStretch();
        PageControl->addTab(page, QStringLiteral("Разное"));
    }

    // Supplies BOk and BCancel, which the connections below need.
    layout->addLayout(okCancelRow(this, QStringLiteral("Сохранить"), BOk, BCancel));
    // When Validate fails it has already shown the reason and moved the focus, so the form simply
    // stays open.
    connect(BOk, &QPushButton::clicked, this, [this] {
        if (Validate())
            accept();
    });
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Registers a button together with the style it edits and the part of that style it shows. Style
// must stay valid as long as the form, which is why members are passed; several buttons may share
// one. PickStyle and drawGlyphs both work from this list, so a button made in another way would
// get neither a picker nor an icon.
QPushButton* TFormCadSettings::styleButton(const char* Name, engine::Style* Style, SampleKind Kind)
{
    auto* button = new QPushButton(this);
    // With a null name the caller sets the object name itself, as the zone rows do.
    if (Name)
        button->setObjectName(QString::fromLatin1(Name));
    button->setIconSize(QSize(GlyphSize, GlyphSize));
    styleButtons_.push_back({button, Style, Kind});
    // The lambda holds the button rather than its entry, so it stays right however much the list
    // grows afterwards.
    connect(button, &QPushButton::clicked, this, [this, button] { PickStyle(button); });
    return button;
}

// Copies the shared settings into the controls and the form's style members. The pickers then
// change those members, and the settings keep their styles until SaveSettings. Each value read
// here has its counterpart there, so a new setting needs a line in both.
void TFormCadSettings::LoadSettings()
{
    FNumericFontStyle = CadastreSettings.NumericFontStyle.Clone();
    SetNumber(EditNumericLengthToLetter, CadastreSettings.NumericLengthToLetter);

    SetNumber(EditAdjoinBorderHeight, CadastreSettings.AdjoinBorderHeight);
    SetIndex(ComboBoxAdjoinBorderType, CadastreSettings.AdjoinBorderType);
    FAdjoinBorderStyle = CadastreSettings.AdjoinBorderStyle.Clone();
    // This flag, CadastreCorrectFontSize and CadastreNoSaveWork are variables of their own outside
    // CadastreSettings; SaveSettings writes them back to the same places.
    CheckBoxAdjoinBorderUseDirection->setChecked(AdjoinBorderUseDirection);
    SetNumber(EditAdjoinBorderDirectionLength, CadastreSettings.AdjoinBorderDirectionLength);
    SetIndex(ComboBoxAdjoinBorderDirectionType, CadastreSettings.AdjoinBorderDirectionType);
    CheckBoxAdjoinBorderWriteName->setChecked(CadastreSettings.AdjoinBorderWriteName);

    for (int k = 0; k < CadSettingsZoneRows; ++k) {
        FZoneStyles[size_t(k)] = OgranichenieStyles[k].Clone();
        SetNumber(EditZoneHeight[size_t(k)], OgranichenieBorderHeights[k]);
    }

    EditExportOrganizacia->setText(CadastreSettings.ExportOrganizacia);
    // A stored text that is not in the list gives -1, which leaves the list without a selection;
    // Validate then insists on a choice before the form can be saved.
    ComboBoxExportPrecision->setCurrentIndex(
        ComboBoxExportPrecision->findText(CadastreSettings.ExportPrecision, Qt::MatchExactly));

    FNodeStyle = CadastreSettings.NodeStyle.Clone();
    FGetLenStyle = CadastreSettings.GetLenStyle.Clone();
    SetNumber(EditGetLenDist, CadastreSettings.GetLenDist);
    EditGetLenStrAfter->setText(CadastreSettings.GetLenStrAfter);
    SetIndex(ComboBoxGetLenDigital, CadastreSettings.GetLenDigital);
    SetIndex(ComboBoxGetLenRelative, CadastreSettings.GetLenRelative);
    FGetSqStyle = CadastreSettings.GetSqStyle.Clone();
    EditGetSqStrBefore->setText(CadastreSettings.GetSqStrBefore);
    EditGetSqStrAfter->setText(CadastreSettings.GetSqStrAfter);
    SetIndex(ComboBoxGetSqDigital, CadastreSettings.GetSqDigital);
    FExtractUgodieStyle = CadastreSettings.ExtractUgodieStyle.Clone();

    CheckBoxCorrectUgodieGeometry->setChecked(CadastreSettings.CadastreCorrectUgodieGeometry);
    CheckBoxWarnOnNoRoundPts->setChecked(CadastreSettings.CadastreWarnOnNoRoundPts);
    CheckBoxFindDublicates->setChecked(CadastreSettings.CadastreFindDublicates);
    SetNumber(EditFindDublicatesRadius, CadastreSettings.CadastreFindDublicatesRadius);
    CheckBoxCorrectFontSize->setChecked(CadastreCorrectFontSize);
    CheckBoxHideDBAtStart->setChecked(CadastreSettings.CadastreHideDBAtStart);
    CheckBoxNoSaveWork->setChecked(CadastreNoSaveWork);

    // Needed even though toggled is connected: setChecked sends no signal when the state does not
    // change, so a stored "off" on a fresh, unticked box would leave the leader controls enabled.
    UpdateDirectionControls();
    // The styles have just been replaced, so the icons are drawn anew from them.
    drawGlyphs();
}

// Only enables or greys the controls; a length typed earlier stays in the edit until Validate
// resets it. The casts give the braced list a single element type, without which it would not
// compile.
void TFormCadSettings::UpdateDirectionControls()
{
    const bool on = CheckBoxAdjoinBorderUseDirection->isChecked();
    for (QWidget* w :
         {static_cast<QWidget*>(LabelDirectionLength), static_cast<QWidget*>(EditAdjoinBorderDirectionLength),
          static_cast<QWidget*>(LabelDirectionLengthUnit), static_cast<QWidget*>(LabelDirectionType),
          static_cast<QWidget*>(ComboBoxAdjoinBorderDirectionType)})
        w->setEnabled(on);
}

// The page is turned first, since a control on a hidden page cannot show its focus or carry the
// hint. Always returns false, so Validate can refuse in one return statement.
bool TFormCadSettings::refuse(int Page, QWidget* Control, const QString& Text)
{
    PageControl->setCurrentIndex(Page);
    Control->setFocus(Qt::OtherFocusReason);
    ShowBalloonHint(QStringLiteral("Предупреждение"), Text, 2, Control);
    return false;
}

// Stops at the first bad value, so the user corrects one at a time. It can change the form as it
// goes: empty edits become "0" and an unused leader length is reset, and these changes stay even
// if a later check refuses. Zero is allowed for the distance to the number and for the duplicate
// radius; the other numbers must be positive.
bool TFormCadSettings::Validate()
{
    double value = 0;
    if (!EditNumber(EditNumericLengthToLetter, value) || value < 0)
        return refuse(pgNumbering, EditNumericLengthToLetter, NotNegative);
    if (!EditNumber(EditAdjoinBorderHeight, value) || value <= 0)
        return refuse(pgAdjoiners, EditAdjoinBorderHeight, NotPositive);
    // The length matters only with leaders on: an empty edit then becomes "0" and is refused. With
    // leaders off, whatever was typed is replaced without being checked.
    if (CheckBoxAdjoinBorderUseDirection->isChecked()) {
        if (!EditNumber(EditAdjoinBorderDirectionLength, value) || value <= 0)
            return refuse(pgAdjoiners, EditAdjoinBorderDirectionLength, NotPositive);
    } else {
        // Without leaders the length is stored as 0.
        EditAdjoinBorderDirectionLength->setText(QStringLiteral("0"));
    }
    // The edit itself is handed to refuse(), so the focus lands on the row that is wrong. An empty
    // width becomes "0" and is refused as well.
    for (QLineEdit* edit : EditZoneHeight)
        if (!EditNumber(edit, value) || value <= 0)
            return refuse(pgZones, edit, NotPositive);
    if (!EditNumber(EditGetLenDist, value) || value <= 0)
        return refuse(pgUtilities, EditGetLenDist, NotPositive);
    // Checked even when the duplicate search is off, because SaveSettings stores the radius
    // regardless of the box.
    if (!EditNumber(EditFindDublicatesRadius, value) || value < 0)
        return refuse(pgMisc, EditFindDublicatesRadius, NotNegative);
    // The only list that must have a selection: SaveSettings stores its text without a test, and
    // no selection would store an empty string. The other lists are skipped there when nothing is
    // selected.
    if (ComboBoxExportPrecision->currentIndex() < 0)
        return refuse(pgExport, ComboBoxExportPrecision, QStringLiteral("Значение не выбрано."));
    return true;
}

// Const for the form, yet it overwrites the shared settings. They change in memory only;
// EditCadastreSettings has them written out afterwards. Expects that Validate has succeeded,
// otherwise unreadable numbers would be stored as 0.
void TFormCadSettings::SaveSettings() const
{
    CadastreSettings.NumericFontStyle = FNumericFontStyle.Clone();
    CadastreSettings.NumericLengthToLetter = NumberOrZero(EditNumericLengthToLetter);

    CadastreSettings.AdjoinBorderHeight = NumberOrZero(EditAdjoinBorderHeight);
    // No selection means the stored value had no matching item, and that value is left as it was.
    // The same test guards the other lists stored by index.
    if (ComboBoxAdjoinBorderType->currentIndex() >= 0)
        CadastreSettings.AdjoinBorderType = ComboBoxAdjoinBorderType->currentIndex();
    CadastreSettings.AdjoinBorderStyle = FAdjoinBorderStyle.Clone();
    AdjoinBorderUseDirection = CheckBoxAdjoinBorderUseDirection->isChecked();
    // With leaders off Validate has set this edit to "0", so an earlier length of, say, 5 is not
    // kept. Turning leaders on later starts from 0, and a new length has to be typed before
    // saving.
    CadastreSettings.AdjoinBorderDirectionLength = NumberOrZero(EditAdjoinBorderDirectionLength);
    if (ComboBoxAdjoinBorderDirectionType->currentIndex() >= 0)
        CadastreSettings.AdjoinBorderDirectionType = ComboBoxAdjoinBorderDirectionType->currentIndex();
    CadastreSettings.AdjoinBorderWriteName = CheckBoxAdjoinBorderWriteName->isChecked();

    // Writes back the same rows that LoadSettings read; entries of the shared arrays beyond
    // CadSettingsZoneRows are not touched.
    for (int k = 0; k < CadSettingsZoneRows; ++k) {
        OgranichenieStyles[k] = FZoneStyles[size_t(k)].Clone();
        OgranichenieBorderHeights[k] = NumberOrZero(EditZoneHeight[size_t(k)]);
    }

    CadastreSettings.ExportOrganizacia = EditExportOrganizacia->text();
    // Not empty here, since Validate requires a selected item.
    CadastreSettings.ExportPrecision = ComboBoxExportPrecision->currentText();

    CadastreSettings.NodeStyle = FNodeStyle.Clone();
    CadastreSettings.GetLenStyle = FGetLenStyle.Clone();
    CadastreSettings.GetLenDist = NumberOrZero(EditGetLenDist);
    CadastreSettings.GetLenStrAfter = EditGetLenStrAfter->text();
    if (ComboBoxGetLenDigital->currentIndex() >= 0)
        CadastreSettings.GetLenDigital = ComboBoxGetLenDigital->currentIndex();
    if (ComboBoxGetLenRelative->currentIndex() >= 0)
        CadastreSettings.GetLenRelative = ComboBoxGetLenRelative->currentIndex();
    CadastreSettings.GetSqStyle = FGetSqStyle.Clone();
    CadastreSettings.GetSqStrBefore = EditGetSqStrBefore->text();
    CadastreSettings.GetSqStrAfter = EditGetSqStrAfter->text();
    if (ComboBoxGetSqDigital->currentIndex() >= 0)
        CadastreSettings.GetSqDigital = ComboBoxGetSqDigital->currentIndex();
    CadastreSettings.ExtractUgodieStyle = FExtractUgodieStyle.Clone();

    CadastreSettings.CadastreCorrectUgodieGeometry = CheckBoxCorrectUgodieGeometry->isChecked();
    CadastreSettings.CadastreWarnOnNoRoundPts = CheckBoxWarnOnNoRoundPts->isChecked();
    CadastreSettings.CadastreFindDublicates = CheckBoxFindDublicates->isChecked();
    CadastreSettings.CadastreFindDublicatesRadius = NumberOrZero(EditFindDublicatesRadius);
    CadastreCorrectFontSize = CheckBoxCorrectFontSize->isChecked();
    CadastreSettings.CadastreHideDBAtStart = CheckBoxHideDBAtStart->isChecked();
    CadastreNoSaveWork = CheckBoxNoSaveWork->isChecked();
}

// Looks up the entry of the clicked button and lets the matching picker edit its style in place.
// The change stays in the form's member and reaches the settings only through SaveSettings.
void TFormCadSettings::PickStyle(QPushButton* Button)
{
    for (const StyleButton& b : styleButtons_) {
        if (b.Button != Button)
            continue;
        bool picked = false;
        // The kind decides which part of the style is edited: the adjoiner's border style goes to
        // the region, line or text picker depending on the button pressed.
        switch (b.Kind) {
        case SampleKind::Region:
            picked = engine::PickRegion(*b.Style, this);
            break;
        case SampleKind::Line:
            picked = engine::PickLine(*b.Style, this);
            break;
        case SampleKind::Text:
            picked = engine::PickText(*b.Style, this);
            break;
        case SampleKind::Symbol:
            picked = PickSymbolStyle(*b.Style, this);
            break;
        }
        if (picked)
            drawGlyphs(); // the adjoiner's three buttons share one style
        return;
    }
}

// Paints a small sample of the style and sets it as the button's icon. The switch mirrors the one
// in PickStyle, so a new SampleKind needs a case in both.
void TFormCadSettings::drawGlyph(const StyleButton& B)
{
    QImage glyph(GlyphSize, GlyphSize, QImage::Format_RGB888);
    // A new QImage has undefined pixels and this format has no transparency, so the button's own
    // colour is laid down first to make the sample blend in.
    glyph.fill(palette().color(QPalette::Button));
    {
        // The inner block ends the painter before the image is turned into a pixmap; painting must
        // be finished by then.
        QPainter p(&glyph);
        p.setRenderHint(QPainter::Antialiasing);
        // For a 20-pixel glyph this is a 17-pixel square starting at 1, leaving one pixel free at
        // the left and top and two at the right and bottom for the outline.
        const QRectF r(1, 1, GlyphSize - 3, GlyphSize - 3);
        switch (B.Kind) {
        case SampleKind::Region:
            engine::DrawRegionSample(*B.Style, p, r);
            break;
        case SampleKind::Line:
            engine::DrawLineSample(*B.Style, p, r);
            break;
        case SampleKind::Text:
            engine::DrawTextSample(*B.Style, p, r, QStringLiteral("Aa"));
            break;
        case SampleKind::Symbol:
            engine::DrawSymbolSample(*B.Style, p, r);
            break;
        }
    }
    B.Button->setIcon(QIcon(QPixmap::fromImage(glyph)));
}

// Redraws every button rather than only the one changed, as several buttons can show the same
// style.
void TFormCadSettings::drawGlyphs()
{
    for (const StyleButton& b : styleButtons_)
        drawGlyph(b);
}

// Draws the icons from the styles and palette in force at the moment of showing, and brings the
// leader controls in line with their box once more. Both steps can be repeated without changing
// any value.
void TFormCadSettings::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    drawGlyphs();
    UpdateDirectionControls();
}

// Runs independently of this form's own saving: an accepted field list is written at once, and
// cancelling the settings afterwards does not take it back.
void TFormCadSettings::BIn4FieldsClick()
{
    TFormSettIN4 editor(this);
    // A list that failed to load is neither shown nor saved, so an unread file cannot be replaced
    // by an empty or partial list.
    if (!editor.LoadFieldList()) {
        ShowError(QStringLiteral("Загрузка файла настроек in4"), LastMessage);
        return;
    }
    const int result = engine::RunDialog(editor);
    if (result != QDialog::Accepted)
        return;
    if (!editor.SaveFieldList())
        ShowError(QStringLiteral("Сохранение файла настроек in4"), LastMessage);
}

// True means that the user accepted, not that the settings reached the disk: after a failed write
// the error is shown, the new values stay in force in memory and the result is still true.
// Cancelling leaves the shared settings as they were.
bool EditCadastreSettings(QWidget* Parent)
{
    TFormCadSettings dialog(Parent);
    dialog.LoadSettings();
    if (engine::RunDialog(dialog) != QDialog::Accepted)
        return false;
    // Must come before SaveMapSettings, which takes no arguments and so can only write what the
    // shared settings already hold.
    dialog.SaveSettings();
    if (!SaveMapSettings())
        ShowOperationError(QStringLiteral("Сохранение настроек"), LastMessage);
    return true;
}
