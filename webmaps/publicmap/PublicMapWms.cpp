/*
 * Fetches one picture of the public cadastral map for the current view and adds it as a bottom
 * layer, and hands a selected plot's vertices to the web check page. Loading runs as a chain: view
 * corners become a Mercator box, the box a request, the reply a PNG, the PNG a JPEG, and the JPEG
 * a raster table registered on the same corners. Each step stops the command with a message if it
 * fails. PublicMapView spans the whole chain, so the zoom may be changed for the download and is
 * put back afterwards.
 */
#include "webmaps/publicmap/PublicMapWms.h"

#include "app/mapwindow/MapWindowContext.h"
#include "core/base/Files.h"
#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/raster/RasterTableWriter.h"
#include "core/settings/MapGlobal.h"
#include "documents/TFormAskPubZoom.h"
#include "engine/Feature.h"
#include "engine/Map.h"
#include "platform/WaitCursor.h"
#include "webmaps/ck63/TFormCK63.h"
#include "webmaps/ck63/WebMapSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>
#include <exception>
#include <numbers>

namespace {

constexpr double EarthRadius = 6378137;
// Smallest ratio of map zoom to paper width at which the picture is requested without asking the
// user first.
constexpr double PublicMapLeastRatio = 63;
constexpr int MetresUnit = 7;

// The window's update bracket with its map unit and zoom put back however the command ends, then
// the layers announced.
class PublicMapView {
public:
    // Members are initialised in declaration order, so the bracket opens before unit and zoom are
    // read.
    explicit PublicMapView(MapWindowContext& Window)
        : Window_(Window), Update_(Window), Unit_(Window.Map().MapUnit()), Zoom_(Window.Map().Zoom())
    {
    }
    ~PublicMapView()
    {
        // A destructor must not let these exceptions out, as that would end the program; the text
        // is kept in LastMessage instead.
        try {
            // The unit goes back before the zoom, because the saved zoom was read under the saved
            // unit.
            Window_.Map().SetMapUnit(Unit_);
            Window_.Map().SetZoom(Zoom_);
            Update_.Finish();
        } catch (const std::exception& e) {
            LastMessage = QString::fromUtf8(e.what());
        }
        // This runs on every way out once the object exists, including a cancelled zoom question
        // and a failed download.
        Window_.RaiseServiceLayers();
        Window_.LayersChanged();
        Window_.SetReportViewChanges(true);
    }
    PublicMapView(const PublicMapView&) = delete;
    PublicMapView& operator=(const PublicMapView&) = delete;

private:
    MapWindowContext& Window_;
    TLayersUpdateGuard Update_;
    const int Unit_;
    const double Zoom_;
};

const QString DownloadOperation = QStringLiteral("Операция: Получение изображение из интернета.\rОшибка: ");

} // namespace

bool GeoToWebMercator(double& X, double& Y, double Lon, double Lat)
{
    constexpr double pi = std::numbers::pi_v<double>;
    // Spherical Mercator: y = R * ln(tan(lat / 2 + 45°)). Latitude 60 gives tan 75° = 3.732, whose
    // logarithm 1.317 times the radius is about 8399738 m.
    const double t = std::tan(Lat * pi / 180 / 2 + pi / 4);
    // A tangent of zero or less has no usable logarithm. Latitude -100, for instance, gives
    // tan(-5°), which is negative, so NaN is set and the check below rejects it.
    const double y = t > 0 ? std::log(t) * EarthRadius : std::nan("");
    if (!std::isfinite(y) || !std::isfinite(Lon)) {
        X = 0;
        Y = 0;
        return false;
    }
    X = Lon * pi / 180 * EarthRadius;
    Y = y;
    return true;
}

TMercatorBox ViewCornersToWebMercator(const TFormCK63& Ck63, double XL, double YB, double XR, double YT)
{
    // The converter takes the northing first, hence Y before X. Its result is ordered latitude,
    // then longitude, so the pair is swapped again for GeoToWebMercator.
    const TCk63Pair low = Ck63.Sk63ToWgs84(YB, XL);
    const TCk63Pair high = Ck63.Sk63ToWgs84(YT, XR);
    TMercatorBox box;
    GeoToWebMercator(box.X1, box.Y1, low.Second, low.First);
    GeoToWebMercator(box.X2, box.Y2, high.Second, high.First);
    return box;
}

QString PublicMapRequest(const QString& Base, const TMercatorBox& Box, int W, int H)
{
    QString base = Base;
    // Trailing slashes are dropped because the path appended below begins with its own.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // WMS 1.1.1 names the coordinate system SRS and expects the box as minimum X, minimum Y,
    // maximum X, maximum Y. Box must therefore hold the lower-left corner first.
    return base + QStringLiteral("/geowebcache/service/wms?tiled=true&") + QStringLiteral("VERSION=1.1.1") +
           QStringLiteral("&REQUEST=GetMap") + QStringLiteral("&SRS=EPSG:900913") + QStringLiteral("&BBOX=") +
           FloatToStrGeneral(Box.X1) + QLatin1Char(',') + FloatToStrGeneral(Box.Y1) + QLatin1Char(',') +
           FloatToStrGeneral(Box.X2) + QLatin1Char(',') + FloatToStrGeneral(Box.Y2) +
           QStringLiteral("&WIDTH=") + QString::number(W) + QStringLiteral("&HEIGHT=") + QString::number(H) +
           QStringLiteral("&LAYERS=kadastr") + QStringLiteral("&STYLES=") +
           QStringLiteral("&FORMAT=image/png") + QStringLiteral("&TRANSPARENT=True");
}

