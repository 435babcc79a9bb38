/*
 * Builds four modal dialogs in code and wires their buttons to short handlers. The create and icon
 * dialogs just collect and check input: accept closes them and the caller reads the fields. The
 * delete dialog removes files itself and stays open for the next one. The page dialog changes its
 * Pages member and redraws its lists from it after each successful step. The create and icon
 * dialogs hold a reference to the template, which must outlive them.
 */
#include "templates/editor/EditorDialogs.h"

#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"
#include "core/gui/TFormDialog.h"
#include "templates/editor/ComponentLibrary.h"
#include "templates/editor/EditorImages.h"
#include "templates/format/ObjsFiles.h"
#include "templates/model/TTemplate.h"
#include "templates/objects/DialogCombos.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The editor's dialogs name their closing buttons so.
constexpr ClosingButtons EditorButtons{.OkName = "OKBtn", .CancelName = "CancelBtn"};

// Shared by the create and icon dialogs, so in both the item index equals the image index.
QComboBox* iconCombo(QWidget* Parent)
{
    auto* c = new QComboBox(Parent);
    c->setObjectName(QStringLiteral("CBIcons"));
    FillIconCombo(c);
    return c;
}

} // namespace

void FillIconCombo(QComboBox* Combo)
{
    Combo->clear();
    const QList<QIcon>& icons = ImageListTempl();
    // The icon number is stored as item data too, and the text is empty since the picture is the
    // whole choice.
    for (int i = 0; i < icons.size(); ++i)
        Combo->addItem(icons[i], QString(), i);
}

// ---- "Создание нового объекта" ----

