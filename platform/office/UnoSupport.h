// What the office wrappers share inside platform/: text conversion between Qt and UNO, queries of
// held objects, property values, and the connection to the office's component context. Only
// platform/ and its tests include this header: it brings in the UNO headers.
#pragma once

#include "platform/office/OfficeConnection.h"
#include "platform/office/UnoHandle.h"

#include <QString>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/uno/Any.hxx>
#include <com/sun/star/uno/Reference.hxx>
#include <com/sun/star/uno/Sequence.hxx>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <initializer_list>
#include <rtl/ustring.hxx>
#include <typeinfo>
#include <utility>
#include <vector>

namespace platform::office {

using ::rtl::OUString;

OUString ToOUString(const QString& Text);
QString FromOUString(const OUString& Text);

// The object a handle holds.
css::uno::Reference<css::uno::XInterface> Get(const UnoHandle& Handle);
// A handle on Object (none for an empty reference).
template <class T> UnoHandle MakeHandle(const css::uno::Reference<T>& Object)
{
    UnoHandle handle;
    handle.Reset(css::uno::Reference<css::uno::XInterface>(Object, css::uno::UNO_QUERY).get());
    return handle;
}
// The interface T of the held object; empty when it has none. An interface asked for once is kept
// by the handle and its copies (see UnoHandle::KeptInterface). A missing one is asked for again
// next time (an office still starting may answer later), unless RememberMissing: for interfaces an
// object has or lacks by its kind.
template <class T> css::uno::Reference<T> Query(const UnoHandle& Handle, bool RememberMissing = false)
{
    const void* key = &typeid(T);
    bool missing = false;
    if (void* kept = Handle.KeptInterface(key, &missing))
        return css::uno::Reference<T>(static_cast<T*>(kept));
    if (missing)
        return {};
    css::uno::Reference<T> result(Get(Handle), css::uno::UNO_QUERY);
    if (result.is() || RememberMissing)
        Handle.KeepInterface(key, static_cast<void*>(result.get()));
    return result;
}
// The interface T of the held object; the bridge's exception when it has none or none is held.
template <class T> css::uno::Reference<T> QueryThrow(const UnoHandle& Handle)
{
    css::uno::Reference<T> result = Query<T>(Handle);
    if (!result.is())
        result.set(Get(Handle), css::uno::UNO_QUERY_THROW);
    return result;
}

// Writes the property Name of the held object; the bridge's exception when it has none.
void SetPropertyValue(const UnoHandle& Object, const char* Name, const css::uno::Any& Value);
css::uno::Any GetPropertyValue(const UnoHandle& Object, const char* Name);
// Writes several properties of Object: in one call of the office where the object takes several at
// once (each call is a round trip to the office), else one by one in the order given.
void SetPropertyValues(const UnoHandle& Object, std::vector<std::pair<OUString, css::uno::Any>> Values);
// Reads the properties Names of Object, in the order of Names, in one call where it can.
std::vector<css::uno::Any> GetPropertyValues(const UnoHandle& Object, const std::vector<OUString>& Names);

// A property value for the office's calls taking a list of them.
css::beans::PropertyValue MakePropertyValue(const QString& Name, const css::uno::Any& Value);
// A list of property values for the office's calls.
css::uno::Sequence<css::beans::PropertyValue>
PropertyValues(std::initializer_list<css::beans::PropertyValue> Values);
// Sets Value on the first element named Name (compared without regard to case); nothing when
// there is none.
void SetPropertyInArray(css::uno::Sequence<css::beans::PropertyValue>& Values, const QString& Name,
                        const css::uno::Any& Value);

// The UNO context of this process, made once from the installed office's type libraries; empty
// (with the reason in Error) when that fails.
css::uno::Reference<css::uno::XComponentContext> LocalContext(QString* Error = nullptr);
// The office's component context over the pipe of Settings, starting the office when nothing
// listens there (one that holds the pipe without answering yet is waited for, not started again);
// empty with the reason in Error when none could be reached within Settings.StartTimeoutMs, also
// when what holds the pipe never answers.
css::uno::Reference<css::uno::XComponentContext> ConnectOffice(const OfficeSettings& Settings,
                                                               QString* Error = nullptr);

} // namespace platform::office
