// The office export of a template: every page of the template becomes a page of a new Writer
// document, every text object a text frame ("TextFrame" + N) with its evaluated text and font, every
// other object a picture frame ("GraphFrame" + N) of its cached picture, each at its place on the
// page; and the filling of a Word template (".dot") attached to a template. The jobs run in the
// progress window (core/gui/OfficeJobs.h); TTemplate::ExportToWord and FillWordTemplate start them.
//
// Decisions:
// - Word does not exist here: the Writer path is the only one.
// - A frame is anchored at its page by number, so that every page's objects stand on that page
//   whatever the text flow of the document.
// - The cached pictures go to Writer as SVG ("_tmpoo.svg" of the Objs folder, deleted after each
//   frame, also after a failure).
// - The blanks that end a paragraph of a filled Word template are found with Writer's regular
//   expression ("      $"); searched literally the Word code for a paragraph mark never matches.
#pragma once

#include <QString>
#include <QtGlobal>

class TOOWriter;
class TTemplCustomObject;

// Word's colour index of a font colour (red in the low byte): the sixteen basic colours, 0
// (automatic) for any other.
int WordColorIndex(qint32 Color);

// Puts objects into an open Writer document, numbering the frames with one counter for both kinds.
class TWriterExport {
public:
    explicit TWriterExport(TOOWriter& Writer) : Writer_(Writer) {}
    // One object on page Page of the document (its cached picture, or for a text object its shown
    // text, current).
    void ExportObjectToWriter(TTemplCustomObject& Obj, int Page);
    int Counter() const { return Counter_; }

private:
    TOOWriter& Writer_;
    int Counter_ = 0;
};

// Replace-all in the open document (options: TOOReplaceOption of platform/office/OOWriter.h).
int ReplaceInDocument(TOOWriter& Writer, const QString& Search, const QString& Replace,
                      unsigned char Options);
