/*
 * Lays out a grid of buttons and runs the commands of their context menu on the style entry behind
 * the current button. Entries are held as raw text in FItems, indexed by button number, and are
 * parsed into a TStylePaletteEntry whenever one is drawn or used. A command reads its entry
 * through currentEntry and, if it changes it, hands it back to setCurrentEntry, which stores,
 * saves and redraws. FCurrentButton links mouse and commands: hovering, clicking or opening the
 * menu must set it before a command runs.
 */
#include "documents/TFormStylesWnd.h"

#include "app/mainwindow/MainWindowContext.h"
#include "app/mapwindow/MapWindowContext.h"
#include "core/base/IniFiles.h"
#include "core/base/Messages.h"
#include "core/gui/StylePicker.h"
#include "core/gui/TFormDialog.h"
#include "core/settings/CodeTables.h"
#include "core/settings/MapGlobal.h"
#include "core/settings/StyleText.h"
#include "engine/MapEngineError.h"
#include "engine/view/StyleSamples.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QToolTip>

namespace {

const QString StylesSection = QStringLiteral("STYLES");
// The style group of nothing selected (StylePartOfFeatureType of no object).
constexpr int NoStylePart = 4;

// Keys count from 0, so the last of the 100 buttons is ITEM99. Loading and saving both build their
// keys here and so stay in step.
QString ItemKey(int N)
{
    return QStringLiteral("ITEM%1").arg(N);
}

// The sample of an entry in a 28 x 28 white square; blank when the style does not read.
QImage EntryGlyph(const TStylePaletteEntry& Entry)
{
    QImage image(28, 28, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (Entry.StyleText.isEmpty())
        return image;
    try {
        const engine::Style style = Entry.BuildStyle(CurrentStyle);
        // The painter lives only inside the try block, so it has ended before the catch refills
        // the image and before the image is returned.
        QPainter p(&image);
        const QRectF r(1, 1, 25, 25);
        switch (Entry.Part()) {
        case 0:
            engine::DrawSymbolSample(style, p, r);
            break;
        case 1:
            engine::DrawLineSample(style, p, r);
            break;
        case 2:
            engine::DrawRegionSample(style, p, r);
            break;
        case 3:
            engine::DrawTextSample(style, p, r, QStringLiteral("Аа"));
            break;
        // A part outside 0 to 3 has no sample, and the square stays white.
        default:
            break;
        }
    } catch (const std::exception&) {
        // Drawing may have failed half way, so whatever was already painted is wiped.
        image.fill(Qt::white);
    }
    return image;
}

} // namespace

// MainForm may be null: the window then has no parent, and the commands that need a map test
// FMainForm first.
TFormStylesWnd::TFormStylesWnd(MainWindowContext* MainForm)
    : QWidget(MainForm ? MainForm->DialogParent() : nullptr, Qt::Tool | Qt::WindowStaysOnTopHint),
      FMainForm(MainForm)
{
    setObjectName(QStringLiteral("FormStylesWnd"));
    setWindowTitle(QStringLiteral("Стили"));
    setMinimumSize(200, 75);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    setPalette(pal);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Adds one menu item whose click calls the given member function. The lambda in between drops
    // the checked flag that triggered carries, as the handlers take no argument.
    auto item = [this](const char* Name, const char* Caption, void (TFormStylesWnd::*Handler)()) {
        QAction* a = PopupMenu1->addAction(QString::fromUtf8(Caption));
        a->setObjectName(QString::fromLatin1(Name));
        connect(a, &QAction::triggered, this, [this, Handler] { (this->*Handler)(); });
        return a;
    };
    POPUP_STYLE_APPLY = item("POPUP_STYLE_APPLY", "Применить", &TFormStylesWnd::POPUP_STYLE_APPLYClick);
    PopupMenu1->setDefaultAction(POPUP_STYLE_APPLY);
    POPUP_STYLE_ASSIGN =
        item("POPUP_STYLE_ASSIGN", "Сохранить кнопке", &TFormStylesWnd::POPUP_STYLE_ASSIGNClick);
    POPUP_STYLE_CAPTION =
        item("POPUP_STYLE_CAPTION", "Дать название", &TFormStylesWnd::POPUP_STYLE_CAPTIONClick);
    POPUP_STYLE_PICK = item("POPUP_STYLE_PICK", "Изменить стиль", &TFormStylesWnd::POPUP_STYLE_PICKClick);
    POPUP_STYLE_CLEAR = item("POPUP_STYLE_CLEAR", "Очистить стиль", &TFormStylesWnd::POPUP_STYLE_CLEARClick);

    // The order matters: DrawButtons looks up the buttons made by CreateButtons and reads the
    // texts filled by LoadStyles.
    CreateButtons();
    LoadStyles();
    DrawButtons();
}

QString TFormStylesWnd::StylesFile()
{
    return IniFilePath(QStringLiteral("customstyles.ini"));
}

// Places the buttons ten to a row, 30 pixels wide at a step of 32, which leaves a gap of 2. Button
// 23 is in column 3 of row 2, at left 10 + 3 * 32 = 106 and top 10 + 2 * 32 = 74. After the loop
// top is 10 + 9 * 32 = 298, so the window becomes 340 x 370.
void TFormStylesWnd::CreateButtons()
{
    int left = 10, top = 10;
    for (int n = 0; n < ButtonCount; ++n) {
        if (n > 0 && n % 10 == 0) {
            left = 10;
            top += 32;
        }
        auto* b = new QToolButton(this);
        // DrawButtons finds the button by this name, and currentIndex reads its number from the
        // tag; both must carry the same n.
        b->setObjectName(QStringLiteral("Btn%1").arg(n));
        b->setProperty("tag", n);
        b->setGeometry(left, top, 30, 30);
        b->setIconSize(QSize(28, 28));
        b->setAutoRaise(true);
        b->setContextMenuPolicy(Qt::CustomContextMenu);
        // Without tracking, move events come only while a mouse button is held down, and
        // eventFilter would miss plain hovering.
        b->setMouseTracking(true);
        b->installEventFilter(this);
        connect(b, &QToolButton::clicked, this, [this, b] { BtnClick(b); });
        connect(b, &QWidget::customContextMenuRequested, this, [this, b](const QPoint& At) {
            // The menu actions do not know which button they were opened on, so it is recorded
            // before the menu appears.
            FCurrentButton = b;
            PopupMenu1->popup(b->mapToGlobal(At));
        });
        FButtons << b;
        left += 32;
    }
    FButtonCount = int(FButtons.size());
    // The place after the last column and row, as the buttons were laid out.
    resize(10 + 10 * 32 + 10, top + 32 + 40);
}

void TFormStylesWnd::LoadStyles()
{
    const QString file = StylesFile();
    // Starting from an empty list keeps index and button number equal when the styles are loaded
    // again. A missing key falls back to an empty string, so the list still gets 100 items.
    FItems.clear();
    for (int n = 0; n < ButtonCount; ++n)
        FItems << IniReadString(file, StylesSection, ItemKey(n), QString());
}

// Rewrites the whole section from FItems rather than a single key; an index beyond the list would
// be written as empty text.
bool TFormStylesWnd::SaveStyles()
{
    QList<QPair<QString, QString>> values;
    for (int n = 0; n < ButtonCount; ++n)
        values.append({ItemKey(n), FItems.value(n)});
    const QString file = StylesFile();
    if (IniReplaceSection(file, StylesSection, values))
        return true;
    ShowOperationError(QStringLiteral("Сохранение стилей"),
                       QStringLiteral("Ошибка открытия файла \"%1\" для записи.").arg(file));
    return false;
}

// Rebuilds the icons and tool tips from FItems, not just those of the changed button. The tool tip
// is the entry's caption, and BtnMouseMove later reads it back from the button.
void TFormStylesWnd::DrawButtons()
{
    for (int n = 0; n < ButtonCount; ++n) {
        auto* b = findChild<QToolButton*>(QStringLiteral("Btn%1").arg(n));
        if (!b)
            continue;
        const TStylePaletteEntry entry = TStylePaletteEntry::FromText(FItems.value(n));
        b->setIcon(QIcon(QPixmap::fromImage(EntryGlyph(entry))));
        b->setToolTip(entry.Caption);
    }
}

// Gives the number of the current button, 0 to 99, or -1 before the mouse has reached one.
int TFormStylesWnd::currentIndex() const
{
    return FCurrentButton ? FCurrentButton->property("tag").toInt() : -1;
}

// With no current button the index is -1, for which QList::value gives an empty string, so the
// entry is parsed from empty text instead of reading outside the list.
TStylePaletteEntry TFormStylesWnd::currentEntry() const
{
    return TStylePaletteEntry::FromText(FItems.value(currentIndex()));
}

// The one way by which the commands change the palette. The new text stays in FItems and is drawn
// even if the write fails; SaveStyles has then already shown the error.
void TFormStylesWnd::setCurrentEntry(const TStylePaletteEntry& Entry)
{
    const int n = currentIndex();
    if (n < 0 || n >= FItems.size())
        return;
    FItems[n] = Entry.ToText();
    SaveStyles();
    DrawButtons();
}

// Sets the current button itself, because a click made from the keyboard comes without any mouse
// movement.
void TFormStylesWnd::BtnClick(QToolButton* Button)
{
    FCurrentButton = Button;
    POPUP_STYLE_APPLYClick();
}

// Shows the caption at the cursor at once, without waiting for Qt's usual tool tip delay.
void TFormStylesWnd::BtnMouseMove(QToolButton* Button)
{
    FCurrentButton = Button;
    if (!Button->toolTip().isEmpty())
        QToolTip::showText(QCursor::pos(), Button->toolTip(), Button);
}

// Only watches: the event still goes on to the base class and the button, so hover effects and
// clicks keep working. Enter is handled beside MouseMove so that a button becomes current as soon
// as the cursor arrives.
bool TFormStylesWnd::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::MouseMove || Event->type() == QEvent::Enter)
        if (auto* b = qobject_cast<QToolButton*>(Watched); b && FButtons.contains(b))
            BtnMouseMove(b);
    return QWidget::eventFilter(Watched, Event);
}

