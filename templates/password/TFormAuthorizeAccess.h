// The template password dialog ("Введите пароль:") and its change dialog "Изменение пароля". Both
// work on the password file through TTemplatePassword; each is made for one use and shown modally.
#pragma once

#include "templates/password/TemplatePassword.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

class TFormAuthorizeAccess : public QDialog {
    Q_OBJECT
public:
    explicit TFormAuthorizeAccess(QWidget* Parent = nullptr);

    // Stores the file's full path and reads it (TTemplatePassword::OpenPasswordFile).
    bool OpenPasswordFile(const QString& FileName) { return FPassword.OpenPasswordFile(FileName); }
    bool CheckPassword(const QString& Password) const { return FPassword.CheckPassword(Password); }
    bool SetPassword(const QString& Password) { return FPassword.SetPassword(Password); }

    TTemplatePassword FPassword;
    QLineEdit* EPassword = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;
    QPushButton* bChangePass = nullptr;

    void BOkClick();
    void bChangePassClick();

protected:
    void showEvent(QShowEvent* Event) override;
};

class TFormAuthorizeChangePassword : public QDialog {
    Q_OBJECT
public:
    TFormAuthorizeChangePassword(TFormAuthorizeAccess& Access, QWidget* Parent);

    QLineEdit* EOldPassword = nullptr;
    QLineEdit* ENewPassword = nullptr;
    QLineEdit* EConfirm = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;

    void BOkClick();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    TFormAuthorizeAccess& FAccess;
};

// The password dialog captioned Caption over the password file FileName (full path), "Сменить" shown
// when AllowChange; true when the right password was given.
bool ShowAuthorizeAccess(const QString& Caption, const QString& FileName, bool AllowChange,
                         QWidget* Parent = nullptr);
// The change dialog over the open password dialog Access; true when the password was changed.
bool ShowChangePassword(TFormAuthorizeAccess& Access);
