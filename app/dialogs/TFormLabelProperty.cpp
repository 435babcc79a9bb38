/*
 * Edits one record of label settings: LoadFrom puts it into the controls and FStyle,
 * ValidateValues checks the numbers on OK, and SaveTo writes everything back into a record. The
 * two style buttons change FStyle, and UpdateControls redraws their icons from it. FDataset, kept
 * from LoadFrom, is used again by BBuildFieldClick and SaveTo, so it must stay alive as long as
 * either may run. A caller sets FUpdating around the filling, which keeps the edit filters from
 * acting on loaded text. A field built with BBuildFieldClick is added to the dataset at once, not
 * when OK is pressed.
 */
#include "app/dialogs/TFormLabelProperty.h"

#include "core/gui/DialogControls.h"
#include "core/gui/EditFilters.h"
#include "core/base/Messages.h"
#include "core/gui/TFormQueryBuild.h"
#include "engine/Dataset.h"
#include "engine/view/EngineDialog.h"
#include "engine/view/StyleDialogs.h"
#include "engine/view/StyleSamples.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

namespace {

const QString Warning = QStringLiteral("Предупреждение");
// Side in pixels of the sample pixmaps and of the buttons' icon size; the two stay equal so that
// the drawing is shown unscaled.
constexpr int SampleSize = 30;

// The button names in label position order: 0 centre, then rows from the top left.
const char* const PositionNames[9] = {"BPosCC", "BPosTL", "BPosTC", "BPosTR", "BPosCL",
                                      "BPosCR", "BPosBL", "BPosBC", "BPosBR"};
// Where each position's button stands in the 3 x 3 grid (row, column).
const int PositionCells[9][2] = {{1, 1}, {0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}, {2, 2}};

// The number in Edit; empty or not a number becomes "0".
double EditNumber(QLineEdit* Edit)
{
    double value = 0;
    if (!ReadTypedNumber(Edit, value)) {
        // The text is replaced too, because SaveTo reads the edit again and has to find the same 0
        // that was checked here.
        Edit->setText(QStringLiteral("0"));
        return 0;
    }
    return value;
}

// The result is always false, so ValidateValues can show the hint, move the focus and stop in one
// statement.
bool Refuse(QLineEdit* Edit, const QString& Text)
{
    Edit->setFocus();
    ShowBalloonHint(Warning, Text, 2, Edit);
    return false;
}

// Fifteen significant digits hide binary rounding noise, so 0.1 + 0.2 shows as "0.3", and 'g'
// drops trailing zeros. Values from 1e15 up appear in exponent form, such as "1e+15".
QString NumberText(double Value)
{
    return QString::number(Value, 'g', 15);
}

} // namespace

// Expression is both input and output. It is split into lines for the builder and joined again
// afterwards, and it keeps its old text when the builder ends with anything but mrYes.
bool BuildLabelExpression(QWidget* Parent, const QStringList& Columns, QString& Expression)
{
    TFormQueryBuild builder(Parent);
    builder.SetLines(Expression.split(QLatin1Char('\n')));
    builder.SetColumns(Columns);
    if (engine::RunDialog(builder) != mrYes)
        return false;
    Expression = builder.Lines().join(QLatin1Char('\n'));
    return true;
}

