/*
 * Reads, searches and saves XML for the WMS client. Both loaders end in LoadXmlText, whose
 * namespace processing supplies the local names that ElementName compares, and the child searches
 * rest on ElementName. Searches look at direct children only and give a null element, an empty
 * list or empty text when nothing matches, so calls can be chained without checks.
 */
#include "webmaps/wms/WmsXml.h"

#include <QDomNamedNodeMap>
#include <QFile>
#include <QSaveFile>

bool LoadXmlText(const QByteArray& Bytes, QDomDocument& Doc, QString& Error)
{
    QString message;
    int line = 0, column = 0;
    Doc = QDomDocument();
    if (!Doc.setContent(Bytes, true, &message, &line, &column)) {
        Error = QStringLiteral("%1 (строка %2, позиция %3)").arg(message).arg(line).arg(column);
        return false;
    }
    return true;
}

bool LoadXmlFile(const QString& File, QDomDocument& Doc, QString& Error)
{
    QFile in(File);
    if (!in.open(QIODevice::ReadOnly)) {
        Error = QStringLiteral("Не удалось открыть файл: ") + File;
        return false;
    }
    return LoadXmlText(in.readAll(), Doc, Error);
}

bool SaveXmlFile(const QString& File, const QDomDocument& Doc, QString& Error)
{
    QSaveFile out(File);
    const QByteArray bytes = Doc.toByteArray(2);
    // The order matters: commit is reached only after every byte was accepted, and without it
    // QSaveFile discards its temporary file.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        Error = QStringLiteral("Не удалось записать файл: ") + File;
        return false;
    }
    return true;
}

QString ElementName(const QDomElement& E)
{
    const QString local = E.localName();
    // Elements made without a namespace have no local name, so the tag is cut after its last
    // colon.
    return local.isEmpty() ? E.tagName().section(QLatin1Char(':'), -1) : local;
}

QDomElement ChildElement(const QDomElement& E, const QString& Name, Qt::CaseSensitivity Cs)
{
    for (QDomElement c = E.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        if (ElementName(c).compare(Name, Cs) == 0)
            return c;
    return {};
}

QList<QDomElement> ChildElements(const QDomElement& E, const QString& Name, Qt::CaseSensitivity Cs)
{
    QList<QDomElement> out;
    for (QDomElement c = E.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        if (ElementName(c).compare(Name, Cs) == 0)
            out << c;
    return out;
}

QString ChildText(const QDomElement& E, const QString& Name)
{
    // A null element's text is empty, so a missing child needs no test.
    return ChildElement(E, Name).text();
}

QString AttributeValue(const QDomElement& E, const QString& QualifiedName)
{
    if (E.hasAttribute(QualifiedName))
        return E.attribute(QualifiedName);
    const QString local = QualifiedName.section(QLatin1Char(':'), -1);
    const QDomNamedNodeMap attributes = E.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr a = attributes.item(i).toAttr();
        const QString name = a.localName().isEmpty() ? a.name().section(QLatin1Char(':'), -1) : a.localName();
        // A prefixed request accepts any prefix or none: "xlink:href" also finds "x:href" and
        // "href". A request without a prefix must match the full name, so "href" does not pick up
        // "xlink:href".
        if (name == local && (local != QualifiedName || a.name() == QualifiedName))
            return a.value();
    }
    return {};
}
