/*
 * Turns the XML tree of a capabilities document into plain records for choosing layers, formats
 * and reference systems. ParseCapabilities finds the parts with FindNodeByPath and hands the first
 * top layer to ReadLayerNode, which copies the whole tree recursively. MakeLayerRecord then
 * flattens one node into a list record, and the Preferred functions pick a value from the lists
 * gathered. Absent optional parts leave empty fields or false flags instead of an error.
 */
#include "webmaps/wms/WmsCapabilities.h"

#include "webmaps/wms/WmsXml.h"

#include <QDomNamedNodeMap>

// Each step starts from the element the step before found. The message names the whole path, not
// just the step that failed; with no steps the result is Node itself.
QDomElement FindNodeByPath(const QDomElement& Node, const QString& BasePath, const QStringList& Steps,
                           QString& Message)
{
    Message.clear();
    QDomElement e = Node;
    for (const QString& step : Steps) {
        const int hash = step.indexOf(QLatin1Char('#'));
        if (hash < 0) {
            e = ChildElement(e, step);
        } else {
            // "Layer#2" takes the second Layer child, all[1]. "Layer#0", "Layer#x" (read as 0) and
            // a number beyond the count find nothing.
            const int n = step.mid(hash + 1).toInt();
            const QList<QDomElement> all = ChildElements(e, step.left(hash), Qt::CaseInsensitive);
            e = n >= 1 && n <= all.size() ? all[n - 1] : QDomElement();
        }
        if (e.isNull()) {
            QString path = BasePath;
            if (!path.isEmpty())
                path += QLatin1Char('\\');
            Message = path + Steps.join(QLatin1Char('\\')) + QStringLiteral(": Блок не найден");
            return {};
        }
    }
    return e;
}

namespace {

// Deeper layers are not offered: no real service nests so far, and a document built to do so must
// not exhaust the stack.
constexpr int MaxLayerDepth = 64;

// Depth is 0 for the layer asked for. A layer at depth 64 is still read, but its children are left
// out.
TWmsLayerNode readLayer(const QDomElement& Layer, int Depth)
{
    TWmsLayerNode node;
    node.IsNamed = !ChildElement(Layer, QStringLiteral("Name")).isNull();
    node.Name = ChildText(Layer, QStringLiteral("Name"));
    node.Title = ChildText(Layer, QStringLiteral("Title"));
    node.Abstract = ChildText(Layer, QStringLiteral("Abstract"));
    // Each style adds one "@" part to both strings, even when its text is empty, so equal
    // positions belong to the same style. Two styles named "a" and "b" give "@a@b".
    for (const QDomElement& style : ChildElements(Layer, QStringLiteral("Style"))) {
        node.StyleNames += QLatin1Char('@') + ChildText(style, QStringLiteral("Name"));
        node.StyleTitles += QLatin1Char('@') + ChildText(style, QStringLiteral("Title"));
    }
    const QDomElement box = ChildElement(Layer, QStringLiteral("LatLonBoundingBox"));
    if (!box.isNull()) {
        // The DOM keeps no attribute order: the four corners go first in the order the document type
        // gives them, then any other attribute.
        static const QStringList corners = {QStringLiteral("minx"), QStringLiteral("miny"),
                                            QStringLiteral("maxx"), QStringLiteral("maxy")};
        // minx=30, miny=50, maxx=40, maxy=60 become "30,50,40,60", the order in which
        // WriteWmsDefinition takes them apart again.
        QStringList values, others;
        for (const QString& corner : corners)
            if (box.hasAttribute(corner))
                values << box.attribute(corner);
        const QDomNamedNodeMap attributes = box.attributes();
        for (int i = 0; i < attributes.count(); ++i) {
            const QDomAttr a = attributes.item(i).toAttr();
            if (!corners.contains(a.name()))
                others << a.value();
        }
        // The attribute map has no fixed order; sorting the remaining values makes the result the
        // same at each reading.
        others.sort();
        node.BoundingBox = (values + others).join(QLatin1Char(','));
    }
    // A named layer without "queryable" gets 0. The comparison is with the text "1" alone, so
    // "true" gives 1 just as "0" does.
    node.Image = node.IsNamed && !(Layer.hasAttribute(QStringLiteral("queryable")) &&
                                   Layer.attribute(QStringLiteral("queryable")) != QStringLiteral("1"))
                     ? 0
                     : 1;
    if (Depth < MaxLayerDepth)
        for (const QDomElement& child : ChildElements(Layer, QStringLiteral("Layer")))
            node.Children.append(readLayer(child, Depth + 1));
    return node;
}

} // namespace

