// The parameter dialog's fields: each made from its kind, with its caption, control and picker button.
#include "core/gui/TFormDialog.h"
#include "core/gui/TFormDialogParts.h"

#include "core/base/Files.h"
#include "core/base/GlobalVar.h"
#include "core/coords/Projections.h"
#include "core/gui/DialogValues.h"
#include "core/gui/EditFilters.h"
#include "core/gui/ExpressionEditor.h"
#include "core/gui/OfficeJobs.h"
#include "core/gui/TFormDlgMapProj.h"
#include "core/gui/TFormSymbolPick.h"
#include "core/gui/UserColors.h"
#include "core/settings/StyleText.h"
#include "core/templates/TemplateColors.h"
#include "core/templates/TemplateDrawing.h"
#include "core/templates/TemplateNames.h"
#include "engine/Style.h"
#include "engine/view/EngineDialog.h"
#include "engine/view/StyleDialogs.h"
#include "engine/view/StyleSamples.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace tformdialog;

// Builds one field in slot FieldCount: the caption first, then the control from createControl,
// then the picker buttons, each placed from the right edge of the part before it. The order
// matters because a part must have its size before the next one can be positioned. When the table
// is full it shows an error and returns false with nothing changed.
bool TFormDialog::addField(quint8 Kind, const QString& Caption, const QString& Name, const QString& Value,
                           bool Required, bool Enabled, int Width, bool Highlight, bool SameLine,
                           engine::Style* Style, mxProjection* Projection)
{
    if (FieldCount >= MaxFields) {
        ShowError(QStringLiteral("Создание диалога"),
                  QStringLiteral("Количество создаваемых объектов перевышено."));
        return false;
    }
    const int index = FieldCount;
    // The first field has no predecessor to stand beside, so a request for the same line is
    // ignored for it. Otherwise the field takes the top of the previous caption and starts 10
    // pixels past the previous field's right end.
    const bool sameLine = SameLine && FieldCount > 0;
    int left = 8;
    int top = FieldsBottom + LineGap;
    if (sameLine) {
        const TCreatedCtrl& previous = Fields[size_t(index - 1)];
        top = previous.LabelCtl->y();
        left = rightmostPart(previous) + 10;
    }

    TCreatedCtrl& f = Fields[size_t(index)];
    // The slot starts from a fresh record so that nothing stored in it earlier carries over. Value
    // and Projection have to be filled in before createControl, which reads them from the slot
    // rather than from arguments.
    f = TCreatedCtrl();
    f.Value = Value;
    f.LinkedField = -1;
    f.Style = Style;
    f.Projection = Projection;

    auto* label = new QLabel(toDisplayLines(Caption), FieldsHost);
    label->setObjectName(QStringLiteral("LABEL_") + Name);
    // The tag holds the field's index. eventFilter uses it to get from a widget back to its slot.
    label->setProperty(TagProperty, index);
    if (Highlight) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, Qt::blue);
        label->setPalette(pal);
    }
    label->move(left, top);
    // A pure label wraps within Width and takes the height its wrapped text needs, with a width of
    // at least 1 even if Width is zero or negative. Other captions are as wide as their text,
    // since the control follows on their right.
    if (Kind == dfLabel) {
        label->setWordWrap(true);
        const int width = std::max(1, Width);
        label->resize(width, label->heightForWidth(width));
    } else {
        label->adjustSize();
    }
    label->setEnabled(Enabled);
    label->show();
    f.LabelCtl = label;
    // A caption of up to 25 pixels gives a row of 25, a taller one adds 4: a 40-pixel caption
    // gives 44. Style, memo and list fields replace this figure below.
    int rowHeight = label->height() > 25 ? label->height() + 4 : 25;

    // The kind must be stored before createControl runs, because that method switches on it. Kinds
    // above dfList, and those it has no case for, get no control and remain a caption alone.
    f.Kind = Kind;
    QWidget* control = Kind <= dfList ? createControl(index, Width) : nullptr;
    if (control) {
        f.Control = control;
        control->setObjectName(Name);
        control->setProperty(TagProperty, index);
        control->setEnabled(Enabled);
        const int x = rightOf(label) + 8;
        const int y = label->y() - 2;
        control->move(x, y);
        // A style field's edit stays hidden and only holds the text and the position; the sample
        // button is what the user sees. The edit is 1 pixel wide, so with the edit at x = 100 the
        // button starts at 109.
        if (isStyleKind(Kind)) {
            control->hide();
            auto* sample = new QToolButton(FieldsHost);
            sample->setObjectName(QStringLiteral("BUTTON_") + Name);
            sample->setProperty(TagProperty, index);
            sample->setGeometry(rightOf(control) + 8, y, 25, 25);
            sample->setIconSize(QSize(20, 20));
            sample->setEnabled(Enabled);
            sample->show();
            connect(sample, &QToolButton::clicked, this, [this, index] { FieldPick(index); });
            f.Button = sample;
            // The sample image matches the 20 by 20 icon size. Its format has no alpha channel, so
            // it is filled with the button colour instead of being left transparent.
            f.Glyph = QImage(20, 20, QImage::Format_RGB888);
            f.Glyph.fill(palette().color(QPalette::Button));
            rowHeight = 29;
        } else {
            control->show();
            if (hasPickerButton(Kind)) {
                auto* button = new QToolButton(FieldsHost);
                button->setObjectName(QStringLiteral("BUTTON_") + Name);
                button->setProperty(TagProperty, index);
                button->setText(QStringLiteral("..."));
                // The button touches the edit and copies its height, which createControl has
                // already set.
                button->setGeometry(rightOf(control), y, 25, control->height());
                button->setEnabled(Enabled);
                button->setToolTip(control->toolTip());
                button->show();
                connect(button, &QToolButton::clicked, this, [this, index] { FieldPick(index); });
                f.Button = button;
            }
            // The value of a font field is a colour number. Only a field that has one gets the
            // second button, under the same condition by which createControl stores the colour
            // that pickFontColor later reads.
            if (Kind == dfFont && !Value.isEmpty()) {
                auto* colour = new QToolButton(FieldsHost);
                colour->setObjectName(QStringLiteral("BUTTON_COLOR_") + Name);
                colour->setProperty(TagProperty, index);
                colour->setText(QStringLiteral("Цвет..."));
                colour->setGeometry(rightOf(f.Button), y, colour->sizeHint().width(), control->height());
                colour->setEnabled(Enabled);
                colour->show();
                connect(colour, &QToolButton::clicked, this, [this, index] { pickFontColor(index); });
                f.ColorButton = colour;
            }
            if (Kind == dfMemo)
                rowHeight = 100;
            else if (Kind == dfList)
                rowHeight = 104;
        }
    }

    f.Required = Required;
    f.Enabled = Enabled;
    // Both checks start switched off; ValidateFields calls checkValue and checkNonNegative only
    // for fields where the flags have been turned on.
    f.ValueCheck = false;
    f.NonNegative = false;
    // The dialog is only ever widened here, so a narrow field leaves room made for an earlier wide
    // one.
    const int rowRight = rightmostPart(f) + 8;
    if (width() < rowRight)
        resize(rowRight, height());
    // The count rises once the parts exist but before updateHostSize, whose loop runs up to
    // FieldCount and has to include this field.
    ++FieldCount;

    // A field on a shared line leaves FieldsBottom where the line's first field put it. The dialog
    // grows in height only while the work area keeps more than 100 pixels spare; after that
    // FieldsHost goes on growing alone. Without a screen the work height is 0 and the height stays
    // as it is.
    if (!sameLine) {
        FieldsBottom += LineGap + rowHeight;
        const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
        const int workHeight = s ? s->availableGeometry().height() : 0;
        if (workHeight > FieldsBottom + ButtonPanelHeight + 100)
            resize(width(), FieldsBottom + ButtonPanelHeight + 35);
    }
    resize(width() + 20, height());
    updateHostSize();
    return true;
}

