// The XML documents of the WMS client (the server list, capabilities documents, map definitions):
// loading without any request for a DTD or an external entity, finding elements by name, and
// saving a changed document whole.
//
// Decisions:
// - Documents are read with namespace processing, and elements are named by their local name, so
//   that "wms:Layer" of a 1.3.0 document is a "Layer"; elements a writer made are named by their tag.
// - Nothing is fetched while reading: QtXml resolves no external entity and reads no external DTD;
//   an internal DTD subset (1.1.1 documents) is read as part of the document.
// - A saved document is re-indented and written under a temporary name, then renamed, so a failed
//   write leaves the old file whole.
#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QStringList>

// Loads File into Doc; false with a reason in Error (the file cannot be read, or it is no XML).
bool LoadXmlFile(const QString& File, QDomDocument& Doc, QString& Error);
// Loads the bytes of a document.
bool LoadXmlText(const QByteArray& Bytes, QDomDocument& Doc, QString& Error);
// Saves Doc re-indented to File, atomically; false with a reason in Error.
bool SaveXmlFile(const QString& File, const QDomDocument& Doc, QString& Error);

// The element's name without its namespace prefix.
QString ElementName(const QDomElement& E);
// The first child element of E named Name (exactly, or without regard to case); null when none.
QDomElement ChildElement(const QDomElement& E, const QString& Name,
                         Qt::CaseSensitivity Cs = Qt::CaseSensitive);
// Every child element of E named Name, in document order.
QList<QDomElement> ChildElements(const QDomElement& E, const QString& Name,
                                 Qt::CaseSensitivity Cs = Qt::CaseSensitive);
// The text of E's child Name; empty when there is none.
QString ChildText(const QDomElement& E, const QString& Name);
// The value of E's attribute QualifiedName ("xlink:href" as written, or by its local name in any
// namespace); empty when absent.
QString AttributeValue(const QDomElement& E, const QString& QualifiedName);
