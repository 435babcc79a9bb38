/*
 * Lists the report template files, loads the chosen one into a single engine object and shows its
 * pages in a scrollable preview with rulers. A click on a row goes through PagesTemplClick to
 * LoadTemplate, which then brings the actions, labels and picture up to date. Rows carry raw
 * pointers to the entries in FTemplates, so both are emptied and refilled together. Initialize
 * makes the engine; before it the page commands return at once. The editor and the Word export are
 * reached through ReportsHooks, and the window hides for the editor until TakeBackTemplate shows
 * it again.
 */
#include "templates/window/TFormReports.h"

#include "app/mapwindow/MapWindowHost.h"
#include "core/base/Files.h"
#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "core/templates/TemplateUnits.h"
#include "templates/model/TFileTemplInfo.h"
#include "templates/model/TTemplate.h"
#include "templates/objects/TTemplMap.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

// Becomes null by itself when the window is destroyed, so it never dangles.
QPointer<TFormReports> FormReports;

namespace {

// Holds a raw TFileTemplInfo pointer owned by FTemplates; the row must go before the entry does.
constexpr int EntryRole = Qt::UserRole;
// Tells apart the two rows that can share one entry: 0 for the template itself, 1 for its Word
// counterpart.
constexpr int KindRole = Qt::UserRole + 1;
// Zoom percentages for CBScale indexes 0 to 5, so index 2 gives 100. The order must match the
// combo box; CBScaleChange handles indexes 6 to 8 as fits to the window.
const int ScaleZooms[] = {200, 150, 100, 75, 50, 25};

QString objsFile(const QString& Name)
{
    return GlobalVar.Settings.ObjsDir + QLatin1Char('/') + Name;
}

} // namespace

TFormReports::TFormReports() : QMainWindow(nullptr)
{
    setObjectName(QStringLiteral("FormReports"));
    setWindowTitle(QStringLiteral("Отчеты ") + GlobalVar.Title);
    setMinimumSize(620, 478);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_AlwaysShowToolTips, true);
    SetWindowKind(this, wkReports);

    makeAction(QStringLiteral("ACT_EDITOR"), QStringLiteral("Редактор"), QStringLiteral("Открыть редактор"),
               QStringLiteral("document-edit"), &TFormReports::ActEditorExecute);
    makeAction(QStringLiteral("ACT_NEW"), QStringLiteral("Новый"), QStringLiteral("Новый шаблон"),
               QStringLiteral("document-new"), &TFormReports::ActNewExecute);
    makeAction(QStringLiteral("ACT_DELETE"), QStringLiteral("Удалить"), QStringLiteral("Удалить шаблон"),
               QStringLiteral("edit-delete"), &TFormReports::ActDeleteExecute);
    makeAction(QStringLiteral("ACT_EXPORT_TO_MSWORD"), QStringLiteral("В Word"),
               QStringLiteral("Экспорт в Microsoft Word"), QStringLiteral("x-office-document"),
               &TFormReports::ActExportToWordExecute);
    makeAction(QStringLiteral("ACT_EXPORT_TO_CLIPBOARD"), QStringLiteral("В буфер"),
               QStringLiteral("Экспортировать в буфер обмена как картинку"), QStringLiteral("edit-copy"),
               &TFormReports::ActExportToClipboardExecute);
    makeAction(QStringLiteral("ACT_EXPORT_TO_FILE"), QStringLiteral("В картинку"),
               QStringLiteral("Сохранить отчет как графическое изображение в файл"),
               QStringLiteral("image-x-generic"), &TFormReports::ActExportToFileExecute);
    makeAction(QStringLiteral("ACT_PRINT"), QStringLiteral("Печать"),
               QStringLiteral("Отправить документ на печать"), QStringLiteral("document-print"),
               &TFormReports::ActPrintExecute);
    makeAction(QStringLiteral("ACT_PRINT_SETT"), QStringLiteral("Настройка"),
               QStringLiteral("Параметры принтера"), QStringLiteral("document-page-setup"),
               &TFormReports::ActPrintSettExecute);
    makeAction(QStringLiteral("ACT_RELOAD"), QStringLiteral("Обновить"),
               QStringLiteral("Обновить вид шаблона"), QStringLiteral("view-refresh"),
               &TFormReports::ActReloadExecute);
    makeAction(QStringLiteral("ACT_ZOOMIN"), QStringLiteral("ACT_ZOOMIN"),
               QStringLiteral("Увеличить масштаб (NUM+)"), QStringLiteral("zoom-in"),
               &TFormReports::ActZoomInExecute);
    makeAction(QStringLiteral("ACT_ZOOMOUT"), QStringLiteral("ACT_ZOOMOUT"),
               QStringLiteral("Уменьшить масштаб (NUM-)"), QStringLiteral("zoom-out"),
               &TFormReports::ActZoomOutExecute);
    makeAction(QStringLiteral("ACT_GUIDES"), QStringLiteral("Направляющие"),
               QStringLiteral("Показывать направляющие"), QStringLiteral("view-grid"),
               &TFormReports::ActGuidesExecute);
    Action(QStringLiteral("ACT_GUIDES"))->setCheckable(true);
    // The numeric keypad's plus and minus, no other modifier.
    Action(QStringLiteral("ACT_ZOOMIN"))->setShortcut(QKeySequence(Qt::KeypadModifier | Qt::Key_Plus));
    Action(QStringLiteral("ACT_ZOOMOUT"))->setShortcut(QKeySequence(Qt::KeypadModifier | Qt::Key_Minus));

    buildToolBar();
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    // Both builders must run before the addWidget calls, which need their panels, and before
    // UpdateActions and UpdatePageLabels at the end, which use the zoom and page controls.
    buildList();
    buildPreview();
    Splitter1->addWidget(PanelTermpls);
    Splitter1->addWidget(PanelPreview);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({250, 800});
    setCentralWidget(Splitter1);

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(status);

    TimerRulers = new QTimer(this);
    TimerRulers->setObjectName(QStringLiteral("TimerRulers"));
    TimerRulers->setInterval(50);
    connect(TimerRulers, &QTimer::timeout, this, &TFormReports::TimerRulersTimer);
    // Template is still null here, so the page actions start disabled and both page numbers read
    // 0.
    UpdateActions();
    UpdatePageLabels();
}