// Builds the group boxes from top to bottom and connects the handlers last, so the initial checks
// set here reach no handler. The widgets have Qt parents and are destroyed with the dialog.
TFormLabelProperty::TFormLabelProperty(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormLabelProperty"));
    setWindowTitle(QStringLiteral("Настройка подписей"));
    auto* column = new QVBoxLayout(this);

    GroupBoxCommon = Named(new QGroupBox(this), "GroupBoxCommon");
    auto* common = new QGridLayout(GroupBoxCommon);
    CheckBoxVisible = Named(new QCheckBox(QStringLiteral("Видимые"), GroupBoxCommon), "CheckBoxVisible");
    CheckBoxLabelZoom =
        Named(new QCheckBox(QStringLiteral("Показывать в пределах"), GroupBoxCommon), "CheckBoxLabelZoom");
    LabelLabelZoomMin = Named(new QLabel(QStringLiteral("Минимум"), GroupBoxCommon), "LabelLabelZoomMin");
    LabelLabelZoomMax = Named(new QLabel(QStringLiteral("Максимум"), GroupBoxCommon), "LabelLabelZoomMax");
    EditLabelZoomMin = Named(new QLineEdit(GroupBoxCommon), "EditLabelZoomMin");
    EditLabelZoomMax = Named(new QLineEdit(GroupBoxCommon), "EditLabelZoomMax");
    LabelLabelZoomMinUnit = Named(new QLabel(GroupBoxCommon), "LabelLabelZoomMinUnit");
    LabelLabelZoomMaxUnit = Named(new QLabel(GroupBoxCommon), "LabelLabelZoomMaxUnit");
    common->addWidget(CheckBoxVisible, 0, 0, 1, 3);
    common->addWidget(CheckBoxLabelZoom, 1, 0, 1, 3);
    common->addWidget(LabelLabelZoomMin, 2, 0);
    common->addWidget(EditLabelZoomMin, 2, 1);
    common->addWidget(LabelLabelZoomMinUnit, 2, 2);
    common->addWidget(LabelLabelZoomMax, 3, 0);
    common->addWidget(EditLabelZoomMax, 3, 1);
    common->addWidget(LabelLabelZoomMaxUnit, 3, 2);
    column->addWidget(GroupBoxCommon);

    GroupBoxDataset = Named(new QGroupBox(this), "GroupBoxDataset");
    auto* dataset = new QHBoxLayout(GroupBoxDataset);
    dataset->addWidget(new QLabel(QStringLiteral("Из колонки:"), GroupBoxDataset));
    ComboBoxField = Named(new QComboBox(GroupBoxDataset), "ComboBoxField");
    ComboBoxField->setEditable(false);
    dataset->addWidget(ComboBoxField, 1);
    BBuildField = Named(new QPushButton(QStringLiteral("Составить..."), GroupBoxDataset), "BBuildField");
    dataset->addWidget(BBuildField);
    column->addWidget(GroupBoxDataset);

    GroupBoxStyle = Named(new QGroupBox(this), "GroupBoxStyle");
    auto* style = new QGridLayout(GroupBoxStyle);
    style->addWidget(new QLabel(QStringLiteral("Стиль шрифта:"), GroupBoxStyle), 0, 0);
    BPickStyleText = Named(new QPushButton(GroupBoxStyle), "BPickStyleText");
    style->addWidget(BPickStyleText, 0, 1);
    style->addWidget(new QLabel(QStringLiteral("Стиль указателей:"), GroupBoxStyle), 1, 0);
    BPickStyleLine = Named(new QPushButton(GroupBoxStyle), "BPickStyleLine");
    style->addWidget(BPickStyleLine, 1, 1);
    RadioButtonLineType1 =
        Named(new QRadioButton(QStringLiteral("Нет"), GroupBoxStyle), "RadioButtonLineType1");
    RadioButtonLineType2 =
        Named(new QRadioButton(QStringLiteral("Линия"), GroupBoxStyle), "RadioButtonLineType2");
    RadioButtonLineType3 =
        Named(new QRadioButton(QStringLiteral("Стрелка"), GroupBoxStyle), "RadioButtonLineType3");
    // One button is checked from the start, so LineType has a definite answer, 0, even before
    // LoadFrom.
    RadioButtonLineType1->setChecked(true);
    style->addWidget(RadioButtonLineType1, 2, 0);
    style->addWidget(RadioButtonLineType2, 2, 1);
    style->addWidget(RadioButtonLineType3, 2, 2);
    for (QPushButton* b : {BPickStyleText, BPickStyleLine})
        b->setIconSize(QSize(SampleSize, SampleSize));
    column->addWidget(GroupBoxStyle);

    GroupBoxPos = Named(new QGroupBox(this), "GroupBoxPos");
    auto* pos = new QGridLayout(GroupBoxPos);
    pos->addWidget(new QLabel(QStringLiteral("Привязка:"), GroupBoxPos), 0, 0);
    auto* grid = new QGridLayout;
    // Tool buttons do not exclude each other on their own; the exclusive group makes checking one
    // position release the previous one.
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    // The index is the label position itself and ties the two tables to PositionButtons. Position
    // 5, for example, is BPosCR in row 1, column 2. Reordering one table alone would make a button
    // store another position than the one it shows.
    for (int i = 0; i < 9; ++i) {
        auto* b = Named(new QToolButton(GroupBoxPos), PositionNames[i]);
        b->setCheckable(true);
        b->setFixedSize(20, 20);
        group->addButton(b, i);
        grid->addWidget(b, PositionCells[i][0], PositionCells[i][1]);
        PositionButtons[i] = b;
    }
    PositionButtons[0]->setChecked(true);
    pos->addLayout(grid, 0, 1);
    auto* offset = new QHBoxLayout;
    offset->addWidget(new QLabel(QStringLiteral("Смещение"), GroupBoxPos));
    EditOffset = Named(new QLineEdit(GroupBoxPos), "EditOffset");
    offset->addWidget(EditOffset);
    offset->addWidget(new QLabel(QStringLiteral("точек"), GroupBoxPos));
    pos->addLayout(offset, 1, 0, 1, 2);
    CheckBoxParallel =
        Named(new QCheckBox(QStringLiteral("Располагать вдоль линий"), GroupBoxPos), "CheckBoxParallel");
    pos->addWidget(CheckBoxParallel, 2, 0, 1, 2);
    column->addWidget(GroupBoxPos);

    GroupBoxAdd = Named(new QGroupBox(this), "GroupBoxAdd");
    auto* add = new QGridLayout(GroupBoxAdd);
    add->addWidget(new QLabel(QStringLiteral("Подписей не более"), GroupBoxAdd), 0, 0);
    EditMax = Named(new QLineEdit(GroupBoxAdd), "EditMax");
    add->addWidget(EditMax, 0, 1);
    CheckBoxDuplicate =
        Named(new QCheckBox(QStringLiteral("Подписи могут повторятся"), GroupBoxAdd), "CheckBoxDuplicate");
    CheckBoxOverlap =
        Named(new QCheckBox(QStringLiteral("Подписи могут накладываться"), GroupBoxAdd), "CheckBoxOverlap");
    CheckBoxPartialObjects =
        Named(new QCheckBox(QStringLiteral("Подписывать сегменты объектов"), GroupBoxAdd),
              "CheckBoxPartialObjects");
    add->addWidget(CheckBoxDuplicate, 1, 0, 1, 2);
    add->addWidget(CheckBoxOverlap, 2, 0, 1, 2);
    add->addWidget(CheckBoxPartialObjects, 3, 0, 1, 2);
    column->addWidget(GroupBoxAdd);

    auto* buttons = okCancelRow(this, QStringLiteral("Сохранить"), BOk, BCancel);
    column->addLayout(buttons);

    connect(BOk, &QPushButton::clicked, this, &TFormLabelProperty::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BBuildField, &QPushButton::clicked, this, &TFormLabelProperty::BBuildFieldClick);
    connect(BPickStyleLine, &QPushButton::clicked, this, &TFormLabelProperty::BPickStyleLineClick);
    connect(BPickStyleText, &QPushButton::clicked, this, &TFormLabelProperty::BPickStyleTextClick);
    // clicked comes from the user's action and not from setChecked, so filling the boxes in
    // LoadFrom does not run UpdateControls; showEvent does that afterwards.
    for (QCheckBox* box : {CheckBoxVisible, CheckBoxLabelZoom})
        connect(box, &QCheckBox::clicked, this, [this] {
            if (!FUpdating)
                UpdateControls();
        });
    // textChanged also fires for setText, which is why the filter needs the FUpdating test: a
    // loaded value is left as it is.
    for (QLineEdit* edit : {EditLabelZoomMin, EditLabelZoomMax})
        connect(edit, &QLineEdit::textChanged, this, [this, edit] {
            if (!FUpdating)
                FilterNumericEdit(edit, 15, 4);
        });
    // Only digits are let through, so a sign or a decimal point cannot be typed. Text set while
    // FUpdating is true skips this filter, so ValidateValues still checks the range.
    for (QLineEdit* edit : {EditOffset, EditMax})
        connect(edit, &QLineEdit::textChanged, this, [this, edit] {
            if (!FUpdating)
                FilterEditChars(edit, QStringLiteral("0123456789"));
        });
}

