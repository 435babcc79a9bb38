// The file dialogs of the DMF commands: Qt's own dialog (not the desktop's), run through the engine's
// dialog runner so that tests answer it.
//
// Decisions:
// - A save dialog never asks about an existing file itself (Qt's own box would bypass the program's
//   message service and speak another language); the program asks "Файл \"<file>\" уже
//   существует.\rЗаменить его?" (Yes / No) instead.
#pragma once

#include <QString>

class QFileDialog;

// The chosen file as an absolute path, Suffix appended when the name has none; empty when cancelled.
QString RunDmfFileDialog(QFileDialog& Dialog, const QString& Suffix);
// The save dialog ObjectName for a DMF file, starting with LastDmfFile; the file chosen, or empty when
// the dialog was cancelled or the user would not replace the existing file.
QString ChooseDmfFileToSave(const QString& ObjectName);
// "Digitals DMF файлы", the filter of every DMF file dialog.
QString DmfFileFilter();