// Tears down in order of dependence: the timer and the editor stop using the engine first, then
// the list lets go of its entries, and the engine drops its pointers to the picture labels before
// it is deleted. The labels are child widgets and still exist at this point, because Qt deletes
// children only in the base class destructor.
TFormReports::~TFormReports()
{
    TimerRulers->stop();
    if (ReportsHooks().DestroyEditor)
        ReportsHooks().DestroyEditor();
    FreeTemplateInfos();
    if (Template) {
        Template->SetImages(nullptr, nullptr, nullptr);
        delete Template;
    }
}

QAction* TFormReports::Action(const QString& Name) const
{
    // Finds only actions parented directly to the window. An unknown name gives null, which the
    // callers here dereference at once, so a name must match its makeAction call exactly.
    return findChild<QAction*>(Name, Qt::FindDirectChildrenOnly);
}

// ---- start-up and the list ----

void TFormReports::Initialize()
{
    // The engine has to exist before LoadObjectLibraries and the editor's hook run, as both come
    // before the rest of its setup. A repeated call keeps the engine already made.
    if (!Template)
        Template = new TTemplate();
    ReadTemplateInfos();
    FillTemplateList();
    LoadObjectLibraries();
    if (ReportsHooks().CreateEditor)
        ReportsHooks().CreateEditor(*this);
    Template->SetupUnits(1);
    Template->SetHost(FReportsHost, this, nullptr);
    Template->SetImages(ImagePreview, ImageRulerTop, ImageRulerLeft);
    // The check mark is taken from the engine, so the button starts in agreement with what the
    // page shows.
    Action(QStringLiteral("ACT_GUIDES"))->setChecked(Template->ShowGrid());
    UpdateActions();
    UpdatePageLabels();
    UpdateZoomLabel();
}

