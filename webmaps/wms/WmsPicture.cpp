/*
 * Turns the present map view into a GetMap request, fetches the answer and puts it on the map as a
 * raster table. Both commands end in runPictureLoad, whose LoadWmsPicture reads the table's
 * references, has BuildWmsGetMapUrl compute view and address, downloads and decodes the image,
 * then writes and adds the table. The same TWmsView supplies the BBOX at the start and the control
 * points at the end, so the picture lands where it was asked for. Steps report failure by false or
 * an empty string with the reason in LastMessage, which callers prefix, so it must be cleared
 * before each attempt. WmsEngine carries the tmp folder, table file and last format between steps.
 */
#include "webmaps/wms/WmsPicture.h"

#include "app/commands/WindowMessages.h"
#include "app/mapwindow/MapWindowContext.h"
#include "core/base/Files.h"
#include "core/base/GlobalVar.h"
#include "core/base/IniFiles.h"
#include "core/base/Messages.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/WindowCaptions.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/coords/CrsCode.h"
#include "engine/support/Cp1251.h"
#include "engine/view/EngineDialog.h"
#include "webmaps/ck63/TFormCK63.h"
#include "webmaps/wms/TFormOpenWMS.h"
#include "webmaps/wms/TWMSEngine.h"
#include "webmaps/wms/WmsDefinition.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>

#include <algorithm>
#include <exception>

namespace {

// The engine is created at first need, so a load does not depend on the dialog having been opened
// before.
TWMSEngine& engineOfRun()
{
    return WmsEngine ? *WmsEngine : CreateWmsEngine();
}

// The four screen corners of the view in map coordinates: (0,0), (W,0), (0,H), (W,H).
QList<engine::Point> viewCorners(const engine::Map& Map)
{
    // The order is a contract: WmsViewOf picks corners by index and pairs each with the pixel
    // corner at the same place in its list.
    const double w = Map.Width(), h = Map.Height();
    return {Map.ScreenToMap(QPointF(0, 0)), Map.ScreenToMap(QPointF(w, 0)), Map.ScreenToMap(QPointF(0, h)),
            Map.ScreenToMap(QPointF(w, h))};
}

// A point of a plan map (SK-63: X the easting with the zone, Y the northing) in the code's system,
// and back.
engine::Point planToCode(const engine::CrsCode& Code, const engine::Point& P)
{
    // The SK-63 routines take and return the northing or latitude first, while engine::Point holds
    // the easting or longitude in X, so both the arguments and the result are swapped. codeToPlan
    // mirrors this.
    const TCk63Pair geo = Ck63Form().Sk63ToWgs84(P.Y, P.X);
    return Code.FromWgs84(engine::Point(geo.Second, geo.First));
}

engine::Point codeToPlan(const engine::CrsCode& Code, const engine::Point& P)
{
    const engine::Point lonLat = Code.ToWgs84(P);
    const TCk63Pair plan = Ck63Form().Wgs84ToSk63(lonLat.Y, lonLat.X);
    return engine::Point(plan.Second, plan.First);
}

void runPictureLoad(MapWindowContext& Window, const QString& WmsTableFile)
{
    try {
        // The guard lives inside the try block: a load that returns false still reaches Finish,
        // while an exception skips it and destroys the guard before the message box opens.
        TLayersUpdateGuard bracket(Window);
        if (!LoadWmsPicture(Window, WmsTableFile))
            ShowError(QString(), LastMessage);
        bracket.Finish();
    } catch (const std::exception& e) {
        ShowError(QString(), QString::fromUtf8(e.what()));
    }
    // These steps run after success, failure and exception alike, because LoadWmsPicture removes
    // the old layer before it can fail, so the layer list and the caption may have changed in any
    // case.
    Window.RaiseServiceLayers();
    Window.SendToMain(WM_MAP_LAYERS_CHANGED, 0);
    Window.SetTitle(MapWindowCaption(Window.Map()));
    Window.SetReportViewChanges(true);
}

} // namespace

