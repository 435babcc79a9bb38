/*
 * Shows a text in a dialog built around one plain text control, either read-only or for editing,
 * and can save and print it. ShowTextViewer and ShowTextEditor each build a dialog, load it
 * through PrepareWindow, set its mode and then run it through engine::RunDialog. SaveAsMode and
 * FileName together decide what the save button and Ctrl+S do. Text comes out again through Lines,
 * and SaveToFile encodes it and leaves any error text in LastMessage, which WriteAndReport shows.
 */
#include "core/gui/TFormDlgEditFile.h"

#include "core/base/GlobalVar.h"
#include "core/base/IniFiles.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/gui/DialogControls.h"
#include "engine/support/Cp1251.h"
#include "engine/view/EngineDialog.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QHBoxLayout>
#include <QMenu>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QVBoxLayout>

bool ViewerSmallFont = false;

namespace {

const int ButtonWidth = 120;
const int ButtonHeight = 31;
const int ButtonGap = 10;
const int PanelHeight = 42;
const double PrintMarginMm = 25;

// UpdatePopupMenu finds the items by the object name set here, so the names in both places must
// change together. Menu owns the returned action.
QAction* AddMenuItem(QMenu* Menu, const char* Name, const QString& Text, const QKeySequence& Keys)
{
    QAction* action = Menu->addAction(Text);
    action->setObjectName(QLatin1String(Name));
    action->setShortcut(Keys);
    // The text control handles these keys itself; the menu only shows them.
    action->setShortcutContext(Qt::WidgetShortcut);
    return action;
}

// The text font of the next window: a caller may ask for the small proportional one once.
QFont TakeViewerFont()
{
    QFont font =
        ViewerSmallFont ? QFont(QStringLiteral("Arial"), 8) : QFont(QStringLiteral("Courier New"), 11);
    // The hint makes Qt fall back to another fixed-pitch font where Courier New is missing, so
    // columns in a text still line up.
    if (!ViewerSmallFont)
        font.setStyleHint(QFont::Monospace);
    // The font is already chosen, so clearing the flag here makes the request count for one
    // window. Left set, the next window would come up small too.
    ViewerSmallFont = false;
    return font;
}

// Does the steps common to both modes. It uses up ViewerSmallFont through TakeViewerFont, so it
// must run just once for each window.
void PrepareWindow(TFormDlgEditFile& Dialog, const QString& Caption, const QString& Text)
{
    Dialog.setWindowTitle(Caption);
    Dialog.Memo->setFont(TakeViewerFont());
    Dialog.Memo->clear();
    Dialog.SetText(Text);
}

} // namespace

