/*
 * Sorts file names by extension and hands them to the readers of map windows or to 3D windows.
 * DroppedFiles, CommandLineFiles and OpenMacroPath only extract names; OpenFileList feeds names
 * one at a time to OpenFiles, which chooses the window, and OpenIntoMap then picks the reader. A
 * window number passed by reference links the steps for workspaces: a reader that changes it asks
 * for further windows, which OpenWorkspaceWindows opens until the number stays the same. A guard
 * holds the main window's FOpening flag while a new window is made and filled.
 */
#include "app/mainwindow/FileOpener.h"

#include "app/mapwindow/MapWindowHost.h"
#include "app/mainwindow/TFormMain.h"
#include "core/base/Files.h"
#include "core/base/Messages.h"
#include "core/remote/RemoteNames.h"
#include "engine/support/NativeFileName.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

QString WorkspaceFolder;

namespace {

// FOpening is set while a child window is created and filled, also when a reader throws.
class OpeningGuard {
public:
    // The flag is a plain bool and not a counter, so guards must not be nested: the end of the
    // inner one would clear the flag for the outer one.
    explicit OpeningGuard(TFormMain& Main) : Main_(Main) { Main_.FOpening = true; }
    ~OpeningGuard() { Main_.FOpening = false; }

private:
    TFormMain& Main_;
};

// Expects the extension in lower case with its dot, as FileExtLower delivers it.
bool IsWorkspaceExt(const QString& Ext)
{
    return Ext == QLatin1String(".gwp") || Ext == QLatin1String(".gsp") || Ext == QLatin1String(".wor");
}

} // namespace

const QStringList& FileOpener::DropExtensions()
{
    static const QStringList extensions{
        QStringLiteral(".tab"),  QStringLiteral(".geo"),  QStringLiteral(".gwp"), QStringLiteral(".gsp"),
        QStringLiteral(".wor"),  QStringLiteral(".csv"),  QStringLiteral(".txt"), QStringLiteral(".shp"),
        QStringLiteral(".tif"),  QStringLiteral(".tiff"), QStringLiteral(".tfw"), QStringLiteral(".tifw"),
        QStringLiteral(".tfwx"), QStringLiteral(".sdw"),  QStringLiteral(".kat"), QStringLiteral(".xml"),
        QStringLiteral(".json")};
    return extensions;
}