// Empties the tree before the entries it points at are freed. Any TFileTemplInfo pointer kept from
// before this call is invalid afterwards.
void TFormReports::FreeTemplateInfos()
{
    if (PagesTempl) {
        // The list's items point at the entries: the selected one is remembered by its file.
        if (const TFileTemplInfo* selected = EntryOf(PagesTempl->selectedItems().value(0)))
            rememberedFile_ = selected->FileName;
        PagesTempl->clear();
    }
    FTemplates.clear();
}

void TFormReports::ReadTemplateInfos()
{
    FreeTemplateInfos();
    const QStringList names = ListFolderFiles(GlobalVar.Settings.ObjsDir, QStringLiteral("*.pet"), false);
    // Entries are stored in the reverse of the folder listing; the order the user sees comes from
    // the sort in FillTemplateList.
    for (qsizetype i = names.size() - 1; i >= 0; --i) {
        auto info = std::make_unique<TFileTemplInfo>();
        info->FileName = names[i];
        TTemplate::ReadTemplateInfo(*info);
        FTemplates.push_back(std::move(info));
    }
}

QString TFormReports::wordTemplateOf(const TFileTemplInfo& Info) const
{
    // Only the last suffix is replaced: "plan.v2.pet" looks for "plan.v2.dot". The folder is then
    // listed and compared without case, so "PLAN.V2.DOT" is found on a case-sensitive file system
    // too.
    const QString wanted = QFileInfo(Info.FileName).completeBaseName() + QStringLiteral(".dot");
    const QString folder = QFileInfo(objsFile(Info.FileName)).absolutePath();
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.dot")}, QDir::Files);
    for (const QString& f : files)
        if (f.compare(wanted, Qt::CaseInsensitive) == 0)
            return folder + QLatin1Char('/') + f;
    return {};
}

void TFormReports::FillTemplateList()
{
    // Must be read before the tree is cleared. After ReadTemplateInfos the tree is already empty,
    // and the name saved by FreeTemplateInfos is used instead; with nothing selected, the last
    // remembered file stays in force.
    if (const TFileTemplInfo* selected = EntryOf(PagesTempl->selectedItems().value(0)))
        rememberedFile_ = selected->FileName;
    const QString remembered = rememberedFile_;
    PagesTempl->setUpdatesEnabled(false);
    // With sorting on, every added row would be moved into place at once; it is switched back on
    // after the loop and the rows are ordered in one go.
    PagesTempl->setSortingEnabled(false);
    PagesTempl->clear();
    QTreeWidgetItem* select = nullptr;
    const QIcon plain = QIcon::fromTheme(QStringLiteral("text-x-generic"));
    const QIcon word = QIcon::fromTheme(QStringLiteral("x-office-document"));
    for (const auto& entry : FTemplates) {
        auto* item = new QTreeWidgetItem(PagesTempl, {entry->Description});
        item->setData(0, EntryRole, QVariant::fromValue<void*>(entry.get()));
        item->setData(0, KindRole, 0);
        item->setIcon(0, plain);
        // The file name is compared because the old entry objects may be gone. Only the plain row
        // is selected again, even when the " (DOT)" row was the selected one.
        if (!remembered.isEmpty() && entry->FileName == remembered)
            select = item;
        // A second row for the same entry, not a second entry: both rows store the same pointer
        // and differ in KindRole.
        if (!wordTemplateOf(*entry).isEmpty()) {
            auto* dot = new QTreeWidgetItem(PagesTempl, {entry->Description + QStringLiteral(" (DOT)")});
            dot->setData(0, EntryRole, QVariant::fromValue<void*>(entry.get()));
            dot->setData(0, KindRole, 1);
            dot->setIcon(0, word);
        }
    }
    PagesTempl->setSortingEnabled(true);
    PagesTempl->sortByColumn(0, Qt::AscendingOrder);
    if (select) {
        PagesTempl->setCurrentItem(select);
        PagesTempl->scrollToItem(select);
    }
    PagesTempl->setUpdatesEnabled(true);
}

TFileTemplInfo* TFormReports::EntryOf(QTreeWidgetItem* Item) const
{
    // A null item gives a null entry, so callers can pass selectedItems().value(0) directly when
    // nothing is selected.
    return Item ? static_cast<TFileTemplInfo*>(Item->data(0, EntryRole).value<void*>()) : nullptr;
}

