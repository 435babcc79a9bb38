/*
 * Binds a wrapper to the office's desktop and to one of its documents, and carries out the work
 * common to document classes. Connect has to succeed first, because opening and finding go through
 * the desktop handle; saving, exporting and showing then go through the bound document. Finding or
 * loading a document replaces that binding, and closing drops it. Derived classes join in through
 * the virtual Flush and Clear, which are called at the points where their pending changes must be
 * sent or their document is let go.
 */
#include "platform/office/OpenOffice.h"

#include "platform/office/OfficeError.h"
#include "platform/office/UnoSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QUrl>
#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/container/NoSuchElementException.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <cstdio>

using namespace platform::office;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

QString FileNameToURL(const QString& FileName)
{
    QString path = FileName;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Recognises "C:" at the start, so that such a path is not taken as relative and put behind
    // the current folder.
    const bool driveLetter = path.size() >= 2 && path[1] == QLatin1Char(':') && path[0].isLetter();
    if (!driveLetter && !path.startsWith(QLatin1Char('/')))
        path = QDir::current().absoluteFilePath(path);
    const QByteArray encoded = path.toUtf8().toPercentEncoding(QByteArrayLiteral("/:"));
    // A path starting with a slash brings the third slash itself; a drive letter path needs it
    // added.
    return (path.startsWith(QLatin1Char('/')) ? QStringLiteral("file://") : QStringLiteral("file:///")) +
           QString::fromLatin1(encoded);
}

std::uint32_t SwapRedBlue(std::uint32_t Color)
{
    // The mask keeps the top byte and green in place: 0x00112233 becomes 0x00332211. Applying it
    // twice gives the first value back.
    return (Color & 0xFF00FF00u) | ((Color & 0xFFu) << 16) | ((Color >> 16) & 0xFFu);
}

namespace {

// The service by which a document of the class is recognised among the desktop's components.
QString documentService(const QString& ComponentName)
{
    // The names are compared with case, and the same ComponentName also forms the PDF filter name
    // in ExportPdf.
    if (ComponentName == QLatin1String("writer"))
        return QStringLiteral("com.sun.star.text.TextDocument");
    if (ComponentName == QLatin1String("calc"))
        return QStringLiteral("com.sun.star.sheet.SpreadsheetDocument");
    return {};
}

// A file address in one form whatever escaping produced it.
QString decodedUrl(const QString& Url)
{
    // Both sides of a comparison must go through this: "a%20b.odt" from one and "a b.odt" from the
    // other then match.
    return QUrl::fromPercentEncoding(Url.toUtf8());
}

// How long a connected office's desktop is waited for.
constexpr qint64 DesktopWaitMs = 5000;

} // namespace

TOpenOffice::TOpenOffice(const QString& FactoryURL, const QString& ComponentName)
    : FactoryURL_(FactoryURL), ComponentName_(ComponentName)
{
}

TOpenOffice::~TOpenOffice() = default;

void TOpenOffice::Connect(bool Active)
{
    if (!Active) {
        // The virtual Clear runs first, so a derived class lets go of its document while desktop
        // and context are still held.
        Clear();
        Desktop_.Clear();
        Document_.Context.Clear();
        return;
    }
    // Dropping the old desktop first makes IsConnected false on each failing path below, as it
    // looks at this handle alone.
    Desktop_.Clear();
    css::uno::Reference<css::uno::XComponentContext> context;
    try {
        context = ConnectOffice(CurrentOfficeSettings());
    } catch (...) {
        return;
    }
    if (!context.is())
        return;
    // An office that has just started accepts the connection a moment before its desktop can be
    // had: the desktop is asked for again for a few seconds before the connection is given up.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        try {
            const auto desktop = css::frame::Desktop::create(context);
            Desktop_ = MakeHandle(desktop);
            Document_.Context = MakeHandle(context);
            return;
        } catch (...) {
            Desktop_.Clear();
        }
        // The limit is checked after an attempt, so at least one is made and a slow one can run
        // past the limit.
        if (waited.elapsed() >= DesktopWaitMs)
            return;
        QThread::msleep(100);
    }
}

