// The reports window: the template files of the Objs folder in a list, the chosen template's current
// page in a zoomable, scrollable preview with rulers, paging, printing, the page on the clipboard or
// as picture files. It makes and owns the program's one template engine (Template). A top-level
// window of its own (not an MDI child) tagged wkReports; closing it only hides it.
//
// Decisions:
// - Deleting a template that cannot be deleted says so and keeps its entries; the " (DOT)" entry
//   removed with a template is its own, not the first one of the same caption.
// - A template whose load skipped objects shows the engine's skip messages once, as one warning,
//   after its page is drawn.
// - The template editor and the office export come from the folders that build them (ReportsHooks):
//   their actions are enabled only when an entry is installed.
#pragma once

#include "templates/window/ReportsWindowHost.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QScrollArea;
class QSplitter;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class ReportsHost;
struct TFileTemplInfo;
class TTemplate;

class TFormReports : public QMainWindow, public ReportsWindowHost {
    Q_OBJECT
public:
    TFormReports();
    ~TFormReports() override;

    // Start-up, once: the engine (Template), the list, the object libraries, the screen scale and
    // the engine's host and picture controls.
    void Initialize();
    // The print preview of the active map window on a new one-object page.
    void PreviewActiveMap();
    // The editor's side of the window (ReportsWindowHost.h).
    void TakeBackTemplate(TTemplate& Template) override;
    void SelectTemplateFile(const QString& FileName) override;
    void ReloadTemplates() override;
    // CBScale shows Index without changing the zoom.
    void SetScaleIndex(int Index) override;

    void ReadTemplateInfos();
    void FillTemplateList();
    void FreeTemplateInfos();
    void LoadObjectLibraries();
    // Kind 0: the plain entry, 1: the " (DOT)" entry.
    void LoadTemplate(TFileTemplInfo* Info, int Kind);
    void RefreshPreview(bool Rebuild);
    void UpdateActions();
    void UpdatePageLabels();
    void UpdateZoomLabel();

    // The actions and controls, by their names in the window.
    QAction* Action(const QString& Name) const;
    TFileTemplInfo* EntryOf(QTreeWidgetItem* Item) const;
    int KindOf(QTreeWidgetItem* Item) const;

    // The program the window serves (not owned; the reports window's start gives the program's host).
    ReportsHost* FReportsHost = nullptr;
    std::vector<std::unique_ptr<TFileTemplInfo>> FTemplates;
    int FLastScrollX = -1, FLastScrollY = -1;
    bool FDragging = false;
    int FDragStartX = 0, FDragStartY = 0, FDragX = 0, FDragY = 0;

    QToolBar* ToolBarMenu = nullptr;
    QWidget* PanelTermpls = nullptr;
    QTreeWidget* PagesTempl = nullptr;
    QSplitter* Splitter1 = nullptr;
    QWidget* PanelPreview = nullptr;
    QLabel* PanelRulerNull = nullptr;
    QLabel* ImageRulerTop = nullptr;
    QLabel* ImageRulerLeft = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QLabel* ImagePreview = nullptr;
    QWidget* PanelCmds = nullptr;
    QWidget* PanelPage = nullptr;
    QWidget* PanelZoom = nullptr;
    QToolButton* BPage = nullptr;
    QLabel* LPageAll = nullptr;
    QComboBox* CBScale = nullptr;
    QLabel* LZoom = nullptr;
    QMenu* PopupMenuPages = nullptr;
    QMenu* PopupMenuTempls = nullptr;
    QTimer* TimerRulers = nullptr;

    // Handlers, by the names of their controls.
    void PagesTemplClick();
    void ActNewExecute();
    void ActEditorExecute();
    void ActDeleteExecute();
    void ActExportToWordExecute();
    void ActExportToClipboardExecute();
    void ActExportToFileExecute();
    void ActPrintExecute();
    void ActPrintSettExecute();
    void ActReloadExecute();
    void ActGuidesExecute();
    void ActZoomInExecute();
    void ActZoomOutExecute();
    void CBScaleChange();
    void BPageClick();
    void PopupMenuPagesPopup();
    void PageItemClick(QAction* Item);
    void TimerRulersTimer();

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QAction* makeAction(const QString& Name, const QString& Caption, const QString& Hint, const QString& Icon,
                        void (TFormReports::*Handler)());
    void buildToolBar();
    void buildList();
    void buildPreview();
    // The Word template beside Info's file, found without regard to case; empty when there is none.
    QString wordTemplateOf(const TFileTemplInfo& Info) const;
    bool scaleSignalsBlocked_ = false;
    // The file of the entry selected before the list was emptied, selected again when it is refilled.
    QString rememberedFile_;
};

// The program's one reports window (made by the start); none before that.
extern QPointer<TFormReports> FormReports;