int TFormReports::KindOf(QTreeWidgetItem* Item) const
{
    return Item ? Item->data(0, KindRole).toInt() : 0;
}

void TFormReports::LoadObjectLibraries()
{
    Template->LoadStandardObjects();
    Template->LoadObjectLibrary();
}

void TFormReports::SelectTemplateFile(const QString& FileName)
{
    ReadTemplateInfos();
    FillTemplateList();
    // FillTemplateList may have selected the remembered file again; that selection is dropped so
    // that only FileName, or nothing, ends up selected.
    PagesTempl->clearSelection();
    for (int i = 0; i < PagesTempl->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = PagesTempl->topLevelItem(i);
        const TFileTemplInfo* entry = EntryOf(item);
        // The first match wins. Rows are sorted ascending by caption and the " (DOT)" caption
        // extends the plain one, so the plain row of the entry is reached first.
        if (entry && entry->FileName.compare(FileName, Qt::CaseInsensitive) == 0) {
            PagesTempl->setCurrentItem(item);
            PagesTempl->scrollToItem(item);
            return;
        }
    }
    PagesTempl->setCurrentItem(nullptr);
}

void TFormReports::ReloadTemplates()
{
    // Reading frees the old entries and leaves the tree empty, so the refill has to follow.
    ReadTemplateInfos();
    FillTemplateList();
}

// ---- the template shown ----

void TFormReports::PagesTemplClick()
{
    const QList<QTreeWidgetItem*> selected = PagesTempl->selectedItems();
    if (!selected.isEmpty())
        LoadTemplate(EntryOf(selected.first()), KindOf(selected.first()));
}

// Replaces the engine's content with the file of Info. A failed load or an exception is shown as
// an error, and the actions, labels and zoom are still refreshed afterwards, so they follow the
// state the engine was left in.
void TFormReports::LoadTemplate(TFileTemplInfo* Info, int Kind)
{
    if (!Info || !Template)
        return;
    QStringList skipped;
    try {
        Template->Clear();
        Template->FFileName = Info->FileName;
        if (!Template->LoadFromFile(Info->FileName)) {
            ShowError(QStringLiteral("Составление отчета"), LastMessage);
        } else {
            // Copied now and shown only at the end, so the warning does not hold up the drawing of
            // the page.
            skipped = Template->FLoadMessages;
            // Looked up again instead of trusting the row, since the file may have vanished after
            // the list was filled. Without it, or without the hook, a " (DOT)" row just loads the
            // template.
            const QString dot = wordTemplateOf(*Info);
            if (Kind == 1 && !dot.isEmpty() && ReportsHooks().FillWordTemplate)
                ReportsHooks().FillWordTemplate(*Template, dot);
        }
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Составление отчета"), QString::fromUtf8(e.what()));
    }
    UpdateActions();
    UpdatePageLabels();
    UpdateZoomLabel();
    RefreshPreview(true);
    if (!skipped.isEmpty())
        ShowWarning(skipped.join(QLatin1Char('\r')));
}

// Rebuild chooses RedrawAll over Redraw; either way ShowPreview comes last to bring the result to
// the screen. Without a loaded template nothing is done.
void TFormReports::RefreshPreview(bool Rebuild)
{
    if (!Template || !Template->IsLoaded())
        return;
    if (Rebuild)
        Template->RedrawAll();
    else
        Template->Redraw(nullptr);
    Template->ShowPreview();
}

void TFormReports::UpdateActions()
{
    // The null test comes first, so this works before Initialize has made the engine.
    const bool loaded = Template && Template->IsLoaded();
    for (const char* name : {"ACT_DELETE", "ACT_EXPORT_TO_CLIPBOARD", "ACT_EXPORT_TO_FILE", "ACT_PRINT",
                             "ACT_RELOAD", "ACT_ZOOMIN", "ACT_ZOOMOUT", "ACT_GUIDES"})
        Action(QLatin1String(name))->setEnabled(loaded);
    // An empty std::function converts to false, so the editor and Word actions also need their
    // hook installed. UpdateActions has to run again if hooks change later.
    Action(QStringLiteral("ACT_EDITOR"))->setEnabled(loaded && bool(ReportsHooks().ShowEditor));
    Action(QStringLiteral("ACT_EXPORT_TO_MSWORD"))->setEnabled(loaded && bool(ReportsHooks().ExportToWord));
    Action(QStringLiteral("ACT_NEW"))->setEnabled(true);
    PanelZoom->setVisible(loaded);
    PanelPage->setVisible(loaded);
}

