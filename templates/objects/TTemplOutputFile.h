// The exchange-file object of a template of the category "Обменные файлы": a text that covers the
// printable area of every page and shows the content of an exchange file, a caption block and a data
// block written in the template language. A text longer than a page gets continuation pages
// "<Продолжение>" after the object's page (TTemplate::PaginateOutputFile); each page shows its own
// lines. The object also keeps the exchange file's extension and its file-name expression. Class key
// "TOutputFile", caption "Обменный файл".
//
// Decisions:
// - The text is evaluated and paged only when the picture is rebuilt in a screen pass; a page change
//   redraws the lines of the new page from what was paged, without evaluating again.
// - The exchange file itself is not written: no command of the program asks for it.
// - The four expression values are stored on one line each, a carriage return written as "\n".
// - The file-name expression is one line: the dialog drops the line breaks typed into it.
#pragma once

#include "templates/objects/TTemplCustomObject.h"

#include <QFont>
#include <QString>
#include <QStringList>

class TTemplOutputFile : public TTemplCustomObject {
public:
    explicit TTemplOutputFile(TTemplateSheet* Template);

    void ReadProperties(TTemplLineReader& F) override;
    bool EditProperties() override;
    bool WriteProperties(TTemplLineWriter& F, bool Backup) override;
    TTemplObjectPtr Clone() const override;
    void PageChanged() override;
    void PageSetupChanged() override;
    void Render(QPainter& Canvas) override;

    // Draws the lines of the template's current page into the object's rectangle; the text is evaluated
    // and paged first unless PageOnly. Outside the screen pass the cached picture is stretched instead.
    void DrawPageLines(QPainter& Canvas, bool PageOnly);
    // The lines the current page shows, each followed by a carriage return.
    QString CurrentPageText() const;

    QString FFileExt = QStringLiteral("txt");
    QString FFileNameTempl;
    QString FCaptionTempl;
    QString FDataTempl;
    QString FOutputText = QStringLiteral("\r");
    QFont FFont;
    qint32 FFontColor = 0; // red in the low byte
    int FLinesPerPage = 0;
    QStringList FPageLines;
};