// Loading the controls updates neither the enabled states nor the samples, so both are brought up
// to date each time the dialog is shown.
void TFormLabelProperty::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    UpdateControls();
}

// A null dataset leaves just "[нет]" in the column list, and SaveTo would then clear the data
// field. A caller that knows the columns by other means calls SetFieldNames after this. FUpdating
// is left to the caller, who sets it before and clears it after.
void TFormLabelProperty::LoadFrom(const engine::LabelProperties& Props, engine::Dataset* Dataset)
{
    QStringList names;
    if (Dataset) {
        const engine::Fields fields = Dataset->Fields();
        // The engine's fields are numbered from 1, so the loop includes Count() itself.
        for (int i = 1; i <= fields.Count(); ++i)
            names << fields.Item(i).Name();
    }
    SetFieldNames(names, Props.DataField());
    FDataset = Dataset;
    CheckBoxVisible->setChecked(Props.Visible());
    CheckBoxLabelZoom->setChecked(Props.LabelZoom());
    EditLabelZoomMin->setText(NumberText(Props.LabelZoomMin()));
    EditLabelZoomMax->setText(NumberText(Props.LabelZoomMax()));
    CheckBoxDuplicate->setChecked(Props.Duplicate());
    CheckBoxOverlap->setChecked(Props.Overlap());
    CheckBoxPartialObjects->setChecked(Props.LabelPartialObjects());
    EditMax->setText(QString::number(Props.LabelMax()));
    FStyle = Props.Style();
    (Props.LineType() == 2   ? RadioButtonLineType3
     : Props.LineType() == 1 ? RadioButtonLineType2
                             : RadioButtonLineType1)
        ->setChecked(true);
    // A position outside 0-8 in the record is shown as 0, the centre, and SaveTo then writes 0
    // back.
    SetPosition(Props.Position());
    CheckBoxParallel->setChecked(Props.Parallel());
    EditOffset->setText(QString::number(Props.Offset()));
}

