/*
 * Edits the name, the two letters and the owner's details of an adjoiner and writes them to its
 * rows in the adjoiner layer. PrepareNew or LoadFromFeature comes first; both fill controls and
 * remember the layer and dataset that FillFromName later searches. The controls for the details
 * are built from PersonFields, and each carries its field name as object name, so loading, writing
 * and the text lines all walk PersonControls_. FLoading mutes the change handlers while code fills
 * those controls. The save button only validates and closes; WriteToFeatures is a separate call.
 */
#include "cadastre_tools/adjoiners/TFormAdjoinEdit.h"

#include "cadastre/CatalogueQueries.h"
#include "cadastre_tools/adjoiners/AdjoinerOwnerLists.h"
#include "cadastre_tools/adjoiners/AdjoinerRecord.h"
#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"
#include "core/layers/LayerAccess.h"
#include "core/layers/MapXLayer.h"
#include "core/layers/WorkLayers.h"
#include "core/settings/MapGlobal.h"
#include "engine/Dataset.h"
#include "engine/Feature.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/RowValues.h"
#include "engine/condition/Variables.h"
#include "platform/WaitCursor.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

// Names offered in ComboBoxName, shared by the dialogs of a run. No value means that they have not
// been read yet, which differs from an empty list: LoadNameList queries the layer only in the
// first case.
std::optional<QStringList> AdjoinerNames;

namespace {

const char* const TagProperty = "tag";
const char* const HintProperty = "hint";
const QString PrivatePerson = QStringLiteral("физ");
const QString Company = QStringLiteral("юр");
const QString DateFormat = QStringLiteral("dd.MM.yyyy");
// Displayed when the stored text is not a date, since a date edit cannot be empty. It is also the
// edit's minimum, and DateUnread_, not this value, tells whether the date counts.
const QDate UnreadDate(1900, 1, 1);

enum class TControlKind { Edit, Combo, Date };

// A person control: the field it edits, its kind, caption, limit and whether it concerns a private
// person only.
struct TPersonField {
    // Field in the dataset and at the same time the control's object name, the only link between
    // the two.
    const char* Field;
    TControlKind Kind;
    const char* Caption;
    int MaxLength;
    bool Private;
};

// The order gives the layout and the order of PersonFieldLines. Entries are also looked up by
// name: jur_phiz, grazhdanstvo and passport_tip must stay Combo and propyska_kraina Edit, or
// findChild returns null in buildControls. There is room for one Date entry, as passport_date
// holds a single widget.
const TPersonField PersonFields[] = {
    {"cadnumer", TControlKind::Edit, "Кад№", 200, false},
    {"jur_phiz", TControlKind::Combo, "", 0, false},
    {"fio", TControlKind::Edit, "ФИО/Название", 200, false},
    {"inn", TControlKind::Edit, "ИНН/Код", 10, false},
    {"grazhdanstvo", TControlKind::Combo, "Гражданство", 0, true},
    {"passport_tip", TControlKind::Combo, "тип", 0, true},
    {"passport_nomer", TControlKind::Edit, "серия №", 50, true},
    {"passport_vydan", TControlKind::Edit, "выдан", 200, true},
    {"passport_date", TControlKind::Date, "дата", 0, true},
    {"propyska_kraina", TControlKind::Edit, "страна", 3, false},
    {"propyska_index", TControlKind::Edit, "индекс", 5, false},
    {"propyska_oblast", TControlKind::Edit, "область", 50, false},
    {"propyska_raion", TControlKind::Edit, "район", 100, false},
    {"propyska_misto", TControlKind::Edit, "нас.пункт", 100, false},
    {"propyska_vul", TControlKind::Edit, "улица", 150, false},
    {"propyska_bud", TControlKind::Edit, "дом", 50, false},
    {"propyska_korpus", TControlKind::Edit, "корпус", 10, false},
    {"propyska_kv", TControlKind::Edit, "квартира", 50, false},
};

QString Reason(const std::exception& E)
{
    return QString::fromUtf8(E.what());
}

void MarkPrivate(QWidget* Control)
{
    Control->setProperty(HintProperty, PrivatePerson);
}

QLineEdit* LetterEdit(QWidget* Parent, const char* Name)
{
    QLineEdit* edit = lineEdit(Parent, Name);
    edit->setMaxLength(2);
    // textEdited is emitted for typing but not for setText, so the correction does not call
    // itself. setText moves the caret to the end, hence the saved position: a small letter typed
    // before another one keeps the caret between them.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& Text) {
        const QString upper = Text.toUpper();
        if (upper != Text) {
            const int caret = edit->cursorPosition();
            edit->setText(upper);
            edit->setCursorPosition(caret);
        }
    });
    return edit;
}

