#include "core/gui/TFormDialog.h"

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

QPointer<TFormDialog> FormDialog;

namespace {

const char* const TagProperty = "Tag";
const char* const ColorProperty = "ColorValue";

const QString AllFilesFilter = QStringLiteral("Все файлы|*.*");
const QString WarningTitle = QStringLiteral("Предупреждение");
const QString HintSpace = QStringLiteral("Пробел, F2, двойной щелчок или кнопка - переход для изменения");
const QString HintF2 = QStringLiteral("F2, двойной щелчок или кнопка - переход для изменения");

bool isStyleKind(int Kind)
{
    return Kind >= dfSymbolStyle && Kind <= dfTextStyle;
}

// Kinds whose edit opens its picker on space as well as on F2.
bool pickedBySpace(int Kind)
{
    return Kind == dfColor || Kind == dfRichText || Kind == dfMap || Kind == dfFont || Kind == dfProjection;
}

bool hasPickerButton(int Kind)
{
    return pickedBySpace(Kind) || Kind == dfExpression || Kind == dfOpenFile || Kind == dfSaveFile;
}

int rightOf(const QWidget* W)
{
    return W->x() + W->width();
}

// Multi-line texts of the program join their lines with a carriage return.
QString toDisplayLines(const QString& Text)
{
    QString t = Text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

QString fromDisplayLines(const QString& Text)
{
    QString t = Text;
    t.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return t;
}

// The edit's colour shows as its background; the number itself travels in a property, so that a
// system colour given by the caller comes back unchanged.
void setEditColor(QLineEdit* Edit, qint32 Colour)
{
    Edit->setProperty(ColorProperty, Colour);
    QPalette pal = Edit->palette();
    QColor shown = TemplateQColor(Colour); // system colours in the palette's colours
    if (!shown.isValid())                  // "clNone"
        shown = pal.color(QPalette::Button);
    pal.setColor(QPalette::Base, shown);
    pal.setColor(QPalette::Window, shown);
    Edit->setPalette(pal);
}

// The sample of a font field that carries a colour shows its text in that colour; the number travels
// in a property, as a colour field's does.
void setSampleColor(QLineEdit* Edit, qint32 Colour)
{
    Edit->setProperty(ColorProperty, Colour);
    QPalette pal = Edit->palette();
    QColor shown = TemplateQColor(Colour);
    if (!shown.isValid()) // "clNone": the text as the palette draws it
        shown = QGuiApplication::palette().color(QPalette::Text);
    pal.setColor(QPalette::Text, shown);
    Edit->setPalette(pal);
}

void setButtonFaceBackground(QLineEdit* Edit)
{
    QPalette pal = Edit->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Button));
    Edit->setPalette(pal);
}

// An item index chosen while the combo keeps Text in its edit (Qt would put the item's text there).
void selectKeepingText(QComboBox* Combo, int Index, const QString& Text)
{
    const QSignalBlocker block(Combo);
    Combo->setCurrentIndex(Index);
    if (Combo->isEditable() && Combo->currentText() != Text)
        Combo->setEditText(Text);
}

