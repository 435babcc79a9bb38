/*
 * Lets the user edit a map symbol style: its type, font, size, colours, effects and character. A
 * change in a control runs WriteBack, which copies the control values to style_ if they are valid,
 * and then ShowSample, which draws style_ as the sample and derives from it the plainer preview_
 * for the character grid. Font changes take the same path through TimerLoad. The updating_ flag
 * keeps handlers quiet while code fills the controls. PickSymbolStyle shows the order of use:
 * construct, LoadStyle, run, then read the edited style after acceptance.
 */
#include "core/gui/DialogControls.h"
#include "core/gui/TFormSymbolPick.h"

#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/gui/TColorBox.h"
#include "core/gui/UserColors.h"
#include "engine/MapEngineError.h"
#include "engine/view/EngineDialog.h"
#include "engine/view/StyleSamples.h"
#include "platform/WaitCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// Kept between dialogs so that the font scan is not repeated at each opening. An empty list means
// "not built yet", so the constructor scans again if the last scan found nothing.
QStringList SymbolPickFontNames;
// Has to describe the filter SymbolPickFontNames was built with. It does because a click on the
// check box rebuilds the names at once and the destructor stores the box's state.
bool SymbolPickSymbolFontsOnly = true;

namespace {

constexpr int GridColumns = 16;
// With 16 columns the grid has 272 cells, for characters 32 to 303. A font's characters 32 to 255
// fill 224 of them, that is 14 rows, and leave the last three rows empty.
constexpr int GridRows = 17;
constexpr int FirstCharacter = 32;
constexpr int LastFontCharacter = 255;
const QColor SelectedCell(210, 240, 255);

// Draws each cell's character with the dialog's preview style.
class SymbolCellDelegate : public QStyledItemDelegate {
public:
    // The form is the delegate's parent and so deletes it; a view does not take ownership of its
    // delegate.
    explicit SymbolCellDelegate(TFormSymbolPick* Form) : QStyledItemDelegate(Form), Form_(Form) {}

    // The base class is not called, so the numbers FillGrid puts in the cells are not painted;
    // background, focus frame and symbol are drawn here.
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        const QTableWidget* grid = Form_->BoxSymbol;
        const bool current = grid->currentIndex() == Index;
        Painter->fillRect(Option.rect, current ? SelectedCell : Option.palette.base().color());
        if (current && grid->hasFocus()) {
            Painter->save();
            Painter->setPen(QPen(Option.palette.text().color(), 1, Qt::DotLine));
            // The half-pixel offsets keep the one-pixel dotted line inside the cell.
            Painter->drawRect(QRectF(Option.rect).adjusted(0.5, 0.5, -1.5, -1.5));
            Painter->restore();
        }
        const int character = Form_->CellCharacter(Index.row(), Index.column());
        // A cell past the last character, and every cell of the raster type (1), shows its
        // background alone.
        if (character == 0 || Form_->PreviewStyle().SymbolType() == 1)
            return;
        try {
            // A copy for this cell, so that setting its character leaves the shared preview style
            // as it was.
            engine::Style style = Form_->PreviewStyle();
            style.SetSymbolCharacter(std::clamp(character, FirstCharacter, LastFontCharacter));
            Painter->save();
            engine::DrawSymbolSample(style, *Painter, QRectF(Option.rect).adjusted(1, 1, -1, -1));
            Painter->restore();
        } catch (const std::exception&) {
            // A cell that cannot be drawn stays empty.
        }
    }

private:
    TFormSymbolPick* Form_;
};

// A whole number for the size box; the engine's range is checked by the caller.
bool sizeValue(const QString& Text, int& Value)
{
    if (!IsIntegerText(Text))
        return false;
    // Digits that do not fit an int, such as 99999999999, still fail here, and Value is then 0.
    // When the text test above fails, Value is not touched.
    bool ok = false;
    Value = Text.toInt(&ok);
    return ok;
}

