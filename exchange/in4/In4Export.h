// "Экспорт IN4" without the window: every selected region of a layer written into an IN4 file of
// its own in the chosen folder, its items taken from the descriptor table (In4ExportOptions.h).
//
// Decisions:
// - entries 1 to 4 of the descriptor table make the cadastral number, entry 5 is the owner and
//   entry 6 the address (the start table's DS, SD, BC, SC, NM, AD); a source that is no field of
//   the layer is the value itself. AD, NM and TX in the file come from the first entry of that key.
// - a file name made of field values is made safe before it touches the file system
//   (In4SafeFileTitle); the path is checked to lie in the chosen folder, and an existing file is
//   never replaced: "_2", "_3", ... are added (NextFreeFileName).
// - a file is written under a temporary name in its folder and renamed into place only when
//   whole: a failure leaves no file behind, and the next plot is still written.
// - failures are shown in the error box captioned "Экспорт IN4"; the text is also LastMessage.
// - objects that are not regions are skipped without a word.
#pragma once

#include "engine/Feature.h"
#include "engine/Features.h"
#include "exchange/in4/In4ExportOptions.h"

#include <QString>
#include <QStringList>

class TMapXLayer;

namespace engine {
class Map;
}

// The name given when the chosen value is empty.
extern const QString In4DefaultFileTitle; // "обменний файл"

// Name made safe for a file title: MakeSafeFileName, control characters "_", blanks and dots off
// both ends, "обменний файл" when nothing is left, cut (never inside a character) so that the
// title + "_N.in4" fits 255 bytes in UTF-8.
QString In4SafeFileTitle(const QString& Name);

// Folder + "/" + Title + ".in4", or the first free Title + "_N.in4" (N from 2) when that exists;
// empty when the path would not lie in Folder.
QString In4ExportPath(const QString& Folder, const QString& Title);

// The file of one region at Path, with the descriptor values of Layer's row and CadNumber (used
// only when valid). False, shown and in LastMessage, when it could not be written.
bool WriteIn4File(const TMapXLayer& Layer, engine::Map& Map, const engine::Feature& Feature,
                  const QString& CadNumber, const QString& Path);

// Every region of Plots into Options.Folder; the paths written, in order.
QStringList ExportIn4Plots(const TMapXLayer& Layer, engine::Map& Map, const engine::Features& Plots,
                           const TIn4ExportOptions& Options);
