/*
 * Shows a modal dialog over the drawing settings of adjoiners and writes them back only when it is
 * saved. EditAdjoinerDrawingOptions copies the settings into the controls and FStyle, runs the
 * dialog and reads everything back after a save. Saving passes through Validate, which may rewrite
 * the edits, so the settings take the numbers only afterwards. The style pickers and the samples
 * on the buttons work on the same FStyle, and UpdateControls has to run after a change for the
 * dialog to show it.
 */
#include "cadastre_tools/adjoiners/TFormAdjoinCreate.h"

#include "cadastre/CadastreSettings.h"
#include "cadastre_tools/adjoiners/AdjoinerContext.h"
#include "construction/PaletteColors.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/gui/DialogControls.h"
#include "core/settings/MapGlobal.h"
#include "engine/view/EngineDialog.h"
#include "engine/view/StyleDialogs.h"
#include "engine/view/StyleSamples.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

enum TStylePart { spRegion, spLine, spText };

// The presets of "Подобрать под масштаб:": strip width and leader length in metres.
struct TScalePreset {
    const char* Caption;
    double Width;
    double Length;
};

// The order is that of the items in ComboBoxScale, whose index is used directly here: item 2, 1:2
// 000, gives width 4 and length 15.
const TScalePreset ScalePresets[] = {
    {"1:500", 1, 5},     {"1:1 000", 2, 8},    {"1:2 000", 4, 15},
    {"1:5 000", 10, 40}, {"1:10 000", 15, 60}, {"1:25 000", 50, 150},
};

const QString NotPositive = QStringLiteral("Значение не может быть меньше или равным 0.");

// Turns a decimal comma into a point before the conversion, so "2,5" is read as 2.5; the edit's
// own text stays as typed.
double NumberOf(const QLineEdit* Edit)
{
    QString text = Edit->text().trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return FloatFromText(text);
}

void Refuse(QLineEdit* Edit)
{
    Edit->setFocus(Qt::OtherFocusReason);
    ShowBalloonHint(QStringLiteral("Предупреждение"), NotPositive, 2, Edit);
}

} // namespace