// Copies only the entry's own part into the current drawing style, so applying a line style leaves
// the symbol, region and text settings as they were. An empty entry does nothing.
void TFormStylesWnd::POPUP_STYLE_APPLYClick()
{
    const TStylePaletteEntry entry = currentEntry();
    if (entry.StyleText.isEmpty())
        return;
    engine::Style style;
    try {
        style = entry.BuildStyle(CurrentStyle);
    } catch (const std::exception& e) {
        ShowError(QString(), QStringLiteral("Операция: Применить стиль. Ошибка чтения стиля: ") +
                                 QString::fromUtf8(e.what()) + QStringLiteral("\r\rПереприсвойте его"));
        // CurrentStyle is written only after the entry has been read, so leaving here changes no
        // style.
        return;
    }
    const int part = entry.Part();
    CopyStylePart(style, CurrentStyle, part);
    // A text style is also taken over by the area, distance and vertex number labels.
    if (part == 3) {
        CopyStylePart(style, RememberedParams.AreaLabelTextStyle, part);
        CopyStylePart(style, RememberedParams.DistanceLabelTextStyle, part);
        CopyStylePart(style, RememberedParams.VertexNumberTextStyle, part);
    }
    if (!FMainForm)
        return;
    if (MapWindowContext* w = FMainForm->ActiveMapContext())
        w->ApplyStyleToSelection(part, style);
    // Sent even when no map is active, because the current drawing style has changed in any case.
    FMainForm->BroadcastStyleChanged();
}

