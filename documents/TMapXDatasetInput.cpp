// The grid's editing and its keys and mouse: the cell editor, the selection column's clicks and the
// keys that move, select and copy.
#include "documents/TMapXDataset.h"

#include "platform/MessageService.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

// ---- editing ----

void TMapXDataset::BeginEdit(int Col, int Row, int Mode, const QString& Text)
{
    // An edit still open is dropped without being written; callers that want its value call
    // CommitEdit first.
    HideEditor();
    if (!HasRecords())
        return;
    // -1 for Col and Row means the current cell. Otherwise the given cell is made current, and the
    // code below works on the current cell in both cases.
    if (Col != -1 && Row != -1 && Col > 0)
        setCurrentIndex(model()->index(Row - 1, Col));
    const int col = CurrentCol();
    const int row = CurrentRow();
    if (col <= 0 || IsDeletedRow(row))
        return;
    // Mode 2 is an edit started by typing a character, pointless in a read-only grid. The other
    // modes still open the editor there, set to read-only, so a long value can be viewed and
    // copied.
    if (Mode == 2 && FReadOnly)
        return;
    if (FFields[static_cast<size_t>(col)].Type != 6) {
        const QRect r = CellRect(col, row);
        // The editor is inset by 4 pixels: a cell 60 wide gives 56, and a row height of 19 gives
        // 15. A very narrow column still gets 8 pixels to type in.
        FEditor->setGeometry(r.left() + 4, r.top() + 4, std::max(r.width() - 4, 8),
                             verticalHeader()->defaultSectionSize() - 4);
        FEditor->setText(Text);
        FEditor->setReadOnly(FReadOnly);
        FEditCol = col;
        FEditRow = row;
        FEditor->show();
        FEditor->setFocus();
        // After a typed character the caret goes behind it, so the next key continues the text. In
        // the other modes everything is selected and the next key replaces it.
        if (Mode == 2)
            FEditor->deselect(), FEditor->setCursorPosition(static_cast<int>(Text.size()));
        else
            FEditor->selectAll();
    } else if (Mode != 2) {
        // A logical cell is switched at once without an editor: "1" becomes "0", anything else, an
        // empty text included, becomes "1".
        SetCellValue(col, row,
                     GetCellText(col, row) == QStringLiteral("1") ? QStringLiteral("0")
                                                                  : QStringLiteral("1"));
    }
}

void TMapXDataset::EditCurrentCell()
{
    BeginEdit(-1, -1, 0, GetCellText(CurrentCol(), CurrentRow()));
}

void TMapXDataset::CommitEdit()
{
    // SetCellValue can reopen the editor or show a message, and both move the focus. FCommitting
    // keeps the focus-out handling from starting a second commit meanwhile.
    if (!FEditor->isVisible() || FCommitting)
        return;
    FCommitting = true;
    // The value goes to the cell remembered by BeginEdit, as the current cell may have moved
    // since.
    const bool ok = SetCellValue(FEditCol, FEditRow, FEditor->text());
    FCommitting = false;
    // A refused value leaves the editor open with its text and the warning balloon in place.
    if (!ok)
        return;
    FEditor->hide();
    setFocus();
    platform::CurrentMessageService().CloseBalloon();
}

void TMapXDataset::HideEditor()
{
    if (!FEditor || !FEditor->isVisible())
        return;
    // Hiding comes before setFocus: eventFilter commits on focus loss only while the editor is
    // visible, so this order discards the text.
    FEditor->hide();
    setFocus();
    platform::CurrentMessageService().CloseBalloon();
}

void TMapXDataset::CancelEdit()
{
    HideEditor();
}

void TMapXDataset::LockDrawing()
{
    FDrawingEnabled = false;
}

void TMapXDataset::UnlockDrawing()
{
    // The lock is a plain flag, not a counter: one unlock ends any number of locks. The update
    // paints what was skipped meanwhile.
    FDrawingEnabled = true;
    viewport()->update();
}

// ---- keys and mouse ----

bool TMapXDataset::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == FEditor) {
        if (Event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(Event);
            switch (key->key()) {
            case Qt::Key_F2:
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Insert:
                // Returning true consumes the key, also when the value is refused, so the line
                // edit does not act on it as well.
                CommitEdit();
                return true;
            case Qt::Key_Escape:
                HideEditor();
                return true;
            default:
                break;
            }
        } else if (Event->type() == QEvent::FocusOut && FEditor->isVisible() && !FCommitting) {
            // Leaving the editor writes its value, as the user expects of a spreadsheet.
            auto* focus = static_cast<QFocusEvent*>(Event);
            // A popup such as the editor's context menu, or a switch to another window, takes the
            // focus only for a while, so the edit stays open.
            if (focus->reason() != Qt::PopupFocusReason && focus->reason() != Qt::ActiveWindowFocusReason)
                CommitEdit();
        }
    }
    return QTableView::eventFilter(Watched, Event);
}

