// The WMS client's documents without windows: the capabilities reader, the WMS table and map
// definition both ways, and the GetMap request's parts.
#include "webmaps/wms/WmsCapabilities.h"
#include "webmaps/wms/WmsDefinition.h"
#include "webmaps/wms/WmsXml.h"

#include "WmsTestSupport.h"
#include "engine/support/Cp1251.h"

#include <QDomDocument>

namespace {

// Parses the text through LoadXmlText. A parse failure is recorded with the reader's error text,
// but EXPECT does not stop the test, so the caller goes on with whatever the document holds.
QDomDocument Document(const QByteArray& Text)
{
    QDomDocument doc;
    QString error;
    EXPECT_TRUE(LoadXmlText(Text, doc, error)) << error.toStdString();
    return doc;
}

} // namespace

TEST(WmsDocuments, CapabilitiesOfBothVersions)
{
    // Both versions must give the same tree, so only the codes and the box differ by row. The box
    // is one text, "minx,miny,maxx,maxy"; layer a has one in the 1.1.1 document, while for 1.3.0
    // the empty text is expected.
    const struct {
        const char* Name;
        QByteArray Text;
        QString Version;
        QStringList Crs;
        QString BoxOfA;
    } cases[] = {
        {"1.3.0", wmstest::Capabilities130("http://h/map?x=1"), "1.3.0", {"EPSG:28406", "EPSG:4326"}, ""},
        {"1.1.1", wmstest::Capabilities111("http://h/map?x=1"), "1.1.1", {"EPSG:28406"}, "35,47,36,48"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TWmsCapabilities caps;
        QString error;
        // ASSERT, because the checks below read what the parser filled in. It ends the whole test,
        // so a failing 1.3.0 row also leaves the 1.1.1 row unchecked.
        ASSERT_TRUE(ParseCapabilities(Document(c.Text).documentElement(), caps, error))
            << error.toStdString();
        EXPECT_EQ(caps.Version, c.Version);
        EXPECT_EQ(caps.GetMapUrl, "http://h/map?x=1");
        EXPECT_EQ(caps.Formats, QStringList({"image/png", "image/jpeg"}));
        // The server offers PNG first, yet JPEG is chosen, so the preference does not follow the
        // order of the list.
        EXPECT_EQ(PreferredFormat(caps.Formats), "image/jpeg");
        EXPECT_EQ(caps.Crs, c.Crs);
        ASSERT_TRUE(caps.HasTopLayer);
        // The top layer is a group without a name, so it has nothing to put into LAYERS. It gets
        // picture 1, the same as a layer marked not queryable; the queryable layer a gets 0.
        EXPECT_FALSE(caps.TopLayer.IsNamed);
        EXPECT_EQ(caps.TopLayer.Image, 1);
        ASSERT_EQ(caps.TopLayer.Children.size(), 2);
        const TWmsLayerNode& a = caps.TopLayer.Children[0];
        EXPECT_TRUE(a.IsNamed);
        EXPECT_EQ(a.Name, "a");
        EXPECT_EQ(a.Title, "Слой A");
        EXPECT_EQ(a.Image, 0);
        EXPECT_EQ(a.BoundingBox, c.BoxOfA);
        // The record written into a map definition takes over the box text unchanged, empty text
        // included.
        EXPECT_EQ(MakeLayerRecord(a).BoundingBox, c.BoxOfA);
    }
    TWmsCapabilities caps;
    QString error;
    ParseCapabilities(Document(wmstest::Capabilities130("u")).documentElement(), caps, error);
    // A layer's styles are packed into two texts, names and titles, each entry led by "@". The one
    // style here gives "@s1" and "@Стиль 1"; the dialog's style list is filled with such titles.
    EXPECT_EQ(caps.TopLayer.Children[0].StyleNames, "@s1");
    EXPECT_EQ(caps.TopLayer.Children[0].StyleTitles, "@Стиль 1");
    EXPECT_EQ(caps.TopLayer.Children[1].Image, 1); // queryable="0"
    EXPECT_EQ(caps.ServiceTitle, "Кадастр");
}

TEST(WmsDocuments, CapabilitiesWithoutTheirPartsSayWhichIsMissing)
{
    // Each text is well-formed XML, so the refusal comes from ParseCapabilities and not from
    // loading. An empty Service element is enough to pass the Service check, and a lowercase
    // "capability" does not count as Capability.
    const struct {
        QByteArray Text;
        QString Error;
    } cases[] = {
        {"<WMS_Capabilities version=\"1.3.0\"/>", "Узел WMS_Capabilities не содержит элементов"},
        {"<WMS_Capabilities><Capability/></WMS_Capabilities>", "Отсутствует узел 'Service'"},
        {"<WMS_Capabilities><Service/><capability/></WMS_Capabilities>", "Отсутствует узел 'Capability'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text.constData());
        TWmsCapabilities caps;
        QString error;
        EXPECT_FALSE(ParseCapabilities(Document(c.Text).documentElement(), caps, error));
        EXPECT_EQ(error, c.Error);
    }
    QString message;
    // The first path gets as far as Capability and fails at Layer, and the message still names the
    // whole path. A non-empty root name is put in front with a backslash; an empty one adds
    // nothing, not even the separator.
    const QDomDocument doc = Document("<r><Capability><Request/></Capability><x/><X/></r>");
    EXPECT_TRUE(FindNodeByPath(doc.documentElement(), "", {"Capability", "Layer"}, message).isNull());
    EXPECT_EQ(message, "Capability\\Layer: Блок не найден");
    EXPECT_TRUE(FindNodeByPath(doc.documentElement(), "Корень", {"Nope"}, message).isNull());
    EXPECT_EQ(message, "Корень\\Nope: Блок не найден");
    // The step "x#2" lands on X, the second of x and X, so the lowercase name in the step does not
    // rule out the uppercase element.
    EXPECT_EQ(ElementName(FindNodeByPath(doc.documentElement(), "", {"x#2"}, message)), "X");
    // The message still held the text of the failed "Nope" search, so this shows that a successful
    // search empties it.
    EXPECT_EQ(message, "");
    // Code 28406 wins from second place and under the CRS prefix too. Where no such code is
    // offered, the first entry of the list is taken.
    EXPECT_EQ(PreferredCrs({"CRS:84", "CRS:28406"}), "CRS:28406");
    EXPECT_EQ(PreferredCrs({"CRS:84", "EPSG:4326"}), "CRS:84");
}

TEST(WmsDocuments, TableAndDefinitionWrittenAndRead)
{
    testsupport::ScratchDir dir;
    const QString table = dir.file("WMSСервер.tab");
    QString error;
    ASSERT_TRUE(WriteWmsTable(table, error));
    // Bytes are compared, so the Cyrillic must be written in code page 1251 and lines must end in
    // CR LF. The definition's name is the table's name in lower case with .xml: WMSСервер.tab
    // refers to wmsсервер.xml.
    EXPECT_EQ(
        testsupport::readBytes(table),
        engine::Cp1251Encode("!table\r\n!version 750\r\n!charset WindowsCyrillic\r\n\r\nDefinition Table\r\n"
                             "  File \"wmsсервер.xml\"\r\n  Type \"WMS\"\r\n"
                             "  CoordSys Earth Projection 1, 104\r\n"));
    QString ref, coordSys;
    ReadWmsTableLines(engine::Cp1251Decode(testsupport::readBytes(table)).split("\r\n"), ref, coordSys);
    EXPECT_EQ(ref, "wmsсервер.xml");
    EXPECT_EQ(coordSys, "Earth Projection 1, 104");
    // The name left standing is that of the indented FILE line, so the keyword is read in any
    // case, and "!File" and the unquoted "file x" do not prevail. The bare "Coordsys" has no
    // value; the projection read by the previous call must be gone, so both outputs are set anew
    // on each call.
    ReadWmsTableLines({"!File \"x.xml\"", "file x", "Coordsys", "  FILE \"b.xml\""}, ref, coordSys);
    EXPECT_EQ(ref, "b.xml");
    EXPECT_EQ(coordSys, "");

    TWmsDefinition definition;
    definition.WmsVersion = "1.3.0";
    definition.GetCapabilities = "http://h/wms?SERVICE=WMS&REQUEST=GetCapabilities&VERSION=1.3.0";
    definition.GetMap = "http://h/map?x=1";
    definition.Srs = "EPSG:28406";
    // White, 0xFFFFFF, as a decimal number.
    definition.BgColor = 16777215;
    definition.Transparent = "True";
    definition.Format = "image/png";
    // Only a has a box and neither layer has a style, so the file is written from partly filled
    // records. The order of Layers becomes the order in LAYERS.
    WMSLayer a, b;
    a.Name = "a";
    a.BoundingBox = "35,47,36,48";
    b.Name = "b";
    definition.Layers = {a, b};
    const QString file = WmsDefinitionFile(table);
    EXPECT_EQ(file, dir.file("wmsсервер.xml"));
    ASSERT_TRUE(WriteWmsDefinition(file, definition, error));
    // The table's reference may differ in case from the file on disk, which matters where the file
    // system tells cases apart. The path returned is the one with the file's real name.
    EXPECT_EQ(DefinitionPathOf(table, "WMSсервер.XML"), file); // found without regard to case
    EXPECT_EQ(DefinitionPathOf(table, QString()), QString());  // never the table's folder

    const QDomDocument doc = Document(testsupport::readBytes(file));
    const QDomElement root = doc.documentElement();
    EXPECT_EQ(root.tagName(), "MI_WMS_MapDefinition");
    EXPECT_EQ(root.attribute("version"), "1.0");
    EXPECT_EQ(root.attribute("wms_version"), "1.3.0");
    // Collects the tags in document order, because lookups by name would pass with the elements in
    // any order. Each layer has a Layer element of its own, after Image.
    QStringList order;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        order << e.tagName();
    EXPECT_EQ(order, QStringList({"HTTP", "Exception", "SRS", "Image", "Layer", "Layer"}));
    EXPECT_EQ(ChildElement(root, "Exception").attribute("format"), "application/vnd.ogc.se_xml");
    const QDomElement box = ChildElement(ChildElement(root, "Layer"), "LatLonBoundingBox");
    // The box "35,47,36,48" is split into four attributes on writing, and its last number becomes
    // maxy.
    EXPECT_EQ(box.attribute("maxy"), "48");

    TWmsRequestParts parts;
    ASSERT_TRUE(ReadWmsRequestPartsFile(file, parts, error));
    // The address already has a query, so it is closed with "&&" before the parameters are added.
    EXPECT_EQ(parts.Base, "http://h/map?x=1&&");
    // Version 1.3.0 calls the parameter CRS; in a 1.1.1 definition the same SRS element gives
    // "SRS=".
    EXPECT_EQ(parts.CrsParam, "CRS=EPSG:28406");
    EXPECT_EQ(parts.LayersParam, "LAYERS=a,b");
    // Two empty Style elements give two empty values, hence the single comma between them.
    EXPECT_EQ(parts.StylesParam, "STYLES=,");
    EXPECT_EQ(parts.BgColor, 16777215);
    EXPECT_TRUE(parts.Transparent);
    // The colour is handed over as finished text and goes between FORMAT and TRANSPARENT. The
    // doubled "&" of the base stays in the address.
    EXPECT_EQ(
        WmsGetMapUrl(parts, "BBOX=1,2,3,4", 800, 600, WmsColorParam(0xFFFFFF)),
        "http://h/map?x=1&&VERSION=1.3.0&REQUEST=GetMap&CRS=EPSG:28406&BBOX=1,2,3,4&WIDTH=800&HEIGHT=600"
        "&LAYERS=a,b&STYLES=,&FORMAT=image/png&BGCOLOR=0xFFFFFF&TRANSPARENT=True");
}

TEST(WmsDocuments, LayersAndStylesAlwaysCarryTheirEqualsAndALayerIsRequired)
{
    // A layer without a Style asks for its default style, "STYLES=" with an empty value; a
    // definition naming no layer is refused, as GetMap asks for at least one.
    const QString refused = "В описании карты WMS не указано имя ни одного слоя";
    // The comma in STYLES depends on the Style elements present, not on the layers: two empty
    // elements give "STYLES=,", while two layers with none give "STYLES=". A name of one space
    // counts as empty, and a style does not make up for a missing name.
    const struct {
        const char* Name;
        QByteArray Layers;
        QString LayersParam, StylesParam, Error;
    } cases[] = {
        {"written by the dialog",
         "<Layer><Name>a</Name><Style/></Layer><Layer><Name>b</Name><Style/></Layer>", "LAYERS=a,b",
         "STYLES=,", ""},
        {"styles named",
         "<Layer><Name>a</Name><Style>s1</Style></Layer><Layer><Name>b</Name><Style>s2</Style></Layer>",
         "LAYERS=a,b", "STYLES=s1,s2", ""},
        {"one layer without a style", "<Layer><Name>a</Name></Layer>", "LAYERS=a", "STYLES=", ""},
        {"two layers without a style", "<Layer><Name>a</Name></Layer><Layer><Name>b</Name></Layer>",
         "LAYERS=a,b", "STYLES=", ""},
        {"one empty style", "<Layer><Name>a</Name><Style/></Layer>", "LAYERS=a", "STYLES=", ""},
        {"no layer", "", "", "", refused},
        {"a layer without a name", "<Layer><Style>s</Style></Layer>", "", "", refused},
        {"empty names", "<Layer><Name/><Style/></Layer><Layer><Name> </Name></Layer>", "", "", refused},
    };
    testsupport::ScratchDir dir;
    const QString file = dir.file("definition.xml");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The address and the SRS are given in every row, so a refusal can only come from the
        // layers. There is no Image element, which leaves the format and transparency empty.
        const QByteArray text = "<MI_WMS_MapDefinition version=\"1.0\" wms_version=\"1.1.1\">"
                                "<HTTP GetMap=\"http://h/map\"/><SRS>EPSG:4326</SRS>" +
                                c.Layers + "</MI_WMS_MapDefinition>";
        TWmsRequestParts parts;
        QString error;
        EXPECT_EQ(ReadWmsRequestParts(Document(text).documentElement(), parts, error), c.Error.isEmpty());
        EXPECT_EQ(error, c.Error);
        // Checked for refused rows too: both texts must still be empty after a refusal.
        EXPECT_EQ(parts.LayersParam, c.LayersParam);
        EXPECT_EQ(parts.StylesParam, c.StylesParam);
        if (c.Error.isEmpty()) {
            // Without an Image element the FORMAT and TRANSPARENT places are empty but keep their
            // separators, hence "&&" before the colour and a single "&" at the end.
            EXPECT_EQ(
                WmsGetMapUrl(parts, "BBOX=1,2,3,4", 8, 6, "BGCOLOR=0xFFFFFF"),
                "http://h/map?VERSION=1.1.1&REQUEST=GetMap&SRS=EPSG:4326&BBOX=1,2,3,4&WIDTH=8&HEIGHT=6&" +
                    c.LayersParam + "&" + c.StylesParam + "&&BGCOLOR=0xFFFFFF&");
            continue;
        }
        // The file's reader names the file after the reason.
        ASSERT_TRUE(testsupport::writeBytes(file, text));
        EXPECT_FALSE(ReadWmsRequestPartsFile(file, parts, error));
        EXPECT_EQ(error, c.Error + ": " + file);
    }
}

TEST(WmsDocuments, AxisOrderAndColour)
{
    // Only 1.3.0 swaps the axes, and then only for some codes: CRS:84 keeps its order, as does
    // EPSG:0123, and every 1.1.1 row does.
    const struct {
        const char* Version;
        const char* Crs;
        bool Swapped;
    } cases[] = {
        {"1.3.0", "EPSG:4326", true},  {"1.3.0", "EPSG:28406", true}, {"1.3.0", "CRS:84", false},
        {"1.3.0", "EPSG:0123", false}, {"1.1.1", "EPSG:4326", false}, {"1.1.1", "EPSG:28406", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Version) + " " + c.Crs);
        EXPECT_EQ(WmsAxisSwapped(c.Version, c.Crs), c.Swapped);
        // A swap exchanges the numbers within each corner and leaves the lower corner first:
        // 1.5,2.25 and 3,4 become 2.25,1.5 and 4,3. Whole numbers are written without a fraction.
        EXPECT_EQ(WmsBboxParam(c.Version, c.Crs, 1.5, 2.25, 3, 4),
                  c.Swapped ? "BBOX=2.25,1.5,4,3" : "BBOX=1.5,2.25,3,4");
    }
    EXPECT_EQ(WmsColorParam(0x0000FF), "BGCOLOR=0xFF0000"); // red in the low byte
    // The bytes are reversed: the low byte 56 is red and goes first, then 34, then 12.
    EXPECT_EQ(WmsColorParam(0x123456), "BGCOLOR=0x563412");
}
