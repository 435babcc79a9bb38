/*
 * Writes and reads the two files of a WMS map, a text table that refers to an XML definition, and
 * builds GetMap requests from them. On reading, ReadWmsTableLines takes the reference out of the
 * table, DefinitionPathOf turns it into a path, and ReadWmsRequestPartsFile prepares the request
 * pieces that stay the same for a map. WmsBboxParam and WmsColorParam make the variable pieces,
 * and WmsGetMapUrl joins all of them. The pieces carry their own parameter names, so the joining
 * adds only separators and the remaining parameters.
 */
#include "webmaps/wms/WmsDefinition.h"

#include "core/base/Files.h"
#include "core/base/Strings.h"
#include "engine/support/Cp1251.h"
#include "engine/support/FileNoCase.h"
#include "webmaps/wms/WmsXml.h"

#include <QDomDocument>
#include <QFileInfo>
#include <QSaveFile>

// The File line and WmsDefinitionFile derive the XML name by the same call; change both together,
// or the table will refer to a file that was not written.
QStringList WmsTableLines(const QString& TableFile)
{
    return {QStringLiteral("!table"),
            QStringLiteral("!version 750"),
            QStringLiteral("!charset WindowsCyrillic"),
            QString(),
            QStringLiteral("Definition Table"),
            QStringLiteral("  File \"") + ExtractFileTitle(TableFile, false) + QStringLiteral(".xml\""),
            QStringLiteral("  Type \"WMS\""),
            QStringLiteral("  CoordSys Earth Projection 1, 104")};
}

QString WmsDefinitionFile(const QString& TableFile)
{
    return QFileInfo(TableFile).path() + QLatin1Char('/') + ExtractFileTitle(TableFile, false) +
           QStringLiteral(".xml");
}

bool WriteWmsTable(const QString& TableFile, QString& Error)
{
    // The encoding has to agree with the "!charset WindowsCyrillic" line, as the table's name may
    // hold Cyrillic letters. The added line break ends the last line too.
    const QByteArray bytes =
        engine::Cp1251Encode(WmsTableLines(TableFile).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    QSaveFile out(TableFile);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        Error = QStringLiteral("Не удалось записать файл: ") + TableFile;
        return false;
    }
    return true;
}

bool WriteWmsDefinition(const QString& DefinitionFile, const TWmsDefinition& Definition, QString& Error)
{
    QDomDocument doc;
    doc.appendChild(
        doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\"")));
    QDomElement root = doc.createElement(QStringLiteral("MI_WMS_MapDefinition"));
    root.setAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    root.setAttribute(QStringLiteral("wms_version"), Definition.WmsVersion);
    doc.appendChild(root);
    // An empty text makes an element without a text node. The returned QDomElement is a handle to
    // the node in the document, so attributes and children added to it afterwards land in the
    // file.
    const auto child = [&doc](QDomElement& Parent, const QString& Name, const QString& Text = QString()) {
        QDomElement e = doc.createElement(Name);
        if (!Text.isEmpty())
            e.appendChild(doc.createTextNode(Text));
        Parent.appendChild(e);
        return e;
    };
    QDomElement http = child(root, QStringLiteral("HTTP"));
    http.setAttribute(QStringLiteral("GetCapabilities"), Definition.GetCapabilities);
    http.setAttribute(QStringLiteral("GetMap"), Definition.GetMap);
    child(root, QStringLiteral("Exception"))
        .setAttribute(QStringLiteral("format"), QStringLiteral("application/vnd.ogc.se_xml"));
    child(root, QStringLiteral("SRS"), Definition.Srs);
    QDomElement image = child(root, QStringLiteral("Image"));
    // Written as a decimal number, the form ReadWmsRequestParts converts back.
    image.setAttribute(QStringLiteral("bgcolor"), QString::number(Definition.BgColor));
    image.setAttribute(QStringLiteral("transparent"), Definition.Transparent);
    image.setAttribute(QStringLiteral("format"), Definition.Format);
    for (const WMSLayer& layer : Definition.Layers) {
        QDomElement e = child(root, QStringLiteral("Layer"));
        child(e, QStringLiteral("Name"), layer.Name);
        // Written even when no style is chosen, so that each layer keeps its place in the list of
        // styles when the file is read.
        child(e, QStringLiteral("Style"), layer.StyleName);
        // Values are taken by position: "30,50,40,60" gives minx=30, miny=50, maxx=40, maxy=60.
        // Missing ones become empty attributes and anything after the fourth is dropped.
        const QStringList box = layer.BoundingBox.split(QLatin1Char(','));
        QDomElement bounds = child(e, QStringLiteral("LatLonBoundingBox"));
        const char* const keys[] = {"minx", "miny", "maxx", "maxy"};
        for (int i = 0; i < 4; ++i)
            bounds.setAttribute(QLatin1String(keys[i]), box.value(i));
    }
    return SaveXmlFile(DefinitionFile, doc, Error);
}

