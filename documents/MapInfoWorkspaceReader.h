// Reads one map window of a MapInfo workspace (".wor") into a new map window: the table
// declarations, the MAP FROM statement and the part of the SET MAP clauses the map can show (view
// centre and zoom, layer visibility and zoom ranges, display switches and label settings). Every
// other statement is passed over.
//
// Decisions:
// - A MAP FROM list may have blanks after its commas: the aliases are the rest of the statement
//   split at "," and trimmed, so "Map From A, B" opens both tables.
// - OPEN TABLE names a table with or without ".tab"; a name without folder, or with a folder
//   relative to the workspace, is taken in the workspace's folder; "\" reads as "/".
// - Label expressions (WITH) go only to the engine's condition parser (a computed field); one it
//   refuses leaves the labels without text.
// - The file is read in code page 1251, as MapInfo writes it on Cyrillic systems.
#pragma once

#include <QString>

#include <QByteArray>

class TFormMainMap;
class TWorkspaceWindow;

// Reads map window WindowNumber (from 1) of File; WindowNumber comes back as the next map
// window's number when the file holds one. False (window closed) when nothing was opened or the
// reading failed (reason shown).
bool OpenMapInfoWorkspace(TFormMainMap& Window, const QString& File, int& WindowNumber);
// The reading proper; throws engine::MapEngineError with the reason.
void ReadMapInfoWorkspace(TWorkspaceWindow& Window, const QString& File, int& WindowNumber);
// The same over the bytes of a file named File (tables without folder are taken in its folder).
void ReadMapInfoWorkspaceBytes(TWorkspaceWindow& Window, const QByteArray& Bytes, const QString& File,
                               int& WindowNumber);
