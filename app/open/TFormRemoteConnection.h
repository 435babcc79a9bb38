// The remote-connection dialog: saved connections to database servers (remote.ini), logging on, the
// tables of the server's MapInfo map catalogue, and the choice of tables to open. One instance lives
// beside the main window (FormRemoteConnection); the map windows read its current connection and
// table list for the catalogue set, and ask their passwords through it.
#pragma once

#include "core/remote/RemoteNames.h"

#include <QDialog>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTreeWidget;

// "Соединение": the kind of a new connection.
class TFormConnectionSelect : public QDialog {
public:
    explicit TFormConnectionSelect(QWidget* Parent = nullptr);
    QComboBox* ESelect;
    QPushButton* BOk;
    QPushButton* BCancel;
    // "ORACLE", "MSSQL" or "POSTGIS" of the selection; empty without one.
    QString SelectedKind() const;
};

// "Логин": server, user, password and database of a logon.
class TFormConnectionLogin : public QDialog {
public:
    explicit TFormConnectionLogin(QWidget* Parent = nullptr);
    QComboBox* EServer;
    QComboBox* EUser;
    QLineEdit* EPassword;
    QComboBox* EDatabase;
    QLabel* Label4;
    QCheckBox* CheckBoxKeep;
    QPushButton* BOk;
    QPushButton* BCancel;

    // The kind being logged on to and the saved connections whose servers and users it offers.
    void Prepare(const QString& Kind, const std::vector<std::shared_ptr<TRemoteConnection>>* Saved);
    // Fills EDatabase with the server's databases (what dropping it down does).
    void FillDatabases();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void serverChanged();
    void userChanged();
    QString kind_;
    const std::vector<std::shared_ptr<TRemoteConnection>>* saved_ = nullptr;
};

class TFormRemoteConnection : public QDialog {
public:
    explicit TFormRemoteConnection(QWidget* Parent = nullptr);
    ~TFormRemoteConnection() override;

    QStackedWidget* PageControl;
    QTreeWidget* ListViewConnections;
    QListWidget* ListViewTables;
    QComboBox* ComboBoxOpenAs;
    QCheckBox* CheckBoxReadOnly;
    QPushButton* BNext;
    QPushButton* BPrev;
    QPushButton* BClose;
    QPushButton* BConnNew;
    QPushButton* BConnDel;
    QPushButton* BReload;
    TFormConnectionLogin* FormLogin;
    TFormConnectionSelect* FormSelect;

    // The connection whose tables are listed on page 2; nullptr while none is listed.
    std::shared_ptr<TRemoteConnection> CurrentConnection;

    // The password question for a remote layer; false when cancelled (Connection unchanged then).
    bool AskPassword(TRemoteConnection& Connection);
    // The saved connections in list order.
    QList<TRemoteConnection> Connections() const;
    // The names of the listed tables (all of them, or only the selected ones).
    QStringList TableNames(bool SelectedOnly) const;
    void UpdateButtons();
    // The dialog as a table picker of another dialog (the preset layers): the open-as choice hidden,
    // one table or several; true with the chosen tables' names without password and the read-only box.
    bool PickTables(bool Multiple, QStringList& FileNames, bool& ReadOnly);

    void BNextClick();
    void BPrevClick();
    void BConnNewClick();
    void BConnDelClick();
    void BReloadClick();

private:
    // Logs on (with the login dialog unless Reload) and lists the tables; false on failure.
    bool connectAndList(const std::shared_ptr<TRemoteConnection>& Connection, bool Reload);
    void addItem(const std::shared_ptr<TRemoteConnection>& Connection);
    std::shared_ptr<TRemoteConnection> selectedConnection() const;
    void showPage(int Page);
    std::vector<std::shared_ptr<TRemoteConnection>> saved_;
};

// The one remote-connection dialog of the program (made with the main window); nullptr before.
extern TFormRemoteConnection* FormRemoteConnection;