TFormProposeCreate::TFormProposeCreate(const TTemplate& Template, QWidget* Parent)
    : QDialog(Parent), FTemplate(Template)
{
    setObjectName(QStringLiteral("FormProposeCreate"));
    setWindowTitle(QStringLiteral("Создание нового объекта"));
    auto* box = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    ECaption =
        lineEdit(this, "ECaption", QStringLiteral("Описание/Заголовок объекта на панели инструментов"));
    form->addRow(QStringLiteral("Описание/Заголовок"), ECaption);
    CBClass = new QComboBox(this);
    CBClass->setObjectName(QStringLiteral("CBClass"));
    CBClass->setEditable(true);
    CBClass->setToolTip(QStringLiteral("Класс объекта. Можно использовать уже существующий класс"));
    for (const TFileObjInfoPtr& e : Template.FLibraryObjects)
        CBClass->addItem(e->ClassName);
    // A combo box selects its first item when it is filled, so the choice and the edit text are
    // cleared to start with no class. This happens before the signal is connected, so
    // CBClassChange does not run while the later widgets are still null.
    CBClass->setCurrentIndex(-1);
    CBClass->setEditText(QString());
    form->addRow(QStringLiteral("Класс объекта"), CBClass);
    CBTypes = new QListWidget(this);
    CBTypes->setObjectName(QStringLiteral("CBTypes"));
    CBTypes->setToolTip(QStringLiteral("Имеющиеся типа класса"));
    form->addRow(QStringLiteral("Имеющиеся типы для указанного класса"), CBTypes);
    EType = lineEdit(this, "EType", QStringLiteral("Тип объекта, отличный от существующих"));
    form->addRow(QStringLiteral("Тип объекта"), EType);
    CBIcons = iconCombo(this);
    // A new class starts with item 10, the eleventh icon; CBClassChange replaces it when a listed
    // class is chosen.
    CBIcons->setCurrentIndex(10);
    form->addRow(QStringLiteral("Изображение"), CBIcons);
    box->addLayout(form);
    box->addLayout(okCancelRow(this, QStringLiteral("Создать"), OKBtn, CancelBtn, EditorButtons));
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(CBClass, &QComboBox::currentTextChanged, this, [this] { CBClassChange(); });
    // A click on an existing type copies its name as a starting point; left unchanged, it is
    // refused as a duplicate by CheckNewComponent.
    connect(CBTypes, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* Item) { EType->setText(Item->text()); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
}

// Matches by the edit text and not by the current index, since the text may be typed. Spaces
// around it and letter case do not count: " tlamp " finds "TLamp". An empty text gives no entry.
TFileObjInfoPtr TFormProposeCreate::ChosenEntry() const
{
    // A typed key of a listed class is that class: never a second file over the first one.
    const QString key = CBClass->currentText().trimmed();
    for (const TFileObjInfoPtr& e : FTemplate.FLibraryObjects)
        if (!key.isEmpty() && e->ClassName.compare(key, Qt::CaseInsensitive) == 0)
            return e;
    return nullptr;
}

// Runs on each change of the class text, while typing too, so the types and the enabled state
// follow the key letter by letter.
void TFormProposeCreate::CBClassChange()
{
    CBTypes->clear();
    const TFileObjInfoPtr entry = ChosenEntry();
    // A listed class already has its caption and icon, so both are shown but locked. Going back to
    // an unlisted key unlocks them and leaves the last values in place.
    ECaption->setEnabled(!entry);
    CBIcons->setEnabled(!entry);
    if (!entry)
        return;
    CBTypes->addItems(entry->Types);
    ECaption->setText(entry->Caption);
    // The image index comes from the library entry and may not fit the icon list: with 20 icons,
    // 19 is selected and 20 becomes -1, which shows no icon.
    CBIcons->setCurrentIndex(
        entry->ImageIndex >= 0 && entry->ImageIndex < CBIcons->count() ? entry->ImageIndex : -1);
}

void TFormProposeCreate::OKBtnClick()
{
    const TFileObjInfoPtr entry = ChosenEntry();
    TComponentField field = TComponentField::None;
    // A new class has no types yet, so an empty list is passed and the duplicate check cannot
    // refuse it.
    const QString refusal = CheckNewComponent(ECaption->text(), CBClass->currentText(), EType->text(),
                                              entry ? entry->Types : QStringList(), field);
    // An empty refusal is the sign that all checks passed. Nothing is saved here; accept just ends
    // the modal loop with success.
    if (refusal.isEmpty()) {
        accept();
        return;
    }
    ShowWarning(refusal);
    // The dialog stays open with the input kept, and the focus goes to the refused field. The
    // default branch stands for Type, as None comes with an empty refusal and has returned above.
    switch (field) {
    case TComponentField::Caption:
        ECaption->setFocus();
        break;
    case TComponentField::Class:
        CBClass->setFocus();
        break;
    default:
        EType->setFocus();
        break;
    }
}

// ---- "Изменение компоненты" ----

TFormProposeIco::TFormProposeIco(const TTemplate& Template, QWidget* Parent)
    : QDialog(Parent), FTemplate(Template)
{
    setObjectName(QStringLiteral("FormProposeIco"));
    setWindowTitle(QStringLiteral("Изменение компоненты"));
    auto* box = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setToolTip(QStringLiteral("Выберите компоненту"));
    // Items are added in the order of FLibraryObjects, and the handler below uses the item index
    // to look up the entry. The list must not change while the dialog is open.
    for (const TFileObjInfoPtr& e : Template.FLibraryObjects)
        ComboBox1->addItem(e->Caption);
    // Undoes the automatic choice of the first item, so the user has to pick a component before
    // OKBtn does anything.
    ComboBox1->setCurrentIndex(-1);
    form->addRow(ComboBox1);
    ECaption = lineEdit(this, "ECaption");
    form->addRow(QStringLiteral("Описание/Заголовок"), ECaption);
    CBIcons = iconCombo(this);
    CBIcons->setCurrentIndex(-1);
    form->addRow(QStringLiteral("Изображение"), CBIcons);
    box->addLayout(form);
    box->addLayout(okCancelRow(this, QStringLiteral("Редактировать"), OKBtn, CancelBtn, EditorButtons));
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this](int Index) {
        // value gives a null entry for an index outside the list, such as -1 when the choice is
        // cleared, and the fields then stay as they are.
        const TFileObjInfoPtr e = FTemplate.FLibraryObjects.value(Index);
        if (!e)
            return;
        ECaption->setText(e->Caption);
        CBIcons->setCurrentIndex(e->ImageIndex >= 0 && e->ImageIndex < CBIcons->count() ? e->ImageIndex : -1);
    });
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        // Without a chosen component the click is ignored and the dialog stays open.
        if (ComboBox1->currentIndex() >= 0)
            accept();
    });
}

// ---- "Удаление" ----

