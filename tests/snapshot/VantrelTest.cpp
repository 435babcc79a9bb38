// Vantrel in this test process: its window made from a request as the program makes it, pressed
// as a user presses it, against a stand-in of the public map's page on 127.0.0.1 and the real cs2cs;
// with it the shared frame (files, the first load, the cancel status, popups, certificates, the
// page's clean-up and the technical panel).
#include "LoaderTestSupport.h"
#include "snapshot/Cs2csConversion.h"
#include "snapshot/TFormPublicSearchMap.h"

#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>

using namespace loadertest;
using platform::MessageKind;

namespace {

// The elements the clean-up hides; the attribution list twice (open first, then collapsed).
const char* const StandInPage = R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>stand-in map</title>
<style>body{margin:0;background:rgb(40,140,80)} div{height:10px}</style></head><body>
<div id="info_poll_block">poll</div>
<div class="kite kite--top kite--fill">kite</div>
<div id="sub-navbar-public_map">navbar</div>
<div class="ol-zoom ol-unselectable ol-control zoom-desktop">zoom</div>
<div id="info_buttons_review">review</div>
<div class="ol-unselectable ol-control layer-switcher">layers</div>
<div class="menu menu--closed no-print">menu</div>
<div class="ol-scale-line-inner white">scale</div>
<div class="ol-attribution ol-unselectable ol-control">attribution</div>
<div class="ol-attribution ol-unselectable ol-control ol-collapsed">attribution collapsed</div>
<div class="grecaptcha-badge">captcha</div>
<div class="shepherd-content">tour</div>
<a id="popup" href="/elsewhere" target="_blank">elsewhere</a>
</body></html>)HTML";

// How many of the page's twelve controls are hidden.
const char* const HiddenCount = R"JS(
Array.from(document.querySelectorAll('body > div')).filter(function (e) {
  return getComputedStyle(e).display === 'none'; }).length)JS";

// The address expected for the default request of Window: cc is the point in Mercator metres, X
// before Y, the same figures the window shows in ECenterXMerc and ECenterYMerc. The server answers
// it with the page served at "/", while Targets keeps the query too.
const char* const CentreQuery = "/?cc=3971740.50333666,6101983.85338932&z=16&l=kadastr&bl=ortho10k_all";

class Vantrel : public LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        Site.Serve("/", StandInPage);
        Site.Serve("/elsewhere", "<html><body>elsewhere</body></html>");
        WebMapSettings.PublicMapPage = Site.Origin();
    }
    void TearDown() override
    {
        // The search folders are not part of the settings the base restores, so they are reset
        // here; otherwise the test that points them at a folder without cs2cs would break the
        // conversions of the tests after it.
        SetCs2csSearchFolders({});
        LoaderTest::TearDown();
    }
    // X is the easting here, with the zone as its first figure (5313463 is zone 5), and Y the
    // northing. Ostrawn's requests carry the same point with the two keys the other way round.
    std::unique_ptr<TFormPublicSearchMap>
    Window(const QStringList& Lines = {"X=5313463.82814775", "Y=5306079.19455946", "W=800", "H=600"})
    {
        return std::make_unique<TFormPublicSearchMap>(Arguments(Request(Lines)));
    }

    testsupport::StandInHttpServer Site;
};

} // namespace

