// The table window: an MDI child that shows one table layer of one map window in a grid. Most of
// its commands are carried out by the map window that owns the layer; its own work is the grid,
// the text search and the export to a spreadsheet.
#pragma once

#include "app/mapwindow/MapWindowHost.h"
#include "documents/TMapXDataset.h"

#include <QPointer>
#include <QWidget>

class TFormMain;
class TFormMainMap;
class TMapXLayer;
class TOOCalc;
struct TMessages;

class TFormMainTable : public QWidget, public TableWindowHost {
    Q_OBJECT
public:
    explicit TFormMainTable(QWidget* Parent = nullptr);

    // Opens the grid on Layer of Map: caption, table name, read-only and server flags. Throws the
    // grid's exception; the caller frees the window then.
    void OpenTable(QWidget* MainForm, TFormMainMap* Map, TMapXLayer* Layer);
    // Makes a window on Layer of Map and opens it; the error box "Операция: Загрузка данных в
    // таблицу" and nullptr when it cannot be loaded.
    static TFormMainTable* Create(QWidget* MainForm, TFormMainMap* Map, TMapXLayer* Layer, bool ShowErrors);

    TMapXDataset* MapXDataset1 = nullptr;
    QWidget* FMainForm = nullptr;
    QPointer<TFormMainMap> FMapWindow;
    TMapXLayer* FLayerRecord = nullptr;
    bool FSearchFromCurrentRow = true;

    // The layer record while its map window still holds it, else nullptr.
    TMapXLayer* Record() const;

    // ---- TableWindowHost ----
    QWidget* Window() override { return this; }
    MapWindowHost* MapWindow() override;
    TMapXLayer* LayerRecord() override { return Record(); }
    QString RowPositionText() override;
    QString SelectionLayerName() override;
    bool HasCurrentRecord() override;
    QString GetModifiedLayerName() override;
    bool TakeSkipOnce() override;
    void LockDrawing() override { MapXDataset1->LockDrawing(); }
    void UnlockDrawing() override { MapXDataset1->UnlockDrawing(); }
    int RecordCount() override { return MapXDataset1->RecordCount(); }
    int CurrentRow() override { return MapXDataset1->CurrentRow(); }
    void GotoRow(int Row) override { MapXDataset1->GotoRow(Row); }
    void ReopenDataset() override;
    void MapSelectionChanged() override { MapXDataset1->MapSelectionChanged(); }
    void CloseWindow() override;
    void CloseTable() override;
    void CloseAllTables() override;
    void SaveTable() override;
    void RevertTable() override;
    void ClipboardCommand(int Command) override;
    void SelectionCommand(int Command) override;
    void ShowNextSelected() override;
    void ShowCurrentFeature() override;
    void ExportToWorkbook() override;
    void FindText() override;

    // The body of the export job (on the job's worker thread).
    void ExportTableJob(TOOCalc* Calc, TMessages& Msgs);

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void MapXDataset1Click();
    void MapXDataset1EditValue();
    void frameStateChanged(Qt::WindowStates Old, Qt::WindowStates New);
    bool FFrameConnected = false;
};

// The table window made last.
extern QPointer<TFormMainTable> FormMainTable;
