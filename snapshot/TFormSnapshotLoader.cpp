/*
 * Runs a browser window from request to captured picture. The constructor builds the controls,
 * wires the page's signals and reads the request; the first show then starts a timer whose tick
 * clicks BRefresh, and the derived loader's handler takes over from there. BSave goes the same
 * way, by clicking BProcess, so the derived class supplies the real work and calls LoadAddress,
 * RunPageScripts and CaptureBrowser for it. FPageReady joins the page's signals to the timer, and
 * EAddress keeps the current address for a later reload. StartLoaderRun has to come before the
 * window is made, since AppDir is the root of the default file names and of the browser profile.
 */
#include "snapshot/TFormSnapshotLoader.h"

#include "core/gui/DialogControls.h"

#include "core/base/GlobalVar.h"
#include "core/base/IniFiles.h"
#include "core/base/Messages.h"
#include "webmaps/ck63/WebMapSettings.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineCertificateError>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <clocale>

namespace {

// Period of TimerRefresh. A tick that finds FPageReady false leaves the timer running, so this is
// also the polling step.
constexpr int RefreshDelayMs = 100;

} // namespace

TLoaderPage::TLoaderPage(QWebEngineProfile* Profile, QObject* Parent) : QWebEnginePage(Profile, Parent)
{
    // Ostrawn's page is a file of its own that loads the Maps script from the web.
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    // The error is answered inside the signal, so a load never hangs on an open decision. Copies
    // of the error object share their state, so rejecting this copy reaches the engine.
    connect(this, &QWebEnginePage::certificateError, this, [this](QWebEngineCertificateError Error) {
        ++RefusedCertificates;
        Error.rejectCertificate();
    });
}

QWebEnginePage* TLoaderPage::createWindow(WebWindowType /*Type*/)
{
    // New tabs, background tabs, popups and windows alike: the page stays as it is.
    ++RefusedWindows;
    // A null page tells Qt WebEngine that nobody takes the new window, and the request is dropped.
    return nullptr;
}

TLoaderFiles LoaderFiles(const QStringList& Arguments)
{
    // Only exactly three arguments count. With two or four, even the given paths are ignored and
    // all three defaults apply.
    if (Arguments.size() == 3)
        return {Arguments[0], Arguments[1], Arguments[2]};
    // Needs AppDir, which StartLoaderRun fills.
    const QString dcef3 = GlobalVar.Settings.AppDir + QStringLiteral("/dcef3");
    return {dcef3 + QStringLiteral("/in.ini"), dcef3 + QStringLiteral("/out.ini"),
            dcef3 + QStringLiteral("/out.bmp")};
}

bool ReadLoaderRequest(const TLoaderFiles& Files, TSnapshotRequestText& Request)
{
    if (ReadSnapshotRequest(Files.Input, Request))
        return true;
    ShowInfo(QStringLiteral("no in.ini found"));
    return false;
}

QString LoaderAppDir(const QString& LoaderFolder)
{
    // cleanPath drops a trailing slash, without which fileName() would be empty and the test below
    // would miss. For example "/opt/prog/dcef3/" becomes "/opt/prog/dcef3", its name matches, and
    // the program folder is "/opt/prog"; "/opt/prog" itself stays as it is.
    const QFileInfo folder(QDir::cleanPath(QFileInfo(LoaderFolder).absoluteFilePath()));
    const QString programDir =
        folder.fileName() == QLatin1String("dcef3") ? folder.absolutePath() : folder.absoluteFilePath();
    return RunDataFolder(programDir);
}

