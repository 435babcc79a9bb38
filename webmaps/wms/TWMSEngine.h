// The WMS client's core, one object for the run (WmsEngine): the servers of "WMS_ServerList.xml"
// in the program folder, the default time-outs and pixel limits, the working folders of the run
// (<cache>/tmp/ and <cache>/wms/) and the capabilities fetch: download, check, store for the run.
//
// "WMS_ServerList.xml": root WMS_ServerList (any case) with Server elements (any case), each with
// HTTP (the URL) and Description, optionally Timeouts (Connect, Send, Receive), PixelLimits (Width,
// Height), the mark Default and the layer dialog's DefaultValues. The empty file has three lines.
//
// Decisions:
// - URLs are kept as written; a URL equal to a listed one without regard to case is a duplicate
//   and keeps the first server.
// - Only http and https addresses are requested; another scheme fails with its message.
// - Of the server values only Connect is applied (the read time-out of the capabilities download);
//   Send, Receive and the pixel limits are shown and stored.
// - A listed server's document is requested once per run, until the list is read again.
// - The download waits in a local event loop that takes no user input, so windows keep drawing.
#pragma once

#include <QList>
#include <QString>
#include <memory>

class QDomElement;
class QTreeWidget;

struct TWMSServer {
    QString Description;
    QString Url;
    QString CapabilitiesFile; // stored this run; empty until fetched
    int Connect = 60;
    int Send = 60;
    int Receive = 300;
    int MaxWidth = 2048;
    int MaxHeight = 2048;
    bool IsDefault = false;
};

class TWMSEngine {
public:
    // The paths of the run, the folders made, the list created when missing and read, the folders
    // emptied; each failure is shown in the box "Ошибка инициализации WMS" and the start goes on.
    TWMSEngine();
    // Only the defaults and the paths of the run: no folder, file or message (readers and tests).
    struct Unstarted {};
    explicit TWMSEngine(Unstarted);
    ~TWMSEngine();
    TWMSEngine(const TWMSEngine&) = delete;
    TWMSEngine& operator=(const TWMSEngine&) = delete;

    bool FCapabilitiesLoaded = false;
    QList<TWMSServer> FServers;
    const int FDefConnect = 60;
    const int FDefSend = 60;
    const int FDefReceive = 300;
    const int FDefMaxWidth = 2048;
    const int FDefMaxHeight = 2048;
    QString FTableFile;           // <cache>/WMSСервер.tab
    QString FTmpDir;              // <cache>/tmp/
    QString FWmsDir;              // <cache>/wms/
    QString FTmpCapabilitiesFile; // FTmpDir + "tmp_wms.xml"
    QString FServerListFile;      // <program folder>/WMS_ServerList.xml
    QString FLastCrsParam;        // "CRS=..." or "SRS=..." of the GetMap request built last
    QString FLastImageFormat;     // "image/png" of the GetMap request built last
    QString FLastCapabilitiesFile;

    // Each false leaves its reason in LastMessage.
    bool CreateFolders();
    bool EnsureServerList();
    bool CreateServerList();
    bool LoadServerList();
    // Step two of LoadServerList: FServers from the document's root.
    void ReadServers(const QDomElement& Root);
    void ParseServer(const QDomElement& Server);
    void AddServer(const TWMSServer& Server);
    int TimeoutOf(const QString& Url) const;
    QString CapabilitiesFileOf(const QString& Url) const;
    // The URL of the server at Index (0-based) when its description is Description; else empty.
    QString UrlOf(int Index, const QString& Description) const;
    static QString CapabilitiesUrl(const QString& Url);
    // Downloads the capabilities document of the server URL Url into FileName.
    bool HttpGetToFile(const QString& Url, const QString& FileName);
    bool ValidateCapabilities(const QString& FileName);
    bool StoreCapabilities(const QString& Url, const QString& SourceFile);
    static QString NewCapabilitiesFileName();
    // The stored documents and the scratch files of the run go.
    void ClearTempFolders();

    // The capabilities fetch: the document stored for Url in this run, else downloaded, checked and
    // stored. False with LastMessage when a step fails (StoreFailed, when given, tells that the
    // document came but could not be stored); File is the document's path.
    bool FetchCapabilities(const QString& Url, QString& File, bool* StoreFailed = nullptr);
    // Appends one row per server to the server list dialog's list (TFormWMSServerList's columns,
    // no change mark) and makes the row captioned Selected the current one.
    void FillServerListView(QTreeWidget* List, const QString& Selected) const;
};

// The engine of the run (nullptr before the web maps were installed); deleted with the application.
extern std::unique_ptr<TWMSEngine> WmsEngine;
// Makes the engine of the run anew (the program's start; tests after changing the run's folders).
TWMSEngine& CreateWmsEngine();
// True for an address Qt Network may request for the WMS client: http and https only.
bool IsWebAddress(const QString& Url);
// The text for an address of another scheme.
QString NotWebAddressText(const QString& Url);
