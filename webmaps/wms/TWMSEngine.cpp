/*
 * Keeps the list of WMS servers read from the XML list file and fetches each server's capabilities
 * document over HTTP. A fetch first looks for a path stored in FServers; otherwise it downloads
 * into one scratch file, checks the root element, copies the document under a random name and
 * records that path with the server. Reading the list again empties FServers, so the stored paths
 * are forgotten and the next fetch downloads anew. Steps that fail return false and leave their
 * text in the shared LastMessage, which the next step clears, so a caller must use it before
 * calling on.
 */
#include "webmaps/wms/TWMSEngine.h"

#include "webmaps/wms/TFormWMSServerList.h"
#include <QTreeWidget>

#include "core/base/Files.h"
#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "platform/WaitCursor.h"
#include "webmaps/wms/WmsXml.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

std::unique_ptr<TWMSEngine> WmsEngine;

namespace {

const char* const InitCaption = "Ошибка инициализации WMS";
const char* const TimeoutText = "Превышен интервал ожидания ответа от сервера";

// A whole number of a list element's text; 0 (the default's mark) when it is none.
int numberOf(const QDomElement& Parent, const QString& Name)
{
    // Text such as "60 s" or a number too large for int fails the conversion and counts as 0, just
    // as a missing number does.
    bool ok = false;
    const int value = ChildText(Parent, Name).trimmed().toInt(&ok);
    return ok ? value : 0;
}

// 0 stands for "not given", so a Connect of 0 in the list file becomes 60 and cannot be used to
// mean "no waiting".
int orDefault(int Value, int Default)
{
    return Value != 0 ? Value : Default;
}

// The failure text of a request, as the HTTP client of earlier releases worded an error status.
QString replyFailure(QNetworkReply& Reply)
{
    // Without an HTTP answer (no connection, unknown host) the attribute is empty and reads as 0,
    // so Qt's own error text is used. A status without a reason phrase gives "HTTP/1.1 404", the
    // trailing space trimmed off.
    const int status = Reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 400) {
        const QString reason = Reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        return QStringLiteral("HTTP/1.1 %1 %2").arg(status).arg(reason).trimmed();
    }
    return Reply.errorString();
}

} // namespace

TWMSEngine& CreateWmsEngine()
{
    // The old engine goes before the new one is built, so WmsEngine is null while the constructor
    // runs.
    WmsEngine.reset();
    WmsEngine = std::make_unique<TWMSEngine>();
    // The static is initialised once, so the clean-up is registered a single time however often
    // the engine is remade. It destroys the engine together with the application object, not later
    // among the program's statics.
    static const bool routine = (qAddPostRoutine([] { WmsEngine.reset(); }), true);
    Q_UNUSED(routine);
    return *WmsEngine;
}

// An address without a scheme, such as "host/wms", has an empty one and is refused.
bool IsWebAddress(const QString& Url)
{
    const QString scheme = QUrl(Url).scheme().toLower();
    return scheme == QStringLiteral("http") || scheme == QStringLiteral("https");
}

QString NotWebAddressText(const QString& Url)
{
    return QStringLiteral("Адрес не является адресом http или https: ") + Url;
}

// The delegated constructor sets the paths that all the steps below rely on. A failed step does
// not stop the later ones; each shows its own message before the next clears it.
TWMSEngine::TWMSEngine() : TWMSEngine(Unstarted{})
{
    if (!CreateFolders())
        ShowError(QString::fromUtf8(InitCaption), LastMessage);
    if (!EnsureServerList())
        ShowError(QString::fromUtf8(InitCaption), LastMessage);
    if (!LoadServerList())
        ShowError(QString::fromUtf8(InitCaption), LastMessage);
    // Comes when no server has a stored document yet, so no path in FServers can point to a
    // deleted file.
    ClearTempFolders();
}

TWMSEngine::TWMSEngine(Unstarted)
{
    // The settings are read here once; a later change of the folders takes effect only with a new
    // engine. FTmpDir and FWmsDir end with a slash because file names are appended to them
    // directly.
    const QString cache = GlobalVar.Settings.CacheDir;
    FTableFile = cache + QStringLiteral("/WMSСервер.tab");
    FTmpDir = cache + QStringLiteral("/tmp/");
    FWmsDir = cache + QStringLiteral("/wms/");
    FTmpCapabilitiesFile = FTmpDir + QStringLiteral("tmp_wms.xml");
    FServerListFile = GlobalVar.Settings.AppDir + QStringLiteral("/WMS_ServerList.xml");
}

