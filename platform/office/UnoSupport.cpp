/*
 * Passes text between Qt and UNO, and reads and writes properties of office objects held by a
 * UnoHandle. Single reads and writes go through XPropertySet. The plural ones first ask for
 * XMultiPropertySet, so that many properties cost one call, and otherwise make one call per
 * property. The batch paths sort the names before the call, and the reader then puts the answers
 * back into the caller's order. The last functions build and edit PropertyValue lists in memory.
 */
#include "platform/office/UnoSupport.h"

#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>

#include <algorithm>
#include <numeric>

namespace platform::office {

// Both string types hold UTF-16, so the code units are copied unchanged; passing the length keeps
// text after an embedded null character.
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
    // MakeHandle stores an XInterface pointer, and this cast relies on that type. The returned
    // reference takes its own count on the object.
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

void SetPropertyValues(const UnoHandle& Object, std::vector<std::pair<OUString, css::uno::Any>> Values)
{
    if (Values.empty())
        return;
    const auto multi = Query<css::beans::XMultiPropertySet>(Object, true);
    if (!multi.is()) {
        const auto single = QueryThrow<css::beans::XPropertySet>(Object);
        // Names given twice need no merging here, since the later write replaces the earlier. An
        // exception part way leaves the properties before it written.
        for (const auto& [name, value] : Values)
            single->setPropertyValue(name, value);
        return;
    }
    // The office wants the names sorted; a name given twice keeps its last value.
    std::stable_sort(Values.begin(), Values.end(),
                     [](const auto& A, const auto& B) { return A.first < B.first; });
    // Equal names are now neighbours in their given order, so overwriting the last entry keeps the
    // latest value: (B,1), (A,2), (B,3) becomes (A,2), (B,3).
    std::vector<std::pair<OUString, css::uno::Any>> unique;
    for (auto& entry : Values) {
        if (!unique.empty() && unique.back().first == entry.first)
            unique.back().second = std::move(entry.second);
        else
            unique.push_back(std::move(entry));
    }
    css::uno::Sequence<OUString> names(sal_Int32(unique.size()));
    css::uno::Sequence<css::uno::Any> values(sal_Int32(unique.size()));
    auto* n = names.getArray();
    auto* v = values.getArray();
    for (size_t i = 0; i < unique.size(); ++i) {
        n[i] = unique[i].first;
        v[i] = unique[i].second;
    }
    multi->setPropertyValues(names, values);
}

std::vector<css::uno::Any> GetPropertyValues(const UnoHandle& Object, const std::vector<OUString>& Names)
{
    std::vector<css::uno::Any> result(Names.size());
    const auto multi = Query<css::beans::XMultiPropertySet>(Object, true);
    if (!multi.is()) {
        const auto single = QueryThrow<css::beans::XPropertySet>(Object);
        for (size_t i = 0; i < Names.size(); ++i)
            result[i] = single->getPropertyValue(Names[i]);
        return result;
    }
    // Holds positions in Names, sorted by the name they point at. For Names {Width, Height} it
    // becomes {1, 0}, the office is asked for {Height, Width}, and its first answer goes to
    // result[1].
    std::vector<size_t> order(Names.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(), [&Names](size_t A, size_t B) { return Names[A] < Names[B]; });
    css::uno::Sequence<OUString> sorted(sal_Int32(Names.size()));
    for (size_t i = 0; i < order.size(); ++i)
        sorted.getArray()[i] = Names[order[i]];
    const css::uno::Sequence<css::uno::Any> values = multi->getPropertyValues(sorted);
    // Should the office return fewer values than names, the remaining results stay void instead of
    // being read past the end.
    for (size_t i = 0; i < order.size() && sal_Int32(i) < values.getLength(); ++i)
        result[order[i]] = values[sal_Int32(i)];
    return result;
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
            // getArray gives this sequence its own buffer when it is shared, so other holders of
            // the same list keep the old value.
            Values.getArray()[i].Value = Value;
            return;
        }
    }
}

} // namespace platform::office
