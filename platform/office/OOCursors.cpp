/*
 * Moves a bound UNO cursor, reads and writes the text it selects, and lends out its character and
 * paragraph settings. Bind must come first, since the calls go through Cursor_. Between
 * BeginUpdate and EndUpdate both settings objects share one pending set.
 */
#include "platform/office/OOCursors.h"

#include "platform/office/UnoSupport.h"

#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextRange.hpp>

using namespace platform::office;

void TOOBaseCursor::Bind(const UnoHandle& Cursor, const TOODocumentRef& Document)
{
    Cursor_ = Cursor;
    Document_ = Document;
}

void TOOBaseCursor::Clear()
{
    Cursor_.Clear();
    Document_.Clear();
    Char_.Clear();
    Para_.Clear();
}

void TOOBaseCursor::GotoEnd(bool Expand)
{
    QueryThrow<css::text::XTextCursor>(Cursor_)->gotoEnd(Expand);
}

TOOCharProperties& TOOBaseCursor::GetCharProperties()
{
    // Bound anew on each call, so the settings follow the cursor after a new Bind.
    Char_.Bind(Cursor_);
    return Char_;
}

TOOParaProperties& TOOBaseCursor::GetParaProperties()
{
    Para_.Bind(Cursor_);
    return Para_;
}

void TOOBaseCursor::BeginUpdate()
{
    GetCharProperties().BeginUpdate();
    GetParaProperties();
    // Needs the set that Char_ has just opened, so this order matters.
    Para_.Pending_ = Char_.Pending_;
}

void TOOBaseCursor::EndUpdate()
{
    // Para_ lets go first; Char_ alone then finishes the shared set, so it is not written twice.
    Para_.Pending_.reset();
    Char_.EndUpdate();
}

void TOOBaseTextCursor::SetText(const QString& Text)
{
    QueryThrow<css::text::XTextRange>(Cursor_)->setString(ToOUString(Text));
}

QString TOOBaseTextCursor::GetText() const
{
    return FromOUString(QueryThrow<css::text::XTextRange>(Cursor_)->getString());
}

void TOOBaseTextCursor::GotoEnd(bool Expand)
{
    TOOBaseCursor::GotoEnd(Expand);
    if (!Expand)
        QueryThrow<css::text::XTextCursor>(Cursor_)->collapseToEnd();
}
