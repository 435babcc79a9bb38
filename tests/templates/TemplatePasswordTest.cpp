// The template password: the password dialog and its change dialog driven by key and mouse events over
// the shipped "templ.sp", the file's layout and its damaged forms, a change whose write fails, and the
// lock on saving a protected template.
#include "TemplateTestSupport.h"

#include "common/DialogScripts.h"
#include "common/ValueScope.h"
#include "common/WidgetInput.h"
#include "core/base/Messages.h"
#include "platform/RecordingMessageService.h"
#include "templates/TemplateSettings.h"
#include "templates/model/TTemplate.h"
#include "templates/password/TFormAuthorizeAccess.h"
#include "templates/password/TemplatePassword.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>

using namespace templtest;
using platform::MessageKind;
using testsupport::DialogScripts;

namespace {

// Both texts are compared whole with what the recording service collected, so the \r between their
// two lines is part of what is expected.
const QString Damaged = QStringLiteral("Пароль поврежден!\rОбратитесь к поставщику программы.");
const QString Wrong = QStringLiteral("Неправильный пароль!\rПовторить ввод?");

// An ASSERT leaves only this helper and not the script that called it. After a failed press the
// script goes on with its next step, so one missing button can bring several failures.
void press(QDialog& D, const char* Button)
{
    auto* b = D.findChild<QPushButton*>(QString::fromLatin1(Button));
    ASSERT_NE(b, nullptr) << Button;
    // isVisible is also false for a button whose dialog has closed, so a press that comes after
    // the dialog has ended is reported here.
    ASSERT_TRUE(b->isVisible()) << Button;
    testsupport::Click(b, b->rect().center());
}

// Nothing is cleared first. A script that fills the same field twice calls clear() in between,
// unless the dialog has emptied the field itself.
void type(QDialog& D, const char* Field, const QString& Text)
{
    auto* edit = D.findChild<QLineEdit*>(QString::fromLatin1(Field));
    ASSERT_NE(edit, nullptr) << Field;
    edit->setFocus();
    testsupport::TypeText(edit, Text);
}

// The password is captured by value because the script runs later, inside ask(), when this call
// has long returned.
DialogScripts::Script givePassword(const QString& Password)
{
    return [Password](QDialog& D) {
        type(D, "EPassword", Password);
        press(D, "BOk");
    };
}

DialogScripts::Script changeTo(const QString& Old, const QString& New, const QString& Confirm)
{
    return [=](QDialog& D) {
        EXPECT_EQ(D.windowTitle(), QStringLiteral("Изменение пароля"));
        type(D, "EOldPassword", Old);
        type(D, "ENewPassword", New);
        type(D, "EConfirm", Confirm);
        press(D, "BOk");
        // A refused change leaves the dialog open. Cancelling it here lets the call that opened it
        // return, whatever the outcome of OK was.
        if (D.isVisible())
            press(D, "BCancel");
    };
}

// "Сменить" in the password dialog, the change scripted, then the password dialog closed.
DialogScripts::Script changeThenClose()
{
    // The change dialog runs while the first press is still in progress, so its script is queued
    // after this one and finishes before BCancel is pressed here.
    return [](QDialog& D) {
        press(D, "bChangePass");
        press(D, "BCancel");
    };
}

// Each test works on a fresh copy of the shipped password file. The helpers go through the dialogs
// and keep no password themselves, so the file alone carries the state from one call to the next,
// and the order of change() and passes() within a test matters.
class TemplatePasswordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        File = Objs.App(QStringLiteral("templ.sp"));
        // QFile::copy does not overwrite, so a leftover file of this name also fails here. A fatal
        // failure in SetUp keeps the test body from running.
        ASSERT_TRUE(QFile::copy(testsupport::sourcePath(QStringLiteral("resources/templ.sp")), File));
        // The copy takes over the permissions of its source. Without the owner's write bit, a
        // read-only source would make every change of the password fail.
        QFile::setPermissions(File, QFile::permissions(File) | QFileDevice::WriteOwner);
    }

    bool ask(bool AllowChange = false)
    {
        // The dialog is answered while this call runs, so its scripts and message answers must be
        // queued beforehand. The tests also write to File directly and rely on
        // TemplatePasswordPath() naming that same file.
        return ShowAuthorizeAccess(QStringLiteral("Авторизация доступа"), TemplatePasswordPath(),
                                   AllowChange);
    }
    // Changes the password through the dialogs from Old to New.
    void change(const QString& Old, const QString& New)
    {
        DialogScripts dialogs;
        dialogs.Then(changeThenClose());
        dialogs.Then(changeTo(Old, New, New));
        // The password dialog is left with Cancel, hence false even after a successful change. A
        // refused change ends the same way with no script pending, so the tests prove the new
        // password with passes() afterwards.
        EXPECT_FALSE(ask(true));
        EXPECT_EQ(dialogs.Pending(), 0);
    }
    bool passes(const QString& Password)
    {
        DialogScripts dialogs;
        dialogs.Then(givePassword(Password));
        // A wrong password brings the question whether to retry. No declines it, so the dialog
        // ends after the single attempt that is scripted.
        Messages.Answer(platform::MessageButton::No);
        return ask();
    }

    ObjsScope Objs;
    platform::RecordingMessageService Messages;
    QString File;
};

} // namespace

