// The in-memory model of one print template: a sheet of a given size in whole millimetres with
// margins, a numbered list of pages, and an ordered list of drawable objects (later ones on top),
// with the object libraries of the palette. The program has one instance for its whole run
// (Template), made by the reports window; the reports window and the template editor load templates
// into it, show, edit and print it.
//
// The unit state (pixels per millimetre, printer offsets, hatch line width) is the program's one scale
// of core/templates/TemplateUnits.h: SetupUnits sets it from the engine's printer or the screen, and every
// conversion here goes through MmToPxX / MmToPxY of core (rounding halves to even).
//
// Decisions:
// - Loading keeps every message of an object it had to skip (FLoadMessages, also joined in
//   LastMessage), so that the caller can show them once after loading.
// - Saving writes a temporary file beside the target and renames it into place: a failed save leaves
//   the old template as it was.
// - Continuation pages never make the template longer than 10 pages, and a request that would need
//   fewer than none adds none.
// - Creating the engine sets the run's month names to the Ukrainian ones (core/base/DateTimeText.h).
#pragma once

#include "core/base/Types.h"
#include "templates/model/TFileTemplInfo.h"
#include "templates/objects/TFileObjInfo.h"
#include "templates/objects/TPagePicture.h"
#include "templates/objects/TTemplCustomObject.h"
#include "templates/objects/TemplateSheet.h"

#include <QImage>
#include <QList>
#include <QPicture>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

struct TMessages;

class QAction;
class QFont;
class QLabel;
class QMenu;
class QPainter;
class QPrinter;
class QWidget;
class ReportsHost;
class TOOWriter;
class TTemplLineReader;
class TTemplUserObject;

// The kinds of templates (KindOfTemplate).
enum TTemplateKind : quint8 {
    tkSystem = 0,
    tkArchive = 1,
    tkOrdinary = 2,
    tkEstimate = 3,
    tkExchange = 4,
    tkBlank = 5,
};

class TTemplate : public TTemplateSheet {
public:
    TTemplate();
    ~TTemplate() override;
    TTemplate(const TTemplate&) = delete;
    TTemplate& operator=(const TTemplate&) = delete;

    // ---- the model ----
    QString FCaption;
    QString FClassName;
    QString FDescription;
    QString FThematic;
    QString FDefaultThematic;
    quint8 FKind = tkOrdinary;
    quint8 FDefaultKind = tkSystem;
    quint8 FAmountLanguage = 0; // 0 Ukrainian, 1 Russian; kept for the whole run
    QImage FBackground;         // the page's background picture; null when none
    bool FLoaded = false;
    bool FSmoothPreview = false;
    int FPageCount = 0;
    QString FPageNames; // page names joined with "|"
    int FZoom = 100;
    int FRulerSize = 21;
    bool FShowGrid = false;
    int FDefaultPageWidth = 210, FDefaultPageHeight = 297;
    int FDefaultMarginTop = 25, FDefaultMarginLeft = 25, FDefaultMarginBottom = 25, FDefaultMarginRight = 25;
    int FDefaultPageCount = 1;
    QPointer<QWidget> FReportsForm;
    QPointer<QWidget> FHost;
    QPointer<QLabel> FRulerTopImage, FRulerLeftImage, FPreviewImage;
    int FPageWidth = 0, FPageHeight = 0;
    TPagePicture FPreview;
    QImage FPreviewBitmap;
    QImage FRulerTopBitmap, FRulerLeftBitmap;
    QString FFileName; // relative to the Objs folder; empty for a new template
    TTemplObjectList FObjects;
    QList<TTemplCustomObject*> FTables; // the table objects, collected by SetCurrentPage
    TFileObjInfoList FStandardObjects;
    TFileObjInfoList FLibraryObjects;
    int FTileCount = 0, FTileCols = 0, FTileRows = 0;
    QList<TRect> FTiles;
    bool FRulersBuilt = false;
    bool FShowCopyrights = true;
    bool FProtection = false;
    QString FBackgroundFile; // the background picture named by the template ("" when none is named)
    QString FCustomFields;   // kept and written back unchanged
    QStringList FLoadMessages;

