/*
 * Lets the user edit a line, region or text style in a modal dialog with a live preview. Each Pick
 * function builds its controls from the given style and hands a StyleDialog two callbacks: Read
 * makes a Style from the controls, and Draw paints it. A change in a watched control calls
 * Refresh, which runs both callbacks into the sample label. Run shows the dialog and assigns
 * Read's result to the caller's style only on OK. Read and Draw must therefore be set before Run,
 * and before any watched control changes.
 */
#include "engine/view/StyleDialogs.h"

#include "engine/MapEngineError.h"
#include "engine/view/EngineDialog.h"
#include "engine/view/StyleSamples.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

namespace engine {

namespace {

constexpr int SampleWidth = 160;
constexpr int SampleHeight = 48;

// `draw` is called before this returns and is not kept, so callers may pass lambdas that capture
// locals by reference.
QPixmap samplePixmap(const std::function<void(QPainter&, const QRectF&)>& draw, int w = SampleWidth,
                     int h = SampleHeight)
{
    QPixmap pm(w, h);
    pm.fill(Qt::white);
    QPainter p(&pm);
    draw(p, QRectF(0, 0, w, h));
    return pm;
}

QComboBox* patternBox(QWidget* parent, const char* name, bool region, int current)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setIconSize(QSize(64, 14));
    const int last = region ? Style::MaxRegionPattern : Style::MaxLinePattern;
    // Numbers the style does not accept are left out, so an item's index can differ from its
    // pattern number. The number travels as item data and must be read with currentData, not
    // currentIndex.
    for (int n = 0; n <= last; ++n) {
        if (region ? !Style::IsValidRegionPattern(n) : !Style::IsValidLinePattern(n))
            continue;
        Style s;
        if (region) {
            s.SetRegionPattern(n);
            // Black on white whichever way the colour's bytes are ordered; border pattern 0 leaves
            // the icon to the fill alone.
            s.SetRegionColor(0);
            s.SetRegionBackColor(0xFFFFFF);
            s.SetRegionBorderStyle(0);
        } else {
            s.SetLineStyle(n);
            s.SetLineColor(0);
            s.SetLineWidthUnit(0);
            s.SetLineWidth(1);
        }
        const QPixmap icon = samplePixmap(
            [&](QPainter& p, const QRectF& r) {
                if (region)
                    DrawRegionSample(s, p, r);
                else
                    DrawLineSample(s, p, r);
            },
            64, 14);
        // Two region patterns, 0 and 1, are marked as empty, but only pattern 0 among the lines.
        const bool none = region ? n <= 1 : n == 0;
        box->addItem(QIcon(icon), none ? QStringLiteral("%1 (нет)").arg(n) : QString::number(n), n);
    }
    // findData gives -1 for a pattern that is not listed; the first item is then selected, and OK
    // would store that one.
    box->setCurrentIndex(std::max(0, box->findData(current)));
    return box;
}

// A value outside the range is shown at the nearest bound, and OK stores what is shown: a text
// size of 1200 opens as 999 in PickText.
QSpinBox* spin(QWidget* parent, const char* name, int lo, int hi, int value)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(lo, hi);
    s->setValue(std::clamp(value, lo, hi));
    return s;
}

QComboBox* widthUnitBox(QWidget* parent, const char* name, int unit)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItem(QStringLiteral("пикселей"), 0);
    box->addItem(QStringLiteral("десятых пункта"), 1);
    // Any unit other than 1 is shown as pixels, and so becomes 0 on OK.
    box->setCurrentIndex(unit == 1 ? 1 : 0);
    return box;
}

QCheckBox* check(QWidget* parent, const char* name, const QString& caption, bool value)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setChecked(value);
    return c;
}

// A dialog with a form above a preview that is redrawn from the controls after every change.
struct StyleDialog {
    // The controls are children of this dialog and are deleted with it, so the raw pointers here
    // and in the callbacks must not be used after the StyleDialog is gone.
    QDialog Dialog;
    QVBoxLayout* Box;
    QFormLayout* Form;
    QLabel* Sample;
    std::function<Style()> Read;
    std::function<void(QPainter&, const QRectF&, const Style&)> Draw;