void ReadWmsTableLines(const QStringList& Lines, QString& DefinitionRef, QString& CoordSys)
{
    DefinitionRef.clear();
    CoordSys.clear();
    for (const QString& raw : Lines) {
        // Only spaces are skipped, not tabs. The keyword must then open the line, and when it
        // occurs in several lines the last one counts.
        int start = 0;
        while (start < raw.size() && raw[start] == QLatin1Char(' '))
            ++start;
        const QString line = raw.mid(start);
        if (line.startsWith(QLatin1Char('!')))
            continue;
        if (line.left(4).compare(QStringLiteral("File"), Qt::CaseInsensitive) == 0) {
            QString rest = line;
            const int quote = rest.indexOf(QLatin1Char('"'));
            if (quote >= 0)
                rest = rest.mid(quote + 1);
            // Cuts the last character, taken to be the closing quote: File "a.xml" leaves a.xml.
            // The quote must therefore end the line, with nothing after it.
            DefinitionRef = rest.left(rest.size() - 1);
        } else if (line.left(8).compare(QStringLiteral("CoordSys"), Qt::CaseInsensitive) == 0) {
            // Skips the eight letters and one separator: "CoordSys Earth Projection 1, 104" gives
            // "Earth Projection 1, 104".
            CoordSys = line.mid(9);
        }
    }
}

QString DefinitionPathOf(const QString& TableFile, const QString& DefinitionRef)
{
    // No reference names no file (not the table's folder).
    if (DefinitionRef.isEmpty())
        return {};
    QString ref = DefinitionRef;
    // Must precede the test for "/", so that "sub\a.xml" is recognised as a reference with a
    // folder. Only a bare name goes through the search that ignores case.
    ref.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString folder = QFileInfo(TableFile).path();
    // A reference with folders of its own is taken as it stands below the table's folder.
    if (ref.contains(QLatin1Char('/')))
        return folder + QLatin1Char('/') + ref;
    return engine::FindFileNoCase(folder, ref);
}

bool ReadWmsRequestParts(const QDomElement& Root, TWmsRequestParts& Out, QString& Error)
{
    Out = TWmsRequestParts();
    if (Root.isNull()) {
        Error = QStringLiteral("Нет корневого элемента");
        return false;
    }
    const QDomElement http = ChildElement(Root, QStringLiteral("HTTP"));
    // Without the address Base stays empty and no error is raised; the sole failures here are a
    // null root and a lack of layer names.
    if (http.hasAttribute(QStringLiteral("GetMap")))
        Out.Base = NormalizeGetMapBase(http.attribute(QStringLiteral("GetMap")));
    Out.Version = Root.attribute(QStringLiteral("wms_version")).left(255);
    Out.CrsCode = ChildText(Root, QStringLiteral("SRS"));
    // Only the exact text "1.3.0" selects "CRS="; any other version, an empty one included, gets
    // "SRS=".
    Out.CrsParam =
        (Out.Version == QStringLiteral("1.3.0") ? QStringLiteral("CRS=") : QStringLiteral("SRS=")) +
        Out.CrsCode;
    const QDomElement image = ChildElement(Root, QStringLiteral("Image"));
    if (image.hasAttribute(QStringLiteral("transparent"))) {
        // The parameter repeats the value as written, while the flag is true only for "true" in
        // any letter case. HasTransparent tells a stated "false" from an absent attribute.
        const QString value = image.attribute(QStringLiteral("transparent"));
        Out.TransparentParam = QStringLiteral("TRANSPARENT=") + value;
        Out.HasTransparent = true;
        Out.Transparent = value.toLower() == QStringLiteral("true");
    }
    if (image.hasAttribute(QStringLiteral("format"))) {
        Out.Format = image.attribute(QStringLiteral("format"));
        Out.HasFormat = true;
    }
    if (image.hasAttribute(QStringLiteral("bgcolor"))) {
        bool ok = false;
        const qint64 colour = image.attribute(QStringLiteral("bgcolor")).trimmed().toLongLong(&ok);
        // A text that is no whole number is treated as if the attribute were absent.
        if (ok) {
            Out.BgColor = colour;
            Out.HasBgColor = true;
        }
    }
    // The lists are joined, so that no Style element gives "STYLES=" (each layer's default style).
    QStringList layers, styles;
    // Names and styles are gathered in document order. Layers "a" with an empty Style and "b" with
    // "night" give "LAYERS=a,b" and "STYLES=,night", where the empty place stands for the default
    // style of "a".
    for (const QDomElement& layer : ChildElements(Root, QStringLiteral("Layer")))
        for (QDomElement c = layer.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
            if (ElementName(c) == QStringLiteral("Name"))
                layers << c.text();
            else if (ElementName(c) == QStringLiteral("Style"))
                styles << c.text();
        }
    // GetMap asks for at least one layer.
    if (layers.join(QString()).trimmed().isEmpty()) {
        // The test joins the names without commas; with them, two empty names would make "," and
        // pass as a name.
        Error = QStringLiteral("В описании карты WMS не указано имя ни одного слоя");
        return false;
    }
    Out.LayersParam = QStringLiteral("LAYERS=") + layers.join(QLatin1Char(','));
    Out.StylesParam = QStringLiteral("STYLES=") + styles.join(QLatin1Char(','));
    return true;
}

