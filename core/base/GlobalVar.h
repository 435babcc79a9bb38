// The run settings: title, version, the folders and the settings-file paths of this run.
// Filled once at start, before any window exists; read everywhere afterwards.
#pragma once

#include <QDateTime>
#include <QString>

// Folders and settings-file paths of the run (POSIX paths, no trailing "/").
struct TSettings {
    QString AppDir;   // folder of the program's data and settings
    QString ObjsDir;  // AppDir/Objs: template and object libraries
    QString TmpDir;   // AppDir/Tmp
    QString IniFile;  // AppDir/<program name>.ini: the main settings file
    QString IniFile2; // the same path; holds only the web-map server default
    QString CacheDir; // AppDir/Cashe/<start time>: per-run working copies, deleted at a normal end
};

struct TGlobalVar {
    QString Title;   // application title used in window captions
    QString Version; // shown after " v" in captions
    TSettings Settings;
};

extern TGlobalVar GlobalVar;

inline constexpr const char* ProgramTitle = "Veldmark ®";
inline constexpr const char* ProgramVersion = "1.15.220300";

// The folder that holds the settings file and data files for a program file in ProgramDir:
// ProgramDir itself when it is writable, else $XDG_DATA_HOME/veldmark (~/.local/share/veldmark).
QString RunDataFolder(const QString& ProgramDir);

// Copies every file of Source (with its sub-folders) that Target lacks; files present stay.
void SeedDataFolder(const QString& Source, const QString& Target);

// Fills GlobalVar for a run of ProgramFile started at StartTime and creates Objs, Objs/Temp,
// Objs/History, Tmp and the cache folder (a new one: "_2", "_3", ... is added when a run started
// in the same second already made that folder). A data folder outside the program folder is first
// seeded with the installed defaults (ProgramDir/../share/veldmark) it lacks. False with
// LastMessage when a folder cannot be created (GlobalVar is filled all the same).
bool SetupGlobalVar(const QString& ProgramFile, const QDateTime& StartTime = QDateTime::currentDateTime());

// The main window caption: Title + " v" + Version.
QString MainCaption();