// Item 0 is the "no column" entry, so names start at index 1: with ID and Name in the list,
// Current "Name" is found at 2. findText is case-sensitive here, so "name" would not be found and
// item 0 would be chosen.
void TFormLabelProperty::SetFieldNames(const QStringList& Names, const QString& Current)
{
    ComboBoxField->clear();
    ComboBoxField->addItem(QStringLiteral("[нет]"));
    ComboBoxField->addItems(Names);
    const int current = Current.isEmpty() ? -1 : ComboBoxField->findText(Current);
    // Testing for more than 0 covers both -1, not found, and a Current that equals the text of
    // item 0.
    ComboBoxField->setCurrentIndex(current > 0 ? current : 0);
}

void TFormLabelProperty::SaveTo(engine::LabelProperties& Props) const
{
    // The index is -1 while the list is still empty, and that counts as no column too.
    if (ComboBoxField->currentIndex() <= 0) {
        Props.SetDataField(QString());
    } else {
        // The dataset's name is written only along with a chosen column and a known dataset;
        // otherwise the record keeps the one it had.
        Props.SetDataField(ComboBoxField->currentText());
        if (FDataset)
            Props.SetDataset(FDataset->Name());
    }
    Props.SetVisible(CheckBoxVisible->isChecked());
    Props.SetLabelZoom(CheckBoxLabelZoom->isChecked());
    Props.SetLabelZoomMin(EditLabelZoomMin->text().toDouble());
    Props.SetLabelZoomMax(EditLabelZoomMax->text().toDouble());
    Props.SetDuplicate(CheckBoxDuplicate->isChecked());
    Props.SetOverlap(CheckBoxOverlap->isChecked());
    Props.SetLabelPartialObjects(CheckBoxPartialObjects->isChecked());
    // toInt gives 0 for text that is no whole number, and no range is checked here. The limits
    // hold because BOkClick accepts the dialog only after ValidateValues.
    Props.SetLabelMax(EditMax->text().toInt());
    Props.SetStyle(FStyle);
    Props.SetLineType(LineType());
    Props.SetPosition(Position());
    Props.SetParallel(CheckBoxParallel->isChecked());
    Props.SetOffset(EditOffset->text().toInt());
}

// The group keeps one button checked, so the loop normally finds it; 0 is the fallback.
int TFormLabelProperty::Position() const
{
    for (int i = 0; i < 9; ++i)
        if (PositionButtons[i]->isChecked())
            return i;
    return 0;
}

// Values such as -1 or 9 select the centre instead of reading past the nine buttons.
void TFormLabelProperty::SetPosition(int Position)
{
    PositionButtons[Position >= 0 && Position < 9 ? Position : 0]->setChecked(true);
}

// Gives 0 for none, 1 for a line and 2 for an arrow, the same mapping LoadFrom uses. Any other
// loaded value selects the first button and so comes back as 0.
int TFormLabelProperty::LineType() const
{
    return RadioButtonLineType3->isChecked() ? 2 : RadioButtonLineType2->isChecked() ? 1 : 0;
}

// Enables the zoom controls by their check box and redraws both sample icons. It reads the
// controls and FStyle without changing them, so it can be called at any time.
void TFormLabelProperty::UpdateControls()
{
    const bool zoom = CheckBoxLabelZoom->isChecked();
    for (QWidget* w :
         std::initializer_list<QWidget*>{LabelLabelZoomMin, EditLabelZoomMin, LabelLabelZoomMinUnit,
                                         LabelLabelZoomMax, EditLabelZoomMax, LabelLabelZoomMaxUnit})
        w->setEnabled(zoom);
    // The pixmaps are filled with the button colour so that a sample looks drawn on the button
    // itself.
    const QColor face = palette().color(QPalette::Button);
    QPixmap line(SampleSize, SampleSize), text(SampleSize, SampleSize);
    line.fill(face);
    text.fill(face);
    {
        // The inner block ends the painter before the pixmap is turned into an icon below.
        QPainter p(&line);
        // The rectangle is one pixel short of the pixmap, 29 of 30, which leaves room for an
        // outline on its right and bottom edges.
        engine::DrawLineSample(FStyle, p, QRectF(0, 0, SampleSize - 1, SampleSize - 1));
    }
    {
        QPainter p(&text);
        engine::DrawTextSample(FStyle, p, QRectF(0, 0, SampleSize - 1, SampleSize - 1), QStringLiteral("Aa"));
    }
    BPickStyleLine->setIcon(QIcon(line));
    BPickStyleText->setIcon(QIcon(text));
}