    // The sample label is created here but enters the layout only in Run, which puts it below the
    // rows the Pick functions add in between.
    StyleDialog(QWidget* parent, const QString& objectName, const QString& title) : Dialog(parent)
    {
        Dialog.setObjectName(objectName);
        Dialog.setWindowTitle(title);
        Box = new QVBoxLayout(&Dialog);
        Form = new QFormLayout;
        Box->addLayout(Form);
        Sample = new QLabel(&Dialog);
        Sample->setObjectName(QStringLiteral("Sample"));
        Sample->setFrameShape(QFrame::StyledPanel);
        Sample->setAlignment(Qt::AlignCenter);
    }

    void Refresh()
    {
        // A value the style refuses shows no preview rather than failing while the user types.
        try {
            // Read goes first and may throw, for instance on a half-typed value; the old preview
            // is then cleared so that it does not pass for the current style.
            const Style s = Read();
            Sample->setPixmap(samplePixmap([&](QPainter& p, const QRectF& r) { Draw(p, r, s); }));
        } catch (const MapEngineError&) {
            Sample->setPixmap(QPixmap());
        }
    }

    template <class W, class Signal> void Watch(W* w, Signal signal)
    {
        // The lambda holds `this`, so the StyleDialog has to stay where it was built. The dialog
        // as context object ends the connection when it is destroyed.
        QObject::connect(w, signal, &Dialog, [this] { Refresh(); });
    }

    // Shows the dialog; on OK the style takes the values all at once.
    bool Run(Style& target)
    {
        // Each call appends these widgets again, so Run is meant for one call per StyleDialog.
        Box->addWidget(new QLabel(QStringLiteral("Образец:"), &Dialog));
        Box->addWidget(Sample);
        AddOkCancel(Dialog, Box);
        // Draws the first preview, since no signal has fired yet for the values the controls
        // opened with.
        Refresh();
        if (RunDialog(Dialog) != QDialog::Accepted)
            return false;
        target = Read(); // throws for a value the style refuses; the target stays as it was
        return true;
    }
};

// With no parent given and no active window the result is null, and the dialog opens as a
// top-level window without an owner.
QWidget* parentOr(QWidget* parent)
{
    return parent ? parent : QApplication::activeWindow();
}

} // namespace

namespace {

// The controls of a line: pattern, colour, width and width unit, named with `prefix` ("" for a
// line, "Border" for a region's border), each redrawing the preview.
struct LineControls {
    // These are plain pointers to widgets the dialog owns, so a copy of the struct, such as the
    // one captured by Read, still refers to the same controls.
    QComboBox* Pattern;
    ColorButton* Colour;
    QSpinBox* Width;
    QComboBox* Unit;

    LineControls(StyleDialog& d, const QString& prefix, const QStringList& captions, int pattern,
                 qint32 colour, int width, int unit)
    {
        // Gives "BorderWidth" for prefix "Border" and "Width". The returned byte array lives to
        // the end of the full expression, long enough for the helpers to copy the name into a
        // QString.
        const auto name = [&](const char* n) { return (prefix + QLatin1String(n)).toLatin1(); };
        Pattern = patternBox(&d.Dialog, name("Pattern").constData(), false, pattern);
        Colour = new ColorButton(&d.Dialog, QString::fromLatin1(name("Color")), colour);
        Width = spin(&d.Dialog, name("Width").constData(), 0, 32767, width);
        Unit = widthUnitBox(&d.Dialog, name("WidthUnit").constData(), unit);
        // `captions` is taken in the order pattern, colour, width, unit; value() yields an empty
        // label for a missing entry instead of failing.
        d.Form->addRow(captions.value(0), Pattern);
        d.Form->addRow(captions.value(1), Colour);
        d.Form->addRow(captions.value(2), Width);
        d.Form->addRow(captions.value(3), Unit);
        // Watched only after the controls hold their opening values, so filling them does not call
        // Refresh while Read is still empty. qOverload picks the int signal, as some Qt versions
        // also declare one with a QString.
        d.Watch(Pattern, qOverload<int>(&QComboBox::currentIndexChanged));
        d.Watch(Colour, &ColorButton::ValueChanged);
        d.Watch(Width, qOverload<int>(&QSpinBox::valueChanged));
        d.Watch(Unit, qOverload<int>(&QComboBox::currentIndexChanged));
    }
    int PatternValue() const { return Pattern->currentData().toInt(); }
    int UnitValue() const { return Unit->currentData().toInt(); }
};

} // namespace

