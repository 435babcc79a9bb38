// The text form of workspace files (".gwp"): lines, command lines and value forms, shared by the
// writer and the reader.
//
// Rules we keep, as Windows writers and readers of the same shared folders expect them:
// - ANSI Cyrillic (code page 1251); written lines end in CR LF; a reader ends a line at LF or
//   CR LF and drops a lone CR inside a line.
// - A command line is "<section> <key>=<value>": the section is everything before the first blank,
//   the key everything up to the first "=", the value the rest (it may hold blanks and "=").
//   Without "=" the value is empty; without a blank the key is empty ("/WINDOW"). Empty lines and
//   lines beginning with "!" are markers for a human reader and carry nothing.
// - Booleans "1"/"0" (only "1" reads as true); reals as the program's general float text, "."
//   as separator, "E" exponents below 0.00001 ("1E-7"); captions with every CR as the two
//   characters "\n" and no LF.
// - Paths written on Windows ("D:\Кадастр\plots.tab") are read with "\" as "/".
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct TWorkspaceCommand {
    QString Section;
    QString Key;
    QString Value;
};

// The lines of a workspace file's bytes (code page 1251).
QStringList ReadWorkspaceLines(const QByteArray& Bytes);
// The bytes of lines as written: each line in code page 1251 followed by CR LF.
QByteArray WorkspaceLinesBytes(const QStringList& Lines);

// Splits a command line; false for an empty line and a marker line.
bool ParseWorkspaceLine(const QString& Line, TWorkspaceCommand& Command);

QString WorkspaceBoolText(bool Value);
QString WorkspaceRealText(double Value);
// Exactly "1" is true.
bool WorkspaceBoolValue(const QString& Value);
// nullopt when the text does not parse (the setting then stays as it was).
std::optional<int> WorkspaceIntValue(const QString& Value);
std::optional<double> WorkspaceRealValue(const QString& Value);

// A label text in its one-line form, and back (a CR for each "\n", line feeds dropped).
QString WorkspaceCaptionText(const QString& Caption);
QString WorkspaceCaptionValue(const QString& Value);

// A path as the file holds it made usable here: "\" becomes "/" (a "*"-hex name stays as written).
QString WorkspacePathValue(const QString& Value);

// The working-set lists of "/CADASTRE Params=": L1 quarters and L2 plots (object ids), and L3
// point numbers, L4 adjoiner letters and L5 length labels, whose entries are an object id followed
// by "-" and states ("/" between states, "*" between the numbers of one state).
struct TWorkSetEntry {
    QString Id;
    bool HasStates = false; // the entry had a "-"
    QList<QStringList> States;
};
struct TWorkSetLists {
    QStringList Quarters;
    QStringList Plots;
    QList<TWorkSetEntry> Points;
    QList<TWorkSetEntry> Adjoiners;
    QList<TWorkSetEntry> Lengths;
};
// Splits Params at ";" (without any ";" the whole value is L1), each list at ",", an entry of L3-L5
// at its first "-". An empty list has no entries.
TWorkSetLists ParseWorkSetParams(const QString& Params);
