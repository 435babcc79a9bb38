/*
 * Fills a spreadsheet through the office bridge while keeping the number of bridge calls low. A
 * lookup goes from the workbook to its sheet collection, to the single sheet item and its single
 * cell item, so a reference kept from an earlier lookup shows the newest position. Cell texts
 * queue up in the sheet item with only column and row, and Flush turns them into rectangular
 * blocks. The queue must therefore be written before the sheet item moves to another sheet or the
 * document changes, which is why so many methods start with a flush.
 */
#include "platform/office/OOCalc.h"

#include "platform/office/UnoSupport.h"

#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/lang/IndexOutOfBoundsException.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <map>

using namespace platform::office;
using css::uno::Reference;

namespace {

// Counts queued texts, not distinct cells: setting one cell twice uses two places.
constexpr std::size_t FlushAfter = 4096;

// One rectangle of texts: columns C0..C1 of rows R0..R0 + Rows.size() - 1.
struct Block {
    int C0 = 0;
    int C1 = 0;
    int R0 = 0;
    std::vector<css::uno::Sequence<css::uno::Any>> Rows;
};

} // namespace

// ---- TOOCalcCell ----

void TOOCalcCell::Bind(int Col, int Row)
{
    // The handle and settings of the former cell must go, or Object would return that cell for the
    // new position. The new cell object is fetched only on demand, so a cell that just receives
    // text costs no lookup in the office.
    Col_ = Col;
    Row_ = Row;
    Cell_.Clear();
    Char_.Clear();
    Para_.Clear();
}

void TOOCalcCell::Clear()
{
    Bind(-1, -1);
}

void TOOCalcCell::SetText(const QString& Text)
{
    Sheet_.AddText(Col_, Row_, Text);
}

const UnoHandle& TOOCalcCell::Object()
{
    if (!Cell_.IsBound()) {
        // Queued texts go out before the cell object is fetched, so settings made through it come
        // after them.
        Sheet_.Flush();
        Cell_ =
            MakeHandle(QueryThrow<css::table::XCellRange>(Sheet_.Object())->getCellByPosition(Col_, Row_));
    }
    return Cell_;
}

TOOCharProperties& TOOCalcCell::GetCharProperties()
{
    Char_.Bind(Object());
    return Char_;
}

TOOParaProperties& TOOCalcCell::GetParaProperties()
{
    Para_.Bind(Object());
    return Para_;
}

// ---- TOOCalcSheet ----

TOOCalcSheet::~TOOCalcSheet()
{
    // The texts still held reach the document that stays open for the user; a failure here has
    // no one left to report to (the workbook job flushes before it ends).
    try {
        // An exception leaving a destructor would end the program, so it is caught here.
        Flush();
    } catch (...) {
    }
}

void TOOCalcSheet::Bind(const UnoHandle& Sheet, const TOODocumentRef& Document)
{
    // Must come before Sheet_ changes: queued texts do not name their sheet and would land on the
    // new one.
    Flush();
    Sheet_ = Sheet;
    Document_ = Document;
    Cell_.Clear();
}

void TOOCalcSheet::Clear()
{
    Flush();
    Sheet_.Clear();
    Document_.Clear();
    Cell_.Clear();
}

TOOCalcCell& TOOCalcSheet::GetCellByPosition(int Col, int Row)
{
    // Only negative positions are caught here. GetCell(0, 1) arrives as column 0, row -1 and
    // raises before any text is queued.
    if (Col < 0 || Row < 0)
        throw css::lang::IndexOutOfBoundsException(
            ToOUString(QStringLiteral("No cell at column %1, row %2").arg(Col).arg(Row)));
    Cell_.Bind(Col, Row);
    return Cell_;
}

void TOOCalcSheet::AddText(int Col, int Row, const QString& Text)
{
    Pending_.push_back({Col, Row, Text});
    if (Pending_.size() >= FlushAfter)
        Flush();
}

