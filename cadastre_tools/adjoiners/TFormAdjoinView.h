// "Смежники участка": the adjoining owners of one plot, one line per owner (its obj_id, name and
// letters), from which one owner is edited in "Редактировать смежника", one deleted or all deleted.
//
// Decisions:
// - A line stands for every row of its obj_id among the rows given to Fill; its texts are those of
//   the first such row. Editing and deleting work on those rows only.
// - A read-only adjoiner table disables the three change buttons; Delete and a double click then do
//   nothing.
// - Sorting compares texts as the Windows program did: Latin letters without regard to case, every
//   other character by its byte in the Cyrillic code page ("10" before "9"). The column last sorted
//   by is kept for the run (AdjoinViewSortColumn).
// - Changes run inside the map window's update bracket; a failure keeps the line, rows deleted
//   before it stay deleted.
#pragma once

#include "engine/Features.h"

#include <QDialog>

class QPushButton;
class QStandardItemModel;
class QTableView;
class MapWindowContext;
class TMapXLayer;

// The column the list was last sorted by (0 at start).
extern int AdjoinViewSortColumn;

// "A" < "B" as the list sorts them.
bool AdjoinViewTextLess(const QString& A, const QString& B);

class TFormAdjoinView : public QDialog {
    Q_OBJECT
public:
    explicit TFormAdjoinView(QWidget* Parent = nullptr);

    QTableView* ListView1 = nullptr;
    QStandardItemModel* Items = nullptr;
    QPushButton* BEdit = nullptr;
    QPushButton* BDelete = nullptr;
    QPushButton* BDeleteAll = nullptr;
    QPushButton* BCancel = nullptr;

    // Every row of the plot's owners, the plot and adjoiner layers, the window whose update bracket
    // the changes run in, and whether the adjoiner table is read-only.
    engine::Features FFeatures;
    TMapXLayer* FPlotLayer = nullptr;
    TMapXLayer* FAdjoinerLayer = nullptr;
    MapWindowContext* FMapWindow = nullptr;
    bool FReadOnly = false;

    // One line per obj_id of Features (read inside the layer's access bracket); keeps the layers
    // and the rows. False after the error box when the rows cannot be read.
    bool Fill(const QString& PlotId, TMapXLayer* PlotLayer, const engine::Features& Features,
              TMapXLayer* AdjoinerLayer);
    // The line's texts: "Код", "Название", "Буквы" (0-based line).
    QString ItemText(int Line, int Column) const;
    int ItemCount() const;

    void BEditClick();
    void BDeleteClick();
    void BDeleteAllClick();
    // Sorts the lines by Column and remembers it.
    void SortBy(int Column);

protected:
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // The line selected (-1 when none).
    int currentLine() const;
    // The rows of FFeatures whose obj_id is Id.
    engine::Features ownerRows(const QString& Id) const;
    void addLine(const QString& Id, const QString& Name, const QString& Letters);
};
