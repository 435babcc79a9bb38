// What the main window calls in the subsystems above it (reports, palette, cadastral tools,
// exchange formats, web maps); they install their routines at start. An entry
// nothing installs does nothing, as a command whose guard fails. The entries take the main window
// and its map windows as contexts (MainWindowContext, MapWindowContext); a routine that still takes
// the window itself is installed through OnMainForm (MainFormAdapter.h).
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class QWidget;
class MainWindowContext;
class MapWindowContext;

struct TMainWindowHooks {
    // The administrative-division navigator, when it is bound to MapWindow, empties its region
    // box and rebuilds its tree empty.
    std::function<void(QWidget* MapWindow)> ResetAdminDivision;
    // The navigator (made once, a tool window of Main) and its sets read (once) before each show.
    std::function<QWidget*(MainWindowContext& Main)> CreateAdminDivision;
    std::function<void(QWidget* Navigator)> LoadDivisions;

    // The reports window, made once by the start ("Чтение шаблонов, стилей и компонент...", owner
    // the application); the start deletes it before the main window.
    std::function<QWidget*(MainWindowContext& Main)> CreateReports;
    // "Печать, отчеты": the reports window shown and made the active window; "Предварительный
    // просмотр": the reports window previews the active child.
    std::function<void(MainWindowContext& Main)> ShowReports;
    std::function<void(MainWindowContext& Main, QWidget* Child)> PreviewActiveMap;
    // The style palette window (made once; the main window places and shows it).
    std::function<QWidget*(MainWindowContext& Main)> CreateStylesWindow;
    // Web maps: the sheet-set settings dialog "Настройка планшетов", the SK-63 parameters, the
    // SK-63 <-> WGS84 recalculation (made once), and whether the WMS dialog exists and its engine
    // has loaded a server's capabilities.
    std::function<void(MainWindowContext& Main)> EditSheetSettings;
    std::function<void(MainWindowContext& Main)> EditCk63Params;
    // "СК63-WGS84", the one form of the run: made by the start right after the main window and
    // deleted by the end of the run.
    std::function<QWidget*(MainWindowContext& Main)> CreateCk63Form;
    std::function<void(MainWindowContext& Main)> RecalcCk63;
    std::function<bool()> WmsCapabilitiesLoaded;
    // The cadastral settings dialog.
    std::function<void()> EditCadastreSettings;
    // The restriction-zone parameter dialog ":: Ограничение" (made once, owner the application).
    std::function<QDialog*()> CreateZoneDialog;
    // "Создать каталог" and "Создание таблиц зон ограничений".
    std::function<void(MainWindowContext& Main)> CreateCatalogue;
    std::function<void(MainWindowContext& Main)> CreateRestrictionTables;
    // "База обращений (карта)": the requests base opened, made first when missing.
    std::function<void(MainWindowContext& Main)> OpenRequestsBase;

    // DMF: the catalogue chosen or made and the import fill Files with what to open (false: nothing
    // to open); the library and the export work on Window's catalogue (nullptr: the global library,
    // no window).
    std::function<bool(QStringList& Files)> SelectDmfCatalogue;
    std::function<bool(QStringList& Files)> NewDmfCatalogue;
    std::function<bool(MainWindowContext& Main, QStringList& Files)> ImportDmf;
    std::function<void(MainWindowContext& Main, MapWindowContext* Window)> EditDmfLibrary;
    std::function<void(MapWindowContext* Window)> ExportDmf;

    // The table tools of "Файл", "Утилиты" and "Геопостроения" (installed by the documents): each
    // works with or without a map window; the active map window, when there is one, is the target.
    using MainCommand = std::function<void(MainWindowContext& Main)>;
    MainCommand NewTable, MergeTables, ImportShape, ImportMif, CoordinateGrid, SheetGrid, GridFromSheets,
        WorldFilesToTab, PicketsCsv, PicketsTxt;
    // "Импорт IN4" (installed by the exchange formats): its dialog, then the import into the active
    // map window.
    MainCommand ImportIn4;
    // "Создать инд.кад.карту на основе IN4" and "Анализировать икк по участкам" (installed by the
    // exchange formats): the index map of IN4 files, and the selected plots coloured by zone or
    // quarter, each into the active map window.
    MainCommand ImportIndexMap, AnalyseIndexMapCommand;
    // "Импорт XML" (installed by the exchange formats): its dialog, then the cadastral XML files read
    // into the active map window.
    MainCommand ImportXml;
};

// The hooks of the run.
TMainWindowHooks& MainWindowHooks();

// Restores the hooks it found when it goes (tests install their own for one test).
class TMainWindowHooksScope {
public:
    TMainWindowHooksScope() : Saved_(MainWindowHooks()) {}
    ~TMainWindowHooksScope() { MainWindowHooks() = Saved_; }
    TMainWindowHooksScope(const TMainWindowHooksScope&) = delete;
    TMainWindowHooksScope& operator=(const TMainWindowHooksScope&) = delete;

private:
    TMainWindowHooks Saved_;
};