void TOOCalcSheet::Flush()
{
    // Returning before Sheet_ is used lets an unbound sheet item be bound, cleared or destroyed
    // with nothing queued.
    if (Pending_.empty())
        return;
    // The last text of a cell counts; cells in row order make runs of adjacent columns, and runs
    // of the same columns in adjacent rows make one block.
    std::map<std::pair<int, int>, QString> cells;
    // The key puts the row first, so the map runs through the cells row by row, and a later text
    // overwrites an earlier one.
    for (const PendingText& p : Pending_)
        cells[{p.Row, p.Col}] = p.Text;
    // Emptied before the office is called, so after a failed write neither the next flush nor the
    // destructor sends these texts again.
    Pending_.clear();
    std::vector<Block> blocks;
    for (auto it = cells.begin(); it != cells.end();) {
        const int row = it->first.first;
        const int c0 = it->first.second;
        std::vector<css::uno::Any> run;
        int col = c0;
        // A run ends at a gap or a new row: texts in A1, B1 and D1 give the runs 0..1 and 3..3.
        while (it != cells.end() && it->first.first == row && it->first.second == col) {
            run.push_back(css::uno::Any(ToOUString(it->second)));
            ++it;
            ++col;
        }
        const int c1 = col - 1;
        css::uno::Sequence<css::uno::Any> values(run.data(), sal_Int32(run.size()));
        // Only the newest block can grow. A1, B1, A2, B2 become one block of two rows, but A1, C1,
        // A2, C2 become four, because C1 stands between A1 and A2.
        Block* last = blocks.empty() ? nullptr : &blocks.back();
        if (last && last->C0 == c0 && last->C1 == c1 && last->R0 + int(last->Rows.size()) == row)
            last->Rows.push_back(values);
        else
            blocks.push_back({c0, c1, row, {values}});
    }
    const auto range = QueryThrow<css::table::XCellRange>(Sheet_);
    for (const Block& b : blocks) {
        // Both corners are inclusive: R0 = 4 with three rows ends at row 6. The range must match
        // the data's size exactly, or setDataArray raises.
        const Reference<css::sheet::XCellRangeData> data(
            range->getCellRangeByPosition(b.C0, b.R0, b.C1, b.R0 + int(b.Rows.size()) - 1),
            css::uno::UNO_QUERY_THROW);
        data->setDataArray(
            css::uno::Sequence<css::uno::Sequence<css::uno::Any>>(b.Rows.data(), sal_Int32(b.Rows.size())));
    }
}

// ---- TOOCalcSheets ----

void TOOCalcSheets::Clear()
{
    Sheet_.Clear();
    Document_.Clear();
}

TOOCalcSheet& TOOCalcSheets::GetSheet(int Index)
{
    // Written before the lookup, so texts of the current sheet reach the document even when Index
    // does not exist.
    Sheet_.Flush();
    const auto sheets = QueryThrow<css::sheet::XSpreadsheetDocument>(Document_.Document)->getSheets();
    const Reference<css::container::XIndexAccess> byIndex(sheets, css::uno::UNO_QUERY_THROW);
    const Reference<css::uno::XInterface> sheet(byIndex->getByIndex(Index), css::uno::UNO_QUERY_THROW);
    Sheet_.Bind(MakeHandle(sheet), Document_);
    return Sheet_;
}

// ---- TOOCalc ----

TOOCalc::TOOCalc() : TOpenOffice(QStringLiteral("private:factory/scalc"), QStringLiteral("calc"))
{
}

TOOCalc::~TOOCalc() = default;

void TOOCalc::OpenDocument(const QString& FileName, unsigned char Flags)
{
    // Queued texts belong to the document open until now, so they go out before the base opens
    // another.
    Flush();
    if (IsHeadless(CurrentOfficeSettings()))
        Flags |= ofHidden;
    TOpenOffice::OpenDocument(FileName, Flags);
}

void TOOCalc::SaveAs(const QString& FileName, const QString& Format)
{
    SaveWithFormats(FileName, Format,
                    {{QStringLiteral("Calc"), QStringLiteral("calc8"), QStringLiteral(".ods")},
                     {QStringLiteral("Excel97"), QStringLiteral("MS Excel 97"), QStringLiteral(".xls")},
                     {QStringLiteral("Calc"), QStringLiteral("calc8"), QStringLiteral(".ods")}});
}

void TOOCalc::Clear()
{
    // Runs while the sheet item is still bound and the base has not yet let go of the document;
    // clearing Sheets_ later finds an empty queue.
    Flush();
    TOpenOffice::Clear();
    Sheets_.Clear();
    Printer_.Clear();
}

void TOOCalc::Flush()
{
    Sheets_.Flush();
}

TOOCalcSheets& TOOCalc::GetSheets()
{
    // Binding on each call picks up the current document; the sheet item itself moves only at the
    // next GetSheet.
    Sheets_.Bind(DocumentRef());
    return Sheets_;
}

TOOPrinter& TOOCalc::GetPrinter()
{
    Flush();
    Printer_.Bind(DocumentRef());
    return Printer_;
}
