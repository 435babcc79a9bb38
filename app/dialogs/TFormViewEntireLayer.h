// "Показать слой полностью": one layer of the window, or "(все)", to be shown whole. The caller
// fills ListBoxLayers, makes "(все)" current and after OK (mrYes) reads SelectedLayer.
#pragma once

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

class TFormViewEntireLayer : public QDialog {
    Q_OBJECT
public:
    explicit TFormViewEntireLayer(QWidget* Parent = nullptr);

    QLabel* Label1 = nullptr;
    QListWidget* ListBoxLayers = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;

    // The text of the current entry as listed ("(все)" included); empty when none is current.
    QString SelectedLayer() const;

    void BOkClick();
    void BCancelClick();
    void ListBoxLayersDblClick();
    void reject() override;
};