TEST_F(TemplatePasswordTest, TheShippedFileHoldsTheEmptyPasswordAndAChangeReplacesIt)
{
    EXPECT_TRUE(passes(QString()));
    // Refusing "x" shows that the empty password has to be matched and does not stand for an open
    // lock.
    EXPECT_FALSE(passes(QStringLiteral("x")));
    // The refused attempt recorded a question. Clearing keeps it out of the lists compared further
    // on.
    Messages.Clear();

    change(QString(), QStringLiteral("Кадастр-2024"));
    EXPECT_EQ(Messages.TextsOfKind(MessageKind::Information),
              QStringList{QStringLiteral("Пароль успешно изменен.")});
    EXPECT_TRUE(passes(QStringLiteral("Кадастр-2024")));
    Messages.Clear();
    // Only the case of the first letter differs, so the comparison is seen to be case-sensitive.
    EXPECT_FALSE(passes(QStringLiteral("кадастр-2024")));
    EXPECT_FALSE(passes(QString()));
    EXPECT_EQ(Messages.TextsOfKind(MessageKind::Question), (QStringList{Wrong, Wrong}));

    // A wrong answer may be retried in the same dialog: the field is emptied for it.
    DialogScripts dialogs;
    dialogs.Then([](QDialog& D) {
        type(D, "EPassword", QStringLiteral("кадастр-2024"));
        press(D, "BOk");
        EXPECT_TRUE(D.isVisible());
        EXPECT_EQ(D.findChild<QLineEdit*>(QStringLiteral("EPassword"))->text(), QString());
        type(D, "EPassword", QStringLiteral("Кадастр-2024"));
        press(D, "BOk");
    });
    // Queued before ask() although the script stands above it: the lambda runs inside ask(), and
    // its first BOk is what brings the question.
    Messages.Answer(platform::MessageButton::Yes);
    EXPECT_TRUE(ask());
}

TEST_F(TemplatePasswordTest, TwentyCharactersWorkAndATwentyFirstCannotBeTyped)
{
    // Ten Cyrillic letters and ten digits are 20 characters but 30 bytes in UTF-8, so the limit is
    // seen to count characters.
    const QString twenty = QStringLiteral("АбвгдЕжзий0123456789");
    ASSERT_EQ(twenty.size(), 20);
    // The new password and its confirmation both lose the X when typed and therefore still agree.
    // That the stored password has 20 characters shows only in the next line.
    change(QString(), twenty + QStringLiteral("X"));
    EXPECT_TRUE(passes(twenty));
    DialogScripts dialogs;
    dialogs.Then([&](QDialog& D) {
        type(D, "EPassword", twenty + QStringLiteral("XYZ"));
        EXPECT_EQ(D.findChild<QLineEdit*>(QStringLiteral("EPassword"))->text(), twenty);
        EXPECT_EQ(D.findChild<QLineEdit*>(QStringLiteral("EPassword"))->echoMode(), QLineEdit::Password);
        press(D, "BOk");
    });
    EXPECT_TRUE(ask());
}

