// The attribute editor of a restriction or easement of a plot (ogranichenie_cdb): code and
// description, term, registration and payment, the basis document with the person who issued it
// and the person in whose favour it is established; it fills boxes from values already stored in
// the restriction table and restyles the restriction's polygon by its type when saved.
//
// Decisions:
// - Every box on the three pages carries the field of its own name (its "bound" property). A table
//   that lacks such a field shows the box disabled and the field is skipped when writing, whether
//   the box is empty or not; any other value the field refuses fails the whole write.
// - The polygon's new style is written together with the row, so a failed write leaves both.
// - Lookups bind the chosen texts as values of the search, never paste them into the condition: the
//   person lookup takes the first row whose name equals the chosen one exactly (case included), the
//   copy by code the rows whose code equals the typed one (case and outer blanks aside) and then
//   the chosen row by its id.
// - Value lists leave out blank values and list the others flat, each taken whole when chosen (a
//   dot or "=" in a stored text is part of it); their lines reach the code chooser through a
//   temporary file of the run's cache folder that is removed when the chooser closes.
#pragma once

#include "cadastre/TFormCadEditBase.h"

#include <QStringList>

class QComboBox;
class QGridLayout;
class QLabel;
class QTabWidget;

class TFormCadEditOgranichenie : public TFormCadEditBase {
public:
    explicit TFormCadEditOgranichenie(QWidget* Owner = nullptr);

    QLineEdit* EditParentID = nullptr;
    QPushButton* BShowParentInfo = nullptr;
    QComboBox* EditInfo = nullptr;
    QPushButton* BSearchDb = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QPushButton* BBrowseCode = nullptr;
    QPushButton* BBrowseCodePI = nullptr;

    // The plot layer (parent information) and the restriction layer itself (lookups); set by the
    // caller.
    TMapXLayer* FDilankaLayer = nullptr;
    TMapXLayer* FOwnLayer = nullptr;
    // Set while the dialog fills its boxes itself: the person kind boxes then change nothing.
    bool FLoading = false;

    bool ReadFeature(const engine::Feature& Feature, const engine::Dataset& Dataset,
                     engine::Map& Map) override;
    void PrepareNew(const QString& ParentId);
    // A restriction has no traversal rule: nothing changes.
    bool FixTraversalDirection(engine::Feature& Feature, engine::Map& Map) override;

    // Shows the physical-person boxes of each block unless its kind is "юр".
    void UpdatePersonFields();
    void jur_phizChange();
    void pi_person_jur_phizChange();

    void BShowParentInfoClick();
    // The value list of the field named by Sender's name without its leading "B"; for the two
    // person names also the person lookup.
    void Btext_piClick(QObject* Sender);
    // Copies a stored restriction found by the typed code (button and F7).
    void BSearchDbClick();
    void BBrowseCodeClick();
    void BBrowseCodePIClick();

    // The box carrying Field (nullptr for none) and all of them in their order.
    QWidget* BoundControl(const QString& Field) const;
    const QList<QWidget*>& BoundControls() const { return FBound; }
    // The text of a bound box, and setting it.
    static QString ControlText(const QWidget* Control);
    static void SetControlText(QWidget* Control, const QString& Text);

    // The identity documents and country names offered in the person blocks, in their order.
    static const QStringList& DocumentTypes();
    static const QStringList& CountryNames();

    // The restriction type confirmed last in the run.
    static QString RememberedInfo;

protected:
    QList<TEditorField> ReadFields() override;
    void RememberValues() override;
    QString TraversalCaption() const override;
    void BeforeUpdate(engine::Feature& Feature) override;
    void showEvent(QShowEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    QWidget* AddPage(const QString& Caption);
    // A label of a page row, grey while FGreyLabels is set (optional fields).
    QLabel* AddLabel(QGridLayout* Page, const QString& Text, QWidget* Buddy, const QString& PhysicalMarker,
                     int Row);
    QLineEdit* AddBoundEdit(QGridLayout* Page, const QString& Name, const QString& Label, int MaxLength,
                            const QString& Marker = QString());
    QComboBox* AddBoundCombo(QGridLayout* Page, const QString& Name, const QString& Label,
                             const QStringList& Items, const QString& Marker = QString());
    QPushButton* AddListButton(QGridLayout* Page, const QString& Field, const QString& Hint = QString());
    void AddPersonBlock(QGridLayout* Page, const QString& Prefix, const QString& Marker);
    void AddPageNote(QGridLayout* Page, const QString& Text);
    // Fills the boxes of Fields (those the table has) from the first of Found.
    void CopyFields(const engine::Feature& Found, const QStringList& Fields);

    QList<QWidget*> FBound;
    bool FGreyLabels = false;
};