TFormProposeDel::TFormProposeDel(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormProposeDel"));
    setWindowTitle(QStringLiteral("Удаление"));
    auto* box = new QVBoxLayout(this);
    box->addWidget(new QLabel(QStringLiteral("Выберите для удаления:"), this));
    ListItems = new QListWidget(this);
    ListItems->setObjectName(QStringLiteral("ListItems"));
    FillFileList(ListItems, dckLibraryFiles);
    box->addWidget(ListItems, 1);
    // Each deletion takes effect at once, so the second button closes the dialog and undoes
    // nothing.
    box->addLayout(okCancelRow(this, QStringLiteral("Удалить"), OKBtn, CancelBtn,
                               {.OkName = "OKBtn", .CancelName = "CancelBtn", .CancelCaption = "Закрыть"}));
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
}

void TFormProposeDel::OKBtnClick()
{
    QListWidgetItem* item = ListItems->currentItem();
    if (!item)
        return;
    // The name is copied because it is needed for the question, the path and the error text,
    // independent of the item's life.
    const QString name = item->text();
    if (AskConfirmation(QStringLiteral("Удалить \"") + name + QStringLiteral("\"?"), mbOKCancel) != mrOk)
        return;
    const QString path = ObjsFileFromValue(name);
    // An empty path counts as a failure before remove is tried. The message builds its path from
    // the name, since path may be empty here.
    if (path.isEmpty() || !QFile::remove(path)) {
        ShowError(QString(), QStringLiteral("Отсутствует доступ к файлу \"%1\"").arg(ObjsPath(name)));
        return;
    }
    // takeItem hands the item over to the caller, so it must be deleted here. The row goes after
    // the file is really gone; a failed removal keeps it listed.
    delete ListItems->takeItem(ListItems->row(item));
}

// ---- "Настройка страниц шаблона" ----

TFormProposePages::TFormProposePages(const TTemplate& Template, QWidget* Parent)
    : QDialog(Parent), Pages(Template)
{
    setObjectName(QStringLiteral("FormProposePages"));
    setWindowTitle(QStringLiteral("Настройка страниц шаблона"));
    auto* box = new QVBoxLayout(this);
    box->addWidget(new QLabel(QStringLiteral("Страницы шаблона:"), this));
    auto* row = new QHBoxLayout;
    ListItems = new QListWidget(this);
    ListItems->setObjectName(QStringLiteral("ListItems"));
    // The actions added to ListItems in the loop below form its context menu, so no separate menu
    // is built.
    ListItems->setContextMenuPolicy(Qt::ActionsContextMenu);
    row->addWidget(ListItems, 1);
    ListItems2 = new QListWidget(this);
    ListItems2->setObjectName(QStringLiteral("ListItems2"));
    // Never shown: it runs parallel to ListItems and holds the Original number of each row.
    ListItems2->hide();
    auto* buttons = new QVBoxLayout;
    // One row describes a command for both its tool button and its menu action. Button points at
    // the dialog's member, through which the loop stores the created button, and Handler is the
    // method both of them call. The initialisers below depend on the order of these fields.
    struct Command {
        QToolButton** Button;
        const char* Name;
        const char* Hint;
        const char* Item;
        QKeySequence Key;
        void (TFormProposePages::*Handler)();
        const char* Icon;
    };
    const Command commands[] = {{&BAdd, "BAdd", "Добавить поле/разделитель/слово", "Добавить",
                                 QKeySequence(Qt::Key_Insert), &TFormProposePages::BAddClick, "list-add"},
                                {&BEdit, "BEdit", "Редактировать значение", "Редактировать",
                                 QKeySequence(Qt::Key_Return), &TFormProposePages::BEditClick,
                                 "document-edit"},
                                {&BDel, "BDel", "Удалить", "Удалить", QKeySequence(Qt::Key_Delete),
                                 &TFormProposePages::BDelClick, "list-remove"},
                                {&BUp, "BUp", "Вперед", "Вперед", QKeySequence(Qt::Key_PageUp),
                                 &TFormProposePages::BUpClick, "go-up"},
                                {&BDown, "BDown", "Назад", "Назад", QKeySequence(Qt::Key_PageDown),
                                 &TFormProposePages::BDownClick, "go-down"}};
    for (const Command& c : commands) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(c.Name));
        b->setToolTip(QString::fromUtf8(c.Hint));
        b->setIcon(QIcon::fromTheme(QLatin1String(c.Icon)));
        b->setAutoRaise(true);
        *c.Button = b;
        buttons->addWidget(b);
        // Copied so that the lambdas hold it by value; the commands array is gone once the
        // constructor ends, long before a click.
        const auto handler = c.Handler;
        connect(b, &QToolButton::clicked, this, [this, handler] { (this->*handler)(); });
        auto* item = new QAction(QString::fromUtf8(c.Item), ListItems);
        item->setShortcut(c.Key);
        // The keys act just while ListItems itself has the focus, so Return, Delete or Page Up
        // pressed elsewhere in the dialog do not start a page command.
        item->setShortcutContext(Qt::WidgetShortcut);
        connect(item, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        ListItems->addAction(item);
    }
    buttons->addStretch(1);
    row->addLayout(buttons);
    box->addLayout(row, 1);
    box->addLayout(okCancelRow(this, QStringLiteral("Ок"), OKBtn, CancelBtn, EditorButtons));
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Return in the list belongs to the edit action, so OKBtn is not marked as the default button.
    OKBtn->setDefault(false);
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(ListItems, &QListWidget::itemDoubleClicked, this, [this] { BEditClick(); });
    showRows(0);
}

