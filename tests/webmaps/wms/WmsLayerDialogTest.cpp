// "Открыть таблицу WMS" on documents a stand-in WMS server answers: the lists it fills, the layers
// chosen, the WMS table and map definition it writes, the choice kept for the server and restored.
#include "webmaps/wms/TFormOpenWMS.h"
#include "webmaps/wms/TFormWMSServerDescr.h"
#include "webmaps/wms/TWMSEngine.h"
#include "webmaps/wms/WmsXml.h"

#include "WmsTestSupport.h"
#include "common/DialogScripts.h"
#include "engine/support/Cp1251.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDomDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>

using testsupport::StandInHttpServer;
using wmstest::Server;
using wmstest::ServerList;

namespace {

// Returns the captions in order with repeats kept, so comparing the whole list also catches
// doubled entries.
QStringList Items(const QComboBox* Combo)
{
    QStringList items;
    for (int i = 0; i < Combo->count(); ++i)
        items << Combo->itemText(i);
    return items;
}

// Column 1 of the chosen layers holds the name sent to the server and column 0 the caption. Only
// top-level rows are read, which is enough because the chosen list is flat.
QStringList Rows(const QTreeWidget* List, int Column = 1)
{
    QStringList rows;
    for (int i = 0; i < List->topLevelItemCount(); ++i)
        rows << List->topLevelItem(i)->text(Column);
    return rows;
}

// The tree node captioned Title.
QTreeWidgetItem* Node(QTreeWidget* Tree, const QString& Title)
{
    // The search must be recursive, since the layers lie under their group. It looks in the first
    // column, where the caption is.
    const QList<QTreeWidgetItem*> found = Tree->findItems(Title, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Loads the file anew on every call, so the element shows what is on disk at that moment.
QDomElement Root(const QString& File)
{
    // Static, so the document outlives the call and the returned element stays usable. The next
    // call loads into the same document, so the tests finish with one file's elements before they
    // ask for another's.
    static QDomDocument doc;
    QString error;
    EXPECT_TRUE(LoadXmlFile(File, doc, error)) << error.toStdString();
    return doc.documentElement();
}

} // namespace

class WmsLayerDialog : public wmstest::WmsRun {
protected:
    void SetUp() override
    {
        wmstest::WmsRun::SetUp();
        // The GetMap address carries a query of its own, so a test can see that it reaches the
        // definition whole.
        Site.Serve("/wms", wmstest::Capabilities130(Site.Url("/getmap?map=plan")), "text/xml");
        Site.Serve("/old", wmstest::Capabilities111(Site.Url("/getmap")), "text/xml");
        // The list must be on disk before Engine() is called, because the engine reads it when it
        // is created.
        WriteList(ServerList(Server("Кадастр", Site.Url("/wms")) + Server("Старый", Site.Url("/old"))));
        Engine();
        // Dialogs left from earlier are removed first, so each test starts with newly created
        // ones.
        DeleteWmsDialogs();
        CreateWmsDialogs();
        F = FormOpenWMS.get();
        // The form is emptied before the servers are filled in; tests that change the list repeat
        // these two calls in the same order after reloading it.
        F->ResetForm();
        F->FillServerCombo();
    }
    void TearDown() override
    {
        // The dialogs go before the base takes down the rest, the reverse of the order in SetUp. F
        // must not be used after this.
        DeleteWmsDialogs();
        wmstest::WmsRun::TearDown();
    }
    void Choose(const QString& Server)
    {
        const int index = F->ComboBoxServers->findText(Server);
        // ASSERT leaves only this helper; the calling test records the failure and goes on.
        ASSERT_GE(index, 0);
        F->ComboBoxServers->setCurrentIndex(index);
        // Qt sends activated only for a user's choice, not for a change of index made in code, so
        // the signal is sent by hand.
        emit F->ComboBoxServers->activated(index);
    }
    void DoubleClick(const QString& Title)
    {
        QTreeWidgetItem* item = Node(F->ServerLayers, Title);
        ASSERT_NE(item, nullptr) << Title.toStdString();
        // A real double click makes the item current before the signal arrives, so the helper does
        // the same.
        F->ServerLayers->setCurrentItem(item);
        emit F->ServerLayers->itemDoubleClicked(item, 0);
    }
    QString Table() const { return GlobalVar.Settings.CacheDir + "/WMSСервер.tab"; }
    QString Definition() const { return GlobalVar.Settings.CacheDir + "/wmsсервер.xml"; }

    StandInHttpServer Site;
    // Not owned: FormOpenWMS holds the dialog, and SetUp takes the pointer anew for each test.
    TFormOpenWMS* F = nullptr;
};

TEST_F(WmsLayerDialog, AServerFillsTheListsAndLayersAreChosenOnce)
{
    EXPECT_EQ(F->windowTitle(), "Открыть таблицу WMS");
    EXPECT_EQ(Items(F->ComboBoxServers), QStringList({"Кадастр", "Старый"}));
    Choose("Кадастр");
    EXPECT_TRUE(Messages.Shown.isEmpty()) << Messages.Shown.value(0).Text.toStdString();
    EXPECT_TRUE(WmsEngine->FCapabilitiesLoaded);
    EXPECT_EQ(F->EServerURL->text(), Site.Url("/wms"));
    EXPECT_TRUE(F->BDetails->isEnabled());
    EXPECT_EQ(Items(F->CImgFormat), QStringList({"image/png", "image/jpeg"}));
    // The chosen format is not the first in the list; JPEG is preferred when it is offered.
    EXPECT_EQ(F->CImgFormat->currentText(), "image/jpeg");
    // The five codes the form starts with. The server's codes are added after them without looking
    // for repeats, so EPSG:28406 appears twice.
    const QStringList design = {"CRS:84", "EPSG:4326", "EPSG:28406", "EPSG:900913", "EPSG:3857"};
    EXPECT_EQ(Items(F->CCoordSys), design + QStringList({"EPSG:28406", "EPSG:4326"}));
    EXPECT_EQ(F->CCoordSys->currentText(), "EPSG:28406");
    // The tree: the group and its two layers, pictures by queryability.
    ASSERT_EQ(F->ServerLayers->topLevelItemCount(), 1);
    QTreeWidgetItem* top = F->ServerLayers->topLevelItem(0);
    EXPECT_EQ(top->text(0), "Все слои");
    ASSERT_EQ(top->childCount(), 2);

    // Loading the server again adds its codes again.
    Choose("Кадастр");
    EXPECT_EQ(Items(F->CCoordSys),
              design + QStringList({"EPSG:28406", "EPSG:4326", "EPSG:28406", "EPSG:4326"}));
    EXPECT_EQ(F->CCoordSys->currentText(), "EPSG:28406");
    EXPECT_EQ(Site.Targets.size(), 1); // the stored document served the second time

    DoubleClick("Слой A");
    DoubleClick("Слой A");
    DoubleClick("Все слои"); // a group is not a layer
    // Three double clicks leave one row: the second finds "a" already chosen, and the group has no
    // name to request.
    EXPECT_EQ(Rows(F->ListLayers), QStringList({"a"}));
    EXPECT_EQ(Rows(F->ListLayers, 0), QStringList({"Слой A"}));
    // Adds only what is not chosen yet: the first press adds b after a, and the second changes
    // nothing.
    F->BAddAll->click();
    EXPECT_EQ(Rows(F->ListLayers), QStringList({"a", "b"}));
    F->BAddAll->click();
    EXPECT_EQ(Rows(F->ListLayers), QStringList({"a", "b"}));

    // The style list of a chosen layer, for information.
    F->ListLayers->setCurrentItem(F->ListLayers->topLevelItem(0));
    F->ListLayersClick();
    // The first entry stands for the server's default style, and the layer's own style titles
    // follow it.
    EXPECT_EQ(Items(F->CStyles), QStringList({"<По умолчанию>", "Стиль 1"}));
    EXPECT_EQ(F->RichEdit1->toPlainText(), "Участки");
    // The first of two rows can only move down.
    EXPECT_FALSE(F->BUp->isEnabled());
    EXPECT_TRUE(F->BDown->isEnabled());

    // "Добавить >" walks down the tree.
    F->BDelAll->click();
    QTreeWidgetItem* a = Node(F->ServerLayers, "Слой A");
    F->ServerLayers->setCurrentItem(a);
    // The click signal has to be sent as well: the button and the style list are checked as the
    // outcome of a click in the tree.
    emit F->ServerLayers->itemClicked(a, 0);
    EXPECT_TRUE(F->BAddOne->isEnabled());
    EXPECT_EQ(Items(F->CStyles), QStringList({"<По умолчанию>", "Стиль 1"}));
    F->BAddOne->click();
    // Adding a layer moves the current item on to the next one, so pressing the button again adds
    // b without another choice.
    EXPECT_EQ(F->ServerLayers->currentItem()->text(0), "Слой B");
    F->BAddOne->click();
    EXPECT_EQ(Rows(F->ListLayers), QStringList({"a", "b"}));
    F->ListLayers->setCurrentItem(F->ListLayers->topLevelItem(1));
    F->BDelOne->click();
    EXPECT_EQ(Rows(F->ListLayers), QStringList({"a"}));
    // With b removed, the remaining row becomes current, so the buttons still have a row to act
    // on.
    EXPECT_EQ(F->ListLayers->currentItem()->text(1), "a");
}

TEST_F(WmsLayerDialog, OpenWithoutALayerOnlyWarns)
{
    Choose("Кадастр");
    // Drops whatever choosing the server may have shown, so the check below sees only the messages
    // of the OK button.
    Messages.Clear();
    F->BOk->click();
    EXPECT_EQ(Messages.TextsOfKind(platform::MessageKind::Warning),
              QStringList({"Необходимо выбрать как минимум один WMS слой"}));
    // The check for a layer comes before any writing, so neither file may exist, and the result
    // stays 0 instead of Accepted.
    EXPECT_FALSE(QFileInfo::exists(Table()));
    EXPECT_FALSE(QFileInfo::exists(Definition()));
    EXPECT_EQ(F->result(), 0);
}

TEST_F(WmsLayerDialog, OpenWritesTheTableTheDefinitionAndTheServersChoice)
{
    Choose("Кадастр");
    F->BAddAll->click();
    // The last row moved up: the request order follows the rows.
    F->ListLayers->setCurrentItem(F->ListLayers->topLevelItem(1));
    F->BUp->click();
    EXPECT_EQ(Rows(F->ListLayers), QStringList({"b", "a"}));
    // The moved row stays current, which is why the next press of BDown moves the same row back.
    EXPECT_EQ(F->ListLayers->currentItem()->text(1), "b");
    F->BDown->click();
    EXPECT_EQ(Rows(F->ListLayers), QStringList({"a", "b"}));
    // PNG is not the format the dialog picks by itself, so finding it in the files shows that the
    // user's choice was written.
    F->CImgFormat->setCurrentIndex(F->CImgFormat->findText("image/png"));
    F->BOk->click();
    EXPECT_TRUE(Messages.Shown.isEmpty()) << Messages.Shown.value(0).Text.toStdString();
    EXPECT_EQ(F->result(), int(QDialog::Accepted));

    EXPECT_EQ(
        testsupport::readBytes(Table()),
        engine::Cp1251Encode("!table\r\n!version 750\r\n!charset WindowsCyrillic\r\n\r\nDefinition Table\r\n"
                             "  File \"wmsсервер.xml\"\r\n  Type \"WMS\"\r\n"
                             "  CoordSys Earth Projection 1, 104\r\n"));
    const QDomElement root = Root(Definition());
    EXPECT_EQ(root.tagName(), "MI_WMS_MapDefinition");
    EXPECT_EQ(root.attribute("version"), "1.0");
    EXPECT_EQ(root.attribute("wms_version"), "1.3.0");
    const QDomElement http = ChildElement(root, "HTTP");
    // The address is stored complete with the client's own part, while the server list keeps it as
    // entered.
    EXPECT_EQ(http.attribute("GetCapabilities"),
              Site.Url("/wms") + "?SERVICE=WMS&REQUEST=GetCapabilities&VERSION=1.3.0");
    // Stored as the server gave it; the "&&" before the parameters is added only when the request
    // parts are read.
    EXPECT_EQ(http.attribute("GetMap"), Site.Url("/getmap?map=plan"));
    EXPECT_EQ(ChildElement(root, "Exception").attribute("format"), "application/vnd.ogc.se_xml");
    EXPECT_EQ(ChildText(root, "SRS"), "EPSG:28406");
    const QDomElement image = ChildElement(root, "Image");
    // The same white is written in two ways: here as the decimal number of 0xFFFFFF, and in the
    // server list as "clWhite".
    EXPECT_EQ(image.attribute("bgcolor"), "16777215");
    EXPECT_EQ(image.attribute("transparent"), "True");
    EXPECT_EQ(image.attribute("format"), "image/png");
    const QList<QDomElement> layers = ChildElements(root, "Layer");
    ASSERT_EQ(layers.size(), 2);
    EXPECT_EQ(ChildText(layers[0], "Name"), "a");
    EXPECT_EQ(ChildText(layers[1], "Name"), "b");
    // The empty Style element has to be there: reading the definition makes one STYLES value of
    // each, so two layers give "STYLES=,".
    EXPECT_FALSE(ChildElement(layers[0], "Style").isNull());
    EXPECT_EQ(ChildText(layers[0], "Style"), "");

    // The server's choice in the list file.
    const QDomElement server = ChildElements(Root(ListFile()), "Server").value(0);
    const QDomElement values = ChildElement(server, "DefaultValues");
    ASSERT_FALSE(values.isNull());
    QStringList chosen;
    for (const QDomElement& e : ChildElements(ChildElement(values, "SelectedLayers"), "LayerName"))
        chosen << e.text();
    EXPECT_EQ(chosen, QStringList({"a", "b"}));
    EXPECT_EQ(ChildText(values, "ImageFormat"), "image/png");
    EXPECT_EQ(ChildText(values, "Projection"), "EPSG:28406");
    EXPECT_EQ(ChildText(values, "Color"), "clWhite");
    EXPECT_EQ(ChildText(values, "Transparent"), "True");
    EXPECT_EQ(ChildText(server, "Description"), "Кадастр"); // the rest of the server stays
    // Saving the choice changes one server's entry, so the second server must still be in the
    // file.
    EXPECT_EQ(ChildElements(Root(ListFile()), "Server").size(), 2);
}

TEST_F(WmsLayerDialog, TheServersChoiceIsRestoredWithoutLayersItNoLongerOffers)
{
    // The choice names three layers, and "gone" is not in the server's document. The other two
    // come back in their stored order, b before a, which is not the order of the tree.
    WriteList(
        ServerList(Server("Кадастр", Site.Url("/wms"),
                          "<DefaultValues><SelectedLayers><LayerName>b</LayerName><LayerName>gone</LayerName>"
                          "<LayerName>a</LayerName></SelectedLayers><ImageFormat>image/png</ImageFormat>"
                          "<Projection>EPSG:4326</Projection><Color>$000000FF</Color>"
                          "<Transparent>False</Transparent></DefaultValues>")));
    // The engine read the old list in SetUp, so it has to load the new one before the form is
    // filled from it.
    ASSERT_TRUE(WmsEngine->LoadServerList());
    F->ResetForm();
    F->FillServerCombo();
    Choose("Кадастр");
    EXPECT_TRUE(Messages.Shown.isEmpty()) << Messages.Shown.value(0).Text.toStdString();
    EXPECT_EQ(Rows(F->ListLayers), QStringList({"b", "a"}));
    EXPECT_EQ(F->CImgFormat->currentText(), "image/png");
    // The stored code takes precedence over EPSG:28406, which would otherwise be chosen.
    EXPECT_EQ(F->CCoordSys->currentText(), "EPSG:4326");
    // The colour is stored here as a hexadecimal number with a leading "$". Its low byte is red,
    // so this value is pure red.
    EXPECT_EQ(F->Color(), 0x0000FF);
    EXPECT_FALSE(F->ChRastrTransp->isChecked());
    // Choosing the server again starts from its stored choice, not from the rows left.
    F->BDelAll->click();
    Choose("Кадастр");
    EXPECT_EQ(Rows(F->ListLayers), QStringList({"b", "a"}));
}

TEST_F(WmsLayerDialog, AnOldVersionDocumentLoadsTheSame)
{
    Choose("Старый");
    EXPECT_TRUE(Messages.Shown.isEmpty()) << Messages.Shown.value(0).Text.toStdString();
    EXPECT_EQ(Items(F->CImgFormat), QStringList({"image/png", "image/jpeg"}));
    EXPECT_EQ(F->CCoordSys->currentText(), "EPSG:28406");
    F->BAddAll->click();
    F->BOk->click();
    EXPECT_EQ(F->result(), int(QDialog::Accepted));
    const QDomElement root = Root(Definition());
    // The version is the one the document declares, 1.1.1, even though the client asked for 1.3.0;
    // it later decides between SRS and CRS in the request.
    EXPECT_EQ(root.attribute("wms_version"), "1.1.1");
    EXPECT_EQ(ChildElement(root, "HTTP").attribute("GetMap"), Site.Url("/getmap"));
    // The 1.1.1 document gives layer a the box "35,47,36,48", whose first number becomes minx and
    // last maxy.
    const QDomElement box = ChildElement(ChildElements(root, "Layer").value(0), "LatLonBoundingBox");
    EXPECT_EQ(box.attribute("minx"), "35");
    EXPECT_EQ(box.attribute("maxy"), "48");
}

TEST_F(WmsLayerDialog, DetailsShowTheServersDescription)
{
    Choose("Кадастр");
    testsupport::DialogScripts dialogs;
    QStringList fields;
    // The script is set before the click, because the details window is modal and the click
    // returns only once it is closed. The script therefore reads the fields and presses Cancel
    // itself.
    dialogs.Then([&fields](QDialog& D) {
        // A cast to a reference throws if another kind of dialog opens, so the script cannot read
        // the wrong window.
        auto& d = dynamic_cast<TFormWMSServerDescr&>(D);
        fields << d.windowTitle() << d.EUrl->text() << d.EName->text() << d.EVersion->text()
               << d.RDescription->toPlainText();
        d.BCancel->click();
    });
    F->BDetails->click();
    EXPECT_EQ(fields,
              QStringList({"Описание WMS-сервера", Site.Url("/wms"), "Кадастр", "1.3.0", "Карта участков"}));
}

TEST_F(WmsLayerDialog, ServerFailuresAreShownAndLeaveTheFlagDown)
{
    // The two failures arise at different stages: the exception report is refused when it is
    // fetched, while the bare document has the right root and is refused by the parser for its
    // missing Service.
    Site.Serve("/exception", "<ServiceExceptionReport><ServiceException/></ServiceExceptionReport>",
               "text/xml");
    Site.Serve("/bare", "<WMS_Capabilities version=\"1.3.0\"><Capability/></WMS_Capabilities>", "text/xml");
    WriteList(ServerList(Server("Ошибка", Site.Url("/exception")) + Server("Голый", Site.Url("/bare"))));
    ASSERT_TRUE(WmsEngine->LoadServerList());
    F->ResetForm();
    F->FillServerCombo();
    Choose("Ошибка");
    ASSERT_EQ(Messages.Shown.size(), 1);
    EXPECT_EQ(Messages.Shown[0].Caption, "Ошибка");
    // The dialog shows the text the engine left for the failed fetch, here the name of the
    // report's root.
    EXPECT_EQ(Messages.Shown[0].Text, "ServiceExceptionReport");
    EXPECT_FALSE(WmsEngine->FCapabilitiesLoaded);
    // Cleared so that the count of one below belongs to the second server alone.
    Messages.Clear();
    Choose("Голый");
    ASSERT_EQ(Messages.Shown.size(), 1);
    // The caption differs from that of a failed fetch, so the box tells which stage refused the
    // document.
    EXPECT_EQ(Messages.Shown[0].Caption, "wms_xml_parse");
    EXPECT_EQ(Messages.Shown[0].Text, "Отсутствует узел 'Service'");
    // A successful download is not enough to raise the flag; the document must also have been
    // parsed.
    EXPECT_FALSE(WmsEngine->FCapabilitiesLoaded);
}
