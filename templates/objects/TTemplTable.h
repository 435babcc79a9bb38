// The table object of a template page: a ruled grid of a header band and data rows in the object's
// rectangle. Rows that do not fit continue on pages "<Продолжение таблицы>" that the engine inserts
// after the table's own page (TTemplate::InsertTablePages); the table is drawn on each of them with
// the rows that fall to it and, when asked, "Страница N" under it. Class key "TTable", caption
// "Таблица".
//
// Decisions:
// - The grid (FColumnWidths, FHeaderTexts, FRows) is not stored in the template file and nothing in
//   the program reads it from anywhere: a filler sets it through SetGrid, which pages the table again.
//   A table read from a file has no columns and no rows and keeps the default fonts, borders, colours
//   and heights.
// - A table never spans more than 10 pages; rows beyond the tenth page are not shown.
// - A row height of 0 (the dialog lets it through) puts every row on the first page when the header
//   fits, instead of dividing by zero.
// - After paging, a table whose current page no longer lies among its pages goes back to its start
//   page, so that it is never drawn on a page of another object.
// - Cell texts end in an ellipsis when they do not fit their cell; nothing is drawn right of the
//   table's own right edge in any pass.
// - Copying a table is refused with "Таблицу нельзя скопировать.".
#pragma once

#include "core/templates/TemplateDrawing.h"
#include "templates/objects/TTemplCustomObject.h"

#include <QFont>
#include <QList>
#include <QStringList>

#include <vector>

// One data row: a cell text per column.
struct TTemplGridRow {
    QStringList Cells;
};

class TTemplTable : public TTemplCustomObject {
public:
    static constexpr int MaxTablePages = 10;

    explicit TTemplTable(TTemplateSheet* Template);

    void ReadProperties(TTemplLineReader& F) override;
    bool EditProperties() override;
    bool WriteProperties(TTemplLineWriter& F, bool Backup) override;
    TTemplObjectPtr Clone() const override;
    void PageChanged() override;
    void BoundsChanged() override;
    void PageSetupChanged() override;
    void Render(QPainter& Canvas) override;

    // Pages the rows: FPageRows and FTablePageCount, and the template's continuation pages.
    void Repaginate();
    // Replaces the grid (a width in mm per column, a header text per column, the rows) and pages the
    // table again.
    void SetGrid(const QList<int>& ColumnWidths, const QStringList& HeaderTexts,
                 const std::vector<TTemplGridRow>& Rows);
    int RowCount() const { return int(FRows.size()); }
    int ColumnCount() const { return int(FColumnWidths.size()); }
    // The rows of the table's page Index (0 for its start page); 0 outside its pages.
    int RowsOnPage(int Index) const;

    QStringList FHeaderTexts;
    bool FHeaderWrap = false;
    quint8 FHeaderAlign = 0;    // TTextAlign
    quint8 FHeaderPosition = 0; // TTextPosition; edited, not drawn
    bool FHeaderUseBackground = true;
    qint32 FHeaderBackground = 0xF0F0F0;
    QFont FHeaderFont;
    TTemplBorder FHeaderBorder;
    int FHeaderHeight = 4; // mm
    bool FBodyWrap = false;
    quint8 FBodyAlign = 0;
    quint8 FBodyPosition = 0;
    bool FBodyUseBackground = false;
    qint32 FBodyBackground = 0;
    QFont FBodyFont;
    TTemplBorder FGridBorder;
    int FRowHeight = 4;       // mm
    QList<int> FColumnWidths; // mm
    QList<int> FPageRows;     // rows on each of the table's pages, first page first
    std::vector<TTemplGridRow> FRows;
    int FStartPage = 0;
    int FTablePageCount = 1;
    bool FShowPageNumbers = false;

private:
    // One band of cells from Left to the table's right edge Right: the texts drawn into the cells
    // narrowed by 0.2 mm on each side.
    void drawCells(QPainter& Canvas, int Left, int Top, int Bottom, int Right, const QStringList& Texts,
                   int Flags, bool Wrap) const;
    // The grid lines of a band: its top (and, for the header, bottom) and every column boundary.
    void drawGrid(QPainter& Canvas, int Left, int Right, const QList<int>& Horizontal, int Top,
                  int Bottom) const;
};
