// "Редактировать смежника": the owner of one adjoiner: name, the two letters of its stretch and the
// person data. Serves a new owner (PrepareNew: the letters that follow the plot's last owner) and a
// stored one (LoadFromFeature, then WriteToFeatures on all of its rows). The name list offers every
// owner known in the run (AdjoinerNames), the neighbour list the owners touching the plot; choosing
// one copies that owner's person data.
//
// Decisions:
// - The person controls carry the property "tag" 1 and are named exactly like the adjoiner fields
//   they edit; the name is the only link between control and field. The citizenship and passport
//   controls and their labels carry the property "hint" "физ" and are hidden for the owner kind "юр".
// - FillFromName finds the "nam" rows whose name equals the given one (case ignored) with the name
//   bound as a value: quotes, "%" and "_" in a name are plain characters.
// - A stored passport date that is not a date shows 01.01.1900; untouched, the stored text is written
//   back as it was.
// - A saved name joins AdjoinerNames only once the list exists (LoadNameList made it), so that a
//   list made later is read from the table in full.
#pragma once

#include <QDate>
#include <QDialog>
#include <QList>
#include <QStringList>

#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class TMapXLayer;

namespace engine {
class Dataset;
class Feature;
class Features;
class Layer;
} // namespace engine

// The adjoining owners' names of the catalogue, built by LoadNameList on first use; none until then,
// and dropped whenever a catalogue opens (MapWindowHooks::CatalogueOpened) so that it is built from
// that one.
extern std::optional<QStringList> AdjoinerNames;

class TFormAdjoinEdit : public QDialog {
    Q_OBJECT
public:
    explicit TFormAdjoinEdit(QWidget* Parent = nullptr);

    QLineEdit* EditParentID = nullptr;
    QToolButton* BShowParentInfo = nullptr;
    QLineEdit* EditObjID = nullptr;
    QComboBox* ComboBoxName = nullptr;
    QLineEdit* EditLetter1 = nullptr;
    QLineEdit* EditLetter2 = nullptr;
    QComboBox* jur_phiz = nullptr;
    QComboBox* grazhdanstvo = nullptr;
    QComboBox* passport_tip = nullptr;
    QDateEdit* passport_date = nullptr;
    QListWidget* ListBoxJoiners = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;

    // Set while the controls are filled from a row: a change of the owner kind then waits.
    bool FLoading = false;
    // The plot layer "Показать информацию" searches (set by the caller).
    TMapXLayer* FPlotLayer = nullptr;
    // The adjoiner table the name shortcuts search (set by PrepareNew or LoadFromFeature).
    engine::Layer* FAdjoinerLayer = nullptr;
    const engine::Dataset* FAdjoinerDataset = nullptr;

    // A new owner of the plot PlotId named Name on AdjoinerLayer, with the proposed letters.
    void PrepareNew(const QString& PlotId, const QString& Name, TMapXLayer& AdjoinerLayer);
    // A stored owner from one of its rows; false after the error box.
    bool LoadFromFeature(const engine::Feature& Feature, const engine::Dataset& Dataset);
    // The run's name list (made from the "brd" rows of AdjoinerLayer when it does not exist yet)
    // into the name drop-down; false after the error box.
    bool LoadNameList(TMapXLayer& AdjoinerLayer);
    // The owners whose strips touch PlotFeature into "Соседние участки:"; failures leave it empty.
    bool LoadNeighbourList(TMapXLayer& AdjoinerLayer, const engine::Feature& PlotFeature);
    // Name into the name box and, when the table has person fields, the person data of the first
    // owner of that name; false after the error box.
    bool FillFromName(const QString& Name);
    // The dialog into every row of one owner: name and letters everywhere, the person data on the
    // "nam" row; false after the error box.
    bool WriteToFeatures(engine::Features& Features, const engine::Dataset& Dataset);
    // "Сохранить": the name and both letters given; false with a balloon at the first one missing.
    bool Validate();
    // Shows every person control, then hides those for a private person when the kind is "юр".
    void UpdatePersonControls();
    // "Показать информацию": the plot's data in a balloon.
    void BShowParentInfoClick();

    // The person controls in the dialog's order.
    const QList<QWidget*>& PersonControls() const { return PersonControls_; }
    // "field=value" for each person control (the creation context's AdjoinerPersonFields), and back.
    QStringList PersonFieldLines() const;
    void SetPersonFieldLines(const QStringList& Lines);

protected:
    void reject() override;

private:
    void buildControls();
    // Each person control from the field of its name in Row; a control whose field is missing is
    // disabled.
    void fillPersonControls(const engine::Feature& Row, const engine::Dataset& Dataset);
    QString controlText(QWidget* Control) const;
    void setControlText(QWidget* Control, const QString& Text);

    QList<QWidget*> PersonControls_;
    // The stored passport date when it did not read as a date (nothing, for a new owner), and whether
    // the picker still shows it untouched.
    QString StoredDateText_;
    bool DateUnread_ = true;
};
