// The WMS engine: the request URLs, the server list file and the capabilities fetch against a
// stand-in WMS server on 127.0.0.1 that records every request with its headers.
#include "webmaps/wms/TWMSEngine.h"
#include "webmaps/wms/WmsDefinition.h"

#include "WmsTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using platform::MessageKind;
using testsupport::StandInHttpServer;
using wmstest::Server;
using wmstest::ServerList;

namespace {

// The part the client adds to a server's address. It names version 1.3.0 whichever version the
// server then answers with.
const QString Query = "SERVICE=WMS&REQUEST=GetCapabilities&VERSION=1.3.0";

} // namespace

TEST(WmsUrls, CapabilitiesAndGetMapBases)
{
    // An address without "?" gets one, and one whose only "?" is its last character is left as it
    // is. Otherwise the capabilities address gets "&" unless it already ends in one, while the
    // GetMap base is filled up to exactly "&&". In "a?b?" the last "?" belongs to the query, so it
    // still needs a separator.
    const struct {
        const char* Url;
        QString Capabilities;
        QString GetMapBase;
    } cases[] = {
        {"http://h/wms", "http://h/wms?" + Query, "http://h/wms?"},
        {"http://h/wms?", "http://h/wms?" + Query, "http://h/wms?"},
        {"http://h/wms?map=x&", "http://h/wms?map=x&" + Query, "http://h/wms?map=x&&"},
        {"http://h/wms?map=x", "http://h/wms?map=x&" + Query, "http://h/wms?map=x&&"},
        {"http://h/wms?map=x&&", "http://h/wms?map=x&&" + Query, "http://h/wms?map=x&&"},
        {"http://h/a?b?", "http://h/a?b?&" + Query, "http://h/a?b?&&"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Url);
        EXPECT_EQ(TWMSEngine::CapabilitiesUrl(c.Url), c.Capabilities);
        EXPECT_EQ(NormalizeGetMapBase(c.Url), c.GetMapBase);
    }
}

// Adds nothing to WmsRun; it gives these tests a suite name of their own.
class WmsServerList : public wmstest::WmsRun {};

TEST_F(WmsServerList, AMissingFileIsCreatedWithItsThreeLines)
{
    // The file must be absent at this point, or the check below would not show that creating the
    // engine writes it.
    ASSERT_FALSE(QFileInfo::exists(ListFile()));
    TWMSEngine& engine = Engine();
    EXPECT_EQ(testsupport::readBytes(ListFile()),
              "<?xml version=\"1.0\"?>\r\n<WMS_ServerList>\r\n</WMS_ServerList>\r\n");
    EXPECT_TRUE(engine.FServers.isEmpty());
    EXPECT_TRUE(Messages.Shown.isEmpty());
    // The run's folders exist and are empty.
    EXPECT_TRUE(QDir(GlobalVar.Settings.CacheDir + "/tmp").exists());
    EXPECT_TRUE(QDir(GlobalVar.Settings.CacheDir + "/wms").exists());
    // The table lies in the cache folder itself, while the downloaded document's temporary file
    // goes to its tmp folder.
    EXPECT_EQ(engine.FTableFile, GlobalVar.Settings.CacheDir + "/WMSСервер.tab");
    EXPECT_EQ(engine.FTmpCapabilitiesFile, GlobalVar.Settings.CacheDir + "/tmp/tmp_wms.xml");
}

