/*
 * Copies a table and reads and writes its cell texts, which are stored by column, then row, and
 * grow on demand.
 */
#include "exchange/dmf/model/TMapTable.h"

void TMapTable::Assign(const TMapCommon& Source)
{
    if (const auto* t = dynamic_cast<const TMapTable*>(&Source)) {
        HasHeader = t->HasHeader;
        Rows = t->Rows;
        RowHeight = t->RowHeight;
        Format = t->Format;
        Columns = t->Columns;
        Cells = t->Cells;
    }
    TMapObject::Assign(Source);
}

QString TMapTable::Cell(int Col, int Row) const
{
    if (Col < 0 || Row < 0 || std::size_t(Col) >= Cells.size() || Row >= Cells[std::size_t(Col)].size())
        return QString();
    return Cells[std::size_t(Col)][Row];
}

void TMapTable::SetCell(int Col, int Row, const QString& Text)
{
    if (Col < 0 || Row < 0)
        return;
    // SetCell(2, 1, ...) on an empty table makes three stored columns: the first two have no rows,
    // the third has two. Rows and Columns stay as they are.
    if (std::size_t(Col) >= Cells.size())
        Cells.resize(std::size_t(Col) + 1);
    QStringList& column = Cells[std::size_t(Col)];
    while (column.size() <= Row)
        column << QString();
    column[Row] = Text;
}
