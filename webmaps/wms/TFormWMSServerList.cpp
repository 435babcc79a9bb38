/*
 * Edits the list of WMS servers in a tree widget and merges the result into the server list's XML
 * file when saved. The rows themselves are the working copy: hidden columns hold the numbers and a
 * change mark, and an item role holds the default flag. Adding and editing run the shared
 * FormWMSServerInfo dialog and pass its values to SetListItem, while deleting just drops the row.
 * The file stays untouched until BOkClick calls SaveServerList, which reloads it, removes servers
 * no longer listed, rewrites marked rows and appends new ones. Number defaults come from the
 * engine throughout, so that display, comparison and saving agree.
 */
#include "webmaps/wms/TFormWMSServerList.h"

#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"
#include "engine/view/EngineDialog.h"
#include "webmaps/wms/TFormOpenWMS.h"
#include "webmaps/wms/TFormWMSServerInfo.h"
#include "webmaps/wms/TWMSEngine.h"
#include "webmaps/wms/WmsXml.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Item data slot on the description column that holds the default flag; the icon beside it is just
// its display.
constexpr int DefaultRole = Qt::UserRole;

// The integer of a text, or Default when it is none.
int numberOr(const QString& Text, int Default)
{
    // Surrounding blanks are ignored: " 30 " gives 30, while "", "3.5" or a number too large for
    // int gives Default. Zero and negative integers pass unchanged.
    bool ok = false;
    const int value = Text.trimmed().toInt(&ok);
    return ok ? value : Default;
}

// The fallback engine is built once, on the first call, and lives until the program ends, so the
// returned reference stays valid in either case as long as WmsEngine is not replaced.
const TWMSEngine& engineOrDefaults()
{
    static const TWMSEngine defaults{TWMSEngine::Unstarted{}};
    return WmsEngine ? *WmsEngine : defaults;
}

// Adds <Name>Text</Name> under Parent. QDomElement is a handle to a shared node, so the appended
// child becomes part of the caller's document.
void appendText(QDomDocument& Doc, QDomElement& Parent, const QString& Name, const QString& Text)
{
    QDomElement e = Doc.createElement(Name);
    e.appendChild(Doc.createTextNode(Text));
    Parent.appendChild(e);
}

// The numbers of a row as they are written: defaults for texts that are not integers.
struct RowNumbers {
    // numbersOf fills these by position, so its initializer list must keep this order.
    int Connect, Send, Receive, Width, Height;
};

RowNumbers numbersOf(const QTreeWidgetItem* Row)
{
    const TWMSEngine& e = engineOrDefaults();
    using C = TFormWMSServerList::Column;
    // A text that is no integer falls back to the default of its own column, not to a common
    // value.
    return {numberOr(Row->text(C::ColConnect), e.FDefConnect), numberOr(Row->text(C::ColSend), e.FDefSend),
            numberOr(Row->text(C::ColReceive), e.FDefReceive),
            numberOr(Row->text(C::ColWidth), e.FDefMaxWidth),
            numberOr(Row->text(C::ColHeight), e.FDefMaxHeight)};
}

// Timeouts, PixelLimits (when they differ from the defaults) and Default appended to Server.
void appendValues(QDomDocument& Doc, QDomElement& Server, const QTreeWidgetItem* Row)
{
    // A group is written whole or not at all: if Send alone differs, Connect and Receive are
    // written too. A group equal to the defaults leaves no element, so such a server has no
    // numbers of its own in the file.
    const TWMSEngine& e = engineOrDefaults();
    const RowNumbers n = numbersOf(Row);
    if (n.Connect != e.FDefConnect || n.Send != e.FDefSend || n.Receive != e.FDefReceive) {
        QDomElement t = Doc.createElement(QStringLiteral("Timeouts"));
        appendText(Doc, t, QStringLiteral("Connect"), QString::number(n.Connect));
        appendText(Doc, t, QStringLiteral("Send"), QString::number(n.Send));
        appendText(Doc, t, QStringLiteral("Receive"), QString::number(n.Receive));
        Server.appendChild(t);
    }
    if (n.Width != e.FDefMaxWidth || n.Height != e.FDefMaxHeight) {
        QDomElement p = Doc.createElement(QStringLiteral("PixelLimits"));
        appendText(Doc, p, QStringLiteral("Width"), QString::number(n.Width));
        appendText(Doc, p, QStringLiteral("Height"), QString::number(n.Height));
        Server.appendChild(p);
    }
    // An empty element: its presence is the flag.
    if (TFormWMSServerList::IsDefaultRow(Row))
        Server.appendChild(Doc.createElement(QStringLiteral("Default")));
}