// Stores the style of the active map's selection in the current button. kind starts as
// NoStylePart, so the entry is left alone unless GetSelectionStyle reports a part.
void TFormStylesWnd::POPUP_STYLE_ASSIGNClick()
{
    MapWindowContext* w = FMainForm ? FMainForm->ActiveMapContext() : nullptr;
    if (!w || currentIndex() < 0)
        return;
    int kind = NoStylePart;
    engine::Style style;
    w->GetSelectionStyle(kind, style);
    if (kind == NoStylePart)
        return;
    QString text;
    // The text holds the complete style, while Kind records which part of it a later apply will
    // use.
    if (!StyleToText(style, StylePartAll, text)) {
        ShowOperationError(QStringLiteral("Сохранение стилей"), LastMessage);
        return;
    }
    // Starting from the existing entry keeps its caption when the style is replaced.
    TStylePaletteEntry entry = currentEntry();
    entry.Kind = StylePartToText(kind);
    entry.StyleText = text;
    setCurrentEntry(entry);
}

// Edits the caption through the shared FormDialog, which must be cleared of its earlier fields
// first. An empty name is accepted, and the button then shows no tool tip.
void TFormStylesWnd::POPUP_STYLE_CAPTIONClick()
{
    if (currentIndex() < 0 || !FormDialog)
        return;
    TStylePaletteEntry entry = currentEntry();
    TFormDialog& d = *FormDialog;
    d.Clear();
    d.SetCaption(QStringLiteral("Параметры стиля"));
    d.AddField(dfEdit, QStringLiteral("Название"), QStringLiteral("B0"), entry.Caption, true, true, 300);
    if (d.ShowModal() != mrOk)
        return;
    QString caption;
    d.GetFieldText(QStringLiteral("B0"), caption);
    entry.Caption = caption;
    setCurrentEntry(entry);
}