// The item whose text equals the combo's text (without regard to case, as a string list finds it).
int itemOfText(const QComboBox* Combo, const QString& Text)
{
    for (int i = 0; i < Combo->count(); ++i)
        if (Combo->itemText(i).compare(Text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Draws the sample of a pen-style or hatch-pattern name into R, on white.
void drawComboSample(QPainter& P, const QRect& R, int IconKind, const QString& Text)
{
    P.save();
    P.fillRect(R, Qt::white);
    P.setPen(Qt::black);
    if (IconKind == 1) {
        const int style = PenStyleFromName(Text, 0);
        if (style == tpsClear) {
            P.drawText(R, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("[нет]"));
        } else {
            QPen pen(Qt::black, 1, TemplPenStyle(style));
            P.setPen(pen);
            const int y = R.top() + int(std::nearbyint(R.height() / 2.0));
            P.drawLine(R.left(), y, R.left() + R.width(), y);
        }
    } else if (IconKind == 3) {
        const int pattern = BrushPatternFromName(Text, 0);
        if (pattern == 0) {
            P.drawText(R, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("[нет]"));
        } else {
            TTemplBrush brush;
            brush.Color = 0;
            brush.Style = quint8(pattern);
            brush.UseBackground = false;
            TTemplBorder border;
            border.Color = 0xFFFFFF;
            border.Width = 1;
            const QRect size(0, 0, std::max(1, R.width() - 4), std::max(1, R.height() - 4));
            const QPicture picture = CreateRegionMetafile(brush, size, border, false);
            QRect target;
            GrowRect(R, -2, target);
            P.setClipRect(target);
            P.translate(target.topLeft());
            P.scale(double(target.width()) / size.width(), double(target.height()) / size.height());
            P.drawPicture(0, 0, picture);
        }
    }
    P.restore();
}

// The items of a combo with samples: drawn on white, the chosen one framed.
class ComboSampleDelegate : public QStyledItemDelegate {
public:
    ComboSampleDelegate(int IconKind, QObject* Parent) : QStyledItemDelegate(Parent), IconKind_(IconKind) {}
    void paint(QPainter* P, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        drawComboSample(*P, Option.rect, IconKind_, Index.data(Qt::DisplayRole).toString());
        if (Option.state & (QStyle::State_Selected | QStyle::State_HasFocus)) {
            P->save();
            P->setPen(QPen(Qt::gray, 1, Qt::DotLine));
            P->drawRect(Option.rect.adjusted(0, 0, -1, -1));
            P->restore();
        }
    }

private:
    int IconKind_;
};

// A combo of the dialog: a plain editable combo until SetComboIcons makes it a list with samples, whose
// closed face then shows the chosen item's sample.
class TDialogCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    int IconKind = 0;

protected:
    void paintEvent(QPaintEvent* Event) override
    {
        if (IconKind == 0) {
            QComboBox::paintEvent(Event);
            return;
        }
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        option.currentText.clear();
        option.currentIcon = QIcon();
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        const QRect field =
            style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        if (currentIndex() >= 0)
            drawComboSample(painter, field, IconKind, currentText());
    }
};

// Turns the numeric keypad's decimal key into "." while the dialog is shown, whatever character the
// keyboard layout gives it.
class KeypadHook : public QObject {
public:
    explicit KeypadHook(TFormDialog* Dialog) : QObject(Dialog), Dialog_(Dialog) {}

    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() != QEvent::KeyPress)
            return false;
        auto* widget = qobject_cast<QWidget*>(Watched);
        if (!widget || (widget != Dialog_ && !Dialog_->isAncestorOf(widget)))
            return false;
        auto* key = static_cast<QKeyEvent*>(Event);
        Dialog_->KeypadDecimal = (key->modifiers() & Qt::KeypadModifier) &&
                                 (key->key() == Qt::Key_Period || key->key() == Qt::Key_Comma);
        if (!Dialog_->KeypadDecimal || key->text().isEmpty() || key->text() == QStringLiteral("."))
            return false;
        QKeyEvent point(QEvent::KeyPress, Qt::Key_Period, key->modifiers(), QStringLiteral("."),
                        key->isAutoRepeat(), ushort(key->count()));
        QCoreApplication::sendEvent(Watched, &point);
        return true;
    }

private:
    TFormDialog* Dialog_;
};

void applyFileDialogSettings(QFileDialog& Dialog, const TFileDialogSettings& Settings)
{
    Dialog.setOption(QFileDialog::DontUseNativeDialog);
    const QStringList filters = FileDialogNameFilters(Settings.Filter);
    Dialog.setNameFilters(filters);
    if (Settings.FilterIndex >= 1 && Settings.FilterIndex <= filters.size())
        Dialog.selectNameFilter(filters.at(Settings.FilterIndex - 1));
    Dialog.setDefaultSuffix(Settings.DefaultExt);
    if (!Settings.FileName.isEmpty()) {
        const QFileInfo info(Settings.FileName);
        if (!info.path().isEmpty() && info.path() != QStringLiteral("."))
            Dialog.setDirectory(info.path());
        Dialog.selectFile(info.fileName());
    }
}

