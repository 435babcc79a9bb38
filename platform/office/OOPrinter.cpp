/*
 * Changes a document's paper size through its printer description, and its margins and landscape
 * flag through its page print settings. Both follow the same path: the office hands out a copy of
 * the list, one entry is changed in it, and the whole list is set back, without which the document
 * would keep its old values.
 */
#include "platform/office/OOPrinter.h"

#include "platform/office/UnoSupport.h"

#include <com/sun/star/awt/Size.hpp>
#include <com/sun/star/text/XPagePrintable.hpp>
#include <com/sun/star/view/XPrintable.hpp>

using namespace platform::office;
using css::uno::Any;

void TOOPrinter::SetPaperSize(int Width, int Height)
{
    const auto printable = QueryThrow<css::view::XPrintable>(Document_.Document);
    auto values = printable->getPrinter();
    const css::awt::Size size(Width, Height);
    bool found = false;
    for (sal_Int32 i = 0; i < values.getLength(); ++i) {
        if (values[i].Name == "PaperSize") {
            values.getArray()[i].Value <<= size;
            found = true;
        }
    }
    // Without a printer the office lists no paper size; it still takes one.
    if (!found) {
        // The index is read after growing: 3 entries become 4 and the new one goes to index 3.
        values.realloc(values.getLength() + 1);
        values.getArray()[values.getLength() - 1] = MakePropertyValue(QStringLiteral("PaperSize"), Any(size));
    }
    printable->setPrinter(values);
}

// IsBool picks the type the Any carries: a boolean, false for 0 and true for any other Value, or
// the number itself as a 32-bit integer.
void TOOPrinter::setPagePrintSetting(const char* Name, bool IsBool, int Value)
{
    const auto printable = QueryThrow<css::text::XPagePrintable>(Document_.Document);
    auto values = printable->getPagePrintSettings();
    SetPropertyInArray(values, QString::fromLatin1(Name), IsBool ? Any(Value != 0) : Any(sal_Int32(Value)));
    printable->setPagePrintSettings(values);
}

void TOOPrinter::SetLeftMargin(int Value)
{
    setPagePrintSetting("LeftMargin", false, Value);
}

void TOOPrinter::SetRightMargin(int Value)
{
    setPagePrintSetting("RightMargin", false, Value);
}

void TOOPrinter::SetTopMargin(int Value)
{
    setPagePrintSetting("TopMargin", false, Value);
}

void TOOPrinter::SetBottomMargin(int Value)
{
    setPagePrintSetting("BottomMargin", false, Value);
}

void TOOPrinter::SetLandscape(bool Value)
{
    setPagePrintSetting("IsLandscape", true, Value ? 1 : 0);
}
