/*
 * Parses XML bytes into a tree of elements that own their children, and answers lookups by name
 * among direct children. Loading picks the text decoding from the XML declaration, then one pass
 * over the stream reader builds the tree with a stack of the elements still open. The finished
 * tree is put in Root_ only when the whole document was accepted, so a failed load leaves no
 * document element. Pointers handed out by the lookups belong to the tree and end with it or with
 * the next load.
 */
#include "exchange/xml/XmlElementTree.h"

#include "engine/support/Cp1251.h"
#include "exchange/import/ShortFileValue.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <array>

namespace {

const QString EntityDeclarationsRefused = QStringLiteral("Объявления сущностей в DTD не допускаются.");

// A guard behind the refusal of entity declarations: no expansion grows large.
constexpr int EntityExpansionLimit = 1024;

// The element names of one document: a name met again is shared with the elements before it
// instead of being copied anew (a document holds a few dozen names, thousands of times over).
class NameCache {
public:
    QString Of(QStringView Name)
    {
        // Each hash has one slot, and a different name with the same slot simply replaces it.
        // Elements that already took the old name keep it, as QString shares its data by reference
        // count; a collision costs a new copy, never a wrong name.
        QString& slot = Slots_[qHash(Name) % Slots_.size()];
        if (slot != Name)
            slot = Name.toString();
        return slot;
    }

private:
    std::array<QString, 256> Slots_;
};

} // namespace

const TXmlElement* TXmlElement::First(const QString& Name) const
{
    for (const auto& c : Children_)
        if (c->Name_ == Name)
            return c.get();
    return nullptr;
}

QList<const TXmlElement*> TXmlElement::All(const QString& Name) const
{
    QList<const TXmlElement*> found;
    for (const auto& c : Children_)
        if (c->Name_ == Name)
            found << c.get();
    return found;
}

QList<const TXmlElement*> TXmlElement::Children() const
{
    QList<const TXmlElement*> all;
    all.reserve(qsizetype(Children_.size()));
    for (const auto& c : Children_)
        all << c.get();
    return all;
}

bool TXmlElement::ReadText(QString& Text) const
{
    // An empty element gives true with an empty Text, so the result, not the text, tells it from
    // an element with children.
    Text.clear();
    if (HasChildren())
        return false;
    Text = Text_.trimmed();
    return true;
}

TXmlDocument::TXmlDocument() = default;

TXmlDocument::~TXmlDocument()
{
    // Deep trees go down level by level, not by recursion of the destructors.
    std::vector<std::unique_ptr<TXmlElement>> pending;
    if (Root_)
        pending.push_back(std::move(Root_));
    while (!pending.empty()) {
        std::unique_ptr<TXmlElement> e = std::move(pending.back());
        pending.pop_back();
        // The children are moved out before e is freed at the end of the pass, so its destructor
        // finds only null pointers and goes no deeper.
        for (auto& c : e->Children_)
            pending.push_back(std::move(c));
    }
}

QByteArray DeclaredXmlEncoding(const QByteArray& Bytes)
{
    // For <?xml version="1.0" encoding="windows-1251"?> this captures windows-1251. [^>] keeps the
    // search inside the declaration, so an encoding attribute of a later element is not taken. A
    // byte order mark in front prevents the match; the result is then empty and the stream reader
    // detects the encoding itself.
    static const QRegularExpression declaration(
        QStringLiteral("^\\s*<\\?xml[^>]*?encoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
    // The declaration stands at the very start and is ASCII in every encoding this reader takes.
    const QString head = QString::fromLatin1(Bytes.left(256));
    const QRegularExpressionMatch m = declaration.match(head);
    return m.hasMatch() ? m.captured(1).toLatin1() : QByteArray();
}

bool TXmlDocument::LoadFromFile(const QString& Path)
{
    Root_.reset();
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly)) {
        Error_ = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    // readAll has no failure result of its own: after a read error it just returns what it got, so
    // the error state has to be asked for.
    if (file.error() != QFileDevice::NoError) {
        Error_ = file.errorString();
        return false;
    }
    return LoadFromBytes(bytes);
}

bool TXmlDocument::LoadFromBytes(const QByteArray& Bytes)
{
    // The previous tree moves into a temporary document, whose destructor takes it apart without
    // recursion; Root_ stays null unless parse succeeds.
    TXmlDocument old;
    old.Root_ = std::move(Root_);
    Error_.clear();
    const QByteArray encoding = DeclaredXmlEncoding(Bytes);
    // The decoder is built only to learn whether Qt knows the declared name.
    if (!encoding.isEmpty() && !QStringDecoder(encoding.constData()).isValid()) {
        // Given as text, the reader leaves the declaration's encoding alone.
        QXmlStreamReader reader(engine::Cp1251Decode(Bytes));
        return parse(reader);
    }
    QXmlStreamReader reader(Bytes);
    return parse(reader);
}

bool TXmlDocument::parse(QXmlStreamReader& Reader)
{
    // With namespaces off, a prefix is just part of the name and needs no declaration.
    Reader.setNamespaceProcessing(false);
    Reader.setEntityExpansionLimit(EntityExpansionLimit);
    std::unique_ptr<TXmlElement> root;
    // The path from the root to the current element. The pointers do not own: each element belongs
    // to its parent's Children_, or to root, and stays in place when that vector grows.
    std::vector<TXmlElement*> open;
    NameCache names;
    while (!Reader.atEnd()) {
        switch (Reader.readNext()) {
        case QXmlStreamReader::DTD:
            // raiseError makes atEnd true, so the loop ends after this token; the same holds for
            // the errors raised below.
            if (!Reader.entityDeclarations().isEmpty())
                Reader.raiseError(EntityDeclarationsRefused);
            break;
        case QXmlStreamReader::EntityReference:
            Reader.raiseError(
                QStringLiteral("Ссылка на сущность \"%1\" не разрешена.").arg(ShortFileValue(Reader.name())));
            break;
        case QXmlStreamReader::StartElement: {
            // Checked before the element is made: with 256 elements open, the next start tag is
            // refused, so level 256 is the deepest accepted.
            if (int(open.size()) >= MaxXmlDepth) {
                Reader.raiseError(
                    QStringLiteral("Вложенность элементов глубже %1 уровней.").arg(MaxXmlDepth));
                break;
            }
            auto element = std::make_unique<TXmlElement>();
            element->Name_ = names.Of(Reader.qualifiedName());
            TXmlElement* raw = element.get();
            if (open.empty())
                root = std::move(element);
            else
                open.back()->Children_.push_back(std::move(element));
            open.push_back(raw);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.empty())
                open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // The blanks between child elements are no one's text.
            if (!open.empty() && !(open.back()->HasChildren() && Reader.isWhitespace()))
                open.back()->Text_ += Reader.text();
            break;
        default:
            break;
        }
    }
    if (Reader.hasError()) {
        Error_ = Reader.errorString();
        // The half-built tree is handed to a document so that it too is freed without recursion.
        TXmlDocument discard;
        discard.Root_ = std::move(root);
        return false;
    }
    if (!root) {
        Error_ = QStringLiteral("В документе нет ни одного элемента.");
        return false;
    }
    Root_ = std::move(root);
    return true;
}
