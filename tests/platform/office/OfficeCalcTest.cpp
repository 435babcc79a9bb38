/*
 * Drives the spreadsheet wrapper against a running office and checks the outcome in the office's
 * own document model or in the stored files. The wrapper may hold back written texts, so a Flush
 * has to come between SetText and a direct read; CellText does both. The tests cover cell
 * addressing, the order of batched writes, the choice of file format on saving, and the exception
 * for a sheet that does not exist.
 */
#include "OfficeTestUtil.h"
#include "common/OfficeTestServer.h"
#include "platform/office/OOCalc.h"

#include <QDir>
#include <QFileInfo>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/lang/IndexOutOfBoundsException.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/text/XText.hpp>
#include <gtest/gtest.h>
#include <map>
#include <random>

using namespace officetest;
using testsupport::OfficeTestScope;
using testsupport::ScratchDir;

namespace {

// The first sheet, straight from the office.
css::uno::Reference<css::sheet::XSpreadsheet> FirstSheet(const TOOCalc& Calc)
{
    const auto sheets =
        QueryThrow<css::sheet::XSpreadsheetDocument>(Calc.DocumentRef().Document)->getSheets();
    const css::uno::Reference<css::container::XIndexAccess> byIndex(sheets, css::uno::UNO_QUERY_THROW);
    return css::uno::Reference<css::sheet::XSpreadsheet>(byIndex->getByIndex(0), css::uno::UNO_QUERY_THROW);
}

// The text of the cell at Col, Row (from 0) of the first sheet, read straight from the office
// after the wrapper has written what it holds.
QString CellText(TOOCalc& Calc, int Col, int Row)
{
    Calc.Flush();
    const css::uno::Reference<css::text::XText> cell(FirstSheet(Calc)->getCellByPosition(Col, Row),
                                                     css::uno::UNO_QUERY_THROW);
    return FromOUString(cell->getString());
}

} // namespace

TEST(OfficeCalc, CellsAreAddressedRowFirstFromOneAndOneItemIsRebound)
{
    OfficeTestScope office;
    Checked([] {
        TOOCalc c;
        c.Connect(true);
        ASSERT_TRUE(c.IsConnected());
        c.OpenDocument({});
        TOOCalcSheet& sheet = c.GetSheets().GetSheet(0);
        // Row and Col count from 1 for GetCell; X and Y are the same cell as the office counts it,
        // column first and from 0. Row 2, column 3 is C2, so X is 2 and Y is 1.
        const struct {
            int Row, Col;
            const char* Cell;
            int X, Y;
        } cases[] = {{1, 1, "A1", 0, 0}, {2, 3, "C2", 2, 1}, {10, 2, "B10", 1, 9}};
        for (const auto& k : cases) {
            SCOPED_TRACE(k.Cell);
            sheet.GetCell(k.Row, k.Col).SetText(QString("ячейка ") + k.Cell);
            EXPECT_EQ(CellText(c, k.X, k.Y), QString("ячейка ") + k.Cell);
        }
        // This call takes the column first and counts from 0, so the two positions are E1 and F1.
        TOOCalcCell& first = sheet.GetCellByPosition(4, 0);
        TOOCalcCell& second = sheet.GetCellByPosition(5, 0);
        EXPECT_EQ(&first, &second) << "the sheet owns one cell item";
        // The reference first was taken for E1, but the second call moved the shared item to F1.
        // The text therefore lands in F1 and E1 stays empty; a caller must finish with one cell
        // before asking for the next.
        first.SetText("после второго вызова");
        EXPECT_EQ(CellText(c, 5, 0), "после второго вызова");
        EXPECT_EQ(CellText(c, 4, 0), "");
        sheet.GetCell(3, 1).SetText("=1+1");
        EXPECT_EQ(CellText(c, 0, 2), "=1+1") << "text stays text";
        TOOCharProperties& chars = sheet.GetCell(3, 1).GetCharProperties();
        // The wrapper's colour has red in the low byte, the office's in the high byte: 255 is
        // 0x0000FF here and is read back as 0xFF0000, both pure red.
        chars.SetColor(255);
        EXPECT_EQ(RawValue<sal_Int32>(sheet.GetCell(3, 1).Object(), "CharColor"), 0xFF0000);
        // Formatting the cell must leave its text alone, so the text is read again after the
        // colour was set.
        EXPECT_EQ(FromOUString(QueryThrow<css::text::XText>(sheet.GetCell(3, 1).Object())->getString()),
                  "=1+1");
        EXPECT_EQ(&c.GetSheets().GetSheet(0), &sheet) << "the collection owns one sheet item";
        c.CloseDocument();
    });
}

