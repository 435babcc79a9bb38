// A Calc spreadsheet driven through LibreOffice: the document of a workbook job, into which the
// table export writes cell by cell. The sheet collection owns one sheet item and a sheet one cell
// item, rebound by each lookup.
//
// Usage: TOOCalc c; c.Connect(true); c.OpenDocument({});
// c.GetSheets().GetSheet(0).GetCell(1, 1).SetText("A1"); c.SaveAs(path, "Excel97");
//
// Decisions:
// - Texts set on cells are collected and reach the office in rectangular blocks (one call per
//   block instead of three per cell): at the latest before anything else is done with the
//   spreadsheet (another sheet, a cell's settings, saving, export, showing, closing), on Flush, or
//   after 4096 texts. A failure to write them raises then.
#pragma once

#include "platform/office/OOPrinter.h"
#include "platform/office/OOProperties.h"
#include "platform/office/OpenOffice.h"

#include <QString>
#include <vector>

class TOOCalcSheet;

class TOOCalcCell {
public:
    explicit TOOCalcCell(TOOCalcSheet& Sheet) : Sheet_(Sheet) {}
    // Binds the item to the cell at Col, Row (from 0) of its sheet.
    void Bind(int Col, int Row);
    void Clear();
    int Col() const { return Col_; }
    int Row() const { return Row_; }
    // The cell's text (never read as a number or formula).
    void SetText(const QString& Text);
    TOOCharProperties& GetCharProperties();
    TOOParaProperties& GetParaProperties();
    // The office's cell object (the sheet's texts are written first).
    const platform::office::UnoHandle& Object();

private:
    TOOCalcSheet& Sheet_;
    int Col_ = -1;
    int Row_ = -1;
    platform::office::UnoHandle Cell_;
    TOOCharProperties Char_;
    TOOParaProperties Para_;
};

class TOOCalcSheet {
public:
    TOOCalcSheet() : Cell_(*this) {}
    ~TOOCalcSheet();
    TOOCalcSheet(const TOOCalcSheet&) = delete;
    TOOCalcSheet& operator=(const TOOCalcSheet&) = delete;

    // Binds the item to a sheet (the texts set on the sheet bound before are written first).
    void Bind(const platform::office::UnoHandle& Sheet, const TOODocumentRef& Document);
    void Clear();
    // The cell item bound to column Col, row Row, both from 0.
    TOOCalcCell& GetCellByPosition(int Col, int Row);
    // The cell item bound to row Row, column Col, both from 1 (note the order): (2, 3) is C2.
    TOOCalcCell& GetCell(int Row, int Col) { return GetCellByPosition(Col - 1, Row - 1); }

    // Writes the texts set so far.
    void Flush();
    // For the cell item.
    void AddText(int Col, int Row, const QString& Text);
    const platform::office::UnoHandle& Object() const { return Sheet_; }

private:
    struct PendingText {
        int Col;
        int Row;
        QString Text;
    };
    platform::office::UnoHandle Sheet_;
    TOODocumentRef Document_;
    TOOCalcCell Cell_;
    std::vector<PendingText> Pending_;
};

class TOOCalcSheets {
public:
    void Bind(const TOODocumentRef& Document) { Document_ = Document; }
    void Clear();
    // The sheet item bound to sheet Index (from 0); the bridge's exception when there is none.
    TOOCalcSheet& GetSheet(int Index);
    void Flush() { Sheet_.Flush(); }

private:
    TOODocumentRef Document_;
    TOOCalcSheet Sheet_;
};

class TOOCalc final : public TOpenOffice {
public:
    TOOCalc();
    ~TOOCalc() override;
    // As the base; a headless office loads the spreadsheet hidden (LibreOffice 7.4 crashes on a
    // spreadsheet shown without a screen).
    void OpenDocument(const QString& FileName, unsigned char Flags = 0) override;
    // "calc8" and ".ods" by default; "MS Excel 97" and ".xls" for Format "Excel97" or an ".xls"
    // file; "calc8" and ".ods" again for Format "Calc" or an ".ods" file.
    void SaveAs(const QString& FileName, const QString& Format) override;
    void Clear() override;
    TOOCalcSheets& GetSheets();
    TOOPrinter& GetPrinter();
    // Writes the texts set on cells so far.
    void Flush() override;

private:
    TOOCalcSheets Sheets_;
    TOOPrinter Printer_;
};