bool TOpenOffice::IsConnected() const
{
    return Desktop_.IsBound();
}

void TOpenOffice::OpenDocument(const QString& FileName, unsigned char Flags)
{
    // Flags have no effect on a document that is already open; it is bound as it stands. An empty
    // name skips the search and loads the factory address.
    if (!FileName.isEmpty() && FindDocument(FileName))
        return;
    const QString url = FileName.isEmpty() ? FactoryURL_ : FileNameToURL(FileName);
    const auto loader = QueryThrow<css::frame::XComponentLoader>(Desktop_);
    // The flags are independent bits: 0x05 sets Hidden and ReadOnly and leaves AsTemplate false.
    const auto args = PropertyValues(
        {MakePropertyValue(QStringLiteral("Hidden"), css::uno::Any(bool(Flags & ofHidden))),
         MakePropertyValue(QStringLiteral("AsTemplate"), css::uno::Any(bool(Flags & ofAsTemplate))),
         MakePropertyValue(QStringLiteral("ReadOnly"), css::uno::Any(bool(Flags & ofReadOnly))),
         MakePropertyValue(QStringLiteral("MacroExecutionMode"),
                           css::uno::Any(css::document::MacroExecMode::NEVER_EXECUTE))});
    const auto component = loader->loadComponentFromURL(ToOUString(url), "_blank", 0, args);
    if (!component.is())
        throw EOfficeError(QStringLiteral("Document not loaded: ") + url);
    // Bound only after a successful load, so a failure leaves the earlier binding as it was.
    Document_.Document = MakeHandle(component);
}

bool TOpenOffice::FindDocument(const QString& FileName)
{
    const auto desktop = QueryThrow<css::frame::XDesktop2>(Desktop_);
    const OUString service = ToOUString(documentService(ComponentName_));
    // Built the same way as the address for loading, so relative names and backslashes also match
    // a document opened through this class.
    const QString wanted = decodedUrl(FileNameToURL(FileName));
    const auto components = desktop->getComponents()->createEnumeration();
    while (components->hasMoreElements()) {
        // Documents closed meanwhile (by the user or another program) are passed over.
        try {
            const Reference<css::lang::XServiceInfo> info(components->nextElement(), UNO_QUERY);
            if (!info.is() || !info->supportsService(service))
                continue;
            // Components that are no documents of this class were passed over above; without a
            // match the earlier binding stays.
            const Reference<css::frame::XModel> model(info, UNO_QUERY);
            if (model.is() && decodedUrl(FromOUString(model->getURL())) == wanted) {
                Document_.Document = MakeHandle(model);
                return true;
            }
        } catch (const css::lang::DisposedException&) {
        } catch (const css::container::NoSuchElementException&) {
            break;
        }
    }
    return false;
}

bool TOpenOffice::FindUntitledDocument()
{
    return FindUntitledDocument({});
}

bool TOpenOffice::FindUntitledDocument(const std::function<bool()>& Accept)
{
    const auto desktop = QueryThrow<css::frame::XDesktop2>(Desktop_);
    const OUString service = ToOUString(documentService(ComponentName_));
    const auto components = desktop->getComponents()->createEnumeration();
    while (components->hasMoreElements()) {
        try {
            const Reference<css::lang::XServiceInfo> info(components->nextElement(), UNO_QUERY);
            if (!info.is() || !info->supportsService(service))
                continue;
            const Reference<css::frame::XModel> model(info, UNO_QUERY);
            if (model.is() && model->getURL().isEmpty()) {
                // Bound before Accept is asked, because Accept examines the candidate through this
                // wrapper. An empty Accept takes the first candidate.
                Document_.Document = MakeHandle(model);
                if (!Accept || Accept())
                    return true;
                // A refused candidate is unbound before the search goes on.
                Document_.Document.Clear();
            }
        } catch (const css::lang::DisposedException&) {
        } catch (const css::container::NoSuchElementException&) {
            break;
        }
    }
    return false;
}

