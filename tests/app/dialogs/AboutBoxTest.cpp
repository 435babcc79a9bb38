// The about box: shown by "О программе" of the real main window with the program line, closed by
// Esc or "Закрыть", and its contact line with the menu that copies each value.
#include "app/AppTestSupport.h"
#include "app/dialogs/TFormAbout.h"
#include "common/WidgetInput.h"
#include "core/base/Messages.h"
#include "engine/view/EngineDialog.h"

#include <QAction>
#include <QClipboard>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>

namespace {

// Runs the about box without a modal loop: the installed runner receives the prepared dialog,
// plays the user on it and returns the result its caller gets. The first test comes in through the
// main window's action, the others through ShowAboutBox. Contacts are read from settings.dat, so
// WriteContacts has to run before the dialog is made. What the runner sees goes into locals of the
// test, which are checked after the call.
struct DialogRunnerScope {
    explicit DialogRunnerScope(engine::DialogRunner Runner) { engine::SetDialogRunner(std::move(Runner)); }
    // An empty runner is set, not the previous one, so these scopes must not be nested.
    ~DialogRunnerScope() { engine::SetDialogRunner({}); }
};

struct ClipboardScope {
    // The text is read when the scope is made, before a test copies anything. Only text is kept;
    // other clipboard content is not restored.
    QString Saved = QGuiApplication::clipboard()->text();
    ~ClipboardScope() { QGuiApplication::clipboard()->setText(Saved); }
};

class AboutBox : public AppTest {
protected:
    void WriteContacts(const QByteArray& Section)
    {
        testsupport::writeBytes(GlobalVar.Settings.AppDir + QStringLiteral("/settings.dat"), Section);
    }
    ClipboardScope Clipboard;
};

} // namespace

TEST_F(AboutBox, AboutActionShowsTheProgramLineAndEscClosesWithOk)
{
    TFormMain form;
    form.show();
    int shown = 0;
    QString line;
    // The flags and the result start at values the checks below reject, so a runner that never ran
    // cannot pass.
    bool frameless = false, onTop = false, raised = false, contactsVisible = true;
    int result = -1;
    // The lambda holds the locals by reference. They are declared before the scope, so the runner
    // is removed while they still exist.
    DialogRunnerScope runner([&](QDialog& Dialog) {
        auto* about = qobject_cast<TFormAbout*>(&Dialog);
        if (!about)
            return int(QDialog::Rejected);
        ++shown;
        line = about->LabelProgInfo->text();
        frameless = about->windowFlags().testFlag(Qt::FramelessWindowHint);
        onTop = about->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        raised =
            qobject_cast<QGraphicsDropShadowEffect*>(about->LabelProgInfo->graphicsEffect()) != nullptr &&
            about->LabelProgInfo->font().bold();
        // The dialog is not shown yet, so isVisible() would be false in any case; isVisibleTo
        // tells whether the label would appear with it.
        contactsVisible = about->LabelContacts->isVisibleTo(about);
        about->show();
        // Esc ends the box with OK, not with the usual cancel of a dialog, so the result is read
        // after the key.
        testsupport::KeyClick(about, Qt::Key_Escape);
        result = about->result();
        return result;
    });
    QAction* action = form.Action(QStringLiteral("ACT_ABOUT"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral("О программе"));
    action->trigger();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(line, QStringLiteral("Veldmark ® v1.15.220300"));
    EXPECT_TRUE(frameless);
    EXPECT_TRUE(onTop);
    EXPECT_TRUE(raised);
    EXPECT_FALSE(contactsVisible) << "no contact data in settings.dat";
    EXPECT_EQ(result, int(mrOk));
}

TEST_F(AboutBox, CloseLabelReturnsTrueAndTheContactMenuCopiesEachValue)
{
    WriteContacts("[ABOUT]\r\nEmail=survey@veldmark.example\r\nPhone1=+380 44 000 11 22\r\nPhone2=+380 67 "
                  "000 33 44\r\n");
    QString line;
    QStringList copied;
    bool contactsVisible = false;
    QStringList items;
    DialogRunnerScope runner([&](QDialog& Dialog) {
        auto* about = qobject_cast<TFormAbout*>(&Dialog);
        line = about->LabelProgInfo->text();
        about->show();
        contactsVisible = about->LabelContacts->isVisible();
        for (QAction* item : about->PopupMenu1->actions())
            if (item->isVisible()) {
                items << item->objectName();
                // The clipboard is read straight after each trigger, before the next item
                // overwrites it, so copied runs parallel to items.
                item->trigger();
                copied << QGuiApplication::clipboard()->text();
            }
        // A click on the program line does nothing; "Закрыть" closes with OK.
        testsupport::Click(about->LabelProgInfo, QPoint(3, 3));
        EXPECT_TRUE(about->isVisible());
        testsupport::Click(about->LabelClose, QPoint(3, 3));
        EXPECT_FALSE(about->isVisible());
        return about->result();
    });
    EXPECT_TRUE(ShowAboutBox(QStringLiteral("Проба v1"), nullptr));
    EXPECT_EQ(line, QStringLiteral("Проба v1"));
    EXPECT_TRUE(contactsVisible);
    EXPECT_EQ(items, (QStringList{"MenuCopyEmail", "MenuCopyPhone1", "MenuCopyPhone2"}));
    EXPECT_EQ(copied, (QStringList{"survey@veldmark.example", "+380 44 000 11 22", "+380 67 000 33 44"}));
}

TEST_F(AboutBox, OnlyTheContactsGivenAreOfferedAndCancelReturnsFalse)
{
    WriteContacts("[ABOUT]\r\nPhone2=123\r\n");
    QStringList items;
    QString contacts;
    DialogRunnerScope runner([&](QDialog& Dialog) {
        auto* about = qobject_cast<TFormAbout*>(&Dialog);
        // An action's visibility is its own flag, so it can be read without showing the dialog or
        // opening the menu.
        for (QAction* item : about->PopupMenu1->actions())
            if (item->isVisible())
                items << item->objectName();
        contacts = about->LabelContacts->text();
        // The dialog is ended directly with the cancel code, since Esc and "Закрыть" both give OK.
        about->done(mrCancel);
        return about->result();
    });
    EXPECT_FALSE(ShowAboutBox(QStringLiteral("x"), nullptr));
    EXPECT_EQ(items, QStringList{"MenuCopyPhone2"});
    EXPECT_TRUE(contacts.contains(QStringLiteral("123")));
    EXPECT_FALSE(contacts.contains(QStringLiteral("e-mail")));
}