// Returns false on cancel with `style` untouched. A MapEngineError from the final Read passes
// through to the caller, also with `style` unchanged; the same holds for PickRegion and PickText.
bool PickLine(Style& style, QWidget* parent)
{
    StyleDialog d(parentOr(parent), QStringLiteral("LineStyleDlg"), QStringLiteral("Стиль линии"));
    const LineControls line(d, QString(),
                            {QStringLiteral("Тип линии:"), QStringLiteral("Цвет:"),
                             QStringLiteral("Толщина:"), QStringLiteral("Единицы толщины:")},
                            style.LineStyle(), style.LineColor(), style.LineWidth(), style.LineWidthUnit());
    // Read starts from this copy, so the parts of the style that have no control here come through
    // unchanged.
    const Style base = style;
    d.Read = [=] {
        Style s = base;
        s.SetLineStyle(line.PatternValue());
        s.SetLineColor(line.Colour->Value());
        // The width means little without its unit: 15 is fifteen pixels with unit 0, but one and a
        // half points with unit 1.
        s.SetLineWidthUnit(line.UnitValue());
        s.SetLineWidth(line.Width->value());
        return s;
    };
    d.Draw = [](QPainter& p, const QRectF& r, const Style& s) { DrawLineSample(s, p, r); };
    return d.Run(style);
}

bool PickRegion(Style& style, QWidget* parent)
{
    StyleDialog d(parentOr(parent), QStringLiteral("RegionStyleDlg"), QStringLiteral("Стиль области"));
    QComboBox* pattern = patternBox(&d.Dialog, "Pattern", true, style.RegionPattern());
    auto* colour = new ColorButton(&d.Dialog, QStringLiteral("Color"), style.RegionColor());
    auto* back = new ColorButton(&d.Dialog, QStringLiteral("BackColor"), style.RegionBackColor());
    QCheckBox* transparent =
        check(&d.Dialog, "Transparent", QStringLiteral("Прозрачный фон"), style.RegionTransparent());
    d.Form->addRow(QStringLiteral("Штриховка:"), pattern);
    d.Form->addRow(QStringLiteral("Цвет:"), colour);
    d.Form->addRow(QStringLiteral("Цвет фона:"), back);
    d.Form->addRow(QString(), transparent);
    d.Watch(pattern, qOverload<int>(&QComboBox::currentIndexChanged));
    d.Watch(colour, &ColorButton::ValueChanged);
    d.Watch(back, &ColorButton::ValueChanged);
    d.Watch(transparent, &QCheckBox::toggled);
    // Built after the fill rows because its constructor appends to the form at once. The prefix
    // keeps its object names apart from the fill's "Pattern" and "Color" in the same dialog.
    const LineControls border(d, QStringLiteral("Border"),
                              {QStringLiteral("Граница:"), QStringLiteral("Цвет границы:"),
                               QStringLiteral("Толщина границы:"), QStringLiteral("Единицы толщины:")},
                              style.RegionBorderStyle(), style.RegionBorderColor(), style.RegionBorderWidth(),
                              style.RegionBorderWidthUnit());
    const Style base = style;
    // Captures by value: the widget pointers, the border controls and the base style. The caller's
    // style is not read again while the dialog is open.
    d.Read = [=] {
        Style s = base;
        s.SetRegionPattern(pattern->currentData().toInt());
        s.SetRegionColor(colour->Value());
        s.SetRegionBackColor(back->Value());
        s.SetRegionTransparent(transparent->isChecked());
        s.SetRegionBorderStyle(border.PatternValue());
        s.SetRegionBorderColor(border.Colour->Value());
        s.SetRegionBorderWidthUnit(border.UnitValue());
        s.SetRegionBorderWidth(border.Width->value());
        return s;
    };
    d.Draw = [](QPainter& p, const QRectF& r, const Style& s) { DrawRegionSample(s, p, r); };
    return d.Run(style);
}