QToolButton* pickButton(QWidget* Parent, const char* Name)
{
    auto* b = new QToolButton(Parent);
    b->setObjectName(QString::fromLatin1(Name));
    b->setText(QStringLiteral("..."));
    return b;
}

} // namespace

// Controls are created first, then connected, and the font list is filled last. That filling
// already fires connected signals, so updating_ stays true until the end; otherwise handlers could
// act before LoadStyle has supplied a style.
TFormSymbolPick::TFormSymbolPick(QWidget* Parent) : QDialog(Parent)
{
    updating_ = true;
    setObjectName(QStringLiteral("FormSymbolPick"));
    setWindowTitle(QStringLiteral("Символ"));

    BoxType = new QComboBox(this);
    BoxType->setObjectName(QStringLiteral("BoxType"));
    // The order is fixed: the item index is the engine's symbol type, passed unchanged in both
    // directions by LoadStyle and WriteBack.
    BoxType->addItems({QStringLiteral("Обычный"), QStringLiteral("Растровый"), QStringLiteral("Векторный")});

    GroupBoxFont = new QGroupBox(QStringLiteral("Шрифт"), this);
    GroupBoxFont->setObjectName(QStringLiteral("GroupBoxFont"));
    BoxFont = new QComboBox(GroupBoxFont);
    BoxFont->setObjectName(QStringLiteral("BoxFont"));
    BoxFont->setEditable(false);
    CheckBoxSymbolFont = new QCheckBox(QStringLiteral("только символьные шрифты"), GroupBoxFont);
    CheckBoxSymbolFont->setObjectName(QStringLiteral("CheckBoxSymbolFont"));
    auto* fontBox = new QVBoxLayout(GroupBoxFont);
    fontBox->addWidget(BoxFont);
    fontBox->addWidget(CheckBoxSymbolFont);

    LabelSize = new QLabel(QStringLiteral("Размер:"), this);
    BoxSize = new QComboBox(this);
    BoxSize->setObjectName(QStringLiteral("BoxSize"));
    // Any text can be typed here, so ValidateControls has to check the size each time before it is
    // used.
    BoxSize->setEditable(true);
    for (int size : {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72, 96, 120})
        BoxSize->addItem(QString::number(size));
    BoxSize->setCurrentText(QStringLiteral("8"));
    LabelSize->setBuddy(BoxSize);
    LabelColor = new QLabel(QStringLiteral("Цвет:"), this);
    BoxColor = new TColorBox(this);
    BoxColor->setObjectName(QStringLiteral("BoxColor"));
    LabelColor->setBuddy(BoxColor);
    BColorPick = pickButton(this, "BColorPick");

    CheckBold = new QCheckBox(QStringLiteral("Жирный"), this);
    CheckBold->setObjectName(QStringLiteral("CheckBold"));
    CheckItalic = new QCheckBox(QStringLiteral("Наклонный"), this);
    CheckItalic->setObjectName(QStringLiteral("CheckItalic"));
    CheckShadow = new QCheckBox(QStringLiteral("Тень"), this);
    CheckShadow->setObjectName(QStringLiteral("CheckShadow"));

    GroupBoxHalo = new QGroupBox(QStringLiteral("Кайма"), this);
    GroupBoxHalo->setObjectName(QStringLiteral("GroupBoxHalo"));
    // The three radio buttons share a parent, which makes them exclude each other; WriteBack
    // relies on this to set at most one of halo and opaque.
    CheckBkNo = new QRadioButton(QStringLiteral("Нет"), GroupBoxHalo);
    CheckBkNo->setObjectName(QStringLiteral("CheckBkNo"));
    CheckBkHalo = new QRadioButton(QStringLiteral("Кайма"), GroupBoxHalo);
    CheckBkHalo->setObjectName(QStringLiteral("CheckBkHalo"));
    CheckBkOpaque = new QRadioButton(QStringLiteral("Рамка"), GroupBoxHalo);
    CheckBkOpaque->setObjectName(QStringLiteral("CheckBkOpaque"));
    CheckBkNo->setChecked(true);
    BoxBkColor = new TColorBox(GroupBoxHalo);
    BoxBkColor->setObjectName(QStringLiteral("BoxBkColor"));
    BBkColorPick = pickButton(GroupBoxHalo, "BBkColorPick");
    auto* haloBox = new QGridLayout(GroupBoxHalo);
    haloBox->addWidget(CheckBkNo, 0, 0);
    haloBox->addWidget(CheckBkHalo, 0, 1);
    haloBox->addWidget(CheckBkOpaque, 0, 2);
    haloBox->addWidget(BoxBkColor, 1, 0, 1, 2);
    haloBox->addWidget(BBkColorPick, 1, 2, Qt::AlignLeft);

    PanelSample = new QFrame(this);
    PanelSample->setObjectName(QStringLiteral("PanelSample"));
    PanelSample->setFrameShape(QFrame::StyledPanel);
    PanelSample->setFixedSize(64, 64);
    ImageSample = new QLabel(PanelSample);
    ImageSample->setObjectName(QStringLiteral("ImageSample"));
    ImageSample->setGeometry(0, 0, 64, 64);
    // The panel's fixed size is set above, so size() is already 64 by 64 before any layout has
    // run.
    sample_ = QImage(PanelSample->size(), QImage::Format_RGB888);
    sample_.fill(Qt::white);

    BoxSymbol = new QTableWidget(GridRows, GridColumns, this);
    BoxSymbol->setObjectName(QStringLiteral("BoxSymbol"));
    BoxSymbol->horizontalHeader()->hide();
    BoxSymbol->verticalHeader()->hide();
    BoxSymbol->horizontalHeader()->setMinimumSectionSize(1);
    BoxSymbol->verticalHeader()->setMinimumSectionSize(1);
    BoxSymbol->horizontalHeader()->setDefaultSectionSize(35);
    BoxSymbol->verticalHeader()->setDefaultSectionSize(55);
    BoxSymbol->setEditTriggers(QAbstractItemView::NoEditTriggers);
    BoxSymbol->setSelectionMode(QAbstractItemView::SingleSelection);
    BoxSymbol->setItemDelegate(new SymbolCellDelegate(this));
    // FillGrid calls item() on each cell without a null check, and a QTableWidget cell has no item
    // until one is set.
    for (int r = 0; r < GridRows; ++r)
        for (int c = 0; c < GridColumns; ++c)
            BoxSymbol->setItem(r, c, new QTableWidgetItem);
    // The columns take 16 * 35 = 560 pixels. The 17 rows of 55 need 935, more than the dialog's
    // starting height, so a vertical scroll bar also needs room.
    BoxSymbol->setMinimumWidth(GridColumns * 35 + BoxSymbol->frameWidth() * 2 + 20);
    BoxSymbol->installEventFilter(this);


    TimerLoad = new QTimer(this);
    TimerLoad->setObjectName(QStringLiteral("TimerLoad"));
    TimerLoad->setInterval(10);
    // The timer repeats, so TimerLoadTimer has to stop it.
    TimerLoad->setSingleShot(false);

    auto* sizeRow = new QGridLayout;
    sizeRow->addWidget(LabelSize, 0, 0);
    sizeRow->addWidget(BoxSize, 0, 1);
    sizeRow->addWidget(LabelColor, 1, 0);
    sizeRow->addWidget(BoxColor, 1, 1);
    sizeRow->addWidget(BColorPick, 1, 2);
    auto* left = new QVBoxLayout;
    left->addWidget(BoxType);
    left->addWidget(GroupBoxFont);
    left->addLayout(sizeRow);
    left->addWidget(CheckBold);
    left->addWidget(CheckItalic);
    left->addWidget(CheckShadow);
    left->addWidget(GroupBoxHalo);
    left->addWidget(PanelSample, 0, Qt::AlignHCenter);
    left->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(BoxSymbol, 1);
    auto* buttons = okCancelRow(this, QStringLiteral("Сохранить"), BOk, BCancel);
    auto* box = new QVBoxLayout(this);
    box->addLayout(top, 1);
    box->addLayout(buttons);
    resize(900, 560);

    // activated and clicked are not emitted by setCurrentIndex or setChecked, but
    // currentIndexChanged, currentTextChanged and currentCellChanged also fire when code sets a
    // control. Handlers of the latter depend on updating_ to tell the two cases apart.
    connect(BoxType, &QComboBox::activated, this, &TFormSymbolPick::BoxTypeClick);
    connect(BoxFont, &QComboBox::currentIndexChanged, this, &TFormSymbolPick::BoxFontChange);
    connect(TimerLoad, &QTimer::timeout, this, &TFormSymbolPick::TimerLoadTimer);
    connect(BoxSize, &QComboBox::currentTextChanged, this, &TFormSymbolPick::ControlClick);
    connect(BoxColor, &TColorBox::ColorChanged, this, &TFormSymbolPick::ControlClick);
    connect(BoxBkColor, &TColorBox::ColorChanged, this, &TFormSymbolPick::ControlClick);
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{CheckBold, CheckItalic, CheckShadow,
                                                                      CheckBkNo, CheckBkHalo, CheckBkOpaque})
        connect(b, &QAbstractButton::clicked, this, &TFormSymbolPick::ControlClick);
    connect(BoxSymbol, &QTableWidget::currentCellChanged, this, &TFormSymbolPick::ControlClick);
    connect(BColorPick, &QToolButton::clicked, this, &TFormSymbolPick::BColorPickClick);
    connect(BBkColorPick, &QToolButton::clicked, this, &TFormSymbolPick::BBkColorPickClick);
    connect(CheckBoxSymbolFont, &QCheckBox::clicked, this, &TFormSymbolPick::CheckBoxSymbolFontClick);
    connect(BOk, &QPushButton::clicked, this, &TFormSymbolPick::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Must come before BuildFontList, which reads the filter from this check box.
    CheckBoxSymbolFont->setChecked(SymbolPickSymbolFontsOnly);
    if (SymbolPickFontNames.isEmpty())
        BuildFontList();
    else
        offerFonts();
    LoadUserColors();
    updating_ = false;
}

