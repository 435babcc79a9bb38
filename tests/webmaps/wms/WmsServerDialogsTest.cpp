// "Список серверов WMS" and "Информация о WMS-сервере" on a list file of three servers: what
// "Сохранить" writes (removed elements, kept children and order, new elements, time-outs and pixel
// limits), the checks and the button states of the list, and the server's name and description
// fetched from a stand-in server.
#include "webmaps/wms/TFormOpenWMS.h"
#include "webmaps/wms/TFormWMSServerDescr.h"
#include "webmaps/wms/TFormWMSServerInfo.h"
#include "webmaps/wms/TFormWMSServerList.h"
#include "webmaps/wms/TWMSEngine.h"
#include "webmaps/wms/WmsXml.h"

#include "WmsTestSupport.h"
#include "common/DialogScripts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDomDocument>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

using testsupport::StandInHttpServer;
using wmstest::Server;
using wmstest::ServerList;

namespace {

// The servers of a list file, one line each: the element's name and its children's names and
// texts ("Server HTTP=... Description=... Default= DefaultValues=...").
QStringList Elements(const QString& File)
{
    QDomDocument doc;
    QString error;
    // A fatal assertion cannot be used in a function that returns a value. After a failed load the
    // document has no elements, and the result is an empty list.
    EXPECT_TRUE(LoadXmlFile(File, doc, error)) << error.toStdString();
    QStringList lines;
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        QString line = e.tagName();
        for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
            // A child with elements of its own is written as name:text pairs, each followed by a
            // comma; any other child gives its plain text. So DefaultValues around Layers with the
            // text x becomes "DefaultValues=Layers:x,", and an empty Default becomes "Default=".
            QString text = c.firstChildElement().isNull() ? c.text() : QString();
            for (QDomElement g = c.firstChildElement(); !g.isNull(); g = g.nextSiblingElement())
                text += g.tagName() + ":" + g.text() + ",";
            line += " " + c.tagName() + "=" + text;
        }
        lines << line;
    }
    return lines;
}

// Reads the rows in their current order, so the result shows sorting as well as content.
QStringList Column(const QTreeWidget* List, int C)
{
    QStringList rows;
    for (int i = 0; i < List->topLevelItemCount(); ++i)
        rows << List->topLevelItem(i)->text(C);
    return rows;
}

} // namespace

class WmsServerDialogs : public wmstest::WmsRun {
protected:
    void SetUp() override
    {
        wmstest::WmsRun::SetUp();
        // Of the three listed addresses only Beta's has a document behind it. Alpha and Gamma
        // serve as list entries.
        Site.Serve("/wms", wmstest::Capabilities130(Site.Url("/getmap")), "text/xml");
        A = Site.Url("/a");
        B = Site.Url("/wms");
        C = Site.Url("/c");
        // Each server stands for one kind of entry: Alpha has no extra children, Beta has children
        // that the dialogs do not edit and the default mark, and Gamma has its own time-outs.
        WriteList(ServerList(
            Server("Альфа", A) +
            Server("Бета", B, "<DefaultValues><Layers>x</Layers></DefaultValues><Default/>") +
            Server("Гамма", C,
                   "<Timeouts><Connect>10</Connect><Send>60</Send><Receive>300</Receive></Timeouts>")));
        Engine();
        DeleteWmsDialogs();
        CreateWmsDialogs();
        L = FormWMSServerList.get();
        I = FormWMSServerInfo.get();
        ASSERT_NE(L, nullptr);
        ASSERT_NE(I, nullptr);
        // The list is filled by hand, because many checks work on it without running the dialog.
        L->ListServers->clear();
        L->PrepareList();
    }
    void TearDown() override
    {
        DeleteWmsDialogs();
        wmstest::WmsRun::TearDown();
    }
    // Row is the position at this moment: deleting or sorting changes which server it means.
    void Select(int Row) { L->ListServers->setCurrentItem(L->ListServers->topLevelItem(Row)); }
    // "Правка" on Row with Script working the parameters dialog.
    void Edit(int Row, testsupport::DialogScripts::Script Script)
    {
        Select(Row);
        // The script has to be queued first, since the click returns only when the parameters
        // dialog has closed.
        Dialogs.Then(std::move(Script));
        L->BEdit->click();
    }
    void Save()
    {
        // OK is clicked from inside the running dialog, so it ends as it would for a user and the
        // result can be checked.
        Dialogs.Then([this](QDialog&) { L->BOk->click(); });
        EXPECT_EQ(engine::RunDialog(*L), int(QDialog::Accepted));
    }

    StandInHttpServer Site;
    QString A, B, C;
    testsupport::DialogScripts Dialogs;
    TFormWMSServerList* L = nullptr;
    TFormWMSServerInfo* I = nullptr;
};

