// Code lists of cadastral attributes (land categories, purpose, restriction and soil codes...):
// text files in Windows-1251, one "code=name" a line, a code beginning with "*" a group heading.
// Read as a tree for the code chooser and as a lookup of a code's name.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QTreeWidget;

// One node of the code tree: its text and the index of its parent node (-1 for a root node).
struct TCodebookNode {
    QString Text;
    int Parent = -1;
};

// Level of a code line: "." count minus "*" count of its code (the text before the first "=").
int CodebookLevel(const QString& Line);
// The nodes for the lines: first the root "(нет)", then one node per line of level -1..2 (every
// line a root node when Flat), a leading "*" removed from the text shown.
QList<TCodebookNode> BuildCodebookNodes(const QStringList& Lines, bool Flat);
// The lines of a code-list file (Windows-1251, any line ends); empty when it cannot be read.
QStringList ReadCodebookLines(const QString& FileName);
// Adds to the tree's items BuildCodebookNodes of the file (only "(нет)" for a missing file).
void LoadCodebookTree(const QString& FileName, QTreeWidget* Tree, bool Flat);
// The name of the first line whose code is Code or "*" + Code (exact); "" when none or Code is empty.
QString LookupCodebookLines(const QStringList& Lines, const QString& Code);
void LookupCodebook(const QString& FileName, const QString& Code, QString& Name);
