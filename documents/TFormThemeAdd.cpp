/*
 * Runs a dialog that collects a theme type, a table and its fields, then has the table's dataset
 * create the theme. The choices build on one another: a type enables the table list, a table
 * enables the fields, and a change of either refills the field list. CreateThematicMap supplies
 * the tables through AddTable before the dialog runs and redraws the map if it was accepted.
 * ListTables and FDatasets run in parallel, so a row in the one is the index in the other.
 */
#include "documents/TFormThemeAdd.h"

#include "app/mapwindow/MapWindowContext.h"
#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"
#include "core/gui/TFormQueryBuild.h"
#include "core/layers/LayerLists.h"
#include "core/layers/MapXLayer.h"
#include "documents/UnselectedList.h"
#include "engine/Dataset.h"
#include "engine/Fields.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/Themes.h"
#include "engine/view/EngineDialog.h"
#include "engine/view/ThemeDialogs.h"
#include "platform/WaitCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The order is fixed: the row of a caption is passed to the engine as the theme type, and
// multiField and IndividualValues rely on the same numbers.
const char* const ThemeTypeCaptions[] = {"Картограмма",        "Столбчатая диаграмма",
                                         "Круговая диаграмма", "Градиурованные символы",
                                         "Точечная карта",     "Индивидуальные значения"};
constexpr int IndividualValues = 5;

// Tells which columns can be used as they are; FillFields wraps the others in Val() for the themes
// that need numbers.
bool IsNumericType(engine::FieldType Type)
{
    using engine::FieldType;
    return Type == FieldType::Numeric || Type == FieldType::Integer || Type == FieldType::SmallInt ||
           Type == FieldType::Float;
}

} // namespace

