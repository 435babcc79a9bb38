/*
 * Shows the public cadastral map around an SK-63 point and reports the captured view in SK-63
 * again. BRefreshClick takes the centre through Sk63ToMercatorCentre into a page address;
 * BProcessClick reads the address back, captures the view and returns its centre through
 * MercatorToSk63 into the result file. The zone chosen in ComboBoxZona is passed to the shared
 * CK63 form before the forward conversion, and the way back uses that same form. The zone is kept
 * between runs in the settings file.
 */
#include "snapshot/TFormPublicSearchMap.h"

#include "core/base/GlobalVar.h"
#include "core/base/IniFiles.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/settings/StyleText.h"
#include "engine/view/EngineDialog.h"
#include "snapshot/Cs2csConversion.h"
#include "snapshot/PublicMapRoutines.h"
#include "webmaps/ck63/TFormCK63.h"
#include "webmaps/ck63/WebMapSettings.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QWebEngineView>

#include <exception>

namespace {

// The key holds the whole item text, such as "5-я зона", not a number, because selectZone looks
// the stored value up among the combo box items.
const QString ZoneKey = QStringLiteral("Interface_Zona");

const char* const Instructions[] = {"Инструкция:",
                                    "1) Укажите вашу зону в ",
                                    "случае перехода из ",
                                    "местной системы;",
                                    "2) В поле поиска ",
                                    "введите кадастровый ",
                                    "номер и нажмите на ",
                                    "поиск или переместите ",
                                    "карту к участку;",
                                    "3) Нажмите  кнопку",
                                    "\"Убрать управление\";",
                                    "4) Нажмите кнопку",
                                    "\"В карту\"",
                                    "",
                                    "Если подложка ",
                                    "загрузится в карту со ",
                                    "значительным ",
                                    "смещением, то в этом ",
                                    "окне нажмите на кнопку ",
                                    "\"Настройки\" и введите ",
                                    "другие коэфициенты ",
                                    "сдвига dx,dy"};

// The elements of the outside page that the clean-up hides: an identifier, or a class list whose
// first element goes.
struct Hidden {
    bool Id;
    const char* Name;
};
// For a class list, getElementsByClassName wants an element to carry all the names, in any order,
// and may match several; the scripts take the first. Identifiers go through getElementById
// instead.
const Hidden CleanUp[] = {
    {true, "info_poll_block"},
    {false, "kite kite--top kite--fill"},
    {true, "sub-navbar-public_map"},
    {false, "ol-zoom ol-unselectable ol-control zoom-desktop"},
    {true, "info_buttons_review"},
    {false, "ol-unselectable ol-control layer-switcher"},
    {false, "menu menu--closed no-print"},
    {false, "ol-scale-line-inner white"},
    {false, "ol-attribution ol-unselectable ol-control ol-collapsed"},
    {false, "ol-attribution ol-unselectable ol-control"},
    {false, "grecaptcha-badge"},
    {false, "shepherd-content"},
    // Once the collapsed attribution is hidden, these reach the next element of the same list.
    {false, "ol-attribution ol-unselectable ol-control ol-collapsed"},
    {false, "ol-attribution ol-unselectable ol-control"},
};

// Serves both zone texts and eastings: "5-я зона" and "5312345.6" give 5. Empty text, or text that
// starts with a sign or a space, gives -1, which callers take as no zone.
int zoneDigit(const QString& Text)
{
    return !Text.isEmpty() && Text.at(0).isDigit() ? Text.at(0).digitValue() : -1;
}

QString conversionError(const QString& Reason)
{
    return QStringLiteral("Ошибка преобразование координат: ") + Reason;
}

} // namespace

