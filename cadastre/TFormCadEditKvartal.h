// The attribute editor of a quarter (kvartal_cdb): its id, info text, area and perimeter. The info
// confirmed last is offered to the next new quarter of the run.
#pragma once

#include "cadastre/TFormCadEditBase.h"

class TFormCadEditKvartal : public TFormCadEditBase {
public:
    explicit TFormCadEditKvartal(QWidget* Owner = nullptr);

    QLineEdit* EditInfo = nullptr;

    void PrepareNew();

    // The info text confirmed last in the run (starts empty, never stored on disk).
    static QString RememberedInfo;

protected:
    QList<TEditorField> ReadFields() override;
    void RememberValues() override;
    QString TraversalCaption() const override;
};
