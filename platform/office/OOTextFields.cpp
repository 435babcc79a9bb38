#include "platform/office/OOTextFields.h"

#include "platform/office/OfficeError.h"
#include "platform/office/UnoSupport.h"

#include <algorithm>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/text/XFormField.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextField.hpp>
#include <com/sun/star/text/XTextFieldsSupplier.hpp>
#include <com/sun/star/util/XRefreshable.hpp>
#include <functional>

using namespace platform::office;
using css::uno::Reference;

namespace {

enum class PlaceKind { None, InputField, FormField };

// What Field is: an input field, a text form field, or something else. One call for the field's
// services, and one more for the kind of a field mark.
PlaceKind placeKind(const css::uno::Reference<css::uno::XInterface>& Field)
{
    const Reference<css::lang::XServiceInfo> info(Field, css::uno::UNO_QUERY);
    if (!info.is())
        return PlaceKind::None;
    const auto services = info->getSupportedServiceNames();
    const auto offers = [&services](const char* Name) {
        return std::any_of(services.begin(), services.end(),
                           [Name](const OUString& Service) { return Service.equalsAscii(Name); });
    };
    if (offers("com.sun.star.text.TextField.Input"))
        return PlaceKind::InputField;
    if (offers("com.sun.star.text.Fieldmark")) {
        const Reference<css::text::XFormField> form(Field, css::uno::UNO_QUERY);
        if (form.is() && form->getFieldType() == "vnd.oasis.opendocument.field.FORMTEXT")
            return PlaceKind::FormField;
    }
    return PlaceKind::None;
}

// Walks the input places in the office's order until Visit answers false.
void forEachInputPlace(const TOODocumentRef& Document,
                       const std::function<bool(const UnoHandle&, PlaceKind)>& Visit)
{
    const auto fields = QueryThrow<css::text::XTextFieldsSupplier>(Document.Document)->getTextFields();
    const auto walk = fields->createEnumeration();
    while (walk->hasMoreElements()) {
        const Reference<css::uno::XInterface> field(walk->nextElement(), css::uno::UNO_QUERY);
        const PlaceKind kind = placeKind(field);
        if (kind != PlaceKind::None && !Visit(MakeHandle(field), kind))
            return;
    }
}

// The number of characters (code points) of Text, as the office's cursors count them.
sal_Int32 characters(const OUString& Text)
{
    sal_Int32 count = 0;
    for (sal_Int32 i = 0; i < Text.getLength(); Text.iterateCodePoints(&i))
        ++count;
    return count;
}

} // namespace

void TOOTextField::Bind(const UnoHandle& Field, const TOODocumentRef& Document, bool FormField)
{
    Field_ = Field;
    Document_ = Document;
    FormField_ = FormField;
}

void TOOTextField::Clear()
{
    Field_.Clear();
    Document_.Clear();
    FormField_ = false;
}

QString TOOTextField::GetContent() const
{
    if (FormField_)
        return FromOUString(QueryThrow<css::text::XTextField>(Field_)->getPresentation(false));
    OUString content;
    GetPropertyValue(Field_, "Content") >>= content;
    return FromOUString(content);
}

void TOOTextField::SetContent(const QString& Text)
{
    if (!FormField_) {
        SetPropertyValue(Field_, "Content", css::uno::Any(ToOUString(Text)));
        return;
    }
    // A form field's range runs from its start mark to its end mark; its text stands right before
    // the end mark. Writing over the whole range would delete the field with its marks.
    const OUString shown = QueryThrow<css::text::XTextField>(Field_)->getPresentation(false);
    const auto range = QueryThrow<css::text::XTextContent>(Field_)->getAnchor();
    const auto text = range->getText();
    const auto cursor = text->createTextCursorByRange(range->getEnd());
    cursor->goLeft(1, false); // over the end mark
    for (sal_Int32 left = characters(shown); left > 0; left -= SAL_MAX_INT16)
        cursor->goLeft(sal_Int16(std::min<sal_Int32>(left, SAL_MAX_INT16)), true);
    if (cursor->getString() != shown)
        throw EOfficeError(QStringLiteral("The text of the form field cannot be found."));
    cursor->setString(ToOUString(Text));
}

void TOOTextFields::Clear()
{
    Document_.Clear();
    Item_.Clear();
}

int TOOTextFields::GetCount() const
{
    int count = 0;
    forEachInputPlace(Document_, [&count](const UnoHandle&, PlaceKind) {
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
    forEachInputPlace(Document_, [&](const UnoHandle& Field, PlaceKind Kind) {
        if (i++ < Index)
            return true;
        Item_.Bind(Field, Document_, Kind == PlaceKind::FormField);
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