bool DownloadPublicMapImage(const QString& Url, const QString& FileName)
{
    // Cleared first, so that a message left by an earlier operation is not taken for the reason of
    // this failure; if the download gives none, a general text is set.
    LastMessage.clear();
    try {
        if (DownloadUrlToFile(Url, FileName))
            return true;
        if (LastMessage.isEmpty())
            LastMessage = QStringLiteral("Изображение не получено.");
    } catch (const std::exception& e) {
        LastMessage = QString::fromUtf8(e.what());
    }
    return false;
}

QString PublicMapCs2csPath()
{
    // The search goes from the program's own folder to the configured AppDir and last to the PATH,
    // so a copy shipped with the program wins over one installed on the system.
    const QString beside =
        QStandardPaths::findExecutable(QStringLiteral("cs2cs"), {QCoreApplication::applicationDirPath()});
    if (!beside.isEmpty())
        return beside;
    if (!GlobalVar.Settings.AppDir.isEmpty()) {
        const QString inAppDir =
            QStandardPaths::findExecutable(QStringLiteral("cs2cs"), {GlobalVar.Settings.AppDir});
        if (!inAppDir.isEmpty())
            return inAppDir;
    }
    return QStandardPaths::findExecutable(QStringLiteral("cs2cs"));
}

void LoadPublicMapWms(MapWindowContext& Window)
{
    // Only the presence of cs2cs is tested here; the path found is not used further in this
    // function.
    if (PublicMapCs2csPath().isEmpty()) {
        ShowError(
            QString(),
            QStringLiteral("Проверка библиотек: Нет библиотеки cs2cs.\rОбратитесь к поставщику программы."));
        return;
    }
    if (WebMapSettings.PublicMapWms.trimmed().isEmpty()) {
        ShowError(QString(), QStringLiteral("Не задан адрес публичной кадастровой карты."));
        return;
    }
    const QString layerName = WebMapLayerNames[1];
    const QString dir = GlobalVar.Settings.CacheDir;
    const QString png = dir + QStringLiteral("/public_cadastr.png");
    const QString jpg = dir + QStringLiteral("/public_cadastr.jpg");
    const QString table = dir + QStringLiteral("/public_cadastr.tab");
    // Created after the checks above, so a missing tool or address leaves the window untouched.
    // From here on each return goes through its destructor.
    PublicMapView view(Window);
    engine::Map& map = Window.Map();
    // OK zooms until the ratio is exactly PublicMapLeastRatio, Ignore keeps the present zoom, and
    // any other answer ends the command before the old layer is removed.
    if (map.Zoom() / map.PaperWidth() < PublicMapLeastRatio) {
        switch (AskPublicMapZoom(Window.DialogParent())) {
        case mrOk:
            map.SetMapUnit(MetresUnit);
            map.SetZoom(map.PaperWidth() * PublicMapLeastRatio);
            break;
        case mrIgnore:
            break;
        default:
            return;
        }
    }
    // The previous picture's layer is taken out before its files are deleted, since it was opened
    // from that table.
    Window.RemoveLayer(layerName);
    QFile::remove(png);
    QFile::remove(jpg);
    QFile::remove(table);

    const int w = map.Width(), h = map.Height();
    // Taken after the possible zoom change, so that the request covers the view now set. Row h is
    // the lower edge, which gives the minimum corner first.
    const engine::Point lowLeft = map.ScreenToMap(QPointF(0, h));
    const engine::Point upRight = map.ScreenToMap(QPointF(w, 0));
    const TMercatorBox box = ViewCornersToWebMercator(Ck63Form(), lowLeft.X, lowLeft.Y, upRight.X, upRight.Y);
    const QString request = PublicMapRequest(WebMapSettings.PublicMapWms.trimmed(), box, w, h);
    {
        platform::WaitCursor wait;
        if (!DownloadPublicMapImage(request, png)) {
            ShowError(QString(), DownloadOperation + LastMessage);
            return;
        }
    }
    // A download reported as successful may still have left no file, so this is checked
    // separately.
    if (!QFileInfo(png).isFile()) {
        ShowError(QString(), DownloadOperation + QStringLiteral("Сервис не отдал изображение."));
        return;
    }
    // What came must be a PNG picture; it becomes a 24-bit JPEG of quality 100.
    {
        QImageReader reader(png, "png");
        // With detection by content off, only the PNG reader is tried; an error page or a picture
        // of another format sent by the service fails to load.
        reader.setDecideFormatFromContent(false);
        const QImage picture = reader.read();
        // The PNG is no longer needed once it has been read, whether or not that worked; picture
        // holds the pixels in memory.
        QFile::remove(png);
        QString failure;
        if (picture.isNull()) {
            failure = QStringLiteral("Полученный файл не является изображением PNG (") +
                      reader.errorString() + QStringLiteral(").");
        } else {
            // JPEG has no transparency, so the picture is painted over white; transparent parts of
            // the map come out white.
            QImage flat(picture.size(), QImage::Format_RGB888);
            flat.fill(Qt::white);
            {
                QPainter painter(&flat);
                painter.drawImage(0, 0, picture);
            }
            // QSaveFile writes to a temporary file and puts it in place on commit, so a failed
            // save leaves no half-written JPEG under the final name.
            QSaveFile out(jpg);
            if (!out.open(QIODevice::WriteOnly) || !flat.save(&out, "JPG", 100) || !out.commit())
                failure = QStringLiteral("Не удалось записать файл \"") + jpg + QStringLiteral("\".");
        }
        if (!failure.isEmpty()) {
            ShowError(QStringLiteral("Ошибка"),
                      QStringLiteral("Операция: Сохранение файла.\rОшибка: ") + failure);
            return;
        }
    }
    // The corners are read before PublicMapView restores the zoom, so they belong to the view that
    // was requested.
    const engine::Point topLeft = map.ScreenToMap(QPointF(0, 0));
    const engine::Point bottomRight = map.ScreenToMap(QPointF(w, h));
    // Each entry ties a map point to a pixel. For an 800 x 600 view the pixels are (0, 0), (800,
    // 0), (0, 600) and (800, 600), in the order upper left, upper right, lower left, lower right.
    const TRasterTablePoints corners{{topLeft.X, topLeft.Y, 0, 0},
                                     {bottomRight.X, topLeft.Y, double(w), 0},
                                     {topLeft.X, bottomRight.Y, 0, double(h)},
                                     {bottomRight.X, bottomRight.Y, double(w), double(h)}};
    TRasterTableLayout layout = TRasterTableLayout::Snapshot;
    layout.Styles = {{4, 1}};
    if (!WriteRasterTable(table, jpg, corners, layout)) {
        ShowError(QStringLiteral("Ошибка"), QStringLiteral("Операция: Создание tab \"") + table +
                                                QStringLiteral("\".\rОшибка: Таблица не записана."));
        return;
    }
    try {
        // Opening can throw after the table has been written; the files then stay in the cache
        // folder until the next run deletes them.
        Window.AddTemporaryTableAtBottom(layerName, table);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка"), QStringLiteral("Операция: Открыть файл \"") + table +
                                                QStringLiteral("\".\rОшибка: ") +
                                                QString::fromUtf8(e.what()));
    }
}

