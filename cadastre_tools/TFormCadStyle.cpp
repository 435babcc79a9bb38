/*
 * Builds a dialog with one grid row per group of objects and lets the user edit a private copy of
 * the style slots. The Rows table drives construction, picking and drawing, while controls and
 * slots are both indexed by the group value. SetSlots loads the copy and draws the icons, so call
 * it before showing the dialog; a pick changes the copy at once, and Slots merges it with the
 * state of the boxes. Closing the dialog stores nothing, so the caller has to read Slots after an
 * mrYes result.
 */
#include "cadastre_tools/TFormCadStyle.h"

#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"
#include "core/gui/TFormSymbolPick.h"
#include "engine/view/StyleDialogs.h"
#include "engine/view/StyleSamples.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Decides both which picker a row opens and which sample is painted on its button, so a new kind
// needs a case in PickStyleClick and in drawGlyphs.
enum class SampleKind { Region, Text, Symbol };

struct TRow {
    TPlotStyleGroup Group;
    const char* Label;
    const char* Suffix; // of the box names
    const char* Button;
    SampleKind Kind;
};

// The rows in the dialog's order (quarter first), each naming its group.
const TRow Rows[] = {
    {psQuarter, "Квартал", "Kv", "BKvPickStyleRegion", SampleKind::Region},
    {psPlot, "Участок", "Dil", "BDilPickStyleRegion", SampleKind::Region},
    {psLandUses, "Угодья", "Ug", "BUgPickStyleRegion", SampleKind::Region},
    {psRestrictions, "Ограничения", "Ogr", "BOgrPickStyleRegion", SampleKind::Region},
    {psNumbering, "Нумерацию", "Num", "BNumPickStyleText", SampleKind::Text},
    {psLengths, "Длины", "Len", "BLenPickStyleText", SampleKind::Text},
    {psNodes, "Узлы", "Node", "BNodePickStyleSymbol", SampleKind::Symbol},
    {psLetters, "Буквы смежн.", "Let", "BLetPickStyleText", SampleKind::Text},
};

// Linear search by group value, since the order of Rows is the display order and need not match
// the enumeration. For psNodes it returns the "Узлы" row, whose kind is Symbol; an unknown group
// falls back to the first row, "Квартал".
const TRow& RowOf(int Group)
{
    for (const TRow& row : Rows)
        if (row.Group == Group)
            return row;
    return Rows[0];
}

constexpr int GlyphSize = 20;

} // namespace

TFormCadStyle::TFormCadStyle(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormCadStyle"));
    setWindowTitle(QStringLiteral("Оформление объекта"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Выделить:")), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Стили:")), 0, 2);
    int line = 1;
    for (const TRow& row : Rows) {
        // The array index comes from the group and the grid line from the position in Rows, so
        // reordering Rows moves rows on screen without changing which slot they edit.
        const size_t g = size_t(row.Group);
        const QString suffix = QString::fromLatin1(row.Suffix);
        grid->addWidget(new QLabel(QString::fromUtf8(row.Label)), line, 0);
        CheckBoxSel[g] = new QCheckBox;
        CheckBoxSel[g]->setObjectName(QStringLiteral("CheckBoxSel") + suffix);
        CheckBoxStl[g] = new QCheckBox;
        CheckBoxStl[g]->setObjectName(QStringLiteral("CheckBoxStl") + suffix);
        BPickStyle[g] = new QPushButton;
        BPickStyle[g]->setObjectName(QString::fromLatin1(row.Button));
        BPickStyle[g]->setIconSize(QSize(GlyphSize, GlyphSize));
        grid->addWidget(CheckBoxSel[g], line, 1);
        grid->addWidget(CheckBoxStl[g], line, 2);
        grid->addWidget(BPickStyle[g], line, 3);
        const int group = row.Group;
        connect(BPickStyle[g], &QPushButton::clicked, this, [this, group] { PickStyleClick(group); });
        ++line;
    }
    layout->addLayout(grid);
    layout->addLayout(okCancelRow(this, QStringLiteral("Сохранить"), BOk, BCancel));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(BOk, &QPushButton::clicked, this, [this] { done(mrYes); });
    connect(BCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TFormCadStyle::SetSlots(const TPlotStyleSlots& Slots)
{
    Slots_ = Slots;
    // This loop runs over group indexes, not over Rows, so every group needs a row there;
    // otherwise its control pointers would still be null.
    for (int g = 0; g < PlotStyleGroupCount; ++g) {
        const TPlotStyleSlot& slot = Slots_[size_t(g)];
        for (QWidget* control :
             {static_cast<QWidget*>(CheckBoxSel[size_t(g)]), static_cast<QWidget*>(CheckBoxStl[size_t(g)]),
              static_cast<QWidget*>(BPickStyle[size_t(g)])})
            control->setEnabled(slot.Enabled);
        // The boxes are set for disabled rows too, so a row's Select and Restyle come back from
        // Slots unchanged even when it is not enabled.
        CheckBoxSel[size_t(g)]->setChecked(slot.Select);
        CheckBoxStl[size_t(g)]->setChecked(slot.Restyle);
    }
    drawGlyphs();
}

// Styles come from the private copy and the flags from the controls. Qt's isEnabled is also false
// while a parent is disabled, so read the slots while the dialog itself is enabled.
TPlotStyleSlots TFormCadStyle::Slots() const
{
    TPlotStyleSlots result = Slots_;
    for (int g = 0; g < PlotStyleGroupCount; ++g) {
        result[size_t(g)].Enabled = BPickStyle[size_t(g)]->isEnabled();
        result[size_t(g)].Select = CheckBoxSel[size_t(g)]->isChecked();
        result[size_t(g)].Restyle = CheckBoxStl[size_t(g)]->isChecked();
    }
    return result;
}

void TFormCadStyle::PickStyleClick(int Group)
{
    // A reference, so the picker works directly on the slot's style and Slots returns the result
    // with no further copying.
    engine::Style& style = Slots_[size_t(Group)].Style;
    bool picked = false;
    switch (RowOf(Group).Kind) {
    case SampleKind::Region:
        picked = engine::PickRegion(style, this);
        break;
    case SampleKind::Text:
        picked = engine::PickText(style, this);
        break;
    case SampleKind::Symbol:
        picked = PickSymbolStyle(style, this);
        break;
    }
    if (!picked)
        return;
    CheckBoxStl[size_t(Group)]->setChecked(true);
    drawGlyphs();
}

void TFormCadStyle::drawGlyphs()
{
    for (const TRow& row : Rows) {
        QImage glyph(GlyphSize, GlyphSize, QImage::Format_RGB888);
        glyph.fill(palette().color(QPalette::Button));
        {
            // The inner scope ends the painter before the image is converted to a pixmap.
            QPainter p(&glyph);
            p.setRenderHint(QPainter::Antialiasing);
            // The rectangle spans 0 to 19, so an outline on its right or bottom edge still falls
            // on the last pixel of the 20-pixel image.
            const QRectF r(0, 0, GlyphSize - 1, GlyphSize - 1);
            const engine::Style& style = Slots_[size_t(row.Group)].Style;
            switch (row.Kind) {
            case SampleKind::Region:
                engine::DrawRegionSample(style, p, r);
                break;
            case SampleKind::Text:
                engine::DrawTextSample(style, p, r, QStringLiteral("Aa"));
                break;
            case SampleKind::Symbol:
                engine::DrawSymbolSample(style, p, r);
                break;
            }
        }
        BPickStyle[size_t(row.Group)]->setIcon(QIcon(QPixmap::fromImage(glyph)));
    }
}
