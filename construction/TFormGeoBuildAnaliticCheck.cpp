/*
 * Gathers the options of the polygon check and lets the dialog close with acceptance only when
 * they pass its checks. The caller sets the boxes, layer names and three styles after
 * construction; showing the dialog then brings the enabled states and sample icons in line with
 * them. From there the checkbox signals keep the controls in step, and the style buttons change
 * the style fields and redraw their own sample. BOkClick goes through ValidateInput, which refuses
 * at the first failed check and keeps the dialog open.
 */
#include "construction/TFormGeoBuildAnaliticCheck.h"

#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"
#include "core/gui/EditFilters.h"
#include "core/gui/TFormSymbolPick.h"
#include "engine/view/StyleDialogs.h"
#include "engine/view/StyleSamples.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace {

// Side in pixels of both the drawn image and the button's icon size; keeping them equal shows the
// sample unscaled.
constexpr int SampleSize = 20;

} // namespace

TFormGeoBuildAnaliticCheck::TFormGeoBuildAnaliticCheck(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TFormGeoBuildAnaliticCheck"));
    setWindowTitle(QStringLiteral("Анализ объектов"));
    setFixedSize(272, 281);

    Image1 = Named(new QLabel(this), "Image1");
    Image1->setGeometry(12, 12, 32, 32);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));

    // The lambdas give the three groups one column and the same inner places. Tops are passed in
    // by hand, so a group that grows needs the ones below moved: 8 + 42 + 4 gives the next top,
    // 54, and 54 + 42 + 4 gives 100.
    const auto group = [this](const char* Name, int Top, int Height) {
        auto* box = Named(new QGroupBox(this), Name);
        box->setGeometry(52, Top, 212, Height);
        return box;
    };
    const auto check = [](QGroupBox* Box, const QString& Caption, const char* Name) {
        auto* c = Named(new QCheckBox(Caption, Box), Name);
        c->setGeometry(8, 12, 140, 21);
        return c;
    };
    const auto picker = [](QGroupBox* Box, const char* Name) {
        auto* b = Named(new QToolButton(Box), Name);
        b->setGeometry(162, 10, 40, 25);
        b->setIconSize(QSize(SampleSize, SampleSize));
        return b;
    };
    GroupBox1 = group("GroupBox1", 8, 42);
    CheckBoxSelf = check(GroupBox1, QStringLiteral("Самопересечения"), "CheckBoxSelf");
    BSelfPickStyleSymbol = picker(GroupBox1, "BSelfPickStyleSymbol");
    GroupBox2 = group("GroupBox2", 54, 42);
    CheckBoxCross = check(GroupBox2, QStringLiteral("Наложения"), "CheckBoxCross");
    BCrossPickStyleRegion = picker(GroupBox2, "BCrossPickStyleRegion");
    GroupBox3 = group("GroupBox3", 100, 92);
    CheckBoxEmpty = check(GroupBox3, QStringLiteral("Пустоты"), "CheckBoxEmpty");
    // The user cannot tick this box, but a state set from code still governs the void controls
    // through toggled and RefreshControls.
    CheckBoxEmpty->setEnabled(false);
    BEmptyPickStyleRegion = picker(GroupBox3, "BEmptyPickStyleRegion");
    Label2 = Named(new QLabel(QStringLiteral("Максимальная площадь:"), GroupBox3), "Label2");
    Label2->setGeometry(8, 38, 196, 16);
    EditEmptySq = Named(new QLineEdit(QStringLiteral("0.0000"), GroupBox3), "EditEmptySq");
    EditEmptySq->setGeometry(8, 58, 80, 21);
    ComboBoxEmptySqUnit = Named(new QComboBox(GroupBox3), "ComboBoxEmptySqUnit");
    ComboBoxEmptySqUnit->setGeometry(94, 58, 110, 21);

    Label1 = Named(new QLabel(QStringLiteral("В таблицу"), this), "Label1");
    Label1->setGeometry(52, 198, 100, 16);
    ComboBoxTables = Named(new QComboBox(this), "ComboBoxTables");
    ComboBoxTables->setEditable(true);
    ComboBoxTables->setGeometry(52, 216, 212, 21);

    okCancelButtons(this, QStringLiteral("Ок"), BOk, BCancel);
    BOk->setGeometry(103, 248, 75, 25);
    BCancel->setGeometry(189, 248, 75, 25);
    // Keeps Cancel from becoming the button that Enter presses when it gains focus.
    BCancel->setAutoDefault(false);

    // toggled fires only on a change, so these connections do not settle the starting state;
    // RefreshControls does.
    connect(CheckBoxSelf, &QCheckBox::toggled, BSelfPickStyleSymbol, &QWidget::setEnabled);
    connect(CheckBoxCross, &QCheckBox::toggled, BCrossPickStyleRegion, &QWidget::setEnabled);
    connect(CheckBoxEmpty, &QCheckBox::toggled, this, [this](bool On) {
        BEmptyPickStyleRegion->setEnabled(On);
        EditEmptySq->setEnabled(On);
        ComboBoxEmptySqUnit->setEnabled(On);
    });
    // textChanged also fires for text set by code, hence the flag: the filter leaves the caller's
    // values alone while they are loaded.
    connect(EditEmptySq, &QLineEdit::textChanged, this, [this] {
        if (!FLoading)
            FilterNumericEdit(EditEmptySq, 15, 4);
    });
    connect(BSelfPickStyleSymbol, &QToolButton::clicked, this,
            &TFormGeoBuildAnaliticCheck::BSelfPickStyleSymbolClick);
    connect(BCrossPickStyleRegion, &QToolButton::clicked, this,
            &TFormGeoBuildAnaliticCheck::BCrossPickStyleRegionClick);
    connect(BEmptyPickStyleRegion, &QToolButton::clicked, this,
            &TFormGeoBuildAnaliticCheck::BEmptyPickStyleRegionClick);
    connect(BOk, &QPushButton::clicked, this, &TFormGeoBuildAnaliticCheck::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormGeoBuildAnaliticCheck::showEvent(QShowEvent* Event)
{
    // Runs at every show, so styles and boxes set after construction are picked up without the
    // caller asking.
    RefreshControls();
    QDialog::showEvent(Event);
}

void TFormGeoBuildAnaliticCheck::drawSample(QToolButton* Button, const engine::Style& Style, bool Symbol)
{
    QImage image(SampleSize, SampleSize, QImage::Format_RGB888);
    image.fill(palette().color(QPalette::Button));
    {
        QPainter p(&image);
        // The box runs from 1 to 18 in an image of 20, which leaves one pixel at the left and top
        // and two at the right and bottom. The block ends the painter before the image is turned
        // into an icon.
        const QRectF box(1, 1, 17, 17);
        if (Symbol)
            engine::DrawSymbolSample(Style, p, box);
        else
            engine::DrawRegionSample(Style, p, box);
    }
    Button->setIcon(QIcon(QPixmap::fromImage(image)));
}

void TFormGeoBuildAnaliticCheck::RefreshControls()
{
    BSelfPickStyleSymbol->setEnabled(CheckBoxSelf->isChecked());
    BCrossPickStyleRegion->setEnabled(CheckBoxCross->isChecked());
    const bool voids = CheckBoxEmpty->isChecked();
    BEmptyPickStyleRegion->setEnabled(voids);
    EditEmptySq->setEnabled(voids);
    ComboBoxEmptySqUnit->setEnabled(voids);
    drawSample(BSelfPickStyleSymbol, FSelfStyle, true);
    drawSample(BCrossPickStyleRegion, FOverlapStyle, false);
    drawSample(BEmptyPickStyleRegion, FVoidStyle, false);
}

bool TFormGeoBuildAnaliticCheck::ValidateInput()
{
    // Replaced before the checks, so the field keeps the zero even if "Ок" is then refused.
    if (EditEmptySq->text().isEmpty())
        EditEmptySq->setText(QStringLiteral("0"));
    // Always returns false, so a check can show the balloon, move the focus and leave in one
    // statement.
    const auto refuse = [](QWidget* Control, const QString& Text) {
        ShowBalloonHint(QStringLiteral("Предупреждение"), Text, 2, Control);
        Control->setFocus();
        return false;
    };
    // A typed name that is not one of the layers counts as no choice.
    if (ComboBoxTables->findText(ComboBoxTables->currentText(), Qt::MatchExactly) < 0)
        return refuse(ComboBoxTables, QStringLiteral("Таблица не выбрана."));
    // Comes after the table check: with neither a table nor an analysis chosen, only the table is
    // reported.
    if (!CheckBoxSelf->isChecked() && !CheckBoxCross->isChecked() && !CheckBoxEmpty->isChecked())
        return refuse(CheckBoxSelf, QStringLiteral("Не выбран ни один из анализов."));
    return true;
}

void TFormGeoBuildAnaliticCheck::BOkClick()
{
    if (ValidateInput())
        accept();
}

void TFormGeoBuildAnaliticCheck::BSelfPickStyleSymbolClick()
{
    if (PickSymbolStyle(FSelfStyle, this))
        drawSample(BSelfPickStyleSymbol, FSelfStyle, true);
}

void TFormGeoBuildAnaliticCheck::BCrossPickStyleRegionClick()
{
    if (engine::PickRegion(FOverlapStyle, this))
        drawSample(BCrossPickStyleRegion, FOverlapStyle, false);
}

void TFormGeoBuildAnaliticCheck::BEmptyPickStyleRegionClick()
{
    if (engine::PickRegion(FVoidStyle, this))
        drawSample(BEmptyPickStyleRegion, FVoidStyle, false);
}
