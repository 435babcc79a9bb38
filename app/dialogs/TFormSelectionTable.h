// "Выбрать таблицу": the table whose structure a copy of a selection spread over several layers
// takes. "Выбрать" is enabled only while an entry is chosen; a double click on one chooses it.
#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

class TFormSelectionTable : public QDialog {
public:
    // Layers: the names offered; Current: the one chosen at start (none when not listed).
    TFormSelectionTable(const QStringList& Layers, const QString& Current, QWidget* Parent = nullptr);
    QListWidget* ListBoxFiles = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;
    // The chosen name; empty when none.
    QString Chosen() const;
    void UpdateButtons();
};
