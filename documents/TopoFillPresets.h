// The presets of the symbol fill: one line each, seven fields joined by a separator (" ** " in
// topofill.dat, 256 blanks in the fill dialog's list so that only the name shows): name, "0", the
// scale denominator, the grid steps along X and Y in millimetres on the plan, "1" staggered or "0",
// and the symbol's style text ("-" keeps the current style).
//
// Decisions:
// - A line of fewer than seven fields is no preset; extra fields are ignored.
// - topofill.dat is written as the program's other preset files are (WritePresetFile).
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

struct TTopoFillPreset {
    QString Name;
    QString Scale = QStringLiteral("500");
    QString StepX = QStringLiteral("1");
    QString StepY = QStringLiteral("1");
    bool Staggered = false;
    QString StyleText = QStringLiteral("-");
};

inline const QString TopoFillFileSeparator = QStringLiteral(" ** ");

std::optional<TTopoFillPreset> SplitTopoFillPreset(const QString& Line, const QString& Separator);
QString JoinTopoFillPreset(const TTopoFillPreset& Preset, const QString& Separator);
// A step or scale text as a number; 0 for a text that is not one.
double TopoFillNumber(const QString& Text);

// The program folder's "topofill.dat".
QString TopoFillPresetFile();
// The lines of topofill.dat that hold a preset, up to its first empty line; none without a program
// folder or settings file.
QStringList ReadTopoFillPresets();
// Writes Lines (fields joined by " ** "), one a line; false with the reason in LastMessage.
bool WriteTopoFillPresets(const QString& FileName, const QStringList& Lines);