void StartLoaderRun(const QString& LoaderFolder)
{
    TSettings& s = GlobalVar.Settings;
    // AppDir comes first because the settings file name below is made from it.
    s.AppDir = LoaderAppDir(LoaderFolder);
    s.IniFile = s.AppDir + QStringLiteral("/dcef3/settings.ini");
    s.IniFile2 = s.IniFile;
    // Makes the C library's number functions use the point. On Unix the Qt application object sets
    // the C locale from the environment when it is built, so this lasts only when it runs after
    // that.
    std::setlocale(LC_NUMERIC, "C");
    // The same for code that formats through the default QLocale: 1234567.5 is written without
    // group separators. setDefault takes a copy, so the option has to be set before it.
    QLocale numbers(QLocale::C);
    numbers.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(numbers);
    // Comes last, as it needs the file name set above.
    LoadWebMapSettings(s.IniFile, QString::fromLatin1(LoaderSettingsSection));
}

// Leaves a complete window even when the request cannot be read; only FRequestRead then stays
// false, so the creator must ask RequestRead() before showing it. The real title waits in Title_
// until the first show.
TFormSnapshotLoader::TFormSnapshotLoader(const QStringList& Arguments, const QString& Title,
                                         const QString& ProfileName, QWidget* Parent)
    : QMainWindow(Parent), Title_(Title)
{
    setWindowTitle(QStringLiteral("Инициализация. Ожидайте..."));
    const QString dcef3 = GlobalVar.Settings.AppDir + QStringLiteral("/dcef3");
    const QString profileDir = dcef3 + QLatin1Char('/') + ProfileName;
    // A profile with a storage name keeps its data on disk. Both paths are set before
    // buildControls makes the first page on this profile.
    Profile_ = new QWebEngineProfile(ProfileName, this);
    Profile_->setPersistentStoragePath(profileDir);
    Profile_->setCachePath(profileDir + QStringLiteral("/Cache"));
    buildControls();
    // Needs Page, which buildControls has just made.
    connectBrowser();

    // FormCreate, common part.
    FCanClose = false;
    FClosing = false;
    const TLoaderFiles files = LoaderFiles(Arguments);
    FInputFile = files.Input;
    FResultFile = files.Result;
    FBitmapFile = files.Bitmap;
    if (!ReadLoaderRequest(files, FRequest))
        return;
    FRequestRead = true;
}

// Left to the base destructor, the children would go in the order they were made, and the profile
// was made before the view. Page is a child of the view and goes with it. Deleting both here also
// takes them off their parents' lists, so they are not deleted twice.
TFormSnapshotLoader::~TFormSnapshotLoader()
{
    // The page goes before its profile.
    delete ChromiumWindow1;
    ChromiumWindow1 = nullptr;
    delete Profile_;
}