// A false return leaves Points unset although the size, and perhaps the BBOX, are already filled,
// so View may be used only after true.
bool WmsViewOf(const engine::Map& Map, const QString& Code, TWmsView& View)
{
    LastMessage.clear();
    View = TWmsView();
    View.Width = Map.Width();
    View.Height = Map.Height();
    const QList<engine::Point> corners = viewCorners(Map);
    const auto points = [&View](const QList<engine::Point>& P) {
        const double w = View.Width, h = View.Height;
        // Each entry is map X, map Y, pixel X, pixel Y. The pixel values come from the size sent
        // in the request, so they fit an image of exactly that size.
        View.Points = {
            {P[0].X, P[0].Y, 0, 0}, {P[1].X, P[1].Y, w, 0}, {P[2].X, P[2].Y, 0, h}, {P[3].X, P[3].Y, w, h}};
    };
    try {
        const engine::CrsCode code(Code);
        const engine::CoordSys system = Map.NumericCoordSys();
        if (code.SameAs(system)) {
            // Bottom-left and top-right are enough here: the systems agree, so nothing is turned
            // or bent between them.
            View.XL = corners[2].X;
            View.YB = corners[2].Y;
            View.XR = corners[1].X;
            View.YT = corners[1].Y;
            points(corners);
            return true;
        }
        QList<engine::Point> projected;
        for (const engine::Point& p : corners)
            projected << (system.IsEarth() ? code.FromSystem(system, p) : planToCode(code, p));
        // The bounds start from a real corner, not from zero, which would stretch the rectangle to
        // the origin. Corners (0,10), (10,12), (1,0), (11,2) give XL 0, XR 11, YB 0, YT 12.
        View.XL = View.XR = projected[0].X;
        View.YB = View.YT = projected[0].Y;
        for (const engine::Point& p : projected) {
            View.XL = std::min(View.XL, p.X);
            View.XR = std::max(View.XR, p.X);
            View.YB = std::min(View.YB, p.Y);
            View.YT = std::max(View.YT, p.Y);
        }
        // The image's corners: top-left, top-right, bottom-left, bottom-right.
        const QList<engine::Point> image = {
            {View.XL, View.YT}, {View.XR, View.YT}, {View.XL, View.YB}, {View.XR, View.YB}};
        // The enclosing rectangle is generally larger than the view, so its own corners must be
        // taken back to the map. Reusing the view's corners would shift and squeeze the picture.
        // In the example the top-left image corner is (0,12), not the view's (0,10).
        QList<engine::Point> back;
        for (const engine::Point& p : image)
            back << (system.IsEarth() ? code.ToSystem(system, p) : codeToPlan(code, p));
        points(back);
        return true;
    } catch (const engine::MapEngineError& e) {
        LastMessage = e.text();
    } catch (const std::exception& e) {
        LastMessage = QString::fromUtf8(e.what());
    }
    return false;
}

QString BuildWmsGetMapUrl(const engine::Map& Map, const QString& DefinitionFile, qint32 Colour,
                          TWmsView& View)
{
    LastMessage.clear();
    TWmsRequestParts parts;
    QString error;
    if (!ReadWmsRequestPartsFile(DefinitionFile, parts, error)) {
        LastMessage = error;
        return {};
    }
    if (parts.HasFormat)
        CheckWmsFormat(QStringLiteral("FORMAT=") + parts.Format);
    // The engine remembers the format for LoadWmsPicture, which names the image file by it. A
    // definition without a format leaves the earlier value in place.
    if (WmsEngine) {
        WmsEngine->FLastCrsParam = parts.CrsParam;
        if (parts.HasFormat)
            WmsEngine->FLastImageFormat = parts.Format;
    }
    if (!WmsViewOf(Map, parts.CrsCode, View))
        return {};
    // View keeps X before Y; a north-first order affects only the parameter's text, so the control
    // points need no swap.
    const QString bbox = WmsBboxParam(parts.Version, parts.CrsCode, View.XL, View.YB, View.XR, View.YT);
    return WmsGetMapUrl(parts, bbox, View.Width, View.Height, WmsColorParam(Colour));
}