QLineEdit* GreyEdit(QWidget* Parent, const char* Name)
{
    QLineEdit* edit = lineEdit(Parent, Name);
    edit->setReadOnly(true);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    edit->setPalette(palette);
    return edit;
}

// Ignores case and keeps the spelling met first: after "Колос" a "КОЛОС" is not added. Empty names
// are dropped.
void AddUnique(QStringList& List, const QString& Name)
{
    if (!Name.isEmpty() && !List.contains(Name, Qt::CaseInsensitive))
        List << Name;
}

} // namespace

TFormAdjoinEdit::TFormAdjoinEdit(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormAdjoinEdit"));
    setWindowTitle(QStringLiteral("Редактировать смежника"));
    buildControls();
}

// The person controls must exist before the findChild lookups, and the signals are connected last
// so that the starting values do not reach the handlers.
void TFormAdjoinEdit::buildControls()
{
    auto* layout = new QVBoxLayout(this);

    auto* ids = new QGridLayout;
    EditParentID = GreyEdit(this, "EditParentID");
    BShowParentInfo = new QToolButton(this);
    BShowParentInfo->setObjectName(QStringLiteral("BShowParentInfo"));
    BShowParentInfo->setText(QStringLiteral("?"));
    BShowParentInfo->setToolTip(QStringLiteral("Показать информацию"));
    EditObjID = GreyEdit(this, "EditObjID");
    ids->addWidget(new QLabel(QStringLiteral("Код участка:"), this), 0, 0);
    ids->addWidget(EditParentID, 0, 1);
    ids->addWidget(BShowParentInfo, 0, 2);
    ids->addWidget(new QLabel(QStringLiteral("Код объекта:"), this), 0, 3);
    ids->addWidget(EditObjID, 0, 4);
    ids->addWidget(new QLabel(QStringLiteral("Заполняются автоматически, не редактируются"), this), 1, 0, 1,
                   5);
    layout->addLayout(ids);

    auto* names = new QGridLayout;
    ComboBoxName = new QComboBox(this);
    ComboBoxName->setObjectName(QStringLiteral("ComboBoxName"));
    ComboBoxName->setEditable(true);
    ComboBoxName->setMaxVisibleItems(15);
    ComboBoxName->setInsertPolicy(QComboBox::NoInsert);
    EditLetter1 = LetterEdit(this, "EditLetter1");
    EditLetter2 = LetterEdit(this, "EditLetter2");
    names->addWidget(new QLabel(QStringLiteral("Название:"), this), 0, 0);
    names->addWidget(ComboBoxName, 0, 1);
    names->addWidget(new QLabel(QStringLiteral("Буква:"), this), 0, 2);
    names->addWidget(EditLetter1, 0, 3);
    names->addWidget(EditLetter2, 0, 4);
    names->setColumnStretch(1, 1);
    layout->addLayout(names);

    auto* person = new QGridLayout;
    int row = 0, column = 0;
    // Two label and control pairs fill a row, in columns 0-1 and 2-3; when column reaches 4 the
    // next pair starts a new row.
    auto place = [&](QWidget* Label, QWidget* Control) {
        person->addWidget(Label, row, column);
        person->addWidget(Control, row, column + 1);
        column += 2;
        if (column >= 4) {
            column = 0;
            ++row;
        }
    };
    for (const TPersonField& field : PersonFields) {
        const QString name = QString::fromLatin1(field.Field);
        QWidget* control = nullptr;
        switch (field.Kind) {
        case TControlKind::Edit: {
            QLineEdit* edit = lineEdit(this, field.Field);
            edit->setMaxLength(field.MaxLength);
            control = edit;
            break;
        }
        case TControlKind::Combo: {
            auto* combo = new QComboBox(this);
            combo->setObjectName(name);
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            control = combo;
            break;
        }
        case TControlKind::Date: {
            passport_date = new QDateEdit(this);
            passport_date->setObjectName(name);
            passport_date->setDisplayFormat(DateFormat);
            passport_date->setCalendarPopup(true);
            passport_date->setMinimumDate(UnreadDate);
            control = passport_date;
            break;
        }
        }
        control->setProperty(TagProperty, 1);
        PersonControls_ << control;
        auto* label = new QLabel(QString::fromUtf8(field.Caption), this);
        if (field.Private) {
            MarkPrivate(control);
            MarkPrivate(label);
        }
        // A heading takes a row of its own, so a half-filled row is closed first. Here
        // grazhdanstvo has taken the left half of row 2, the heading goes to row 3 and
        // passport_tip starts row 4.
        if (name == QLatin1String("passport_tip")) {
            auto* passport = new QLabel(QStringLiteral("Паспорт:"), this);
            MarkPrivate(passport);
            if (column != 0) {
                column = 0;
                ++row;
            }
            person->addWidget(passport, row++, 0);
        } else if (name == QLatin1String("propyska_kraina")) {
            if (column != 0) {
                column = 0;
                ++row;
            }
            person->addWidget(new QLabel(QStringLiteral("Адрес:"), this), row++, 0);
        }
        place(label, control);
    }
    layout->addLayout(person);
    jur_phiz = findChild<QComboBox*>(QStringLiteral("jur_phiz"));
    jur_phiz->addItems({PrivatePerson, Company});
    grazhdanstvo = findChild<QComboBox*>(QStringLiteral("grazhdanstvo"));
    grazhdanstvo->addItems(AdjoinerCountryNames());
    grazhdanstvo->setCurrentText(QStringLiteral("Україна"));
    passport_tip = findChild<QComboBox*>(QStringLiteral("passport_tip"));
    passport_tip->setMaxVisibleItems(20);
    passport_tip->addItems(AdjoinerIdentityDocuments());
    passport_tip->setCurrentIndex(-1);
    passport_date->setDate(UnreadDate);
    findChild<QLineEdit*>(QStringLiteral("propyska_kraina"))->setText(QStringLiteral("804"));
    layout->addWidget(new QLabel(QStringLiteral("Серым цветом обозначены необязательные поля, которые будут "
                                                "удалены из ХМЛ. если отсутствует значение"),
                                 this));

    layout->addWidget(new QLabel(QStringLiteral("Соседние участки:"), this));
    ListBoxJoiners = new QListWidget(this);
    ListBoxJoiners->setObjectName(QStringLiteral("ListBoxJoiners"));
    layout->addWidget(ListBoxJoiners);
    layout->addWidget(new QLabel(
        QStringLiteral("Выделив смежника из списка, автоматически подставятся его данные в текущего."),
        this));
    layout->addLayout(okCancelRow(this, QStringLiteral("Сохранить"), BOk, BCancel));

    // Fires for typed, chosen and set texts alike. While FLoading is on it is skipped, and each
    // loader calls UpdatePersonControls once at its end.
    connect(jur_phiz, &QComboBox::currentTextChanged, this, [this] {
        if (!FLoading)
            UpdatePersonControls();
    });
    // A date changed by the user takes the place of the unreadable stored text; a date set by a
    // loader must not, which is what FLoading prevents.
    connect(passport_date, &QDateEdit::dateChanged, this, [this] {
        if (!FLoading)
            DateUnread_ = false;
    });
    connect(ListBoxJoiners, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* Item) { FillFromName(Item->text()); });
    // activated follows the user's choice only, so the setCurrentText in FillFromName does not
    // start it again.
    connect(ComboBoxName, &QComboBox::activated, this,
            [this](int Index) { FillFromName(ComboBoxName->itemText(Index)); });
    connect(BShowParentInfo, &QToolButton::clicked, this, [this] { BShowParentInfoClick(); });
    connect(BOk, &QPushButton::clicked, this, [this] {
        if (Validate())
            done(mrYes);
    });
    connect(BCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TFormAdjoinEdit::reject()
{
    done(mrCancel);
}

QString TFormAdjoinEdit::controlText(QWidget* Control) const
{
    if (auto* edit = qobject_cast<QLineEdit*>(Control))
        return edit->text();
    if (auto* combo = qobject_cast<QComboBox*>(Control))
        return combo->currentText();
    // A stored text that is no date goes back as it was read: "1998" is shown as 01.01.1900 but
    // returned as "1998" until the user changes the date.
    if (Control == passport_date)
        return DateUnread_ ? StoredDateText_ : passport_date->date().toString(DateFormat);
    return QString();
}

// Callers keep FLoading on. Otherwise setDate below could raise dateChanged, and its handler would
// clear DateUnread_ just after it was set, so the stored text would be lost on writing.
void TFormAdjoinEdit::setControlText(QWidget* Control, const QString& Text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(Control)) {
        edit->setText(Text);
    } else if (auto* combo = qobject_cast<QComboBox*>(Control)) {
        combo->setCurrentText(Text);
    } else if (Control == passport_date) {
        const QDate date = QDate::fromString(Text.trimmed(), DateFormat);
        DateUnread_ = !date.isValid();
        StoredDateText_ = Text;
        passport_date->setDate(date.isValid() ? date : UnreadDate);
    }
}

