/*
 * Asks for the template password and, from the same dialog, lets the user replace it.
 * ShowAuthorizeAccess reads the password file before the dialog appears, and BOkClick accepts only
 * after a password that matched. The change dialog holds no password data of its own: it checks
 * and writes through a reference to the open password dialog, so both work on one FPassword and a
 * new password is in force as soon as it is written.
 */
#include "templates/password/TFormAuthorizeAccess.h"

#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"
#include "engine/view/EngineDialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Limiting the field to MaxLength (20) characters keeps typed text within what
// TTemplatePassword::PasswordBytes uses, which cuts anything longer.
QLineEdit* passwordEdit(QWidget* Parent, const char* Name)
{
    auto* edit = new QLineEdit(Parent);
    edit->setObjectName(QString::fromLatin1(Name));
    edit->setMaxLength(TTemplatePassword::MaxLength);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

} // namespace

TFormAuthorizeAccess::TFormAuthorizeAccess(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormAuthorizeAccess"));
    // No close box: the dialog ends through its buttons, Esc and Alt+F4 only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* box = new QVBoxLayout(this);
    box->addWidget(new QLabel(QStringLiteral("Введите пароль:"), this));
    EPassword = passwordEdit(this, "EPassword");
    box->addWidget(EPassword);
    auto* row = new QHBoxLayout;
    bChangePass =
        commandButton(this, "bChangePass", QStringLiteral("Сменить"), QStringLiteral("Сменить пароль"));
    // Hidden until ShowAuthorizeAccess turns it on for a caller that allows the change.
    bChangePass->setVisible(false);
    row->addWidget(bChangePass);
    row->addStretch(1);
    // Fills BOk and BCancel, which are null until here, so the tooltips, layout and connections
    // below must come after it.
    okCancelButtons(this, QStringLiteral("Oк"), BOk, BCancel,
                    {.CancelCaption = "Закрыть", .CancelAutoDefault = false});
    BOk->setToolTip(QStringLiteral("Войти в программу"));
    BCancel->setToolTip(QStringLiteral("Закрыть программу"));
    row->addWidget(BOk);
    row->addWidget(BCancel);
    box->addLayout(row);
    connect(BOk, &QPushButton::clicked, this, [this] { BOkClick(); });
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(bChangePass, &QPushButton::clicked, this, [this] { bChangePassClick(); });
    // The window follows the layout's size hint and cannot be resized by hand, so it adjusts when
    // bChangePass is shown after construction.
    box->setSizeConstraint(QLayout::SetFixedSize);
}

void TFormAuthorizeAccess::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    EPassword->clear();
    EPassword->setFocus();
}

void TFormAuthorizeAccess::BOkClick()
{
    // An unloaded file has to be caught first: CheckPassword gives false for it too, and the user
    // would be asked to retry when no password can pass.
    if (!FPassword.FLoaded) {
        ShowError(QString(), QStringLiteral("Пароль поврежден!\rОбратитесь к поставщику программы."));
        reject();
        return;
    }
    if (FPassword.CheckPassword(EPassword->text())) {
        accept();
        return;
    }
    const int answer = AskConfirmation(QStringLiteral("Неправильный пароль!\rПовторить ввод?"), mbYesNo);
    // The field is emptied whichever answer was given; Yes leaves the dialog open for another try,
    // anything else ends it as rejected.
    EPassword->clear();
    EPassword->setFocus();
    if (answer != mrYes)
        reject();
}

void TFormAuthorizeAccess::bChangePassClick()
{
    // The result is not needed: a successful change has already updated this dialog's FPassword,
    // so the next OK is checked against the new password.
    ShowChangePassword(*this);
    EPassword->setFocus();
}

// Access is kept by reference and must outlive this dialog.
TFormAuthorizeChangePassword::TFormAuthorizeChangePassword(TFormAuthorizeAccess& Access, QWidget* Parent)
    : QDialog(Parent), FAccess(Access)
{
    setObjectName(QStringLiteral("FormAuthorizeChangePassword"));
    setWindowTitle(QStringLiteral("Изменение пароля"));
    auto* box = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    EOldPassword = passwordEdit(this, "EOldPassword");
    ENewPassword = passwordEdit(this, "ENewPassword");
    EConfirm = passwordEdit(this, "EConfirm");
    form->addRow(QStringLiteral("Старый пароль"), EOldPassword);
    form->addRow(QStringLiteral("Новый пароль"), ENewPassword);
    form->addRow(QStringLiteral("Подтверждение"), EConfirm);
    box->addLayout(form);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    okCancelButtons(this, QStringLiteral("Oк"), BOk, BCancel, {.CancelAutoDefault = false});
    BOk->setToolTip(QStringLiteral("Изменить пароль"));
    BCancel->setToolTip(QStringLiteral("Отменить операцию"));
    row->addWidget(BOk);
    row->addWidget(BCancel);
    box->addLayout(row);
    connect(BOk, &QPushButton::clicked, this, [this] { BOkClick(); });
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    box->setSizeConstraint(QLayout::SetFixedSize);
}

void TFormAuthorizeChangePassword::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    EOldPassword->clear();
    ENewPassword->clear();
    EConfirm->clear();
    EOldPassword->setFocus();
}

// The checks go from old password to confirmation to empty password, and each failure returns with
// the dialog still open. With an unloaded file the first check fails for any text, so no change
// goes through.
void TFormAuthorizeChangePassword::BOkClick()
{
    if (!FAccess.CheckPassword(EOldPassword->text())) {
        ShowWarning(QStringLiteral("Старый пароль неправильный!"));
        return;
    }
    if (ENewPassword->text() != EConfirm->text()) {
        ShowWarning(QStringLiteral("Неправильное подтверждение."));
        EConfirm->setFocus();
        return;
    }
    // Both fields are equal by now, so an empty new password means an empty confirmation too; it
    // is allowed, but only once confirmed here.
    if (ENewPassword->text().isEmpty() &&
        AskConfirmation(QStringLiteral("Пароль не задан. Подтверждаете это?"), mbOKCancel) != mrOk) {
        ENewPassword->setFocus();
        return;
    }
    if (FAccess.SetPassword(ENewPassword->text())) {
        ShowInfo(QStringLiteral("Пароль успешно изменен."));
        accept();
    } else {
        // SetPassword has put the old password back in its fields, so the dialog stays open and OK
        // can be tried again.
        ShowError(QStringLiteral("Изменение пароля"), QStringLiteral("Ошибка изменения пароля."));
    }
}

bool ShowAuthorizeAccess(const QString& Caption, const QString& FileName, bool AllowChange, QWidget* Parent)
{
    TFormAuthorizeAccess dialog(Parent);
    // The returned true says nothing about the file's state; a missing or damaged file shows up as
    // FLoaded false when OK is pressed.
    dialog.OpenPasswordFile(FileName);
    dialog.bChangePass->setVisible(AllowChange);
    dialog.setWindowTitle(Caption);
    return engine::RunDialog(dialog) == QDialog::Accepted;
}

bool ShowChangePassword(TFormAuthorizeAccess& Access)
{
    TFormAuthorizeChangePassword dialog(Access, &Access);
    return engine::RunDialog(dialog) == QDialog::Accepted;
}