TEST_F(TemplatePasswordTest, TwoChangesToOnePasswordWriteDifferentFilesThatBothAcceptIt)
{
    change(QString(), QStringLiteral("земля"));
    const QByteArray first = testsupport::readBytes(File);
    // The password stays the same, so the files can differ only through what is drawn anew for
    // each change, the salt.
    change(QStringLiteral("земля"), QStringLiteral("земля"));
    const QByteArray second = testsupport::readBytes(File);
    EXPECT_NE(first, second);
    EXPECT_TRUE(passes(QStringLiteral("земля")));
    // The earlier file is put back to show that it carries its own salt and does not depend on the
    // later change.
    ASSERT_TRUE(testsupport::writeBytes(File, first));
    EXPECT_TRUE(passes(QStringLiteral("земля")));
}

TEST_F(TemplatePasswordTest, ADamagedFileLetsNoPasswordPass)
{
    // The sizes of the shipped scramble and salt are needed to cut the file one byte short of its
    // end.
    TTemplatePassword good;
    good.OpenPasswordFile(File);
    ASSERT_TRUE(good.FLoaded);
    const QByteArray whole = testsupport::readBytes(File);
    auto withByte = [&](int At, int Value) {
        QByteArray b = whole;
        b[At] = char(Value);
        return b;
    };
    // Byte 0 holds the length of the scramble and byte 1 that of the salt, each with its offset
    // added, so a plain 1 means a negative length. Lengths of 22 and 40 lie one step outside the
    // limits accepted below, 21 at most and 41 at least. The whole file is 2 + scramble + salt
    // bytes, and one less cuts the salt.
    const struct {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        {"length 0", withByte(0, TTemplatePassword::LengthOffset)},
        {"length 22", withByte(0, TTemplatePassword::LengthOffset + 22)},
        {"length below 0", withByte(0, 1)},
        {"salt 40", withByte(1, TTemplatePassword::SaltOffset + 40)},
        {"salt below 0", withByte(1, 1)},
        {"cut inside the salt", whole.left(2 + good.FScrambled.size() + good.FSalt.size() - 1)},
        {"lengths only", whole.left(2)},
        {"one byte", whole.left(1)},
        {"empty", QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(testsupport::writeBytes(File, c.Bytes));
        Messages.Clear();
        TTemplatePassword p;
        p.OpenPasswordFile(File);
        EXPECT_FALSE(p.FLoaded);
        EXPECT_TRUE(p.FScrambled.isEmpty());
        // A failed load leaves the scramble empty, and an empty password must not match that
        // emptiness.
        EXPECT_FALSE(p.CheckPassword(QString()));
        // OK in the dialog says so and ends it with Cancel.
        DialogScripts dialogs;
        dialogs.Then(givePassword(QString()));
        EXPECT_FALSE(ask());
        EXPECT_EQ(Messages.TextsOfKind(MessageKind::Error), QStringList{Damaged});
        // Nor can the password be changed from it.
        DialogScripts changing;
        changing.Then(changeThenClose());
        // The old password is refused, the change dialog stays open and changeTo leaves it with
        // BCancel, so both scripts are used up.
        changing.Then(changeTo(QString(), QStringLiteral("a"), QStringLiteral("a")));
        EXPECT_FALSE(ask(true));
        EXPECT_EQ(Messages.TextsOfKind(MessageKind::Warning),
                  QStringList{QStringLiteral("Старый пароль неправильный!")});
        // Neither attempt may write: the damaged bytes stay exactly as they were.
        EXPECT_EQ(testsupport::readBytes(File), c.Bytes);
    }
    // The limits themselves are sound: 21 characters and a salt of 41 bytes.
    TTemplatePassword edge;
    const QByteArray salt(41, 'q');
    edge.FScrambled = QByteArray(21, 'p');
    edge.FSalt = salt;
    // The round trip goes through memory only, so File still holds the last damaged case here.
    ASSERT_TRUE(edge.LoadPasswordBytes(edge.PasswordFileBytes()));
    EXPECT_EQ(edge.FSalt, salt);
    EXPECT_EQ(edge.FScrambled, QByteArray(21, 'p'));
    QFile::remove(File);
    TTemplatePassword missing;
    // A missing file ends like a damaged one, not loaded.
    missing.OpenPasswordFile(File);
    EXPECT_FALSE(missing.FLoaded);
}

TEST_F(TemplatePasswordTest, TheChangeDialogChecksOldNewAndConfirmation)
{
    change(QString(), QStringLiteral("старый"));
    Messages.Clear();
    DialogScripts dialogs;
    dialogs.Then(changeThenClose());
    dialogs.Then([](QDialog& D) {
        type(D, "EOldPassword", QStringLiteral("Старый"));
        // The new password is still empty, yet no question about that comes: the old password is
        // checked first. The two questions counted at the end belong to the last two presses.
        press(D, "BOk");
        EXPECT_TRUE(D.isVisible());
        // Clearing makes the next attempt independent of whether the dialog left the refused text
        // in place.
        D.findChild<QLineEdit*>(QStringLiteral("EOldPassword"))->clear();
        type(D, "EOldPassword", QStringLiteral("старый"));
        type(D, "ENewPassword", QStringLiteral("новый"));
        type(D, "EConfirm", QStringLiteral("Новый"));
        press(D, "BOk");
        EXPECT_TRUE(D.isVisible());
        EXPECT_EQ(D.focusWidget(), D.findChild<QLineEdit*>(QStringLiteral("EConfirm")));
        // An empty new password is asked about; Cancel goes back to the new password.
        D.findChild<QLineEdit*>(QStringLiteral("ENewPassword"))->clear();
        D.findChild<QLineEdit*>(QStringLiteral("EConfirm"))->clear();
        press(D, "BOk");
        EXPECT_TRUE(D.isVisible());
        EXPECT_EQ(D.focusWidget(), D.findChild<QLineEdit*>(QStringLiteral("ENewPassword")));
        // The fields are still empty, so the same question comes again, and this time Ok lets the
        // change through.
        press(D, "BOk");
    });
    // Answers are used in the order of the questions: Cancel for the first empty new password, Ok
    // for the second.
    Messages.Answer(platform::MessageButton::Cancel);
    Messages.Answer(platform::MessageButton::Ok);
    EXPECT_FALSE(ask(true));
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(Messages.TextsOfKind(MessageKind::Warning),
              (QStringList{QStringLiteral("Старый пароль неправильный!"),
                           QStringLiteral("Неправильное подтверждение.")}));
    EXPECT_EQ(Messages.TextsOfKind(MessageKind::Question),
              (QStringList{QStringLiteral("Пароль не задан. Подтверждаете это?"),
                           QStringLiteral("Пароль не задан. Подтверждаете это?")}));
    // The empty password now passes with an empty field.
    EXPECT_TRUE(passes(QString()));
    EXPECT_FALSE(passes(QStringLiteral("старый")));
}

TEST_F(TemplatePasswordTest, AChangeThatCannotBeWrittenKeepsTheOldPassword)
{
    // The password file in a folder of its own (the setting), which goes away during the change.
    const QString folder = Objs.App(QStringLiteral("sec"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(File, folder + QStringLiteral("/templ.sp")));
    // From here on ask() and passes() work on the copy in this folder and no longer on File.
    const ValueScope<QString> setting(TemplateSettings.PasswordFile, folder + QStringLiteral("/templ.sp"));
    const QByteArray before = testsupport::readBytes(folder + QStringLiteral("/templ.sp"));
    DialogScripts dialogs;
    dialogs.Then(changeThenClose());
    dialogs.Then([&](QDialog& D) {
        // The folder is moved once the change dialog is up and moved back before the script ends,
        // so the write finds no folder while the later checks find the file again.
        ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral("-away")));
        // The script made by changeTo is called directly on this dialog. It also cancels the
        // dialog, which stays open when the write has failed.
        changeTo(QString(), QStringLiteral("новый"), QStringLiteral("новый"))(D);
        ASSERT_TRUE(QDir().rename(folder + QStringLiteral("-away"), folder));
    });
    EXPECT_FALSE(ask(true));
    EXPECT_EQ(dialogs.Pending(), 0);
    const QList<platform::ShownMessage> errors = Messages.OfKind(MessageKind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].Caption, QStringLiteral("Изменение пароля"));
    EXPECT_EQ(errors[0].Text, QStringLiteral("Ошибка изменения пароля."));
    EXPECT_EQ(testsupport::readBytes(folder + QStringLiteral("/templ.sp")), before);
    EXPECT_TRUE(passes(QString()));
    EXPECT_FALSE(passes(QStringLiteral("новый")));
}

