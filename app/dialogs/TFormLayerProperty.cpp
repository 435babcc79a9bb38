/*
 * Shows one layer's settings and lets the user change visibility, zoom limits, a uniform style and
 * the labelling. What the widgets cannot hold is kept in FLabelProps, edited through
 * TFormLabelProperty, and in FStyle, edited by the four style buttons. Each click on a governing
 * check box runs UpdateControls, which derives the enabled states and redraws the samples. OK runs
 * ValidateValues and then makes the check boxes consistent before accepting. Clearing the
 * individual labels is the exception: it acts on FLayer immediately, whichever way the dialog is
 * closed.
 */
#include "app/dialogs/TFormLayerProperty.h"

#include "app/dialogs/TFormLabelProperty.h"
#include "core/gui/DialogControls.h"
#include "core/gui/EditFilters.h"
#include "core/base/Messages.h"
#include "core/gui/TFormSymbolPick.h"
#include "engine/Dataset.h"
#include "engine/Layer.h"
#include "engine/view/EngineDialog.h"
#include "engine/view/StyleDialogs.h"
#include "engine/view/StyleSamples.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

// A replaceable entry for running the dialog; the default blocks in exec and returns its result. A
// replacement has to return a dialog result code as well.
std::function<int(TFormLayerProperty&)> LayerPropertyExec = [](TFormLayerProperty& Dialog) {
    return Dialog.exec();
};

namespace {

// The drawing area in UpdateControls is written in plain numbers that fit 30 pixels, so it has to
// be adapted if this size changes.
constexpr int SampleSize = 30;

} // namespace