void readFileDialogSettings(const QFileDialog& Dialog, TFileDialogSettings& Settings)
{
    const int index = int(Dialog.nameFilters().indexOf(Dialog.selectedNameFilter()));
    if (index >= 0)
        Settings.FilterIndex = index + 1;
    const QStringList files = Dialog.selectedFiles();
    if (!files.isEmpty())
        Settings.FileName = files.first();
}

} // namespace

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
    box->setSizeConstraint(QLayout::SetNoConstraint);

    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox->setFrameShape(QFrame::NoFrame);
    ScrollBox->setWidgetResizable(false);
    FieldsHost = new QWidget;
    FieldsHost->setObjectName(QStringLiteral("FieldsHost"));
    ScrollBox->setWidget(FieldsHost);
    box->addWidget(ScrollBox, 1);

    PanelButtons = new QWidget(this);
    PanelButtons->setObjectName(QStringLiteral("Panel1"));
    PanelButtons->setFixedHeight(ButtonPanelHeight);
    box->addWidget(PanelButtons);

    BSave = new QPushButton(QStringLiteral("Сохранить"), PanelButtons);
    BSave->setObjectName(QStringLiteral("BSave"));
    QFont bold = BSave->font();
    bold.setBold(true);
    BSave->setFont(bold);
    BSave->setGeometry(31, 5, 100, 25);
    BSave->setDefault(true);
    BSave->setAutoDefault(true);
    connect(BSave, &QPushButton::clicked, this, &TFormDialog::BSaveClick);

    BCancel = new QPushButton(QStringLiteral("Отменить"), PanelButtons);
    BCancel->setObjectName(QStringLiteral("BCancel"));
    BCancel->setGeometry(141, 5, 100, 25);
    BCancel->setAutoDefault(false);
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

    keypadHook_ = new KeypadHook(this);

    OpenDialog1.Filter = AllFilesFilter;
    SaveDialog1.Filter = AllFilesFilter;
    // The custom colours of the colour pickers; a missing or broken file changes nothing here.
    LoadUserColors();
    Clear();
}

TFormDialog::~TFormDialog()
{
    qApp->removeEventFilter(keypadHook_);
}

// ---- the calling protocol ----

void TFormDialog::Clear()
{
    for (int i = 0; i < FieldCount; ++i) {
        TCreatedCtrl& f = Fields[size_t(i)];
        delete f.LabelCtl;
        delete f.Control;
        delete f.Button;
        delete f.ColorButton;
    }
    Fields.fill(TCreatedCtrl());
    FieldCount = 0;
    FieldsBottom = 8;
    LineGap = 8;
    resize(350, 90);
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
    QLineEdit probe;
    probe.setFont(font());
    return probe.sizeHint().height();
}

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
    const bool sameLine = SameLine && FieldCount > 0;
    int left = 8;
    int top = FieldsBottom + LineGap;
    if (sameLine) {
        const TCreatedCtrl& previous = Fields[size_t(index - 1)];
        top = previous.LabelCtl->y();
        left = rightmostPart(previous) + 10;
    }

    TCreatedCtrl& f = Fields[size_t(index)];
    f = TCreatedCtrl();
    f.Value = Value;
    f.LinkedField = -1;
    f.Style = Style;
    f.Projection = Projection;

    auto* label = new QLabel(toDisplayLines(Caption), FieldsHost);
    label->setObjectName(QStringLiteral("LABEL_") + Name);
    label->setProperty(TagProperty, index);
    if (Highlight) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, Qt::blue);
        label->setPalette(pal);
    }
    label->move(left, top);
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
    int rowHeight = label->height() > 25 ? label->height() + 4 : 25;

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
                button->setGeometry(rightOf(control), y, 25, control->height());
                button->setEnabled(Enabled);
                button->setToolTip(control->toolTip());
                button->show();
                connect(button, &QToolButton::clicked, this, [this, index] { FieldPick(index); });
                f.Button = button;
            }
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
    f.ValueCheck = false;
    f.NonNegative = false;
    const int rowRight = rightmostPart(f) + 8;
    if (width() < rowRight)
        resize(rowRight, height());
    ++FieldCount;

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
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setEditText(value);
        c->resize(Width, c->sizeHint().height());
        // Typing makes the text the value: no item is chosen any more.
        connect(c->lineEdit(), &QLineEdit::textEdited, c, [c](const QString& Text) {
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
        e->setReadOnly(true);
        setEditColor(e, DialogColorValue(value));
        e->resize(130, lineHeight);
        e->setToolTip(HintSpace);
        watch(e);
        return e;
    }
    case dfRichText: {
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
        auto* l = new QListWidget(FieldsHost);
        l->resize(Width, 100);
        return l;
    }
    default:
        return nullptr;
    }
}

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

bool TFormDialog::validField(int Index) const
{
    return Index >= 0 && Index < FieldCount;
}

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
    if (Index >= -1 && Index < combo->count())
        combo->setCurrentIndex(Index);
}

