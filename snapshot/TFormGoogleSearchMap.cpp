/*
 * Shows a Google map for one request and reports when its picture has been captured. The
 * constructor checks the request into FPage and fills the controls; BRefreshClick builds the page
 * from FPage and the controls, writes it to PageFile and loads it; BHideCtrlClick hides the map's
 * own controls; BProcessClick captures the browser area and writes the status. PageFile depends on
 * the CacheDir that the constructor sets once the request has passed its checks.
 */
#include "snapshot/TFormGoogleSearchMap.h"

#include "core/base/GlobalVar.h"
#include "core/base/IniFiles.h"
#include "core/base/Messages.h"
#include "webmaps/ck63/WebMapSettings.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QScreen>
#include <QToolButton>
#include <QWebEngineView>

namespace {

const char* const Instructions[] = {"Инструкция:",
                                    "1) Дождитесь загрузки ",
                                    "карты;",
                                    "2) Нажмите  кнопку",
                                    "\"Убрать управление\";",
                                    "3) Нажмите кнопку",
                                    "\"В карту\"",
                                    "",
                                    "Если подложка ",
                                    "загрузится в карту со ",
                                    "значительным ",
                                    "смещением, то в ",
                                    "Veldmark нажмите на ",
                                    "кнопку \"Настройки\" и ",
                                    "введите другие ",
                                    "коэфициенты сдвига ",
                                    "dx,dy",
                                    "",
                                    "Предупреждение! ",
                                    "Нельзя щелкать на ",
                                    "карте: поменяется ",
                                    "масштаб или центр и ",
                                    "картинка будет ",
                                    "загружена неправильно!"};

// Position is the zoom level, from 0 to GoogleMaxZoom, so the list needs GoogleMaxZoom + 1 = 21
// entries. Labels repeat (levels 5 and 6 both read 200 KM), so a level can be told only by its
// index, not by its text.
const char* const Zooms[] = {
    "10000 KM",   "5000   KM",   "2000   KM",   "1000   KM",   "500     KM",   "200     KM",   "200     KM",
    "100     KM", "50       KM", "20       KM", "10       KM", "5         KM", "2         KM", "1         KM",
    "500  M",     "200  M",      "200  M",      "100  M",      "50    M",      "20    M",      "10 M"};

// The map's own controls and attributions that the clean-up hides: class list and element number.
struct Hidden {
    const char* Classes;
    int Number;
};
// Number picks among the elements that carry all the listed classes, in document order. Setting
// display to none leaves an element in the document, so hiding number 0 does not shift numbers 1
// to 4.
const Hidden CleanUp[] = {
    {"gmnoprint", 0},   {"gm-control-active gm-fullscreen-control", 0},
    {"gmnoprint", 1},   {"gmnoprint", 2},
    {"gmnoprint", 3},   {"gm-style-cc", 0},
    {"gm-style-cc", 1}, {"gm-style-cc", 2},
    {"gm-style-cc", 3}, {"gm-style-cc", 4},
};

} // namespace

