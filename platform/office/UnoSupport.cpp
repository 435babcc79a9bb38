#include "platform/office/UnoSupport.h"

#include <com/sun/star/beans/XPropertySet.hpp>

namespace platform::office {

OUString ToOUString(const QString& Text)
{
    return OUString(reinterpret_cast<const sal_Unicode*>(Text.utf16()), Text.size());
}

QString FromOUString(const OUString& Text)
{
    return QString(reinterpret_cast<const QChar*>(Text.getStr()), Text.getLength());
}

css::uno::Reference<css::uno::XInterface> Get(const UnoHandle& Handle)
{
    return css::uno::Reference<css::uno::XInterface>(static_cast<css::uno::XInterface*>(Handle.Raw()));
}

void SetPropertyValue(const UnoHandle& Object, const char* Name, const css::uno::Any& Value)
{
    QueryThrow<css::beans::XPropertySet>(Object)->setPropertyValue(OUString::createFromAscii(Name), Value);
}

css::uno::Any GetPropertyValue(const UnoHandle& Object, const char* Name)
{
    return QueryThrow<css::beans::XPropertySet>(Object)->getPropertyValue(OUString::createFromAscii(Name));
}

css::beans::PropertyValue MakePropertyValue(const QString& Name, const css::uno::Any& Value)
{
    css::beans::PropertyValue value;
    value.Name = ToOUString(Name);
    value.Value = Value;
    return value;
}

css::uno::Sequence<css::beans::PropertyValue>
PropertyValues(std::initializer_list<css::beans::PropertyValue> Values)
{
    return css::uno::Sequence<css::beans::PropertyValue>(Values.begin(), sal_Int32(Values.size()));
}

void SetPropertyInArray(css::uno::Sequence<css::beans::PropertyValue>& Values, const QString& Name,
                        const css::uno::Any& Value)
{
    const OUString name = ToOUString(Name);
    for (sal_Int32 i = 0; i < Values.getLength(); ++i) {
        if (Values[i].Name.equalsIgnoreAsciiCase(name)) {
            Values.getArray()[i].Value = Value;
            return;
        }
    }
}

} // namespace platform::office
