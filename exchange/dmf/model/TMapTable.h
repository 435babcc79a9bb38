// A table drawn as a DMF map object (its text begins with "COLS"): columns with width, alignment and
// the plain mark, a row height, a format, and the cell texts (line breaks kept as CR LF).
#pragma once

#include "exchange/dmf/model/TMapObject.h"

#include <QStringList>

struct TTableColumn {
    std::int32_t Width = 0;
    std::uint8_t Plain = 1; // 0 when the width was written with "+"
    std::uint8_t Align = 0; // 0 "L", 1 "C", 2 "R"
};

class TMapTable : public TMapObject {
public:
    explicit TMapTable(TVectorMap* Map = nullptr) : TMapObject(Map) {}

    void Assign(const TMapCommon& Source) override;

    // The cell of column Col and row Row; empty beyond the stored cells.
    QString Cell(int Col, int Row) const;
    // Sets the cell, growing the stored cells as needed.
    void SetCell(int Col, int Row, const QString& Text);

    std::uint8_t HasHeader = 1;
    std::int32_t Rows = 0;
    std::int32_t RowHeight = 0;
    QString Format;
    std::vector<TTableColumn> Columns;
    std::vector<QStringList> Cells; // over columns, each over rows
};
