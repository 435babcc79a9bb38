// The elements of one XML document as a small tree (name, text, child elements in document order),
// read with QXmlStreamReader: the cadastral exchange XML is walked by element name, which the
// stream reader, moving only forward, cannot do.
//
// Decisions:
// - no DTD processing: nothing outside the document is ever read (QXmlStreamReader fetches no
//   external DTD or entity), a document whose DTD declares any entity is refused as soon as the
//   DTD arrives ("Объявления сущностей в DTD не допускаются."), and an entity reference the reader
//   leaves unresolved fails the load; so no entity expansion can blow up memory.
// - elements nested deeper than MaxXmlDepth fail the load, so walking the tree never recurses
//   without bound.
// - the document's encoding declaration is honoured; an encoding the stream reader cannot decode
//   is taken as Windows-1251, the code page of the files made on Windows.
// - the text of an element is its character data (CDATA included, comments and processing
//   instructions left out) with the blanks at both ends removed; an element with child elements
//   has no text (reading it is an error).
// - names are compared exactly, case included, with the element's qualified name as written.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

inline constexpr int MaxXmlDepth = 256;

class TXmlElement {
public:
    const QString& Name() const { return Name_; }
    // The first child element named Name, nullptr when there is none.
    const TXmlElement* First(const QString& Name) const;
    // Every child element named Name, in document order.
    QList<const TXmlElement*> All(const QString& Name) const;
    // Every child element, in document order.
    QList<const TXmlElement*> Children() const;
    bool HasChildren() const { return !Children_.empty(); }
    // The element's text; false (Text empty) for an element that holds child elements.
    bool ReadText(QString& Text) const;

private:
    friend class TXmlDocument;
    QString Name_;
    QString Text_;
    std::vector<std::unique_ptr<TXmlElement>> Children_;
};

class TXmlDocument {
public:
    TXmlDocument();
    ~TXmlDocument();
    TXmlDocument(const TXmlDocument&) = delete;
    TXmlDocument& operator=(const TXmlDocument&) = delete;

    // Reads the file; false with the reason in Error() when it cannot be read or is not a
    // well-formed document that these rules accept. A loaded document replaces the previous one.
    bool LoadFromFile(const QString& Path);
    bool LoadFromBytes(const QByteArray& Bytes);
    // The document element; nullptr before a load or after a failed one.
    const TXmlElement* DocumentElement() const { return Root_.get(); }
    const QString& Error() const { return Error_; }

private:
    bool parse(class QXmlStreamReader& Reader);

    std::unique_ptr<TXmlElement> Root_;
    QString Error_;
};

// The encoding named by the XML declaration at the start of Bytes ("" when there is none).
QByteArray DeclaredXmlEncoding(const QByteArray& Bytes);
