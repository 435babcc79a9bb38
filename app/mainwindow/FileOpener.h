// The one way documents reach the program: files from the command line, the "Open:" channel,
// drops, the open commands and the recent list all end in OpenFiles, which picks the map window
// (or new windows) by the first file's extension and hands the files to the window's readers.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

class MapWindowHost;
class TFormMain;

// The folder of the workspace opened or saved last (no trailing "/").
extern QString WorkspaceFolder;

class FileOpener {
public:
    explicit FileOpener(TFormMain& Main) : Main_(Main) {}

    // Opens Files: Target is a map window or nullptr; Mode 0 into Target, 1 into a new window.
    // Workspaces (.gwp, .gsp, .wor) always open into new windows, one per window they hold;
    // .csv and .txt always into a new window; .mig into 3D windows. Files may be emptied.
    void OpenFiles(QStringList& Files, MapWindowHost* Target, int Mode, bool ReadOnly);
    // The dispatch by extension into one map window; false when the reader failed or the
    // extension is unknown (warned). On success records the workspace and the recent files.
    bool OpenIntoMap(const QStringList& Files, MapWindowHost* Map, bool ReadOnly, int& WindowNumber);
    // Windows 2, 3, ... of the workspace Files[0], each into a new map window; the last number.
    int OpenWorkspaceWindows(const QStringList& Files, bool ReadOnly);
    // Opens the files one by one (the files of the command line, the "Open:" channel and drops);
    // a file equal to the current workspace is skipped while a window is open; a file that is not
    // there (or a relative name) gets the error box "Файл не найден"; after each file the target
    // becomes the active map window.
    void OpenFileList(const QStringList& Files, MapWindowHost* Target, int Mode, bool ReadOnly);
    // Window WindowNumber of the current workspace into a new map window (with the edit modes of
    // the main window); the child active before is shown again, also when the reader throws.
    void OpenWorkspaceWindow(int WindowNumber);

    // The 17 extensions accepted from a drop (lower case, with the dot).
    static const QStringList& DropExtensions();
    // The local, existing files of a drop whose extension is one of the 17, in drop order.
    static QStringList DroppedFiles(const QList<QUrl>& Urls);
    // The file paths of a command line (program name excluded, paths already absolute): all of
    // them, or none when one is an option ("-noexec" opens nothing from the command line).
    static QStringList CommandLineFiles(const QStringList& Arguments);
    // The path of a macro whose first line begins with "Open:"; none for any other macro.
    static std::optional<QString> OpenMacroPath(const QString& Macro);

    // The main window's node and zoom-lock switches put on a new map window.
    void ApplyEditModes(MapWindowHost* Map);

private:
    MapWindowHost* NewMapWindow();

    TFormMain& Main_;
};