void TFormDialog::SetComboIcons(const QString& Name, quint8 Kind)
{
    auto* combo = dynamic_cast<TDialogCombo*>(FieldControl(Name));
    if (!combo || (Kind != 1 && Kind != 3))
        return;
    const int index = combo->currentIndex();
    combo->setEditable(false);
    combo->setCurrentIndex(index);
    combo->IconKind = Kind;
    combo->setItemDelegate(new ComboSampleDelegate(Kind, combo));
    combo->update();
}

void TFormDialog::LinkSaveField(int OpenIndex, int SaveIndex)
{
    if (validField(OpenIndex) && validField(SaveIndex))
        Fields[size_t(OpenIndex)].LinkedField = SaveIndex;
}

void TFormDialog::AlignFields()
{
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
    resize(std::max(right + 30, 250), std::min(height(), 600));
    updateHostSize();
}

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
    const bool on = Sender->currentIndex() > 0;
    for (const char* name : {"b5", "b6", "b7", "b8", "b9"})
        if (QWidget* c = FieldControl(QLatin1String(name)))
            c->setEnabled(on);
}

int TFormDialog::ShowModal()
{
    setResult(QDialog::Rejected);
    return engine::RunDialog(*this) == QDialog::Accepted ? mrOk : mrCancel;
}

// ---- reading back ----

int TFormDialog::FieldItemIndex(const QString& Name) const
{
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
        move(work.left() + work.width() / 2 - width() / 2, work.top() + work.height() / 2 - height() / 2);
    }
    QWidget* focus = BSave;
    for (int i = 0; i < FieldCount; ++i) {
        const TCreatedCtrl& f = Fields[size_t(i)];
        if (f.Enabled && f.Kind != dfLabel && !isStyleKind(f.Kind) && f.Control) {
            focus = f.Control;
            break;
        }
    }
    focus->setFocus(Qt::OtherFocusReason);
    DrawStyleGlyphs();
    Timer1->start();
    activateWindow();
    qApp->installEventFilter(keypadHook_);
}

void TFormDialog::hideEvent(QHideEvent* Event)
{
    qApp->removeEventFilter(keypadHook_);
    Timer1->stop();
    QDialog::hideEvent(Event);
}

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
        f.Glyph.fill(palette().color(QPalette::Button));
        if (f.Style) {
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
        f.Button->setIcon(QIcon(QPixmap::fromImage(f.Glyph)));
    }
}

// ---- keys and pickers ----

bool TFormDialog::eventFilter(QObject* Watched, QEvent* Event)
{
    auto* widget = qobject_cast<QWidget*>(Watched);
    if (!widget || !FieldsHost->isAncestorOf(widget))
        return QDialog::eventFilter(Watched, Event);
    const QVariant tag = widget->property(TagProperty);
    if (!tag.isValid())
        return QDialog::eventFilter(Watched, Event);
    const int index = tag.toInt();
    if (!validField(index) || Fields[size_t(index)].Control != widget)
        return QDialog::eventFilter(Watched, Event);
    if (Event->type() == QEvent::MouseButtonDblClick) {
        FieldPick(index);
        return true;
    }
    if (Event->type() == QEvent::KeyPress)
        return fieldKey(index, static_cast<QKeyEvent*>(Event)->key());
    return QDialog::eventFilter(Watched, Event);
}

bool TFormDialog::fieldKey(int Index, int Key)
{
    const TCreatedCtrl& f = Fields[size_t(Index)];
    if (Key == Qt::Key_F2 || (Key == Qt::Key_Space && pickedBySpace(f.Kind))) {
        FieldPick(Index);
        return true;
    }
    if (Key == Qt::Key_F12 && f.Kind == dfExpression) {
        if (auto* e = qobject_cast<QLineEdit*>(f.Control)) {
            e->insert(QStringLiteral("«»"));
            return true;
        }
    }
    return false;
}

void TFormDialog::FieldPick(int Index)
{
    if (!validField(Index))
        return;
    const TCreatedCtrl& f = Fields[size_t(Index)];
    if (!f.Control || !f.Control->isEnabled())
        return;
    switch (f.Kind) {
    case dfColor:
        pickColor(Index);
        break;
    case dfRichText:
        pickRichText();
        break;
    case dfFont:
        pickFont(Index);
        break;
    case dfExpression:
        pickExpression(Index);
        break;
    case dfSymbolStyle:
    case dfLineStyle:
    case dfRegionStyle:
    case dfTextStyle:
        pickStyle(Index);
        break;
    case dfProjection:
        pickProjection(Index);
        break;
    case dfOpenFile:
        pickOpenFile(Index);
        break;
    case dfSaveFile:
        pickSaveFile(Index);
        break;
    default: // the map field has nothing to pick yet
        break;
    }
}