bool ReadWmsRequestPartsFile(const QString& DefinitionFile, TWmsRequestParts& Out, QString& Error)
{
    QDomDocument doc;
    if (!LoadXmlFile(DefinitionFile, doc, Error))
        return false;
    if (!ReadWmsRequestParts(doc.documentElement(), Out, Error)) {
        // Adds the path to errors in the content; an error from loading the file is passed on as
        // LoadXmlFile words it.
        Error += QStringLiteral(": ") + DefinitionFile;
        return false;
    }
    return true;
}

// Makes the address ready for a parameter to be appended. "wms" becomes "wms?", "wms?" stays, and
// both "wms?map=a" and "wms?map=a&" become "wms?map=a&&". Applying it again changes nothing.
QString NormalizeGetMapBase(const QString& Url)
{
    const int mark = Url.indexOf(QLatin1Char('?'));
    if (mark < 0)
        return Url + QLatin1Char('?');
    if (mark == Url.size() - 1)
        return Url;
    if (!Url.endsWith(QLatin1Char('&')))
        return Url + QStringLiteral("&&");
    if (Url.size() < 2 || Url[Url.size() - 2] != QLatin1Char('&'))
        return Url + QLatin1Char('&');
    return Url;
}

// WMS 1.3.0 follows the axis order of the reference system, which for EPSG:4326 is latitude first.
// The code swaps for every 1.3.0 system except those starting with "CRS" or "EPSG:0", so "CRS:84"
// keeps x first, and version 1.1.1 never swaps.
bool WmsAxisSwapped(const QString& Version, const QString& Crs)
{
    return Version == QStringLiteral("1.3.0") && !Crs.startsWith(QStringLiteral("CRS")) &&
           !Crs.startsWith(QStringLiteral("EPSG:0"));
}

QString WmsBboxParam(const QString& Version, const QString& Crs, double XL, double YB, double XR, double YT)
{
    // For XL=30, YB=50, XR=40, YT=60 the order is 30,50,40,60 unswapped and 50,30,60,40 swapped;
    // the lower corner comes first either way.
    const QList<double> order =
        WmsAxisSwapped(Version, Crs) ? QList<double>{YB, XL, YT, XR} : QList<double>{XL, YB, XR, YT};
    QStringList numbers;
    for (double v : order)
        numbers << FloatToStrGeneral(v);
    return QStringLiteral("BBOX=") + numbers.join(QLatin1Char(','));
}

QString WmsColorParam(qint64 Colour)
{
    // The lowest byte of Colour is red and is written first: 255 gives "0xFF0000" and 16711680
    // gives "0x0000FF". Each byte is padded to two digits, and bits above the third byte are
    // ignored.
    const auto part = [Colour](int Shift) {
        return QStringLiteral("%1").arg((Colour >> Shift) & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    };
    return QStringLiteral("BGCOLOR=0x") + part(0) + part(8) + part(16);
}

QString WmsGetMapUrl(const TWmsRequestParts& Parts, const QString& BboxParam, int Width, int Height,
                     const QString& ColorParam)
{
    // An absent format, colour or transparency leaves an empty piece, seen in the address as "&&";
    // the separators stay fixed. Parts.Base must already end with "?" or "&", as
    // NormalizeGetMapBase leaves it, because VERSION follows it directly.
    const QString format = Parts.HasFormat ? QStringLiteral("FORMAT=") + Parts.Format : QString();
    return Parts.Base + QStringLiteral("VERSION=") + Parts.Version + QStringLiteral("&REQUEST=GetMap&") +
           Parts.CrsParam + QLatin1Char('&') + BboxParam + QStringLiteral("&WIDTH=") +
           QString::number(Width) + QStringLiteral("&HEIGHT=") + QString::number(Height) + QLatin1Char('&') +
           Parts.LayersParam + QLatin1Char('&') + Parts.StylesParam + QLatin1Char('&') + format +
           QLatin1Char('&') + ColorParam + QLatin1Char('&') + Parts.TransparentParam;
}
