/*
 * Edits the visibility, zoom range, labels and uniform style of one layer on copies held by the
 * dialog. The caller fills the controls and the FStyle, FLabelProperties and FDataset members
 * while FUpdating is true, then runs the dialog and reads the same members after it was accepted.
 * UpdateControls brings enabled states and sample icons in line with the current values; it runs
 * when the dialog is shown, after a check box click and after a style was picked. The style and
 * label buttons change their member directly, and OK closes the dialog only with acceptable zoom
 * limits.
 */
#include "webmaps/division/TFormAdminDivisionLayerProperty.h"

#include "app/dialogs/TFormLabelProperty.h"
#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"
#include "core/gui/EditFilters.h"
#include "core/gui/TFormSymbolPick.h"
#include "engine/view/EngineDialog.h"
#include "engine/view/StyleDialogs.h"
#include "engine/view/StyleSamples.h"

#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The 30 pixel icon matches the size of the sample pixmaps, so they are shown unscaled, with 4
// pixels of button left on each side: (38 - 30) / 2.
QPushButton* styleButton(QWidget* Parent, const char* Name, const char* Hint)
{
    auto* b = Named(new QPushButton(Parent), Name);
    b->setToolTip(QString::fromUtf8(Hint));
    b->setFixedSize(38, 38);
    b->setIconSize(QSize(30, 30));
    return b;
}

} // namespace