    // ---- files read in part ----
    // The last load of FileName (relative to the Objs folder) read it in part (Partly) or whole.
    void MarkReadInPart(const QString& FileName, bool Partly);
    // The last load of FileName read it in part, and nothing has been written over it since.
    bool IsReadInPart(const QString& FileName) const;

    // ---- units ----
    // Mode 0: the scale and unprintable offsets of the engine's printer; 1: the screen's; any other
    // mode keeps the scale. Every mode sets LineUnit by its rule and ends in SetTemplateUnits.
    void SetupUnits(int Mode);
    // The engine's printer (made on first use; the print dialogs change it).
    QPrinter& Printer();
    // The printer's orientation from the page: landscape when the page is wider than high.
    void ApplyPageOrientation();
    int PrinterPageWidthMm();
    int PrinterPageHeightMm();
    TRect MmRectToPx(const TRect& R) const;
    TRect PxRectToMm(const TRect& R) const;
    int ZoomValue(int V) const;
    int UnzoomValue(int V) const;
    TRect ZoomRect(const TRect& R) const;
    TRect UnzoomRect(const TRect& R) const;
    int PageWidthPx(bool Zoomed) const;
    int PageHeightPx(bool Zoomed) const;
    int MarginTopPx(bool Zoomed) const;
    int MarginLeftPx(bool Zoomed) const;
    int MarginBottomPx(bool Zoomed) const;
    int MarginRightPx(bool Zoomed) const;
    TRect PageRectPx(bool Zoomed) const;
    TRect PrintableRectPx(bool Zoomed) const;

    // ---- accessors ----
    bool IsLoaded() const { return FLoaded; }
    int Zoom() const { return FZoom; }
    int PageCount() const { return FPageCount; }
    int CurrentPage() const { return FCurrentPage; }
    int RulerSize() const { return FRulerSize; }
    bool ShowGrid() const { return FShowGrid; }
    void SetShowGrid(bool Value) { FShowGrid = Value; }
    void SetSmoothPreview(bool Value) { FSmoothPreview = Value; }
    void SetPageCount(int Value) { FPageCount = Value; }
    void SetPageNames(const QString& Value) { FPageNames = Value; }
    // Stores the zoom; the rulers are built again for it when the preview next shows.
    void SetZoom(int Value);
    // "Страница № " + N, and " - " + the N-th page name when that is not empty.
    QString PageCaption(int N) const;

    // ---- lifecycle and binding ----
    // The program around the template (not owned), the reports window and the form the dialogs go over.
    void SetHost(ReportsHost* Program, QWidget* ReportsForm, QWidget* Host);
    // Each control given replaces the stored one; the old preview control's picture is removed first.
    void SetImages(QLabel* Preview, QLabel* RulerTop, QLabel* RulerLeft);
    // Empties the template for a load or a new one; the description, the copyright line, the
    // protection and the language of amounts stay.
    void Clear();
    void NewTemplate();

    // ---- pages ----
    // Makes N current; every object hears PageChanged and the table objects are collected again.
    void SetCurrentPage(int N);
    void InsertTablePages(int AfterPage, int& Count) override;
    void PaginateOutputFile(TTemplCustomObject* Obj, const QPainter* Canvas, const QString& Text,
                            TTextPagination* Layout = nullptr, bool OwnsPages = true) override;