void CheckWmsFormat(const QString& FormatParam)
{
    if (!FormatParam.contains(QStringLiteral("image")))
        ShowError(QStringLiteral("Ошибка формата"),
                  QStringLiteral("Данный формат ") + FormatParam + QStringLiteral(" не поддерживается"));
}

QString WmsImageExtension(const QString& Format)
{
    const int slash = Format.indexOf(QLatin1Char('/'));
    const QString subtype = slash >= 0 ? Format.mid(slash + 1) : Format;
    QString ext;
    // Copying stops at the first character outside the set, so parameters and further slashes fall
    // away: "image/svg+xml" gives "svg+xml". For "image/../x" only ".." is copied, the leading
    // dots are removed and the empty rest becomes "img".
    for (const QChar c : subtype) {
        const bool allowed = (c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('+') ||
                             c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.');
        if (!allowed)
            break;
        ext += c;
    }
    while (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    ext.replace(QStringLiteral(".."), QStringLiteral("."));
    return ext.isEmpty() ? QStringLiteral("img") : ext;
}

void ReadWmsTableRefs(const QString& TableFile, QString& DefinitionRef, QString& CoordSys)
{
    // Both results are emptied before the file is opened, since the caller recognises failure by
    // an empty reference.
    DefinitionRef.clear();
    CoordSys.clear();
    QFile in(TableFile);
    if (!in.open(QIODevice::ReadOnly)) {
        LastMessage = QStringLiteral("Не удалось открыть файл: ") + TableFile;
        return;
    }
    const QString text = engine::Cp1251Decode(in.readAll());
    // CR LF stands first in the pattern so that the pair counts as one line break and yields no
    // extra empty line.
    ReadWmsTableLines(text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))), DefinitionRef, CoordSys);
}

bool DownloadToWmsTmp(const QString& Url, const QString& FileName)
{
    LastMessage.clear();
    if (!IsWebAddress(Url)) {
        LastMessage = NotWebAddressText(Url);
        return false;
    }
    // The file name is appended directly, so FTmpDir has to end with a separator.
    return DownloadUrlToFile(Url, engineOfRun().FTmpDir + FileName);
}

