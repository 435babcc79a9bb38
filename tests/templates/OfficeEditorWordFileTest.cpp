// The template's attached Word file in the real office: "Открыть связанный файл MS Word с
// параметрами" on a template without one copies the program's "default.dot" beside the template and
// opens it in LibreOffice.
#include "TemplateTestSupport.h"

#include "common/OfficeTestServer.h"
#include "core/gui/TFormWait.h"
#include "platform/RecordingMessageService.h"
#include "templates/editor/TFormEditor.h"
#include "templates/model/TTemplate.h"

#include <QAction>
#include <QFile>

using namespace templtest;
using platform::MessageKind;

TEST(OfficeEditorWordFile, OkCopiesTheDefaultWordFileBesideTheTemplateAndOpensIt)
{
    testsupport::OfficeTestScope office;
    ObjsScope objs;
    UnitsScope units;
    platform::RecordingMessageService messages;
    CreateFormWait();
    const QByteArray shipped =
        testsupport::readBytes(testsupport::sourcePath(QStringLiteral("resources/default.dot")));
    ASSERT_FALSE(shipped.isEmpty());
    ASSERT_TRUE(testsupport::writeBytes(objs.App(QStringLiteral("default.dot")), shipped));
    WriteLines(objs.Objs(QStringLiteral("план.pet")), Header(QStringLiteral("План")));
    TTemplate t;
    ASSERT_TRUE(t.LoadFromFile(QStringLiteral("план.pet")));
    t.FFileName = QStringLiteral("план.pet");
    TFormEditor editor(t, nullptr);
    editor.ShowEditor();
    editor.FModified = false;

    messages.Answer(platform::MessageButton::Ok);
    editor.Action(QStringLiteral("ACT_TEMPL_ATTACH_DOT_OPEN"))->trigger();
    const QString dot = objs.Objs(QStringLiteral("план.dot"));
    EXPECT_EQ(messages.TextsOfKind(MessageKind::Question),
              QStringList{QStringLiteral("Привязанный файл не существует. Создать новый сейчас?")});
    EXPECT_TRUE(messages.TextsOfKind(MessageKind::Error).isEmpty());
    EXPECT_EQ(testsupport::readBytes(dot), shipped);
    EXPECT_TRUE(editor.FModified);
    EXPECT_TRUE(testsupport::OfficeHasOpen(dot)) << "opened for editing in the office";
    testsupport::CloseOfficeDocument(dot);

    // A second time it is opened without asking.
    messages.Clear();
    editor.Action(QStringLiteral("ACT_TEMPL_ATTACH_DOT_OPEN"))->trigger();
    EXPECT_TRUE(messages.TextsOfKind(MessageKind::Question).isEmpty());
    EXPECT_TRUE(testsupport::OfficeHasOpen(dot));
    testsupport::CloseOfficeDocument(dot);
}
