/*
 * Checks what happens to a document when the wrapper opens it: its macros must stay idle and its
 * title must survive. The macro test builds two documents whose load event runs Basic code that
 * writes a marker file. One is opened through the wrapper, the other directly with macros allowed,
 * and the second marker proves that the macro works and that enough time has passed to judge the
 * first.
 */
#include "OfficeTestUtil.h"
#include "common/OfficeTestServer.h"
#include "platform/office/OOWriter.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <com/sun/star/container/XNameContainer.hpp>
#include <com/sun/star/container/XNameReplace.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/XDocumentProperties.hpp>
#include <com/sun/star/document/XDocumentPropertiesSupplier.hpp>
#include <com/sun/star/document/XEmbeddedScripts.hpp>
#include <com/sun/star/document/XEventsSupplier.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/script/XLibraryContainer.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <gtest/gtest.h>

using namespace officetest;
using testsupport::OfficeTestScope;
using testsupport::ScratchDir;

namespace {

// Stores at File a text document whose loading runs Basic that writes the file Marker.
void SaveDocumentWithOpenMacro(TOOWriter& W, const QString& File, const QString& Marker)
{
    // Marker is placed inside a quoted Basic string, so the path must not contain a double quote.
    const QString macro = QStringLiteral("Sub Main\n"
                                         "  Dim f As Integer\n"
                                         "  f = FreeFile()\n"
                                         "  Open \"%1\" For Output As #f\n"
                                         "  Print #f, \"ran\"\n"
                                         "  Close #f\n"
                                         "End Sub\n")
                              .arg(Marker);
    // W has to be connected already; the document is closed again at the end, so the same wrapper
    // can make the next one.
    W.OpenDocument({});
    W.GetModelCursor().SetText("Документ с макросом");
    const auto scripts = QueryThrow<css::document::XEmbeddedScripts>(W.DocumentRef().Document);
    const auto libraries = scripts->getBasicLibraries();
    // createLibrary throws when the name is taken, so the library is made only if the new document
    // lacks it.
    if (!libraries->hasByName("Standard"))
        libraries->createLibrary("Standard");
    const css::uno::Reference<css::container::XNameContainer> library(libraries->getByName("Standard"),
                                                                      css::uno::UNO_QUERY_THROW);
    // The module name Marker and its Sub Main form the Standard.Marker.Main of the script address
    // below; renaming one without the other leaves the event with nothing to run.
    library->insertByName("Marker", css::uno::Any(ToOUString(macro)));
    const auto events = QueryThrow<css::document::XEventsSupplier>(W.DocumentRef().Document)->getEvents();
    const auto binding = PropertyValues(
        {MakePropertyValue("EventType", css::uno::Any(OUString("Script"))),
         MakePropertyValue(
             "Script", css::uno::Any(OUString(
                           "vnd.sun.star.script:Standard.Marker.Main?language=Basic&location=document")))});
    // Bound before SaveAs, so that the stored file carries the binding along with the macro.
    events->replaceByName("OnLoad", css::uno::Any(binding));
    W.SaveAs(File, "Writer");
    W.CloseDocument();
}

bool WaitForFile(const QString& File, int Ms)
{
    // The file is looked for before the deadline is tested, so one that already exists counts even
    // with a wait of 0.
    QDeadlineTimer deadline(Ms);
    while (!QFileInfo::exists(File)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

} // namespace

TEST(OfficeSafety, MacrosOfOpenedDocumentsNeverRun)
{
    OfficeTestScope office;
    ScratchDir dir;
    const QString guarded = dir.file("guarded.odt");
    const QString control = dir.file("control.odt");
    Checked([&] {
        TOOWriter maker;
        maker.Connect(true);
        ASSERT_TRUE(maker.IsConnected());
        // Each document gets its own marker name, so the two runs cannot be mistaken for each
        // other.
        SaveDocumentWithOpenMacro(maker, guarded, guarded + ".ran");
        SaveDocumentWithOpenMacro(maker, control, control + ".ran");

        TOOWriter w;
        w.Connect(true);
        w.OpenDocument(guarded);
        EXPECT_EQ(BodyText(w), "Документ с макросом");

        // The same document loaded with macros allowed runs its macro; the office handles the
        // events in order, so once that marker is there the guarded document's turn has passed.
        const auto loader =
            css::frame::Desktop::create(QueryThrow<css::uno::XComponentContext>(w.DocumentRef().Context));
        // Loaded past the wrapper, because the macro mode has to be chosen here; "_blank" gives it
        // a new frame and leaves the guarded document open.
        const auto allowed = loader->loadComponentFromURL(
            ToOUString(FileNameToURL(control)), "_blank", 0,
            PropertyValues({MakePropertyValue(
                "MacroExecutionMode", css::uno::Any(css::document::MacroExecMode::ALWAYS_EXECUTE_NO_WARN))}));
        ASSERT_TRUE(allowed.is());
        EXPECT_TRUE(WaitForFile(control + ".ran", 20000)) << "the macro of the test document works";
        // Meaningful only after the wait above: checked earlier, a missing marker could just mean
        // that the event had not been handled yet.
        EXPECT_FALSE(QFileInfo::exists(guarded + ".ran")) << "opened through the wrapper, it never ran";
        // The wrapper does not know this document, so it is closed here. Passing true hands the
        // duty to close over to whoever objects to closing now.
        css::uno::Reference<css::util::XCloseable>(allowed, css::uno::UNO_QUERY_THROW)->close(true);
        w.CloseDocument();
    });
}

TEST(OfficeSafety, AnOpenedDocumentKeepsItsTitle)
{
    OfficeTestScope office;
    ScratchDir dir;
    const QString file = dir.file("titled.odt");
    Checked([&] {
        TOOWriter w;
        w.Connect(true);
        ASSERT_TRUE(w.IsConnected());
        w.OpenDocument({});
        QueryThrow<css::document::XDocumentPropertiesSupplier>(w.DocumentRef().Document)
            ->getDocumentProperties()
            ->setTitle(ToOUString("Отчёт"));
        w.SaveAs(file, "Writer");
        w.CloseDocument();

        w.OpenDocument(file);
        // Fetched again from the reopened document; the properties object used for setTitle
        // belonged to the closed one.
        const auto props = QueryThrow<css::document::XDocumentPropertiesSupplier>(w.DocumentRef().Document)
                               ->getDocumentProperties();
        EXPECT_EQ(FromOUString(props->getTitle()), "Отчёт");
        w.CloseDocument();
    });
}
