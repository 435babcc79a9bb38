// The coordinate texts that surveyors bring in from outside: the point files that the coordinate
// list imports (KOR files of field instruments and "name, X, Y" lines) and the clipboard text of the
// recalculation dialog. Values stay texts; the dialogs convert and check them.
//
// Decisions:
// - KOR: lines count from 1 with empty lines; lines 1 and 2 are the header; from line 3 odd lines
//   hold X and even lines Y, whole and untrimmed. A non-empty Y line makes a point with the X of the
//   last non-empty X line; a Y line before any X line makes none, nor does a last X without its Y.
// - "name, X, Y": blank lines are skipped; the name is read and dropped; a missing field is an
//   empty text.
// - Clipboard: LF dropped, split at CR, ";" read as ",", blanks and tabs removed, empty lines
//   skipped; a field a line lacks is a null text (the edit it would fill stays as it is).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct TCoordText {
    QString X;
    QString Y;
    bool operator==(const TCoordText& O) const { return X == O.X && Y == O.Y; }
};

enum class TCoordFileFormat { NamedXY, Kor };

// The lines of a text (CR LF, LF or CR ends; a final line end adds no line).
QStringList CoordTextLines(const QString& Text);
QList<TCoordText> ReadKorPoints(const QStringList& Lines);
QList<TCoordText> ReadNamedXYPoints(const QStringList& Lines);
// The points of a file (CP1251); false when it cannot be read.
bool ReadCoordFile(const QString& Path, TCoordFileFormat Format, QList<TCoordText>& Points);

// "X,Y" lines joined by CR LF, none after the last.
QString CoordPointsToClipboard(const QList<TCoordText>& Points);
QList<TCoordText> ClipboardToCoordPoints(const QString& Text);