void TMapXDataset::keyPressEvent(QKeyEvent* Event)
{
    const int key = Event->key();
    // Keys from the numeric pad carry an extra modifier; without removing it the exact comparison
    // with Ctrl would fail for them.
    const Qt::KeyboardModifiers mods = Event->modifiers() & ~Qt::KeypadModifier;
    const bool live = HasRecords() && !IsDeletedRow(CurrentRow());
    if (mods == Qt::ControlModifier && (key == Qt::Key_X || key == Qt::Key_C || key == Qt::Key_V)) {
        if (!live)
            return;
        const int col = CurrentCol();
        const int row = CurrentRow();
        // The clipboard's text passes through the editor, as typed text does.
        if (key == Qt::Key_V) {
            FEditor->setText(QApplication::clipboard()->text());
            SetCellValue(col, row, FEditor->text());
            return;
        }
        // Cut copies first and then writes an empty value. In a read-only grid SetCellValue
        // changes nothing, so cut acts as copy.
        QApplication::clipboard()->setText(GetCellText(col, row));
        if (key == Qt::Key_X)
            SetCellValue(col, row, QString());
        return;
    }
    switch (key) {
    case Qt::Key_F2:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Insert:
        EditCurrentCell();
        return;
    case Qt::Key_Escape:
        HideEditor();
        return;
    case Qt::Key_Delete:
        if (live)
            SetCellValue(CurrentCol(), CurrentRow(), QString());
        return;
    case Qt::Key_Space:
        // Space is handled before the typing test below, so it marks the record and does not start
        // an edit.
        ToggleRowSelection(CurrentRow());
        return;
    default:
        break;
    }
    const QString text = Event->text();
    if ((mods & (Qt::ControlModifier | Qt::AltModifier)) == 0 && text.size() == 1 &&
        IsTypingChar(text.at(0))) {
        // The typed character becomes the editor's whole text and replaces the old value: typing 5
        // on a cell with 120 starts with "5".
        BeginEdit(-1, -1, 2, text);
        return;
    }
    QTableView::keyPressEvent(Event);
}

QModelIndex TMapXDataset::moveCursor(CursorAction Action, Qt::KeyboardModifiers Modifiers)
{
    QModelIndex i = QTableView::moveCursor(Action, Modifiers);
    // The selection column is fixed: the cursor stays on the values.
    if (i.isValid() && i.column() == 0 && FFieldCount > 1)
        i = model()->index(i.row(), 1);
    return i;
}

void TMapXDataset::mousePressEvent(QMouseEvent* Event)
{
    if (FEditor->isVisible()) {
        CommitEdit();
        // A refused value keeps the editor and its cell; the press does nothing more.
        if (FEditor->isVisible()) {
            // Forgetting the button makes the matching release toggle nothing.
            FDownButton = Qt::NoButton;
            return;
        }
    }
    const QModelIndex at = indexAt(Event->position().toPoint());
    FDownButton = Event->button();
    if (Event->button() == Qt::LeftButton) {
        // The pressed cell is kept for the release, with the row in grid numbering; -1 stands for
        // a press outside the cells.
        FDownCol = at.isValid() ? at.column() : -1;
        FDownRow = at.isValid() ? at.row() + 1 : -1;
    }
    // A press on the fixed column does not move the current cell.
    if (at.isValid() && at.column() == 0)
        return;
    QTableView::mousePressEvent(Event);
}

void TMapXDataset::mouseReleaseEvent(QMouseEvent* Event)
{
    const QModelIndex at = indexAt(Event->position().toPoint());
    // The base class did not see a press on column 0, so it is not given a release there either.
    if (!(at.isValid() && at.column() == 0))
        QTableView::mouseReleaseEvent(Event);
    if (Event->button() != Qt::LeftButton || FDownButton != Qt::LeftButton)
        return;
    const int col = FDownCol;
    const int row = FDownRow;
    // The record toggled is the one that was pressed, wherever the button is released.
    if (col == 0 && row > 0) {
        ToggleRowSelection(row);
        return;
    }
    // A click on the current cell of a logical column toggles it.
    if (at.isValid() && at.column() == col && at.row() + 1 == row && at == currentIndex() && col > 0 &&
        FFields[static_cast<size_t>(col)].Type == 6)
        EditCurrentCell();
}

void TMapXDataset::mouseDoubleClickEvent(QMouseEvent* Event)
{
    const QModelIndex at = indexAt(Event->position().toPoint());
    if (Event->button() != Qt::LeftButton)
        return;
    // A logical cell was toggled by the click before.
    if (at.isValid() && at == currentIndex() && at.column() > 0 &&
        FFields[static_cast<size_t>(at.column())].Type != 6)
        EditCurrentCell();
    // A double click ends with one more release. With the pressed cell cleared, that release
    // toggles neither a selection mark nor a logical value a second time.
    FDownCol = -1;
    FDownRow = -1;
}