void TFormReports::UpdatePageLabels()
{
    const bool loaded = Template && Template->IsLoaded();
    BPage->setText(QString::number(loaded ? Template->CurrentPage() : 0));
    LPageAll->setText(QString::number(loaded ? Template->PageCount() : 0));
}

void TFormReports::UpdateZoomLabel()
{
    LZoom->setText(QString::number(Template ? Template->Zoom() : 100) + QStringLiteral("%"));
}

// ---- commands ----

void TFormReports::ActEditorExecute()
{
    if (!ReportsHooks().ShowEditor)
        return;
    // TakeBackTemplate shows the window again when the editor hands the template back.
    hide();
    ReportsHooks().ShowEditor(*this, false);
}

void TFormReports::ActNewExecute()
{
    if (!Template)
        return;
    Template->NewTemplate();
    UpdatePageLabels();
    UpdateZoomLabel();
    UpdateActions();
    RefreshPreview(true);
    // Without an editor the new template simply stays in the preview of this window.
    if (!ReportsHooks().ShowEditor)
        return;
    hide();
    ReportsHooks().ShowEditor(*this, true);
}

// Deletes the selected template's file, its Word counterpart and their rows. Only the plain row
// can start this; on a " (DOT)" row nothing happens.
void TFormReports::ActDeleteExecute()
{
    QTreeWidgetItem* item = PagesTempl->selectedItems().value(0);
    TFileTemplInfo* entry = EntryOf(item);
    if (!entry || KindOf(item) != 0)
        return;
    if (entry->FileName.isEmpty()) {
        ShowWarning(QStringLiteral("Шаблон еще не был сохранен."));
        return;
    }
    if (AskConfirmation(QStringLiteral("Удалить шаблон \"") + entry->Description + QStringLiteral("\"?"),
                        mbYes | mbCancel) != mrYes)
        return;
    const QString file = objsFile(entry->FileName);
    // A file that is already missing counts as deleted, so its stale rows can still be removed. A
    // failed removal returns before anything else has changed.
    if (QFile::exists(file) && !QFile::remove(file)) {
        ShowError(QStringLiteral("Ошибка"),
                  QStringLiteral("Не удается удалить файл \"") + file + QStringLiteral("\"."));
        return;
    }
    // Found before the entry is freed, as the name comes from it. Failure to remove this file is
    // only reported; the template's own file is gone by now, so the rows go regardless.
    const QString dot = wordTemplateOf(*entry);
    if (!dot.isEmpty() && !QFile::remove(dot))
        ShowError(QStringLiteral("Ошибка"),
                  QStringLiteral("Не удается удалить файл \"") + dot + QStringLiteral("\"."));
    // The entry's own items go, the " (DOT)" one included; then the entry.
    for (int i = PagesTempl->topLevelItemCount() - 1; i >= 0; --i)
        if (EntryOf(PagesTempl->topLevelItem(i)) == entry)
            delete PagesTempl->takeTopLevelItem(i);
    // Comes last because the loop above compares against entry, which is freed here. The search
    // finds it, since rows point only at elements of FTemplates.
    FTemplates.erase(std::find_if(FTemplates.begin(), FTemplates.end(),
                                  [entry](const auto& e) { return e.get() == entry; }));
}

void TFormReports::ActExportToWordExecute()
{
    if (!Template || !Template->IsLoaded() || !ReportsHooks().ExportToWord)
        return;
    if (AskConfirmation(QStringLiteral("Начать экспорт документа в Word?"), mbOKCancel) == mrCancel)
        return;
    ReportsHooks().ExportToWord(*Template);
}