TWMSEngine::~TWMSEngine() = default;

bool TWMSEngine::CreateFolders()
{
    LastMessage.clear();
    for (const QString& folder : {FTmpDir, FWmsDir}) {
        if (QDir(folder).exists())
            continue;
        // mkdir makes only the last level, so the cache folder itself must exist already. The
        // first folder that fails ends the loop.
        if (!QDir().mkdir(folder)) {
            LastMessage =
                QStringLiteral("Директория: ") + folder + QStringLiteral(" отсутствует или недоступна");
            return false;
        }
    }
    return true;
}

bool TWMSEngine::EnsureServerList()
{
    // An existing file is left as it is, whatever it holds; its content is judged by
    // LoadServerList.
    return QFileInfo::exists(FServerListFile) || CreateServerList();
}

bool TWMSEngine::CreateServerList()
{
    LastMessage.clear();
    QSaveFile out(FServerListFile);
    const QByteArray text = "<?xml version=\"1.0\"?>\r\n<WMS_ServerList>\r\n</WMS_ServerList>\r\n";
    // QSaveFile puts the file in place only at commit, so a failed write leaves no half-written
    // list behind.
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) {
        LastMessage = QStringLiteral("Операция: Создание файла: ") + FServerListFile +
                      QStringLiteral("\rОшибка: ") + out.errorString();
        return false;
    }
    return true;
}

bool TWMSEngine::LoadServerList()
{
    LastMessage.clear();
    // Emptied before the file is read, so a failed load leaves no servers rather than the former
    // ones.
    FServers.clear();
    QDomDocument doc;
    QString error;
    if (!LoadXmlFile(FServerListFile, doc, error)) {
        LastMessage = QStringLiteral("Операция: Чтение серверов :") + FServerListFile +
                      QStringLiteral("\rОшибка: ") + error;
        return false;
    }
    ReadServers(doc.documentElement());
    return true;
}

void TWMSEngine::ReadServers(const QDomElement& Root)
{
    FServers.clear();
    // Another root name gives an empty list without a message, and LoadServerList still reports
    // success.
    if (ElementName(Root).compare(QStringLiteral("WMS_ServerList"), Qt::CaseInsensitive) != 0)
        return;
    for (const QDomElement& server : ChildElements(Root, QStringLiteral("Server"), Qt::CaseInsensitive)) {
        const QDomElement description = ChildElement(server, QStringLiteral("Description"));
        const QDomElement http = ChildElement(server, QStringLiteral("HTTP"));
        if (!description.isNull() && !http.isNull() && !description.text().isEmpty() &&
            !http.text().isEmpty())
            ParseServer(server);
    }
}

void TWMSEngine::ParseServer(const QDomElement& Server)
{
    TWMSServer s;
    s.Description = ChildText(Server, QStringLiteral("Description"));
    s.Url = ChildText(Server, QStringLiteral("HTTP"));
    // The presence of the element alone makes the mark; its text is not read.
    s.IsDefault = !ChildElement(Server, QStringLiteral("Default")).isNull();
    const QDomElement timeouts = ChildElement(Server, QStringLiteral("Timeouts"));
    s.Connect = orDefault(numberOf(timeouts, QStringLiteral("Connect")), FDefConnect);
    s.Send = orDefault(numberOf(timeouts, QStringLiteral("Send")), FDefSend);
    s.Receive = orDefault(numberOf(timeouts, QStringLiteral("Receive")), FDefReceive);
    const QDomElement limits = ChildElement(Server, QStringLiteral("PixelLimits"));
    s.MaxWidth = orDefault(numberOf(limits, QStringLiteral("Width")), FDefMaxWidth);
    s.MaxHeight = orDefault(numberOf(limits, QStringLiteral("Height")), FDefMaxHeight);
    // The first default kept in FServers wins and later marks are dropped. A default server
    // refused by AddServer as a duplicate is not in FServers, so it does not take the mark from a
    // later one.
    for (const TWMSServer& other : FServers)
        if (other.IsDefault)
            s.IsDefault = false;
    AddServer(s);
}