TWmsLayerNode ReadLayerNode(const QDomElement& Layer)
{
    return readLayer(Layer, 0);
}

// StyleName and StyleTitle stay empty, as the node holds only the lists of styles and no choice
// among them. The children are not carried over.
WMSLayer MakeLayerRecord(const TWmsLayerNode& Node)
{
    WMSLayer layer;
    layer.Name = Node.Name;
    layer.Title = Node.Title;
    layer.Abstract = Node.Abstract;
    layer.StyleNames = Node.StyleNames;
    layer.StyleTitles = Node.StyleTitles;
    layer.BoundingBox = Node.BoundingBox;
    return layer;
}

bool ParseCapabilities(const QDomElement& Root, TWmsCapabilities& Out, QString& Error)
{
    Out = TWmsCapabilities();
    Error.clear();
    // Takes the path messages of the lookups below, which are not reported: a missing GetMap,
    // address or top layer is no failure.
    QString message;
    Out.Version = Root.attribute(QStringLiteral("version"));
    const QDomElement resource =
        FindNodeByPath(Root, QString(),
                       {QStringLiteral("Capability"), QStringLiteral("Request"), QStringLiteral("GetMap"),
                        QStringLiteral("DCPType"), QStringLiteral("HTTP"), QStringLiteral("Get"),
                        QStringLiteral("OnlineResource")},
                       message);
    if (!resource.isNull())
        Out.GetMapUrl = AttributeValue(resource, QStringLiteral("xlink:href"));
    // A null root counts as success with an empty result; the version and address lines above have
    // then found nothing.
    if (Root.isNull())
        return true;
    if (Root.firstChildElement().isNull()) {
        Error = QStringLiteral("Узел ") + ElementName(Root) + QStringLiteral(" не содержит элементов");
        return false;
    }
    const QDomElement service = ChildElement(Root, QStringLiteral("Service"));
    if (service.isNull()) {
        Error = QStringLiteral("Отсутствует узел 'Service'");
        return false;
    }
    if (ChildElement(Root, QStringLiteral("Capability")).isNull()) {
        Error = QStringLiteral("Отсутствует узел 'Capability'");
        return false;
    }
    Out.ServiceTitle = ChildText(service, QStringLiteral("Title"));
    Out.ServiceAbstract = ChildText(service, QStringLiteral("Abstract"));
    const QDomElement getMap = FindNodeByPath(
        Root, QString(), {QStringLiteral("Capability"), QStringLiteral("Request"), QStringLiteral("GetMap")},
        message);
    if (!getMap.isNull()) {
        Out.HasGetMap = true;
        for (const QDomElement& format : ChildElements(getMap, QStringLiteral("Format"))) {
            const QString text = format.text();
            // "image/png; mode=8bit" is kept whole. The test for "/" is needed because section()
            // returns a text without a separator unchanged, so a bare "image" would pass.
            if (text.section(QLatin1Char('/'), 0, 0) == QStringLiteral("image") &&
                text.contains(QLatin1Char('/')))
                Out.Formats << text;
        }
    }
    const QDomElement top =
        FindNodeByPath(Root, QString(), {QStringLiteral("Capability"), QStringLiteral("Layer")}, message);
    if (!top.isNull()) {
        Out.HasTopLayer = true;
        // One walk over the direct children keeps CRS and SRS elements in document order. The text
        // of each element becomes one entry, and systems of sub-layers are not gathered.
        for (QDomElement c = top.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
            const QString name = ElementName(c);
            if (name == QStringLiteral("CRS") || name == QStringLiteral("SRS"))
                Out.Crs << c.text();
        }
        Out.TopLayer = ReadLayerNode(top);
    }
    return true;
}

QString PreferredFormat(const QStringList& Formats)
{
    // The match is exact, including letter case; value(0) gives an empty string for an empty list.
    if (Formats.contains(QStringLiteral("image/jpeg")))
        return QStringLiteral("image/jpeg");
    return Formats.value(0);
}

QString PreferredCrs(const QStringList& Crs)
{
    // The order of the codes is the order of preference, whatever their order in the document.
    for (const char* code : {"EPSG:28406", "CRS:28406"})
        if (Crs.contains(QLatin1String(code)))
            return QLatin1String(code);
    return Crs.value(0);
}
