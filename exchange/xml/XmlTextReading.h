// Reading the cadastral exchange XML by paths of element names: FindXmlPath steps down one level
// per name, ReadXmlText joins the texts of fields under a path. Failures only set LastMessage (in
// the file's own Ukrainian words), which every read clears first.
#pragma once

#include <QString>
#include <QStringList>

class TXmlElement;

// The element reached from Node by Path, taking the first child element of each name in turn
// (an empty Path stays at Node); nullptr, with LastMessage = the names joined with "\" +
// ": Неможливо считування блоку", when a step finds nothing.
const TXmlElement* FindXmlPath(const TXmlElement& Node, const QStringList& Path);

// Text := the texts of the Fields under Path joined with Sep (before every field but the first,
// even while Text is still empty; with SkipEmpty an empty text adds neither itself nor Sep).
// A field name beginning with "-" is optional: without it a missing or unreadable element reads as
// an empty text. A missing path element or required field gives false and Text empty; any failure
// sets LastMessage to "Неможливо считування блоку (" + BlockName + "): " + the path names joined
// with "\" directly followed by the field names joined with "+".
bool ReadXmlText(const TXmlElement& Node, const QStringList& Path, const QStringList& Fields,
                 const QString& Sep, bool SkipEmpty, const QString& BlockName, QString& Text);

// The text of one element under Path (ReadXmlText of one required field, no separator).
bool ReadXmlField(const TXmlElement& Node, const QStringList& Path, const QString& Field,
                  const QString& BlockName, QString& Text);