// A control whose field is missing or cannot be read is disabled and keeps its former text, and
// the others are still filled. The enabled state of jur_phiz later decides whether WriteToFeatures
// writes the person fields. Call it with FLoading on.
void TFormAdjoinEdit::fillPersonControls(const engine::Feature& Row, const engine::Dataset& Dataset)
{
    for (QWidget* control : PersonControls_) {
        const QString field = control->objectName();
        try {
            if (!DatasetHasField(Dataset, field)) {
                control->setEnabled(false);
                continue;
            }
            setControlText(control, Dataset.Value(Row, field).trimmed());
            control->setEnabled(true);
        } catch (const std::exception&) {
            control->setEnabled(false);
        }
    }
}

// Compares the exact text, so an empty or unknown kind is treated as a private person. Hidden
// controls keep their texts and are still read by WriteToFeatures and PersonFieldLines.
void TFormAdjoinEdit::UpdatePersonControls()
{
    const bool company = jur_phiz->currentText() == Company;
    for (QWidget* control : findChildren<QWidget*>())
        if (control->property(HintProperty).toString() == PrivatePerson)
            control->setHidden(company);
}

void TFormAdjoinEdit::PrepareNew(const QString& PlotId, const QString& Name, TMapXLayer& AdjoinerLayer)
{
    EditParentID->setText(PlotId);
    EditObjID->setText(QStringLiteral("<новое>"));
    ComboBoxName->setCurrentText(Name);
    FAdjoinerLayer = AdjoinerLayer.Layer.get();
    FAdjoinerDataset = AdjoinerLayer.GetDataset();
    TAdjoinerLetters letters;
    // The letters are a proposal: if the query fails, the error is shown and the dialog goes on
    // with default ones. Validate still asks for both.
    try {
        letters = ProposeAdjoinerLetters(AdjoinerLayer, PlotId);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("MapX \"Выполнение запроса смежников участка, для списка\""), Reason(e));
        letters = TAdjoinerLetters();
    }
    EditLetter1->setText(letters.First);
    EditLetter2->setText(letters.Second);
    UpdatePersonControls();
}

