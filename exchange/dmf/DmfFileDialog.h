// The file dialogs of the DMF commands: Qt's own dialog (not the desktop's), run through the engine's
// dialog runner so that tests answer it.
#pragma once

#include <QString>

class QFileDialog;

// The chosen file as an absolute path, Suffix appended when the name has none; empty when cancelled.
QString RunDmfFileDialog(QFileDialog& Dialog, const QString& Suffix);
// "Digitals DMF файлы", the filter of every DMF file dialog.
QString DmfFileFilter();