TEST_F(WmsServerDialogs, TheListShowsTheEnginesServersWithTheirNumbersAndTheDefaultMark)
{
    QTreeWidget* list = L->ListServers;
    EXPECT_EQ(L->windowTitle(), "Список серверов WMS");
    EXPECT_EQ(list->headerItem()->text(0), "Описание");
    EXPECT_EQ(list->headerItem()->text(1), "URL сервера");
    EXPECT_EQ(list->columnWidth(0), 200);
    EXPECT_EQ(list->columnWidth(1), 272);
    for (int c = 2; c < 8; ++c)
        EXPECT_TRUE(list->isColumnHidden(c)) << c;
    EXPECT_EQ(Column(list, 0), (QStringList{"Альфа", "Бета", "Гамма"}));
    // Column 2 is the connect time-out: Gamma's own 10, and the default 60 for the two servers
    // without a Timeouts element.
    EXPECT_EQ(Column(list, 2), (QStringList{"60", "60", "10"}));
    EXPECT_EQ(Column(list, 7), (QStringList{"", "", ""}));
    // The default server is marked by an icon in the first column, which comes from the Default
    // element in Beta's entry.
    EXPECT_TRUE(TFormWMSServerList::IsDefaultRow(list->topLevelItem(1)));
    EXPECT_FALSE(list->topLevelItem(1)->icon(0).isNull());
    EXPECT_TRUE(list->topLevelItem(0)->icon(0).isNull());
}

TEST_F(WmsServerDialogs, SavingWritesTheRowsAndKeepsWhatUntouchedServersHold)
{
    // Beta's name changed only; Gamma deleted; Alpha's URL edited; a new server added.
    Edit(1, [this](QDialog&) {
        EXPECT_FALSE(I->CheckBox1->isChecked());
        EXPECT_FALSE(I->EDelayCon->isEnabled());
        I->EName->setText("Бета-2");
        I->BOk->click();
    });
    Select(2);
    L->BDelete->click();
    Edit(0, [this](QDialog&) {
        I->EUrl->setText(Site.Url("/a2"));
        I->BOk->click();
    });
    Dialogs.Then([this](QDialog&) {
        // A new server starts with OK disabled. It can be pressed once the address and the name
        // are filled in.
        EXPECT_FALSE(I->BOk->isEnabled());
        I->EUrl->setText(Site.Url("/d"));
        I->EName->setText("Дельта");
        I->CheckBox2->click();
        EXPECT_TRUE(I->EMaxW->isEnabled());
        // Only the width is typed. The height of 2048 in the saved file is the value its box
        // already held.
        I->EMaxW->setText("1024");
        I->BOk->click();
    });
    L->BAdd->click();
    Save();
    // Servers are matched by address. Beta kept hers, so her element stays with its other children
    // and just the name changes. Alpha's old address is gone from the list, so that element is
    // removed and /a2 is added as a new one, after Beta and before /d.
    EXPECT_EQ(Elements(ListFile()),
              (QStringList{"Server HTTP=" + B + " Description=Бета-2 DefaultValues=Layers:x, Default=",
                           "Server HTTP=" + Site.Url("/a2") + " Description=Альфа",
                           "Server HTTP=" + Site.Url("/d") +
                               " Description=Дельта PixelLimits=Width:1024,Height:2048,"}));
}

TEST_F(WmsServerDialogs, TimeOutsThatAreNoNumbersBecomeTheDefaultsAndUntickingDropsThem)
{
    // Gamma's box ticked with its values; unticked, its Timeouts go.
    Edit(2, [this](QDialog&) {
        EXPECT_TRUE(I->CheckBox1->isChecked());
        EXPECT_TRUE(I->EDelayCon->isEnabled());
        EXPECT_EQ(I->EDelayCon->text(), "10");
        // Clicking the ticked box unticks it, which locks the fields and makes saving drop Gamma's
        // Timeouts.
        I->CheckBox1->click();
        EXPECT_FALSE(I->EDelayCon->isEnabled());
        I->BOk->click();
    });
    // Alpha's receive time-out typed "abc": shown as 300 on the next edit and written as 300.
    Edit(0, [this](QDialog&) {
        I->CheckBox1->click();
        I->EDelayRec->setText("abc");
        I->BOk->click();
    });
    // The row keeps the text as typed. It is replaced by the default where it is read as a number,
    // not here.
    EXPECT_EQ(L->ListServers->topLevelItem(0)->text(4), "abc");
    Edit(0, [this](QDialog&) {
        // With "abc" read as 300, Alpha's time-outs are the defaults again, so the box comes up
        // unticked.
        EXPECT_FALSE(I->CheckBox1->isChecked());
        EXPECT_EQ(I->EDelayRec->text(), "300");
        // Cancelling leaves "abc" in the row, so saving has to cope with the text itself. The
        // expected file has no Timeouts for Alpha.
        I->BCancel->click();
    });
    Save();
    EXPECT_EQ(Elements(ListFile()),
              (QStringList{"Server HTTP=" + A + " Description=Альфа",
                           "Server HTTP=" + B + " Description=Бета DefaultValues=Layers:x, Default=",
                           "Server HTTP=" + C + " Description=Гамма"}));
}