void TFormSnapshotLoader::buildControls()
{
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    PanelTop = new QWidget(central);
    PanelTop->setObjectName(QStringLiteral("PanelTop"));
    PanelTop->setFixedHeight(41);
    auto* top = new QHBoxLayout(PanelTop);
    BParams = new QToolButton(PanelTop);
    BParams->setObjectName(QStringLiteral("BParams"));
    BParams->setText(QStringLiteral("..."));
    BParams->setToolTip(QStringLiteral("Параметры пересчета координат"));
    ProgressBar1 = new QProgressBar(PanelTop);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    BHideCtrl2 = new QToolButton(PanelTop);
    BHideCtrl2->setObjectName(QStringLiteral("BHideCtrl2"));
    BHideCtrl2->setText(QStringLiteral("Убрать управление"));
    BHideCtrl2->setToolTip(QStringLiteral("Убрать кнопки управления на карте/ Вернуть исходное состояние"));
    BHideCtrl2->setCheckable(true);
    BSave = commandButton(PanelTop, "BSave", QStringLiteral("В карту"));
    QFont bold = BSave->font();
    bold.setBold(true);
    BSave->setFont(bold);
    BCancel = commandButton(PanelTop, "BCancel", QStringLiteral("Отмена"));
    // A main window, unlike a dialog, does nothing on Escape by itself.
    BCancel->setShortcut(QKeySequence(Qt::Key_Escape));
    top->addWidget(BParams);
    top->addWidget(ProgressBar1, 1);
    top->addWidget(BHideCtrl2);
    top->addWidget(BSave);
    top->addWidget(BCancel);
    outer->addWidget(PanelTop);

    auto* bodyWidget = new QWidget(central);
    Body = new QHBoxLayout(bodyWidget);
    Body->setContentsMargins(0, 0, 0, 0);
    Body->setSpacing(0);

    PanelCtrl = new QWidget(bodyWidget);
    PanelCtrl->setObjectName(QStringLiteral("PanelCtrl"));
    PanelCtrl->setFixedWidth(201);
    auto* ctrl = new QFormLayout(PanelCtrl);
    // Edit is a reference to the pointer, so each call fills the member field named in it as well
    // as adding the row. The order of the calls is the order on the panel.
    const auto row = [&](const QString& Caption, QLineEdit*& Edit, const char* Name) {
        Edit = lineEdit(PanelCtrl, Name);
        ctrl->addRow(Caption, Edit);
    };
    row(QStringLiteral("Центр X:"), ECenterX, "ECenterX");
    row(QStringLiteral("Центр Y:"), ECenterY, "ECenterY");
    row(QStringLiteral("Lat"), ELat, "ELat");
    row(QStringLiteral("Lon"), ELon, "ELon");
    row(QStringLiteral("Центр XM:"), ECenterXMerc, "ECenterXMerc");
    row(QStringLiteral("Центр YM:"), ECenterYMerc, "ECenterYMerc");
    row(QStringLiteral("Ширина:"), EWidth, "EWidth");
    row(QStringLiteral("Висота:"), EHeight, "EHeight");
    BRefresh = commandButton(PanelCtrl, "BRefresh", QStringLiteral("Оновити"));
    BProcess = commandButton(PanelCtrl, "BProcess", QStringLiteral("Зберегти"));
    BCalculator = commandButton(PanelCtrl, "BCalculator", QStringLiteral("Калькулятор"));
    BHideCtrl = commandButton(PanelCtrl, "BHideCtrl", QStringLiteral("Приховати кнопки"));
    ctrl->addRow(BRefresh, BProcess);
    ctrl->addRow(BCalculator, BHideCtrl);
    row(QStringLiteral("Центр XM*"), ECenterXMercGet, "ECenterXMercGet");
    row(QStringLiteral("Центр YM*"), ECenterYMercGet, "ECenterYMercGet");
    row(QStringLiteral("Lat*"), ELatGet, "ELatGet");
    row(QStringLiteral("Lon*"), ELonGet, "ELonGet");
    row(QStringLiteral("Центр X*"), ECenterXGet, "ECenterXGet");
    row(QStringLiteral("Центр Y*"), ECenterYGet, "ECenterYGet");
    row(QStringLiteral("Ширина*"), EWidthGet, "EWidthGet");
    row(QStringLiteral("Висота*"), EHeightGet, "EHeightGet");
    // The two buttons share a parent and so exclude each other. With Merc disabled, the user
    // cannot leave PseudoMerc.
    EProjMerc = new QRadioButton(QStringLiteral("Merc"), PanelCtrl);
    EProjMerc->setObjectName(QStringLiteral("EProjMerc"));
    EProjMerc->setEnabled(false);
    EProjPseudoMerc = new QRadioButton(QStringLiteral("PseudoMerc"), PanelCtrl);
    EProjPseudoMerc->setObjectName(QStringLiteral("EProjPseudoMerc"));
    EProjPseudoMerc->setChecked(true);
    ctrl->addRow(EProjMerc, EProjPseudoMerc);
    EAddress = lineEdit(PanelCtrl, "EAddress");
    ctrl->addRow(EAddress);
    // Hidden but still enabled, which matters: click() on BRefresh, BProcess and BHideCtrl works
    // in a hidden panel, and BSave, the timer and BHideCtrl2 depend on that.
    PanelCtrl->hide();
    Body->addWidget(PanelCtrl);

    PanelInfo = new QWidget(bodyWidget);
    PanelInfo->setObjectName(QStringLiteral("PanelInfo"));
    PanelInfo->setFixedWidth(172);
    auto* info = new QVBoxLayout(PanelInfo);
    info->setContentsMargins(10, 10, 10, 10);
    MemoInfo = new QPlainTextEdit(PanelInfo);
    MemoInfo->setObjectName(QStringLiteral("MemoInfo"));
    MemoInfo->setReadOnly(true);
    MemoInfo->setLineWrapMode(QPlainTextEdit::NoWrap);
    info->addWidget(MemoInfo);
    Body->addWidget(PanelInfo);
    outer->addWidget(bodyWidget, 1);
    setCentralWidget(central);

    // Has a parent but no place in a layout yet; that is left to the derived loader, through Body.
    ChromiumWindow1 = new QWebEngineView(bodyWidget);
    ChromiumWindow1->setObjectName(QStringLiteral("ChromiumWindow1"));
    Page = new TLoaderPage(Profile_, ChromiumWindow1);
    ChromiumWindow1->setPage(Page);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(19);
    setStatusBar(StatusBar1);

    // MainMenu1: its two items are never shown, only reached by their keys.
    Ctrl1 = new QAction(QStringLiteral("Ctrl"), this);
    Ctrl1->setObjectName(QStringLiteral("Ctrl1"));
    Ctrl1->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F12));
    Exit1 = new QAction(QStringLiteral("Exit"), this);
    Exit1->setObjectName(QStringLiteral("Exit1"));
    // A shortcut works only once its action belongs to a widget.
    addAction(Ctrl1);
    addAction(Exit1);

    TimerRefresh = new QTimer(this);
    TimerRefresh->setObjectName(QStringLiteral("TimerRefresh"));
    TimerRefresh->setInterval(RefreshDelayMs);

    connect(BSave, &QPushButton::clicked, this, &TFormSnapshotLoader::BSaveClick);
    connect(BCancel, &QPushButton::clicked, this, &TFormSnapshotLoader::BCancelClick);
    connect(Exit1, &QAction::triggered, this, &TFormSnapshotLoader::Exit1Click);
    connect(Ctrl1, &QAction::triggered, this, &TFormSnapshotLoader::Ctrl1Click);
    connect(BHideCtrl2, &QToolButton::clicked, this, &TFormSnapshotLoader::BHideCtrl2Click);
    connect(TimerRefresh, &QTimer::timeout, this, &TFormSnapshotLoader::TimerRefreshTimer);
    // These three handlers are pure virtual here. Connecting them in the base constructor works
    // because the call is made at the click, when the derived object is complete.
    connect(BRefresh, &QPushButton::clicked, this, [this] { BRefreshClick(); });
    connect(BHideCtrl, &QPushButton::clicked, this, [this] { BHideCtrlClick(); });
    connect(BProcess, &QPushButton::clicked, this, [this] { BProcessClick(); });
}

