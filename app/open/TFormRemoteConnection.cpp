/*
 * Leads the user from a saved or new server connection to the tables chosen on that server.
 * TFormConnectionSelect asks for the kind of server, TFormConnectionLogin for the logon, and
 * TFormRemoteConnection shows the connections on page 0 and the tables on page 1. Both ways in,
 * BNextClick and BConnNewClick, go through connectAndList, which runs the logon, fills the table
 * list and hands a working password to remotepasswords. The vector saved_ and the rows of
 * ListViewConnections run in parallel, so they must be changed together. PickTables and
 * AskPassword let other code use the same forms for a single question.
 */
#include "app/open/TFormRemoteConnection.h"

#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"
#include "core/remote/RemoteConnections.h"
#include "core/remote/RemotePasswords.h"
#include "engine/MapEngineError.h"
#include "engine/storage/RemoteTable.h"
#include "engine/view/EngineDialog.h"
#include "platform/WaitCursor.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>

TFormRemoteConnection* FormRemoteConnection = nullptr;

namespace {

// The order must match the entries of ESelect, because SelectedKind uses the combo's index here:
// entry 1, "Microsoft SQL Server", gives "MSSQL".
const char* const KindCodes[] = {"ORACLE", "MSSQL", "POSTGIS"};

} // namespace

// ---- Kind ----