TEST_F(WmsServerDialogs, AListedUrlIsRefusedSortingAlternatesAndAnEmptyListCannotBeSaved)
{
    Dialogs.Then([this](QDialog&) {
        // The address differs from Beta's by letter case alone, so the search for duplicates has
        // to ignore case.
        I->EUrl->setText(B.toUpper());
        I->EName->setText("Дубль");
        I->BOk->click();
    });
    L->BAdd->click();
    EXPECT_EQ(Messages.TextsOfKind(platform::MessageKind::Warning), QStringList{"Сервер уже есть в списке"});
    EXPECT_EQ(L->ListServers->topLevelItemCount(), 3);
    // The refused entry also moves the selection to the server that already has this address.
    EXPECT_EQ(L->ListServers->currentItem()->text(0), "Бета");

    // One direction is shared by both columns and turns round with each click. From -1 the first
    // click sorts descending, the click on the address column ascending, and the third descending
    // again.
    L->FSortDirection = -1;
    L->ListServersColumnClick(0);
    EXPECT_EQ(Column(L->ListServers, 0), (QStringList{"Гамма", "Бета", "Альфа"}));
    L->ListServersColumnClick(1); // by URL: /a, /c, /wms
    EXPECT_EQ(Column(L->ListServers, 0), (QStringList{"Альфа", "Гамма", "Бета"}));
    L->ListServersColumnClick(0);
    EXPECT_EQ(Column(L->ListServers, 0), (QStringList{"Гамма", "Бета", "Альфа"}));

    for (int i = 0; i < 3; ++i) {
        // The rows below move up after each deletion, so row 0 is always the next one to delete.
        Select(0);
        L->BDelete->click();
    }
    EXPECT_EQ(L->ListServers->topLevelItemCount(), 0);
    // The button states are read after Timer1 has stopped, because they need not be up to date
    // right after the last click.
    ASSERT_TRUE(testsupport::WaitUntil([this] { return !L->Timer1->isActive(); }));
    EXPECT_FALSE(L->BOk->isEnabled());
    EXPECT_FALSE(L->BEdit->isEnabled());
    EXPECT_FALSE(L->BDelete->isEnabled());
}

TEST_F(WmsServerDialogs, TheServerGivesItsNameAndDescription)
{
    I->ResetForm();
    I->EUrl->setText(B);
    EXPECT_TRUE(I->BGet->isEnabled());
    // The name is read straight after the click, so the fetch has to be finished when click()
    // returns.
    I->BGet->click();
    EXPECT_EQ(I->EName->text(), "Кадастр");
    QStringList fields;
    // The fields are copied while the description dialog is open, and cancelling it lets the click
    // below return.
    Dialogs.Then([&fields](QDialog& D) {
        auto& d = dynamic_cast<TFormWMSServerDescr&>(D);
        fields << d.EUrl->text() << d.EName->text() << d.EVersion->text() << d.RDescription->toPlainText();
        d.BCancel->click();
    });
    I->BTest->click();
    EXPECT_EQ(fields, (QStringList{B, "Кадастр", "1.3.0", "Карта участков"}));

    // A server that does not answer with a document: the box says so and the name stays.
    I->EUrl->setText(Site.Url("/missing"));
    // The name is filled in beforehand, so the check can tell a name that was kept from one that
    // was cleared by the failure.
    I->EName->setText("Кадастр");
    I->BGet->click();
    EXPECT_EQ(I->EName->text(), "Кадастр");
    const QList<platform::ShownMessage> errors = Messages.OfKind(platform::MessageKind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].Caption, "Ошибка получения информации о сервере");
}

TEST_F(WmsServerDialogs, TheLayerDialogsServersButtonOffersASavedServer)
{
    TFormOpenWMS* F = FormOpenWMS.get();
    // The layer dialog is not run here, so its form is reset and its servers are filled in by
    // hand.
    F->ResetForm();
    F->FillServerCombo();
    F->ComboBoxServers->setCurrentIndex(F->ComboBoxServers->findText("Бета"));
    EXPECT_TRUE(F->BServers->isEnabled());
    // The list dialog opens with the server chosen in the combo box selected. The parameters
    // script is queued inside this one, because BAdd opens its dialog while the list is still
    // open.
    Dialogs.Then([this](QDialog& D) {
        EXPECT_EQ(&D, L);
        EXPECT_EQ(L->ListServers->currentItem()->text(0), "Бета");
        Dialogs.Then([this](QDialog&) {
            I->EUrl->setText(Site.Url("/new"));
            I->EName->setText("Новый");
            I->BOk->click();
        });
        L->BAdd->click();
        L->BOk->click();
    });
    F->BServers->click();
    // Saving in the list dialog must also reach the engine, which held three servers before.
    EXPECT_EQ(WmsEngine->FServers.size(), 4);
    QStringList offered;
    for (int i = 0; i < F->ComboBoxServers->count(); ++i)
        offered << F->ComboBoxServers->itemText(i);
    EXPECT_EQ(offered, (QStringList{"Альфа", "Бета", "Гамма", "Новый"}));
    // The combo box has been filled again with four entries, and the earlier choice has to survive
    // that.
    EXPECT_EQ(F->ComboBoxServers->currentText(), "Бета");
}