void TWMSEngine::AddServer(const TWMSServer& Server)
{
    // Letter case is ignored here, while TimeoutOf, CapabilitiesFileOf and StoreCapabilities
    // compare URLs exactly. Callers should therefore pass the URL as FServers holds it.
    for (const TWMSServer& s : FServers)
        if (s.Url.compare(Server.Url, Qt::CaseInsensitive) == 0)
            return;
    FServers.append(Server);
}

// In seconds; a URL that is not listed gets the default of 60.
int TWMSEngine::TimeoutOf(const QString& Url) const
{
    for (const TWMSServer& s : FServers)
        if (s.Url == Url)
            return s.Connect;
    return FDefConnect;
}

QString TWMSEngine::CapabilitiesFileOf(const QString& Url) const
{
    for (const TWMSServer& s : FServers)
        if (s.Url == Url)
            return s.CapabilitiesFile;
    return {};
}

QString TWMSEngine::UrlOf(int Index, const QString& Description) const
{
    // Both index and description must match, so an index that no longer fits the list gives an
    // empty string, not another server's address. The index tells apart servers with equal
    // descriptions.
    if (Index < 0 || Index >= FServers.size() || FServers[Index].Description != Description)
        return {};
    return FServers[Index].Url;
}

QString TWMSEngine::CapabilitiesUrl(const QString& Url)
{
    const QString query = QStringLiteral("SERVICE=WMS&REQUEST=GetCapabilities&VERSION=1.3.0");
    // "wms" gets "?" and the query, "wms?map=a" gets "&" first, and "wms?" or "wms?map=a&" takes
    // the query directly.
    const int mark = Url.indexOf(QLatin1Char('?'));
    if (mark < 0)
        return Url + QLatin1Char('?') + query;
    if (mark == Url.size() - 1 || Url.endsWith(QLatin1Char('&')))
        return Url + query;
    return Url + QLatin1Char('&') + query;
}