TFormPublicSearchMap::TFormPublicSearchMap(const QStringList& Arguments, QWidget* Parent)
    : TFormSnapshotLoader(Arguments, QString::fromUtf8(Title), QStringLiteral("cache"), Parent)
{
    setObjectName(QStringLiteral("FormPublicSearchMap"));
    resize(950, 600);
    LabelZona = new QLabel(QStringLiteral("Зона СК-63:"), PanelTop);
    ComboBoxZona = new QComboBox(PanelTop);
    ComboBoxZona->setObjectName(QStringLiteral("ComboBoxZona"));
    for (int z = 1; z <= 7; ++z)
        ComboBoxZona->addItem(QStringLiteral("%1-я зона").arg(z));
    // Index 4 is zone 5, the same zone that is the default for the stored setting below.
    ComboBoxZona->setCurrentIndex(4);
    auto* top = static_cast<QHBoxLayout*>(PanelTop->layout());
    top->insertWidget(1, LabelZona);
    top->insertWidget(2, ComboBoxZona);
    QStringList lines;
    for (const char* line : Instructions)
        lines << QString::fromUtf8(line);
    MemoInfo->setPlainText(lines.join(QLatin1Char('\n')));
    Body->addWidget(ChromiumWindow1, 1);

    // activated is sent for the user's own choice and not for setCurrentIndex, so selectZone can
    // change the zone without starting a page load.
    connect(ComboBoxZona, &QComboBox::activated, this, &TFormPublicSearchMap::ComboBoxZonaChange);
    connect(EProjMerc, &QRadioButton::clicked, BRefresh, &QPushButton::click);
    connect(EProjPseudoMerc, &QRadioButton::clicked, BRefresh, &QPushButton::click);
    connect(BParams, &QToolButton::clicked, this, &TFormPublicSearchMap::ACT_SETTExecute);
    if (!FRequestRead)
        return;

    // The request, and the zone: the stored choice, unless the easting names its zone.
    ECenterX->setText(FRequest.X);
    ECenterY->setText(FRequest.Y);
    EWidth->setText(FRequest.W);
    EHeight->setText(FRequest.H);
    // The stored zone is applied first, so that a zone found in the easting can replace it.
    selectZone(IniReadString(GlobalVar.Settings.IniFile, QString::fromLatin1(LoaderSettingsSection), ZoneKey,
                             QStringLiteral("5-я зона")));
    double east = 0;
    // An easting of 1000000 or more carries the zone as its leading digit: "5312345.6" selects
    // zone 5, while "312345.6" keeps the stored choice. The digit is taken from the request's
    // text, not from the parsed number.
    if (TryTextToFloat(FRequest.X, east) && east >= 1000000 && zoneDigit(FRequest.X) >= 0)
        selectZone(QStringLiteral("%1-я зона").arg(zoneDigit(FRequest.X)));
}

void TFormPublicSearchMap::selectZone(const QString& Text)
{
    // A text that is not in the list, such as "8-я зона", leaves the current zone selected.
    const int index = ComboBoxZona->findText(Text);
    if (index >= 0)
        ComboBoxZona->setCurrentIndex(index);
}

QStringList TFormPublicSearchMap::CleanUpScripts()
{
    QStringList scripts;
    // One script per element, because an absent element makes its statement throw, and in a joined
    // script that would stop the ones after it.
    for (const Hidden& h : CleanUp)
        scripts << (h.Id ? QStringLiteral("document.getElementById('%1').style.display = 'none';")
                         : QStringLiteral("document.getElementsByClassName('%1')[0].style.display = 'none';"))
                       .arg(QLatin1String(h.Name));
    return scripts;
}

// The order of axes changes on the way: the request's X is the easting, but Sk63ToWgs84 takes the
// northing first and returns latitude in First and longitude in Second. LatLonToWebMercator then
// gives X from the longitude and Y from the latitude.
bool TFormPublicSearchMap::Sk63ToMercatorCentre(double East, double North, double& XM, double& YM)
{
    const TCk63Pair geo = Ck63Form().Sk63ToWgs84(North, East);
    ELat->setText(FloatToStrGeneral(geo.First));
    ELon->setText(FloatToStrGeneral(geo.Second));
    return LatLonToWebMercator(XM, YM, geo.First, geo.Second);
}

// The reverse path in two steps: MercatorToWgs84 gives latitude and longitude, then the CK63 form
// gives the plane point with the northing in First. When the first step fails, East and North keep
// the caller's values. ELatGet and ELonGet are filled as soon as that step succeeds, even if the
// second one throws.
bool TFormPublicSearchMap::MercatorToSk63(double XM, double YM, double& East, double& North)
{
    double lat = 0, lon = 0;
    if (!MercatorToWgs84(XM, YM, GlobalVar.Settings.AppDir + QStringLiteral("/dcef3"), lat, lon))
        return false;
    ELatGet->setText(FloatToStrGeneral(lat));
    ELonGet->setText(FloatToStrGeneral(lon));
    const TCk63Pair plane = Ck63Form().Wgs84ToSk63(lat, lon);
    North = plane.First;
    East = plane.Second;
    return true;
}

void TFormPublicSearchMap::BRefreshClick()
{
    double east = 0, north = 0;
    QString reason;
    // The texts come from the edit boxes, not from FRequest, so they are checked at each refresh
    // and the user may have changed them since the start.
    if (!ReadSnapshotNumber(TSnapshotFile::Request, "X", ECenterX->text(), east, reason) ||
        !ReadSnapshotNumber(TSnapshotFile::Request, "Y", ECenterY->text(), north, reason)) {
        ShowError(QString(), reason);
        return;
    }
    if (WebMapSettings.PublicMapPage.isEmpty()) {
        ShowError(QString(), QStringLiteral("Не задан адрес публичной карты (PublicMapPage раздела WEBMAPS "
                                            "настроек программы)."));
        return;
    }
    // The zone has to be in the form before Sk63ToMercatorCentre uses that form.
    if (const int zone = zoneDigit(ComboBoxZona->currentText()); zone >= 0)
        Ck63Form().FZone = zone;
    double xm = 0, ym = 0;
    // An exception is turned into a message here, since Qt does not support exceptions that leave
    // a slot and pass through its event loop.
    try {
        Sk63ToMercatorCentre(east, north, xm, ym);
    } catch (const std::exception& e) {
        ShowError(QString(), QString::fromUtf8(e.what()));
        return;
    }
    ECenterXMerc->setText(FloatToStrGeneral(xm));
    ECenterYMerc->setText(FloatToStrGeneral(ym));
    // The order of the fields matters: AddressCentre takes the centre from the first and
    // HasFullZoom the zoom from the second. Moving cc or z would break BProcessClick.
    const QString address = WebMapSettings.PublicMapPage + QStringLiteral("/?cc=") + ECenterXMerc->text() +
                            QLatin1Char(',') + ECenterYMerc->text() +
                            QStringLiteral("&z=16&l=kadastr&bl=ortho10k_all");
    EAddress->setText(address);
    LoadAddress(address);
}