// Rebuilds both lists together so that their rows stay matched. Clearing loses the current row,
// which is why callers pass the one to choose; a Row out of range, such as -1 or 0 for an empty
// list, is skipped.
void TFormProposePages::showRows(int Row)
{
    ListItems->clear();
    ListItems2->clear();
    for (const TPageRow& r : Pages.Rows) {
        ListItems->addItem(r.Text);
        ListItems2->addItem(QString::number(r.Original));
    }
    if (Row >= 0 && Row < ListItems->count())
        ListItems->setCurrentRow(Row);
}

void TFormProposePages::BAddClick()
{
    Pages.Add();
    // Chooses the last row: with four rows after Add, that is row 3.
    showRows(int(Pages.Rows.size()) - 1);
}

void TFormProposePages::BEditClick()
{
    const int row = ListItems->currentRow();
    if (row < 0) {
        ListItems->setFocus();
        return;
    }
    // A page that may not be renamed, or an absent FormDialog, ends the command without a message.
    if (!Pages.CanEdit(row) || !FormDialog)
        return;
    // FormDialog is shared, so fields left from an earlier use are cleared before this one is set
    // up.
    FormDialog->Clear();
    FormDialog->SetCaption(QStringLiteral("Редактирование свойств страницы"));
    // "B0" is the key of the field; GetFieldText below must use the same one to read the name
    // back.
    FormDialog->AddField(dfEdit, QStringLiteral("Название страницы"), QStringLiteral("B0"),
                         Pages.EditName(row), false, true, 250);
    FormDialog->AlignFields();
    if (FormDialog->ShowModal() != mrOk)
        return;
    QString name;
    FormDialog->GetFieldText(QStringLiteral("B0"), name);
    // The page is renamed after the dialog is confirmed; a cancel has returned above with Pages
    // unchanged.
    Pages.SetName(row, name);
    showRows(row);
}

void TFormProposePages::BDelClick()
{
    const int row = ListItems->currentRow();
    QString message;
    // The choice stays at the same position, which now holds the following page. Deleting row 3 of
    // four leaves three rows, so min(3, 2) chooses row 2. A refusal with an empty message passes
    // silently.
    if (Pages.Delete(row, message))
        showRows(std::min(row, int(Pages.Rows.size()) - 1));
    else if (!message.isEmpty())
        ShowWarning(message);
}

void TFormProposePages::BUpClick()
{
    const int row = ListItems->currentRow();
    // The choice follows the moved page to row - 1, so repeated presses carry the same page on.
    // When MoveUp returns false the list is not redrawn and keeps its choice.
    if (Pages.MoveUp(row))
        showRows(row - 1);
}

void TFormProposePages::BDownClick()
{
    const int row = ListItems->currentRow();
    // Mirrors BUpClick: the moved page stays chosen, now at row + 1.
    if (Pages.MoveDown(row))
        showRows(row + 1);
}

void TFormProposePages::OKBtnClick()
{
    // Declining the question returns to the dialog with the edits still in Pages. Accepting just
    // closes it, and the caller takes the result from Pages.
    if (AskConfirmation(QStringLiteral("Применить изменение страниц?"), mbOKCancel) == mrOk)
        accept();
}
