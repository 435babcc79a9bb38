// The pictures of the main window's commands: the icon theme's pictures for the common commands
// (open, save, print, cut, zoom, select, ...) and our own drawings for the cadastral and
// construction commands that no theme has (plot, quarter, land use, restriction zone, numbering,
// notch, perpendicular, polar point, ...).
//
// Decisions:
// - the program's icon theme is Breeze (Debian's breeze-icon-theme, installed by scripts/deps.sh),
//   set by name at start, so that the program looks the same on every desktop; names are the
//   freedesktop icon naming spec's where it has one, else Breeze's own;
// - our drawings are SVG files of resources/icons built into the program, named "veldmark-*";
//   they are found by name like the theme's (a fallback search path), so every picture is a
//   named theme icon and draws its disabled look itself;
// - a command whose picture cannot be found (the theme not installed) gets none here: the main
//   window then gives it the letter badge (MainLayout::GiveTextIcon).
#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

class ActionIcons {
public:
    // The theme the program sets: "breeze".
    static QString ThemeName();
    // The folder inside the program that holds our own drawings (":/icons").
    static QString OwnIconFolder();
    // Makes ThemeName the program's icon theme and our drawings findable; once per run, at start
    // and before the first command gets its picture.
    static void UseProgramTheme();

    // The icon name of a command (an action's objectName, or a tool-panel button's name); empty
    // when the command has none.
    static QString IconName(const QString& Command);
    // The command's picture, or a null icon when it has none or it cannot be found.
    static QIcon Icon(const QString& Command);
    // Every command that has a picture, in no particular order.
    static QStringList Commands();
    // True for the names of our own drawings.
    static bool IsOwnIcon(const QString& IconName);
};