TEST(OfficeCalc, TextsWrittenInAnyOrderArriveAsLastSetEvenPastTheBatchSize)
{
    OfficeTestScope office;
    Checked([] {
        TOOCalc c;
        c.Connect(true);
        ASSERT_TRUE(c.IsConnected());
        c.OpenDocument({});
        TOOCalcSheet& sheet = c.GetSheets().GetSheet(0);
        // 4,600 writes over 40 x 100 cells: scattered ones before and after a row-by-row fill (the
        // table export's order), with empty texts and cells written twice on either side of the
        // first batch; the map is what each cell must hold.
        std::mt19937 rng(25);
        // Keyed by column, then row, the argument order of GetCellByPosition.
        std::map<std::pair<int, int>, QString> expected;
        int n = 0;
        const auto write = [&](int col, int row) {
            // Writes 0, 7, 14 and so on are empty, which also checks that an empty text clears an
            // earlier one. The others carry their own number, such as т8, so a stale write cannot
            // pass for the last one.
            const QString text = n % 7 == 0 ? QString() : QString("т%1").arg(n);
            ++n;
            sheet.GetCellByPosition(col, row).SetText(text);
            expected[{col, row}] = text;
        };
        // C++ leaves open which rng call is evaluated first, so the cells may differ between
        // compilers. The check still holds, because write uses the same pair for the sheet and for
        // the map.
        for (int i = 0; i < 300; ++i)
            write(int(rng() % 40), int(rng() % 100));
        for (int row = 0; row < 100; ++row)
            for (int col = 0; col < 40; ++col)
                write(col, row);
        for (int i = 0; i < 300; ++i)
            write(int(rng() % 40), int(rng() % 100));
        // The range below is read directly from the office, so texts still held by the wrapper
        // have to be written first.
        c.Flush();
        const css::uno::Reference<css::sheet::XCellRangeData> area(
            FirstSheet(c)->getCellRangeByPosition(0, 0, 39, 99), css::uno::UNO_QUERY_THROW);
        // The range bounds are inclusive, giving 100 rows of 40 values, indexed by row and then
        // column.
        const auto rows = area->getDataArray();
        int mismatches = 0;
        for (int row = 0; row < 100; ++row)
            for (int col = 0; col < 40; ++col) {
                // Declared anew for each cell: extraction from a value that is not a string leaves
                // the target untouched, and an outer variable would carry over the previous cell's
                // text.
                OUString got;
                rows[row][col] >>= got;
                const auto it = expected.find({col, row});
                if (FromOUString(got) != (it == expected.end() ? QString() : it->second))
                    ++mismatches;
            }
        // One count for the whole area, so a shifted batch gives a single failure and not
        // thousands.
        EXPECT_EQ(mismatches, 0);
        EXPECT_THROW(sheet.GetCellByPosition(-1, 0), css::lang::IndexOutOfBoundsException);
        c.CloseDocument();
    });
}

TEST(OfficeCalc, SaveAsChoosesFilterAndExtension)
{
    OfficeTestScope office;
    ScratchDir dir;
    Checked([&] {
        TOOCalc c;
        c.Connect(true);
        ASSERT_TRUE(c.IsConnected());
        c.OpenDocument({});
        c.GetSheets().GetSheet(0).GetCell(1, 1).SetText("Кадастровый номер");
        // A known extension in the name decides the format, even against Format: sheet.ods with
        // Excel97 stays an ODF file. Without an extension Format decides and its extension is
        // appended, so book becomes book.xls; with neither, the result is .ods.
        const struct {
            QString Name;
            QString Format;
            QString Stored;
            bool Excel;
        } cases[] = {
            {"table.xls", "", "table.xls", true},         {"table", "Calc", "table.ods", false},
            {"book", "Excel97", "book.xls", true},        {"plain", "", "plain.ods", false},
            {"sheet.ods", "Excel97", "sheet.ods", false},
        };
        QStringList expected;
        for (const auto& k : cases) {
            SCOPED_TRACE(k.Name.toStdString());
            c.SaveAs(dir.file(k.Name), k.Format);
            expected << k.Stored;
            const QString stored = dir.file(k.Stored);
            ASSERT_TRUE(QFileInfo(stored).isFile());
            if (k.Excel)
                EXPECT_EQ(Head(stored, 8), OleSignature) << "an Excel 97 workbook";
            else
                EXPECT_EQ(OdfMimeType(stored), "application/vnd.oasis.opendocument.spreadsheet");
        }
        EXPECT_TRUE(OdfContent(dir.file("plain.ods")).contains("Кадастровый номер"));
        c.CloseDocument();
        // The directory listing comes sorted by name, so the expected names are sorted as well.
        // Hidden files are listed too, so a leftover temporary file with a leading dot fails the
        // comparison.
        expected.sort();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    });
}

TEST(OfficeCalc, AMissingSheetRaisesTheBridgesOwnException)
{
    OfficeTestScope office;
    TOOCalc c;
    c.Connect(true);
    ASSERT_TRUE(c.IsConnected());
    c.OpenDocument({});
    bool raised = false;
    try {
        c.GetSheets().GetSheet(99);
    } catch (const css::lang::IndexOutOfBoundsException&) {
        raised = true;
        // Has to be called inside the handler, while the exception is still the current one.
        EXPECT_FALSE(CurrentExceptionText().isEmpty());
    }
    EXPECT_TRUE(raised);
    c.CloseDocument();
}
