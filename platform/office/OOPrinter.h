// Print settings of an office document: the printer's paper size and the document's page print
// settings (margins, orientation). Used for text documents and spreadsheets alike.
#pragma once

#include "platform/office/OpenOffice.h"

class TOOPrinter {
public:
    void Bind(const TOODocumentRef& Document) { Document_ = Document; }
    void Clear() { Document_.Clear(); }
    // Width and Height in 1/100 mm.
    void SetPaperSize(int Width, int Height);
    void SetLeftMargin(int Value);
    void SetRightMargin(int Value);
    void SetTopMargin(int Value);
    void SetBottomMargin(int Value);
    void SetLandscape(bool Value);

private:
    void setPagePrintSetting(const char* Name, bool IsBool, int Value);
    TOODocumentRef Document_;
};
