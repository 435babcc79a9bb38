/*
 * Turns a picture captured by an external loader into the bottom layer of a map window, by one
 * routine for both map kinds. A constant SnapshotKind record and a few branches on its Google flag
 * make the difference between them. The view is adjusted, a request file is written, the loader
 * runs, and its result file and bitmap are then checked before a table is written and added. Two
 * scope guards restore the view and delete the exchange files, so the early returns need no undo
 * code of their own.
 */
#include "webmaps/MapSnapshots.h"

#include "app/mapwindow/MapWindowContext.h"
#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/raster/RasterTableWriter.h"
#include "core/settings/MapGlobal.h"
#include "engine/Map.h"
#include "webmaps/Ck63Commands.h"
#include "webmaps/SnapshotLoaderRun.h"
#include "webmaps/ck63/SnapshotFiles.h"
#include "webmaps/ck63/TFormCK63.h"
#include "webmaps/ck63/WebMapSettings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>

namespace {

constexpr int MetresUnit = 7;
// Width of the public map's view in paper widths, used before the loader starts and again after
// its place is applied: a paper width of 10 gives a zoom of 630.
constexpr double PublicMapFactor = 63;

struct SnapshotKind {
    bool Google;
    const char* Program;   // in the loader folder
    const char* ShownName; // as the user's boxes name it
    int LayerIndex;        // of WebMapLayerNames
    const char* Bitmap;
    const char* Table;
    const char* Operation;
};

const SnapshotKind GoogleKind = {true,         "ostrawn",    "Ostrawn.exe",         0,
                                 "google.bmp", "google.tab", "Работа с MapX+Google"};
const SnapshotKind PublicKind = {false,
                                 "vantrel",
                                 "Vantrel.exe",
                                 1,
                                 "public_cadastr.bmp",
                                 "public_cadastr.tab",
                                 "Работа с публичной картой."};

QString& loaderFolderOverride()
{
    static QString folder;
    return folder;
}

// The request and result files go on every way out of the command.
class HandshakeFiles {
public:
    HandshakeFiles(QString Request, QString Result) : Request(std::move(Request)), Result(std::move(Result))
    {
    }
    ~HandshakeFiles() { Remove(); }
    HandshakeFiles(const HandshakeFiles&) = delete;
    HandshakeFiles& operator=(const HandshakeFiles&) = delete;
    // May run twice, early from runSnapshot and again from the destructor; QFile::remove on a file
    // that is already gone just returns false.
    void Remove()
    {
        QFile::remove(Request);
        QFile::remove(Result);
    }
    const QString Request, Result;
};

// The update bracket of the command, with the window's map unit, zoom, width and height put back
// (in this order) before the bracket ends and the layers are announced.
class SnapshotViewGuard {
public:
    explicit SnapshotViewGuard(MapWindowContext& Window)
        : Window_(Window), Update_(Window), Map_(Window.Map()), Width_(Map_.Width()), Height_(Map_.Height()),
          Unit_(Map_.MapUnit()), Zoom_(Map_.Zoom())
    {
    }
    ~SnapshotViewGuard()
    {
        // An exception must not leave a destructor, since that would end the program, so its text
        // goes to LastMessage. The steps after the one that threw are skipped.
        try {
            // Zoom_ was read while Unit_ was in force, so the unit has to be back before the
            // number is set.
            Map_.SetMapUnit(Unit_);
            Map_.SetZoom(Zoom_);
            Map_.SetSize(Width_, Height_);
            Update_.Finish();
            Window_.LayersChanged();
        } catch (const std::exception& e) {
            LastMessage = QString::fromUtf8(e.what());
        }
    }
    SnapshotViewGuard(const SnapshotViewGuard&) = delete;
    SnapshotViewGuard& operator=(const SnapshotViewGuard&) = delete;

private:
    // Members are initialised in this order, whatever the constructor's list says. Map_ must stay
    // above the saved values because their initialisers read from it, and Update_ above them opens
    // the bracket before anything is changed.
    MapWindowContext& Window_;
    TLayersUpdateGuard Update_;
    engine::Map& Map_;
    const int Width_, Height_, Unit_;
    const double Zoom_;
};

// What a file was before the loader ran: a bitmap counts only when it changed since.
struct FileStamp {
    explicit FileStamp(const QString& Path)
    {
        const QFileInfo info(Path);
        Exists = info.isFile();
        Modified = info.lastModified();
        Size = info.size();
    }
    bool operator==(const FileStamp& Other) const
    {
        // Size is compared besides the time, so a rewrite that falls within the file system's time
        // resolution is still noticed when the length differs.
        return Exists == Other.Exists && Modified == Other.Modified && Size == Other.Size;
    }
    bool Exists;
    QDateTime Modified;
    qint64 Size;
};

// Pairs each corner's map point with its pixel, in the order top left, top right, bottom left,
// bottom right. For an 800 by 600 view the second entry is (p1.X, p0.Y) at pixel (800, 0). Only
// two opposite corners are converted and the others combined from them, which holds for a view
// whose axes are parallel to the map's.
TRasterTablePoints viewCorners(const engine::Map& Map)
{
    const int w = Map.Width(), h = Map.Height();
    const engine::Point p0 = Map.ScreenToMap(QPointF(0, 0));
    const engine::Point p1 = Map.ScreenToMap(QPointF(w, h));
    return {{p0.X, p0.Y, 0, 0},
            {p1.X, p0.Y, double(w), 0},
            {p0.X, p1.Y, 0, double(h)},
            {p1.X, p1.Y, double(w), double(h)}};
}

// ZoomLevel and MapType enter the request for Google only, so the public map's caller passes 0 for
// both. Factor sets the width of the view for either kind.
void runSnapshot(MapWindowContext& Window, const SnapshotKind& Kind, int ZoomLevel, double Factor,
                 int MapType)
{
    const QString loader = SnapshotLoaderFolder() + QLatin1Char('/') + QLatin1String(Kind.Program);
    const QFileInfo loaderInfo(loader);
    // Checked before anything is changed, so a missing loader leaves the view, the folders and the
    // present layer untouched.
    if (!loaderInfo.isFile() || !loaderInfo.isExecutable()) {
        ShowError(
            QString(),
            QStringLiteral("Проверка библиотек: Нет библиотеки dcef3.\rОбратитесь к поставщику программы."));
        return;
    }
    const QString operation = QString::fromUtf8(Kind.Operation);
    const QString dcef3 = GlobalVar.Settings.AppDir + QStringLiteral("/dcef3");
    QDir().mkpath(dcef3);
    // Declared outside the try block, so the names outlive the view guard and the files are
    // deleted after a caught exception too.
    HandshakeFiles files(dcef3 + QStringLiteral("/def") + RandomDigits(6) + QStringLiteral(".ini"),
                         dcef3 + QStringLiteral("/out") + RandomDigits(6) + QStringLiteral(".ini"));
    const QString bitmap = GlobalVar.Settings.CacheDir + QLatin1Char('/') + QLatin1String(Kind.Bitmap);
    const QString table = GlobalVar.Settings.CacheDir + QLatin1Char('/') + QLatin1String(Kind.Table);
    const QString layerName = WebMapLayerNames[Kind.LayerIndex];
    try {
        // Lives inside the try block: when something throws, unwinding restores the view before
        // the handler below shows its box.
        SnapshotViewGuard view(Window);
        engine::Map& map = Window.Map();
        map.SetMapUnit(MetresUnit);
        map.SetZoom(Factor * map.PaperWidth());

        TSnapshotRequest request;
        request.Google = Kind.Google;
        request.W = map.Width();
        request.H = map.Height();
        if (Kind.Google) {
            // For Google the request's X takes CenterY and its Y takes CenterX, the same order in
            // which the conversion receives them. The public map's request keeps the map's own
            // order.
            request.X = map.CenterY();
            request.Y = map.CenterX();
            const TCk63Pair geo = Ck63Form().Sk63ToWgs84(map.CenterY(), map.CenterX());
            request.Lat = geo.First;
            request.Lon = geo.Second;
            request.Zoom = ZoomLevel;
            request.MapId = MapType;
        } else {
            request.X = map.CenterX();
            request.Y = map.CenterY();
        }
        // If the settings cannot be saved, the short circuit leaves the request unwritten; either
        // failure is reported from LastMessage.
        if (!SaveWebMapSettings(dcef3 + QStringLiteral("/settings.ini"),
                                QString::fromLatin1(LoaderSettingsSection), true) ||
            !WriteSnapshotRequest(files.Request, request)) {
            ShowOperationError(operation, LastMessage);
            return;
        }

        const FileStamp before(bitmap);
        switch (RunSnapshotLoader(loader, {files.Request, files.Result, bitmap},
                                  WebMapSettings.SnapshotTimeLimit)) {
        case TLoaderEnd::FailedToStart:
            ShowError(QString(), QStringLiteral("Процесс \"%1\" не запущен. Проверьте наличие файла.")
                                     .arg(QLatin1String(Kind.ShownName)));
            return;
        case TLoaderEnd::Stopped:
            return;
        case TLoaderEnd::TimedOut:
            ShowError(QString(), QStringLiteral("Загрузчик снимка не завершил работу за отведенное время."));
            return;
        case TLoaderEnd::Ended:
            break;
        }

        TSnapshotResult result;
        // The loader run reports Ended however the process finished, even after a crash, so a
        // readable result file is what shows that the loader did its work.
        if (!ReadSnapshotResult(files.Result, result)) {
            ShowError(QString(), QStringLiteral("Не получен результат работы. Возможно запрещено сохранение "
                                                "файлов в папку программы."));
            return;
        }
        switch (SnapshotStatusOf(result.Status)) {
        case TSnapshotStatus::Cancel:
            return;
        case TSnapshotStatus::Error:
            ShowError(QString(), result.Error);
            return;
        case TSnapshotStatus::Done:
            break;
        }
        const FileStamp after(bitmap);
        // RemoveLayer comes later, so a missing or unchanged bitmap leaves the layer of an earlier
        // snapshot in place.
        if (!after.Exists || after == before)
            return;

        if (!Kind.Google) {
            TSnapshotPlace place{map.CenterX(), map.CenterY(), map.Width(), map.Height()};
            QString reason;
            const bool read = ReadSnapshotPlace(result, place, reason);
            files.Remove();
            if (!read) {
                ShowOperationError(operation, reason);
                return;
            }
            map.SetSize(place.W, place.H);
            // The view guard does not save the centre, so these two values outlast the command,
            // while the size and zoom set around them are undone.
            map.SetCenterX(place.X);
            map.SetCenterY(place.Y);
            map.SetZoom(PublicMapFactor * map.PaperWidth());
        }
        files.Remove();

        // Must be read while the temporary unit, size and zoom still hold. After the guard
        // restores the window, the same corner pixels would stand for other map points and the
        // picture would be registered wrongly.
        const TRasterTablePoints corners = viewCorners(map);
        // The table path is fixed for each kind, so the old layer is taken out before its file is
        // overwritten. If the writing then fails, the window is left without this layer.
        Window.RemoveLayer(layerName);
        if (!WriteRasterTable(table, bitmap, corners, TRasterTableLayout::Snapshot)) {
            ShowOperationError(
                operation,
                QStringLiteral("Ошибка записи файла: \"%1\".").arg(QDir::toNativeSeparators(table)));
            return;
        }
        Window.AddTemporaryTableAtBottom(layerName, table);
    } catch (const std::exception& e) {
        ShowOperationError(operation, QString::fromUtf8(e.what()));
    }
}

} // namespace

QString SnapshotLoaderFolder()
{
    const QString& folder = loaderFolderOverride();
    return folder.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/dcef3") : folder;
}

void SetSnapshotLoaderFolder(const QString& Folder)
{
    loaderFolderOverride() = Folder;
}

void LoadGoogleSnapshot(MapWindowContext& Window, int ZoomLevel, double ScaleFactor, int MapType)
{
    runSnapshot(Window, GoogleKind, ZoomLevel, ScaleFactor, MapType);
}

void LoadPublicMapSnapshot(MapWindowContext& Window)
{
    runSnapshot(Window, PublicKind, 0, PublicMapFactor, 0);
}