// Builds the controls from top to bottom and connects them last. Enabled states and sample icons
// are not set here; they follow in showEvent, after the caller has filled the dialog.
TFormLayerProperty::TFormLayerProperty(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormLayerProperty"));
    setWindowTitle(QStringLiteral("Параметры слоя"));
    auto* column = new QVBoxLayout(this);

    LabelLayerName = Named(new QLabel(this), "LabelLayerName");
    QFont bold = LabelLayerName->font();
    bold.setBold(true);
    LabelLayerName->setFont(bold);
    column->addWidget(LabelLayerName);

    GroupBoxCommon = Named(new QGroupBox(this), "GroupBoxCommon");
    auto* common = new QGridLayout(GroupBoxCommon);
    CheckBoxVisible = Named(new QCheckBox(QStringLiteral("Видимый"), GroupBoxCommon), "CheckBoxVisible");
    CheckBoxEditable =
        Named(new QCheckBox(QStringLiteral("Редактируемый"), GroupBoxCommon), "CheckBoxEditable");
    CheckBoxSelectable =
        Named(new QCheckBox(QStringLiteral("Выбираемый"), GroupBoxCommon), "CheckBoxSelectable");
    CheckBoxAutoLabel =
        Named(new QCheckBox(QStringLiteral("Подписывание"), GroupBoxCommon), "CheckBoxAutoLabel");
    BPickLabel = Named(new QPushButton(QStringLiteral("Настройка"), GroupBoxCommon), "BPickLabel");
    BClearCustomLabels = Named(new QPushButton(QStringLiteral("×"), GroupBoxCommon), "BClearCustomLabels");
    BClearCustomLabels->setToolTip(QStringLiteral("Отменить индивидуальную настройку подписей"));
    common->addWidget(CheckBoxVisible, 0, 0, 1, 3);
    common->addWidget(CheckBoxEditable, 1, 0, 1, 3);
    common->addWidget(CheckBoxSelectable, 2, 0, 1, 3);
    common->addWidget(CheckBoxAutoLabel, 3, 0);
    common->addWidget(BPickLabel, 3, 1);
    common->addWidget(BClearCustomLabels, 3, 2);
    column->addWidget(GroupBoxCommon);

    GroupBoxZoom = Named(new QGroupBox(this), "GroupBoxZoom");
    auto* zoom = new QGridLayout(GroupBoxZoom);
    CheckBoxZoomUse =
        Named(new QCheckBox(QStringLiteral("Показывать в пределах"), GroupBoxZoom), "CheckBoxZoomUse");
    LabelZoomMin = Named(new QLabel(QStringLiteral("Минимум"), GroupBoxZoom), "LabelZoomMin");
    LabelZoomMax = Named(new QLabel(QStringLiteral("Максимум"), GroupBoxZoom), "LabelZoomMax");
    EditZoomMin = Named(new QLineEdit(GroupBoxZoom), "EditZoomMin");
    EditZoomMax = Named(new QLineEdit(GroupBoxZoom), "EditZoomMax");
    zoom->addWidget(CheckBoxZoomUse, 0, 0, 1, 2);
    zoom->addWidget(LabelZoomMin, 1, 0);
    zoom->addWidget(EditZoomMin, 1, 1);
    zoom->addWidget(LabelZoomMax, 2, 0);
    zoom->addWidget(EditZoomMax, 2, 1);
    column->addWidget(GroupBoxZoom);

    GroupBoxStyle = Named(new QGroupBox(this), "GroupBoxStyle");
    auto* style = new QGridLayout(GroupBoxStyle);
    CheckBoxOverrideStyle = Named(new QCheckBox(QStringLiteral("Единообразное оформление"), GroupBoxStyle),
                                  "CheckBoxOverrideStyle");
    style->addWidget(CheckBoxOverrideStyle, 0, 0, 1, 4);
    BPickStyleSymbol = Named(new QPushButton(GroupBoxStyle), "BPickStyleSymbol");
    BPickStyleLine = Named(new QPushButton(GroupBoxStyle), "BPickStyleLine");
    BPickStyleRegion = Named(new QPushButton(GroupBoxStyle), "BPickStyleRegion");
    BPickStyleText = Named(new QPushButton(GroupBoxStyle), "BPickStyleText");
    // The four style buttons take columns 0 to 3 of row 1, under the check box that spans the same
    // four columns.
    int col = 0;
    for (QPushButton* b : {BPickStyleSymbol, BPickStyleLine, BPickStyleRegion, BPickStyleText}) {
        b->setIconSize(QSize(SampleSize, SampleSize));
        style->addWidget(b, 1, col++);
    }
    column->addWidget(GroupBoxStyle);

    GroupBoxShow = Named(new QGroupBox(this), "GroupBoxShow");
    auto* show = new QVBoxLayout(GroupBoxShow);
    CheckBoxShowDirection = Named(new QCheckBox(QStringLiteral("Показывать направления линий"), GroupBoxShow),
                                  "CheckBoxShowDirection");
    CheckBoxShowNode =
        Named(new QCheckBox(QStringLiteral("Показывать узлы"), GroupBoxShow), "CheckBoxShowNode");
    CheckBoxShowCenteroid =
        Named(new QCheckBox(QStringLiteral("Показывать центроиды"), GroupBoxShow), "CheckBoxShowCenteroid");
    for (QCheckBox* box : {CheckBoxShowDirection, CheckBoxShowNode, CheckBoxShowCenteroid})
        show->addWidget(box);
    column->addWidget(GroupBoxShow);

    GroupBoxStat = Named(new QGroupBox(this), "GroupBoxStat");
    auto* stat = new QVBoxLayout(GroupBoxStat);
    MemoStat = Named(new QTextEdit(GroupBoxStat), "MemoStat");
    MemoStat->setReadOnly(true);
    // Without wrapping and with a fixed-pitch font, text laid out in columns stays aligned; long
    // lines are reached with the scroll bar.
    MemoStat->setLineWrapMode(QTextEdit::NoWrap);
    MemoStat->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoStat->setFont(QFont(QStringLiteral("Courier New")));
    stat->addWidget(MemoStat);
    column->addWidget(GroupBoxStat);

    auto* buttons = okCancelRow(this, QStringLiteral("Сохранить"), BOk, BCancel);
    column->addLayout(buttons);

    // The pixmaps are allocated once and reused. A new QPixmap has undefined content, so
    // UpdateControls fills each one before drawing.
    for (QPixmap& sample : Samples)
        sample = QPixmap(SampleSize, SampleSize);

    connect(BOk, &QPushButton::clicked, this, &TFormLayerProperty::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BPickLabel, &QPushButton::clicked, this, &TFormLayerProperty::BPickLabelClick);
    connect(BClearCustomLabels, &QPushButton::clicked, this, &TFormLayerProperty::BClearCustomLabelsClick);
    connect(BPickStyleSymbol, &QPushButton::clicked, this, &TFormLayerProperty::BPickStyleSymbolClick);
    connect(BPickStyleLine, &QPushButton::clicked, this, &TFormLayerProperty::BPickStyleLineClick);
    connect(BPickStyleRegion, &QPushButton::clicked, this, &TFormLayerProperty::BPickStyleRegionClick);
    connect(BPickStyleText, &QPushButton::clicked, this, &TFormLayerProperty::BPickStyleTextClick);
    // clicked is not emitted by setChecked, so check boxes set from code need an UpdateControls of
    // their own, such as the one in showEvent.
    for (QCheckBox* box : {CheckBoxVisible, CheckBoxEditable, CheckBoxSelectable, CheckBoxAutoLabel,
                           CheckBoxZoomUse, CheckBoxOverrideStyle})
        connect(box, &QCheckBox::clicked, this, [this] {
            if (!FUpdating)
                UpdateControls();
        });
    // setText emits textChanged too, so FUpdating must be true while code fills the limits if they
    // are to stay unfiltered.
    for (QLineEdit* edit : {EditZoomMin, EditZoomMax})
        connect(edit, &QLineEdit::textChanged, this, [this, edit] {
            if (!FUpdating)
                FilterNumericEdit(edit, 15, 4);
        });
}