void TFormReports::ActExportToClipboardExecute()
{
    if (Template && Template->IsLoaded())
        Template->CopyPageToClipboard();
}

void TFormReports::ActExportToFileExecute()
{
    if (Template && Template->IsLoaded())
        Template->SavePageImages(QString());
}

void TFormReports::ActPrintExecute()
{
    if (Template)
        Template->Print();
}

void TFormReports::ActPrintSettExecute()
{
    // Nothing is redrawn unless the page setup reports true.
    if (Template && Template->ExecutePageSetup())
        RefreshPreview(false);
}

// Redraws what the engine already holds; the template file is not loaded again.
void TFormReports::ActReloadExecute()
{
    if (Template && Template->IsLoaded()) {
        Template->RedrawAll();
        Template->ShowPreview();
    }
}

void TFormReports::ActGuidesExecute()
{
    if (!Template)
        return;
    // The action is checkable, so Qt has already flipped its mark when the click arrives and
    // isChecked gives the new state.
    Template->SetShowGrid(Action(QStringLiteral("ACT_GUIDES"))->isChecked());
    RefreshPreview(false);
}

void TFormReports::ActZoomInExecute()
{
    if (!Template)
        return;
    Template->ZoomIn();
    Template->ShowPreview();
    UpdateZoomLabel();
}

void TFormReports::ActZoomOutExecute()
{
    if (!Template)
        return;
    Template->ZoomOut();
    Template->ShowPreview();
    UpdateZoomLabel();
}

// Indexes 0 to 5 set a fixed percentage, 6 fits the width, 7 the height and 8 picks one of the
// two. With no current item the index is -1 and the zoom stays as it was.
void TFormReports::CBScaleChange()
{
    if (!Template)
        return;
    const int index = CBScale->currentIndex();
    // The outer size of the scroll area, frame and scroll bars included, not that of its viewport.
    const int w = ScrollBox1->width(), h = ScrollBox1->height();
    if (index >= 0 && index < 6)
        Template->SetZoom(ScaleZooms[index]);
    else if (index == 6)
        Template->ZoomToWidth(w, h);
    else if (index == 7)
        Template->ZoomToHeight(w, h);
    else if (index == 8) {
        // The panel's shape alone decides, not the page's: a panel of 900 by 600 fits the height,
        // one of 500 by 700 the width.
        if (PanelPreview->width() >= PanelPreview->height())
            Template->ZoomToHeight(w, h);
        else
            Template->ZoomToWidth(w, h);
    }
    Template->ShowPreview();
    UpdateZoomLabel();
}

void TFormReports::SetScaleIndex(int Index)
{
    // setCurrentIndex emits its change signal before it returns, so the flag must be up during the
    // call and down right after it.
    scaleSignalsBlocked_ = true;
    CBScale->setCurrentIndex(Index);
    scaleSignalsBlocked_ = false;
}

void TFormReports::BPageClick()
{
    // popup returns at once; the menu opens with its corner at the top left of the button.
    PopupMenuPages->popup(BPage->mapToGlobal(QPoint(0, 0)));
}

void TFormReports::PopupMenuPagesPopup()
{
    // Every page item made by the engine reports back to PageItemClick through this callback.
    if (Template)
        Template->FillPageMenu(PopupMenuPages, [this](QAction* Item) { PageItemClick(Item); });
}

void TFormReports::PageItemClick(QAction* Item)
{
    if (!Template || !Template->GoToPage(Item))
        return;
    // The item's data carries the page number: an item holding 3 makes page 3 current. The labels
    // are read back from the engine, so they follow.
    Template->SetCurrentPage(Item->data().toInt());
    UpdatePageLabels();
}

// The parameter hides the member of the same name: the pictures go to the argument, while
// RefreshPreview and the labels read the member. Both must therefore be the same engine.
void TFormReports::TakeBackTemplate(TTemplate& Template)
{
    Template.SetImages(ImagePreview, ImageRulerTop, ImageRulerLeft);
    RefreshPreview(false);
    UpdateActions();
    UpdatePageLabels();
    UpdateZoomLabel();
    show();
    raise();
    activateWindow();
}

