// The input places of a Writer document (the places a report template leaves for the program to
// fill): its input fields and its text form fields. A Word document or template brings its input
// places as text form fields (FORMTEXT): LibreOffice stores an input field in a ".doc" or ".dot" as
// one and reads it back so. Other kinds of fields are not counted. The collection owns one item that
// GetItem rebinds.
#pragma once

#include "platform/office/OpenOffice.h"

#include <QString>

class TOOTextField {
public:
    // FormField: Field is a text form field (a field mark), not an input field.
    void Bind(const platform::office::UnoHandle& Field, const TOODocumentRef& Document,
              bool FormField = false);
    void Clear();
    // The text the place shows.
    QString GetContent() const;
    // Puts Text in the place; a text form field keeps its marks around the new text. EOfficeError
    // when the text of a form field cannot be told apart from its marks.
    void SetContent(const QString& Text);

private:
    platform::office::UnoHandle Field_;
    TOODocumentRef Document_;
    bool FormField_ = false;
};

class TOOTextFields {
public:
    void Bind(const TOODocumentRef& Document) { Document_ = Document; }
    void Clear();
    // The number of input places.
    int GetCount() const;
    // The Index-th input place (from 0) in the order the office lists them (input fields in the
    // document's order, then the form fields in theirs); nullptr when there are fewer.
    TOOTextField* GetItem(int Index);
    // Shows the fields' current contents in the document.
    void Refresh();

private:
    TOODocumentRef Document_;
    TOOTextField Item_;
};
