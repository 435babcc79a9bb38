// A Calc spreadsheet driven through LibreOffice: the document of a workbook job, into which the
// table export writes cell by cell. The sheet collection owns one sheet item and a sheet one cell
// item, rebound by each lookup.
//
// Usage: TOOCalc c; c.Connect(true); c.OpenDocument({});
// c.GetSheets().GetSheet(0).GetCell(1, 1).SetText("A1"); c.SaveAs(path, "Excel97");
#pragma once

#include "platform/office/OOPrinter.h"
#include "platform/office/OOProperties.h"
#include "platform/office/OpenOffice.h"

#include <QString>

class TOOCalcCell {
public:
    void Bind(const platform::office::UnoHandle& Cell, const TOODocumentRef& Document);
    void Clear();
    bool IsBound() const { return Cell_.IsBound(); }
    const platform::office::UnoHandle& Object() const { return Cell_; }
    // The cell's text (never read as a number or formula).
    void SetText(const QString& Text);
    TOOCharProperties& GetCharProperties();
    TOOParaProperties& GetParaProperties();

private:
    platform::office::UnoHandle Cell_;
    TOODocumentRef Document_;
    TOOCharProperties Char_;
    TOOParaProperties Para_;
};

class TOOCalcSheet {
public:
    void Bind(const platform::office::UnoHandle& Sheet, const TOODocumentRef& Document);
    void Clear();
    // The cell item bound to column Col, row Row, both from 0.
    TOOCalcCell& GetCellByPosition(int Col, int Row);
    // The cell item bound to row Row, column Col, both from 1 (note the order): (2, 3) is C2.
    TOOCalcCell& GetCell(int Row, int Col) { return GetCellByPosition(Col - 1, Row - 1); }

private:
    platform::office::UnoHandle Sheet_;
    TOODocumentRef Document_;
    TOOCalcCell Cell_;
};

class TOOCalcSheets {
public:
    void Bind(const TOODocumentRef& Document) { Document_ = Document; }
    void Clear();
    // The sheet item bound to sheet Index (from 0); the bridge's exception when there is none.
    TOOCalcSheet& GetSheet(int Index);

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

private:
    TOOCalcSheets Sheets_;
    TOOPrinter Printer_;
};