void TFormReports::PreviewActiveMap()
{
    if (!Template)
        return;
    // Calling an empty std::function throws, so EditorVisible is tested before it is asked. The
    // editor is closed before its template is replaced below.
    if (ReportsHooks().EditorVisible && ReportsHooks().EditorVisible() && ReportsHooks().CloseEditor)
        ReportsHooks().CloseEditor();
    // Set again because FReportsHost may have been assigned or changed since Initialize.
    Template->SetHost(FReportsHost, this, nullptr);
    Template->NewTemplate();
    auto map = std::make_unique<TTemplMap>(Template);
    map->SetMapWindow(0, true);
    // The map object is fully set up before this move; afterwards map is null and must not be
    // used.
    Template->AddObject(std::move(map));
    Template->RedrawAll();
    Template->ShowPreview();
}

// ---- rulers, dragging, show and close ----

void TFormReports::TimerRulersTimer()
{
    if (!Template)
        return;
    const QScrollBar* hBar = ScrollBox1->horizontalScrollBar();
    const QScrollBar* vBar = ScrollBox1->verticalScrollBar();
    // A hidden bar counts as position 0, meaning the whole page fits in that direction.
    const int h = hBar->isVisible() ? hBar->value() : 0;
    const int v = vBar->isVisible() ? vBar->value() : 0;
    // Newly built rulers are drawn even if nothing was scrolled, and the flag is cleared so this
    // happens once. Otherwise drawing is limited to ticks where a position changed. The last two
    // positions passed are one less than the current ones, so they always differ: at 40 the call
    // gets 40 and 39.
    if (Template->FRulersBuilt) {
        Template->DrawRulers(h, v, h - 1, v - 1, nullptr);
        Template->FRulersBuilt = false;
    } else if (h != FLastScrollX || v != FLastScrollY) {
        Template->DrawRulers(h, v, h - 1, v - 1, nullptr);
        FLastScrollX = h;
        FLastScrollY = v;
    }
}

// Lets the user drag the page with the mouse. Press and release on the preview, and moves during a
// drag, are consumed; everything else goes on to the base class.
bool TFormReports::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == ImagePreview) {
        switch (Event->type()) {
        case QEvent::MouseButtonPress: {
            const QPoint at = static_cast<QMouseEvent*>(Event)->position().toPoint();
            FDragging = true;
            FDragStartX = at.x();
            FDragStartY = at.y();
            return true;
        }
        case QEvent::MouseMove: {
            if (!FDragging)
                break;
            const QPoint at = static_cast<QMouseEvent*>(Event)->position().toPoint();
            FDragX = at.x();
            FDragY = at.y();
            QScrollBar* hBar = ScrollBox1->horizontalScrollBar();
            QScrollBar* vBar = ScrollBox1->verticalScrollBar();
            // Scrolls by half the distance from the press point: pressed at 100 and now at 60, the
            // bar moves by 20. Positions are relative to the label, which itself shifts with the
            // scrolling, so the same cursor place then reads 80 and a further move event there
            // adds 10. Dividing by 2.0 keeps the half for RoundHalfEven, which turns 2.5 into 2
            // and 3.5 into 4.
            if (hBar->isVisible())
                hBar->setValue(hBar->value() + RoundHalfEven((FDragStartX - FDragX) / 2.0));
            if (vBar->isVisible())
                vBar->setValue(vBar->value() + RoundHalfEven((FDragStartY - FDragY) / 2.0));
            return true;
        }
        case QEvent::MouseButtonRelease:
            FDragging = false;
            return true;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(Watched, Event);
}

void TFormReports::showEvent(QShowEvent* Event)
{
    QMainWindow::showEvent(Event);
    // No scroll position is -1, so the first timer tick after showing draws the rulers even if
    // nothing has moved.
    FLastScrollX = -1;
    TimerRulers->start();
    UpdateActions();
    UpdatePageLabels();
    UpdateZoomLabel();
}

void TFormReports::closeEvent(QCloseEvent* Event)
{
    // showEvent starts the timer again, so the rulers are not polled while the window is closed.
    TimerRulers->stop();
    Event->accept(); // hidden only: the list, the template and the zoom stay
}
