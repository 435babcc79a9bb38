// The about box: a borderless white window over the main window with the program's picture, the
// program line, the maker's contact line and "Закрыть". ShowAboutBox shows it modally.
// Decisions:
// - The contact data come from settings.dat of the program folder, section [ABOUT] (Email,
//   Phone1, Phone2); with none of them the contact line and its menu are hidden.
// - "Закрыть" and Esc close the box with mrOk; clicks on the picture or the program line do nothing.
#pragma once

#include <QDialog>

class QLabel;
class QMenu;

class TFormAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFormAbout(QWidget* Parent = nullptr);

    QLabel* LabelProgInfo = nullptr;
    QLabel* LabelContacts = nullptr;
    QLabel* LabelClose = nullptr;
    // The contact line's menu: e-mail, first and second telephone number to the clipboard.
    QMenu* PopupMenu1 = nullptr;
    QAction* MenuCopyEmail = nullptr;
    QAction* MenuCopyPhone1 = nullptr;
    QAction* MenuCopyPhone2 = nullptr;

    QString Email, Phone1, Phone2;

    void reject() override;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;

private:
    void readContacts();
    QPixmap Picture_;
};

// Shows the about box with Text in the program line; true unless it ended with mrCancel.
bool ShowAboutBox(const QString& Text, QWidget* Parent);