bool TWMSEngine::HttpGetToFile(const QString& Url, const QString& FileName)
{
    LastMessage.clear();
    // Looked up by the bare server URL; the request URL with its query would match no listed
    // server.
    const int timeout = TimeoutOf(Url);
    const QString requestUrl = CapabilitiesUrl(Url);
    if (!IsWebAddress(requestUrl)) {
        LastMessage = NotWebAddressText(Url);
        return false;
    }

    // A manager for each call, so cookies and connections are not carried from one download to the
    // next. NoProxy makes the connection direct, past any application proxy.
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    manager.setCookieJar(new QNetworkCookieJar(&manager));
    QNetworkRequest request{QUrl(requestUrl)};
    request.setRawHeader("Accept", "text/html, */*");
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Mozilla/3.0 (compatible; Indy Library)"));
    // Follows redirects from http to https but not from https back to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(15);

    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    QTimer silence; // the read time-out: restarted whenever data arrives
    silence.setSingleShot(true);
    bool timedOut = false;
    // The flag is set before abort(), which itself emits finished and so ends the loop. Without
    // the flag the outcome would read as a cancelled request instead of the time-out.
    QObject::connect(&silence, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    // start() without an argument reuses the interval set below. A Connect of 60 thus means 60
    // seconds of silence; a slow download that keeps delivering has no overall limit.
    QObject::connect(reply, &QNetworkReply::downloadProgress, &silence, [&] { silence.start(); });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    silence.start(timeout * 1000);
    // A reply that is already finished emits no second finished signal, so entering the loop then
    // would leave nothing to end it.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    silence.stop();

    // Declared after the manager, so the reply is destroyed first and leaves its parent's children
    // before the manager deletes them.
    const std::unique_ptr<QNetworkReply> owned(reply);
    if (timedOut) {
        LastMessage = QString::fromUtf8(TimeoutText);
        return false;
    }
    if (reply->error() != QNetworkReply::NoError) {
        LastMessage = replyFailure(*reply);
        return false;
    }
    // An answer without a content type is refused before its body is read or the target file
    // touched.
    if (reply->header(QNetworkRequest::ContentTypeHeader).toString().isEmpty() &&
        reply->rawHeader("Content-Type").isEmpty()) {
        LastMessage = QStringLiteral("ContentType=0");
        return false;
    }
    const QByteArray body = reply->readAll();
    QSaveFile out(FileName);
    if (!out.open(QIODevice::WriteOnly) || out.write(body) != body.size() || !out.commit()) {
        LastMessage = QStringLiteral("Не удалось записать файл: ") + FileName;
        return false;
    }
    return true;
}

// Only the root's name is checked, with exact case. A file that cannot be read or parsed gives an
// empty name and ends in the general validation message; the parser's own text is not passed on.
bool TWMSEngine::ValidateCapabilities(const QString& FileName)
{
    LastMessage.clear();
    QDomDocument doc;
    QString error;
    const QString name = LoadXmlFile(FileName, doc, error) ? ElementName(doc.documentElement()) : QString();
    if (name == QStringLiteral("ServiceExceptionReport")) {
        LastMessage = QStringLiteral("ServiceExceptionReport");
        return false;
    }
    if (name == QStringLiteral("WMS_Capabilities") || name == QStringLiteral("WMT_MS_Capabilities"))
        return true;
    LastMessage = QStringLiteral("Ошибка валидации");
    return false;
}

bool TWMSEngine::StoreCapabilities(const QString& Url, const QString& SourceFile)
{
    LastMessage.clear();
    const auto taken = [this](const QString& Path) {
        for (const TWMSServer& s : FServers)
            if (s.CapabilitiesFile == Path)
                return true;
        return false;
    };
    QString name = NewCapabilitiesFileName();
    // Draws again while the name belongs to a server's stored document, so one server's file is
    // never replaced by another's.
    while (taken(FWmsDir + name))
        name = NewCapabilitiesFileName();
    const QString target = FWmsDir + name;
    // QFile::copy does not overwrite, so a leftover file of the same name has to go first.
    QFile::remove(target);
    if (!QFile::copy(SourceFile, target)) {
        LastMessage = QStringLiteral("Не удалось сохранить файла: ") + target;
        return false;
    }
    for (TWMSServer& s : FServers)
        if (s.Url == Url)
            s.CapabilitiesFile = target;
    // For a URL outside the list no server takes the path, and this field is the only place that
    // keeps it.
    FLastCapabilitiesFile = target;
    return true;
}

QString TWMSEngine::NewCapabilitiesFileName()
{
    return QStringLiteral("wms_") + RandomDigits(9) + QStringLiteral(".xml");
}

// Must not be called while servers hold stored paths: CapabilitiesFileOf returns them without
// checking that the file still exists.
void TWMSEngine::ClearTempFolders()
{
    DeleteFolderFiles(FWmsDir);
    DeleteFolderFiles(FTmpDir);
}

bool TWMSEngine::FetchCapabilities(const QString& Url, QString& File, bool* StoreFailed)
{
    platform::WaitCursor wait;
    if (StoreFailed)
        *StoreFailed = false;
    // Also empties File when nothing is stored, so it names no document after a failure.
    File = CapabilitiesFileOf(Url);
    if (!File.isEmpty())
        return true;
    if (!HttpGetToFile(Url, FTmpCapabilitiesFile) || !ValidateCapabilities(FTmpCapabilitiesFile))
        return false;
    if (!StoreCapabilities(Url, FTmpCapabilitiesFile)) {
        if (StoreFailed)
            *StoreFailed = true;
        return false;
    }
    File = CapabilitiesFileOf(Url);
    // Reached for a URL that no server has in exactly this spelling; such a document is downloaded
    // again at each call.
    if (File.isEmpty())
        File = FLastCapabilitiesFile;
    return true;
}

void TWMSEngine::FillServerListView(QTreeWidget* List, const QString& Selected) const
{
    using C = TFormWMSServerList::Column;
    // Rows are appended in the order of FServers and the list is not cleared first, so the caller
    // must empty it. When several servers share the selected description, the last of them stays
    // current.
    for (const TWMSServer& s : FServers) {
        auto* row = new QTreeWidgetItem(List);
        row->setText(C::ColDescription, s.Description);
        row->setText(C::ColUrl, s.Url);
        row->setText(C::ColConnect, QString::number(s.Connect));
        row->setText(C::ColSend, QString::number(s.Send));
        row->setText(C::ColReceive, QString::number(s.Receive));
        row->setText(C::ColWidth, QString::number(s.MaxWidth));
        row->setText(C::ColHeight, QString::number(s.MaxHeight));
        TFormWMSServerList::SetDefaultMark(row, s.IsDefault);
        if (!Selected.isEmpty() && s.Description == Selected) {
            List->setCurrentItem(row);
            List->setFocus();
        }
    }
}