TFormAdjoinCreate::TFormAdjoinCreate(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormAdjoinCreate"));
    setWindowTitle(QStringLiteral("Создание границы смежника"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    int row = 0;

    EditBorderHeight = numericEdit(this, "EditBorderHeight");
    grid->addWidget(new QLabel(QStringLiteral("Ширина границы:"), this), row, 0);
    grid->addWidget(EditBorderHeight, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("м"), this), row++, 2);

    ComboBoxBorderType = listBox(this, "ComboBoxBorderType");
    ComboBoxBorderType->addItems(
        {QStringLiteral("Слева"), QStringLiteral("Справа"), QStringLiteral("По обеим")});
    grid->addWidget(new QLabel(QStringLiteral("Располагать:"), this), row, 0);
    grid->addWidget(ComboBoxBorderType, row++, 1);

    const int glyph = style()->pixelMetric(QStyle::PM_SmallIconSize);
    // Each call takes the current grid row and moves row on, so the order of the calls is the
    // order on screen. The click handler copies this and Part because it outlives the
    // constructor's locals.
    auto styleButton = [&](const char* Name, const char* Caption, int Part) {
        auto* button = new QPushButton(this);
        button->setObjectName(QString::fromLatin1(Name));
        button->setIconSize(QSize(glyph, glyph));
        grid->addWidget(new QLabel(QString::fromUtf8(Caption), this), row, 0);
        grid->addWidget(button, row++, 1);
        connect(button, &QPushButton::clicked, this, [this, Part] { pickStyle(Part); });
        return button;
    };
    BPickStyleRegion = styleButton("BPickStyleRegion", "Стиль границы:", spRegion);

    auto* note = new QLabel(QStringLiteral("Внимание!\nСмежники создаются строго по порядку"), this);
    note->setStyleSheet(QStringLiteral("color: blue"));
    grid->addWidget(note, row++, 0, 1, 3);

    ComboBoxScale = listBox(this, "ComboBoxScale");
    for (const TScalePreset& preset : ScalePresets)
        ComboBoxScale->addItem(QString::fromUtf8(preset.Caption));
    // A combo box selects its first item once filled; -1 clears that, so no preset looks chosen
    // while the edits hold other values.
    ComboBoxScale->setCurrentIndex(-1);
    grid->addWidget(new QLabel(QStringLiteral("Подобрать под масштаб:"), this), row, 0);
    grid->addWidget(ComboBoxScale, row++, 1);

    CheckBoxUseDirection = checkBox(this, "CheckBoxUseDirection", "Использовать вынос направления");
    grid->addWidget(CheckBoxUseDirection, row++, 0, 1, 3);
    LabelDirectionLength = new QLabel(QStringLiteral("Длина выноса:"), this);
    EditDirectionLength = numericEdit(this, "EditDirectionLength");
    LabelDirectionLengthUnit = new QLabel(QStringLiteral("м"), this);
    grid->addWidget(LabelDirectionLength, row, 0);
    grid->addWidget(EditDirectionLength, row, 1);
    grid->addWidget(LabelDirectionLengthUnit, row++, 2);
    LabelDirectionType = new QLabel(QStringLiteral("Буквы:"), this);
    ComboBoxDirectionType = listBox(this, "ComboBoxDirectionType");
    ComboBoxDirectionType->addItems({QStringLiteral("Не рисовать"), QStringLiteral("Рисовать первую"),
                                     QStringLiteral("Рисовать вторую"), QStringLiteral("Рисовать обе")});
    grid->addWidget(LabelDirectionType, row, 0);
    grid->addWidget(ComboBoxDirectionType, row++, 1);
    BPickStyleLine = styleButton("BPickStyleLine", "Стиль линии:", spLine);
    BPickStyleText = styleButton("BPickStyleText", "Стиль подписи:", spText);

    CheckBoxWriteName = checkBox(this, "CheckBoxWriteName", "Рисовать название смежника");
    grid->addWidget(CheckBoxWriteName, row++, 0, 1, 3);
    CheckBoxSimple = checkBox(this, "CheckBoxSimple", "Использовать простой режим");
    grid->addWidget(CheckBoxSimple, row++, 0, 1, 3);
    grid->addWidget(
        new QLabel(QStringLiteral(
                       "Строится по только указанным точкам, без авто заполнения между первой и последней"),
                   this),
        row++, 0, 1, 3);
    layout->addLayout(grid);
    layout->addLayout(okCancelRow(this, QStringLiteral("Сохранить"), BOk, BCancel));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // clicked comes only from the user, not from setChecked, so code that sets the box has to call
    // UpdateControls itself.
    connect(CheckBoxUseDirection, &QCheckBox::clicked, this, [this] { UpdateControls(); });
    // activated also fires when the same item is picked again, which puts the preset's numbers
    // back over edits made since.
    connect(ComboBoxScale, &QComboBox::activated, this, [this] { ComboBoxScaleChange(); });
    connect(BOk, &QPushButton::clicked, this, [this] {
        if (Validate())
            done(mrYes);
    });
    connect(BCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

// Escape and closing the window arrive here; ending with mrCancel gives them the same result as
// the cancel button.
void TFormAdjoinCreate::reject()
{
    done(mrCancel);
}

void TFormAdjoinCreate::showEvent(QShowEvent* Event)
{
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window, and must not change the colour again. The draw happens after the caller has copied
    // the stored style into FStyle, so it replaces that colour, and the samples are redrawn to
    // match.
    if (!Event->spontaneous()) {
        SetRandomPaletteColor(FStyle);
        UpdateControls();
    }
    QDialog::showEvent(Event);
}

void TFormAdjoinCreate::UpdateControls()
{
    const bool leaders = CheckBoxUseDirection->isChecked();
    for (QWidget* control :
         {static_cast<QWidget*>(LabelDirectionLength), static_cast<QWidget*>(EditDirectionLength),
          static_cast<QWidget*>(LabelDirectionLengthUnit), static_cast<QWidget*>(LabelDirectionType),
          static_cast<QWidget*>(ComboBoxDirectionType)})
        control->setEnabled(leaders);
    const int size = BPickStyleRegion->iconSize().width();
    for (const int part : {spRegion, spLine, spText}) {
        QImage glyph(size, size, QImage::Format_RGB888);
        glyph.fill(palette().color(QPalette::Button));
        {
            // The block ends the painter before the image is turned into a pixmap.
            QPainter p(&glyph);
            p.setRenderHint(QPainter::Antialiasing);
            // One pixel less keeps the sample's far edges inside the image: a 16-pixel glyph gives
            // 0 to 15.
            const QRectF r(0, 0, size - 1, size - 1);
            switch (part) {
            case spRegion:
                engine::DrawRegionSample(FStyle, p, r);
                break;
            case spLine:
                engine::DrawLineSample(FStyle, p, r);
                break;
            default:
                engine::DrawTextSample(FStyle, p, r, QStringLiteral("Aa"));
                break;
            }
        }
        QPushButton* button = part == spRegion ? BPickStyleRegion
                              : part == spLine ? BPickStyleLine
                                               : BPickStyleText;
        button->setIcon(QIcon(QPixmap::fromImage(glyph)));
    }
}

// The picker edits FStyle in place, so an accepted choice only needs the samples drawn again; it
// reaches the settings when the dialog is saved.
void TFormAdjoinCreate::pickStyle(int Part)
{
    bool picked = false;
    switch (Part) {
    case spRegion:
        picked = engine::PickRegion(FStyle, this);
        break;
    case spLine:
        picked = engine::PickLine(FStyle, this);
        break;
    default:
        picked = engine::PickText(FStyle, this);
        break;
    }
    if (picked)
        UpdateControls();
}

void TFormAdjoinCreate::ComboBoxScaleChange()
{
    const int index = ComboBoxScale->currentIndex();
    if (index < 0 || index >= int(std::size(ScalePresets)))
        return;
    EditBorderHeight->setText(FloatToStrGeneral(ScalePresets[index].Width));
    EditDirectionLength->setText(FloatToStrGeneral(ScalePresets[index].Length));
}

double TFormAdjoinCreate::BorderHeight() const
{
    return NumberOf(EditBorderHeight);
}

double TFormAdjoinCreate::DirectionLength() const
{
    return NumberOf(EditDirectionLength);
}

// Checks the width before the length and stops at the first refusal. An empty edit becomes "0"
// first: for the width that leads to the refusal, for the length only while leaders are used. With
// leaders off, "-3" is replaced by "0" and accepted.
bool TFormAdjoinCreate::Validate()
{
    if (EditBorderHeight->text().trimmed().isEmpty())
        EditBorderHeight->setText(QStringLiteral("0"));
    if (BorderHeight() <= 0) {
        Refuse(EditBorderHeight);
        return false;
    }
    if (EditDirectionLength->text().trimmed().isEmpty())
        EditDirectionLength->setText(QStringLiteral("0"));
    // A positive length is kept even with leaders off, so it is still there when they are turned
    // on again.
    if (DirectionLength() > 0)
        return true;
    if (CheckBoxUseDirection->isChecked()) {
        Refuse(EditDirectionLength);
        return false;
    }
    EditDirectionLength->setText(QStringLiteral("0"));
    return true;
}

bool EditAdjoinerDrawingOptions(QWidget* Parent)
{
    TFormAdjoinCreate dialog(Parent);
    dialog.EditBorderHeight->setText(FloatToStrGeneral(CadastreSettings.AdjoinBorderHeight));
    // An index outside the list leaves the combo box without a selection; the max(0, ...) further
    // down then stores 0, the first item.
    dialog.ComboBoxBorderType->setCurrentIndex(CadastreSettings.AdjoinBorderType);
    dialog.FStyle = CadastreSettings.AdjoinBorderStyle;
    dialog.CheckBoxUseDirection->setChecked(AdjoinBorderUseDirection);
    dialog.EditDirectionLength->setText(FloatToStrGeneral(CadastreSettings.AdjoinBorderDirectionLength));
    dialog.ComboBoxDirectionType->setCurrentIndex(CadastreSettings.AdjoinBorderDirectionType);
    dialog.CheckBoxWriteName->setChecked(CadastreSettings.AdjoinBorderWriteName);
    dialog.CheckBoxSimple->setChecked(AdjoinerSimpleMode);
    dialog.UpdateControls();
    // The settings have not been touched up to here, so leaving now needs no undoing. Anything but
    // a cancel comes from the save button after Validate agreed, so the width is above 0, and so
    // is the length if leaders are used.
    if (engine::RunDialog(dialog) == mrCancel || dialog.result() == QDialog::Rejected)
        return false;
    CadastreSettings.AdjoinBorderHeight = dialog.BorderHeight();
    CadastreSettings.AdjoinBorderType = std::max(0, dialog.ComboBoxBorderType->currentIndex());
    // This carries the colour drawn in showEvent too, even if no style button was pressed.
    CadastreSettings.AdjoinBorderStyle = dialog.FStyle;
    AdjoinBorderUseDirection = dialog.CheckBoxUseDirection->isChecked();
    CadastreSettings.AdjoinBorderDirectionLength = dialog.DirectionLength();
    CadastreSettings.AdjoinBorderDirectionType = std::max(0, dialog.ComboBoxDirectionType->currentIndex());
    CadastreSettings.AdjoinBorderWriteName = dialog.CheckBoxWriteName->isChecked();
    AdjoinerSimpleMode = dialog.CheckBoxSimple->isChecked();
    return true;
}