// The five identifying fields are required, and a failure there returns false with FLoading off
// again. The person fields are optional and only get disabled. Visibility is updated after
// FLoading is off, because the jur_phiz handler was muted during the load.
bool TFormAdjoinEdit::LoadFromFeature(const engine::Feature& Feature, const engine::Dataset& Dataset)
{
    FAdjoinerLayer = Feature.Layer();
    FAdjoinerDataset = &Dataset;
    FLoading = true;
    try {
        EditParentID->setText(Dataset.Value(Feature, QStringLiteral("parent_id")).trimmed());
        EditObjID->setText(Dataset.Value(Feature, QStringLiteral("obj_id")).trimmed());
        ComboBoxName->setCurrentText(Dataset.Value(Feature, QStringLiteral("name")).trimmed());
        EditLetter1->setText(Dataset.Value(Feature, QStringLiteral("L_1")).trimmed());
        EditLetter2->setText(Dataset.Value(Feature, QStringLiteral("L_2")).trimmed());
    } catch (const std::exception& e) {
        FLoading = false;
        ShowError(QStringLiteral("MapX \"Чтение свойств объекта\""), Reason(e));
        return false;
    }
    fillPersonControls(Feature, Dataset);
    FLoading = false;
    UpdatePersonControls();
    return true;
}