// Runs after a cancel as well, so the filter choice is remembered however the dialog was closed.
TFormSymbolPick::~TFormSymbolPick()
{
    SymbolPickSymbolFontsOnly = CheckBoxSymbolFont->isChecked();
}

// Scans the installed families, replaces the shared name list and offers it in BoxFont. With the
// check box on, a family is kept if it supports the Symbol writing system and its name does not
// start with "WST_"; with it off, every family is kept.
void TFormSymbolPick::BuildFontList()
{
    const platform::WaitCursor wait;
    QStringList names;
    const bool symbolOnly = CheckBoxSymbolFont->isChecked();
    for (const QString& family : QFontDatabase::families()) {
        if (symbolOnly && (family.startsWith(QStringLiteral("WST_")) ||
                           !QFontDatabase::writingSystems(family).contains(QFontDatabase::Symbol)))
            continue;
        names.append(family);
    }
    SymbolPickFontNames = names;
    offerFonts();
}

// Refills BoxFont and keeps the chosen font if the new list still has it. If not, findText returns
// -1, the box goes blank and, since signals were held back, BoxFontChange is called by hand.
// WriteBack then refuses the missing font, so style_ keeps the old name.
void TFormSymbolPick::offerFonts()
{
    const QString was = BoxFont->currentText();
    const bool wasUpdating = updating_;
    updating_ = true;
    BoxFont->clear();
    BoxFont->addItems(SymbolPickFontNames);
    BoxFont->setCurrentIndex(BoxFont->findText(was));
    // Restored, not cleared, because the constructor calls this while its own guard must stay on.
    updating_ = wasUpdating;
    if (BoxFont->currentText() != was)
        BoxFontChange();
}