bool WriteWmsPictureTable(MapWindowContext& Window, const QString& WmsTableFile, const QString& Name,
                          qint64 BgColor, bool Transparent, const QString& ImageFile, const TWmsView& View)
{
    LastMessage.clear();
    const QString table = engineOfRun().FTmpDir + Name + QStringLiteral(".tab");
    // The table must be on disk before the window is told to open it. If adding the layer then
    // fails, the written file stays in the tmp folder.
    if (!WriteRasterTable(table, ImageFile, View.Points,
                          TRasterTableLayout::WmsPicture(WmsTableFile, Transparent, BgColor))) {
        LastMessage = QStringLiteral("Ошибка записи файла: ") + table;
        return false;
    }
    try {
        Window.AddTemporaryTableAtBottom(Name, table);
    } catch (const engine::MapEngineError& e) {
        LastMessage = e.text();
        return false;
    } catch (const std::exception& e) {
        LastMessage = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

bool LoadWmsPicture(MapWindowContext& Window, const QString& WmsTableFile)
{
    TWMSEngine& engine = engineOfRun();
    LastMessage.clear();
    const QString title = ExtractFileTitle(WmsTableFile, false);
    // The old picture goes before MakeUniqueLayerName looks at the map. LastMessage is cleared
    // again afterwards so that no text from the removal gets into this load's error.
    Window.RemoveLayer(title);
    LastMessage.clear();
    const QString contentError =
        QStringLiteral("Ошибка содержимого файла: ") + WmsTableFile + QLatin1Char('\r');

    QString definitionRef, coordSys;
    ReadWmsTableRefs(WmsTableFile, definitionRef, coordSys);
    if (definitionRef.isEmpty() || coordSys.isEmpty()) {
        LastMessage = contentError + LastMessage;
        return false;
    }
    // This colour goes into the request, white when there is no dialog; the colour and
    // transparency for the raster table are read from the definition further down.
    const qint32 colour = FormOpenWMS ? FormOpenWMS->Color() : 0xFFFFFF;
    const QString definition = DefinitionPathOf(WmsTableFile, definitionRef);
    TWmsView view;
    const QString url = BuildWmsGetMapUrl(Window.Map(), definition, colour, view);
    if (url.isEmpty()) {
        LastMessage = contentError + LastMessage;
        return false;
    }

    QString name;
    MakeUniqueLayerName(Window.Map(), WmsTableFile, name);
    // Has to follow BuildWmsGetMapUrl, which updates FLastImageFormat.
    const QString image = name + QLatin1Char('.') + WmsImageExtension(engine.FLastImageFormat);
    qint64 bgColor = 0;
    bool transparent = false;
    TFormOpenWMS::ReadImageSettings(definition, bgColor, transparent);

    if (!DownloadToWmsTmp(url, image)) {
        LastMessage = QStringLiteral("Не удалось получить изображение по адресу: ") + url +
                      QLatin1Char('\r') + LastMessage;
        return false;
    }
    const QString imagePath = engine.FTmpDir + image;
    if (!QFileInfo(imagePath).isFile()) {
        LastMessage = QStringLiteral("Сервер не отдал изображение.");
        return false;
    }
    // A server can answer with an error document, which is then stored under the image's name.
    // Decoding it here stops the load before a table refers to it.
    QImageReader reader(imagePath, QFileInfo(image).suffix().toLatin1());
    reader.setDecideFormatFromContent(false);
    if (reader.read().isNull()) {
        LastMessage = QStringLiteral(
            "Не удалось загрузить изображение: Файл не является PNG. Возможно, сервер вернул ошибку.");
        return false;
    }
    // The bare file name is passed, not imagePath, because table and image lie in the same folder.
    if (!WriteWmsPictureTable(Window, WmsTableFile, name, bgColor, transparent, image, view)) {
        LastMessage = QStringLiteral("Не удалось создать файл-привязки:") + LastMessage;
        return false;
    }
    return true;
}

void PutWmsPicture(MapWindowContext& Window, const QString& WmsTableFile)
{
    runPictureLoad(Window, WmsTableFile);
}

void RenewWmsPicture(MapWindowContext& Window, const QString& WmsTableFile)
{
    runPictureLoad(Window, WmsTableFile);
}

void OpenWmsServer(MapWindowContext& Window)
{
    TWMSEngine& engine = engineOfRun();
    // Runs once: later openings keep the form as the user left it, and the stored server is
    // selected only at creation.
    if (!FormOpenWMS) {
        CreateWmsDialogs();
        QDir().mkpath(engine.FTmpDir);
        QDir().mkpath(engine.FWmsDir);
        FormOpenWMS->ResetForm();
        FormOpenWMS->FillServerCombo();
        FormOpenWMS->SelectServer(IniReadString(GlobalVar.Settings.IniFile2, QStringLiteral("WMS"),
                                                QStringLiteral("DEFAULT"), QString()));
    }
    if (engine::RunDialog(*FormOpenWMS) != QDialog::Accepted)
        return;
    PutWmsPicture(Window, engine.FTableFile);
    // The server is remembered even when the picture failed, as PutWmsPicture reports no result;
    // what counts is that its capabilities were loaded.
    if (engine.FCapabilitiesLoaded &&
        !IniWriteString(GlobalVar.Settings.IniFile2, QStringLiteral("WMS"), QStringLiteral("DEFAULT"),
                        FormOpenWMS->ComboBoxServers->currentText()))
        ShowError(QString(), LastMessage);
}

void RefreshWmsLayer(MapWindowContext& Window)
{
    // Without a dialog and loaded capabilities there is no table to renew, and the command does
    // nothing, silently.
    if (FormOpenWMS && WmsEngine && WmsEngine->FCapabilitiesLoaded)
        RenewWmsPicture(Window, WmsEngine->FTableFile);
}