TEST_F(WmsServerList, ValuesDefaultsMarksAndDuplicates)
{
    // Seven entries, of which three are kept. "Два" repeats the first address in another case, one
    // entry has an empty description, one has no address, and Other is not a server element. The
    // lowercase root and the uppercase SERVER are both accepted.
    WriteList(
        ServerList(Server("Один", "http://H/Wms?Map=Plan",
                          "<Timeouts><Connect>0</Connect><Send>abc</Send><Receive>100</Receive></Timeouts>"
                          "<PixelLimits><Width>1024</Width></PixelLimits><Default/>") +
                       Server("Два", "http://h/wms?map=plan", "<Default/>") +
                       Server("Три", "http://c/wms", "<Default/>") + Server("", "http://d/wms") +
                       "<Server><Description>Без адреса</Description></Server>\n" +
                       "<Other><HTTP>http://e/wms</HTTP><Description>Не сервер</Description></Other>\n" +
                       "<SERVER><HTTP>http://f/wms</HTTP><Description>Заглавные</Description>"
                       "<Timeouts><Receive>100</Receive></Timeouts></SERVER>\n",
                   "wms_serverlist"));
    TWMSEngine& engine = Engine();
    EXPECT_TRUE(Messages.Shown.isEmpty());
    ASSERT_EQ(engine.FServers.size(), 3);
    const TWMSServer& one = engine.FServers[0];
    EXPECT_EQ(one.Description, "Один");
    EXPECT_EQ(one.Url, "http://H/Wms?Map=Plan"); // as written
    // Zero and text that is not a number both fall back to 60, while the valid 100 is kept. The
    // height is not given at all and becomes 2048.
    EXPECT_EQ(one.Connect, 60);
    EXPECT_EQ(one.Send, 60);
    EXPECT_EQ(one.Receive, 100);
    EXPECT_EQ(one.MaxWidth, 1024);
    EXPECT_EQ(one.MaxHeight, 2048);
    EXPECT_TRUE(one.IsDefault);
    // Dropped entries leave no gap, so "Три" moves up from third place to index 1.
    EXPECT_EQ(engine.FServers[1].Url, "http://c/wms");
    EXPECT_FALSE(engine.FServers[1].IsDefault); // only the first mark counts
    const TWMSServer& upper = engine.FServers[2];
    EXPECT_EQ(upper.Description, "Заглавные");
    EXPECT_EQ(upper.Connect, 60);
    EXPECT_EQ(upper.Send, 60);
    EXPECT_EQ(upper.Receive, 100);

    // The index and the description must agree. "Два" is not at index 1 and index 7 is past the
    // end of the three servers, so both give an empty address.
    EXPECT_EQ(engine.UrlOf(1, "Три"), "http://c/wms");
    EXPECT_EQ(engine.UrlOf(1, "Два"), "");
    EXPECT_EQ(engine.UrlOf(7, "Три"), "");
    // The server's Receive is 100, so the 60 shows that Receive is not the value returned here.
    EXPECT_EQ(engine.TimeoutOf("http://H/Wms?Map=Plan"), 60);
    EXPECT_EQ(engine.TimeoutOf("http://h/wms?map=plan"), 60); // not listed: the default
}

TEST_F(WmsServerList, AnotherRootGivesAnEmptyListAndBrokenTextItsBox)
{
    // A well-formed file with another root counts as a list without servers, and no message
    // appears.
    WriteList(ServerList(Server("Один", "http://a/wms"), "ServerList"));
    EXPECT_TRUE(Engine().FServers.isEmpty());
    EXPECT_TRUE(Messages.Shown.isEmpty());

    WriteList("<WMS_ServerList><Server>");
    // The list is read while the engine is being created, so a new engine is made to meet the
    // broken text.
    CreateWmsEngine();
    ASSERT_EQ(Messages.Shown.size(), 1);
    EXPECT_EQ(Messages.Shown[0].Caption, "Ошибка инициализации WMS");
    // Only the beginning is compared, because what follows "Ошибка: " is the reader's own
    // description of the fault.
    EXPECT_TRUE(Messages.Shown[0].Text.startsWith("Операция: Чтение серверов :" + ListFile() + "\rОшибка: "))
        << Messages.Shown[0].Text.toStdString();
    EXPECT_TRUE(WmsEngine->FServers.isEmpty());
}

class WmsCapabilitiesFetch : public wmstest::WmsRun {
protected:
    void SetUp() override
    {
        wmstest::WmsRun::SetUp();
        Site.Serve("/wms", wmstest::Capabilities130(Site.Url("/getmap")), "text/xml");
    }
    // The test framework builds a new fixture object for each test, so the record of requests
    // starts empty every time.
    StandInHttpServer Site;
};