// Copies Style and shows it in the controls. The handlers are held back meanwhile, since a
// WriteBack halfway would overwrite style_ with values left from before; the grid and sample are
// therefore refreshed explicitly at the end.
void TFormSymbolPick::LoadStyle(const engine::Style& Style)
{
    style_ = Style;
    updating_ = true;
    BoxType->setCurrentIndex(style_.SymbolType());
    if (style_.SymbolType() == 0) {
        // The match ignores case. A font that is not in the list, for example one filtered out,
        // leaves no choice; style_ keeps its name, but OK is refused until a font is picked.
        BoxFont->setCurrentIndex(BoxFont->findText(style_.SymbolFontName(), Qt::MatchFixedString));
        BoxSize->setCurrentText(QString::number(style_.SymbolFontSize()));
        BoxColor->SetColor(style_.SymbolFontColor());
        CheckBold->setChecked(style_.SymbolFontBold());
        CheckItalic->setChecked(style_.SymbolFontItalic());
        CheckShadow->setChecked(style_.SymbolFontShadow());
        // Starts from "none", then halo, then opaque, so opaque wins if the style has both flags.
        CheckBkNo->setChecked(true);
        if (style_.SymbolFontHalo())
            CheckBkHalo->setChecked(true);
        if (style_.SymbolFontOpaque())
            CheckBkOpaque->setChecked(true);
        BoxBkColor->SetColor(style_.SymbolFontBackColor());
    } else if (style_.SymbolType() == 2) {
        BoxSize->setCurrentText(QString::number(style_.SymbolVectorSize()));
        BoxColor->SetColor(style_.SymbolVectorColor());
    }
    // Inverse of CellCharacter: character 65 is 33 places after 32, which gives row 2, column 1.
    // Codes below 32 select the first cell.
    const int character = std::clamp(int(style_.SymbolCharacter()), FirstCharacter, LastFontCharacter);
    BoxSymbol->setCurrentCell((character - FirstCharacter) / GridColumns,
                              (character - FirstCharacter) % GridColumns);
    updating_ = false;
    FillGrid();
    ShowSample();
}

