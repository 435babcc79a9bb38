// The element tree over QXmlStreamReader and the path reads of the exchange XML: names compared
// exactly, texts, the messages of failed reads, nesting and entity references refused.
#include "exchange/xml/XmlElementTree.h"
#include "core/base/Messages.h"
#include "exchange/xml/XmlTextReading.h"

#include <gtest/gtest.h>

namespace {

// Each piece serves a case below: spaces around the KOATUU text, a second element differing from
// it in letter case alone, an element mixing text with a child, an empty one, and a name whose
// middle part of three has no text.
const char* const Doc = "<?xml version=\"1.0\"?>\n"
                        "<root><InfoPart><CadastralZoneInfo><KOATUU> 3220880000 </KOATUU>"
                        "<koatuu>x</koatuu><Mixed>a<b/>c</Mixed><Empty/>"
                        "<Name><Last>A</Last><First></First><Middle>C</Middle></Name>"
                        "</CadastralZoneInfo></InfoPart></root>";

} // namespace

TEST(XmlElementTree, ReadsTextsByExactPathsWithTheirMessages)
{
    TXmlDocument doc;
    ASSERT_TRUE(doc.LoadFromBytes(Doc)) << doc.Error().toStdString();
    const TXmlElement& root = *doc.DocumentElement();
    EXPECT_EQ(root.Name(), QStringLiteral("root"));
    const QStringList zone{QStringLiteral("InfoPart"), QStringLiteral("CadastralZoneInfo")};
    // Path leads to the parent element, Fields are its children whose texts are joined. In a
    // failure message the path steps are joined by a backslash and the fields by "+", with nothing
    // between the two: InfoPart\CadastralZoneInfo\NameLast+Other.
    struct Case {
        const char* Name;
        QStringList Path;
        QStringList Fields;
        QString Sep;
        bool SkipEmpty;
        bool Result;
        QString Text;
        QString Message;
    };
    const QString failed = QStringLiteral("Неможливо считування блоку (Б): ");
    // The separator goes before each field but the first in the list, even for an empty text: A,
    // "", C give "A  C" with two spaces. Skipping empties drops the field with its separator, yet
    // the next one keeps its own, so "", A, C give " A C". A leading "-" marks a field as
    // optional; when missing it counts as empty, giving "A:".
    const QList<Case> cases{
        {"text trimmed", zone, {"KOATUU"}, "", false, true, "3220880000", ""},
        {"names are case-sensitive",
         zone,
         {"Koatuu"},
         "",
         false,
         false,
         "",
         failed + "InfoPart\\CadastralZoneInfoKoatuu"},
        {"an empty element", zone, {"Empty"}, "", false, true, "", ""},
        {"an element with children is no text",
         zone,
         {"Mixed"},
         "",
         false,
         false,
         "",
         failed + "InfoPart\\CadastralZoneInfoMixed"},
        {"a missing path step",
         {"InfoPart", "Nope"},
         {"KOATUU"},
         "",
         false,
         false,
         "",
         failed + "InfoPart\\NopeKOATUU"},
        {"separator before every field",
         zone + QStringList{"Name"},
         {"Last", "First", "Middle"},
         " ",
         false,
         true,
         "A  C",
         ""},
        {"empty texts skipped",
         zone + QStringList{"Name"},
         {"First", "Last", "Middle"},
         " ",
         true,
         true,
         " A C",
         ""},
        {"a missing optional field",
         zone + QStringList{"Name"},
         {"Last", "-Other"},
         ":",
         false,
         true,
         "A:",
         ""},
        {"a missing required field",
         zone + QStringList{"Name"},
         {"Last", "Other"},
         ":",
         false,
         false,
         "",
         failed + "InfoPart\\CadastralZoneInfo\\NameLast+Other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Both outputs start with a stale value. A successful read has to clear LastMessage, and a
        // failed one has to clear the text, or "old" shows up in the comparison.
        LastMessage = QStringLiteral("old");
        QString text = QStringLiteral("old");
        EXPECT_EQ(ReadXmlText(root, c.Path, c.Fields, c.Sep, c.SkipEmpty, QStringLiteral("Б"), text),
                  c.Result);
        EXPECT_EQ(text, c.Text);
        EXPECT_EQ(LastMessage, c.Message);
    }
    LastMessage.clear();
    // InfoPart exists and MetricInfo is the first step missing, but the message names the whole
    // path asked for. Here the path comes before the wording, unlike in the messages of
    // ReadXmlText.
    EXPECT_EQ(FindXmlPath(root, {QStringLiteral("InfoPart"), QStringLiteral("MetricInfo"),
                                 QStringLiteral("PointInfo")}),
              nullptr);
    EXPECT_EQ(LastMessage, QStringLiteral("InfoPart\\MetricInfo\\PointInfo: Неможливо считування блоку"));
}

TEST(XmlElementTree, RefusesWhatItMustNotExpandOrNest)
{
    struct Case {
        const char* Name;
        QByteArray Bytes;
        bool Loads;
        QString Error; // empty: any reason
    };
    // One level above the limit and, next to it, exactly the limit, so a limit off by one fails in
    // one of the two cases.
    const QByteArray deep =
        QByteArray("<a>").repeated(MaxXmlDepth + 1) + QByteArray("</a>").repeated(MaxXmlDepth + 1);
    const QByteArray deepest =
        QByteArray("<a>").repeated(MaxXmlDepth) + QByteArray("</a>").repeated(MaxXmlDepth);
    // Declaring an entity is refused even when nothing refers to it, as with the parameter entity.
    // With an external DTD nothing is declared in the document itself, so it is the reference that
    // is refused, by name; a name of 300 letters is cut to 80 and an ellipsis.
    const QList<Case> cases{
        {"nesting as deep as allowed", deepest, true, ""},
        {"nesting deeper", deep, false, QStringLiteral("Вложенность элементов глубже 256 уровней.")},
        {"an entity declared", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", false,
         QStringLiteral("Объявления сущностей в DTD не допускаются.")},
        {"a parameter entity declared", "<!DOCTYPE a [<!ENTITY % p \"x\">]><a/>", false, ""},
        {"an entity of an external DTD", "<!DOCTYPE a SYSTEM \"a.dtd\"><a>&e;</a>", false,
         QStringLiteral("Ссылка на сущность \"e\" не разрешена.")},
        {"an entity of a long name, quoted short",
         "<!DOCTYPE a SYSTEM \"a.dtd\"><a>&" + QByteArray(300, 'e') + ";</a>", false,
         QStringLiteral("Ссылка на сущность \"") + QString(80, QLatin1Char('e')) +
             QStringLiteral("…\" не разрешена.")},
        {"not well formed", "<a><b></a>", false, ""},
        {"no element", "<?xml version=\"1.0\"?>", false, ""},
        {"an empty file", "", false, ""},
        {"an unknown encoding read as Windows-1251",
         "<?xml version=\"1.0\" encoding=\"x-nonesuch\"?><a>\xcf</a>", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TXmlDocument doc;
        EXPECT_EQ(doc.LoadFromBytes(c.Bytes), c.Loads) << doc.Error().toStdString();
        // The root is there exactly when the load succeeded; a refused document leaves no partial
        // tree.
        EXPECT_EQ(doc.DocumentElement() != nullptr, c.Loads);
        if (!c.Loads)
            EXPECT_FALSE(doc.Error().isEmpty());
        if (!c.Error.isEmpty())
            EXPECT_EQ(doc.Error(), c.Error);
    }
    TXmlDocument doc;
    // An unknown encoding name does not fail the load. The bytes CF and F0 are "П" and "р" in
    // Windows-1251, which the text read below confirms. A hex escape in C++ takes in all hex
    // digits that follow; here the "<" ends it.
    ASSERT_TRUE(doc.LoadFromBytes("<?xml version=\"1.0\" encoding=\"x-nonesuch\"?><a>\xcf\xf0</a>"));
    QString text;
    ASSERT_TRUE(doc.DocumentElement()->ReadText(text));
    EXPECT_EQ(text, QStringLiteral("Пр"));
}
