// The attribute editor of an ordinary land plot (dilanka_cdb): quarter link, customer, address,
// cadastral number, row and purpose codes from their code lists, area and perimeter. The codes
// confirmed last are offered to the next new plot of the run; erase_id is never touched.
#pragma once

#include "cadastre/TFormCadEditBase.h"

class TFormCadEditDilanka : public TFormCadEditBase {
public:
    explicit TFormCadEditDilanka(QWidget* Owner = nullptr);

    QLineEdit* EditParentID = nullptr;
    QPushButton* BShowParentInfo = nullptr;
    QLineEdit* EditFio = nullptr;
    QLineEdit* EditAddress = nullptr;
    QLineEdit* EditCadnum = nullptr;
    QLineEdit* EditShifr = nullptr;
    QPushButton* BBrowseShifr = nullptr;
    QLineEdit* EditCI = nullptr;
    QPushButton* BBrowseCI = nullptr;

    // The quarter layer the parent information searches (set by the caller; may stay unset).
    TMapXLayer* FKvartalLayer = nullptr;

    void PrepareNew(const QString& ParentId);
    void BShowParentInfoClick();
    void BBrowseShifrClick();
    void BBrowseCIClick();

    // The codes confirmed last in the run.
    static QString RememberedShifr;
    static QString RememberedCI;

protected:
    QList<TEditorField> ReadFields() override;
    void RememberValues() override;
    QString TraversalCaption() const override;
};