TFormGoogleSearchMap::TFormGoogleSearchMap(const QStringList& Arguments, QWidget* Parent)
    : TFormSnapshotLoader(Arguments, QString::fromUtf8(Title), QStringLiteral("gcache"), Parent)
{
    setObjectName(QStringLiteral("FormGoogleSearchMap"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // This window has no settings step of its own; the instructions send the user to Veldmark's
    // settings for dx,dy.
    BParams->hide();
    QStringList lines;
    for (const char* line : Instructions)
        lines << QString::fromUtf8(line);
    MemoInfo->setPlainText(lines.join(QLatin1Char('\n')));

    EMapIDBox = new QGroupBox(QStringLiteral("Тип карти"), PanelCtrl);
    EMapIDBox->setObjectName(QStringLiteral("EMapID"));
    auto* types = new QGridLayout(EMapIDBox);
    EMapID = new QButtonGroup(EMapIDBox);
    for (int i = 0; i < GoogleMapTypeCount; ++i) {
        auto* item = new QRadioButton(QString::fromLatin1(GoogleMapTypes[i]), EMapIDBox);
        // The button's id is the MAPID value itself, so button(FPage.MapId) and checkedId() need
        // no translation.
        EMapID->addButton(item, i);
        types->addWidget(item, i / 5, i % 5);
    }
    EMapID->button(0)->setChecked(true);
    EZoom = new QComboBox(PanelCtrl);
    EZoom->setObjectName(QStringLiteral("EZoom"));
    for (const char* zoom : Zooms)
        EZoom->addItem(QString::fromLatin1(zoom));
    EZoom->setCurrentIndex(GoogleMaxZoom);
    PanelCtrl->layout()->addWidget(EMapIDBox);
    PanelCtrl->layout()->addWidget(EZoom);

    PanelBrw = new QWidget(this);
    PanelBrw->setObjectName(QStringLiteral("PanelBrw"));
    // The browser sits in a plain panel without a layout, so the window's layout sizes PanelBrw
    // and leaves the browser at the fixed size given below. The picture has to match the request's
    // W and H, not the space available.
    ChromiumWindow1->setParent(PanelBrw);
    ChromiumWindow1->move(0, 2);
    Body->addWidget(PanelBrw, 1);
    if (!FRequestRead)
        return;

    // The request: its numbers checked first, then shown and applied.
    FPage.Api = WebMapSettings.GoogleMapsApi;
    FPage.Key = WebMapSettings.GoogleMapsKey;
    QString reason;
    if (!GooglePageValuesOf(FRequest, FPage, reason)) {
        ShowError(QString(), reason);
        // RunLoader asks the window whether its request was read before showing it. Clearing the
        // flag here turns a bad zoom, map type or size into an early end of the program.
        FRequestRead = false;
        return;
    }
    ECenterX->setText(FRequest.X);
    ECenterY->setText(FRequest.Y);
    EWidth->setText(FRequest.W);
    EHeight->setText(FRequest.H);
    ELat->setText(FRequest.Lat);
    ELon->setText(FRequest.Lon);
    // A missing zoom is -1, which leaves the combo box with nothing selected; BProcessClick looks
    // for that state later.
    EZoom->setCurrentIndex(FPage.Zoom);
    if (QAbstractButton* type = EMapID->button(FPage.MapId)) {
        type->setChecked(true);
    } else {
        // No map type asked: none chosen.
        EMapID->setExclusive(false);
        EMapID->checkedButton()->setChecked(false);
        EMapID->setExclusive(true);
    }
    GlobalVar.Settings.CacheDir = QFileInfo(FBitmapFile).absolutePath();
    ChromiumWindow1->setFixedSize(FPage.W, FPage.H);
    // The window grows with the picture but not below 950 by 600: a 1000 by 700 request gives 1192
    // by 800, a 640 by 480 one stays at 950 by 600.
    setFixedSize(std::max(950, FPage.W + 172 + 20), std::max(600, FPage.H + 41 + 19 + 40));
    // Centring comes after setFixedSize because rect() must already have the final size.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QString TFormGoogleSearchMap::PageFile() const
{
    return GlobalVar.Settings.CacheDir + QStringLiteral("/google.html");
}

QString TFormGoogleSearchMap::BuildGooglePage() const
{
    // Size, address and key stay as the constructor stored them; the point, zoom and map type come
    // from the controls, so a changed control takes effect at the next refresh. An empty choice
    // passes on as -1, which gives the page without a map.
    TGooglePageValues values = FPage;
    values.Lat = ELat->text();
    values.Lon = ELon->text();
    values.Zoom = EZoom->currentIndex();
    values.MapId = EMapID->checkedId();
    return GooglePageLines(values).join(QLatin1Char('\r'));
}

void TFormGoogleSearchMap::BRefreshClick()
{
    const QString file = PageFile();
    EAddress->setText(file);
    QString text = BuildGooglePage();
    // BuildGooglePage joins lines with a bare carriage return; the file gets CR LF pairs, with one
    // more after the last line.
    text.replace(QLatin1Char('\r'), QStringLiteral("\r\n"));
    const QByteArray bytes = text.toUtf8() + "\r\n";
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failed write
    // leaves an earlier google.html as it was and nothing is loaded.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        ShowError(QString(),
                  QStringLiteral("Ошибка записи файла: \"%1\".").arg(QDir::toNativeSeparators(file)));
        return;
    }
    LoadAddress(file);
}

QStringList TFormGoogleSearchMap::CleanUpScripts()
{
    QStringList scripts;
    // Each element gets its own script. In a single script, one absent element would throw and the
    // statements after it would not run.
    for (const Hidden& h : CleanUp)
        scripts << QStringLiteral("document.getElementsByClassName('%1')[%2].style.display = 'none';")
                       .arg(QLatin1String(h.Classes))
                       .arg(h.Number);
    return scripts;
}

void TFormGoogleSearchMap::BHideCtrlClick()
{
    RunPageScripts(CleanUpScripts());
}

void TFormGoogleSearchMap::BProcessClick()
{
    // Either value at -1 means the page was built without a map, so the check stands before the
    // capture.
    if (EZoom->currentIndex() < 0 || EMapID->checkedId() < 0) {
        ShowWarning(QStringLiteral("В запросе нет масштаба или типа карты."));
        return;
    }
    QSize size;
    // A failed capture leaves the window open and STATUS unwritten, so the user can try again.
    if (!CaptureBrowser(size))
        return;
    IniWriteString(FResultFile, QStringLiteral("RESULT"), QStringLiteral("STATUS"), QStringLiteral("OK"));
    close();
}
