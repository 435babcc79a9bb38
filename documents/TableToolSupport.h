// The steps the table tools share: the off-screen work map, releasing tables that windows show
// before they are rewritten, making an empty table under the change watch, the table save dialog and
// opening a made table into the target window.
//
// Decisions:
// - a table about to be rewritten first gets the closing question in every window that holds it
//   with unsaved edits (Cancel stops the tool), then is closed everywhere without a question;
// - the change watch is resumed on every way out of a table's making.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;
class MainWindowContext;
class MapWindowContext;
namespace engine {
class CoordSys;
class Fields;
class Layer;
class RowValues;
struct FieldDef;
} // namespace engine
template <typename T> class QList;
class QVariant;

// Removes every layer of WorkMap, then every dataset; failures are ignored.
void ClearWorkMap();
// Opens a table in WorkMap as a layer at position 1 with a dataset of the layer's name. Throws
// engine::MapEngineError when it cannot be opened.
engine::Layer& OpenInWorkMap(const QString& Path);

// Unsaved edits of Paths in any window get the closing question (false on Cancel or a failed save);
// then every window closes them.
bool ReleaseTablesForRewrite(MainWindowContext& Main, const QStringList& Paths);

// Records copied between tables match fields by name, without regard to case: for each field of
// Target, the index of Source's column of its name, or -1 (the field then gets its blank value).
QList<int> ColumnsByName(const engine::Fields& Target, const QList<engine::FieldDef>& Source);
// The target row of a source record's Values under that matching.
engine::RowValues ValuesByName(const engine::Fields& Target, const QList<int>& Columns,
                               const QList<QVariant>& Values);

// The main window's message Msg with MessageTextArg set to Arg.
void SendTableMessage(MainWindowContext& Main, unsigned Msg, qintptr LParam, const QString& Arg);

// An empty table at Path (replaced only once the new one is made) under the change watch, then
// announced as rewritten (WM_TABLE_FILE_REWRITTEN after the watch is back); a
// failure shows "Операция: " + Operation + "\rОшибка: " + the reason and gives false. With
// QuietRefusal a creation the table maker refuses (no catalogue projection, a refused field, a file
// that cannot be written) is not shown: its reason stays in LastMessage; engine failures still are.
bool CreateToolTable(MainWindowContext& Main, const QString& Path, const engine::CoordSys& CoordSys,
                     const engine::Fields& Fields, bool SkipEmpty, const QString& Operation,
                     bool QuietRefusal = false);

// Opens Files into Target (a new map window when it is nullptr); the map window then active when it
// holds a layer of Files.first(), else nullptr.
MapWindowContext* OpenToolTables(MainWindowContext& Main, const QStringList& Files, MapWindowContext* Target);

// "Сохранить таблицу" (object name "SaveDialogTable"), starting at Path; false when cancelled. The
// chosen path gets ".tab" when it has no extension.
bool ExecSaveTableDialog(QWidget* Parent, QString& Path);
