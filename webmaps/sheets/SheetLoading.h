// Loading map sheets into a map window: the sheets of a set whose outlines meet the view, the
// window's loaded sheets closed, and sheets opened by their typed numbers.
#pragma once

#include "webmaps/sheets/SheetSets.h"

#include <QString>
#include <QStringList>

class MapWindowContext;

namespace engine {
class Map;
}

// What the grid of a set gives for the view of a map.
struct TSheetsInView {
    enum TOutcome { Failed, NoneFound, TooMany, Found };
    TOutcome Outcome = Failed;
    QString Failure;    // Failed: the operation and its reason, for the error box
    QStringList Sheets; // the sheet tables found, in search order
    QStringList Errors; // one "Операция: Загрузка файла …" line per sheet that is missing
};

// The grid table of Set opened as a hidden layer of Map, the objects meeting Map's view (wholly
// or partly) searched, their first column taken as sheet names (SheetNameOfGridValue) and the
// tables of those names in the set's folder listed; more than MaxSheets objects lists none. The
// hidden layer is gone afterwards, whatever happened.
TSheetsInView FindSheetsInView(engine::Map& Map, const TPrePlanshetInfo& Set, int MaxSheets = 10);

// The error line for a file that could not be loaded.
QString SheetLoadErrorLine(const QString& Path, const QString& Reason);

// Typed numbers split at ",", each trimmed, empty ones left out.
QStringList SplitSheetNumbers(const QString& Text);
// The tables of Numbers in Folder: existing ones into Found, the numbers without one (or leading
// out of the folder) into Missing.
void FindSheetsByNumber(const QString& Folder, const QStringList& Numbers, QStringList& Found,
                        QStringList& Missing);

// The window's commands.
void LoadSheetsInView(MapWindowContext& Window, int SetIndex);
void CloseSheets(MapWindowContext& Window);
void OpenSheetsByNumber(MapWindowContext& Window);