void TOpenOffice::SetVisible(bool Visible)
{
    if (IsHeadless(CurrentOfficeSettings()))
        return;
    // Pending changes go out first, so the window does not appear with outdated content.
    Flush();
    const auto model = QueryThrow<css::frame::XModel>(Document_.Document);
    model->getCurrentController()->getFrame()->getContainerWindow()->setVisible(Visible);
}

void TOpenOffice::CloseDocument()
{
    Flush();
    // If close throws, for instance because it is vetoed, the lines below are not reached and the
    // document stays bound.
    if (const auto closeable = Query<css::util::XCloseable>(Document_.Document); closeable.is())
        closeable->close(true);
    else if (const auto component = Query<css::lang::XComponent>(Document_.Document); component.is())
        component->dispose();
    Clear();
    if (const auto desktop = Query<css::frame::XDesktop2>(Desktop_); desktop.is()) {
        const Reference<css::container::XIndexAccess> frames(desktop->getFrames(), UNO_QUERY);
        // Frames that remain belong to other open windows, so the office is ended only at zero.
        // Both handles are then dropped, and Connect(true) is needed before further use.
        if (frames.is() && frames->getCount() == 0) {
            desktop->terminate();
            Desktop_.Clear();
            Document_.Context.Clear();
        }
    }
}

void TOpenOffice::ExportPdf(const QString& FileName)
{
    QString target = FileName;
    // The suffix test ignores case: "a.Pdf" stays as it is, while "report.v2" becomes
    // "report.v2.pdf".
    if (QFileInfo(target).suffix().toUpper() != QLatin1String("PDF"))
        target += QStringLiteral(".pdf");
    // The office writes beside the target and the finished file replaces it in one step.
    Flush();
    const QFileInfo info(target);
    const QString temp =
        info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".part");
    const auto storable = QueryThrow<css::frame::XStorable>(Document_.Document);
    // The filter follows the class: "writer" gives "writer_pdf_Export".
    const auto args =
        PropertyValues({MakePropertyValue(QStringLiteral("FilterName"),
                                          css::uno::Any(ToOUString(ComponentName_ + "_pdf_Export"))),
                        MakePropertyValue(QStringLiteral("Overwrite"), css::uno::Any(true))});
    try {
        // storeToURL writes a copy and leaves the document's own address alone, so the hidden name
        // never becomes the document's file.
        storable->storeToURL(ToOUString(FileNameToURL(temp)), args);
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
    if (std::rename(QFile::encodeName(temp).constData(),
                    QFile::encodeName(info.absoluteFilePath()).constData()) != 0) {
        QFile::remove(temp);
        throw EOfficeError(QStringLiteral("File not written: ") + target);
    }
}

void TOpenOffice::Clear()
{
    Document_.Document.Clear();
}

void TOpenOffice::SaveWithFormats(const QString& FileName, const QString& Format,
                                  std::initializer_list<SaveFormat> Formats)
{
    // A name without a suffix gives just ".", which equals no extension of the form ".odt".
    const QString extension = QLatin1Char('.') + QFileInfo(FileName).suffix().toUpper();
    // Formats must hold at least one entry, as chosen is dereferenced below.
    const SaveFormat* chosen = Formats.begin();
    // The last match wins. With later entries doc and rtf, Format "doc" and file "a.rtf" choose
    // doc first and then rtf by extension.
    for (const SaveFormat& f : Formats)
        if (&f != Formats.begin() && (Format == f.Name || extension == f.Extension.toUpper()))
            chosen = &f;
    Flush();
    QString target = FileName;
    // With ".odt" chosen, "notes" becomes "notes.odt" and "notes.txt" becomes "notes.txt.odt".
    if (extension != chosen->Extension.toUpper())
        target += chosen->Extension;
    const auto storable = QueryThrow<css::frame::XStorable>(Document_.Document);
    const auto args = PropertyValues(
        {MakePropertyValue(QStringLiteral("FilterName"), css::uno::Any(ToOUString(chosen->Filter))),
         MakePropertyValue(QStringLiteral("Overwrite"), css::uno::Any(true))});
    // Unlike storeToURL, this makes the target the document's own address, by which FindDocument
    // then recognises it.
    storable->storeAsURL(ToOUString(FileNameToURL(target)), args);
}
