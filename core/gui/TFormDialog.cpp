/*
 * Keeps the rows of one reusable input dialog in a fixed array, of which the first FieldCount
 * entries are live, and finds a row by the object name of its control. The values stay in the
 * widgets, so a caller reads them after ShowModal returns and before the next Clear deletes them.
 * Showing the dialog centres it, picks the focus, draws the style samples and puts a key filter on
 * the whole application; hiding it takes the filter off again.
 */
#include "core/gui/TFormDialog.h"
#include "core/gui/TFormDialogParts.h"

#include "core/base/Files.h"
#include "core/base/GlobalVar.h"
#include "core/coords/Projections.h"
#include "core/gui/DialogControls.h"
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

// Does not own the dialog; it turns null by itself when the dialog is destroyed.
QPointer<TFormDialog> FormDialog;

using namespace tformdialog;

namespace {

// Turns the numeric keypad's decimal key into "." while the dialog is shown, whatever character the
// keyboard layout gives it.
class KeypadHook : public QObject {
public:
    explicit KeypadHook(TFormDialog* Dialog) : QObject(Dialog), Dialog_(Dialog) {}

    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() != QEvent::KeyPress)
            return false;
        // The filter sits on the application and sees the events of every object, so anything that
        // is not a widget of this dialog passes. isAncestorOf stops at window borders, which
        // leaves dialogs opened on top of this one alone.
        auto* widget = qobject_cast<QWidget*>(Watched);
        if (!widget || (widget != Dialog_ && !Dialog_->isAncestorOf(widget)))
            return false;
        auto* key = static_cast<QKeyEvent*>(Event);
        // Set anew at each key press in the dialog, so it tells about the latest key only.
        Dialog_->KeypadDecimal = (key->modifiers() & Qt::KeypadModifier) &&
                                 (key->key() == Qt::Key_Period || key->key() == Qt::Key_Comma);
        // Also ends the recursion: the replacement sent below comes through this same filter, and
        // its text "." lets it pass.
        if (!Dialog_->KeypadDecimal || key->text().isEmpty() || key->text() == QStringLiteral("."))
            return false;
        // For example, a keypad key that arrives as Key_Comma with the text "," goes on as
        // Key_Period with ".", keeping its modifiers and repeat count. Returning true swallows the
        // original, otherwise both characters would be typed.
        QKeyEvent point(QEvent::KeyPress, Qt::Key_Period, key->modifiers(), QStringLiteral("."),
                        key->isAutoRepeat(), ushort(key->count()));
        QCoreApplication::sendEvent(Watched, &point);
        return true;
    }

private:
    TFormDialog* Dialog_;
};

} // namespace

// Takes the parts in pairs: "Тексты|*.txt;*.csv|Все файлы|*.*" gives "Тексты (*.txt *.csv)" and
// "Все файлы (*)". A last description without masks is dropped. "*.*" becomes "*" because as a Qt
// wildcard it would demand a dot in the file name.
QStringList FileDialogNameFilters(const QString& Filter)
{
    const QStringList parts = Filter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList masks;
        for (const QString& mask : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            masks << (mask.trimmed() == QStringLiteral("*.*") ? QStringLiteral("*") : mask.trimmed());
        filters << QStringLiteral("%1 (%2)").arg(parts.at(i), masks.join(QLatin1Char(' ')));
    }
    if (filters.isEmpty())
        filters << QStringLiteral("Все файлы (*)");
    return filters;
}

TFormDialog::TFormDialog(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormDialog"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    // Keeps the layout from forcing a minimum size on the window, whose size is computed from the
    // fields.
    box->setSizeConstraint(QLayout::SetNoConstraint);

    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox->setFrameShape(QFrame::NoFrame);
    // The host keeps the size it is given instead of following the viewport, so the area can
    // scroll when the fields need more room than the window has.
    ScrollBox->setWidgetResizable(false);
    FieldsHost = new QWidget;
    FieldsHost->setObjectName(QStringLiteral("FieldsHost"));
    ScrollBox->setWidget(FieldsHost);
    box->addWidget(ScrollBox, 1);

    PanelButtons = new QWidget(this);
    PanelButtons->setObjectName(QStringLiteral("Panel1"));
    PanelButtons->setFixedHeight(ButtonPanelHeight);
    box->addWidget(PanelButtons);

    okCancelButtons(PanelButtons, QStringLiteral("Сохранить"), BSave, BCancel,
                    {.OkName = "BSave", .CancelAutoDefault = false});
    QFont bold = BSave->font();
    bold.setBold(true);
    BSave->setFont(bold);
    BSave->setGeometry(31, 5, 100, 25);
    connect(BSave, &QPushButton::clicked, this, &TFormDialog::BSaveClick);
    BCancel->setGeometry(141, 5, 100, 25);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* save = new QAction(this);
    save->setObjectName(QStringLiteral("MenuSave"));
    save->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    save->setShortcutContext(Qt::WindowShortcut);
    connect(save, &QAction::triggered, this, &TFormDialog::BSaveClick);
    addAction(save);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(50);
    connect(Timer1, &QTimer::timeout, this, &TFormDialog::timerRepaint);

    // Only created here; showEvent and hideEvent switch it on and off.
    keypadHook_ = new KeypadHook(this);

    OpenDialog1.Filter = AllFilesFilter;
    SaveDialog1.Filter = AllFilesFilter;
    // The custom colours of the colour pickers; a missing or broken file changes nothing here.
    LoadUserColors();
    // Must come last: it touches the save button and sizes the host, so the widgets have to exist
    // already.
    Clear();
}

