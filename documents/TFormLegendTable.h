// "Выбрать таблицы": the layers whose object styles make the legend's rows and the field whose
// values give the rows' captions.
#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

class TFormLegendTable : public QDialog {
    Q_OBJECT
public:
    explicit TFormLegendTable(QWidget* Parent = nullptr);

    // BOk while at least one table is selected.
    void UpdateOkButton();
    // The usual caption field of a known table kind ("грунти" Shifr, "лок" LocFaktor,
    // "функціональне" Funk) becomes the only selected field.
    void PreselectLabelField();
    void ListBoxFilesClick();

    QListWidget* ListBoxFiles = nullptr;
    QListWidget* ListBoxFields = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;
};
