/*
 * Drives one Writer document over UNO. OpenDocument has to run first: it loads the document
 * through the base class and binds the two cursors, which then keep their positions between calls.
 * The frames, fields and printer are bound to the current document each time their getter is
 * called. Locking, page breaks and replacing go straight to the document's model or its window.
 */
#include "platform/office/OOWriter.h"

#include "platform/office/UnoSupport.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/frame/DispatchHelper.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDispatchHelper.hpp>
#include <com/sun/star/frame/XDispatchProvider.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextViewCursor.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/util/XReplaceDescriptor.hpp>
#include <com/sun/star/util/XReplaceable.hpp>

using namespace platform::office;
using css::uno::Any;
using css::uno::Reference;

TOOWriter::TOOWriter() : TOpenOffice(QStringLiteral("private:factory/swriter"), QStringLiteral("writer"))
{
}

TOOWriter::~TOOWriter() = default;

void TOOWriter::OpenDocument(const QString& FileName, unsigned char Flags)
{
    // The base call comes first because DocumentRef() must already refer to the new document when
    // the cursors are made from it.
    TOpenOffice::OpenDocument(FileName, Flags);
    const auto document = QueryThrow<css::text::XTextDocument>(DocumentRef().Document);
    const auto cursor = document->getText()->createTextCursor();
    cursor->gotoStart(false);
    ModelCursor_.Bind(MakeHandle(cursor), DocumentRef());
    // The view cursor belongs to the window's controller, not to the text; a document without a
    // controller makes this query throw.
    const Reference<css::text::XTextViewCursorSupplier> supplier(document->getCurrentController(),
                                                                 css::uno::UNO_QUERY_THROW);
    const auto view = supplier->getViewCursor();
    view->gotoStart(false);
    ViewCursor_.Bind(MakeHandle(view), DocumentRef());
}

void TOOWriter::SaveAs(const QString& FileName, const QString& Format)
{
    // The middle strings are LibreOffice's internal filter names, which are not translated, so "MS
    // Word 97 Vorlage" must stay exactly as it is.
    SaveWithFormats(
        FileName, Format,
        {{QStringLiteral("Writer"), QStringLiteral("writer8"), QStringLiteral(".odt")},
         {QStringLiteral("Word97"), QStringLiteral("MS Word 97"), QStringLiteral(".doc")},
         {QStringLiteral("Word97Template"), QStringLiteral("MS Word 97 Vorlage"), QStringLiteral(".dot")},
         {QStringLiteral("Writer"), QStringLiteral("writer8"), QStringLiteral(".odt")}});
}

void TOOWriter::Clear()
{
    TOpenOffice::Clear();
    // The parts hold their own references to the document or to objects in it, so clearing the
    // base alone would leave them pointing at the old one.
    ModelCursor_.Clear();
    ViewCursor_.Clear();
    TextFrames_.Clear();
    GraphicFrames_.Clear();
    TextFields_.Clear();
    Printer_.Clear();
}

void TOOWriter::Flush()
{
    TextFrames_.Flush();
}

void TOOWriter::LockControllers(bool Lock)
{
    const auto model = QueryThrow<css::frame::XModel>(DocumentRef().Document);
    // The office counts locks: after two calls with true, the views stay locked until the second
    // call with false. The check below makes an unlock without a lock do nothing.
    if (Lock)
        model->lockControllers();
    else if (model->hasControllersLocked())
        model->unlockControllers();
}

void TOOWriter::InsertPageBreak()
{
    const auto context = QueryThrow<css::uno::XComponentContext>(DocumentRef().Context);
    const auto model = QueryThrow<css::frame::XModel>(DocumentRef().Document);
    const Reference<css::frame::XDispatchProvider> frame(model->getCurrentController()->getFrame(),
                                                         css::uno::UNO_QUERY_THROW);
    // The command runs in the document's frame as if chosen from the menu, so it acts where the
    // view cursor stands; moving the model cursor has no effect on it.
    css::frame::DispatchHelper::create(context)->executeDispatch(
        frame, ".uno:InsertPagebreak", "", 0, PropertyValues({css::beans::PropertyValue()}));
}

int TOOWriter::ReplaceAll(const QString& Search, const QString& Replace, unsigned char Options)
{
    const auto replaceable = QueryThrow<css::util::XReplaceable>(DocumentRef().Document);
    const auto descriptor = replaceable->createReplaceDescriptor();
    descriptor->setSearchString(ToOUString(Search));
    descriptor->setReplaceString(ToOUString(Replace));
    // Each option bit becomes its own yes/no property: Options 0x03 turns on whole words and case
    // sensitivity and leaves regular expressions off.
    descriptor->setPropertyValue("SearchWords", Any(bool(Options & roWholeWords)));
    descriptor->setPropertyValue("SearchCaseSensitive", Any(bool(Options & roCaseSensitive)));
    descriptor->setPropertyValue("SearchRegularExpression", Any(bool(Options & roRegularExpression)));
    return replaceable->replaceAll(Reference<css::util::XSearchDescriptor>(descriptor.get()));
}

TOOModelCursor& TOOWriter::GetModelCursor()
{
    // Not rebound here, unlike the collections below: binding happens in OpenDocument, so the
    // caller finds the cursor where it was left.
    return ModelCursor_;
}

TOOViewCursor& TOOWriter::GetViewCursor()
{
    return ViewCursor_;
}

TOOTextFrames& TOOWriter::GetTextFrames()
{
    // Binding on every call makes the collection follow the document opened last. The reference
    // returned is to a member and lives as long as this writer.
    TextFrames_.Bind(DocumentRef());
    return TextFrames_;
}

TOOGraphicFrames& TOOWriter::GetGraphicFrames()
{
    GraphicFrames_.Bind(DocumentRef());
    return GraphicFrames_;
}

TOOTextFields& TOOWriter::GetTextFields()
{
    TextFields_.Bind(DocumentRef());
    return TextFields_;
}

TOOPrinter& TOOWriter::GetPrinter()
{
    Printer_.Bind(DocumentRef());
    return Printer_;
}