TFormDialog::~TFormDialog()
{
    // The hook is deleted later, among the dialog's children, and by then hideEvent of this class
    // can no longer run. Without this line a dialog destroyed while visible would leave a filter
    // that reaches into a half-destroyed object.
    qApp->removeEventFilter(keypadHook_);
}

// ---- the calling protocol ----

void TFormDialog::Clear()
{
    // Deletes at once, so pointers got from FieldControl or FieldLabel dangle after Clear, and a
    // signal handler of a field must not call it. Parts a field does not have are null, which
    // delete accepts.
    for (int i = 0; i < FieldCount; ++i) {
        TCreatedCtrl& f = Fields[size_t(i)];
        delete f.LabelCtl;
        delete f.Control;
        delete f.Button;
        delete f.ColorButton;
    }
    // Also drops the pointers to the callers' styles and projections, which the dialog does not
    // own.
    Fields.fill(TCreatedCtrl());
    FieldCount = 0;
    FieldsBottom = 8;
    LineGap = 8;
    resize(350, 90);
    // Only the filter and extension go back to their defaults; FilterIndex and FileName carry over
    // to the next use.
    for (TFileDialogSettings* d : {&OpenDialog1, &SaveDialog1}) {
        d->Filter = AllFilesFilter;
        d->DefaultExt.clear();
    }
    OpenDialog1.MultiSelect = false;
    BSave->setVisible(true);
    updateHostSize();
}

void TFormDialog::SetCaption(const QString& Caption)
{
    setWindowTitle(Caption);
}

bool TFormDialog::AddField(quint8 Kind, const QString& Caption, const QString& Name, const QString& Value,
                           bool Required, bool Enabled, int Width, bool Highlight, bool SameLine)
{
    return addField(Kind, Caption, Name, Value, Required, Enabled, Width, Highlight, SameLine, nullptr,
                    nullptr);
}

bool TFormDialog::AddField(quint8 Kind, const QString& Caption, const QString& Name, engine::Style& Style,
                           bool Required, bool Enabled, int Width, bool Highlight, bool SameLine)
{
    // The field refers to the caller's style instead of copying it, so the style must live until
    // the next Clear. With a kind that is no style kind the reference is dropped.
    return addField(Kind, Caption, Name, QString(), Required, Enabled, Width, Highlight, SameLine,
                    isStyleKind(Kind) ? &Style : nullptr, nullptr);
}

bool TFormDialog::AddField(quint8 Kind, const QString& Caption, const QString& Name, mxProjection& Projection,
                           bool Required, bool Enabled, int Width, bool Highlight, bool SameLine)
{
    return addField(Kind, Caption, Name, QString(), Required, Enabled, Width, Highlight, SameLine, nullptr,
                    Kind == dfProjection ? &Projection : nullptr);
}

int TFormDialog::editHeight() const
{
    // The probe is never shown; it only tells how high the current widget style makes an edit in
    // the dialog's font.
    QLineEdit probe;
    probe.setFont(font());
    return probe.sizeHint().height();
}

// Asks from the outermost part inwards: the colour button stands beyond the "..." button, and that
// beyond the control. A label-only field ends at its label.
int TFormDialog::rightmostPart(const TCreatedCtrl& Field) const
{
    if (Field.ColorButton)
        return rightOf(Field.ColorButton);
    if (Field.Button)
        return rightOf(Field.Button);
    if (Field.Control)
        return rightOf(Field.Control);
    return rightOf(Field.LabelCtl);
}

bool TFormDialog::validField(int Index) const
{
    return Index >= 0 && Index < FieldCount;
}