// Gives an empty string when there is no HTTP child, so such an element matches no row with a URL.
QString httpOf(const QDomElement& Server)
{
    const QDomElement http = ChildElement(Server, QStringLiteral("HTTP"));
    return http.isNull() ? QString() : http.text();
}

} // namespace

std::unique_ptr<TFormWMSServerList> FormWMSServerList;

TFormWMSServerList::TFormWMSServerList(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormWMSServerList"));
    setWindowTitle(QStringLiteral("Список серверов WMS"));
    ListServers = new QTreeWidget(this);
    ListServers->setObjectName(QStringLiteral("ListServers"));
    ListServers->setRootIsDecorated(false);
    ListServers->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListServers->setSelectionMode(QAbstractItemView::SingleSelection);
    ListServers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListServers->setColumnCount(8);
    ListServers->setHeaderLabels({QStringLiteral("Описание"), QStringLiteral("URL сервера"),
                                  QStringLiteral("Connect"), QStringLiteral("Send"),
                                  QStringLiteral("Receive"), QStringLiteral("Width"),
                                  QStringLiteral("Height"), QString()});
    ListServers->setColumnWidth(ColDescription, 200);
    ListServers->setColumnWidth(ColUrl, 272);
    // The numbers and the change mark travel with the row as hidden texts, which keeps them
    // attached to it through sorting.
    for (int c = ColConnect; c <= ColChanged; ++c)
        ListServers->setColumnHidden(c, true);
    ListServers->header()->setSectionsClickable(true);
    ListServers->header()->setStretchLastSection(false);
    ListServers->setIconSize(QSize(16, 16));

    BAdd = pushButton(this, "BAdd", "Добавить");
    BEdit = pushButton(this, "BEdit", "Правка");
    BDelete = pushButton(this, "BDelete", "Удалить");
    // The save button is not made the default button.
    okCancelButtons(this, QStringLiteral("Сохранить"), BOk, BCancel, {.OkDefault = false});
    auto* side = new QVBoxLayout;
    for (QPushButton* b : {BAdd, BEdit, BDelete})
        side->addWidget(b);
    side->addStretch();
    side->addWidget(BOk);
    side->addWidget(BCancel);
    auto* box = new QHBoxLayout(this);
    box->addWidget(ListServers, 1);
    box->addLayout(side);
    resize(620, 320);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    Timer1->start();

    connect(Timer1, &QTimer::timeout, this, &TFormWMSServerList::Timer1Timer);
    connect(ListServers->header(), &QHeaderView::sectionClicked, this,
            &TFormWMSServerList::ListServersColumnClick);
    // The lambda drops the item and column the signal passes; the handler works on the current
    // row, which lets the edit button share it.
    connect(ListServers, &QTreeWidget::itemDoubleClicked, this, [this] { ListServersDblClick(); });
    connect(ListServers, &QTreeWidget::currentItemChanged, this, &TFormWMSServerList::UpdateButtons);
    connect(BAdd, &QPushButton::clicked, this, &TFormWMSServerList::BAddClick);
    connect(BEdit, &QPushButton::clicked, this, &TFormWMSServerList::ListServersDblClick);
    connect(BDelete, &QPushButton::clicked, this, &TFormWMSServerList::BDeleteClick);
    connect(BOk, &QPushButton::clicked, this, &TFormWMSServerList::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormWMSServerList::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Resets the order at every showing. With -1 the comparison in ListServersColumnClick puts
    // greater texts first, so the first click sorts from Z to A and the second from A to Z.
    FSortDirection = -1;
    UpdateButtons();
    activateWindow();
}

bool TFormWMSServerList::IsDefaultRow(const QTreeWidgetItem* Row)
{
    return Row->data(ColDescription, DefaultRole).toBool();
}

// Sets flag and icon together. Use this rather than setting either alone, since IsDefaultRow reads
// the flag and the user sees the icon.
void TFormWMSServerList::SetDefaultMark(QTreeWidgetItem* Row, bool Default)
{
    Row->setData(ColDescription, DefaultRole, Default);
    Row->setIcon(ColDescription,
                 Default ? QApplication::style()->standardIcon(QStyle::SP_DialogApplyButton) : QIcon());
}

// Without an engine or with no servers it returns early with editing and deleting off. Otherwise
// the engine fills the rows, given the server name now shown in the layer dialog's combo box, or
// an empty string without that dialog.
void TFormWMSServerList::PrepareList()
{
    BEdit->setEnabled(false);
    BDelete->setEnabled(false);
    if (!WmsEngine || WmsEngine->FServers.isEmpty())
        return;
    BEdit->setEnabled(true);
    BDelete->setEnabled(true);
    WmsEngine->FillServerListView(ListServers,
                                  FormOpenWMS ? FormOpenWMS->ComboBoxServers->currentText() : QString());
}

// Goes by the number of rows, not by the selection, so the edit and delete handlers still have to
// check for a current row.
void TFormWMSServerList::UpdateButtons()
{
    const bool rows = ListServers->topLevelItemCount() > 0;
    for (QPushButton* b : {BOk, BEdit, BDelete})
        b->setEnabled(rows);
}

void TFormWMSServerList::Timer1Timer()
{
    // QTimer repeats by default; stopping it here makes each start give a single refresh, 100 ms
    // later.
    Timer1->stop();
    UpdateButtons();
}

// Index equal to the row count appends a row, a smaller one updates that row, and anything out of
// range is ignored. With three rows, 3 appends and 2 rewrites the last.
void TFormWMSServerList::SetListItem(int Index, const QString& Url, bool PixelOverride, bool TimeoutOverride,
                                     const QString& Description)
{
    QTreeWidgetItem* row = nullptr;
    if (Index == ListServers->topLevelItemCount()) {
        row = new QTreeWidgetItem(ListServers);
        row->setText(ColDescription, Description);
        row->setText(ColUrl, Url);
    } else {
        row = ListServers->topLevelItem(Index);
        if (!row)
            return;
        row->setText(ColDescription, Description);
        row->setText(ColUrl, Url);
        // Tells SaveServerList to rewrite this server's stored element; without the mark an
        // element found by URL is left as it is.
        row->setText(ColChanged, QStringLiteral("+"));
    }
    const TWMSEngine& e = engineOrDefaults();
    // An override takes the edit's text from the info dialog as typed, even if it is no number;
    // numbersOf sorts that out later. Without an override, or without the dialog, the engine's
    // default is written, so unticking a box resets earlier numbers.
    const TFormWMSServerInfo* info = FormWMSServerInfo.get();
    row->setText(ColConnect,
                 TimeoutOverride && info ? info->EDelayCon->text() : QString::number(e.FDefConnect));
    row->setText(ColSend, TimeoutOverride && info ? info->EDelaySend->text() : QString::number(e.FDefSend));
    row->setText(ColReceive,
                 TimeoutOverride && info ? info->EDelayRec->text() : QString::number(e.FDefReceive));
    row->setText(ColWidth, PixelOverride && info ? info->EMaxW->text() : QString::number(e.FDefMaxWidth));
    row->setText(ColHeight, PixelOverride && info ? info->EMaxH->text() : QString::number(e.FDefMaxHeight));
}

void TFormWMSServerList::ListServersColumnClick(int Column)
{
    if (Column == ColDescription || Column == ColUrl) {
        QList<QTreeWidgetItem*> rows;
        // Takes the rows out of the widget, which hands their ownership to this list until
        // addTopLevelItems gives it back; leaving in between would leak them.
        while (ListServers->topLevelItemCount() > 0)
            rows << ListServers->takeTopLevelItem(0);
        const int direction = FSortDirection;
        std::stable_sort(rows.begin(), rows.end(),
                         [Column, direction](QTreeWidgetItem* A, QTreeWidgetItem* B) {
                             // Compares without regard to case. The c != 0 test is needed for a
                             // valid ordering: with direction 1, equal texts would otherwise each
                             // count as before the other. Being stable, the sort keeps equal rows
                             // in their previous order.
                             const int c = A->text(Column).toUpper().compare(B->text(Column).toUpper());
                             return c != 0 && (c > 0 ? direction : -direction) < 0;
                         });
        ListServers->addTopLevelItems(rows);
    }
    // One direction serves both columns, so a click on the URL after one on the description sorts
    // the opposite way.
    FSortDirection = -FSortDirection;
}

void TFormWMSServerList::BAddClick()
{
    if (!FormWMSServerInfo)
        return;
    TFormWMSServerInfo& info = *FormWMSServerInfo;
    info.ResetForm();
    if (engine::RunDialog(info) != QDialog::Accepted)
        return;
    const QString url = info.EUrl->text();
    // The duplicate check comes after the dialog is accepted and ignores case. On a match the
    // entered values are dropped and the existing row is selected instead.
    for (int i = 0; i < ListServers->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = ListServers->topLevelItem(i);
        if (row->text(ColUrl).compare(url, Qt::CaseInsensitive) == 0) {
            ShowWarning(QStringLiteral("Сервер уже есть в списке"));
            ListServers->setCurrentItem(row);
            return;
        }
    }
    // Passing the row count as the index selects the appending branch of SetListItem.
    SetListItem(ListServers->topLevelItemCount(), url, info.CheckBox2->isChecked(),
                info.CheckBox1->isChecked(), info.EName->text());
    UpdateButtons();
}

void TFormWMSServerList::ListServersDblClick()
{
    QTreeWidgetItem* row = ListServers->currentItem();
    if (!row || !FormWMSServerInfo)
        return;
    const int index = ListServers->indexOfTopLevelItem(row);
    TFormWMSServerInfo& info = *FormWMSServerInfo;
    // Must come before the fields are filled: it clears the texts, unticks both boxes and restores
    // the default numbers left over from the last use of the shared dialog.
    info.ResetForm();
    info.EUrl->setText(row->text(ColUrl));
    info.EName->setText(row->text(ColDescription));
    const TWMSEngine& e = engineOrDefaults();
    const RowNumbers n = numbersOf(row);
    // The ticks are not stored but derived from the numbers. A box ticked with its defaults left
    // unchanged therefore comes up unticked the next time.
    if (n.Connect != e.FDefConnect || n.Send != e.FDefSend || n.Receive != e.FDefReceive) {
        info.CheckBox1->setChecked(true);
        // setChecked emits no clicked signal, so the handler is called directly to switch the
        // edits on.
        info.CheckBox1Click();
        info.EDelayCon->setText(QString::number(n.Connect));
        info.EDelaySend->setText(QString::number(n.Send));
        info.EDelayRec->setText(QString::number(n.Receive));
    }
    if (n.Width != e.FDefMaxWidth || n.Height != e.FDefMaxHeight) {
        info.CheckBox2->setChecked(true);
        info.CheckBox2Click();
        info.EMaxW->setText(QString::number(n.Width));
        info.EMaxH->setText(QString::number(n.Height));
    }
    if (engine::RunDialog(info) != QDialog::Accepted)
        return;
    SetListItem(index, info.EUrl->text(), info.CheckBox2->isChecked(), info.CheckBox1->isChecked(),
                info.EName->text());
}

void TFormWMSServerList::BDeleteClick()
{
    QTreeWidgetItem* row = ListServers->currentItem();
    if (ListServers->topLevelItemCount() == 0 || !row)
        return;
    const int index = ListServers->indexOfTopLevelItem(row);
    // takeTopLevelItem gives up ownership of the row, so it has to be deleted here.
    delete ListServers->takeTopLevelItem(index);
    const int left = ListServers->topLevelItemCount();
    // Selects the row that moved into the gap, or the new last one: deleting index 2 of three rows
    // leaves two, and min(2, 1) selects index 1.
    if (left > 0)
        ListServers->setCurrentItem(ListServers->topLevelItem(std::min(index, left - 1)));
    Timer1->start();
}

// Works on a freshly loaded document rather than building a new one, so that content of listed
// servers this dialog does not know is kept. Returns false with the reason in LastMessage if
// loading or saving fails.
bool TFormWMSServerList::SaveServerList()
{
    LastMessage.clear();
    const QString file = WmsEngine ? WmsEngine->FServerListFile : QString();
    QDomDocument doc;
    QString error;
    if (!LoadXmlFile(file, doc, error)) {
        LastMessage = error;
        return false;
    }
    QDomElement root = doc.documentElement();
    QStringList urls;
    for (int i = 0; i < ListServers->topLevelItemCount(); ++i)
        urls << ListServers->topLevelItem(i)->text(ColUrl);
    // Ignores case like the lookup further down. The two must agree, or an element kept here would
    // not be found there and its row would get a second one.
    const auto listed = [&urls](const QString& Url) {
        for (const QString& u : urls)
            if (u.compare(Url, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // Every child that names no row's server goes, deleted servers with their saved choices.
    QList<QDomElement> children;
    // Gathered first because a removed node loses its link to the next sibling, which would end
    // the walk early.
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        children << e;
    for (QDomElement& e : children) {
        const QDomElement http = ChildElement(e, QStringLiteral("HTTP"));
        if (http.isNull() || !listed(http.text()))
            root.removeChild(e);
    }
    // Existing elements keep their place and new ones go to the end, so sorting the rows does not
    // reorder the file. A row whose URL was edited no longer matches its old element, which was
    // removed above, and gets a new one.
    for (int i = 0; i < ListServers->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = ListServers->topLevelItem(i);
        const QString url = row->text(ColUrl);
        const bool changed = row->text(ColChanged) == QLatin1String("+");
        bool found = false;
        for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            if (httpOf(e).compare(url, Qt::CaseInsensitive) != 0)
                continue;
            found = true;
            // Goes on instead of stopping, so if several elements share the URL, a changed row
            // updates them all.
            if (!changed)
                continue;
            QDomElement description = ChildElement(e, QStringLiteral("Description"));
            if (description.isNull()) {
                description = doc.createElement(QStringLiteral("Description"));
                e.appendChild(description);
            }
            // Empties the element before the new text goes in; otherwise the old description would
            // stay in front of it.
            while (description.hasChildNodes())
                description.removeChild(description.firstChild());
            description.appendChild(doc.createTextNode(row->text(ColDescription)));
            // Old values go first because appendValues just appends: leftovers would be doubled,
            // or would survive a return to the defaults.
            for (const char* name : {"Timeouts", "PixelLimits", "Default"})
                for (QDomElement old : ChildElements(e, QString::fromLatin1(name)))
                    e.removeChild(old);
            appendValues(doc, e, row);
        }
        if (found)
            continue;
        QDomElement server = doc.createElement(QStringLiteral("Server"));
        appendText(doc, server, QStringLiteral("HTTP"), url);
        appendText(doc, server, QStringLiteral("Description"), row->text(ColDescription));
        appendValues(doc, server, row);
        root.appendChild(server);
    }
    if (!SaveXmlFile(file, doc, error)) {
        LastMessage = error;
        return false;
    }
    return true;
}

// Closes the dialog after a successful save; on failure it stays open with the rows intact, so the
// user can try again or cancel.
void TFormWMSServerList::BOkClick()
{
    if (SaveServerList()) {
        accept();
        return;
    }
    ShowError(QStringLiteral("Ошибка"), QStringLiteral("Ошибка сохранения изменений.\r") + LastMessage);
}