// Follows the type box, not style_, so the range is right even when WriteBack has refused the new
// type.
int TFormSymbolPick::LastCharacter() const
{
    return BoxType->currentIndex() == 2 ? engine::Style::LastVectorSymbol : LastFontCharacter;
}

// Returns 0 for a cell without a character and for the -1 that Qt gives when there is no current
// cell. Row 2, column 1 gives 32 + 32 + 1 = 65; with a font, row 13, column 15 gives 255 and the
// next cell gives 0.
int TFormSymbolPick::CellCharacter(int Row, int Column) const
{
    if (Row < 0 || Column < 0)
        return 0;
    const int character = FirstCharacter + Row * GridColumns + Column;
    return character <= LastCharacter() ? character : 0;
}

void TFormSymbolPick::FillGrid()
{
    const bool was = updating_;
    updating_ = true;
    for (int r = 0; r < GridRows; ++r)
        for (int c = 0; c < GridColumns; ++c) {
            const int character = CellCharacter(r, c);
            // The space, 32, and cells without a character get an empty text.
            BoxSymbol->item(r, c)->setText(character > FirstCharacter ? QString::number(character)
                                                                      : QString());
        }
    updating_ = was;
    // Asked for explicitly because a cell's look depends on the preview style, which can change
    // while its text stays the same.
    BoxSymbol->viewport()->update();
}

