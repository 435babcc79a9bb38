// "Выбрать таблицы": the shared pick list of tables; the caller fills ListBoxFiles, may turn its
// multiple selection off, shows it modally and reads the selection.
#pragma once

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

class TFormGetTables : public QDialog {
    Q_OBJECT
public:
    explicit TFormGetTables(QWidget* Parent = nullptr);

    // BOk is enabled while at least one entry is selected.
    void UpdateControls();
    void SetMultiSelect(bool On);
    QStringList SelectedNames() const;

    QLabel* Label1 = nullptr;
    QListWidget* ListBoxFiles = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;
};
