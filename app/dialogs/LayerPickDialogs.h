// The family of small modal pick lists of layer names (show as map, show as list, add to map,
// save, revert and close tables) and PickLayers, which fills one, shows it and reads the choice back.
#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>

class QLabel;
class QListWidget;
class QPushButton;

// Common build of the pick lists: "Слои" over a multi-selection list and two buttons. OK gives
// mrYes, Cancel (and closing the window) mrCancel. The dialogs only manage their buttons.
class TFormLayerPick : public QDialog {
    Q_OBJECT
public:
    // When OK may be pressed.
    enum class TOkRule {
        Always,     // even with nothing selected
        AnySelected // multiple selection: at least one item selected; single: an item is current
    };
    // Where a double click presses OK (only while OK is enabled).
    enum class TDblClickOn { List, Form };

    QLabel* Label1 = nullptr;
    QListWidget* ListBoxFiles = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;

    TOkRule OkRule() const { return OkRule_; }
    TDblClickOn DblClickOn() const { return DblClickOn_; }

    // Recomputes the enabled state of BOk from the list's selection.
    void UpdateOkState();

    void BOkClick();
    void BCancelClick();
    void ListBoxFilesDblClick();
    void FormDblClick();

    void reject() override;

protected:
    TFormLayerPick(const QString& Caption, const QString& OkCaption, TOkRule OkRule, TDblClickOn DblClickOn,
                   bool ButtonsTopRight, QWidget* Parent);

    void showEvent(QShowEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    TOkRule OkRule_;
    TDblClickOn DblClickOn_;
};

// "Показать картой": layers for a new map window; may be confirmed with nothing selected.
class TFormSelectMap : public TFormLayerPick {
    Q_OBJECT
public:
    explicit TFormSelectMap(QWidget* Parent = nullptr);
};

// "Показать списком": layers for new table windows.
class TFormSelectTable : public TFormLayerPick {
    Q_OBJECT
public:
    explicit TFormSelectTable(QWidget* Parent = nullptr);
};

// "Добавить к карте": layers to add to the active map window; buttons kept at the top right.
class TFormAddToMap : public TFormLayerPick {
    Q_OBJECT
public:
    explicit TFormAddToMap(QWidget* Parent = nullptr);
};

// "Сохранить таблицу": layers to save; a double click on the dialog's free area confirms,
// one on a list item only selects it.
class TFormSaveTable : public TFormLayerPick {
    Q_OBJECT
public:
    explicit TFormSaveTable(QWidget* Parent = nullptr);
};

// "Восстановить таблицу": modified layers to revert.
class TFormRevertTable : public TFormLayerPick {
    Q_OBJECT
public:
    explicit TFormRevertTable(QWidget* Parent = nullptr);
};

// "Закрыть таблицу": layers to close from a map window.
class TFormCloseTable : public TFormLayerPick {
    Q_OBJECT
public:
    explicit TFormCloseTable(QWidget* Parent = nullptr);
};

// Shows a pick list modally; the default runs Dialog.exec(). Tests replace it to answer without a
// modal loop (click in the dialog, then return Dialog.result()).
extern std::function<int(TFormLayerPick&)> PickLayersExec;

// Puts Names into Dialog.ListBoxFiles, selects them all when SelectAll, shows the dialog and, unless
// it was cancelled, returns true with Picked = the 0-based indices of the selected names in list order.
// False (and Picked empty) on Cancel, or when the dialog ended without an answer (mrNone).
bool PickLayers(TFormLayerPick& Dialog, const QStringList& Names, bool SelectAll, QList<int>& Picked);