TFormThemeAdd::TFormThemeAdd(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormThemeAdd"));
    setWindowTitle(QStringLiteral("Создать тематическую карту"));
    auto* box = new QVBoxLayout(this);
    box->addWidget(new QLabel(QStringLiteral("Тип тематической карты:"), this));
    ListTypes = new TUnselectedList(this);
    ListTypes->setObjectName(QStringLiteral("ListTypes"));
    for (const char* caption : ThemeTypeCaptions)
        ListTypes->addItem(QString::fromUtf8(caption));
    ListTypes->setCurrentRow(-1);
    box->addWidget(ListTypes);
    LabelTables = new QLabel(QStringLiteral("Для таблицы:"), this);
    box->addWidget(LabelTables);
    ListTables = listBox(this, "ListTables");
    box->addWidget(ListTables);
    LabelFields = new QLabel(QStringLiteral("Поля/Выражения:"), this);
    box->addWidget(LabelFields);
    ListFields = new TUnselectedList(this);
    ListFields->setObjectName(QStringLiteral("ListFields"));
    box->addWidget(ListFields);
    auto* row = new QHBoxLayout;
    BBuildField = new QPushButton(QStringLiteral("Составить..."), this);
    BBuildField->setObjectName(QStringLiteral("BBuildField"));
    row->addWidget(BBuildField);
    CheckBoxShowSett = checkBox(this, "CheckBoxShowSett", "Показать настройки");
    row->addWidget(CheckBoxShowSett);
    row->addStretch();
    box->addLayout(row);
    box->addLayout(okCancelRow(this, QStringLiteral("Создать"), BOk, BCancel));

    // A change of type also rebuilds the fields, since both the Val() wrapping and the check boxes
    // depend on it. Any earlier field choice is lost.
    connect(ListTypes, &QListWidget::currentRowChanged, this, [this] {
        UpdateControls();
        FillFields();
    });
    connect(ListTables, &QComboBox::currentIndexChanged, this, [this] {
        UpdateControls();
        FillFields();
    });
    connect(BBuildField, &QPushButton::clicked, this, &TFormThemeAdd::BBuildFieldClick);
    connect(BOk, &QPushButton::clicked, this, &TFormThemeAdd::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    ListTables->setCurrentIndex(-1);
    // Setting the index to -1 need not emit a change, so the initial disabled state is set
    // directly.
    UpdateControls();
}

void TFormThemeAdd::AddTable(const QString& Name, engine::Dataset* Dataset)
{
    // The first item added to an empty combo box becomes current by itself. With signals blocked
    // this does not fill the fields, and the index then goes back to -1 so that the user has to
    // choose.
    const QSignalBlocker block(ListTables);
    ListTables->addItem(Name);
    ListTables->setCurrentIndex(-1);
    // Must be appended together with the list item to keep both indexes equal. The dialog only
    // keeps the pointer and never deletes the dataset.
    FDatasets << Dataset;
}

// The row doubles as the engine's theme type; -1 means none is chosen.
int TFormThemeAdd::type() const
{
    return ListTypes->currentRow();
}

// Null while no table is chosen, because value falls back to nullptr for index -1.
engine::Dataset* TFormThemeAdd::dataset() const
{
    return FDatasets.value(ListTables->currentIndex(), nullptr);
}

// Types 1 and 2, the bar and pie charts, take several fields by check box; the others take the one
// current item.
bool TFormThemeAdd::multiField() const
{
    return type() == 1 || type() == 2;
}

void TFormThemeAdd::UpdateControls()
{
    const bool typed = type() >= 0;
    ListTables->setEnabled(typed);
    LabelTables->setEnabled(typed);
    const bool tabled = ListTables->currentIndex() >= 0;
    ListFields->setEnabled(tabled);
    BBuildField->setEnabled(tabled);
    LabelFields->setEnabled(tabled);
}

// Rebuilds the list for the current type and table, leaving it empty when there is no table. If
// the engine throws, the error is shown and the fields added so far remain.
void TFormThemeAdd::FillFields()
{
    ListFields->clear();
    engine::Dataset* ds = dataset();
    if (!ds)
        return;
    const bool checks = multiField();
    try {
        const engine::Fields fields = ds->Fields();
        // The engine counts fields from 1, so the last index is Count() itself.
        for (int i = 1; i <= fields.Count(); ++i) {
            const engine::Field& f = fields.Item(i);
            QString text = f.Name();
            // A text column NAME is listed as Val(NAME) for a pie chart, but as NAME for
            // individual values, which need no number.
            if (type() >= 0 && type() != IndividualValues && !f.IsComputed() && !IsNumericType(f.Type()))
                text = QStringLiteral("Val(") + f.Name() + QLatin1Char(')');
            // Different fields can end up with the same text: a computed field Val(NAME) and the
            // wrapped text column NAME give one item, not two.
            if (!ListFields->findItems(text, Qt::MatchExactly).isEmpty())
                continue;
            auto* item = new QListWidgetItem(text, ListFields);
            // Setting a check state is what makes the box appear, so the items of single-field
            // types are left without one.
            if (checks)
                item->setCheckState(Qt::Unchecked);
        }
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка \"MapX\""), QString::fromUtf8(e.what()));
    }
}

// Lets the user compose an expression from the table's columns and adds it to the dataset as a
// field. This happens at once, not when the theme is created.
void TFormThemeAdd::BBuildFieldClick()
{
    engine::Dataset* ds = dataset();
    if (!ds)
        return;
    TFormQueryBuild builder(this);
    QStringList columns;
    const engine::Fields fields = ds->Fields();
    for (int i = 1; i <= fields.Count(); ++i)
        columns << fields.Item(i).Name();
    // Offered beside the real columns so that an expression can refer to the object itself.
    columns << QStringLiteral("obj");
    builder.SetColumns(columns);
    // The builder reports acceptance as mrYes, not as QDialog::Accepted.
    if (engine::RunDialog(builder) != mrYes)
        return;
    // The lines of the expression as one text: the line breaks become blanks, no CR stays.
    QString expression = builder.Lines().join(QLatin1Char(' ')).trimmed();
    expression.remove(QLatin1Char('\r'));
    if (expression.isEmpty())
        return;
    try {
        // The expression serves as its own name, so the refilled list shows it as it was composed.
        ds->AddField(expression, expression);
    } catch (const std::exception& e) {
        ShowError(
            QStringLiteral("Ошибка \"MapX\""),
            OperationErrorText(QStringLiteral("Добавление составного поля."), QString::fromUtf8(e.what())));
        return;
    }
    FillFields();
}

