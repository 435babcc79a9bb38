// The attribute editor of a land use (ugodie_cdb): plot link, land-use code with the conversion of
// an old code, three real-estate items packed into info ("letter|type|6-zem code"), the code label
// at the land use's centre, area and perimeter; its traversal runs against its plot.
//
// Decisions:
// - info is written " " (its blank) when all three items are empty, never "||".
// - The traversal correction warns when the plot is not found or its direction is undetermined
//   ("Направление обхода угодья не исправлено: ..."), and still returns False so that the caller
//   stops.
// - The code label is only shown or hidden, never deleted; a second label is never made.
#pragma once

#include "cadastre/TFormCadEditBase.h"

class QCheckBox;
class QComboBox;

namespace engine {
class Layer;
}

class TFormCadEditUgodie : public TFormCadEditBase {
public:
    explicit TFormCadEditUgodie(QWidget* Owner = nullptr);

    QLineEdit* EditParentID = nullptr;
    QPushButton* BShowParentInfo = nullptr;
    QLineEdit* EditCode = nullptr;
    QPushButton* BBrowseCode = nullptr;
    QPushButton* BFind1051 = nullptr;
    QPushButton* BEdit1051 = nullptr;
    QLineEdit* EditBudLit = nullptr;
    QComboBox* EditBudTip = nullptr;
    QLineEdit* Edit6zem = nullptr;
    QPushButton* BBrowse6zem = nullptr;
    QCheckBox* CheckBoxShowCode = nullptr;

    // The plot layer: parent information and the traversal rule (set by the caller).
    TMapXLayer* FDilankaLayer = nullptr;

    void PrepareNew(const QString& ParentId);
    // CheckBoxShowCode := the visibility of the object's edited label, when it has one.
    bool ReadCodeLabel(const engine::Feature& Feature, engine::Layer& Layer);
    // Labels the layer by code_6zem and shows, creates or hides the object's label as the box says.
    bool WriteCodeLabel(const engine::Feature& Feature, engine::Layer& Layer);
    // Makes every part run against the first part of the parent plot.
    bool FixTraversalDirection(engine::Feature& Feature, engine::Map& Map) override;

    void BShowParentInfoClick();
    void BBrowseCodeClick();
    void BBrowse6zemClick();
    void BFind1051Click();
    void BEdit1051Click();

    static QString RememberedCode;
    static QString RememberedBudLit;
    static QString RememberedBudTip;
    static QString Remembered6zem;

protected:
    QList<TEditorField> ReadFields() override;
    QList<TEditorField> WriteFields() override;
    void RememberValues() override;
    QString TraversalCaption() const override;

private:
    TEditorField InfoField();
};
