/*
 * Builds the frame shared by the object geometry dialogs and carries an object from loading to
 * writing back. A derived load fills FStyle and its own controls and ends in loadLayer, which
 * works out the view or edit state; Execute then shows that state and runs the dialog modally.
 * Closing with mrYes stores nothing by itself: ApplyToFeature is a separate call that puts the
 * style and the control values into the feature. FViewOnly and FCannotEdit steer both buttons and
 * handlers, and BSetEditClick recomputes them while the dialog is open.
 */
#include "app/objects/TFormMapFeature.h"
#include "app/mapwindow/TFormMainMap.h"
#include "core/gui/DialogControls.h"
#include "core/geometry/CoordRounding.h"
#include "core/gui/EditFilters.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapXLayer.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/settings/StyleText.h"
#include "core/layers/NoLayer.h"
#include "engine/Layer.h"
#include "engine/MapEngineError.h"
#include "engine/view/EngineDialog.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {


// The two glyphs of the make-editable button: 0 offers editing, 1 offers to stop it.
QIcon EditGlyph(int Index)
{
    QPixmap pixmap(20, 20);
    // A new QPixmap has undefined content, so it has to be filled before drawing.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Index == 0 ? QColor(0, 110, 0) : QColor(170, 0, 0), 2));
    // A pencil, crossed out for the second glyph.
    p.drawLine(QPointF(4, 16), QPointF(15, 5));
    p.drawLine(QPointF(4, 16), QPointF(7, 16));
    if (Index == 1)
        p.drawLine(QPointF(3, 3), QPointF(17, 17));
    return QIcon(pixmap);
}

} // namespace

// Digits past the fourth decimal are dropped, not rounded: 12.34567 becomes 12.3456.
double CoordFromText(const QString& Text)
{
    double value = 0;
    if (!ReadTypedNumber(Text, value))
        throw engine::MapEngineError(QStringLiteral("Значение должно быть вещественным числом."));
    return TruncCoord(value);
}

// Because the edits are filled with this cut text and read back from it, saving an untouched
// object writes the cut coordinates: 5.00009 is shown as 5 and stored as 5.
QString CoordText(double Value)
{
    return FloatToStrGeneral(TruncCoord(Value));
}

TFormMapFeature::TFormMapFeature(QWidget* Parent, const QString& Caption, const QString& StyleButtonName,
                                 int* Height)
    : QDialog(Parent), Height_(Height)
{
    setWindowTitle(Caption);
    auto* layout = new QVBoxLayout(this);
    LabelLayerName = new QLabel(this);
    LabelLayerName->setObjectName(QStringLiteral("LabelLayerName"));
    QFont bold = LabelLayerName->font();
    bold.setBold(true);
    LabelLayerName->setFont(bold);
    layout->addWidget(LabelLayerName);

    GroupBoxStyle = new QGroupBox(this);
    GroupBoxStyle->setObjectName(QStringLiteral("GroupBoxStyle"));
    auto* styleRow = new QHBoxLayout(GroupBoxStyle);
    styleRow->addWidget(new QLabel(QStringLiteral("Стиль:"), GroupBoxStyle));
    BPickStyle = new QPushButton(GroupBoxStyle);
    BPickStyle->setObjectName(StyleButtonName);
    BPickStyle->setFixedSize(40, 40);
    BPickStyle->setIconSize(QSize(30, 30));
    styleRow->addWidget(BPickStyle);
    styleRow->addStretch();
    BSetEdit = new QToolButton(GroupBoxStyle);
    BSetEdit->setObjectName(QStringLiteral("BSetEdit"));
    BSetEdit->setIconSize(QSize(20, 20));
    styleRow->addWidget(BSetEdit);
    layout->addWidget(GroupBoxStyle);

    // Derived constructors append their controls here; the stretch of 1 gives this part the spare
    // height when the dialog grows.
    Body = new QVBoxLayout;
    layout->addLayout(Body, 1);

    auto* buttons = okCancelRow(this, QStringLiteral("Сохранить"), BOk, BCancel);
    layout->addLayout(buttons);

    // The hidden menu item of Ctrl+S.
    auto* save = new QAction(this);
    save->setObjectName(QStringLiteral("ACT_SAVE"));
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // The action sits in no menu or toolbar, so adding it to the dialog is what makes its shortcut
    // work.
    addAction(save);

    connect(save, &QAction::triggered, this, &TFormMapFeature::BOkClick);
    connect(BOk, &QPushButton::clicked, this, &TFormMapFeature::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &TFormMapFeature::BCancelClick);
    connect(BSetEdit, &QToolButton::clicked, this, &TFormMapFeature::BSetEditClick);
    connect(BPickStyle, &QPushButton::clicked, this, &TFormMapFeature::BPickStyleClick);

    FSample = QPixmap(30, 30);
    // Height_ is kept as a pointer and written again in the destructor, so the variable behind it
    // must outlive the dialog.
    if (Height_)
        resize(width(), *Height_);
}

