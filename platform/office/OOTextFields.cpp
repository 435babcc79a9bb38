#include "platform/office/OOTextFields.h"

#include "platform/office/UnoSupport.h"

#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/text/XTextFieldsSupplier.hpp>
#include <com/sun/star/util/XRefreshable.hpp>
#include <functional>

using namespace platform::office;
using css::uno::Reference;

namespace {

// Walks the input fields in the document's order until Visit answers false.
void forEachInputField(const TOODocumentRef& Document, const std::function<bool(const UnoHandle&)>& Visit)
{
    const auto fields = QueryThrow<css::text::XTextFieldsSupplier>(Document.Document)->getTextFields();
    const auto walk = fields->createEnumeration();
    while (walk->hasMoreElements()) {
        const Reference<css::lang::XServiceInfo> field(walk->nextElement(), css::uno::UNO_QUERY);
        if (field.is() && field->supportsService("com.sun.star.text.TextField.Input") &&
            !Visit(MakeHandle(field)))
            return;
    }
}

} // namespace

void TOOTextField::Bind(const UnoHandle& Field, const TOODocumentRef& Document)
{
    Field_ = Field;
    Document_ = Document;
}

void TOOTextField::Clear()
{
    Field_.Clear();
    Document_.Clear();
}

QString TOOTextField::GetContent() const
{
    OUString content;
    GetPropertyValue(Field_, "Content") >>= content;
    return FromOUString(content);
}

void TOOTextField::SetContent(const QString& Text)
{
    SetPropertyValue(Field_, "Content", css::uno::Any(ToOUString(Text)));
}

void TOOTextFields::Clear()
{
    Document_.Clear();
    Item_.Clear();
}

int TOOTextFields::GetCount() const
{
    int count = 0;
    forEachInputField(Document_, [&count](const UnoHandle&) {
        ++count;
        return true;
    });
    return count;
}

TOOTextField* TOOTextFields::GetItem(int Index)
{
    TOOTextField* found = nullptr;
    if (Index < 0)
        return found;
    int i = 0;
    forEachInputField(Document_, [&](const UnoHandle& Field) {
        if (i++ < Index)
            return true;
        Item_.Bind(Field, Document_);
        found = &Item_;
        return false;
    });
    return found;
}

void TOOTextFields::Refresh()
{
    const auto fields = QueryThrow<css::text::XTextFieldsSupplier>(Document_.Document)->getTextFields();
    Reference<css::util::XRefreshable>(fields, css::uno::UNO_QUERY_THROW)->refresh();
}