// The samples and enabled states are refreshed at each showing, because filling the controls from
// code does not do it.
void TFormLayerProperty::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    UpdateControls();
}

void TFormLayerProperty::UpdateControls()
{
    // isHidden tells whether the check box itself was hidden, while isVisible would also be false
    // whenever the whole dialog is not on screen. Hiding this one box therefore takes both label
    // buttons with it.
    const bool labels = !CheckBoxAutoLabel->isHidden();
    BPickLabel->setVisible(labels);
    BClearCustomLabels->setVisible(labels);
    const bool visible = CheckBoxVisible->isChecked();
    // A layer that is not visible can be neither edited, selected nor labelled, so these controls
    // are only disabled and keep their ticks. BOkClick settles the ticks.
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBoxEditable, CheckBoxSelectable, CheckBoxAutoLabel,
                                                      BPickLabel, BClearCustomLabels})
        w->setEnabled(visible);
    const bool zoom = CheckBoxZoomUse->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{LabelZoomMin, EditZoomMin, LabelZoomMax, EditZoomMax})
        w->setEnabled(zoom);
    // override is an ordinary variable name here; C++ gives it a special meaning only in a member
    // function's or class's declaration.
    const bool override = CheckBoxOverrideStyle->isChecked();
    for (QPushButton* b : {BPickStyleSymbol, BPickStyleLine, BPickStyleRegion, BPickStyleText})
        b->setEnabled(override);
    // The test is for enabled, not checked: with the box merely unticked the samples are still
    // drawn, but when the box itself is disabled the icons stay as they were.
    if (!CheckBoxOverrideStyle->isEnabled())
        return;
    const QColor face = palette().color(QPalette::Button);
    // The area runs from 1 to 28 in each direction and leaves a margin inside the 30-pixel pixmap.
    const QRectF area(1, 1, 27, 27);
    QPushButton* buttons[4] = {BPickStyleSymbol, BPickStyleLine, BPickStyleRegion, BPickStyleText};
    // The index links the button, its pixmap and the drawing call: 0 symbol, 1 line, 2 region, 3
    // text. A change of order has to be made in the array and in the switch together.
    for (int i = 0; i < 4; ++i) {
        Samples[i].fill(face);
        QPainter p(&Samples[i]);
        switch (i) {
        case 0:
            engine::DrawSymbolSample(FStyle, p, area);
            break;
        case 1:
            engine::DrawLineSample(FStyle, p, area);
            break;
        case 2:
            engine::DrawRegionSample(FStyle, p, area);
            break;
        default:
            engine::DrawTextSample(FStyle, p, area, QStringLiteral("Aa"));
            break;
        }
        // The painter has to be finished before the pixmap is handed to the icon; its destructor
        // would run only after that.
        p.end();
        buttons[i]->setIcon(QIcon(Samples[i]));
    }
}