bool TFormAdjoinEdit::LoadNameList(TMapXLayer& AdjoinerLayer)
{
    if (!AdjoinerNames) {
        try {
            // Collected apart and assigned only when complete, so a failed query leaves
            // AdjoinerNames without a value and the next call tries again.
            QStringList names;
            const engine::Dataset* dataset = AdjoinerLayer.GetDataset();
            if (!AdjoinerLayer.Layer || !dataset)
                throw std::runtime_error("Слой смежников не имеет данных.");
            TLayerAccess access(*AdjoinerLayer.Layer, 0);
            const engine::Features rows = AdjoinerLayer.Layer->Search(QStringLiteral("parent_rel=\"brd\""));
            for (int i = 1; i <= rows.Count(); ++i)
                AddUnique(names, dataset->Value(rows.Item(i), QStringLiteral("name")).trimmed());
            AdjoinerNames = names;
        } catch (const std::exception& e) {
            ShowError(QStringLiteral("MapX \"Выполнение запроса имен смежников\""), Reason(e));
            return false;
        }
    }
    // clear empties the edit line and addItems selects the first name, so the text already entered
    // is saved and put back.
    const QString current = ComboBoxName->currentText();
    ComboBoxName->clear();
    ComboBoxName->addItems(*AdjoinerNames);
    ComboBoxName->setCurrentText(current);
    return true;
}

// Offers the names of adjoiners whose geometry intersects the plot. The list is cleared first and
// filled in one step at the end, so a failure leaves it empty, not half filled. The result is true
// in either case.
bool TFormAdjoinEdit::LoadNeighbourList(TMapXLayer& AdjoinerLayer, const engine::Feature& PlotFeature)
{
    ListBoxJoiners->clear();
    try {
        const engine::Dataset* dataset = AdjoinerLayer.GetDataset();
        if (!AdjoinerLayer.Layer || !dataset)
            return true;
        TLayerAccess access(*AdjoinerLayer.Layer, 0);
        engine::Variables variables;
        variables.Add(QStringLiteral("DilObj"), PlotFeature);
        const engine::Features rows = AdjoinerLayer.Layer->Search(
            QStringLiteral("(parent_rel=\"brd\") and (obj Intersects DilObj)"), variables);
        QStringList names;
        for (int i = 1; i <= rows.Count(); ++i)
            AddUnique(names, dataset->Value(rows.Item(i), QStringLiteral("name")).trimmed());
        ListBoxJoiners->addItems(names);
    } catch (const std::exception&) {
        // The shortcuts are a help: without them the dialog works as well.
    }
    return true;
}

