// The frame of the two dialogs that make objects from a table's columns ("Построить точечные
// объекты", "Построить текстовые объекты"): the source table with its columns, the style button with
// its sample, the target table, and "Построить" / "Отменить", which closes only when every choice is
// made. Each dialog adds its own column rows, style picker and checks.
#pragma once

#include "engine/Style.h"

#include <QDialog>
#include <QImage>
#include <QList>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <utility>

class QComboBox;
class QGroupBox;
class QPushButton;

class TColumnObjectsDialog : public QDialog {
    Q_OBJECT
public:
    QGroupBox* GroupBoxStyle = nullptr;
    QComboBox* ComboBoxTables = nullptr;
    QComboBox* ComboBoxDstTables = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;

    engine::Style FStyle;
    QImage FSample; // 20 x 20, the style's sample

    // The sample and whatever depends on the choices.
    virtual void UpdateControls() = 0;
    // The first missing choice gets the focus and the warning balloon.
    virtual bool Validate() = 0;
    // Fills the column lists of the chosen source.
    virtual void ComboBoxTablesChange() = 0;
    void BOkClick();

protected:
    // Sources with the column names of each (same order), Targets the tables written into.
    TColumnObjectsDialog(const char* Name, const QString& Title, const QStringList& Sources,
                         const QList<QStringList>& SourceFields, const QStringList& Targets, QWidget* Parent);
    // The group box's rows: "Из таблицы:", Rows, "В таблицу:" and Extra across both columns (when
    // given); then the closing row and the connections. Called at the end of the dialog's constructor.
    void placeRows(std::initializer_list<std::pair<const char*, QWidget*>> Rows, QWidget* Extra);
    // The columns of the chosen source (none without a choice).
    QStringList sourceFields() const;
    // Opens Pick on FStyle; a picked style redraws the sample, a failure shows its error box.
    void pickStyle(const std::function<bool(engine::Style&, QWidget*)>& Pick);

private:
    QList<QStringList> FFields;
};
