// The parameter dialog's rich-text field against the test office: "_tmp.rtf" in the objects folder is
// made byte for byte when missing and opened as a document job that leaves it open for the user; a
// file the user already wrote is opened as it is; the field's text never changes.
#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "core/gui/TFormDialog.h"
#include "core/gui/TFormWait.h"
#include "platform/RecordingMessageService.h"
#include "platform/office/OOWriter.h"

#include "common/OfficeTestServer.h"
#include "common/TestSupport.h"
#include "common/WidgetInput.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <gtest/gtest.h>

using platform::MessageKind;
using platform::RecordingMessageService;

namespace {

class OfficeFormDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SilentMode = false;
        GlobalVar.Settings.ObjsDir = Dir.file(QStringLiteral("Objs"));
        QDir().mkpath(GlobalVar.Settings.ObjsDir);
    }
    void TearDown() override
    {
        testsupport::CloseOfficeDocument(TFormDialog::RichTextFile());
        GlobalVar = Saved;
    }

    testsupport::OfficeTestScope Office;
    testsupport::ScratchDir Dir;
    RecordingMessageService Rec;
    TGlobalVar Saved = GlobalVar;
};

} // namespace

TEST_F(OfficeFormDialogTest, TheRichTextFieldMakesItsFileOnceAndOpensItAsADocument)
{
    TFormDialog form;
    form.AddField(5, QStringLiteral("Текст:"), QStringLiteral("B0"), QStringLiteral("значение"), false, true,
                  0);
    auto* edit = qobject_cast<QLineEdit*>(form.FieldControl(QStringLiteral("B0")));
    ASSERT_NE(edit, nullptr);
    const QString file = Dir.file(QStringLiteral("Objs/_tmp.rtf"));
    ASSERT_EQ(TFormDialog::RichTextFile(), file);
    ASSERT_FALSE(QFileInfo::exists(file));

    testsupport::KeyClick(edit, Qt::Key_Space);
    EXPECT_EQ(
        testsupport::readBytes(file),
        QByteArray(
            "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl{\\f0\\fnil\\fcharset204{\\*\\fname "
            "Times New Roman;}Times New Roman;}{\\f1\\fnil Times New Roman;}}}\r\n"));
    EXPECT_TRUE(testsupport::OfficeHasOpen(file)) << "the document stays open for the user";
    EXPECT_FALSE(FormWait->isVisible()) << "the dialog waits until the job's window has closed";
    EXPECT_TRUE(Rec.OfKind(MessageKind::Error).isEmpty());
    EXPECT_EQ(edit->text(), QStringLiteral("[...]"));
    testsupport::CloseOfficeDocument(file);
    ASSERT_FALSE(testsupport::OfficeHasOpen(file));

    // A file the user wrote is never replaced; the button opens it the same way.
    const QByteArray mine("{\\rtf1\\ansi\\deff0 Sobstvennyj tekst\\par}\r\n");
    ASSERT_TRUE(testsupport::writeBytes(file, mine));
    form.Fields[0].Button->click();
    EXPECT_EQ(testsupport::readBytes(file), mine);
    EXPECT_TRUE(testsupport::OfficeHasOpen(file));
    EXPECT_EQ(edit->text(), QStringLiteral("[...]"));
}