void TFormPublicSearchMap::ComboBoxZonaChange()
{
    // The reload goes through the button, so a disabled BRefresh also blocks it.
    BRefresh->click();
}

void TFormPublicSearchMap::ACT_SETTExecute()
{
    TFormCK63& form = Ck63Form();
    // The dialog opens on this window's zone, in both its zone text and FZone. A cancelled dialog
    // leaves FZone at that value.
    form.CBCKZona->setEditText(ComboBoxZona->currentText());
    if (const int zone = zoneDigit(ComboBoxZona->currentText()); zone >= 0)
        form.FZone = zone;
    const int result = engine::RunDialog(form);
    // Both codes count as a refusal: the window's zone stays and the page is not loaded again.
    if (result == QDialog::Rejected || result == mrCancel)
        return;
    selectZone(form.CBCKZona->currentText());
    // The click is needed even for an unchanged zone: the dialog may have changed the dx,dy shift,
    // and selectZone alone does not reload the page.
    BRefresh->click();
}

void TFormPublicSearchMap::BHideCtrlClick()
{
    RunPageScripts(CleanUpScripts());
}

void TFormPublicSearchMap::BProcessClick()
{
    // The address is read once, before the capture, so the zoom check and the reported centre come
    // from the same text even if the view moves later.
    const TMapAddress address = SplitMapAddress(EAddress->text());
    if (!HasFullZoom(address)) {
        ShowInfo(QStringLiteral("Масштаб должен быть максимальный. Сейчас карта будет перегружена."));
        // Only the zoom field is replaced: "z=14" becomes "z=16" and the centre is kept. The
        // capture does not follow by itself; the user presses the button again once the page has
        // loaded, and hides its controls again, because a reload brings them back.
        LoadAddress(FullZoomAddress(address));
        return;
    }
    QSize size;
    // The capture comes before the conversion of the centre, so each failure below leaves the
    // picture taken but no RESULT key written by this method.
    if (!CaptureBrowser(size))
        return;
    QString xmText, ymText;
    AddressCentre(address, xmText, ymText);
    ECenterXMercGet->setText(xmText);
    ECenterYMercGet->setText(ymText);
    // AddressCentre hands over raw text: an address without a comma gives "0" for Y and passes,
    // while letters or an empty part go to the message, which quotes both texts.
    double xm = 0, ym = 0;
    if (!TryTextToFloat(xmText, xm) || !TryTextToFloat(ymText, ym)) {
        ShowError(QString(),
                  conversionError(QStringLiteral("центр карты в адресе \"%1,%2\" не является двумя "
                                                 "числами.")
                                      .arg(xmText, ymText)));
        return;
    }
    double east = 0, north = 0;
    try {
        if (!MercatorToSk63(xm, ym, east, north)) {
            // A false return leaves its reason in LastMessage; a conversion that throws is handled
            // in the catch below. Either way the window stays open.
            ShowError(QString(), LastMessage);
            return;
        }
    } catch (const std::exception& e) {
        ShowError(QString(), conversionError(QString::fromUtf8(e.what())));
        return;
    }
    ECenterXGet->setText(FloatToStrGeneral(east));
    ECenterYGet->setText(FloatToStrGeneral(north));
    // The size reported is the one the capture returned, not the W and H of the request.
    EWidthGet->setText(QString::number(size.width()));
    EHeightGet->setText(QString::number(size.height()));
    const QString section = QStringLiteral("RESULT");
    const std::pair<const char*, QLineEdit*> keys[] = {
        {"X", ECenterXGet}, {"Y", ECenterYGet}, {"W", EWidthGet}, {"H", EHeightGet}};
    for (const auto& [key, edit] : keys)
        IniWriteString(FResultFile, section, QString::fromLatin1(key), edit->text());
    // STATUS is written last, so a reader that finds OK has the centre and the size written before
    // it.
    IniWriteString(FResultFile, section, QStringLiteral("STATUS"), QStringLiteral("OK"));
    close();
}

void TFormPublicSearchMap::FormClose()
{
    // Whatever zone is shown gets stored, also one taken from the easting or chosen in the
    // settings dialog, and it becomes the starting choice of the next run.
    IniWriteString(GlobalVar.Settings.IniFile, QString::fromLatin1(LoaderSettingsSection), ZoneKey,
                   ComboBoxZona->currentText());
}
