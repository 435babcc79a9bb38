// Cursors in an office text: the model cursor on a text (the document body or a frame's text) and
// the view cursor of the document's window. A cursor writes text where it stands and carries the
// character and paragraph settings of what it selects.
#pragma once

#include "platform/office/OOProperties.h"

#include <QString>

class TOOBaseCursor {
public:
    explicit TOOBaseCursor(bool IsTextCursor) : IsTextCursor_(IsTextCursor) {}
    virtual ~TOOBaseCursor() = default;
    TOOBaseCursor(const TOOBaseCursor&) = delete;
    TOOBaseCursor& operator=(const TOOBaseCursor&) = delete;

    // Binds the cursor to a UNO cursor of the document.
    void Bind(const platform::office::UnoHandle& Cursor, const TOODocumentRef& Document);
    virtual void Clear();
    bool IsBound() const { return Cursor_.IsBound(); }
    // A cursor in a Writer text (frames are added only at those).
    bool IsTextCursor() const { return IsTextCursor_; }

    // To the end of the text; Expand keeps the selection growing to there.
    virtual void GotoEnd(bool Expand);
    // The character or paragraph settings of the cursor's selection.
    TOOCharProperties& GetCharProperties();
    TOOParaProperties& GetParaProperties();
    // The character and paragraph setters called from here to EndUpdate are written together at
    // EndUpdate, in one call of the office (see TOOPropertyPart::BeginUpdate).
    void BeginUpdate();
    void EndUpdate();

    const platform::office::UnoHandle& Object() const { return Cursor_; }
    const TOODocumentRef& Document() const { return Document_; }

protected:
    platform::office::UnoHandle Cursor_;
    TOODocumentRef Document_;

private:
    bool IsTextCursor_;
    TOOCharProperties Char_;
    TOOParaProperties Para_;
};

class TOOBaseTextCursor : public TOOBaseCursor {
public:
    using TOOBaseCursor::TOOBaseCursor;
    TOOBaseTextCursor() : TOOBaseCursor(false) {}
    // Replaces the selection with Text, which is then selected.
    void SetText(const QString& Text);
    // The text the cursor selects (paragraphs parted by the office's paragraph break).
    QString GetText() const;
    // As the base; without Expand the cursor is then collapsed to its end.
    void GotoEnd(bool Expand) override;
};

class TOOTextCursor : public TOOBaseTextCursor {
public:
    TOOTextCursor() : TOOBaseTextCursor(true) {}
};

// The cursor on the document's body text (or a frame's text).
class TOOModelCursor final : public TOOTextCursor {};

// The cursor of the document's window.
class TOOViewCursor final : public TOOTextCursor {};