bool PickText(Style& style, QWidget* parent)
{
    StyleDialog d(parentOr(parent), QStringLiteral("TextStyleDlg"), QStringLiteral("Стиль текста"));
    auto* font = new QFontComboBox(&d.Dialog);
    font->setObjectName(QStringLiteral("Font"));
    font->setCurrentFont(QFont(style.TextFontName()));
    // A font this machine lacks keeps its name: the style travels to machines that have it.
    font->setEditText(style.TextFontName());
    QSpinBox* size = spin(&d.Dialog, "Size", 1, 999, style.TextFontSize());
    auto* colour = new ColorButton(&d.Dialog, QStringLiteral("Color"), style.TextFontColor());
    auto* flags = new QGroupBox(QStringLiteral("Начертание"), &d.Dialog);
    auto* flagBox = new QVBoxLayout(flags);
    QCheckBox* bold = check(flags, "Bold", QStringLiteral("Полужирный"), style.TextFontBold());
    QCheckBox* italic = check(flags, "Italic", QStringLiteral("Курсив"), style.TextFontItalic());
    QCheckBox* underline =
        check(flags, "Underline", QStringLiteral("Подчеркнутый"), style.TextFontUnderline());
    QCheckBox* strike = check(flags, "StrikeOut", QStringLiteral("Зачеркнутый"), style.TextFontStrikeOut());
    QCheckBox* caps = check(flags, "AllCaps", QStringLiteral("Все прописные"), style.TextFontAllCaps());
    QCheckBox* spaced = check(flags, "DblSpace", QStringLiteral("Разреженный"), style.TextFontDblSpace());
    QCheckBox* shadow = check(flags, "Shadow", QStringLiteral("Тень"), style.TextFontShadow());
    // The same seven boxes are listed again where they are watched; a new flag has to go into both
    // lists and into Read.
    for (QCheckBox* c : {bold, italic, underline, strike, caps, spaced, shadow})
        flagBox->addWidget(c);
    auto* background = new QComboBox(&d.Dialog);
    background->setObjectName(QStringLiteral("Background"));
    background->addItems({QStringLiteral("Нет"), QStringLiteral("Ореол"), QStringLiteral("Рамка")});
    // One list stands for two flags of the style. If both are set, the halo wins, and OK then
    // passes false for the opaque box.
    background->setCurrentIndex(style.TextFontHalo() ? 1 : style.TextFontOpaque() ? 2 : 0);
    auto* back = new ColorButton(&d.Dialog, QStringLiteral("BackColor"), style.TextFontBackColor());
    d.Form->addRow(QStringLiteral("Шрифт:"), font);
    d.Form->addRow(QStringLiteral("Размер:"), size);
    d.Form->addRow(QStringLiteral("Цвет:"), colour);
    d.Form->addRow(flags);
    d.Form->addRow(QStringLiteral("Фон:"), background);
    d.Form->addRow(QStringLiteral("Цвет фона:"), back);
    const Style base = style;
    d.Read = [=] {
        Style s = base;
        // The text of the box is read, not its current font, so a name that is not installed here
        // survives. An empty or blank name leaves the font of the base style in place, which also
        // keeps the preview going while the user retypes it.
        const QString name = font->currentText().trimmed();
        if (!name.isEmpty())
            s.SetTextFontName(name);
        s.SetTextFontSize(size->value());
        s.SetTextFontColor(colour->Value());
        s.SetTextFontBold(bold->isChecked());
        s.SetTextFontItalic(italic->isChecked());
        s.SetTextFontUnderline(underline->isChecked());
        s.SetTextFontStrikeOut(strike->isChecked());
        s.SetTextFontAllCaps(caps->isChecked());
        s.SetTextFontDblSpace(spaced->isChecked());
        s.SetTextFontShadow(shadow->isChecked());
        // Both flags are passed each time, at most one of them true, so choosing one background
        // drops the other.
        s.SetTextFontHalo(background->currentIndex() == 1);
        s.SetTextFontOpaque(background->currentIndex() == 2);
        s.SetTextFontBackColor(back->Value());
        return s;
    };
    d.Draw = [](QPainter& p, const QRectF& r, const Style& s) {
        DrawTextSample(s, p, r, QStringLiteral("АаBb"));
    };
    // Connected after setEditText and after Read is set, so neither the opening text nor the first
    // edit can reach an empty callback.
    d.Watch(font, &QFontComboBox::currentTextChanged);
    d.Watch(size, qOverload<int>(&QSpinBox::valueChanged));
    d.Watch(colour, &ColorButton::ValueChanged);
    for (QCheckBox* c : {bold, italic, underline, strike, caps, spaced, shadow})
        d.Watch(c, &QCheckBox::toggled);
    d.Watch(background, qOverload<int>(&QComboBox::currentIndexChanged));
    d.Watch(back, &ColorButton::ValueChanged);
    return d.Run(style);
}

} // namespace engine
