// A Writer text document driven through LibreOffice: the document of a document job, filled by
// the report output through cursors, frames, input fields and print settings.
//
// Usage: TOOWriter w; w.Connect(true); w.OpenDocument({}); w.GetModelCursor().SetText("...");
// w.SaveAs(path, "Word97");
#pragma once

#include "platform/office/OOCursors.h"
#include "platform/office/OOFrames.h"
#include "platform/office/OOPrinter.h"
#include "platform/office/OOTextFields.h"
#include "platform/office/OpenOffice.h"

// Option bits of TOOWriter::ReplaceAll.
enum TOOReplaceOption : unsigned char {
    roWholeWords = 0x01,
    roCaseSensitive = 0x02,
    roRegularExpression =
        0x04, // Search is one of the office's regular expressions ("  $": blanks ending a paragraph)
};

class TOOWriter final : public TOpenOffice {
public:
    TOOWriter();
    ~TOOWriter() override;

    // As the base, then the model cursor on the document's body text and the view cursor of its
    // window, both at the start.
    void OpenDocument(const QString& FileName, unsigned char Flags = 0) override;
    // "writer8" and ".odt" by default; "MS Word 97" and ".doc" for Format "Word97" or a ".doc"
    // file; a Word 97 template, "MS Word 97 Vorlage" and ".dot", for Format "Word97Template" or a
    // ".dot" file; "writer8" and ".odt" again for Format "Writer" or an ".odt" file.
    void SaveAs(const QString& FileName, const QString& Format) override;
    void Clear() override;
    // Lets go of the text frames made ahead for frames still to come (see TOOTextFrames::Add).
    void Flush() override;

    // Locks (or unlocks again) the document's views: while locked, the office does not lay the
    // document out after every change, which makes filling it by many small calls much faster.
    void LockControllers(bool Lock);
    // A page break at the view cursor.
    void InsertPageBreak();
    // Replaces every Search by Replace (options: TOOReplaceOption); the number replaced.
    int ReplaceAll(const QString& Search, const QString& Replace, unsigned char Options);

    TOOModelCursor& GetModelCursor();
    TOOViewCursor& GetViewCursor();
    TOOTextFrames& GetTextFrames();
    TOOGraphicFrames& GetGraphicFrames();
    TOOTextFields& GetTextFields();
    TOOPrinter& GetPrinter();

private:
    TOOModelCursor ModelCursor_;
    TOOViewCursor ViewCursor_;
    TOOTextFrames TextFrames_;
    TOOGraphicFrames GraphicFrames_;
    TOOTextFields TextFields_;
    TOOPrinter Printer_;
};