QStringList FileOpener::DroppedFiles(const QList<QUrl>& Urls)
{
    QStringList files;
    for (const QUrl& url : Urls) {
        // Only files of this machine are taken; they are opened as documents, never run.
        if (!url.isLocalFile())
            continue;
        // The path's bytes: a name that is not UTF-8 stays percent-encoded in the address.
        const QString path =
            FileNameFromNative(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
        if (!NativeIsFile(path))
            continue;
        if (DropExtensions().contains(FileExtLower(path)))
            files << path;
    }
    return files;
}

QStringList FileOpener::CommandLineFiles(const QStringList& Arguments)
{
    // A leading dash marks an option only if no such file exists: "-noexec" empties the whole
    // list, while an existing file "-plan.tab" is kept as a document.
    for (const QString& argument : Arguments)
        if (argument.startsWith(QLatin1Char('-')) && !NativeIsFile(argument))
            return {};
    return Arguments;
}

std::optional<QString> FileOpener::OpenMacroPath(const QString& Macro)
{
    // Only the text up to the first line feed counts, and a carriage return is dropped, so
    // "Open:/data/a.tab\r\nrest" yields "/data/a.tab".
    const QString firstLine = Macro.section(QLatin1Char('\n'), 0, 0).remove(QLatin1Char('\r'));
    if (!firstLine.startsWith(QLatin1String("Open:")))
        return std::nullopt;
    const QString path = firstLine.mid(5);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

MapWindowHost* FileOpener::NewMapWindow()
{
    const ChildWindowFactory& factory = CurrentChildWindowFactory();
    // A factory without this entry and a factory that returns nothing end in the same message, so
    // callers need only test for nullptr and not report again.
    MapWindowHost* map = factory.CreateMapWindow ? factory.CreateMapWindow(&Main_) : nullptr;
    if (!map) {
        ShowError(QString(), QStringLiteral("Невозможно создать окно карты."));
        return nullptr;
    }
    // The kind is set before the window joins the children, so that code run by the joining can
    // already read it.
    SetWindowKind(map->Window(), wkMap);
    Main_.AddChildWindow(map->Window());
    return map;
}

void FileOpener::ApplyEditModes(MapWindowHost* Map)
{
    auto checked = [this](const char* Name) {
        QAction* action = Main_.Action(QString::fromLatin1(Name));
        return action && action->isChecked();
    };
    // The modes are only ever switched on here. An unchecked or missing action leaves the window's
    // own setting alone.
    if (checked("ACT_OBJ_NODE_SHOW"))
        Map->SetShowNodes(1);
    if (checked("ACT_OBJ_NODE_SNAP"))
        Map->SetNodeSnap(1);
    if (checked("ACT_OBJ_NODE_ADD"))
        Map->SetNodeAdding(1);
    if (checked("ACT_TOOL_ZOOM_LOCK"))
        Map->SetZoomLock(1);
}

void FileOpener::OpenFiles(QStringList& Files, MapWindowHost* Target, int Mode, bool ReadOnly)
{
    if (Files.isEmpty())
        return;
    enum { IntoTarget, NewWindow, Surface, Workspaces } way;
    // The first file decides for the whole list; the others are not looked at, so a mixed list
    // goes to the reader of its first name.
    const QString ext = FileExtLower(Files.first());
    if (ext == QLatin1String(".mig"))
        way = Surface;
    else if (IsWorkspaceExt(ext))
        way = Workspaces;
    else if (!Target || Mode == 1)
        way = NewWindow;
    else
        way = IntoTarget;
    // Overrules the choice just made: a .csv with a target and Mode 0 came out as IntoTarget and
    // becomes NewWindow here.
    if (ext == QLatin1String(".csv") || ext == QLatin1String(".txt"))
        way = NewWindow;

    int number = 1;
    switch (way) {
    case IntoTarget:
        OpenIntoMap(Files, Target, ReadOnly, number);
        break;
    case NewWindow: {
        OpeningGuard guard(Main_);
        if (MapWindowHost* map = NewMapWindow())
            OpenIntoMap(Files, map, ReadOnly, number);
        break;
    }
    case Surface:
        // Each grid gets its own window and its own guard. When one window cannot be created, the
        // files after it are not tried either.
        for (const QString& file : Files) {
            OpeningGuard guard(Main_);
            const ChildWindowFactory& factory = CurrentChildWindowFactory();
            SurfaceWindowHost* surface =
                factory.CreateSurfaceWindow ? factory.CreateSurfaceWindow(&Main_) : nullptr;
            if (!surface) {
                ShowError(QString(), QStringLiteral("Невозможно создать окно 3D поверхности."));
                break;
            }
            SetWindowKind(surface->Window(), wkSurface3D);
            Main_.AddChildWindow(surface->Window());
            surface->OpenGrid(file);
        }
        break;
    case Workspaces: {
        // The first window made is shown at the end, in front of those opened after it. The
        // QPointer turns null if that window is gone by then.
        QPointer<QWidget> first;
        while (!Files.isEmpty()) {
            // Reset for each workspace, because the reader of the previous one may have changed
            // it.
            number = 1;
            {
                // The inner block ends this guard before OpenWorkspaceWindows sets up guards of
                // its own.
                OpeningGuard guard(Main_);
                MapWindowHost* map = NewMapWindow();
                if (!map)
                    break;
                if (!first)
                    first = map->Window();
                OpenIntoMap(Files, map, ReadOnly, number);
            }
            if (number != 1)
                OpenWorkspaceWindows(Files, ReadOnly);
            // The readers take the workspace from the front of the list, so it may be removed only
            // after its last window has been read. This is what empties the caller's list.
            Files.removeFirst();
        }
        if (first)
            Main_.ShowChildWindow(first);
        break;
    }
    }
}

bool FileOpener::OpenIntoMap(const QStringList& Files, MapWindowHost* Map, bool ReadOnly, int& WindowNumber)
{
    if (Files.isEmpty() || !Map)
        return false;
    const QString first = Files.first();
    const QString ext = FileExtLower(first);
    bool ok;
    if (ext == QStringLiteral(".сервер") || ext == QLatin1String(".tab") || ext == QLatin1String(".geo"))
        ok = Map->OpenLayers(Files, ReadOnly);
    else if (ext == QLatin1String(".gwp"))
        ok = Map->OpenWorkspace(first, WindowNumber);
    else if (ext == QLatin1String(".gsp"))
        ok = Map->OpenGeoset(first);
    else if (ext == QLatin1String(".wor"))
        ok = Map->OpenMapInfoWorkspace(first, WindowNumber);
    else if (ext == QLatin1String(".csv"))
        ok = Map->OpenPicketsCsv(Files);
    else if (ext == QLatin1String(".txt"))
        ok = Map->OpenPicketsTxt(Files);
    else if (QStringList{".shp", ".tif", ".tiff", ".tfw", ".tifw", ".tfwx", ".sdw", ".kat"}.contains(ext))
        ok = Map->OpenLayers(Files, true);
    else if (ext == QLatin1String(".xml"))
        ok = Map->OpenCadastralXml(Files);
    else if (ext == QLatin1String(".json"))
        ok = Map->OpenJsonFiles(Files);
    else {
        ShowWarning(QStringLiteral("Неизвестное расширение файла: \"%1\".").arg(ext));
        return false;
    }
    if (!ok)
        return false;
    // Runs only after a successful read and before the return for the last-run workspace, so that
    // one gets the edit modes too.
    ApplyEditModes(Map);
    // The last-run workspace is the program's own: it never becomes current nor recent.
    if (first == Main_.FLastRunWorkspace)
        return true;
    // Only a .gwp becomes the current workspace; .gsp and .wor files go no further than the recent
    // list.
    if (ext == QLatin1String(".gwp")) {
        Main_.FCurrentWorkspace = first;
        WorkspaceFolder = RemoveTrailingBackslash(QFileInfo(first).absolutePath());
    }
    // A server table is remembered as every stored name is: without the mark of a known password.
    QStringList recent;
    for (const QString& file : Files) {
        if (!IsRemoteFileName(file)) {
            recent << file;
            continue;
        }
        TRemoteConnection connection;
        QString table, stored;
        bool withPassword = false;
        RemoteConnectionFromFileName(file, connection, table, withPassword);
        RemoteConnectionToFileName(connection, table, false, stored);
        recent << stored;
    }
    Main_.AddRecentFiles(recent);
    return true;
}

int FileOpener::OpenWorkspaceWindows(const QStringList& Files, bool ReadOnly)
{
    // Window 1 has been opened by the caller. If the reader turns 2 into 3, another window
    // follows; if it then leaves 3 as it is, the loop ends and 3 is returned.
    int number = 2;
    for (;;) {
        const int before = number;
        {
            OpeningGuard guard(Main_);
            MapWindowHost* map = NewMapWindow();
            if (!map)
                break;
            OpenIntoMap(Files, map, ReadOnly, number);
        }
        if (number == before)
            break;
    }
    return number;
}

void FileOpener::OpenFileList(const QStringList& Files, MapWindowHost* Target, int Mode, bool ReadOnly)
{
    for (const QString& file : Files) {
        if (!Main_.ChildWindows().isEmpty() &&
            file.compare(Main_.FCurrentWorkspace, Qt::CaseInsensitive) == 0)
            continue;
        // Names from outside come absolute; a relative one cannot be placed, as the folder it
        // was meant in is not known here.
        const QString path = DecodeFileName(file);
        // A server table is no file on disk, so it skips the test for an absolute, existing path.
        if (FileExtLower(path) != QStringLiteral(".сервер") &&
            (!QDir::isAbsolutePath(path) || !NativeIsFile(path))) {
            ShowOperationError(QStringLiteral("Открыть файл \"") + file + QLatin1Char('"'),
                               QStringLiteral("Файл не найден: \"") + path + QLatin1Char('"'));
            continue;
        }
        // OpenFiles may empty its list, so each name gets one of its own. The name goes in as
        // received; the decoded path serves the test above and the message.
        QStringList one{file};
        OpenFiles(one, Target, Mode, ReadOnly);
        // Started without a target, the first file opens a new window; if that window is then the
        // active one, the next file joins it under Mode 0.
        Target = MapWindowOf(Main_.ActiveChild());
    }
}

void FileOpener::OpenWorkspaceWindow(int WindowNumber)
{
    QPointer<QWidget> before = Main_.ActiveChild();
    // Declared before the guard, hence destroyed after it: FOpening is already cleared when the
    // earlier child is shown again. The QPointer covers a child that was closed in the meantime.
    struct ShowBefore {
        TFormMain& Main;
        QPointer<QWidget>& Before;
        ~ShowBefore()
        {
            if (Before)
                Main.ShowChildWindow(Before);
        }
    } showBefore{Main_, before};
    OpeningGuard opening(Main_);
    MapWindowHost* map = NewMapWindow();
    if (!map)
        return;
    int number = WindowNumber;
    // The reader is called directly and not through OpenIntoMap, so neither the current workspace
    // nor the recent list changes. The number is a local copy, as the reader may write to it.
    if (map->OpenWorkspace(Main_.FCurrentWorkspace, number))
        ApplyEditModes(map);
}
