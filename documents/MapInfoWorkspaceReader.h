// Reads one map window of a MapInfo workspace (".wor") into a new map window: the table
// declarations, the MAP FROM statement and the part of the SET MAP clauses the map can show (view
// centre and zoom, layer visibility and zoom ranges, display switches and label settings). Every
// other statement is passed over.
//
// Decisions:
// - A MAP FROM list may have blanks after its commas: the aliases are the rest of the statement
//   split at "," and trimmed, so "Map From A, B" opens both tables.
// - The tables are the workspace's OPEN TABLE declarations as documents/MapInfoTables.h reads them
//   (found without regard to case, missing ones asked for), those up to the end of the window read;
//   a MAP FROM list knows every one of them, also one declared after it.
// - Label expressions (WITH) go only to the engine's condition parser (a computed field); one it
//   refuses leaves the labels without text.
// - The file is read in code page 1251, as MapInfo writes it on Cyrillic systems.
#pragma once

#include <QString>

#include <QByteArray>

class MapWindowContext;
class TWorkspaceWindow;

// Reads map window WindowNumber (from 1) of File; WindowNumber comes back as the next map
// window's number when the file holds one. False (window closed) when nothing was opened or the
// reading failed (reason shown).
bool OpenMapInfoWorkspace(MapWindowContext& Window, const QString& File, int& WindowNumber);
// The reading proper; throws engine::MapEngineError with the reason.
void ReadMapInfoWorkspace(TWorkspaceWindow& Window, const QString& File, int& WindowNumber);
// The same over the bytes of a file named File (tables without folder are taken in its folder).
void ReadMapInfoWorkspaceBytes(TWorkspaceWindow& Window, const QByteArray& Bytes, const QString& File,
                               int& WindowNumber);