TEST_F(WmsCapabilitiesFetch, AListedServerIsAskedOncePerRunWithTheClientsHeaders)
{
    WriteList(ServerList(Server("Кадастр", Site.Url("/wms"))));
    TWMSEngine& engine = Engine();
    QString file;
    ASSERT_TRUE(engine.FetchCapabilities(Site.Url("/wms"), file)) << LastMessage.toStdString();
    ASSERT_EQ(Site.Targets, QStringList({"/wms?" + Query}));
    EXPECT_EQ(Site.Header(0, "User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
    EXPECT_EQ(Site.Header(0, "Accept"), "text/html, */*");
    EXPECT_EQ(QFileInfo(file).absolutePath(), GlobalVar.Settings.CacheDir + "/wms");
    // The stored name is "wms_", nine digits and ".xml".
    EXPECT_TRUE(QFileInfo(file).fileName().contains(QRegularExpression("^wms_[0-9]{9}\\.xml$")));
    // The stored file holds the server's bytes unchanged, so its encoding declaration still fits
    // its text.
    EXPECT_EQ(testsupport::readBytes(file), wmstest::Capabilities130(Site.Url("/getmap")));
    EXPECT_EQ(engine.CapabilitiesFileOf(Site.Url("/wms")), file);

    QString again;
    ASSERT_TRUE(engine.FetchCapabilities(Site.Url("/wms"), again));
    EXPECT_EQ(again, file);
    // The second call gave the same path and no new request: a listed server's document is kept
    // for the run.
    EXPECT_EQ(Site.Targets.size(), 1);

    // A URL that is not listed is asked every time; its document is the one stored last.
    ASSERT_TRUE(engine.FetchCapabilities(Site.Url("/wms?map=x"), again));
    ASSERT_TRUE(engine.FetchCapabilities(Site.Url("/wms?map=x"), again));
    EXPECT_EQ(Site.Targets.size(), 3);
    // One request for the listed server and two for this address make three. The address already
    // has a query, so the client's part is joined with "&".
    EXPECT_EQ(Site.Targets.last(), "/wms?map=x&" + Query);
    EXPECT_EQ(again, engine.FLastCapabilitiesFile);
    // The document of an unlisted address gets a file of its own and does not replace the listed
    // server's.
    EXPECT_NE(again, file);

    // Re-reading the list forgets what was stored.
    ASSERT_TRUE(engine.LoadServerList());
    EXPECT_EQ(engine.CapabilitiesFileOf(Site.Url("/wms")), "");
    // The folders are emptied at the end of the run.
    engine.ClearTempFolders();
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(WmsCapabilitiesFetch, FailuresLeaveTheirTextsAndStoreNothing)
{
    Site.Serve("/exception",
               "<?xml version=\"1.0\"?><ServiceExceptionReport version=\"1.3.0\"><ServiceException>Нет"
               "</ServiceException></ServiceExceptionReport>",
               "text/xml");
    Site.Serve("/other", "<html><body>нет</body></html>", "text/html");
    Site.Serve("/broken", "<WMS_Capabilities><Service>", "text/xml");
    // A raw response without a Content-Type header; the two bytes of "<a" match its
    // Content-Length.
    Site.Responses["/untyped"] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n<a";
    Site.Responses["/failing"] = StandInHttpServer::Response(500, "fault");
    Site.Silent << "/silent";
    // Only the silent server is listed, with a timeout of 1, so that its row does not wait for the
    // default 60.
    WriteList(
        ServerList(Server("Молчащий", Site.Url("/silent"), "<Timeouts><Connect>1</Connect></Timeouts>")));
    TWMSEngine& engine = Engine();
    // An exception report is recognised by its root, and the message is that root's name, not the
    // server's text inside. A foreign root and broken XML share one message.
    const struct {
        QString Url;
        QString Message;
    } cases[] = {
        {Site.Url("/exception"), "ServiceExceptionReport"},
        {Site.Url("/other"), "Ошибка валидации"},
        {Site.Url("/broken"), "Ошибка валидации"},
        {Site.Url("/untyped"), "ContentType=0"},
        {Site.Url("/failing"), "HTTP/1.1 500 X"},
        {Site.Url("/silent"), "Превышен интервал ожидания ответа от сервера"},
        {"file:///etc/hostname", "Адрес не является адресом http или https: file:///etc/hostname"},
        {"ftp://127.0.0.1/wms", "Адрес не является адресом http или https: ftp://127.0.0.1/wms"},
    };
    // All rows use the same engine, so each must replace the previous message, and nothing may be
    // left in the folder or as the last document by any of them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Url.toStdString());
        QString file;
        EXPECT_FALSE(engine.FetchCapabilities(c.Url, file));
        EXPECT_EQ(LastMessage, c.Message);
        EXPECT_EQ(QDir(engine.FWmsDir).entryList(QDir::Files), QStringList());
        EXPECT_EQ(engine.FLastCapabilitiesFile, "");
    }
    // Eight rows less the file and ftp addresses leave six, so each failed request was also sent
    // just once.
    EXPECT_EQ(Site.Targets.size(), 6); // the other schemes asked nothing
    // The engine only leaves its text in LastMessage; showing it is up to the caller.
    EXPECT_TRUE(Messages.Shown.isEmpty());
}

TEST_F(WmsCapabilitiesFetch, AnExternalEntityIsNeverFetched)
{
    Site.Serve("/entity",
               "<?xml version=\"1.0\"?>\n<!DOCTYPE WMS_Capabilities [\n<!ENTITY ext SYSTEM \"" +
                   Site.Url("/secret").toUtf8() +
                   "\">\n]>\n<WMS_Capabilities version=\"1.3.0\"><Service><Title>&ext;</Title></Service>"
                   "<Capability/></WMS_Capabilities>",
               "text/xml");
    Site.Serve("/secret", "секрет", "text/plain");
    Engine();
    QString file;
    // The result is not checked, since the test is about the requests alone: only the document
    // itself may be asked for.
    WmsEngine->FetchCapabilities(Site.Url("/entity"), file);
    EXPECT_EQ(Site.Targets, QStringList({"/entity?" + Query}));
}