TEST_F(Vantrel, WithoutThreeArgumentsTheFilesAreTheProgramFoldersAndAMissingRequestEndsIt)
{
    // No arguments and two arguments must behave alike: with fewer than three, none of those given
    // is used as a file name.
    for (const QStringList& args : {QStringList(), QStringList{"a.ini", "b.ini"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        // Without this the second pass would also see the message of the first.
        Messages.Clear();
        TFormPublicSearchMap w(args);
        EXPECT_EQ(w.FInputFile, Dcef3 + "/in.ini");
        EXPECT_EQ(w.FResultFile, Dcef3 + "/out.ini");
        EXPECT_EQ(w.FBitmapFile, Dcef3 + "/out.bmp");
        EXPECT_FALSE(w.RequestRead());
        EXPECT_EQ(Messages.TextsOfKind(MessageKind::Information), QStringList{"no in.ini found"});
        EXPECT_FALSE(QFileInfo::exists(Dcef3 + "/out.ini"));
    }
    // The same default names are used again, now with a request in place, which shows that the
    // refusal above came from the missing file and not from the missing arguments.
    Request({"X=5313463.8", "Y=5306079.2"}, "in.ini");
    TFormPublicSearchMap w({});
    EXPECT_TRUE(w.RequestRead());
    EXPECT_EQ(w.ECenterX->text(), "5313463.8");
    EXPECT_EQ(GlobalVar.Settings.IniFile, Dcef3 + "/settings.ini");
}

TEST_F(Vantrel, TheResultSaysCancelFromTheShowAndAnEarlyCloseLeavesIt)
{
    auto w = Window();
    EXPECT_EQ(w->windowTitle(), "Инициализация. Ожидайте...");
    // Making the window reads the request but leaves the result alone; the file appears with the
    // show.
    EXPECT_FALSE(QFileInfo::exists(ResultFile()));
    w->show();
    // Writing CANCEL first means that a caller finds a valid answer however the window ends; a
    // finished capture replaces it with OK.
    EXPECT_EQ(testsupport::readBytes(ResultFile()), "[RESULT]\r\nSTATUS=CANCEL\r\n");
    EXPECT_EQ(w->windowTitle(), "Загрузка снимка с публичной карты v3.0.220118");
    EXPECT_TRUE(w->TimerRefresh->isActive()) << "the first page comes a moment after the show";
    w->BCancel->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(w->FClosing);
    EXPECT_EQ(testsupport::readBytes(ResultFile()), "[RESULT]\r\nSTATUS=CANCEL\r\n");
    // The timer was still running when the window closed, so this also shows that a pending
    // refresh does not load the page after the close.
    EXPECT_TRUE(Site.Targets.isEmpty()) << "closed before its page";
}

TEST_F(Vantrel, ThePointOfTheRequestIsShownAndItsMapLoaded)
{
    auto w = Window();
    Show(*w);
    EXPECT_EQ(w->ComboBoxZona->currentText(), "5-я зона");
    EXPECT_EQ(w->ELat->text(), "47.9707126963226");
    EXPECT_EQ(w->ELon->text(), "35.6787519870388");
    EXPECT_EQ(w->ECenterXMerc->text(), "3971740.50333666");
    EXPECT_EQ(w->ECenterYMerc->text(), "6101983.85338932");
    ASSERT_TRUE(WaitForPage(*w, Site.Origin()));
    ASSERT_FALSE(Site.Targets.isEmpty());
    // WaitForPage compares only the start of the address, so the exact query is checked against
    // what the server received.
    EXPECT_EQ(Site.Targets[0], CentreQuery);
    EXPECT_EQ(w->EAddress->text(), Site.Origin() + CentreQuery);
    EXPECT_EQ(w->StatusBar1->currentMessage(), Site.Origin() + CentreQuery);
    EXPECT_EQ(w->ProgressBar1->value(), 100);

    // The technical panel: Shift+F12 shows it, for good.
    EXPECT_FALSE(w->PanelCtrl->isVisible());
    EXPECT_EQ(w->Ctrl1->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F12));
    w->Ctrl1->trigger();
    EXPECT_TRUE(w->PanelCtrl->isVisible());
    w->Ctrl1->trigger();
    EXPECT_TRUE(w->PanelCtrl->isVisible());

    // A link or a script that opens a window does nothing.
    Js(w->Page, "document.getElementById('popup').click(); window.open('/elsewhere'); 1");
    // Two refusals are expected from the one script: the link with target _blank and the call of
    // window.open.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return w->Page->RefusedWindows >= 2; }));
    EXPECT_EQ(w->Page->url().toString(), Site.Origin() + CentreQuery);

    // "Убрать управление" hides the page's controls; released, the page comes back with them.
    EXPECT_EQ(Js(w->Page, HiddenCount).toInt(), 0);
    w->BHideCtrl2->click();
    EXPECT_TRUE(w->BHideCtrl2->isChecked());
    // Polled, because the clean-up runs in the page and need not be finished when the click
    // returns. The twelve are the div elements directly under body; the popup link is an anchor
    // and is not counted.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return Js(w->Page, HiddenCount).toInt() == 12; }))
        << Js(w->Page, HiddenCount).toInt();
    w->BHideCtrl2->click();
    EXPECT_FALSE(w->BHideCtrl2->isChecked());
    // A second request for the same address proves a real reload. It is waited for first, so that
    // the count of 0 below is read after the page was asked for again.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return Site.Targets.count(CentreQuery) == 2; }));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return Js(w->Page, HiddenCount).toInt() == 0; }));
    EXPECT_EQ(w->Page->url().toString(), Site.Origin() + CentreQuery);
}

TEST_F(Vantrel, InTheMapTheCaptureIsReportedWithItsCentreInSk63)
{
    auto w = Window();
    Show(*w);
    ASSERT_TRUE(WaitForPage(*w, Site.Origin()));
    // The user presses once the map is on the screen.
    ASSERT_TRUE(ShowsColour(*w, QColor(40, 140, 80)));
    w->BSave->click();
    EXPECT_TRUE(Messages.Shown.isEmpty()) << Messages.Shown.value(0).Text.toStdString();
    // The bitmap is the browser area.
    const QImage picture(w->FBitmapFile, "BMP");
    ASSERT_FALSE(picture.isNull());
    // The size follows the browser area of the shown window and is not compared with the W=800 and
    // H=600 of the request.
    EXPECT_EQ(picture.size(), w->ChromiumWindow1->size());
    EXPECT_EQ(QColor(picture.pixel(picture.width() / 2, picture.height() / 2)), QColor(40, 140, 80));
    // The centre of the address back through cs2cs and FormCK63.
    EXPECT_EQ(w->ECenterXMercGet->text(), "3971740.50333666");
    EXPECT_EQ(w->ECenterYMercGet->text(), "6101983.85338932");
    // cs2cs gives its angles in degrees, minutes and seconds to three decimals, so the way back is
    // slightly rounded: 47.9707127777778 is 47 degrees 58 minutes 14.566 seconds, where the
    // request's point had 47.9707126963226.
    EXPECT_EQ(w->ELatGet->text(), "47.9707127777778");
    EXPECT_EQ(w->ELonGet->text(), "35.6787519444444");
    // That rounding moves the centre by about 0.0025 in X (5313463.82814775 became
    // 5313463.82561405) and 0.0099 in Y. The tolerance of 0.001 is smaller than both, so a result
    // that merely repeated the request would fail.
    EXPECT_NEAR(Result("X").toDouble(), 5313463.82561405, 0.001);
    EXPECT_NEAR(Result("Y").toDouble(), 5306079.20449878, 0.001);
    EXPECT_EQ(Result("W").toInt(), picture.width());
    EXPECT_EQ(Result("H").toInt(), picture.height());
    EXPECT_EQ(Result("STATUS"), "OK");
    // STATUS stays where the show wrote it; the keys follow in their order.
    const QByteArray file = testsupport::readBytes(ResultFile());
    EXPECT_TRUE(file.startsWith("[RESULT]\r\nSTATUS=OK\r\nX=")) << file.constData();
    EXPECT_TRUE(file.indexOf("X=") < file.indexOf("Y=") && file.indexOf("Y=") < file.indexOf("W=") &&
                file.indexOf("W=") < file.indexOf("H="))
        << file.constData();
    EXPECT_FALSE(w->isVisible());
}

TEST_F(Vantrel, AnAddressNotAtFullZoomIsReloadedAndNothingCaptured)
{
    auto w = Window();
    Show(*w);
    ASSERT_TRUE(WaitForPage(*w, Site.Origin()));
    // In the first address z=15 becomes z=16 and the rest stays as it was. The second has no query
    // at all, so one is begun with "?" and the zoom is added with its "&".
    const struct {
        const char* Address;
        const char* Reload;
    } cases[] = {
        {"/?cc=3971740.5,6101983.8&z=15&l=kadastr&bl=ortho10k_all",
         "/?cc=3971740.5,6101983.8&z=16&l=kadastr&bl=ortho10k_all"},
        {"/plain", "/plain?&z=16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Address);
        Messages.Clear();
        w->LoadAddress(Site.Url(c.Address));
        // The press judges the address of the page on show, so the new one must have arrived
        // first.
        ASSERT_TRUE(WaitForPage(*w, Site.Url(c.Address)));
        w->BSave->click();
        EXPECT_EQ(Messages.TextsOfKind(MessageKind::Information),
                  QStringList{"Масштаб должен быть максимальный. Сейчас карта будет перегружена."});
        EXPECT_TRUE(WaitForPage(*w, Site.Url(c.Reload))) << w->Page->url().toString().toStdString();
        EXPECT_FALSE(QFileInfo::exists(w->FBitmapFile));
        // The status is still the one from the show, and the window stays open so that the user
        // can press again after the reload.
        EXPECT_EQ(Result("STATUS"), "CANCEL");
        EXPECT_TRUE(w->isVisible());
    }
}

TEST_F(Vantrel, WithoutCs2csTheBoxNamesItAndNoResultIsWritten)
{
    auto w = Window();
    Show(*w);
    ASSERT_TRUE(WaitForPage(*w, Site.Origin()));
    // The folder exists but holds no cs2cs. It is set after the first page has loaded, so that
    // only the press meets the missing program.
    SetCs2csSearchFolders({Scratch.file("Cashe")});
    w->BSave->click();
    EXPECT_EQ(Messages.TextsOfKind(MessageKind::Error),
              QStringList{"Процесс \"cs2cs.exe\" не запущен. Проверьте наличие файла."});
    EXPECT_EQ(Result("X"), "<none>");
    EXPECT_EQ(Result("STATUS"), "CANCEL");
    EXPECT_TRUE(w->isVisible()) << "the window stays for another try";
    // The failed conversion must leave no exchange files of its own beside the request.
    EXPECT_EQ(QDir(Dcef3).entryList({"cs2cs*"}, QDir::Files), QStringList());

    // A centre in the address that is not two numbers is said so, not taken as 0.
    Messages.Clear();
    SetCs2csSearchFolders({});
    // With a semicolon there is no comma to split at, so the whole text counts as the first number
    // and 0 as the second. That is why the message shows "3971740.5;6101983.8,0".
    w->LoadAddress(Site.Url("/?cc=3971740.5;6101983.8&z=16"));
    ASSERT_TRUE(WaitForPage(*w, Site.Url("/?cc=3971740.5;6101983.8")));
    w->BSave->click();
    EXPECT_EQ(
        Messages.TextsOfKind(MessageKind::Error),
        QStringList{"Ошибка преобразование координат: центр карты в адресе \"3971740.5;6101983.8,0\" не "
                    "является двумя числами."});
    EXPECT_EQ(Result("X"), "<none>");

    // A centre without a comma reads YM 0.
    w->LoadAddress(Site.Url("/?cc=3971740.5&z=16&l=kadastr"));
    ASSERT_TRUE(WaitForPage(*w, Site.Url("/?cc=3971740.5&z=16")));
    // BProcess fills the fields read back from the address without a capture, so the missing
    // second number can be seen as it was taken.
    w->BProcess->click();
    EXPECT_EQ(w->ECenterYMercGet->text(), "0");
}

TEST_F(Vantrel, TheZoneComesFromTheEastingOrTheStoredChoiceAndIsStoredAtClose)
{
    // The stored zone differs from the zone in the first easting, so the two lines below can tell
    // which source was used: 5313463.8 carries the figure 5 and overrides it, while 313463.8
    // carries none and falls back to zone 3.
    ASSERT_TRUE(IniWriteString(GlobalVar.Settings.IniFile, "SETTINGS", "Interface_Zona", "3-я зона"));
    EXPECT_EQ(Window({"X=5313463.8", "Y=5306079.2"})->ComboBoxZona->currentText(), "5-я зона");
    EXPECT_EQ(Window({"X=313463.8", "Y=5306079.2"})->ComboBoxZona->currentText(), "3-я зона");
    // X and Y that are no numbers load no page.
    {
        auto bad = Window({"X=abc", "Y=5306079.2"});
        // Show returns after the refresh timer has stopped, so the empty address below means that
        // the load was refused and not that it was still to come.
        Show(*bad);
        EXPECT_EQ(Messages.TextsOfKind(MessageKind::Error),
                  QStringList{"Значение X=\"abc\" запроса не является числом."});
        EXPECT_TRUE(bad->EAddress->text().isEmpty());
    }
    auto w = Window({"X=313463.8", "Y=5306079.2"});
    w->show();
    // The list counts from 0, so index 5 is the sixth zone. Cancelling the window stores the
    // choice as well.
    w->ComboBoxZona->setCurrentIndex(5);
    w->BCancel->click();
    EXPECT_EQ(IniReadString(GlobalVar.Settings.IniFile, "SETTINGS", "Interface_Zona", ""), "6-я зона");
}

TEST_F(Vantrel, ASiteWithACertificateOfItsOwnIsNotLoaded)
{
    testsupport::StandInHttpServer secure(SelfSignedTls(Scratch.path()));
    secure.Serve("/", StandInPage);
    // Replaces the plain server set by SetUp; it has to happen before the window is made and loads
    // its page.
    WebMapSettings.PublicMapPage = secure.Origin();
    auto w = Window();
    Show(*w);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return w->Page->RefusedCertificates > 0; }, 30000));
    // Progress reaches 100 for a refused page too, so a full bar alone does not mean that the site
    // was loaded; the title below is what tells.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return w->ProgressBar1->value() == 100; }, 30000));
    EXPECT_NE(Js(w->Page, "document.title").toString(), "stand-in map");
    EXPECT_TRUE(secure.Targets.isEmpty()) << "no request went over the refused connection";
}
