// The checks that run before the program's start block creates any window: a printer must exist
// (Qt's PDF printer counts) and a newer version announced in the update folder may be installed.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// A version as its dot-separated numbers ("1.15.220300" -> 1, 15, 220300); none when a field is
// empty, not made of digits only, or too long to be a number.
std::optional<QList<quint64>> ParseVersion(const QString& Text);
// Field by field as numbers, missing fields counting as 0: negative, 0 or positive.
int CompareVersions(const QList<quint64>& A, const QList<quint64>& B);

// True when a printer is installed or Qt can print into a PDF file (which it always can), so a
// machine without a print service still starts. Otherwise the box "Проверка устройств" is shown.
bool CheckPrinterInstalled();

enum class TUpdateDecision {
    Continue,     // no newer version, no update source, or the user chose to go on
    StartUpdater, // the user chose to install: the updaters were started and the program ends
};

// The update check from ProgramDir/settings.dat (section UPDATE: ServerPath, Version). When an
// announcement "<version>.nfo" in ServerPath names a newer version than Version, asks once
// "Доступны обновления программы. Установить их сейчас?" (Yes / Cancel). Yes starts
// ProgramDir/ombrelupdate.exe and ProgramDir/ombrelupd.exe (those that exist) without waiting;
// Cancel lets the program start. Announcement names that are not versions are ignored.
TUpdateDecision CheckForUpdates(const QString& ProgramDir);

// The updater programs looked for in the program folder, in the order they are started.
QStringList UpdaterPrograms(const QString& ProgramDir);