void TFormSnapshotLoader::connectBrowser()
{
    // The page's events arrive as Qt signals, on this window's thread.
    connect(Page, &QWebEnginePage::urlChanged, this, [this](const QUrl& Url) {
        // EAddress follows redirects and clicked links too, so BHideCtrl2Click reloads the page
        // now shown and not the one first asked for.
        const QString address = Url.toString();
        StatusBar1->showMessage(address);
        EAddress->setText(address);
    });
    // The text is empty when the pointer leaves a link, which clears the status bar.
    connect(Page, &QWebEnginePage::linkHovered, this,
            [this](const QString& Text) { StatusBar1->showMessage(Text); });
    connect(Page, &QWebEnginePage::loadStarted, this, [this] {
        ProgressBar1->setMaximum(100);
        ProgressBar1->setValue(0);
    });
    connect(Page, &QWebEnginePage::loadProgress, this,
            [this](int Percent) { ProgressBar1->setValue(Percent); });
    // The success flag is ignored: FPageReady means that a load has ended, not that it worked.
    connect(Page, &QWebEnginePage::loadFinished, this, [this](bool) {
        ProgressBar1->setValue(100);
        FPageReady = true;
    });
}

void TFormSnapshotLoader::showEvent(QShowEvent* Event)
{
    QMainWindow::showEvent(Event);
    // Show events also come when a window is restored, and a second run would reload the page and
    // reset the result file.
    if (Shown_)
        return;
    Shown_ = true;
    // The browser exists with the window: the first page comes a moment after.
    setWindowTitle(Title_);
    // No page has been loaded yet, so no loadFinished would set this; without it the first tick
    // would wait for ever.
    FPageReady = true;
    TimerRefresh->start();
    BSave->setFocus();
    activateWindow();
    IniWriteString(FResultFile, QStringLiteral("RESULT"), QStringLiteral("STATUS"), QStringLiteral("CANCEL"));
}