    // ---- objects ----
    bool AddObject(TTemplObjectPtr Obj);
    // Frees every object, the last first.
    void ClearObjects();
    // Places a new object for the editor at Rect (mm; a click when the rectangle has no size, which
    // keeps the class's default size); false with LastMessage when the class is unknown or its
    // library file cannot be read.
    bool CreateObject(const QString& ClassName, const TRect& Rect, bool KeepSize);
    // Creates one object of a file while reading it (model/TemplateFileReader.h).
    bool ReadObject(const QString& ClassName, TTemplLineReader& F);
    // Selection: the editor's selected objects; it holds the new group, or the ungrouped members.
    void GroupObjects(QList<TTemplCustomObject*>& Selection);
    void UngroupObject(QList<TTemplCustomObject*>& Selection);
    // The text objects after Map (a map object on its page) up to the next map object that show one
    // of the map-dependent information items.
    void CollectMapTexts(TTemplCustomObject* Map, QList<TTemplCustomObject*>& List) const;
    // The object of the list that holds Obj; -1 when it is none of them.
    int IndexOfObject(const TTemplCustomObject* Obj) const;

    // ---- libraries ----
    void LoadObjectLibrary();
    void LoadStandardObjects();
    void FreeObjectLibrary() { FLibraryObjects.clear(); }
    void FreeStandardObjects() { FStandardObjects.clear(); }
    TFileObjInfoPtr FindLibraryObject(const QString& ClassName) const;
    TFileObjInfoPtr FindObjectClass(const QString& ClassName) const;

    // ---- files ----
    // FileName relative to the Objs folder (model/TemplateFileReader.h, TemplateFileWriter.h).
    bool LoadFromFile(const QString& FileName);
    bool SaveToFile(const QString& FileName, bool Backup);
    // Writes the open template under FFileName. A protected template is written only when its password
    // is given ("Шаблон защищен от редактирования"); a refusal is false with LastMessage empty.
    bool Save();
    void ResolveVariable(const QString& Text, int& Value, int Default) const override;
    // The description, category and kind of Info.FileName; false when it cannot be read.
    static bool ReadTemplateInfo(TFileTemplInfo& Info);
    // The palette entry of Info.FileName; false when it cannot be read.
    static bool ReadObjectInfo(TFileObjInfo& Info);

    // ---- preview (TTemplatePreview.cpp) ----
    // The objects of the template in list order, for RenderPage / Redraw.
    QList<TTemplCustomObject*> ObjectList() const;
    // Draws the current page into FPreview (unzoomed page size) and recomputes the tiles. The objects
    // in Changed get their pictures rebuilt first (a failure shows the "Отрисовка" box and drawing
    // goes on); the others are drawn from their cached pictures. nullptr: nothing rebuilt.
    void RenderPage(const QList<TTemplCustomObject*>* Changed);
    void Redraw(const QList<TTemplCustomObject*>* Changed) { RenderPage(Changed); }
    // Redraw with every object.
    void RedrawAll();
    // Makes Page current and records anew, at the unit scale in force, the pictures of the objects on
    // it (with TextsOnly those that show texts: text objects, and library objects and groups holding
    // one, with their members): a text may show the page ("[СТР]"), and an object of every page was
    // last drawn for another. The print job and the Writer export call it for each page they output.
    // A failing picture leaves as a std::exception.
    void RebuildPagePictures(int Page, bool TextsOnly);
    // The printer's sheets over the page (FTiles, FTileCols, FTileRows, FTileCount) for the unit
    // scale in force; RenderPage calls it.
    void ComputeTiles();
    // The page picture at the current zoom into FPreviewImage (24-bit; smooth with FSmoothPreview);
    // the rulers' scales are built first when the zoom changed.
    void ShowPreview();
    // The ruler step in millimetres for the current zoom: 10 below 26 %, 5 up to 75 %, else 1.
    int RulerStepMm() const;
    void BuildRulers();
    // Pixels of the zoomed page. MouseX = ScrollX - 1 (MouseY = ScrollY - 1) draws no mouse mark;
    // Selected (may be nullptr) gets red lines at its edges.
    void DrawRulers(int ScrollX, int ScrollY, int MouseX, int MouseY, TTemplCustomObject* Selected);
    // Width and Height: the client size of the preview in pixels.
    void ZoomToWidth(int Width, int Height);
    void ZoomToHeight(int Width, int Height);
    void ZoomIn();
    void ZoomOut();
    // One item per page (at most 36, the 36th "Больше..." from 36 pages on), the current page
    // ticked, in columns of twelve (model/PageMenuGrid.h); OnClick gets the item clicked.
    void FillPageMenu(QMenu* Menu, const std::function<void(QAction*)>& OnClick);
    // Shows the page of Item (asking for a number behind "Больше..."); false when nothing changed.
    bool GoToPage(QAction* Item);

