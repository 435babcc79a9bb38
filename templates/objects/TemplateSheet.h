// The part of a template that its objects see: the current page, the margins, the page canvas while a
// page is drawn, the page variables of a file, the continuation pages an object asks for, and the
// program around the template (host/ReportsHost.h). The template model derives from it (model/TTemplate.h);
// every object holds the sheet it lies on (TTemplCustomObject::FTemplate), so that the objects need nothing
// else of the model.
#pragma once

#include <QString>
#include <QStringList>

class QPainter;
class ReportsHost;
class TTemplCustomObject;

// What PaginateOutputFile laid out: the lines of the text at the object's width and how many fit on
// one page.
struct TTextPagination {
    int LinesPerPage = 0;
    QStringList Lines;
};

class TTemplateSheet {
public:
    virtual ~TTemplateSheet() = default;

    int FCurrentPage = 0;
    int FMarginTop = 0, FMarginLeft = 0, FMarginBottom = 0, FMarginRight = 0;
    QPainter* FCanvas = nullptr;         // the page canvas, only while a page is drawn
    ReportsHost* FReportsHost = nullptr; // not owned; nullptr: no program around the template

    // When Value holds VariableMarker, Value := the page variable Text names, or Default for
    // another text; otherwise Value stays.
    virtual void ResolveVariable(const QString& Text, int& Value, int Default) const = 0;
    // Continuation pages "<Продолжение таблицы>" for a table on AfterPage that needs Count pages
    // (itself included): the old run after AfterPage goes first; Count comes back as granted.
    virtual void InsertTablePages(int AfterPage, int& Count) = 0;
    // Continuation pages "<Продолжение>" for an exchange-file object: those after its page go, then as
    // many follow as Text laid out in Canvas's font at the object's width needs. Without a Text only the
    // old pages go. An object lower than one line of text counts one line a page. Without OwnsPages
    // (an object that owns none: a member of a library object) only Layout is given, the template's
    // pages stay.
    virtual void PaginateOutputFile(TTemplCustomObject* Obj, const QPainter* Canvas, const QString& Text,
                                    TTextPagination* Layout = nullptr, bool OwnsPages = true) = 0;
};
