// The attribute editor of a conditional plot: a dilanka_cdb row carved out of another plot, named
// by its erase_id. Quarter and plot links, name, land, form of ownership (a flat code list), area
// and perimeter; the form of ownership confirmed last is offered to the next one of the run.
#pragma once

#include "cadastre/TFormCadEditBase.h"

class TFormCadEditDilankaUmovna : public TFormCadEditBase {
public:
    explicit TFormCadEditDilankaUmovna(QWidget* Owner = nullptr);

    QLineEdit* EditParentID = nullptr;
    QPushButton* BShowParentInfo = nullptr;
    QLineEdit* EditEraseID = nullptr;
    QPushButton* BShowEraseInfo = nullptr;
    QLineEdit* EditCM = nullptr;
    QLineEdit* EditNM = nullptr;
    QLineEdit* EditPF = nullptr;
    QPushButton* BBrowsePF = nullptr;

    // The quarter and plot layers the information buttons search (set by the caller).
    TMapXLayer* FKvartalLayer = nullptr;
    TMapXLayer* FDilankaLayer = nullptr;

    void PrepareNew(const QString& ParentId, const QString& EraseId);
    void BShowParentInfoClick();
    void BShowEraseInfoClick();
    void BBrowsePFClick();

    static QString RememberedPF;

protected:
    QList<TEditorField> ReadFields() override;
    void RememberValues() override;
    QString TraversalCaption() const override;
};