TEST_F(TemplatePasswordTest, NoFileByteIsZeroOrTwentySixAndTheScrambleIsStable)
{
    // The fixed seed repeats the passwords from run to run. The salts come from MakeRandomBytes
    // and do not depend on it.
    QRandomGenerator random(20261216);
    for (int round = 0; round < 500; ++round) {
        QByteArray password;
        // bounded(n) gives 0 to n - 1, so lengths run from 1 to MaxLength and bytes from 1 to 255.
        // No password holds a zero, but it may hold 26, which the scramble then has to keep out of
        // the file.
        const int length = 1 + random.bounded(TTemplatePassword::MaxLength);
        for (int i = 0; i < length; ++i)
            password.append(char(1 + random.bounded(255)));
        TTemplatePassword p;
        p.FSalt = TTemplatePassword::MakeRandomBytes();
        // The lower bound is the loader's own: a salt of 40 bytes is refused as damaged.
        ASSERT_GE(p.FSalt.size(), 41);
        ASSERT_LE(p.FSalt.size(), 127);
        p.FScrambled = TTemplatePassword::ScramblePassword(password, p.FSalt);
        ASSERT_EQ(p.FScrambled.size(), password.size());
        // The same password and salt must give the same bytes, otherwise a stored scramble could
        // not be compared with one made from a typed password.
        EXPECT_EQ(TTemplatePassword::ScramblePassword(password, p.FSalt), p.FScrambled);
        const QByteArray file = p.PasswordFileBytes();
        // The search covers the two length bytes as well as the scramble and the salt.
        ASSERT_FALSE(file.contains('\0')) << round;
        ASSERT_FALSE(file.contains('\x1a')) << round;
        TTemplatePassword back;
        ASSERT_TRUE(back.LoadPasswordBytes(file));
        EXPECT_EQ(back.FSalt, p.FSalt);
        EXPECT_EQ(back.FScrambled, p.FScrambled);
    }
    // The scramble is no identity: a salt changes it.
    EXPECT_NE(TTemplatePassword::ScramblePassword("abc", QByteArray(41, 'a')),
              TTemplatePassword::ScramblePassword("abc", QByteArray(41, 'b')));
}