// Copies the owner's details stored under the same name into the controls. The name is set before
// anything else and stays set whatever the search gives. Finding no row, or no jur_phiz field to
// read, counts as success; only a failed query returns false.
bool TFormAdjoinEdit::FillFromName(const QString& Name)
{
    ComboBoxName->setCurrentText(Name);
    if (!FAdjoinerLayer || !FAdjoinerDataset ||
        !DatasetHasField(*FAdjoinerDataset, QStringLiteral("jur_phiz")))
        return true;
    platform::WaitCursor wait;
    TLayerAccess access(*FAdjoinerLayer, 0);
    try {
        engine::Variables variables;
        // Bound as a value and not put into the condition text, so quotation marks in a company's
        // name cannot break the query.
        variables.AddValue(QStringLiteral("OwnerName"), Name.trimmed());
        const engine::Features rows =
            FAdjoinerLayer->Search(QStringLiteral("(parent_rel=\"nam\") and (name = OwnerName)"), variables);
        if (rows.Count() == 0)
            return true;
        FLoading = true;
        fillPersonControls(rows.Item(1), *FAdjoinerDataset);
        FLoading = false;
        UpdatePersonControls();
    } catch (const std::exception& e) {
        // The exception may have come with FLoading on; left so, it would mute the handlers for
        // good.
        FLoading = false;
        ShowError(QStringLiteral("MapX \"Выполнение запроса соседей\""), Reason(e));
        return false;
    }
    return true;
}

// Gives the name and letters to each row of Features, but the person fields only to rows whose
// parent_rel means TAdjoinerRow::Name. An error ends the loop with false, and the rows after it
// are not reached.
bool TFormAdjoinEdit::WriteToFeatures(engine::Features& Features, const engine::Dataset& Dataset)
{
    // jur_phiz stands for the whole group: fillPersonControls disables it when the dataset has no
    // such field.
    const bool person = jur_phiz->isEnabled();
    try {
        for (int i = 1; i <= Features.Count(); ++i) {
            engine::Feature& row = Features.Item(i);
            engine::RowValues values = Dataset.RowValues(row);
            auto write = [&](const QString& Field, const QString& Value) {
                if (DatasetHasField(Dataset, Field))
                    SetRowValue(Dataset, values, Field, Value);
            };
            write(QStringLiteral("name"), ComboBoxName->currentText().trimmed());
            write(QStringLiteral("L_1"), EditLetter1->text().trimmed());
            write(QStringLiteral("L_2"), EditLetter2->text().trimmed());
            if (person &&
                AdjoinerRowOf(Dataset.Value(row, QStringLiteral("parent_rel"))) == TAdjoinerRow::Name)
                for (QWidget* control : PersonControls_)
                    write(control->objectName(), controlText(control));
            row.Update(values);
        }
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("MapX \"Изменение объекта\""), Reason(e));
        return false;
    }
    return true;
}

bool TFormAdjoinEdit::Validate()
{
    const struct {
        QWidget* Control;
        QString Text;
        const char* Missing;
    } checks[] = {
        {ComboBoxName, ComboBoxName->currentText(), "Имя смежника не указано."},
        {EditLetter1, EditLetter1->text(), "Первая буква не указана."},
        {EditLetter2, EditLetter2->text(), "Вторая буква не указана."},
    };
    for (const auto& check : checks) {
        if (!check.Text.trimmed().isEmpty())
            continue;
        check.Control->setFocus(Qt::OtherFocusReason);
        ShowBalloonHint(QStringLiteral("Предупреждение"), QString::fromUtf8(check.Missing), 2, check.Control);
        return false;
    }
    // Only an existing list is extended. Creating one with this single name would make
    // LoadNameList take it for complete and skip its query.
    if (AdjoinerNames)
        AddUnique(*AdjoinerNames, ComboBoxName->currentText().trimmed());
    return true;
}

