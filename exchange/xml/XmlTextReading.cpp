/*
 * Walks the element tree one child name at a time and gathers field texts from the element
 * reached. Both public routes share followPath, which reports nothing itself, so each caller words
 * its own LastMessage. ReadXmlField is ReadXmlText with a single required field. A true result
 * does not mean that LastMessage is empty.
 */
#include "exchange/xml/XmlTextReading.h"

#include "core/base/Messages.h"
#include "exchange/xml/XmlElementTree.h"

namespace {

const TXmlElement* followPath(const TXmlElement& Node, const QStringList& Path)
{
    const TXmlElement* at = &Node;
    for (const QString& name : Path) {
        at = at->First(name);
        if (!at)
            return nullptr;
    }
    return at;
}

} // namespace

const TXmlElement* FindXmlPath(const TXmlElement& Node, const QStringList& Path)
{
    const TXmlElement* found = followPath(Node, Path);
    if (!found)
        LastMessage = Path.join(QLatin1Char('\\')) + QStringLiteral(": Неможливо считування блоку");
    return found;
}

bool ReadXmlText(const TXmlElement& Node, const QStringList& Path, const QStringList& Fields,
                 const QString& Sep, bool SkipEmpty, const QString& BlockName, QString& Text)
{
    LastMessage.clear();
    Text.clear();
    // The dash of an optional field stays in the message: Path {A, B} with Fields {C, -D} ends in
    // A\BC+-D.
    const auto failed = [&] {
        LastMessage = QStringLiteral("Неможливо считування блоку (") + BlockName + QStringLiteral("): ") +
                      Path.join(QLatin1Char('\\')) + Fields.join(QLatin1Char('+'));
    };
    const TXmlElement* at = followPath(Node, Path);
    if (!at) {
        failed();
        return false;
    }
    bool first = true;
    for (const QString& field : Fields) {
        const bool optional = field.startsWith(QLatin1Char('-'));
        const QString name = optional ? field.mid(1) : field;
        QString value;
        const TXmlElement* element = at->First(name);
        // A missing optional element passes silently; one that is present but unreadable sets
        // LastMessage, yet reading goes on and can still return true.
        if ((!element && !optional) || (element && !element->ReadText(value))) {
            failed();
            if (!optional) {
                Text.clear();
                return false;
            }
            value.clear();
        }
        if (!(SkipEmpty && value.isEmpty())) {
            if (!first)
                Text += Sep;
            Text += value;
        }
        // Cleared even when the field was skipped: with SkipEmpty, Sep "," and the texts "" and
        // "5", Text becomes ",5".
        first = false;
    }
    return true;
}

bool ReadXmlField(const TXmlElement& Node, const QStringList& Path, const QString& Field,
                  const QString& BlockName, QString& Text)
{
    return ReadXmlText(Node, Path, {Field}, QString(), false, BlockName, Text);
}
