// The input fields of a Writer document (the fields a report template leaves for the program to
// fill); other kinds of fields are not counted. The collection owns one item that GetItem rebinds.
#pragma once

#include "platform/office/OpenOffice.h"

#include <QString>

class TOOTextField {
public:
    void Bind(const platform::office::UnoHandle& Field, const TOODocumentRef& Document);
    void Clear();
    QString GetContent() const;
    void SetContent(const QString& Text);

private:
    platform::office::UnoHandle Field_;
    TOODocumentRef Document_;
};

class TOOTextFields {
public:
    void Bind(const TOODocumentRef& Document) { Document_ = Document; }
    void Clear();
    // The number of input fields.
    int GetCount() const;
    // The Index-th input field (from 0) in the document's order; nullptr when there are fewer.
    TOOTextField* GetItem(int Index);
    // Shows the fields' current contents in the document.
    void Refresh();

private:
    TOODocumentRef Document_;
    TOOTextField Item_;
};