// Each obstacle ends with its own balloon: no plot code (empty or "0"), no plot layer, a failed
// query, no match, or several. Details are shown only for exactly one plot, since with several it
// is unclear which is meant.
void TFormAdjoinEdit::BShowParentInfoClick()
{
    const QString code = EditParentID->text().trimmed();
    const QString warning = QStringLiteral("Предупреждение");
    if (code.isEmpty() || code == QLatin1String("0")) {
        ShowBalloonHint(warning, QStringLiteral("Нет привязки к участку."), 2, nullptr);
        return;
    }
    if (!FPlotLayer || !FPlotLayer->Layer || !FPlotLayer->GetDataset()) {
        ShowBalloonHint(warning, QStringLiteral("Не загружен слой участка."), 2, nullptr);
        return;
    }
    engine::Features rows;
    try {
        rows = FindObjectsById(*FPlotLayer, QStringLiteral("obj_id"), code);
    } catch (const std::exception& e) {
        ShowBalloonHint(QStringLiteral("Ошибка"), QStringLiteral("MapX \"SQL запрос объекта\"\r") + Reason(e),
                        3, nullptr);
        return;
    }
    if (rows.Count() == 0) {
        ShowBalloonHint(warning,
                        QStringLiteral("Участка с кодом \"") + code + QStringLiteral("\" не найдено."), 2,
                        nullptr);
        return;
    }
    if (rows.Count() > 1) {
        ShowBalloonHint(
            warning, QStringLiteral("Участков с кодом \"") + code + QStringLiteral("\" найдено несколько!"),
            2, nullptr);
        return;
    }
    const engine::Dataset& plots = *FPlotLayer->GetDataset();
    // A missing field gives an empty text, so its line still appears with the caption alone.
    auto value = [&](const char* Field) {
        const QString field = QString::fromLatin1(Field);
        return DatasetHasField(plots, field) ? plots.Value(rows.Item(1), field).trimmed() : QString();
    };
    const QString text = QStringLiteral("Участок::\r\r") + QStringLiteral("Заказчик: ") + value("fio") +
                         QStringLiteral("\rАдрес участка: ") + value("address") +
                         QStringLiteral("\rШифр рядка: ") + value("code_shifr") +
                         QStringLiteral("\rЦел.исп.: ") + value("code_ci");
    ShowBalloonHint(QStringLiteral("Информация"), text, 0, nullptr);
}

// Hidden and disabled controls are included, so the number and order of lines are the same each
// time and follow PersonFields.
QStringList TFormAdjoinEdit::PersonFieldLines() const
{
    QStringList lines;
    for (QWidget* control : PersonControls_)
        lines << control->objectName() + QLatin1Char('=') + controlText(control);
    return lines;
}

// Takes lines of the form PersonFieldLines makes. Fields not named keep their values and unknown
// names are ignored.
void TFormAdjoinEdit::SetPersonFieldLines(const QStringList& Lines)
{
    FLoading = true;
    for (const QString& line : Lines) {
        // A line without "=" gives -1 and one starting with it gives 0; neither names a field.
        const int eq = int(line.indexOf(QLatin1Char('=')));
        if (eq <= 0)
            continue;
        const QString field = line.left(eq);
        // The value ends at the next "=": "inn=12=3" sets inn to "12".
        for (QWidget* control : PersonControls_)
            if (control->objectName() == field)
                setControlText(control, line.mid(eq + 1).section(QLatin1Char('='), 0, 0));
    }
    FLoading = false;
    UpdatePersonControls();
}