void TFormDialog::pickColor(int Index)
{
    auto* edit = qobject_cast<QLineEdit*>(Fields[size_t(Index)].Control);
    qint32 colour = edit->property(ColorProperty).toInt();
    if (PickColor(this, colour))
        setEditColor(edit, colour);
}

void TFormDialog::pickRichText()
{
    const QString file = RichTextFile();
    if (!QFileInfo::exists(file)) {
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(RichTextTemplate()) != RichTextTemplate().size() ||
            !out.commit()) {
            ShowError(QString(),
                      QStringLiteral("Ошибка записи файла: \"%1\".").arg(QDir::toNativeSeparators(file)));
            return;
        }
    }
    // The document stays open in the word processor for the user; the job's window says how it went.
    StartDocumentJob(file, {}, QString());
}

void TFormDialog::pickFont(int Index)
{
    QWidget* control = Fields[size_t(Index)].Control;
    QFontDialog dialog(control->font(), this);
    dialog.setObjectName(QStringLiteral("FontDialog1"));
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (engine::RunDialog(dialog) == QDialog::Accepted)
        control->setFont(dialog.selectedFont());
}

void TFormDialog::pickFontColor(int Index)
{
    if (!validField(Index))
        return;
    auto* sample = qobject_cast<QLineEdit*>(Fields[size_t(Index)].Control);
    if (!sample || !sample->isEnabled())
        return;
    qint32 colour = sample->property(ColorProperty).toInt();
    if (PickColor(this, colour))
        setSampleColor(sample, colour);
}

void TFormDialog::pickExpression(int Index)
{
    auto* edit = qobject_cast<QLineEdit*>(Fields[size_t(Index)].Control);
    QStringList lines = edit->text().split(QLatin1Char('\r'));
    if (EditExpressionLines(lines, this))
        edit->setText(lines.join(QLatin1Char('\r')));
}

void TFormDialog::pickStyle(int Index)
{
    const TCreatedCtrl& f = Fields[size_t(Index)];
    if (!f.Style)
        return;
    bool picked = false;
    switch (f.Kind) {
    case dfSymbolStyle:
        picked = PickSymbolStyle(*f.Style, this);
        break;
    case dfLineStyle:
        picked = engine::PickLine(*f.Style, this);
        break;
    case dfRegionStyle:
        picked = engine::PickRegion(*f.Style, this);
        break;
    default:
        picked = engine::PickText(*f.Style, this);
        break;
    }
    if (picked)
        DrawStyleGlyphs();
}

void TFormDialog::pickProjection(int Index)
{
    const TCreatedCtrl& f = Fields[size_t(Index)];
    if (!f.Projection || !PickProjection(*f.Projection, false))
        return;
    QString clause;
    ProjectionClause(*f.Projection, clause);
    auto* edit = qobject_cast<QLineEdit*>(f.Control);
    edit->setText(clause);
    edit->setCursorPosition(0);
}