// Leaves Memo editable, SaveAsMode off and FileName empty; the two Show functions set the mode
// afterwards.
TFormDlgEditFile::TFormDlgEditFile(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("TFormDlgEditFile"));
    setWindowTitle(QStringLiteral("Редактировать файл"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setSizeGripEnabled(true);
    QFont font(QStringLiteral("Tahoma"), 8);
    // Only the exact value "1" enlarges the font, from 8 to 9 points.
    if (IniReadString(GlobalVar.Settings.IniFile, QStringLiteral("INTERFACE"), QStringLiteral("BIGFONT"),
                      QString()) == QStringLiteral("1"))
        font.setPointSize(font.pointSize() + 1);
    setFont(font);
    resize(500, 550);

    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The selection stays visible while a button has the focus.
    QPalette palette = Memo->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    Memo->setPalette(palette);
    // Memo has a font of its own, so the dialog's Tahoma does not reach the text. PrepareWindow
    // replaces it before the window is shown.
    Memo->setFont(QFont(QStringLiteral("Courier New"), 11));

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    PopupMenu->setFont(font); // a pop-up window does not take its owner's font
    QAction* undo = AddMenuItem(PopupMenu, "MenuUndo", QStringLiteral("Отменить"), QKeySequence::Undo);
    PopupMenu->addSeparator();
    QAction* cut = AddMenuItem(PopupMenu, "MenuCut", QStringLiteral("Вырезать"), QKeySequence::Cut);
    QAction* copy = AddMenuItem(PopupMenu, "MenuCopy", QStringLiteral("Копировать"), QKeySequence::Copy);
    QAction* paste = AddMenuItem(PopupMenu, "MenuPaste", QStringLiteral("Вставить"), QKeySequence::Paste);
    QAction* remove =
        AddMenuItem(PopupMenu, "MenuDelete", QStringLiteral("Удалить"), QKeySequence(Qt::Key_Delete));
    PopupMenu->addSeparator();
    QAction* all =
        AddMenuItem(PopupMenu, "MenuSelectAll", QStringLiteral("Выделить все"), QKeySequence::SelectAll);
    connect(undo, &QAction::triggered, Memo, &QPlainTextEdit::undo);
    connect(cut, &QAction::triggered, Memo, &QPlainTextEdit::cut);
    connect(copy, &QAction::triggered, Memo, &QPlainTextEdit::copy);
    connect(paste, &QAction::triggered, Memo, &QPlainTextEdit::paste);
    connect(remove, &QAction::triggered, Memo, [this] {
        // What the Del key does: the selection goes, or else the character after the cursor.
        QTextCursor cursor = Memo->textCursor();
        cursor.deleteChar();
        // textCursor() returns a copy. The deletion is already in the document, but the control
        // takes over the cursor's new position only when the copy is set back.
        Memo->setTextCursor(cursor);
    });
    connect(all, &QAction::triggered, Memo, &QPlainTextEdit::selectAll);
    // This policy replaces the control's built-in menu with a signal, which opens PopupMenu
    // instead.
    Memo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
        UpdatePopupMenu();
        // A scroll area reports the position in coordinates of its viewport, not of its frame, so
        // the viewport has to do the mapping.
        PopupMenu->popup(Memo->viewport()->mapToGlobal(At));
    });

    MenuSave = new QAction(QStringLiteral("save"), this);
    MenuSave->setObjectName(QStringLiteral("MenuSave"));
    MenuSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    MenuSave->setShortcutContext(Qt::WindowShortcut);
    // The action sits in no menu, so adding it to the window is what makes Ctrl+S work, whichever
    // control inside has the focus.
    addAction(MenuSave);
    connect(MenuSave, &QAction::triggered, this, &TFormDlgEditFile::MenuSaveClick);

    PanelBottom = new QWidget(this);
    PanelBottom->setObjectName(QStringLiteral("PanelBottom"));
    PanelBottom->setFixedHeight(PanelHeight);
    BPrint = commandButton(PanelBottom, "BPrint", QStringLiteral("Распечатать"));
    BSave = commandButton(PanelBottom, "BSave", QStringLiteral("Сохранить"));
    BCancel = commandButton(PanelBottom, "BCancel", QStringLiteral("Закрыть"));
    for (QPushButton* b : {BPrint, BSave, BCancel})
        b->setFixedSize(ButtonWidth, ButtonHeight);
    // From the right edge, 10 pixels apart: close, then save, then print.
    auto* buttons = new QHBoxLayout(PanelBottom);
    buttons->setContentsMargins(ButtonGap, 0, ButtonGap, 0);
    buttons->setSpacing(ButtonGap);
    // The stretch takes up the spare width and so keeps the buttons at the right edge. When the
    // viewer hides BSave, the layout closes the gap.
    buttons->addStretch(1);
    buttons->addWidget(BPrint);
    buttons->addWidget(BSave);
    buttons->addWidget(BCancel);
    connect(BPrint, &QPushButton::clicked, this, &TFormDlgEditFile::BPrintClick);
    connect(BSave, &QPushButton::clicked, this, &TFormDlgEditFile::BSaveClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Memo, 1);
    layout->addWidget(PanelBottom);
}

