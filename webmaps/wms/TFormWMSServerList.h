// "Список серверов WMS": the servers of "WMS_ServerList.xml" with add, edit (the parameters dialog
// TFormWMSServerInfo) and delete; "Сохранить" writes the rows into the list file. Opened by
// "Серверы..." of the WMS layer dialog, which fills it from the engine before each showing.
//
// Decisions:
// - URLs are compared without regard to letter case; a URL added twice is refused.
// - Saving keeps what the file holds for the servers left untouched (their DefaultValues and any
//   other children); a deleted server's element goes whole, and an edited URL makes a new element
//   at the end without the old address's saved choices.
// - The file is written under a temporary name and renamed, so a failed save leaves the old list.
#pragma once

#include <QDialog>
#include <memory>

class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

class TFormWMSServerList : public QDialog {
    Q_OBJECT
public:
    explicit TFormWMSServerList(QWidget* Parent = nullptr);

    // Columns of ListServers: the description, the URL, then the hidden numbers and the change mark.
    enum Column { ColDescription, ColUrl, ColConnect, ColSend, ColReceive, ColWidth, ColHeight, ColChanged };

    QTreeWidget* ListServers = nullptr;
    QPushButton* BAdd = nullptr;
    QPushButton* BEdit = nullptr;
    QPushButton* BDelete = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;
    QTimer* Timer1 = nullptr;
    int FSortDirection = -1;

    // BEdit and BDelete off; with servers in the engine, both on and the engine's rows filled.
    void PrepareList();
    void UpdateButtons();
    // Writes a row from the parameters dialog: a new row when Index is the row count.
    void SetListItem(int Index, const QString& Url, bool PixelOverride, bool TimeoutOverride,
                     const QString& Description);
    // The rows into the list file; false with LastMessage.
    bool SaveServerList();
    // Whether a row carries the default mark, and sets it (with its picture).
    static bool IsDefaultRow(const QTreeWidgetItem* Row);
    static void SetDefaultMark(QTreeWidgetItem* Row, bool Default);

    void ListServersColumnClick(int Column);
    void ListServersDblClick();
    void BAddClick();
    void BDeleteClick();
    void BOkClick();
    void Timer1Timer();

protected:
    void showEvent(QShowEvent* Event) override;
};

// The server dialogs of the run, made with the WMS layer dialog (CreateWmsDialogs).
extern std::unique_ptr<TFormWMSServerList> FormWMSServerList;
