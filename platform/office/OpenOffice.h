// The base of the office document classes: the connection to LibreOffice's desktop, the one
// document a wrapper is bound to, and what every kind of document does with it (open or find it,
// show it, close it, save it, export it as PDF).
//
// Decisions:
// - Documents are always loaded with macros switched off (MacroExecMode NEVER_EXECUTE): documents
//   and templates come from users, and a macro in them must not run by opening.
// - The loaded document keeps its own title.
// - SetVisible does nothing in a headless office (OfficeConnection.h): it has no screen.
// - A document is found again by its file address compared after decoding (so the office's
//   own escaping does not matter) and with case, as POSIX file names are.
#pragma once

#include "platform/office/UnoHandle.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <initializer_list>

// A file name as a file URL: "\" becomes "/", a relative name is taken from the current folder,
// every character outside letters, digits, "-._~/:" is percent-encoded from UTF-8, and "file://"
// goes in front ("/home/u/a.odt" gives "file:///home/u/a.odt", "C:\My Docs\a.odt" gives
// "file:///C:/My%20Docs/a.odt").
QString FileNameToURL(const QString& FileName);

// The program keeps red in the low byte of a colour, the office blue: both directions swap the
// red and blue bytes.
std::uint32_t SwapRedBlue(std::uint32_t Color);

// What a part of a document needs to reach it: the document and the office's component context.
struct TOODocumentRef {
    platform::office::UnoHandle Document;
    platform::office::UnoHandle Context;
    void Clear()
    {
        Document.Clear();
        Context.Clear();
    }
};

// Flags of TOpenOffice::OpenDocument.
enum TOOOpenFlag : unsigned char {
    ofHidden = 0x01,     // no window
    ofAsTemplate = 0x02, // a new untitled document made from the file
    ofReadOnly = 0x04,
};

class TOpenOffice {
public:
    TOpenOffice(const QString& FactoryURL, const QString& ComponentName);
    virtual ~TOpenOffice();
    TOpenOffice(const TOpenOffice&) = delete;
    TOpenOffice& operator=(const TOpenOffice&) = delete;

    // Active: reaches the office (starting it when needed, see OfficeConnection.h) and its desktop;
    // a failure leaves the wrapper unconnected and is not reported. Not active: Clear.
    void Connect(bool Active);
    bool IsConnected() const;

    // Binds the document of FileName when it is open already, else loads it (a new document of
    // the class without FileName). Flags: TOOOpenFlag. Raises the bridge's exception, or
    // EOfficeError when the office gives no document.
    virtual void OpenDocument(const QString& FileName, unsigned char Flags = 0);
    // Binds the first open document of this class whose file is FileName; false when none is.
    bool FindDocument(const QString& FileName);
    // Binds the first open document of this class that has no file yet (made new and not saved);
    // false when none is.
    bool FindUntitledDocument();
    // As above, the first for which Accept, asked with the document bound, is true.
    bool FindUntitledDocument(const std::function<bool()>& Accept);
    // Shows or hides the window of the bound document.
    void SetVisible(bool Visible);
    // Closes the bound document without saving and clears; when no window of the office is left,
    // the office ends and the wrapper disconnects.
    void CloseDocument();
    // Stores the bound document as FileName in the format named by Format or by the file's extension.
    virtual void SaveAs(const QString& FileName, const QString& Format) = 0;
    // Exports the bound document as PDF: ".pdf" is added unless the name ends so.
    void ExportPdf(const QString& FileName);
    // Drops the document (the connection stays).
    virtual void Clear();
    // Sends what the wrapper still holds back to the office; called before the document is shown,
    // saved, exported or closed.
    virtual void Flush() {}

    bool HasDocument() const { return Document_.Document.IsBound(); }
    const QString& FactoryURL() const { return FactoryURL_; }
    const QString& ComponentName() const { return ComponentName_; }
    const TOODocumentRef& DocumentRef() const { return Document_; }

protected:
    // A format a document class can be stored in: the name a caller passes, the office's filter
    // and the file extension.
    struct SaveFormat {
        QString Name;
        QString Filter;
        QString Extension;
    };
    // Formats[0] is the default; every later entry whose Name is Format or whose Extension is the
    // file's (compared upper-cased) takes its place, in order. The extension is added when the
    // file's differs; the document is stored in the filter's format, replacing the file.
    void SaveWithFormats(const QString& FileName, const QString& Format,
                         std::initializer_list<SaveFormat> Formats);

private:
    QString FactoryURL_;
    QString ComponentName_;
    platform::office::UnoHandle Desktop_;
    TOODocumentRef Document_;
};