void TFormDialog::pickOpenFile(int Index)
{
    const TCreatedCtrl& f = Fields[size_t(Index)];
    auto* edit = qobject_cast<QLineEdit*>(f.Control);
    OpenDialog1.FileName = edit->text().section(QLatin1Char(';'), 0, 0);
    QFileDialog dialog(this, QStringLiteral("Открыть файл"));
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(OpenDialog1.MultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    applyFileDialogSettings(dialog, OpenDialog1);
    if (engine::RunDialog(dialog) != QDialog::Accepted)
        return;
    readFileDialogSettings(dialog, OpenDialog1);
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return;
    edit->setText(OpenDialog1.MultiSelect ? files.join(QLatin1Char(';')) : files.first());
    const int linked = f.LinkedField;
    if (!validField(linked))
        return;
    if (auto* target = qobject_cast<QLineEdit*>(Fields[size_t(linked)].Control)) {
        const QFileInfo picked(files.first());
        target->setText(picked.path() + QLatin1Char('/') + picked.completeBaseName() + QLatin1Char('.') +
                        SaveDialog1.DefaultExt);
    }
}

void TFormDialog::pickSaveFile(int Index)
{
    auto* edit = qobject_cast<QLineEdit*>(Fields[size_t(Index)].Control);
    SaveDialog1.FileName = edit->text();
    QFileDialog dialog(this, QStringLiteral("Сохранить файл"));
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    applyFileDialogSettings(dialog, SaveDialog1);
    if (engine::RunDialog(dialog) != QDialog::Accepted)
        return;
    readFileDialogSettings(dialog, SaveDialog1);
    const QStringList files = dialog.selectedFiles();
    if (!files.isEmpty())
        edit->setText(files.first());
}

// ---- accepting ----

bool TFormDialog::fail(int Index, const QString& Text)
{
    QWidget* control = Fields[size_t(Index)].Control;
    control->setFocus(Qt::OtherFocusReason);
    if (!Text.isEmpty())
        ShowBalloonHint(WarningTitle, Text, 2, control);
    return false;
}

bool TFormDialog::checkValue(int Index)
{
    const TCreatedCtrl& f = Fields[size_t(Index)];
    QString text;
    GetFieldText(f.Control->objectName(), text);
    switch (f.Kind) {
    case dfEdit: {
        double v = 0;
        if (!TryTextToFloat(text, v))
            return fail(Index, QStringLiteral("Введите число."));
        if (v == 0)
            return fail(Index, QStringLiteral("Значение поля не может быть равным 0."));
        return true;
    }
    case dfCombo:
        return text.isEmpty() ? fail(Index, QStringLiteral("Поле не имеет значения.")) : true;
    case dfOpenFile: {
        if (text.isEmpty())
            return fail(Index, QStringLiteral("Файл не указан."));
        for (const QString& file : text.split(QLatin1Char(';'))) {
            if (!FileExistsQuiet(file))
                return fail(Index, QStringLiteral("Файл не существует:\r\"%1\".").arg(file));
        }
        return true;
    }
    case dfSaveFile: {
        if (text.isEmpty())
            return fail(Index, QStringLiteral("Файл не указан."));
        if (!text.contains(QLatin1Char('/')) && !text.contains(QLatin1Char('\\')))
            return fail(Index, QStringLiteral("Путь не указан."));
        if (FileExistsQuiet(text) &&
            AskConfirmation(QStringLiteral("Файл: \"%1\" существует. Перезаписать?").arg(text),
                            mbYes | mbCancel) == mrCancel)
            return fail(Index, QString());
        return true;
    }
    default:
        return true;
    }
}

bool TFormDialog::checkNonNegative(int Index)
{
    const TCreatedCtrl& f = Fields[size_t(Index)];
    if (f.Kind != dfEdit)
        return true;
    QString text;
    GetFieldText(f.Control->objectName(), text);
    double v = 0;
    if (!TryTextToFloat(text, v))
        return fail(Index, QStringLiteral("Введите число."));
    if (v < 0)
        return fail(Index, QStringLiteral("Значение поля не может быть меньше 0."));
    return true;
}

bool TFormDialog::checkNumber(int Index)
{
    const TCreatedCtrl& f = Fields[size_t(Index)];
    if (f.Kind != dfEdit || f.NumberCheck == ncNone)
        return true;
    QString text;
    GetFieldText(f.Control->objectName(), text);
    int whole = 0;
    double real = 0;
    const bool ok = f.NumberCheck == ncInteger ? TryTextToInt(text, whole) : TryTextToFloat(text, real);
    return ok ? true : fail(Index, QStringLiteral("Введите число."));
}

bool TFormDialog::ValidateFields()
{
    auto active = [this](int i) {
        const TCreatedCtrl& f = Fields[size_t(i)];
        return f.Control && f.Control->isEnabled();
    };
    for (int i = 0; i < FieldCount; ++i) {
        const TCreatedCtrl& f = Fields[size_t(i)];
        if (!active(i) || !f.Required)
            continue;
        if (f.Kind == dfEdit && qobject_cast<QLineEdit*>(f.Control)->text().isEmpty())
            return fail(i, QStringLiteral("Поле должно иметь значение."));
        if ((f.Kind == dfCombo || f.Kind == dfList) && FieldItemIndex(f.Control->objectName()) < 0)
            return fail(i, QStringLiteral("Значение поля должно быть выбрано из списка."));
    }
    for (int i = 0; i < FieldCount; ++i) {
        const TCreatedCtrl& f = Fields[size_t(i)];
        if (!active(i))
            continue;
        if (f.ValueCheck && !checkValue(i))
            return false;
        if (f.NonNegative && !checkNonNegative(i))
            return false;
        if (!checkNumber(i))
            return false;
    }
    return true;
}

void TFormDialog::BSaveClick()
{
    if (ValidateFields())
        done(QDialog::Accepted);
}