// Opens the style picker for the entry's part. An empty entry has no usable kind yet, so the
// object type is asked first; a filled one keeps its kind.
void TFormStylesWnd::POPUP_STYLE_PICKClick()
{
    if (currentIndex() < 0)
        return;
    TStylePaletteEntry entry = currentEntry();
    if (entry.StyleText.isEmpty()) {
        if (!FormDialog)
            return;
        TFormDialog& d = *FormDialog;
        d.Clear();
        d.SetCaption(QStringLiteral("Параметры стиля"));
        d.AddField(dfCombo, QStringLiteral("Тип объекта"), QStringLiteral("B0"),
                   QStringLiteral("Многоугольник"), true, true, 200);
        d.AddComboItems(QStringLiteral("B0"), {QStringLiteral("Символ"), QStringLiteral("Линия"),
                                               QStringLiteral("Многоугольник"), QStringLiteral("Текст")});
        if (auto* combo = qobject_cast<QComboBox*>(d.FieldControl(QStringLiteral("B0"))))
            combo->setCurrentIndex(combo->findText(QStringLiteral("Многоугольник")));
        if (d.ShowModal() != mrOk)
            return;
        const int item = d.FieldItemIndex(QStringLiteral("B0"));
        if (item < 0)
            return;
        // The kind follows from the order of the combo items, counted from 1: "Многоугольник" has
        // index 2 and is stored as "3". Reordering the items would change what is stored.
        entry.Kind = QString::number(item + 1);
    }
    engine::Style style = CurrentStyle;
    try {
        style = entry.BuildStyle(CurrentStyle);
    } catch (const std::exception& e) {
        ShowError(QString(), QStringLiteral("Операция: Выбрать стиль. Ошибка восстановления стиля: ") +
                                 QString::fromUtf8(e.what()) + QStringLiteral("\r\rПереприсвойте его"));
        // Unlike applying, an unreadable style does not end the command: the picker opens on the
        // current drawing style, so the entry can be given a new one.
        style = CurrentStyle;
    }
    const int part = entry.Part();
    // The picker is called for parts 0 to 3 only, and cancelling it leaves the entry unsaved.
    if (part >= 0 && part <= 3 && !PickStyleExec(part, style, this))
        return;
    QString text;
    if (!StyleToText(style, StylePartAll, text)) {
        ShowOperationError(QStringLiteral("Сохранение стилей"), LastMessage);
        return;
    }
    entry.StyleText = text;
    setCurrentEntry(entry);
}

// Replaces the whole entry, not just its style text, and saves at once without asking.
void TFormStylesWnd::POPUP_STYLE_CLEARClick()
{
    if (currentIndex() < 0)
        return;
    setCurrentEntry(TStylePaletteEntry());
}

// The window comes back hidden, for the caller to show. It is a child of the main window's dialog
// parent, which deletes it if there is one.
QWidget* CreateStylesWindow(MainWindowContext& Main)
{
    return new TFormStylesWnd(&Main);
}