QStringList TFormDlgEditFile::Lines() const
{
    // A break at the very end ends the last line: it starts no line of its own.
    QStringList lines;
    // toPlainText gives every break as "\n", whatever form the text came in with, so one separator
    // is enough.
    TextToStrings(lines, Memo->toPlainText(), QLatin1Char('\n'));
    return lines;
}

void TFormDlgEditFile::SetText(const QString& Text)
{
    // Every break shows, the last ones too: a report's blank lines at its end are part of it.
    QString text = Text;
    // The pair is tried before the single "\r", so "a\r\nb\rc" becomes "a\nb\nc". The other way
    // round, "\r\n" would turn into two breaks and show an extra blank line.
    text.replace(QRegularExpression(QStringLiteral("\r\n|\r")), QStringLiteral("\n"));
    Memo->setPlainText(text);
}

void TFormDlgEditFile::SetLines(const QStringList& Lines)
{
    // Breaks go between the entries and none after the last: "a" and "b" become "a\nb". Unlike
    // SetText, this does not convert breaks inside an entry.
    Memo->setPlainText(Lines.join(QLatin1Char('\n')));
}

// Encodes the whole text in memory before it touches the disk. LastMessage is cleared first, so it
// does not keep the error of an earlier attempt after a success.
bool TFormDlgEditFile::SaveToFile(const QString& Path)
{
    LastMessage.clear();
    QByteArray bytes;
    // Each line gets its own ending, the last one too: "a\nb" is written as the six bytes of
    // "a\r\nb\r\n".
    for (const QString& line : Lines())
        bytes += engine::Cp1251Encode(line) + "\r\n";
    const auto fail = [&Path] {
        LastMessage = QStringLiteral("Ошибка записи файла: \"%1\".").arg(Path);
        return false;
    };
    if (Path.isEmpty() || QFileInfo(Path).isDir())
        return fail();
    QSaveFile file(Path);
    // The steps run in this order and stop at the first failure. Only commit puts the new file in
    // place of the old one; if open or write fails, QSaveFile drops its temporary file and the old
    // content stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return fail();
    return true;
}

bool TFormDlgEditFile::WriteAndReport(const QString& Path)
{
    if (SaveToFile(Path))
        return true;
    // LastMessage is shared by the program, so it is read straight after the failed save, before
    // other code can replace it.
    ShowOperationError(QStringLiteral("Сохранение файла"), LastMessage, QStringLiteral("Ошибка"));
    return false;
}