// Shows the controls that apply to the chosen type, rebuilds preview_ and redraws the sample and
// the grid. The raster type hides both groups of controls.
void TFormSymbolPick::ShowSample()
{
    const int type = BoxType->currentIndex();
    for (QWidget* w :
         std::initializer_list<QWidget*>{GroupBoxFont, CheckBold, CheckItalic, CheckShadow, GroupBoxHalo})
        w->setVisible(type == 0);
    for (QWidget* w : std::initializer_list<QWidget*>{LabelSize, BoxSize, LabelColor, BoxColor, BColorPick})
        w->setVisible(type == 0 || type == 2);

    // Starting from style_ and overriding size, colour and effects gives grid cells of one plain
    // look (size 12, colour 0), while the sample below shows the style as edited. Type and font
    // come from the controls, so the grid follows them even if WriteBack refused.
    preview_ = style_;
    if (type >= 0)
        preview_.SetSymbolType(type);
    if (type == 0) {
        preview_.SetSymbolFontName(BoxFont->currentText());
        preview_.SetSymbolFontSize(12);
        preview_.SetSymbolFontColor(0);
        preview_.SetSymbolFontBold(false);
        preview_.SetSymbolFontItalic(false);
        preview_.SetSymbolFontShadow(false);
        preview_.SetSymbolFontHalo(false);
        preview_.SetSymbolFontOpaque(false);
    } else if (type == 2) {
        preview_.SetSymbolVectorSize(12);
        preview_.SetSymbolVectorColor(0);
    }

    sample_.fill(PanelSample->palette().window().color());
    {
        // The enclosing block ends the painter before sample_ is converted to a pixmap.
        QPainter p(&sample_);
        try {
            engine::DrawSymbolSample(style_, p, QRectF(0, 0, sample_.width() - 1, sample_.height() - 1));
        } catch (const std::exception&) {
            // The sample stays blank.
        }
    }
    ImageSample->setPixmap(QPixmap::fromImage(sample_));
    BoxSymbol->viewport()->update();
}

// Checks what the chosen type needs: a font for type 0, a size for types 0 and 2, nothing more for
// raster. Silent drops the focus change and the balloon, so WriteBack can call it while the user
// is still typing.
bool TFormSymbolPick::ValidateControls(bool Silent)
{
    const auto refuse = [Silent](QWidget* Control, const QString& Text) {
        if (!Silent) {
            Control->setFocus();
            ShowBalloonHint(QStringLiteral("Ошибка"), Text, 2, Control);
        }
        return false;
    };
    const int type = BoxType->currentIndex();
    if (type == 0 && (BoxFont->currentIndex() < 0 || BoxFont->currentText().isEmpty()))
        return refuse(BoxFont, QStringLiteral("Не введено значение."));
    if (type == 0 || type == 2) {
        int size = 0;
        if (!sizeValue(BoxSize->currentText(), size))
            return refuse(BoxSize, QStringLiteral("Значение должно быть числом."));
        try {
            // The engine's own setters decide the size range. They are tried on a throwaway style,
            // so a refusal leaves style_ untouched.
            engine::Style probe;
            if (type == 0)
                probe.SetSymbolFontSize(size);
            else
                probe.SetSymbolVectorSize(size);
        } catch (const engine::MapEngineError& e) {
            return refuse(BoxSize, e.text());
        }
    }
    return type >= 0;
}

// Writes either a complete valid set of values or nothing: a half-typed size leaves style_ as it
// was after the last valid change.
void TFormSymbolPick::WriteBack()
{
    if (updating_ || !ValidateControls(true))
        return;
    const int type = BoxType->currentIndex();
    int size = 0;
    // The result can be ignored: validation has already parsed this text for types 0 and 2, and
    // raster does not use size.
    sizeValue(BoxSize->currentText(), size);
    style_.SetSymbolType(type);
    if (type == 0) {
        style_.SetSymbolFontName(BoxFont->currentText());
        style_.SetSymbolFontSize(size);
        style_.SetSymbolFontBold(CheckBold->isChecked());
        style_.SetSymbolFontItalic(CheckItalic->isChecked());
        style_.SetSymbolFontShadow(CheckShadow->isChecked());
        style_.SetSymbolFontHalo(CheckBkHalo->isChecked());
        style_.SetSymbolFontOpaque(CheckBkOpaque->isChecked());
        style_.SetSymbolFontBackColor(BoxBkColor->Color());
        style_.SetSymbolFontColor(BoxColor->Color());
    } else if (type == 2) {
        style_.SetSymbolVectorSize(size);
        style_.SetSymbolVectorColor(BoxColor->Color());
    }
    style_.SetSymbolCharacter(CellCharacter(BoxSymbol->currentRow(), BoxSymbol->currentColumn()));
}