    // ---- printing (TTemplatePrint.cpp) ----
    // The page setup of the engine's printer (millimetres, margins not editable); true when confirmed.
    bool ExecutePageSetup();
    // The print dialog, then the print job in the progress window.
    void Print();
    // The pages the print dialog chose for the job (none when From > To).
    int FPrintFrom = 1, FPrintTo = 0;
    // The print job: the pages FPrintFrom..FPrintTo (tiled when larger than a sheet) with the footer; the
    // template is restored afterwards whatever happened.
    void TemplatePrintJob(TMessages& Msgs);

    // ---- office export (TemplateExport.cpp) ----
    // "В Word": the template as a new Writer document, in the progress window.
    void ExportToWord();
    // The Word template DotFile (full path) opened as a new document and filled; always true.
    bool FillWordTemplate(const QString& DotFile);
    // The two jobs: every page's objects into Writer ("Стоп" ends after the current object), and the
    // input fields emptied and refreshed with the blanks that end a paragraph removed.
    void DocumentExportJob(TOOWriter& Writer, TMessages& Msgs);
    void DotFillJob(TOOWriter& Writer, TMessages& Msgs);

    // ---- pictures (TTemplatePictures.cpp) ----
    // The inside of the margins of the page picture as a 24-bit image on the clipboard.
    void CopyPageToClipboard();
    // The page picture composed on white (24-bit), inside of the margins when Inside.
    QImage PageImage(bool Inside) const;
    // Every page as a picture file (JPEG, SVG or BMP by the chosen filter), numbered from "001" when
    // there are several; FileName proposes the name (empty: the last one chosen).
    void SavePageImages(const QString& FileName);

    // ---- settings ----
    // "Настройка свойств шаблона" over the host form: the description, language of amounts, page,
    // margins, footer and protection; on OK they are applied and the rulers rebuilt. False on Cancel.
    bool EditSettings();
    static quint8 KindOfTemplate(const QString& FileName, const QString& Thematic);

private:
    // A library object of ClassName placed by Place, built from its entry's file and appended; false
    // with LastMessage when no library has the class or its file cannot be read.
    bool addLibraryObject(const QString& ClassName, const std::function<void(TTemplUserObject&)>& Place);
    QStringList pageNameList() const;
    void setPageNameList(const QStringList& Names);
    void clearPictures();
    // Rebuilds Obj's picture (a library object or group its members' first); false when it failed,
    // with the failure text in Error.
    static bool rebuildPicture(TTemplCustomObject& Obj, QString& Error);
    // Draws every object of the current page into Canvas (FCanvas for the time), rebuilding the
    // pictures of Changed (nullptr: none; Report: failures shown in the "Отрисовка" box).
    void drawObjects(QPainter& Canvas, const QList<TTemplCustomObject*>* Changed);
    // Rebuilds the picture of Obj when Changed holds it (an error shown).
    void rebuildChanged(TTemplCustomObject& Obj, const QList<TTemplCustomObject*>* Changed);

    std::unique_ptr<QPrinter> FPrinter;
    QStringList FReadInPart; // paths of files whose last load was partial, for the whole run
};

// The tiling dialog of a print job for a page of two tiles or more: Piecewise and Chosen (one flag per
// tile, all set on entry) come back as the user left them; false cancels the job. It is
// "Настройка печати листа шаблона по частям" (dialogs/TFormTemplPrintClipSettings.h); an empty one
// prints piecewise with every tile.
using TPrintTilingDialog = std::function<bool(TTemplate& Template, bool& Piecewise, QList<bool>& Chosen)>;
TPrintTilingDialog& PrintTilingDialog();

// The program's one template engine (made by the reports window); none before that.
extern TTemplate* Template;