void TFormSnapshotLoader::TimerRefreshTimer()
{
    if (!FPageReady)
        return;
    // Stopped before the click, so that a handler running its own event loop, such as a message
    // box, is not entered again by the next tick.
    TimerRefresh->stop();
    BRefresh->click();
}

void TFormSnapshotLoader::BSaveClick()
{
    // Goes through the button and not the handler, so a disabled BProcess blocks this way in as
    // well.
    BProcess->click();
}

void TFormSnapshotLoader::BCancelClick()
{
    close();
}

void TFormSnapshotLoader::Exit1Click()
{
    BCancel->click();
}

void TFormSnapshotLoader::Ctrl1Click()
{
    PanelCtrl->show();
}

void TFormSnapshotLoader::BHideCtrl2Click(bool Pressed)
{
    // Pressed is the state after the click. Pressing runs the loader's own hiding; releasing
    // undoes it by loading the page afresh, as there is no script here to bring the buttons back.
    if (Pressed)
        BHideCtrl->click();
    else
        LoadAddress(EAddress->text());
}

void TFormSnapshotLoader::LoadAddress(const QString& Address)
{
    // fromUserInput adds a scheme to a bare host name and turns an absolute file path into a file
    // URL.
    ChromiumWindow1->load(QUrl::fromUserInput(Address));
}

void TFormSnapshotLoader::RunPageScripts(const QStringList& Scripts)
{
    // runJavaScript returns before the script has run and its result is dropped here, so callers
    // cannot count on the effect when this method returns.
    for (const QString& script : Scripts)
        Page->runJavaScript(script);
}

bool TFormSnapshotLoader::CaptureBrowser(QSize& Size)
{
    // The picture is in device pixels: an 800 x 600 view at a pixel ratio of 2 gives 1600 x 1200.
    // RGB888 drops the alpha channel.
    const QImage picture = ChromiumWindow1->grab().toImage().convertToFormat(QImage::Format_RGB888);
    QSaveFile out(FBitmapFile);
    // The order matters, as each step needs the one before. QSaveFile writes to a temporary file
    // until commit(), so any failure leaves an earlier bitmap untouched.
    if (picture.isNull() || !out.open(QIODevice::WriteOnly) || !picture.save(&out, "BMP") || !out.commit()) {
        ShowError(QString(),
                  QStringLiteral("Ошибка записи файла: \"%1\".").arg(QDir::toNativeSeparators(FBitmapFile)));
        return false;
    }
    // Set only on success; after a failure the caller's value is unchanged.
    Size = picture.size();
    return true;
}

void TFormSnapshotLoader::closeEvent(QCloseEvent* Event)
{
    if (!FCanClose) {
        // The first request: the window goes from the screen and the browser stops; once it has,
        // the window's own close runs.
        FClosing = true;
        hide();
        // FClosing is already true here, so handlers set off by the signals of stop() can tell
        // that the window is going.
        ChromiumWindow1->stop();
        // Set before FormClose, so a close request made from within it, or any later one, is
        // accepted without running FormClose twice.
        FCanClose = true;
        FormClose();
    }
    Event->accept();
}
