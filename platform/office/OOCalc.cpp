#include "platform/office/OOCalc.h"

#include "platform/office/UnoSupport.h"

#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/text/XTextRange.hpp>

using namespace platform::office;
using css::uno::Reference;

// ---- TOOCalcCell ----

void TOOCalcCell::Bind(const UnoHandle& Cell, const TOODocumentRef& Document)
{
    Cell_ = Cell;
    Document_ = Document;
}

void TOOCalcCell::Clear()
{
    Cell_.Clear();
    Document_.Clear();
    Char_.Clear();
    Para_.Clear();
}

void TOOCalcCell::SetText(const QString& Text)
{
    QueryThrow<css::text::XTextRange>(Cell_)->setString(ToOUString(Text));
}

TOOCharProperties& TOOCalcCell::GetCharProperties()
{
    Char_.Bind(Cell_);
    return Char_;
}

TOOParaProperties& TOOCalcCell::GetParaProperties()
{
    Para_.Bind(Cell_);
    return Para_;
}

// ---- TOOCalcSheet ----

void TOOCalcSheet::Bind(const UnoHandle& Sheet, const TOODocumentRef& Document)
{
    Sheet_ = Sheet;
    Document_ = Document;
}

void TOOCalcSheet::Clear()
{
    Sheet_.Clear();
    Document_.Clear();
    Cell_.Clear();
}

TOOCalcCell& TOOCalcSheet::GetCellByPosition(int Col, int Row)
{
    const auto cell = QueryThrow<css::table::XCellRange>(Sheet_)->getCellByPosition(Col, Row);
    Cell_.Bind(MakeHandle(cell), Document_);
    return Cell_;
}

// ---- TOOCalcSheets ----

void TOOCalcSheets::Clear()
{
    Document_.Clear();
    Sheet_.Clear();
}

TOOCalcSheet& TOOCalcSheets::GetSheet(int Index)
{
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
    TOpenOffice::Clear();
    Sheets_.Clear();
    Printer_.Clear();
}

TOOCalcSheets& TOOCalc::GetSheets()
{
    Sheets_.Bind(DocumentRef());
    return Sheets_;
}

TOOPrinter& TOOCalc::GetPrinter()
{
    Printer_.Bind(DocumentRef());
    return Printer_;
}
