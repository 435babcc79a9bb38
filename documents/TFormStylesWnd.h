// The style palette "Стили": a tool window of 100 buttons, each holding a style the surveyor keeps
// (customstyles.ini in the program folder, section STYLES), applied with one click to the current
// drawing style and to the matching selected objects of the active map window.
//
// Decisions:
// - Every change writes all 100 keys in one replacement of the file; a failed write is shown
//   ("Операция: Сохранение стилей") instead of losing the palette silently.
// - Every command works on the button the mouse last moved over (FCurrentButton).
#pragma once

#include "documents/StylePaletteEntry.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QAction;
class QMenu;
class QToolButton;
class MainWindowContext;

class TFormStylesWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr int ButtonCount = 100;

    explicit TFormStylesWnd(MainWindowContext* MainForm);

    // The palette file: the program folder's customstyles.ini.
    static QString StylesFile();

    void CreateButtons();
    void LoadStyles();
    // False (after the error box) when the file could not be written.
    bool SaveStyles();
    void DrawButtons();

    void BtnClick(QToolButton* Button);
    void BtnMouseMove(QToolButton* Button);
    void POPUP_STYLE_APPLYClick();
    void POPUP_STYLE_ASSIGNClick();
    void POPUP_STYLE_CAPTIONClick();
    void POPUP_STYLE_PICKClick();
    void POPUP_STYLE_CLEARClick();

    MainWindowContext* FMainForm = nullptr;
    QList<QToolButton*> FButtons;
    int FButtonCount = 0;
    QToolButton* FCurrentButton = nullptr;
    QStringList FItems;
    QMenu* PopupMenu1 = nullptr;
    QAction* POPUP_STYLE_APPLY = nullptr;
    QAction* POPUP_STYLE_ASSIGN = nullptr;
    QAction* POPUP_STYLE_CAPTION = nullptr;
    QAction* POPUP_STYLE_PICK = nullptr;
    QAction* POPUP_STYLE_CLEAR = nullptr;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    int currentIndex() const;
    TStylePaletteEntry currentEntry() const;
    void setCurrentEntry(const TStylePaletteEntry& Entry);
};

// The factory of the main window's "Таблица стилей".
QWidget* CreateStylesWindow(MainWindowContext& Main);
