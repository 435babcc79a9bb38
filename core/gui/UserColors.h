// The custom colours of the program's colour dialogs, kept in usercolors.dat in the program folder,
// and the colour dialog that offers them. The file holds one entry a line, "ColorA=" to "ColorP="
// followed by the colour in hex as the program stores colours (red in the low byte: "0000FF" is
// red); other lines are ignored.
//
// Decisions:
// - An entry whose value is not a hex colour, and a file that cannot be read, give the default
//   custom colour (white); a missing file leaves the colours as they are.
// - Writing goes through a temporary file and a rename, so a failed write never leaves a truncated
//   file; the colour dialog ignores both failures.
// - Qt keeps the custom colours process-wide, so every colour dialog of the run (the engine's colour
//   buttons too) offers what was loaded last.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <array>

class QWidget;

inline constexpr int UserColorCount = 16;
using TUserColors = std::array<qint32, UserColorCount>;

// Sixteen white colours, the custom colours of a dialog that never had any.
TUserColors DefaultUserColors();
// The colours of a file's bytes; missing and malformed entries keep the default.
TUserColors ReadUserColorsText(const QByteArray& Bytes);
// The file's bytes: the sixteen entries "ColorA=FFFFFF", each line ending in CR LF.
QByteArray UserColorsText(const TUserColors& Colors);

// usercolors.dat in the program folder (GlobalVar.Settings.AppDir).
QString UserColorsFile();
// The custom colours of Qt's colour dialog, and setting them.
TUserColors CurrentUserColors();
void SetCurrentUserColors(const TUserColors& Colors);
// Reads usercolors.dat into the colour dialog's custom colours; false when the file is missing
// (nothing changes) or unreadable (the defaults are set).
bool LoadUserColors();
// Writes the colour dialog's custom colours to usercolors.dat; false when the file was not written.
bool SaveUserColors();

// The program's colour dialog: Qt's own widget (never the native one, so tests can drive it), all
// controls shown, at Color, offering the custom colours of usercolors.dat. It is shown through the
// engine's dialog runner. On OK the custom colours are saved and Color becomes the choice (red in the
// low byte); false when cancelled.
bool PickColor(QWidget* Parent, qint32& Color);
