// The shared frame of the snapshot loaders (Vantrel for the public cadastral map, Ostrawn for Google
// Maps): a window around a browser (Qt WebEngine) that shows the requested web map, lets the user
// settle the view, captures the browser area into a BMP and reports to Veldmark through the result
// file (see webmaps/ck63/SnapshotFiles.h). The two loaders add their page, buttons and result keys.
//
// Start: the loader's folder is its working folder; the program folder (AppDir) is that folder's
// parent (its "dcef3" removed), taken by the program's rule for its data folder, and the settings
// file is AppDir/dcef3/settings.ini. Arguments: request, result, bitmap; with any other number the
// three defaults AppDir/dcef3/in.ini, out.ini, out.bmp.
//
// Decisions:
// - From the moment the window shows, the result file says STATUS=CANCEL; only a capture writes more.
// - Pages may not open windows or tabs, and every certificate error is refused.
// - The capture is the browser widget's own picture (it needs no visible screen).
// - A request file that is missing ends the loader with "no in.ini found" and no result file; the
//   loader program asks before the web engine starts, so that nothing of the browser is started.
#pragma once

#include "webmaps/ck63/SnapshotFiles.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QWebEnginePage>

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QHBoxLayout;
class QStatusBar;
class QTimer;
class QToolButton;
class QWebEngineProfile;
class QWebEngineView;

// The loaders' page: no new windows or tabs, no certificate errors let through.
class TLoaderPage : public QWebEnginePage {
    Q_OBJECT
public:
    TLoaderPage(QWebEngineProfile* Profile, QObject* Parent);
    int RefusedWindows = 0;
    int RefusedCertificates = 0;

protected:
    QWebEnginePage* createWindow(WebWindowType Type) override;
};

// The files of a loader started with Arguments (see above).
struct TLoaderFiles {
    QString Input, Result, Bitmap;
};
TLoaderFiles LoaderFiles(const QStringList& Arguments);
// The request of Files read into Request; false after "no in.ini found" when it cannot be read.
bool ReadLoaderRequest(const TLoaderFiles& Files, TSnapshotRequestText& Request);

// AppDir of a loader in LoaderFolder: its parent when the folder is named "dcef3", else the folder
// itself; then the program's rule for its data folder (RunDataFolder).
QString LoaderAppDir(const QString& LoaderFolder);
// Fills the loader's run settings for a loader in LoaderFolder (AppDir, IniFile, the "." decimal
// point) and reads the web-map settings of its settings file.
void StartLoaderRun(const QString& LoaderFolder);

class TFormSnapshotLoader : public QMainWindow {
    Q_OBJECT
public:
    // FormCreate, common part: Arguments (without the program's name), the application title shown
    // once the browser exists, the browser profile's folder name under AppDir/dcef3.
    TFormSnapshotLoader(const QStringList& Arguments, const QString& Title, const QString& ProfileName,
                        QWidget* Parent = nullptr);
    ~TFormSnapshotLoader() override;

    // False when the loader is to end at once (no request, or a request out of its rules).
    bool RequestRead() const { return FRequestRead; }

    // ---- Controls ----
    QWidget* PanelTop = nullptr;
    QToolButton* BParams = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QToolButton* BHideCtrl2 = nullptr;
    QPushButton* BSave = nullptr;
    QPushButton* BCancel = nullptr;
    QWidget* PanelCtrl = nullptr;
    QLineEdit *ECenterX = nullptr, *ECenterY = nullptr, *ELat = nullptr, *ELon = nullptr;
    QLineEdit *ECenterXMerc = nullptr, *ECenterYMerc = nullptr, *EWidth = nullptr, *EHeight = nullptr;
    QPushButton *BRefresh = nullptr, *BProcess = nullptr, *BCalculator = nullptr, *BHideCtrl = nullptr;
    QLineEdit *ECenterXMercGet = nullptr, *ECenterYMercGet = nullptr, *ELatGet = nullptr, *ELonGet = nullptr;
    QLineEdit *ECenterXGet = nullptr, *ECenterYGet = nullptr, *EWidthGet = nullptr, *EHeightGet = nullptr;
    QRadioButton *EProjMerc = nullptr, *EProjPseudoMerc = nullptr;
    QLineEdit* EAddress = nullptr;
    QWidget* PanelInfo = nullptr;
    QPlainTextEdit* MemoInfo = nullptr;
    QWebEngineView* ChromiumWindow1 = nullptr;
    TLoaderPage* Page = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QAction* Ctrl1 = nullptr;
    QAction* Exit1 = nullptr;
    QTimer* TimerRefresh = nullptr;

    // ---- Fields ----
    QString FInputFile, FResultFile, FBitmapFile;
    bool FPageReady = false;
    bool FCanClose = false;
    bool FClosing = false;
    TSnapshotRequestText FRequest;

    // ---- Handlers ----
    void BSaveClick();
    void BCancelClick();
    void Exit1Click();
    void Ctrl1Click();
    void BHideCtrl2Click(bool Pressed);
    void TimerRefreshTimer();
    virtual void BRefreshClick() = 0;
    virtual void BHideCtrlClick() = 0;
    virtual void BProcessClick() = 0;

    // The browser area captured into FBitmapFile; false after the error box.
    bool CaptureBrowser(QSize& Size);
    // Runs each script in the page's main frame, one after the other (a failing one stops no other).
    void RunPageScripts(const QStringList& Scripts);
    // Loads an address typed or made (a URL or a file path).
    void LoadAddress(const QString& Address);

protected:
    // The body of the window beside the two left panels: the loader places its browser there.
    QHBoxLayout* Body = nullptr;
    bool FRequestRead = false;

    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    // The window's own close: the loader's settings stored.
    virtual void FormClose() {}

private:
    void buildControls();
    void connectBrowser();

    QString Title_;
    QWebEngineProfile* Profile_ = nullptr;
    bool Shown_ = false;
};