// In SaveAsMode each click asks for a name and the window stays open. Otherwise the text goes
// straight to FileName.
void TFormDlgEditFile::BSaveClick()
{
    if (SaveAsMode) {
        QFileDialog dialog(this, QStringLiteral("Сохранить файл"));
        dialog.setObjectName(QStringLiteral("SaveDialog"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilter(QStringLiteral("Все файлы (*)"));
        // A name typed without an extension gets one: "list" becomes "list.txt".
        dialog.setDefaultSuffix(QStringLiteral("txt"));
        if (!FileName.isEmpty())
            dialog.selectFile(FileName);
        if (engine::RunDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        FileName = dialog.selectedFiles().first();
        // The window stays open: the user may print or save again.
        WriteAndReport(FileName);
        return;
    }
    // The window closes only after a successful write, so a failure does not cost the user the
    // text.
    if (WriteAndReport(FileName))
        accept();
}

void TFormDlgEditFile::MenuSaveClick()
{
    // In editor use the save button is the way to save; in viewer use there is no file to save to.
    if (SaveAsMode || FileName.isEmpty())
        return;
    // After a failed write the save button asks for a name, so the user can choose another place.
    // A successful write leaves the window open, unlike BSaveClick.
    if (!WriteAndReport(FileName))
        SaveAsMode = true;
}

// Both dialogs can be cancelled, and then nothing is printed.
void TFormDlgEditFile::BPrintClick()
{
    QPrinter printer(QPrinter::HighResolution);
    // These are the starting values of the set-up dialog. A4 is 210 by 297 mm, so margins of 25 mm
    // on each side leave 160 by 247 mm for the text.
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(PrintMarginMm, PrintMarginMm, PrintMarginMm, PrintMarginMm),
                                      QPageLayout::Millimeter));
    QPageSetupDialog setup(&printer, this);
    setup.setObjectName(QStringLiteral("PageSetupDialog"));
    if (engine::RunDialog(setup) != QDialog::Accepted)
        return;
    // Without a print service Qt's printer writes a PDF file, which needs a name.
    if (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty()) {
        QFileDialog dialog(this, QStringLiteral("Печать в файл"));
        dialog.setObjectName(QStringLiteral("PrintFileDialog"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilter(QStringLiteral("PDF (*.pdf)"));
        dialog.setDefaultSuffix(QStringLiteral("pdf"));
        if (engine::RunDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        printer.setOutputFileName(dialog.selectedFiles().first());
    }
    PrintTo(printer);
}

void TFormDlgEditFile::PrintTo(QPrinter& Printer)
{
    // The name must be set before print starts the job, or the job would run without this title.
    Printer.setDocName(windowTitle());
    Memo->print(&Printer);
    // QPlainTextEdit::print returns nothing, so the printer's state is the way to learn of a
    // failure.
    if (Printer.printerState() == QPrinter::Error)
        ShowOperationError(QStringLiteral("Печать"), QStringLiteral("Не удается напечатать текст."),
                           QStringLiteral("Ошибка"));
}

void TFormDlgEditFile::UpdatePopupMenu()
{
    const bool empty = Memo->document()->isEmpty();
    const bool selected = Memo->textCursor().hasSelection();
    const bool readOnly = Memo->isReadOnly();
    // Items keep their state from the last opening, so all are enabled first and the checks below
    // only switch items off.
    for (QAction* action : PopupMenu->actions())
        action->setEnabled(true);
    const auto item = [this](const char* Name) {
        return PopupMenu->findChild<QAction*>(QLatin1String(Name));
    };
    if (empty)
        item("MenuSelectAll")->setEnabled(false);
    // MenuDelete stays enabled without a selection because it then removes the character after the
    // cursor.
    if (!selected) {
        item("MenuCut")->setEnabled(false);
        item("MenuCopy")->setEnabled(false);
    }
    // Copying and selecting all do not change the text, so they stay available in the viewer.
    if (readOnly)
        for (const char* name : {"MenuUndo", "MenuCut", "MenuPaste", "MenuDelete"})
            item(name)->setEnabled(false);
}

void ShowTextViewer(const QString& Caption, const QString& Text, bool WordWrap)
{
    TFormDlgEditFile dialog(QApplication::activeWindow());
    PrepareWindow(dialog, Caption, Text);
    dialog.Memo->setReadOnly(true);
    if (WordWrap) {
        dialog.Memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        // Wrapped lines fit the width of the window, so there is nothing to scroll sideways.
        dialog.Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // With an empty FileName MenuSaveClick returns at once, and hiding BSave removes the other way
    // to save.
    dialog.SaveAsMode = false;
    dialog.FileName.clear();
    dialog.BSave->hide();
    engine::RunDialog(dialog);
}

// Only the file name comes back to the caller. Edits that were not saved to a file go away with
// the dialog.
void ShowTextEditor(const QString& Caption, const QString& Text, QString& FileName)
{
    TFormDlgEditFile dialog(QApplication::activeWindow());
    PrepareWindow(dialog, Caption, Text);
    dialog.FileName = FileName;
    dialog.SaveAsMode = true;
    dialog.BSave->show();
    // The result is ignored: in SaveAsMode saving does not close the window, so the way it closes
    // says nothing about whether the text was written.
    engine::RunDialog(dialog);
    FileName = dialog.FileName;
}