void OpenPlotInBrowser(MapWindowContext& Window)
{
    // The check page depends on this script, so its absence is reported before the selection is
    // looked at.
    if (!QFileInfo(GlobalVar.Settings.AppDir + QStringLiteral("/proj4/proj4js-combined.js")).isFile()) {
        ShowError(QString(),
                  QStringLiteral(
                      "Проверка библиотек: Нет библиотеки proj4js.\rОбратитесь к поставщику программы."));
        return;
    }
    if (Window.SelectionCount() == 0) {
        ShowWarning(QStringLiteral("Нет выделенного участка."));
        return;
    }
    const QString notPolygon = QStringLiteral("Выделенный объект должен быть многоугольником.");
    // These selection types are turned away before the feature is read.
    if (Window.SelectionType() == 1 || Window.SelectionType() == 2 || Window.SelectionType() == 5) {
        ShowWarning(notPolygon);
        return;
    }
    const engine::Feature& feature = Window.SelectedFeature();
    QString vertices;
    for (int part = 1; part <= feature.Parts().Count(); ++part) {
        const engine::Points& points = feature.Parts().Item(part);
        for (int i = 1; i <= points.Count(); ++i) {
            // Parts and points count from 1. Vertices for which IsPartClosed holds are left out,
            // so that a closing point does not repeat the start of its part.
            if (IsPartClosed(part, i, feature))
                continue;
            if (!vertices.isEmpty())
                vertices += QLatin1Char('\r');
            // The list has one "x,y" pair per vertex, separated by carriage returns, as in
            // "10,20\r30,40". Nothing marks where one part ends and the next begins.
            vertices += FloatToStrGeneral(points.X(i)) + QLatin1Char(',') + FloatToStrGeneral(points.Y(i));
        }
    }
    // A feature without usable vertices ends here with the same warning as a wrong type.
    if (vertices.isEmpty()) {
        ShowWarning(notPolygon);
        return;
    }
    bool written = false;
    {
        platform::WaitCursor wait;
        written = Ck63Form().WriteCheckPage(vertices);
    }
    if (!written)
        ShowError(QStringLiteral("Ошибка"),
                  QStringLiteral("Операция: Создание html.\rОшибка: ") + LastMessage);
}