// Checks the zoom limits, then the label count, then the offset, and stops at the first refusal,
// so the user sees one hint at a time. Corrections already made to earlier edits stay.
bool TFormLabelProperty::ValidateValues()
{
    for (QLineEdit* edit : {EditLabelZoomMin, EditLabelZoomMax}) {
        if (edit->text().trimmed().isEmpty())
            edit->setText(QStringLiteral("0"));
        // A negative limit such as -5 is refused only while the zoom range is in use. Otherwise
        // the edit is disabled and the user could not correct it, so it is quietly set to 0.
        if (EditNumber(edit) < 0) {
            if (CheckBoxLabelZoom->isChecked())
                return Refuse(edit, QStringLiteral("Значение не может быть меньше 0."));
            edit->setText(QStringLiteral("0"));
        }
    }
    if (EditMax->text().trimmed().isEmpty())
        EditMax->setText(QStringLiteral("0"));
    // A blank count has just become 0 and is refused here, so the accepted range is 1 to 32767,
    // both ends included.
    const double max = EditNumber(EditMax);
    if (max <= 0)
        return Refuse(EditMax, QStringLiteral("Значение не может быть меньше или равным 0."));
    if (max > 32767)
        return Refuse(EditMax, QStringLiteral("Значение не может превышать 32767."));
    if (EditOffset->text().trimmed().isEmpty())
        EditOffset->setText(QStringLiteral("0"));
    // Unlike the count, a blank offset is fine: it becomes 0, and 0 to 50 is accepted.
    const double offset = EditNumber(EditOffset);
    if (offset < 0)
        return Refuse(EditOffset, QStringLiteral("Значение не может быть меньше 0."));
    if (offset > 50)
        return Refuse(EditOffset, QStringLiteral("Значение не может превышать 50."));
    return true;
}

void TFormLabelProperty::BOkClick()
{
    if (ValidateValues())
        accept();
}

void TFormLabelProperty::BBuildFieldClick()
{
    // BuildExpression is shared by all instances and can be replaced or emptied; an empty
    // std::function would throw when called, so it is tested first.
    if (!FDataset || !BuildExpression) {
        ShowBalloonHint(Warning, QStringLiteral("Составление выражений недоступно."), 2, nullptr);
        return;
    }
    QStringList columns;
    const engine::Fields fields = FDataset->Fields();
    for (int i = 1; i <= fields.Count(); ++i)
        if (!fields.Item(i).SourceColumn().isEmpty())
            columns << fields.Item(i).Name();
    // This name is offered last in any case, even when no field of the dataset has a source
    // column.
    columns << QStringLiteral("obj");
    QString expression = ComboBoxField->currentText();
    if (!BuildExpression(this, columns, expression))
        return;
    // Carriage returns go first, so that a "\r\n" pair ends up as one blank: "A +\r\nB" becomes "A
    // + B".
    expression.remove(QLatin1Char('\r'));
    // The expression edit joins its lines with line breaks; a column name is one line.
    expression.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // An exception must not leave a slot and run into Qt's event loop. After a failure the column
    // list and its selection stay as they were.
    try {
        FDataset->AddField(expression, expression);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка \"MapX\""),
                  QStringLiteral("Операция: Добавление составного поля.\rОшибка: ") +
                      QString::fromUtf8(e.what()));
        return;
    }
    // The item's text equals the string given to AddField, and SaveTo stores that text as the data
    // field. The new item is the last one, hence the index count - 1.
    ComboBoxField->addItem(expression);
    ComboBoxField->setCurrentIndex(ComboBoxField->count() - 1);
}

// Both style buttons edit the same FStyle, so a confirmed choice redraws both samples; a cancelled
// one redraws nothing.
void TFormLabelProperty::BPickStyleLineClick()
{
    if (engine::PickLine(FStyle, this))
        UpdateControls();
}

void TFormLabelProperty::BPickStyleTextClick()
{
    if (engine::PickText(FStyle, this))
        UpdateControls();
}
