// "Создать тематическую карту": a theme of one of six kinds on a data layer of the map window,
// from one field, several fields (charts) or an expression. The engine computes and draws it.
//
// Decisions:
// - For the numeric kinds a text, date or logical column is offered as "Val(" + name + ")";
//   computed fields (expressions already added) are offered as they are.
// - A name already taken gets "_2", "_3", ... appended.
#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class MapWindowContext;

namespace engine {
class Dataset;
}

class TFormThemeAdd : public QDialog {
    Q_OBJECT
public:
    explicit TFormThemeAdd(QWidget* Parent = nullptr);

    // Appends a table of the list with its dataset.
    void AddTable(const QString& Name, engine::Dataset* Dataset);
    void UpdateControls();
    void FillFields();
    bool ValidateInput();
    // The chosen fields: the checked items in list order (charts) or the current item.
    QStringList ChosenFields() const;
    // The theme name on the chosen table for Fields: unique among the dataset's themes.
    QString ThemeName(const QStringList& Fields) const;

    void BBuildFieldClick();
    void BOkClick();

    QListWidget* ListTypes = nullptr;
    QComboBox* ListTables = nullptr;
    QListWidget* ListFields = nullptr;
    QPushButton* BBuildField = nullptr;
    QCheckBox* CheckBoxShowSett = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;
    QLabel* LabelTables = nullptr;
    QLabel* LabelFields = nullptr;
    QList<engine::Dataset*> FDatasets;

private:
    int type() const;
    engine::Dataset* dataset() const;
    bool multiField() const;
};

// The map window's "Создать тематическую карту": the dialog on the window's data layers.
void CreateThematicMap(MapWindowContext& Map);
