// The fixed-width text tables of a plot's coordinate catalogues, drawn with "¦" rules: the title and
// header lines of each of the four kinds, the row layout, and the column blocks that continue the
// rows to the right of the first ones once a block is as high as ReportBlockLines says.
//
//   TCatalogueSheet sheet(*CatalogueLayout(110), 1000);
//   sheet.AddVertex(values, /*Last=*/true);   // its point row and its side row
//   QString text = sheet.Finish();             // lines joined by carriage returns
//
// Decisions:
// - A value wider than its column is never cut: it widens its row, as the printed forms allow.
// - The side row of the last vertex opens no further block; the bottom line of a full block goes
//   to the line after the block (or beside the bottom line of the block before).
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The four catalogues.
enum class TCatalogueKind : int {
    AreaStatement = 104, // points, inner and directional angles, distances, coordinates
    DirectionsDistances = 105,
    LineLengths = 107,
    CornerPoints = 110,
};

// The columns a catalogue may have.
enum class TCatalogueColumn { Number, Name, InnerAngle, DirAngle, Distance, X, Y };

// The values of one vertex; each row shows those of its columns.
struct TCatalogueVertex {
    QString Number, Name, InnerAngle, DirAngle, Distance, X, Y;
    QString Value(TCatalogueColumn Column) const;
};

struct TCatalogueColumnSpec {
    TCatalogueColumn Column;
    int Width;
    bool InPointRow;
    bool InSideRow;
};

struct TCatalogueLayout {
    TCatalogueKind Kind;
    QStringList Titles;  // two
    QStringList Headers; // five; the first is also the bottom line
    std::vector<TCatalogueColumnSpec> Columns;
};

// The layout of a catalogue kind (104, 105, 107, 110); nullptr for another number.
const TCatalogueLayout* CatalogueLayout(int Kind);
// "¦", then per column a blank, the value right-aligned to the width (blanks in a column the row
// does not show), a blank and "¦".
QString CatalogueRow(const TCatalogueLayout& Layout, const TCatalogueVertex& Vertex, bool SideRow);

class TCatalogueSheet {
public:
    // BlockLines: the lines of one column block, header lines included (below 1: 1000).
    TCatalogueSheet(const TCatalogueLayout& Layout, int BlockLines);
    // The vertex's point row and side row; Last for the last vertex of the last part.
    void AddVertex(const TCatalogueVertex& Vertex, bool Last);
    // The bottom line, then the titles before the first line; the lines joined by carriage returns.
    QString Finish();

private:
    // A piece of a line: a text of the layout, or Length characters of the rows' pool from Offset.
    // The lines are written out once, by Finish: a line gathers a row of every block.
    struct Piece {
        const QString* Text = nullptr;
        qsizetype Offset = 0;
        qsizetype Length = 0;
    };
    using Line = std::vector<Piece>;
    void put(const TCatalogueVertex& Vertex, bool SideRow);
    void putBottom();
    void checkBlock(bool LastRow);
    void addRow(Line& To, const TCatalogueVertex& Vertex, bool SideRow);

    const TCatalogueLayout& Layout_;
    int BlockLines_;
    std::vector<Line> Lines_;
    QString Pool_;
    int Produced_ = 5;
    int Current_ = 5;
};