// Leaves both zoom edits holding a number of at least 0, or returns false with the focus on the
// wrong one. With -5 entered, a ticked zoom box leads to the hint, while an unticked one turns the
// text into 0 and goes on.
bool TFormLayerProperty::ValidateValues()
{
    for (QLineEdit* edit : {EditZoomMin, EditZoomMax}) {
        if (edit->text().trimmed().isEmpty())
            edit->setText(QStringLiteral("0"));
        double value = 0;
        // Text that is no number counts as 0 and is never refused, whether or not the zoom range
        // is in use.
        if (!ReadTypedNumber(edit, value)) {
            edit->setText(QStringLiteral("0"));
            continue;
        }
        if (value >= 0)
            continue;
        if (CheckBoxZoomUse->isChecked()) {
            edit->setFocus();
            ShowBalloonHint(QStringLiteral("Предупреждение"),
                            QStringLiteral("Значение не может быть меньше 0."), 2, edit);
            return false;
        }
        edit->setText(QStringLiteral("0"));
    }
    return true;
}

void TFormLayerProperty::BOkClick()
{
    // A refusal leaves the dialog open with its check boxes untouched.
    if (!ValidateValues())
        return;
    // An editable layer is always visible and selectable.
    if (!CheckBoxVisible->isChecked())
        CheckBoxEditable->setChecked(false);
    // This comes after the visibility test on purpose. With Visible off and Editable on, Editable
    // has already been cleared, so Selectable is not switched on for a hidden layer.
    if (CheckBoxEditable->isChecked())
        CheckBoxSelectable->setChecked(true);
    accept();
}

// Finds the dataset named in FLabelProps, ignoring case; the first match wins. Null means there is
// no layer or no such dataset, and LoadFrom accepts that by offering no columns.
engine::Dataset* TFormLayerProperty::LabelDataset() const
{
    if (!FLayer)
        return nullptr;
    const QList<engine::Dataset*> datasets = FLayer->Datasets();
    for (engine::Dataset* d : datasets)
        if (d->Name().compare(FLabelProps.Dataset(), Qt::CaseInsensitive) == 0)
            return d;
    return nullptr;
}

void TFormLayerProperty::BPickLabelClick()
{
    TFormLabelProperty dialog(this);
    // LoadFrom writes the edits with setText, which would start their filters. The flag is cleared
    // again before the dialog runs, or typing would go unfiltered.
    dialog.FUpdating = true;
    dialog.LoadFrom(FLabelProps, LabelDataset());
    dialog.FUpdating = false;
    // After a cancel FLabelProps and the labelling check box are left alone.
    if (engine::RunDialog(dialog) == QDialog::Rejected)
        return;
    // The settings go into FLabelProps only; nothing is passed to FLayer here.
    dialog.SaveTo(FLabelProps);
    // Setting the labels switches automatic labelling on.
    CheckBoxAutoLabel->setChecked(true);
}

void TFormLayerProperty::BClearCustomLabelsClick()
{
    // The question is asked because the clearing below reaches the layer at once and is not held
    // back until OK.
    if (AskConfirmation(QStringLiteral("Отменить индивидуальную настройку подписей на этом слое?"),
                        mbOKCancel) == mrCancel)
        return;
    if (FLayer)
        FLayer->ClearCustomLabels();
}

// All four style handlers pass the same FStyle to their picker and redraw every sample after a
// confirmed choice, since each sample is drawn from that one style.
void TFormLayerProperty::BPickStyleSymbolClick()
{
    if (PickSymbolStyle(FStyle, this))
        UpdateControls();
}

void TFormLayerProperty::BPickStyleLineClick()
{
    if (engine::PickLine(FStyle, this))
        UpdateControls();
}

void TFormLayerProperty::BPickStyleRegionClick()
{
    if (engine::PickRegion(FStyle, this))
        UpdateControls();
}

void TFormLayerProperty::BPickStyleTextClick()
{
    if (engine::PickText(FStyle, this))
        UpdateControls();
}