void TFormSymbolPick::changed()
{
    if (updating_)
        return;
    // Has to run before ShowSample, which draws from style_. After a refusal the sample shows the
    // last valid style.
    WriteBack();
    ShowSample();
}

// Starting a running timer restarts it, so a quick run through the font list ends in one refresh,
// 10 ms after the last change.
void TFormSymbolPick::BoxFontChange()
{
    if (!updating_)
        TimerLoad->start();
}

void TFormSymbolPick::TimerLoadTimer()
{
    // Stopped first so that one font change gives one refresh; BOkClick also calls this directly
    // and must not leave a later tick pending.
    TimerLoad->stop();
    WriteBack();
    FillGrid();
    ShowSample();
}

void TFormSymbolPick::BoxTypeClick()
{
    if (updating_)
        return;
    WriteBack();
    // The type sets the last character, so the cells are renumbered here, which changed() does not
    // do.
    FillGrid();
    ShowSample();
}

void TFormSymbolPick::ControlClick()
{
    changed();
}

// The colour dialog works on a local copy, so a cancel changes nothing. The explicit changed()
// makes the refresh independent of any signal from SetColor; a second run would write the same
// values.
void TFormSymbolPick::pickColour(TColorBox* Box)
{
    qint32 colour = Box->Color();
    if (!PickColor(this, colour))
        return;
    Box->SetColor(colour);
    changed();
}

void TFormSymbolPick::BColorPickClick()
{
    pickColour(BoxColor);
}

void TFormSymbolPick::BBkColorPickClick()
{
    pickColour(BoxBkColor);
}

void TFormSymbolPick::CheckBoxSymbolFontClick()
{
    BuildFontList();
}

void TFormSymbolPick::BOkClick()
{
    // A font picked less than 10 ms ago is still waiting for the timer; without this step the
    // dialog could close with the previous font in style_.
    if (TimerLoad->isActive())
        TimerLoadTimer();
    if (ValidateControls(false))
        accept();
}

// Handles a key for the grid and returns true when it is used up; false leaves it to the table,
// which does the ordinary moves within a row.
bool TFormSymbolPick::gridKey(int Key)
{
    const int row = BoxSymbol->currentRow();
    const int column = BoxSymbol->currentColumn();
    switch (Key) {
    case Qt::Key_Escape:
        BCancel->click();
        return true;
    case Qt::Key_Left:
        if (column != 0)
            return false;
        // Left from column 0 goes to the end of the row above, (3, 0) to (2, 15). In the first
        // cell the key is swallowed and the choice stays.
        if (row > 0)
            BoxSymbol->setCurrentCell(row - 1, GridColumns - 1);
        return true;
    case Qt::Key_Right:
        if (column != GridColumns - 1)
            return false;
        // Right from the last column goes to the start of the next row, (2, 15) to (3, 0), and
        // from the last row back to (0, 0).
        BoxSymbol->setCurrentCell(row < GridRows - 1 ? row + 1 : 0, 0);
        return true;
    default:
        return false;
    }
}

bool TFormSymbolPick::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == BoxSymbol && Event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(Event);
        // Arrow keys of the numeric keypad carry KeypadModifier, so it is masked out; combinations
        // with Shift, Ctrl or Alt go on to the table.
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && gridKey(key->key()))
            return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

// Style is both input and result: it is overwritten after acceptance, and a cancel leaves it as
// passed. Without a Parent the dialog belongs to the active window, if there is one.
bool PickSymbolStyle(engine::Style& Style, QWidget* Parent)
{
    TFormSymbolPick form(Parent ? Parent : QApplication::activeWindow());
    form.LoadStyle(Style);
    if (engine::RunDialog(form) != QDialog::Accepted)
        return false;
    Style = form.EditedStyle();
    return true;
}