TFormMapFeature::~TFormMapFeature()
{
    if (Height_)
        *Height_ = height();
}

// Call it after the feature is loaded, since FormShow draws FStyle and reads the edit state.
// FormShow also reaches the pure virtual drawSample and showMode, so it cannot move into the
// constructor.
int TFormMapFeature::Execute()
{
    FormShow();
    return engine::RunDialog(*this);
}

void TFormMapFeature::DrawStyleSample()
{
    FSample.fill(palette().color(QPalette::Button));
    QPainter p(&FSample);
    // The one-pixel inset leaves a 28 by 28 area inside the 30 by 30 pixmap.
    drawSample(p, QRectF(1, 1, FSample.width() - 2, FSample.height() - 2));
    // Painting has to end before the pixmap is copied into the icon.
    p.end();
    BPickStyle->setIcon(QIcon(FSample));
}

// Two separate questions are answered here: FCannotEdit says whether the layer may be made
// editable at all, FViewOnly whether it is the window's editable layer right now. Without a map
// window both are true. The tag holds what the next click does: 0 starts editing, 1 stops it.
void TFormMapFeature::UpdateEditState()
{
    FCannotEdit = !FMapWindow || !IsWritableVisibleLayer(FindLayerByName(FMapWindow->FLayers, FLayerName));
    FViewOnly = !FMapWindow || FMapWindow->GetEditableLayerName() != FLayerName;
    const int tag = FViewOnly ? 0 : 1;
    BSetEdit->setProperty("Tag", tag);
    BSetEdit->setIcon(EditGlyph(tag));
    BSetEdit->setToolTip(FViewOnly ? QStringLiteral("Сделать слой редактируемым")
                                   : QStringLiteral("Убрать редактирование слоя"));
}

void TFormMapFeature::FormShow()
{
    DrawStyleSample();
    const bool edit = !FViewOnly;
    BOk->setVisible(edit);
    BCancel->setText(edit ? QStringLiteral("Отменить") : QStringLiteral("Закрыть"));
    showMode(edit);
    BSetEdit->setVisible(!FCannotEdit);
}

void TFormMapFeature::BSetEditClick()
{
    if (!FMapWindow)
        return;
    // The state is read back from the window afterwards instead of being assumed, so the dialog
    // shows what the window really has. Neither following call reloads the feature, so typed
    // values stay in the controls.
    FMapWindow->MakeLayerEditable(BSetEdit->property("Tag").toInt() != 0 ? NoLayerName : FLayerName);
    UpdateEditState();
    FormShow();
}

void TFormMapFeature::BPickStyleClick()
{
    if (FViewOnly)
        return;
    // This runs as a slot, and an exception must not escape into Qt's event loop.
    try {
        if (pickStyle(FStyle))
            DrawStyleSample();
    } catch (const std::exception& e) {
        ShowError(QString(), QString::fromUtf8(e.what()));
    }
}