TFormAdminDivisionLayerProperty::TFormAdminDivisionLayerProperty(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FormAdminDivisionLayerProperty"));
    setWindowTitle(QStringLiteral("Параметры слоя"));
    LabelLayerName = Named(new QLabel(this), "LabelLayerName");
    QFont bold = LabelLayerName->font();
    bold.setBold(true);
    LabelLayerName->setFont(bold);

    CheckBoxVisible = checkBox(this, "CheckBoxVisible", "Видимый");
    CheckBoxAutoLabel = checkBox(this, "CheckBoxAutoLabel", "Подписывание");
    CheckBoxSelectable = checkBox(this, "CheckBoxSelectable", "Выбираемый");
    BPickLabel = Named(new QPushButton(QStringLiteral("Настройка"), this), "BPickLabel");
    BPickLabel->setToolTip(QStringLiteral("Настройка подписей"));
    CheckBoxZoomUse = checkBox(this, "CheckBoxZoomUse", "Показывать в пределах");
    LabelZoomMin = Named(new QLabel(QStringLiteral("Минимум"), this), "LabelZoomMin");
    EditZoomMin = lineEdit(this, "EditZoomMin");
    LabelZoomMax = Named(new QLabel(QStringLiteral("Максимум"), this), "LabelZoomMax");
    EditZoomMax = lineEdit(this, "EditZoomMax");
    CheckBoxOverrideStyle = checkBox(this, "CheckBoxOverrideStyle", "Единообразное оформление");
    GroupBoxStyle = Named(new QGroupBox(this), "GroupBoxStyle");
    // The four buttons are children of the group box, so disabling the box disables them too,
    // whatever UpdateControls sets on them. EditLayerStyle relies on this for a layer without
    // dataset.
    BPickStyleSymbol = styleButton(GroupBoxStyle, "BPickStyleSymbol", "Стиль символа");
    BPickStyleLine = styleButton(GroupBoxStyle, "BPickStyleLine", "Стиль линии");
    BPickStyleRegion = styleButton(GroupBoxStyle, "BPickStyleRegion", "Стиль области");
    BPickStyleText = styleButton(GroupBoxStyle, "BPickStyleText", "Стиль текста");
    auto* styles = new QHBoxLayout(GroupBoxStyle);
    for (QPushButton* b : {BPickStyleSymbol, BPickStyleLine, BPickStyleRegion, BPickStyleText})
        styles->addWidget(b);
    styles->addStretch();

    auto* grid = new QGridLayout;
    grid->addWidget(CheckBoxVisible, 0, 0);
    grid->addWidget(CheckBoxSelectable, 0, 1);
    grid->addWidget(CheckBoxAutoLabel, 1, 0);
    grid->addWidget(BPickLabel, 1, 1);
    grid->addWidget(CheckBoxZoomUse, 2, 0, 1, 2);
    grid->addWidget(LabelZoomMin, 3, 0);
    grid->addWidget(EditZoomMin, 3, 1);
    grid->addWidget(LabelZoomMax, 4, 0);
    grid->addWidget(EditZoomMax, 4, 1);
    grid->addWidget(CheckBoxOverrideStyle, 5, 0, 1, 2);
    grid->addWidget(GroupBoxStyle, 6, 0, 1, 2);
    auto* box = new QVBoxLayout(this);
    box->addWidget(LabelLayerName);
    box->addLayout(grid);
    box->addStretch();
    box->addLayout(okCancelRow(this, QStringLiteral("Сохранить"), BOk, BCancel));
    setFixedSize(303, 282);

    // A new QPixmap has undefined content; UpdateControls fills it before anything is painted. The
    // pixmaps are created once and drawn over at each refresh.
    for (QPixmap* glyph : {&FSymbolGlyph, &FLineGlyph, &FRegionGlyph, &FTextGlyph})
        *glyph = QPixmap(30, 30);

    // clicked comes from the user and not from setChecked, so filling the dialog does not refresh
    // it once per box; showEvent makes the first refresh.
    for (QCheckBox* c :
         {CheckBoxVisible, CheckBoxAutoLabel, CheckBoxSelectable, CheckBoxZoomUse, CheckBoxOverrideStyle})
        connect(c, &QCheckBox::clicked, this, [this] {
            if (!FUpdating)
                UpdateControls();
        });
    // textChanged also fires on setText, so here FUpdating is what keeps the filter away from the
    // values the caller fills in.
    for (QLineEdit* e : {EditZoomMin, EditZoomMax})
        connect(e, &QLineEdit::textChanged, this, [this, e] {
            if (!FUpdating)
                FilterNumericEdit(e, 15, 4);
        });
    connect(BPickStyleSymbol, &QPushButton::clicked, this,
            &TFormAdminDivisionLayerProperty::BPickStyleSymbolClick);
    connect(BPickStyleLine, &QPushButton::clicked, this,
            &TFormAdminDivisionLayerProperty::BPickStyleLineClick);
    connect(BPickStyleRegion, &QPushButton::clicked, this,
            &TFormAdminDivisionLayerProperty::BPickStyleRegionClick);
    connect(BPickStyleText, &QPushButton::clicked, this,
            &TFormAdminDivisionLayerProperty::BPickStyleTextClick);
    connect(BPickLabel, &QPushButton::clicked, this, &TFormAdminDivisionLayerProperty::BPickLabelClick);
    connect(BOk, &QPushButton::clicked, this, &TFormAdminDivisionLayerProperty::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The caller sets its values before the dialog is shown, so this is where enabled states and
// samples first catch up with them.
void TFormAdminDivisionLayerProperty::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    UpdateControls();
}

// Safe to repeat at any time, as it derives the states and icons from the check boxes and FStyle
// and keeps nothing from the previous run.
void TFormAdminDivisionLayerProperty::UpdateControls()
{
    const bool zoom = CheckBoxZoomUse->isChecked();
    for (QWidget* w : QList<QWidget*>{LabelZoomMin, EditZoomMin, LabelZoomMax, EditZoomMax})
        w->setEnabled(zoom);
    const bool style = CheckBoxOverrideStyle->isChecked();
    for (QPushButton* b : {BPickStyleSymbol, BPickStyleLine, BPickStyleRegion, BPickStyleText})
        b->setEnabled(style);
    // The caller disables this box when the layer has no dataset; there is no style to show then,
    // and the buttons stay without icons.
    if (!CheckBoxOverrideStyle->isEnabled())
        return;
    const QColor face = palette().color(QPalette::Button);
    // Inside the 30 x 30 glyph this area runs from 1 to 28, which leaves a margin of 1 pixel at
    // the left and top and 2 at the right and bottom.
    const QRectF area(1, 1, 27, 27);
    const auto draw = [&](QPixmap& Glyph, QPushButton* Button, const auto& Sample) {
        Glyph.fill(face);
        {
            // The inner block ends the painter before the pixmap is handed to the icon; a pixmap
            // should not be copied while a painter is still active on it.
            QPainter p(&Glyph);
            Sample(p);
        }
        Button->setIcon(QIcon(Glyph));
    };
    draw(FSymbolGlyph, BPickStyleSymbol, [&](QPainter& p) { engine::DrawSymbolSample(FStyle, p, area); });
    draw(FLineGlyph, BPickStyleLine, [&](QPainter& p) { engine::DrawLineSample(FStyle, p, area); });
    draw(FRegionGlyph, BPickStyleRegion, [&](QPainter& p) { engine::DrawRegionSample(FStyle, p, area); });
    draw(FTextGlyph, BPickStyleText,
         [&](QPainter& p) { engine::DrawTextSample(FStyle, p, area, QStringLiteral("Aa")); });
}

// Returns whether Edit may stay as it is, after correcting what can be corrected quietly. An empty
// edit becomes "0" first, so it passes.
bool TFormAdminDivisionLayerProperty::validateZoomEdit(QLineEdit* Edit)
{
    if (Edit->text().trimmed().isEmpty())
        Edit->setText(QStringLiteral("0"));
    double value = 0;
    if (!ReadTypedNumber(Edit, value) || value >= 0)
        return true;
    // A negative limit matters only while the zoom range is in use. With the box checked, -5 gets
    // the focus and a balloon and blocks OK; unchecked, the edit is disabled and the user could
    // not correct it, so it becomes "0" and passes.
    if (CheckBoxZoomUse->isChecked()) {
        Edit->setFocus();
        ShowBalloonHint(QStringLiteral("Предупреждение"), QStringLiteral("Значение не может быть меньше 0."),
                        2, Edit);
        return false;
    }
    Edit->setText(QStringLiteral("0"));
    return true;
}

// The maximum is looked at only once the minimum has passed, so at most one balloon appears and
// the focus stays on the first wrong edit.
bool TFormAdminDivisionLayerProperty::ValidateZoom()
{
    return validateZoomEdit(EditZoomMin) && validateZoomEdit(EditZoomMax);
}

// Shared path of the four style buttons: Pick edits FStyle in place, and the samples are redrawn
// only when it returns true. Pick is a plain function pointer, so the lambdas passed in must not
// capture anything.
void TFormAdminDivisionLayerProperty::pickStyle(bool (*Pick)(engine::Style&, QWidget*))
{
    if (Pick(FStyle, this))
        UpdateControls();
}

void TFormAdminDivisionLayerProperty::BPickStyleSymbolClick()
{
    pickStyle([](engine::Style& S, QWidget* P) { return PickSymbolStyle(S, P); });
}

// Works on the same FStyle as the other three buttons, so the symbol, line, region and text
// settings gather in one style object.
void TFormAdminDivisionLayerProperty::BPickStyleLineClick()
{
    pickStyle([](engine::Style& S, QWidget* P) { return engine::PickLine(S, P); });
}

void TFormAdminDivisionLayerProperty::BPickStyleRegionClick()
{
    pickStyle([](engine::Style& S, QWidget* P) { return engine::PickRegion(S, P); });
}

void TFormAdminDivisionLayerProperty::BPickStyleTextClick()
{
    pickStyle([](engine::Style& S, QWidget* P) { return engine::PickText(S, P); });
}

// Edits the label settings in a dialog of its own and copies them back only on acceptance; after a
// cancel neither FLabelProperties nor FLabelConfirmed has changed.
void TFormAdminDivisionLayerProperty::BPickLabelClick()
{
    TFormLabelProperty labels(this);
    // This dialog stays on top of other windows, so the label dialog needs the same flag or it
    // could open behind it.
    if (windowFlags() & Qt::WindowStaysOnTopHint)
        labels.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    labels.LoadFrom(FLabelProperties, FDataset);
    if (engine::RunDialog(labels) != QDialog::Accepted)
        return;
    labels.SaveTo(FLabelProperties);
    // Set even if the user changed nothing, and not reset by a later cancel. It tells
    // EditLayerStyle to take the label field from FLabelProperties instead of the old style text.
    FLabelConfirmed = true;
}

// Limits that fail the check keep the dialog open, with the focus on the edit concerned.
void TFormAdminDivisionLayerProperty::BOkClick()
{
    if (ValidateZoom())
        accept();
}