// Checks in the order the controls depend on each other and stops at the first gap, giving that
// control the focus and a hint. BOkClick relies on it for a valid type, a dataset row and at least
// one field.
bool TFormThemeAdd::ValidateInput()
{
    auto refuse = [](QWidget* Control, const QString& Text) {
        Control->setFocus();
        ShowBalloonHint(QStringLiteral("Предупреждение"), Text, 2, Control);
        return false;
    };
    if (type() < 0)
        return refuse(ListTypes, QStringLiteral("Тип карты не указан."));
    if (ListTables->currentIndex() < 0)
        return refuse(ListTables, QStringLiteral("Таблица не выбрана."));
    if (multiField() && ChosenFields().isEmpty())
        return refuse(ListFields, QStringLiteral("Поля не выбраны."));
    if (!multiField() && !ListFields->currentItem())
        return refuse(ListFields, QStringLiteral("Поле не выбрано."));
    return true;
}

// Returns the item texts as listed, Val() included, since these are what the engine gets as field
// expressions.
QStringList TFormThemeAdd::ChosenFields() const
{
    QStringList chosen;
    if (multiField()) {
        for (int i = 0; i < ListFields->count(); ++i)
            if (ListFields->item(i)->checkState() == Qt::Checked)
                chosen << ListFields->item(i)->text();
    } else if (ListFields->currentItem()) {
        chosen << ListFields->currentItem()->text();
    }
    return chosen;
}

// Joins the table name and the fields, then tries suffixes from 2 until the dataset has no such
// theme. For table Lots and field AREA the first is "Lots - AREA", the next "Lots - AREA_2".
// Without a dataset the plain name is returned unchecked.
QString TFormThemeAdd::ThemeName(const QStringList& Fields) const
{
    const QString base = ListTables->currentText() + QStringLiteral(" - ") + Fields.join(QLatin1Char(','));
    engine::Dataset* ds = dataset();
    if (!ds)
        return base;
    QString name = base;
    for (int n = 2; ds->Themes().Find(name); ++n)
        name = base + QStringLiteral("_%1").arg(n);
    return name;
}

void TFormThemeAdd::BOkClick()
{
    if (!ValidateInput())
        return;
    engine::Dataset* ds = dataset();
    const QStringList fields = ChosenFields();
    const QString name = ThemeName(fields);
    try {
        engine::Theme* theme = nullptr;
        {
            platform::WaitCursor wait;
            theme = &ds->Themes().Add(type(), fields, name);
        }
        // The theme already exists at this point and the result of the settings dialog is not
        // looked at, so cancelling the settings still keeps the theme.
        if (CheckBoxShowSett->isChecked())
            engine::ThemeDlg(*theme, this);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка"),
                  OperationErrorText(QStringLiteral("Добавление тематической карты."),
                                     QString::fromUtf8(e.what())));
        return;
    }
    accept();
}

// Offers only layers that are known to the map window, fit the kind and have a dataset. The dialog
// opens even if none qualifies, with an empty table list.
void CreateThematicMap(MapWindowContext& Map)
{
    TFormThemeAdd dialog(Map.DialogParent());
    for (const auto& layer : Map.Map().Layers()) {
        TMapXLayer* rec = Map.FindLayer(layer->Name());
        if (!rec || !LayerFitsKind(rec, 8))
            continue;
        engine::Dataset* ds = rec->GetDataset();
        if (ds)
            dialog.AddTable(rec->Name, ds);
    }
    if (engine::RunDialog(dialog) == QDialog::Accepted)
        Map.Map().Refresh();
}
