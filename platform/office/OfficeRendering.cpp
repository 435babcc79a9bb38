/*
 * Has the office turn one file into another format through UNO. Both entry points follow the same
 * path: check the source, obtain a component context, read the source, store it under a hidden
 * name next to the target, then rename it. A failure along that path is thrown and caught inside
 * the entry point, which turns it into text and false. Only the document route also has a loaded
 * document to close, on success and failure alike.
 */
#include "platform/office/OfficeRendering.h"

#include "platform/office/OfficeError.h"
#include "platform/office/OpenOffice.h"
#include "platform/office/UnoSupport.h"

#include <QFile>
#include <QFileInfo>
#include <com/sun/star/awt/Size.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/graphic/GraphicProvider.hpp>
#include <com/sun/star/graphic/XGraphic.hpp>
#include <com/sun/star/graphic/XGraphicProvider.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <cstdio>

namespace platform::office {

namespace {

using css::uno::Any;
using css::uno::Reference;

// Turns a missing context into an EOfficeError, so callers can use the result without checking it.
Reference<css::uno::XComponentContext> officeContext()
{
    QString error;
    const auto context = ConnectOffice(CurrentOfficeSettings(), &error);
    if (!context.is())
        throw EOfficeError(error.isEmpty() ? QStringLiteral("Office not reached.") : error);
    return context;
}

// The file beside Target that the office writes first.
QString partFile(const QString& Target)
{
    // For /out/pic.png this gives /out/.pic.png.part. Being in the target's own folder lets
    // std::rename replace the target without moving data between file systems.
    const QFileInfo info(Target);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".part");
}

void moveIntoPlace(const QString& Part, const QString& Target)
{
    // A store call that returned normally must still have left a file. The message names the
    // target, since the caller never sees the part name.
    if (!QFileInfo(Part).isFile())
        throw EOfficeError(QStringLiteral("File not written: ") + Target);
    if (std::rename(QFile::encodeName(Part).constData(), QFile::encodeName(Target).constData()) != 0) {
        QFile::remove(Part);
        throw EOfficeError(QStringLiteral("File not written: ") + Target);
    }
}

} // namespace

bool ConvertGraphicFile(const QString& Source, const QString& Target, const QString& MimeType, QString& Error)
{
    const QString part = partFile(Target);
    try {
        if (!QFileInfo(Source).isFile())
            throw EOfficeError(QStringLiteral("File not found: ") + Source);
        const auto provider = css::graphic::GraphicProvider::create(officeContext());
        const auto source = PropertyValues(
            {MakePropertyValue(QStringLiteral("URL"), Any(ToOUString(FileNameToURL(Source))))});
        // Bytes the filter does not recognise still give a graphic, an empty one without a size.
        Reference<css::graphic::XGraphic> graphic = provider->queryGraphic(source);
        // These start at zero and stay so when the graphic is null or has no property set, so the
        // test below rejects both cases.
        sal_Int8 type = 0;
        css::awt::Size pixels, size;
        if (const Reference<css::beans::XPropertySet> properties(graphic, css::uno::UNO_QUERY);
            properties.is()) {
            properties->getPropertyValue("GraphicType") >>= type;
            properties->getPropertyValue("SizePixel") >>= pixels;
            properties->getPropertyValue("Size100thMM") >>= size;
        }
        // One pair with both sides positive is enough. With a non-zero type, pixels 0 x 0 and size
        // 2540 x 1270 pass, while pixels 100 x 0 and size 0 x 0 are refused.
        if (type == 0 || ((pixels.Width <= 0 || pixels.Height <= 0) && (size.Width <= 0 || size.Height <= 0)))
            graphic.clear();
        if (!graphic.is())
            throw EOfficeError(QStringLiteral("File format not supported: ") + Source);
        provider->storeGraphic(
            graphic,
            PropertyValues({MakePropertyValue(QStringLiteral("URL"), Any(ToOUString(FileNameToURL(part)))),
                            MakePropertyValue(QStringLiteral("MimeType"), Any(ToOUString(MimeType)))}));
        moveIntoPlace(part, Target);
        return true;
    } catch (...) {
        // The text has to be read here, while the exception is still being handled. Removing a
        // part that was never written changes nothing.
        Error = CurrentExceptionText();
        QFile::remove(part);
        return false;
    }
}

bool ExportDocumentAsPdf(const QString& Source, const QString& Target, QString& Error)
{
    const QString part = partFile(Target);
    // Declared outside the try so that the closing step still reaches the document when storing
    // throws; it stays null when nothing was loaded.
    Reference<css::lang::XComponent> document;
    bool stored = false;
    try {
        if (!QFileInfo(Source).isFile())
            throw EOfficeError(QStringLiteral("File not found: ") + Source);
        const auto desktop = css::frame::Desktop::create(officeContext());
        const auto args =
            PropertyValues({MakePropertyValue(QStringLiteral("Hidden"), Any(true)),
                            MakePropertyValue(QStringLiteral("ReadOnly"), Any(true)),
                            MakePropertyValue(QStringLiteral("MacroExecutionMode"),
                                              Any(css::document::MacroExecMode::NEVER_EXECUTE))});
        document = desktop->loadComponentFromURL(ToOUString(FileNameToURL(Source)), "_blank", 0, args);
        if (!document.is())
            throw EOfficeError(QStringLiteral("Document not loaded: ") + Source);
        const Reference<css::frame::XStorable> storable(document, css::uno::UNO_QUERY_THROW);
        storable->storeToURL(ToOUString(FileNameToURL(part)),
                             PropertyValues({MakePropertyValue(QStringLiteral("FilterName"),
                                                               Any(OUString("writer_pdf_Export"))),
                                             MakePropertyValue(QStringLiteral("Overwrite"), Any(true))}));
        moveIntoPlace(part, Target);
        // Set only after the rename, so true means the PDF stands under its final name.
        stored = true;
    } catch (...) {
        Error = CurrentExceptionText();
        QFile::remove(part);
    }
    // Closing has a try of its own: a failure here changes neither the result nor an Error text
    // already set.
    try {
        // With true, whoever objects to the close takes over the duty to close the document later.
        // Components without XCloseable are disposed instead.
        if (const Reference<css::util::XCloseable> closeable(document, css::uno::UNO_QUERY); closeable.is())
            closeable->close(true);
        else if (document.is())
            document->dispose();
    } catch (...) {
    }
    return stored;
}

} // namespace platform::office
