// The field declarations of a .tab or .mif header: names (quoted or not, in the header's charset),
// types and index flags, and only the lines the count announces.
#include "engine/storage/MapInfoTabHeader.h"
#include "engine/support/Cp1251.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Header bytes go through ParseFields, and the resulting list is flattened into one string, so a
// single comparison checks the number, order, names, types, sizes and index flags of the fields.
// An empty list flattens to an empty string, which is what headers yielding no fields are expected
// to give.
QString describe(const QList<engine::MapInfoTabHeader::NativeField>& Fields)
{
    QStringList parts;
    for (const auto& f : Fields)
        parts << QStringLiteral("%1:%2(%3,%4)%5")
                     .arg(f.Name, f.TypeWord)
                     .arg(f.Width)
                     .arg(f.Decimals)
                     .arg(f.Indexed ? "i" : "");
    return parts.join(QLatin1Char(' '));
}

} // namespace

TEST(MapInfoTabHeaderFields, NamesTypesAndOnlyTheAnnouncedLines)
{
    // This source's literals are UTF-8, so the single-byte name has to be encoded here; its header
    // declares no charset, yet the name must still decode.
    const QByteArray cyrillic = engine::Cp1251Encode(QStringLiteral("Назва"));
    struct Case {
        const char* Name;
        QByteArray Header;
        // Expected text in describe's notation: "NAME Char (40) Index 1" becomes
        // "NAME:Char(40,0)i". Three announced fields with one present must give nothing, not a
        // partial list.
        const char* Fields;
    } cases[] = {
        {"plain with a metadata block",
         "!table\r\nDefinition Table\r\n  Type NATIVE Charset \"WindowsCyrillic\"\r\n  Fields 3\r\n"
         "    KOATUU Char (10) ;\r\n    NAME Char (40) Index 1 ;\r\n    TYPE Char (10) ;\r\n "
         "begin_metadata\r\n"
         "\"\\IsReadOnly\" = \"FALSE\"\r\nend_metadata\r\n",
         "KOATUU:Char(10,0) NAME:Char(40,0)i TYPE:Char(10,0)"},
        {"Windows-1251 name", "  Fields 2\n    " + cyrillic + " Char (5) ;\n    AREA Decimal (12,2) ;\n",
         "Назва:Char(5,0) AREA:Decimal(12,2)"},
        {"UTF-8 header", "  Type NATIVE Charset \"UTF-8\"\n  Fields 1\n    \"Назва поля\" Integer ;\n",
         "Назва поля:Integer(0,0)"},
        {"mif columns", "Version 300\nColumns 2\n  id Integer\n  `kod` Char(4)\nData\n",
         "id:Integer(0,0) kod:Char(4,0)"},
        {"fewer lines than announced", "  Fields 3\n    A Char (1) ;\n", ""},
        {"no fields section", "!table\n!version 300\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // EXPECT rather than ASSERT lets the remaining cases run after a mismatch.
        EXPECT_EQ(describe(engine::MapInfoTabHeader::ParseFields(c.Header)), QString::fromUtf8(c.Fields));
    }
}
