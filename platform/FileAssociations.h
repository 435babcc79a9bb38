// Per-user desktop entries that let the file manager open workspaces (.gwp) and tables (.tab,
// .geo) with Veldmark: a freedesktop .desktop file and a MIME package. Written only for a program
// that runs from an installed location, never from a build tree or a test.
#pragma once

#include <QString>

class FileAssociations {
public:
    // True when ProgramFile lies in an installed prefix (its folder has ../share/veldmark beside
    // it) and no folder above it holds a CMakeCache.txt (a build tree).
    static bool IsInstalledLocation(const QString& ProgramFile);

    // The Exec line value for ProgramFile: the path quoted as the desktop-entry rules require,
    // then " %F". Empty for a path that cannot be written there (a line break in it).
    static QString ExecLine(const QString& ProgramFile);

    // Writes DataHome/applications/veldmark.desktop and DataHome/mime/packages/veldmark.xml
    // (each replaced whole). False when ProgramFile cannot be named there or a file cannot be written.
    static bool WriteEntries(const QString& DataHome, const QString& ProgramFile);

    // At start: for an installed program writes the entries under $XDG_DATA_HOME and tells the
    // desktop (update-mime-database, xdg-mime default). Every failure is ignored.
    static void Register(const QString& ProgramFile);

    // The MIME types written, in the order .gwp, .tab, .geo.
    static const char* const MimeTypes[3];
};