TFormConnectionSelect::TFormConnectionSelect(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormConnectionSelect"));
    setWindowTitle(QStringLiteral("Соединение"));
    ESelect = new QComboBox(this);
    ESelect->setObjectName(QStringLiteral("ESelect"));
    ESelect->addItems(
        {QStringLiteral("Oracle"), QStringLiteral("Microsoft SQL Server"), QStringLiteral("PostGis")});
    // Nothing is preselected, so the user has to make a choice; the Ok handler refuses index -1.
    ESelect->setCurrentIndex(-1);
    QHBoxLayout* buttons =
        okCancelRow(this, QStringLiteral("Ок"), BOk, BCancel, {.CancelAutoDefault = false});
    auto* column = new QVBoxLayout(this);
    column->addWidget(ESelect);
    column->addLayout(buttons);
    connect(BOk, &QPushButton::clicked, this, [this] {
        if (ESelect->currentIndex() < 0) {
            ShowWarning(QStringLiteral("Соединение не выбрано."));
            return;
        }
        // This dialog ends with mrOk, while the logon and the main dialog end with mrYes. Callers
        // compare with exactly these values.
        done(mrOk);
    });
    connect(BCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

QString TFormConnectionSelect::SelectedKind() const
{
    const int i = ESelect->currentIndex();
    // The upper bound keeps an extra combo entry from reading past the end of KindCodes.
    return i < 0 || i > 2 ? QString() : QLatin1String(KindCodes[i]);
}

// ---- Logon ----

namespace {
// EDatabase asks the server for its databases when it is dropped down.
class DatabaseCombo : public QComboBox {
public:
    DatabaseCombo(QWidget* Parent, std::function<void()> BeforeDrop)
        : QComboBox(Parent), before_(std::move(BeforeDrop))
    {
        setEditable(true);
        // Pressing Enter on a typed name must not add it to the list, which holds what the server
        // reported.
        setInsertPolicy(QComboBox::NoInsert);
    }
    void showPopup() override
    {
        // The query comes first so that the popup opens with the fresh names. When it fails, the
        // popup still opens with the list as it was.
        before_();
        QComboBox::showPopup();
    }

private:
    std::function<void()> before_;
};
} // namespace

TFormConnectionLogin::TFormConnectionLogin(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormConnectionLogin"));
    setWindowTitle(QStringLiteral("Логин"));
    EServer = editableList(this, "EServer");
    EUser = editableList(this, "EUser");
    EPassword = new QLineEdit(this);
    EPassword->setObjectName(QStringLiteral("EPassword"));
    EPassword->setEchoMode(QLineEdit::Password);
    EDatabase = new DatabaseCombo(this, [this] { FillDatabases(); });
    EDatabase->setObjectName(QStringLiteral("EDatabase"));
    Label4 = new QLabel(QStringLiteral("Каталог"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    CheckBoxKeep = new QCheckBox(QStringLiteral("Сохранить пароль"), this);
    CheckBoxKeep->setObjectName(QStringLiteral("CheckBoxKeep"));
    QHBoxLayout* buttons =
        okCancelRow(this, QStringLiteral("Ок"), BOk, BCancel, {.CancelAutoDefault = false});

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Сервер"), EServer);
    form->addRow(QStringLiteral("Пользователь"), EUser);
    form->addRow(QStringLiteral("Пароль"), EPassword);
    form->addRow(Label4, EDatabase);
    form->addRow(QString(), CheckBoxKeep);
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addLayout(buttons);

    // A new server text empties user and password, and a new user text empties the password. Code
    // that fills these fields itself therefore blocks the signals or sets the password last.
    connect(EServer, &QComboBox::editTextChanged, this, [this] { serverChanged(); });
    connect(EUser, &QComboBox::editTextChanged, this, [this] { userChanged(); });
    connect(BOk, &QPushButton::clicked, this, [this] {
        if (EServer->currentText().isEmpty()) {
            ShowWarning(QStringLiteral("Сервер не указан."));
            EServer->setFocus();
            return;
        }
        done(mrYes);
    });
    connect(BCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TFormConnectionLogin::Prepare(const QString& Kind,
                                   const std::vector<std::shared_ptr<TRemoteConnection>>* Saved)
{
    kind_ = Kind;
    // The list is borrowed, not copied: it must outlive its use here, and later changes to it are
    // seen at once. Both handlers below accept a null list and then offer nothing.
    saved_ = Saved;
    const bool oracle = Kind == QLatin1String("ORACLE");
    // The catalogue field is hidden for Oracle, and connectAndList stores an empty database for
    // that kind.
    Label4->setVisible(!oracle);
    EDatabase->setVisible(!oracle);
}

void TFormConnectionLogin::serverChanged()
{
    // Clearing and filling EUser changes its text several times; blocked, these steps do not run
    // userChanged. The password is cleared by hand below instead.
    const QSignalBlocker block(EUser);
    EUser->clear();
    EUser->setEditText(QString());
    EPassword->clear();
    const QString server = EServer->currentText();
    if (!saved_ || EServer->findText(server, Qt::MatchExactly) < 0)
        return;
    // Offers each user once, for this kind and server. With srv1/anna, srv1/ivan and srv2/anna
    // saved, entering srv1 lists anna and ivan.
    for (const auto& c : *saved_)
        if (c->Kind == kind_ && c->Server == server && EUser->findText(c->User, Qt::MatchExactly) < 0)
            EUser->addItem(c->User);
    // An editable combo takes the first item added to an empty list as its text. Emptying it again
    // leaves the choice of user open.
    EUser->setEditText(QString());
}

void TFormConnectionLogin::userChanged()
{
    // Runs at every change of the user's name, so a password entered for one user does not stay
    // beside another.
    EPassword->clear();
    const QString user = EUser->currentText();
    if (!saved_ || EUser->findText(user, Qt::MatchExactly) < 0)
        return;
    // The password is looked up only for a saved connection that matches in kind, server and user
    // and is marked to keep it. The first match decides, and when nothing is stored the field
    // stays empty.
    for (const auto& c : *saved_)
        if (c->Kind == kind_ && c->Server == EServer->currentText() && c->User == user && c->KeepPassword) {
            if (const auto password = remotepasswords::Find(*c))
                EPassword->setText(*password);
            break;
        }
}

void TFormConnectionLogin::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // The focus goes to the first field still to be filled. With server and user known and the
    // password missing, that is the password; with all three present, Enter can confirm at once.
    if (EServer->currentText().isEmpty())
        EServer->setFocus();
    else if (EUser->currentText().isEmpty())
        EUser->setFocus();
    else if (EPassword->text().isEmpty())
        EPassword->setFocus();
    else
        BOk->setFocus();
}

void TFormConnectionLogin::FillDatabases()
{
    // A temporary connection made from the fields as they stand, so asking for databases changes
    // no saved entry.
    TRemoteConnection c;
    c.Kind = kind_;
    c.Server = EServer->currentText();
    c.User = EUser->currentText();
    c.Password = EPassword->text();
    // Refilling the combo would replace the text with the first database, so what the user typed
    // is put back at the end.
    const QString typed = EDatabase->currentText();
    try {
        const TRemoteSourceText logon = RemoteLogonSource(c, QString());
        const platform::WaitCursor busy;
        // The combo is cleared only after this call returns. An exception thrown here therefore
        // leaves the old list in place.
        const QStringList names = engine::RemoteTable::ServerDatabases(logon.Toolkit, logon.ConnectString);
        const QSignalBlocker block(EDatabase);
        EDatabase->clear();
        EDatabase->addItems(names);
        EDatabase->setEditText(typed);
    } catch (const engine::RemoteLogonError& e) {
        // The WaitCursor belongs to the try block, so it is already gone when this message
        // appears.
        ShowOperationError(QStringLiteral("Подключение к ") + RemoteKindName(kind_), e.Reason());
    } catch (const std::exception&) {
        // The list stays as it was.
    }
}

// ---- The dialog ----

TFormRemoteConnection::TFormRemoteConnection(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormRemoteConnection"));
    setWindowTitle(QStringLiteral("Удаленное подключение"));
    // Both helper dialogs are made once and reused, so each run has to reset the fields it relies
    // on.
    FormSelect = new TFormConnectionSelect(this);
    FormLogin = new TFormConnectionLogin(this);

    PageControl = new QStackedWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    auto* page1 = new QWidget(PageControl);
    ListViewConnections = new QTreeWidget(page1);
    ListViewConnections->setObjectName(QStringLiteral("ListViewConnections"));
    ListViewConnections->setRootIsDecorated(false);
    ListViewConnections->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewConnections->setHeaderLabels(
        {QStringLiteral("Сервер"), QStringLiteral("Пользователь"), QString()});
    ListViewConnections->setColumnWidth(0, 130);
    ListViewConnections->setColumnWidth(1, 100);
    ListViewConnections->setColumnWidth(2, 60);
    BConnNew = commandButton(page1, "BConnNew", QStringLiteral("Новое...."));
    BConnDel = commandButton(page1, "BConnDel", QStringLiteral("Удалить"));
    auto* page1Buttons = new QHBoxLayout;
    page1Buttons->addWidget(BConnNew);
    page1Buttons->addWidget(BConnDel);
    page1Buttons->addStretch();
    auto* page1Column = new QVBoxLayout(page1);
    page1Column->addWidget(new QLabel(QStringLiteral("Выбрать подключение из списка:"), page1));
    page1Column->addWidget(ListViewConnections);
    page1Column->addLayout(page1Buttons);

    auto* page2 = new QWidget(PageControl);
    ListViewTables = new QListWidget(page2);
    ListViewTables->setObjectName(QStringLiteral("ListViewTables"));
    ListViewTables->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListViewTables->setSortingEnabled(true);
    ComboBoxOpenAs = new QComboBox(page2);
    ComboBoxOpenAs->setObjectName(QStringLiteral("ComboBoxOpenAs"));
    ComboBoxOpenAs->addItems({QStringLiteral("В активной карте"), QStringLiteral("В новой карте")});
    CheckBoxReadOnly = new QCheckBox(QStringLiteral("Только чтение"), page2);
    CheckBoxReadOnly->setObjectName(QStringLiteral("CheckBoxReadOnly"));
    BReload = commandButton(page2, "BReload", QStringLiteral("Обновить"));
    BReload->setToolTip(QStringLiteral("Обновить списко таблиц"));
    auto* page2Row = new QHBoxLayout;
    page2Row->addWidget(ComboBoxOpenAs);
    page2Row->addWidget(CheckBoxReadOnly);
    page2Row->addStretch();
    page2Row->addWidget(BReload);
    auto* page2Column = new QVBoxLayout(page2);
    page2Column->addWidget(new QLabel(QStringLiteral("Таблицы на сервере:"), page2));
    page2Column->addWidget(ListViewTables);
    page2Column->addLayout(page2Row);
    PageControl->addWidget(page1);
    PageControl->addWidget(page2);

    BNext = commandButton(this, "BNext", QStringLiteral("Подключиться"));
    // Enter presses this button on either page; BNextClick decides by the page what that means.
    BNext->setDefault(true);
    BClose = commandButton(this, "BClose", QStringLiteral("Закрыть"));
    BPrev = commandButton(this, "BPrev", QStringLiteral("Назад"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(BPrev);
    bottom->addStretch();
    bottom->addWidget(BNext);
    bottom->addWidget(BClose);
    auto* column = new QVBoxLayout(this);
    column->addWidget(PageControl);
    column->addLayout(bottom);

    connect(BNext, &QPushButton::clicked, this, [this] { BNextClick(); });
    connect(BPrev, &QPushButton::clicked, this, [this] { BPrevClick(); });
    connect(BClose, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(BConnNew, &QPushButton::clicked, this, [this] { BConnNewClick(); });
    connect(BConnDel, &QPushButton::clicked, this, [this] { BConnDelClick(); });
    connect(BReload, &QPushButton::clicked, this, [this] { BReloadClick(); });
    connect(ListViewConnections, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(ListViewTables, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    // A double click does the same as the button. BNextClick checks the selection itself and does
    // not rely on the button being enabled.
    connect(ListViewConnections, &QTreeWidget::itemDoubleClicked, this, [this] { BNextClick(); });
    connect(ListViewTables, &QListWidget::itemDoubleClicked, this, [this] { BNextClick(); });

    // The saved connections. A password an older file held goes to the keyring (or lasts for the
    // run); once all such passwords are in the keyring the file is written again without them.
    bool passwordsFound = false, allKept = true;
    // c is a copy, so its password can be stored and then wiped. For example, with one password
    // kept in the keyring and another marked not to be kept, allKept ends false and the file is
    // not rewritten here.
    for (TRemoteConnection c : ReadRemoteIni(RemoteIniPath())) {
        if (!c.Password.isEmpty()) {
            passwordsFound = true;
            // Keep stands to the left of &&, so it is called for each such password even after an
            // earlier one failed. Swapping the operands would skip the rest.
            if (c.KeepPassword)
                allKept = remotepasswords::Keep(c) && allKept;
            else
                remotepasswords::Remember(c);
            if (!c.KeepPassword)
                allKept = false;
        }
        // Must come after Keep or Remember, which need the password. The entries in saved_ start
        // without one, and connectAndList looks it up when it is wanted.
        c.Password.clear();
        addItem(std::make_shared<TRemoteConnection>(c));
    }
    // Waits for the end of the loop because Connections() reads saved_: written earlier, the file
    // would lose the connections not yet added.
    if (passwordsFound && allKept)
        WriteRemoteIni(RemoteIniPath(), Connections());
    showPage(0);
}

TFormRemoteConnection::~TFormRemoteConnection()
{
    // Another instance's pointer is left alone; just the one to this dialog would dangle.
    if (FormRemoteConnection == this)
        FormRemoteConnection = nullptr;
}

void TFormRemoteConnection::addItem(const std::shared_ptr<TRemoteConnection>& Connection)
{
    // Both lists grow at the end, so row n of the tree belongs to saved_[n]. Sorting the tree, or
    // inserting elsewhere in one list alone, would break selectedConnection. The tree owns the
    // item.
    saved_.push_back(Connection);
    auto* item =
        new QTreeWidgetItem(ListViewConnections, {Connection->Server, Connection->User, Connection->Kind});
    Q_UNUSED(item);
}

std::shared_ptr<TRemoteConnection> TFormRemoteConnection::selectedConnection() const
{
    const QList<QTreeWidgetItem*> items = ListViewConnections->selectedItems();
    if (items.isEmpty())
        return nullptr;
    // The row number is the only link from an item to its connection. The range check gives null,
    // instead of a read past the end, if the two lists ever differ in length.
    const int row = ListViewConnections->indexOfTopLevelItem(items.first());
    return row >= 0 && row < int(saved_.size()) ? saved_[size_t(row)] : nullptr;
}

QList<TRemoteConnection> TFormRemoteConnection::Connections() const
{
    QList<TRemoteConnection> list;
    // Returns copies in row order, so the caller can write them out without touching the live
    // entries.
    for (const auto& c : saved_)
        list << *c;
    return list;
}

QStringList TFormRemoteConnection::TableNames(bool SelectedOnly) const
{
    QStringList names;
    // Goes through the rows rather than selectedItems(), so the names come in the order of the
    // list and not in the order of selection.
    for (int i = 0; i < ListViewTables->count(); ++i)
        if (!SelectedOnly || ListViewTables->item(i)->isSelected())
            names << ListViewTables->item(i)->text();
    return names;
}

void TFormRemoteConnection::showPage(int Page)
{
    PageControl->setCurrentIndex(Page);
    UpdateButtons();
}

void TFormRemoteConnection::UpdateButtons()
{
    if (PageControl->currentIndex() == 0) {
        // The same test that BNextClick and BConnDelClick make, so a button is enabled just when
        // its click has a connection to work on.
        const bool selected = selectedConnection() != nullptr;
        BPrev->setVisible(false);
        BNext->setText(QStringLiteral("Подключиться"));
        BNext->setEnabled(selected);
        BConnNew->setEnabled(true);
        BConnDel->setEnabled(selected);
    } else {
        BPrev->setVisible(true);
        BNext->setText(QStringLiteral("Открыть"));
        BNext->setEnabled(!ListViewTables->selectedItems().isEmpty());
    }
}

bool TFormRemoteConnection::PickTables(bool Multiple, QStringList& FileNames, bool& ReadOnly)
{
    FileNames.clear();
    // The dialog outlives this call, so the selection mode and the visibility of ComboBoxOpenAs
    // are put back after the run, cancelled or not.
    const QAbstractItemView::SelectionMode mode = ListViewTables->selectionMode();
    ListViewTables->setSelectionMode(Multiple ? QAbstractItemView::ExtendedSelection
                                              : QAbstractItemView::SingleSelection);
    // Changing the mode does not shrink an existing selection. Two tables left selected from an
    // earlier run would otherwise both be returned to a caller that wants one.
    if (!Multiple && ListViewTables->selectedItems().size() > 1)
        ListViewTables->clearSelection();
    // The caller gets just file names and the read-only flag, so the choice of map would have no
    // effect here.
    ComboBoxOpenAs->setVisible(false);
    CheckBoxReadOnly->setChecked(ReadOnly);
    UpdateButtons();
    // A current connection is required as well as mrYes, since the file names are built from it
    // below.
    const bool ok = engine::RunDialog(*this) == mrYes && CurrentConnection;
    ComboBoxOpenAs->setVisible(true);
    ListViewTables->setSelectionMode(mode);
    if (!ok)
        return false;
    // One name per selected table. After a cancel FileNames is empty and ReadOnly keeps the
    // caller's value; they are filled only past the check above.
    for (const QString& table : TableNames(true)) {
        QString name;
        RemoteConnectionToFileName(*CurrentConnection, table, false, name);
        FileNames << name;
    }
    ReadOnly = CheckBoxReadOnly->isChecked();
    return !FileNames.isEmpty();
}

bool TFormRemoteConnection::AskPassword(TRemoteConnection& Connection)
{
    TFormConnectionLogin& login = *FormLogin;
    login.Prepare(Connection.Kind, &saved_);
    {
        // With signals on, setting the server would run serverChanged and wipe the other fields.
        // Since userChanged is silent too, no stored password is filled in, and the field is
        // emptied by hand.
        const QSignalBlocker s(login.EServer), u(login.EUser);
        login.EServer->setEditText(Connection.Server);
        login.EUser->setEditText(Connection.User);
    }
    login.EPassword->clear();
    login.EDatabase->setEditText(Connection.Database);
    login.CheckBoxKeep->setChecked(Connection.KeepPassword);
    // Everything but the password is locked: the question is about this one connection, and only
    // its password is taken back.
    for (QWidget* w : {static_cast<QWidget*>(login.EServer), static_cast<QWidget*>(login.EUser),
                       static_cast<QWidget*>(login.EDatabase), static_cast<QWidget*>(login.CheckBoxKeep)})
        w->setEnabled(false);
    const bool ok = engine::RunDialog(login) == mrYes;
    // Has to happen on cancel too, because connectAndList uses the same logon form with all fields
    // open.
    for (QWidget* w : {static_cast<QWidget*>(login.EServer), static_cast<QWidget*>(login.EUser),
                       static_cast<QWidget*>(login.EDatabase), static_cast<QWidget*>(login.CheckBoxKeep)})
        w->setEnabled(true);
    if (!ok)
        return false;
    Connection.Password = login.EPassword->text();
    return true;
}

bool TFormRemoteConnection::connectAndList(const std::shared_ptr<TRemoteConnection>& Connection, bool Reload)
{
    // Works on the shared object itself, not on a copy: when Connection comes from saved_, the
    // values entered below are in that list at once.
    TRemoteConnection& c = *Connection;
    if (!Reload) {
        // A saved connection may carry an unknown kind. The question repeats until the kind is
        // known or the user cancels, because the logon form and the messages depend on it.
        while (!IsKnownRemoteKind(c.Kind)) {
            ShowError(QString(), QStringLiteral("Неизвестен тип соединения: \"%1\".").arg(c.Kind));
            FormSelect->ESelect->setCurrentIndex(-1);
            if (engine::RunDialog(*FormSelect) != mrOk)
                return false;
            c.Kind = FormSelect->SelectedKind();
        }
        TFormConnectionLogin& login = *FormLogin;
        login.Prepare(c.Kind, &saved_);
        {
            // Filling the list would otherwise run serverChanged for each new text and throw away
            // the user and password.
            const QSignalBlocker s(login.EServer), u(login.EUser);
            login.EServer->clear();
            // Servers of the same kind, each once: srv1, srv1 and srv2 give two entries. The
            // connection's own server is then set as text, whether it is in the list or not.
            for (const auto& other : saved_)
                if (other->Kind == c.Kind && login.EServer->findText(other->Server, Qt::MatchExactly) < 0)
                    login.EServer->addItem(other->Server);
            login.EServer->setEditText(c.Server);
        }
        login.EUser->clear();
        {
            const QSignalBlocker u(login.EUser);
            for (const auto& other : saved_)
                if (other->Kind == c.Kind && other->Server == c.Server &&
                    login.EUser->findText(other->User, Qt::MatchExactly) < 0)
                    login.EUser->addItem(other->User);
            login.EUser->setEditText(c.User);
        }
        QString password;
        // A password already held in the connection wins over the stored one. When it is not to be
        // kept the field starts empty, and the user enters it again.
        if (c.KeepPassword)
            password = c.Password.isEmpty() ? remotepasswords::Find(c).value_or(QString()) : c.Password;
        // Must follow EUser->clear() above, which can run userChanged and empty this field.
        login.EPassword->setText(password);
        login.CheckBoxKeep->setChecked(c.KeepPassword);
        login.EDatabase->setEditText(c.Database);
        if (engine::RunDialog(login) != mrYes)
            return false;
        // The fields are taken over only after Ok, so cancelling the logon leaves server, user and
        // password as they were.
        c.Server = login.EServer->currentText();
        c.User = login.EUser->currentText();
        c.Password = login.EPassword->text();
        c.KeepPassword = login.CheckBoxKeep->isChecked();
        // The hidden field may still hold a catalogue from an earlier run for another kind; it
        // must not reach an Oracle connection.
        c.Database = c.Kind == QLatin1String("ORACLE") ? QString() : login.EDatabase->currentText();
    } else if (c.Password.isEmpty()) {
        // On a reload no dialog is shown, so an empty password is filled from the store; if
        // nothing is found there, the logon is tried without one.
        c.Password = remotepasswords::Find(c).value_or(QString());
    }

    bool listed = false;
    {
        const platform::WaitCursor busy;
        // Emptied before the attempt, so that tables of the previous server cannot be opened after
        // a failed logon.
        ListViewTables->clear();
        CurrentConnection = nullptr;
        try {
            const TRemoteSourceText logon = RemoteLogonSource(c);
            const QStringList tables =
                engine::RemoteTable::MapCatalogueTables(logon.Toolkit, logon.ConnectString);
            for (const QString& table : tables)
                ListViewTables->addItem(table);
            // An empty catalogue counts as success too: the caller moves on and shows an empty
            // list.
            listed = true;
        } catch (const engine::RemoteLogonError& e) {
            ShowOperationError(QStringLiteral("Подключение к ") + RemoteKindName(c.Kind), e.Reason());
        } catch (const engine::MapEngineError& e) {
            // The logon itself has its own handler above; an engine error that gets here is
            // reported as a problem with reading the table catalogue.
            ShowOperationError(QStringLiteral("Получение данных о таблицах"),
                               QStringLiteral("MAPINFO_MAPCATALOG не существует.\rПодробнее: ") + e.text());
        }
    }
    // Passwords are stored only after the tables were listed, so a mistyped one does not replace a
    // password that worked.
    if (listed) {
        CurrentConnection = Connection;
        // The password that worked: in the keyring when the user keeps it, else for this run.
        if (c.KeepPassword) {
            remotepasswords::Keep(c);
        } else {
            remotepasswords::Forget(c);
            remotepasswords::Remember(c);
        }
    }
    UpdateButtons();
    return listed;
}

void TFormRemoteConnection::BNextClick()
{
    if (PageControl->currentIndex() == 1) {
        if (ListViewTables->selectedItems().isEmpty())
            return;
        const QString path = RemoteIniPath();
        // A failed write is reported but does not stop the opening: the chosen tables are still
        // returned with mrYes.
        if (!WriteRemoteIni(path, Connections()))
            ShowOperationError(QStringLiteral("Сохранить соединения"),
                               QStringLiteral("Ошибка открытия файла для записи \"%1\".").arg(path));
        done(mrYes);
        return;
    }
    const std::shared_ptr<TRemoteConnection> c = selectedConnection();
    if (!c)
        return;
    // Done before the logon is shown, so even a cancelled logon leaves no tables of the previous
    // connection behind.
    ListViewTables->clear();
    if (!connectAndList(c, false))
        return;
    for (int row = 0; row < int(saved_.size()); ++row)
        if (saved_[size_t(row)] == c) {
            QTreeWidgetItem* item = ListViewConnections->topLevelItem(row);
            item->setText(0, c->Server);
            item->setText(1, c->User);
        }
    showPage(1);
}

void TFormRemoteConnection::BPrevClick()
{
    // Changes just the page. The table list stays filled until the next attempt to connect.
    showPage(0);
}

void TFormRemoteConnection::BConnNewClick()
{
    auto c = std::make_shared<TRemoteConnection>();
    // The box to save the password starts ticked for a new connection; the logon form writes the
    // user's choice back.
    c->KeepPassword = true;
    FormSelect->ESelect->setCurrentIndex(-1);
    if (engine::RunDialog(*FormSelect) != mrOk)
        return;
    c->Kind = FormSelect->SelectedKind();
    if (!connectAndList(c, false))
        return;
    // Added only after a successful listing, so a cancelled or failed attempt leaves no entry.
    // addItem appends, which is why the last row is the new one; selecting it lets the user go
    // back and find it chosen.
    addItem(c);
    ListViewConnections->clearSelection();
    ListViewConnections->topLevelItem(ListViewConnections->topLevelItemCount() - 1)->setSelected(true);
    showPage(1);
}

void TFormRemoteConnection::BConnDelClick()
{
    const std::shared_ptr<TRemoteConnection> c = selectedConnection();
    if (!c || AskConfirmation(QStringLiteral("Удалить соединение?"), mbOK | mbCancel) != mrOk)
        return;
    for (int row = 0; row < int(saved_.size()); ++row)
        if (saved_[size_t(row)] == c) {
            // takeTopLevelItem hands over ownership, hence the delete. The same row must leave
            // saved_ as well, or each later row would point to its neighbour's connection.
            delete ListViewConnections->takeTopLevelItem(row);
            // Just the list in memory changes here; the settings file is written when tables are
            // opened in BNextClick.
            saved_.erase(saved_.begin() + row);
            break;
        }
    // Removing the row can signal a selection change while saved_ still has one entry more, so the
    // buttons are worked out again once both lists agree.
    UpdateButtons();
}

void TFormRemoteConnection::BReloadClick()
{
    if (CurrentConnection)
        connectAndList(CurrentConnection, true);
}