void TFormMapFeature::BOkClick()
{
    // Hiding the button does not disable Ctrl+S, so view mode is tested here too. validate comes
    // last because an override may move the focus or show a hint.
    if (FViewOnly || !BOk->isEnabled() || !validate())
        return;
    done(mrYes);
}

void TFormMapFeature::BCancelClick()
{
    done(mrCancel);
}

void TFormMapFeature::reject()
{
    done(mrCancel);
}

// All changes go to a working copy, and Feature is assigned once Update has returned; an exception
// from any earlier step skips that assignment.
void TFormMapFeature::ApplyToFeature(engine::Feature& Feature, engine::Map& Map)
{
    try {
        engine::Feature changed = Feature;
        changed.SetStyle(FStyle);
        applyValues(changed, Map);
        changed.Update();
        Feature = changed;
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("MapX \"Изменение объекта\""), QString::fromUtf8(e.what()));
    }
}

void TFormMapFeature::loadLayer(TFormMainMap* MapWindow, const engine::Feature& Feature)
{
    const engine::Layer* layer = Feature.Layer();
    FLayerName = layer ? layer->Name() : QString();
    LabelLayerName->setText(QStringLiteral("Таблица: ") + FLayerName);
    // The window and the layer name must both be set before UpdateEditState, which compares them.
    FMapWindow = MapWindow;
    UpdateEditState();
}

void TFormMapFeature::addPointEdits(QVBoxLayout* Layout)
{
    auto row = [&](const char* Caption, const char* EditName, const char* UnitName, QLineEdit*& Edit,
                   QLabel*& Unit) {
        auto* line = new QHBoxLayout;
        line->addWidget(new QLabel(QString::fromUtf8(Caption), this));
        Edit = new QLineEdit(this);
        Edit->setObjectName(QString::fromLatin1(EditName));
        line->addWidget(Edit, 1);
        Unit = new QLabel(this);
        Unit->setObjectName(QString::fromLatin1(UnitName));
        line->addWidget(Unit);
        Layout->addLayout(line);
        // Edit is a reference parameter of the lambda; the handler outlives the call and so
        // captures the pointer by value.
        QLineEdit* edit = Edit;
        connect(Edit, &QLineEdit::textChanged, this, [this, edit]() { EditXYChange(edit); });
    };
    row("X:", "EditX", "LabelXUnit", EditX, LabelXUnit);
    row("Y:", "EditY", "LabelYUnit", EditY, LabelYUnit);
}

// setText fires textChanged, and so EditXYChange. FLoading is not raised here, so a load that must
// not have its text filtered has to raise it before calling.
void TFormMapFeature::loadPoint(const engine::Point& Point, const QString& CoordUnitText)
{
    EditX->setText(CoordText(Point.X));
    EditY->setText(CoordText(Point.Y));
    LabelXUnit->setText(CoordUnitText);
    LabelYUnit->setText(CoordUnitText);
}

void TFormMapFeature::showPointEdits(bool Edit)
{
    for (QLineEdit* e : {EditX, EditY}) {
        e->setReadOnly(!Edit);
        QPalette palette = e->palette();
        // The colour comes from the dialog's palette, because the edit's own Base was already
        // replaced by an earlier call.
        palette.setColor(QPalette::Base, this->palette().color(Edit ? QPalette::Base : QPalette::Button));
        e->setPalette(palette);
    }
}

engine::Point TFormMapFeature::editedPoint() const
{
    const double x = CoordFromText(EditX->text());
    return engine::Point(x, CoordFromText(EditY->text()));
}

void TFormMapFeature::EditXYChange(QLineEdit* Edit)
{
    if (FLoading || FViewOnly || !Edit)
        return;
    FilterNumericEdit(Edit, 15, 4);
}
