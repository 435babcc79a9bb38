// What the office tests of platform/ share: the UNO objects behind the wrappers, read directly
// (so the tests see the office's state, not the wrappers' view of it), and the tools that read
// the files the office wrote.
#pragma once

#include "common/TestSupport.h"
#include "common/ZipEntry.h"
#include "platform/office/OpenOffice.h"
#include "platform/office/UnoSupport.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <gtest/gtest.h>

namespace officetest {

using namespace platform::office;

inline const QByteArray OleSignature = QByteArray::fromHex("D0CF11E0A1B11AE1");

inline QByteArray Head(const QString& Path, int Bytes)
{
    QFile f(Path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(Bytes);
}

// The "mimetype" entry of an ODF package; empty when the file is none.
inline QString OdfMimeType(const QString& Path)
{
    const auto mime = testsupport::ZipEntry(Path, "mimetype");
    return mime ? QString::fromUtf8(*mime) : QString();
}

// content.xml of an ODF package as text.
inline QString OdfContent(const QString& Path)
{
    const auto content = testsupport::ZipEntry(Path, "content.xml");
    return content ? QString::fromUtf8(*content) : QString();
}

// Output of a poppler tool (pdftotext, pdfinfo) for a PDF file.
inline QString Poppler(const QString& Tool, const QStringList& Args)
{
    QProcess p;
    p.start(Tool, Args);
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline QString PdfText(const QString& Pdf)
{
    return Poppler("pdftotext", {"-enc", "UTF-8", Pdf, "-"});
}

// The body text of the document a wrapper is bound to.
inline QString BodyText(const TOpenOffice& Office)
{
    const auto doc = QueryThrow<css::text::XTextDocument>(Office.DocumentRef().Document);
    return FromOUString(doc->getText()->getString());
}

inline css::uno::Any RawProperty(const UnoHandle& Object, const char* Name)
{
    return QueryThrow<css::beans::XPropertySet>(Object)->getPropertyValue(OUString::createFromAscii(Name));
}

template <class T> T RawValue(const UnoHandle& Object, const char* Name)
{
    T value{};
    RawProperty(Object, Name) >>= value;
    return value;
}

// Runs Body and turns any exception into a test failure that names it (gtest cannot name UNO
// exceptions itself).
template <class F> void Checked(F Body)
{
    try {
        Body();
    } catch (...) {
        ADD_FAILURE() << "exception: " << CurrentExceptionText().toStdString();
    }
}

} // namespace officetest