TEST_F(TemplatePasswordTest, CancellingThePasswordOnSaveLeavesTheFileAsItWas)
{
    TTemplate t;
    t.NewTemplate();
    t.FDescription = QStringLiteral("Защищенный");
    ASSERT_TRUE(t.SaveToFile(QStringLiteral("z.pet"), false));
    const QByteArray before = testsupport::readBytes(Objs.Objs(QStringLiteral("z.pet")));
    t.FFileName = QStringLiteral("z.pet");
    // Protection and the new description are set after the first save, so a save that went through
    // in spite of Cancel would show in the bytes.
    t.FProtection = true;
    t.FDescription = QStringLiteral("Изменен");
    {
        DialogScripts dialogs;
        dialogs.Then([](QDialog& D) {
            EXPECT_EQ(D.windowTitle(), QStringLiteral("Шаблон защищен от редактирования"));
            // isVisibleTo asks about the button's own state below the dialog. A protected save
            // offers no change of password.
            EXPECT_FALSE(D.findChild<QPushButton*>(QStringLiteral("bChangePass"))->isVisibleTo(&D));
            // The key goes to the focused widget, as a real one would, and to the dialog itself
            // when nothing has the focus.
            testsupport::KeyClick(D.focusWidget() ? D.focusWidget() : &D, Qt::Key_Escape);
        });
        EXPECT_FALSE(t.Save());
        EXPECT_EQ(dialogs.Pending(), 0);
    }
    EXPECT_EQ(testsupport::readBytes(Objs.Objs(QStringLiteral("z.pet"))), before);
    // Cancelling is silent: no message is shown and no error text is left behind.
    EXPECT_TRUE(Messages.Shown.isEmpty());
    EXPECT_TRUE(LastMessage.isEmpty());
    // With the password the template is written.
    DialogScripts dialogs;
    dialogs.Then(givePassword(QString()));
    EXPECT_TRUE(t.Save());
    EXPECT_NE(testsupport::readBytes(Objs.Objs(QStringLiteral("z.pet"))), before);
}