// A label-only field has no control and is not found here, so a caller may use Control unchecked
// for any index returned from 0 up. Of several fields with the same name the first one wins.
int TFormDialog::FieldIndex(const QString& Name) const
{
    for (int i = 0; i < FieldCount; ++i) {
        const TCreatedCtrl& f = Fields[size_t(i)];
        if (f.Control && f.Control->objectName().compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QWidget* TFormDialog::FieldControl(const QString& Name) const
{
    const int i = FieldIndex(Name);
    return i < 0 ? nullptr : Fields[size_t(i)].Control;
}

QLabel* TFormDialog::FieldLabel(const QString& Name) const
{
    // Looks at the labels themselves, not through FieldIndex, so it finds label-only fields too:
    // "B0" matches the label "LABEL_B0".
    const QString wanted = QStringLiteral("LABEL_") + Name;
    for (int i = 0; i < FieldCount; ++i)
        if (Fields[size_t(i)].LabelCtl->objectName().compare(wanted, Qt::CaseInsensitive) == 0)
            return Fields[size_t(i)].LabelCtl;
    return nullptr;
}

void TFormDialog::SetEditFilter(const QString& Name, quint8 Filter)
{
    auto* edit = qobject_cast<QLineEdit*>(FieldControl(Name));
    if (!edit || Filter > 3)
        return;
    // One filter per edit: a second call replaces the first.
    delete edit->findChild<QObject*>(QStringLiteral("EditFilter"), Qt::FindDirectChildrenOnly);
    // This child object is the context of the connection, so deleting it by its name is enough to
    // disconnect the filter. The edit owns it and takes it along when Clear deletes the edit.
    auto* owner = new QObject(edit);
    owner->setObjectName(QStringLiteral("EditFilter"));
    connect(edit, &QLineEdit::textChanged, owner, [edit, Filter] {
        switch (Filter) {
        case 0:
            FilterEditChars(edit, QStringLiteral("0123456789"));
            break;
        case 1:
            FilterNumericEdit(edit, 12, 4);
            break;
        case 2:
            FilterEditChars(edit, QStringLiteral("0123456789.:"));
            break;
        default:
            FilterEditChars(edit, QStringLiteral("0123456789-"));
            break;
        }
    });
}

void TFormDialog::SetValueCheck(int Index)
{
    if (validField(Index))
        Fields[size_t(Index)].ValueCheck = true;
}

void TFormDialog::SetNonNegative(int Index)
{
    if (validField(Index))
        Fields[size_t(Index)].NonNegative = true;
}

void TFormDialog::SetNumberCheck(int Index, TNumberCheck Kind)
{
    if (validField(Index))
        Fields[size_t(Index)].NumberCheck = Kind;
}

void TFormDialog::AddComboItem(const QString& Name, const QString& Item)
{
    AddComboItems(Name, QStringList{Item});
}

void TFormDialog::AddComboItems(const QString& Name, const QStringList& Items)
{
    auto* combo = qobject_cast<QComboBox*>(FieldControl(Name));
    if (!combo)
        return;
    // Read before the insertion, because Qt selects the first item when items are added to an
    // empty combo, and the text would be lost. The blocker hides that passing selection from
    // listeners and ends before the text is selected again.
    const QString text = combo->currentText();
    {
        const QSignalBlocker block(combo);
        combo->addItems(Items);
    }
    selectKeepingText(combo, itemOfText(combo, text), text);
}

void TFormDialog::SetComboIndex(const QString& Name, int Index)
{
    auto* combo = qobject_cast<QComboBox*>(FieldControl(Name));
    if (!combo)
        return;
    // -1 is allowed and clears the selection; other indexes outside the list change nothing.
    if (Index >= -1 && Index < combo->count())
        combo->setCurrentIndex(Index);
}

void TFormDialog::SetComboIcons(const QString& Name, quint8 Kind)
{
    auto* combo = dynamic_cast<TDialogCombo*>(FieldControl(Name));
    if (!combo || (Kind != 1 && Kind != 3))
        return;
    // Without its line edit the combo shows the text of its current item, so the index is put back
    // after the switch. Typed text that belongs to no item is lost.
    const int index = combo->currentIndex();
    combo->setEditable(false);
    combo->setCurrentIndex(index);
    combo->IconKind = Kind;
    // QComboBox does not take ownership of a delegate; the combo given as parent deletes it.
    combo->setItemDelegate(new ComboSampleDelegate(Kind, combo));
    combo->update();
}

void TFormDialog::LinkSaveField(int OpenIndex, int SaveIndex)
{
    // Both fields must have been added already, or the link is silently not made.
    if (validField(OpenIndex) && validField(SaveIndex))
        Fields[size_t(OpenIndex)].LinkedField = SaveIndex;
}

void TFormDialog::AlignFields()
{
    // The rightmost control sets the common left edge, and -1 means no field has a control. With
    // controls at 60 and 110, the first moves right by 50 and its buttons move by the same 50, so
    // the gaps between them stay.
    int left = -1;
    for (int i = 0; i < FieldCount; ++i)
        if (const QWidget* c = Fields[size_t(i)].Control)
            left = std::max(left, c->x());
    if (left < 0)
        return;
    int right = 0;
    for (int i = 0; i < FieldCount; ++i) {
        TCreatedCtrl& f = Fields[size_t(i)];
        if (f.Control) {
            const int shift = left - f.Control->x();
            f.Control->move(left, f.Control->y());
            for (QAbstractButton* b : {f.Button, f.ColorButton})
                if (b)
                    b->move(b->x() + shift, b->y());
        }
        right = std::max(right, rightmostPart(f));
        right = std::max(right, rightOf(f.LabelCtl));
    }
    // Leaves 30 pixels beside the rightmost part but is never narrower than 250: a right edge of
    // 240 gives 270, one of 200 gives 250. A height above 600 is cut to 600.
    resize(std::max(right + 30, 250), std::min(height(), 600));
    updateHostSize();
}

// Text keeps its old value when the result is false. A list without a selection gives an empty
// text and true, and a check box gives its caption; its state comes from FieldChecked.
bool TFormDialog::GetFieldText(const QString& Name, QString& Text) const
{
    QWidget* control = FieldControl(Name);
    if (!control)
        return false;
    if (auto* e = qobject_cast<QLineEdit*>(control))
        Text = e->text();
    else if (auto* c = qobject_cast<QComboBox*>(control))
        Text = c->currentText();
    else if (auto* d = qobject_cast<QDateEdit*>(control))
        Text = d->date().toString(QStringLiteral("dd.MM.yyyy"));
    else if (auto* m = qobject_cast<QPlainTextEdit*>(control))
        Text = fromDisplayLines(m->toPlainText());
    else if (auto* l = qobject_cast<QListWidget*>(control))
        Text = l->currentItem() ? l->currentItem()->text() : QString();
    else if (auto* b = qobject_cast<QCheckBox*>(control))
        Text = b->text();
    else
        return false;
    return true;
}

void TFormDialog::OnSelectMapWndClick(QComboBox* Sender)
{
    if (!Sender)
        return;
    // The first item counts as no choice, and so does -1, when nothing is selected.
    const bool on = Sender->currentIndex() > 0;
    for (const char* name : {"b5", "b6", "b7", "b8", "b9"})
        if (QWidget* c = FieldControl(QLatin1String(name)))
            c->setEnabled(on);
}

int TFormDialog::ShowModal()
{
    // The same instance is shown again and again, so the result of the previous run is cleared
    // first.
    setResult(QDialog::Rejected);
    return engine::RunDialog(*this) == QDialog::Accepted ? mrOk : mrCancel;
}

// ---- reading back ----

int TFormDialog::FieldItemIndex(const QString& Name) const
{
    // An unknown name gives null, which the casts pass on as null, so it ends in -1 like a control
    // of another type.
    QWidget* control = FieldControl(Name);
    if (auto* c = qobject_cast<QComboBox*>(control))
        return c->currentIndex();
    if (auto* l = qobject_cast<QListWidget*>(control))
        return l->currentRow();
    return -1;
}

bool TFormDialog::FieldChecked(const QString& Name) const
{
    auto* c = qobject_cast<QCheckBox*>(FieldControl(Name));
    return c && c->isChecked();
}

QDate TFormDialog::FieldDate(const QString& Name) const
{
    auto* d = qobject_cast<QDateEdit*>(FieldControl(Name));
    return d ? d->date() : QDate();
}

qint32 TFormDialog::FieldColor(const QString& Name) const
{
    const int i = FieldIndex(Name);
    // The kind has to be tested, because a font field that carries a colour keeps it in the same
    // property; FieldFontColor reads that one.
    if (i < 0 || Fields[size_t(i)].Kind != dfColor)
        return 0;
    return Fields[size_t(i)].Control->property(ColorProperty).toInt();
}

QFont TFormDialog::FieldFont(const QString& Name) const
{
    QWidget* control = FieldControl(Name);
    return control ? control->font() : font();
}

void TFormDialog::SetFieldFont(const QString& Name, const QFont& Font)
{
    if (QWidget* control = FieldControl(Name))
        control->setFont(Font);
}

qint32 TFormDialog::FieldFontColor(const QString& Name) const
{
    const int i = FieldIndex(Name);
    // Only a font field that was given a colour has this button, so it serves as the test for both
    // kind and colour.
    if (i < 0 || !Fields[size_t(i)].ColorButton)
        return 0;
    return Fields[size_t(i)].Control->property(ColorProperty).toInt();
}

void TFormDialog::SetFieldFontColor(const QString& Name, qint32 Colour)
{
    const int i = FieldIndex(Name);
    if (i >= 0 && Fields[size_t(i)].ColorButton)
        setSampleColor(qobject_cast<QLineEdit*>(Fields[size_t(i)].Control), Colour);
}

QString TFormDialog::RichTextFile()
{
    return GlobalVar.Settings.ObjsDir + QStringLiteral("/_tmp.rtf");
}

QByteArray TFormDialog::RichTextTemplate()
{
    // The braces balance, so this line alone is a complete RTF document with two fonts and no
    // text.
    return QByteArrayLiteral(
        "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl{\\f0\\fnil\\fcharset204{\\*"
        "\\fname Times New Roman;}Times New Roman;}{\\f1\\fnil Times New Roman;}}}\r\n");
}

// ---- showing ----

void TFormDialog::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        const QRect work = s->availableGeometry();
        // Centres within the area free of taskbars: a 350 x 90 window in a 1920 x 1040 area at 0,
        // 0 goes to 785, 475.
        move(work.left() + work.width() / 2 - width() / 2, work.top() + work.height() / 2 - height() / 2);
    }
    // The first enabled field that is neither a label nor a style field gets the focus; when there
    // is none, the save button keeps it.
    QWidget* focus = BSave;
    for (int i = 0; i < FieldCount; ++i) {
        const TCreatedCtrl& f = Fields[size_t(i)];
        if (f.Enabled && f.Kind != dfLabel && !isStyleKind(f.Kind) && f.Control) {
            focus = f.Control;
            break;
        }
    }
    focus->setFocus(Qt::OtherFocusReason);
    // Drawn at showing time, so the samples reflect what the callers' styles hold now, not when
    // the fields were added.
    DrawStyleGlyphs();
    Timer1->start();
    activateWindow();
    // Key events go to the focused child and not to the dialog, hence the filter on the
    // application. Installing it again while it is active does not make it run twice.
    qApp->installEventFilter(keypadHook_);
}

void TFormDialog::hideEvent(QHideEvent* Event)
{
    qApp->removeEventFilter(keypadHook_);
    // Keeps a pending repaint from firing after the dialog has gone.
    Timer1->stop();
    QDialog::hideEvent(Event);
}

// Runs once, 50 ms after showing. repaint draws each part immediately, where update would only
// queue it.
void TFormDialog::timerRepaint()
{
    for (int i = 0; i < FieldCount; ++i) {
        const TCreatedCtrl& f = Fields[size_t(i)];
        for (QWidget* w : {static_cast<QWidget*>(f.LabelCtl), f.Control, static_cast<QWidget*>(f.Button),
                           static_cast<QWidget*>(f.ColorButton)})
            if (w)
                w->repaint();
    }
}

void TFormDialog::DrawStyleGlyphs()
{
    for (int i = 0; i < FieldCount; ++i) {
        TCreatedCtrl& f = Fields[size_t(i)];
        if (!isStyleKind(f.Kind) || !f.Button)
            continue;
        // Painted in the button's own colour so that the sample's smoothed edges blend into it. A
        // field without a style keeps this plain square as its icon.
        f.Glyph.fill(palette().color(QPalette::Button));
        if (f.Style) {
            // The painter lives in this block only, so it has finished with the image before the
            // image is turned into a pixmap below.
            QPainter p(&f.Glyph);
            p.setRenderHint(QPainter::Antialiasing);
            const QRectF r(0, 0, 19, 19);
            switch (f.Kind) {
            case dfSymbolStyle:
                engine::DrawSymbolSample(*f.Style, p, r);
                break;
            case dfLineStyle:
                engine::DrawLineSample(*f.Style, p, r);
                break;
            case dfRegionStyle:
                engine::DrawRegionSample(*f.Style, p, r);
                break;
            default:
                engine::DrawTextSample(*f.Style, p, r, QStringLiteral("Aa"));
                break;
            }
        }
        // The icon is a copy of the sample, so a style changed later shows on its button only
        // after another call.
        f.Button->setIcon(QIcon(QPixmap::fromImage(f.Glyph)));
    }
}