// Returns the control for the slot's kind with its size and content set, or null if the kind has
// none. Name, position, enabled state and visibility are left to addField. Controls passed to
// watch send their events through eventFilter, which is how keys and double clicks reach the
// pickers.
QWidget* TFormDialog::createControl(int Index, int Width)
{
    TCreatedCtrl& f = Fields[size_t(Index)];
    const QString& value = f.Value;
    const int lineHeight = editHeight();
    auto watch = [this](QWidget* W) { W->installEventFilter(this); };
    switch (f.Kind) {
    case dfEdit: {
        auto* e = new QLineEdit(value, FieldsHost);
        e->resize(Width, lineHeight);
        return e;
    }
    case dfCombo: {
        auto* c = new TDialogCombo(FieldsHost);
        c->setEditable(true);
        // Without this, pressing Enter in the edit would add the typed text to the list as a new
        // item.
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setEditText(value);
        c->resize(Width, c->sizeHint().height());
        // Typing makes the text the value: no item is chosen any more.
        connect(c->lineEdit(), &QLineEdit::textEdited, c, [c](const QString& Text) {
            // Dropping the index would clear the edit, so selectKeepingText writes the typed text
            // back, and that moves the caret to the end. Restoring the caret lets the user go on
            // typing in the middle of a word. textEdited is not emitted for text set by code, so
            // this handler does not call itself.
            if (c->currentIndex() >= 0) {
                const int caret = c->lineEdit()->cursorPosition();
                selectKeepingText(c, -1, Text);
                c->lineEdit()->setCursorPosition(caret);
            }
        });
        return c;
    }
    case dfDate: {
        auto* d = new QDateEdit(DialogDateValue(value), FieldsHost);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        d->setCalendarPopup(true);
        d->resize(Width, lineHeight);
        return d;
    }
    case dfCheck: {
        auto* c = new QCheckBox(QStringLiteral("  "), FieldsHost);
        c->setChecked(DialogCheckValue(value));
        c->resize(20, c->sizeHint().height());
        return c;
    }
    case dfColor: {
        auto* e = new QLineEdit(FieldsHost);
        // Nothing can be typed here, which leaves the space key free to open the picker.
        e->setReadOnly(true);
        setEditColor(e, DialogColorValue(value));
        e->resize(130, lineHeight);
        e->setToolTip(HintSpace);
        watch(e);
        return e;
    }
    case dfRichText: {
        // The edit shows a fixed placeholder and ignores the value; the text itself lives in the
        // file that pickRichText opens.
        auto* e = new QLineEdit(QStringLiteral("[...]"), FieldsHost);
        e->setReadOnly(true);
        setButtonFaceBackground(e);
        e->resize(200, lineHeight);
        e->setToolTip(HintSpace);
        watch(e);
        return e;
    }
    case dfMap: {
        auto* e = new QLineEdit(value, FieldsHost);
        e->setReadOnly(true);
        setButtonFaceBackground(e);
        e->resize(Width, lineHeight);
        e->setToolTip(HintSpace);
        watch(e);
        return e;
    }
    case dfFont: {
        auto* e = new QLineEdit(QStringLiteral("Пример текста"), FieldsHost);
        e->setReadOnly(true);
        setButtonFaceBackground(e);
        // An empty value means the field carries no colour, and the sample keeps the palette's
        // text colour. The chosen font is kept as the font of this edit.
        if (!value.isEmpty())
            setSampleColor(e, DialogColorValue(value));
        e->setFixedSize(200, lineHeight);
        e->setToolTip(HintSpace);
        watch(e);
        return e;
    }
    case dfExpression: {
        auto* e = new QLineEdit(value, FieldsHost);
        e->resize(200, lineHeight);
        e->setToolTip(HintF2);
        watch(e);
        return e;
    }
    case dfSymbolStyle:
    case dfLineStyle:
    case dfRegionStyle:
    case dfTextStyle: {
        auto* e = new QLineEdit(value, FieldsHost);
        e->resize(1, lineHeight);
        return e;
    }
    case dfProjection: {
        // The given value is the text shown when there is no projection; with one,
        // ProjectionClause supplies it. The cursor goes to the start so that a long clause shows
        // its beginning.
        QString clause = value;
        if (f.Projection)
            ProjectionClause(*f.Projection, clause);
        auto* e = new QLineEdit(clause, FieldsHost);
        e->setReadOnly(true);
        setButtonFaceBackground(e);
        e->setCursorPosition(0);
        e->setFixedSize(std::max(1, Width), lineHeight);
        e->setToolTip(HintSpace);
        watch(e);
        return e;
    }
    case dfOpenFile:
    case dfSaveFile: {
        auto* e = new QLineEdit(value, FieldsHost);
        // Paths get at least 200 pixels: a Width of 120 becomes 200, while 350 stays 350.
        e->setFixedSize(std::max(200, Width), lineHeight);
        e->setToolTip(HintF2);
        watch(e);
        return e;
    }
    case dfMemo: {
        auto* m = new QPlainTextEdit(FieldsHost);
        m->setPlainText(toDisplayLines(value));
        m->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m->resize(Width, 100);
        return m;
    }
    case dfList: {
        // The list starts without items, and the slot's value is not applied to it here.
        auto* l = new QListWidget(FieldsHost);
        l->resize(Width, 100);
        return l;
    }
    default:
        return nullptr;
    }
}

// Fits the host around the parts of all fields, skipping those a field lacks, with a margin of 8.
// Parts ending at x = 300 and y = 180 with FieldsBottom at 200 give 308 by 208. Measuring the real
// parts also covers a tall field on a shared line, which does not move FieldsBottom.
void TFormDialog::updateHostSize()
{
    int right = 0, bottom = 0;
    for (int i = 0; i < FieldCount; ++i) {
        const TCreatedCtrl& f = Fields[size_t(i)];
        for (QWidget* w : {static_cast<QWidget*>(f.LabelCtl), f.Control, static_cast<QWidget*>(f.Button),
                           static_cast<QWidget*>(f.ColorButton)})
            if (w) {
                right = std::max(right, rightOf(w));
                bottom = std::max(bottom, w->y() + w->height());
            }
    }
    FieldsHost->resize(right + 8, std::max(bottom, FieldsBottom) + 8);
}
