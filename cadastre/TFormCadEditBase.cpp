/*
 * The common part of the dialogs that edit one catalogue object: its number, area and perimeter
 * boxes, the button row, and the exchange of values with the table row. ReadFields and WriteFields
 * list the fields as pairs of functions over the boxes; ReadFeature fills the boxes from the row,
 * and WriteFeature puts their text back and updates the object. ReadFeature also keeps a copy of
 * the object and the map's address, which the refresh button needs. Errors in reading and writing
 * are shown here and returned as false.
 */
#include "cadastre/TFormCadEditBase.h"

#include "cadastre/CadastreSettings.h"
#include "cadastre/CatalogueMeasures.h"
#include "cadastre/CatalogueQueries.h"
#include "cadastre/TFormDlgEditCode.h"
#include "core/base/Strings.h"
#include "core/geometry/CoordRounding.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/gui/DialogControls.h"
#include "core/layers/MapXLayer.h"
#include "core/layers/WorkLayers.h"
#include "core/settings/MapGlobal.h"
#include "core/tables/TableFiles.h"
#include "engine/Dataset.h"
#include "engine/Feature.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/RowValues.h"
#include "engine/view/EngineDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Stands in the number, area and perimeter boxes until WriteFeature puts the real values there.
const QString NewObjectText = QStringLiteral("<новое>");

namespace {

const QString ReadCaption = QStringLiteral("MapX \"Чтение свойств объекта\"");
const QString WriteCaption = QStringLiteral("MapX \"Изменение объекта\"");
const QString AreaNote =
    QStringLiteral("Заполняются автоматически при внесении в базу. При изменении геометрии "
                   "обновить поля вручную. Используются в ХМЛ и отчетах.");

} // namespace

QString EditorErrorText(const std::exception& e)
{
    // Engine errors carry their own text; for other exceptions what() is taken as UTF-8.
    if (const auto* engineError = dynamic_cast<const engine::MapEngineError*>(&e))
        return engineError->text();
    return QString::fromUtf8(e.what());
}

void SetBoxReadOnly(QLineEdit* Box, bool ReadOnly)
{
    Box->setReadOnly(ReadOnly);
    QPalette palette = Box->palette();
    // The normal colour is taken from the application's palette, because the box's own Base colour
    // may already have been replaced by an earlier call.
    palette.setColor(QPalette::Base, ReadOnly ? Box->palette().color(QPalette::Button)
                                              : QApplication::palette(Box).color(QPalette::Base));
    Box->setPalette(palette);
}

// Creates the shared boxes and buttons but puts only the button row into the layout. The boxes get
// their places when AddObjIdRow and AddAreaRows are called, so the order of those calls is the
// order of the rows.
TFormCadEditBase::TFormCadEditBase(const QString& Caption, QWidget* Owner)
    : QDialog(Owner ? Owner : QApplication::activeWindow())
{
    setWindowTitle(Caption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    Box_ = new QVBoxLayout(this);
    Box_->setSizeConstraint(QLayout::SetFixedSize);
    Grid = new QGridLayout();
    Grid->setHorizontalSpacing(6);
    Grid->setVerticalSpacing(4);
    Box_->addLayout(Grid);

    EditObjID = NewEdit(QStringLiteral("EditObjID"), 0);
    SetBoxReadOnly(EditObjID, true);
    EditSq = NewEdit(QStringLiteral("EditSq"), 20);
    EditPerim = NewEdit(QStringLiteral("EditPerim"), 20);
    BRefreshSq = NewButton(QStringLiteral("BRefreshSq"), QStringLiteral("↻"),
                           QStringLiteral("Обновить с геометрии объекта"));
    connect(BRefreshSq, &QPushButton::clicked, this, &TFormCadEditBase::BRefreshSqClick);

    ButtonRow_ = new QWidget(this);
    auto* row = new QHBoxLayout(ButtonRow_);
    row->setContentsMargins(0, 6, 0, 0);
    row->addStretch(1);
    okCancelButtons(ButtonRow_, QStringLiteral("Сохранить"), BOk, BCancel, {.CancelAutoDefault = false});
    row->addWidget(BOk);
    row->addWidget(BCancel);
    Box_->addWidget(ButtonRow_);
    connect(BOk, &QPushButton::clicked, this, &TFormCadEditBase::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &TFormCadEditBase::BCancelClick);
}

// Defined here, where engine::Feature is a complete type, as deleting the copy held in FFeature_
// requires.
TFormCadEditBase::~TFormCadEditBase() = default;

QLineEdit* TFormCadEditBase::NewEdit(const QString& Name, int MaxLength)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(Name);
    // A MaxLength of 0 leaves Qt's own limit in force, as for the object's number.
    if (MaxLength > 0)
        edit->setMaxLength(MaxLength);
    edit->setMinimumWidth(220);
    return edit;
}

// Ties a field name to a box. Both functions hold the bare pointer, so the field must not be used
// after the box is gone.
TEditorField TFormCadEditBase::BoxField(const QString& Name, QLineEdit* Box)
{
    return {Name, [Box] { return Box->text(); },
            [Box](const QString& Text) {
                // The limit is for typing: a longer stored value is shown whole, so that writing the
                // row back never cuts it.
                if (Text.size() > Box->maxLength())
                    Box->setMaxLength(int(Text.size()));
                Box->setText(Text);
            }};
}

QPushButton* TFormCadEditBase::NewButton(const QString& Name, const QString& Text, const QString& Hint)
{
    auto* button = new QPushButton(Text, this);
    button->setObjectName(Name);
    // Otherwise Qt could let Enter press this button instead of the one that saves.
    button->setAutoDefault(false);
    if (!Hint.isEmpty())
        button->setToolTip(Hint);
    // Captions of up to three characters, such as "↻", get a narrow button of one width.
    if (Text.size() <= 3)
        button->setFixedWidth(28);
    return button;
}

// Appends a row below those already in the grid: label, box, then the After widgets side by side
// in the third column. The row number is read once, so all three land on the same row.
void TFormCadEditBase::AddRow(const QString& Label, QWidget* Box, const QList<QWidget*>& After)
{
    const int r = Grid->rowCount();
    auto* label = new QLabel(Label, this);
    label->setBuddy(Box);
    Grid->addWidget(label, r, 0, Qt::AlignRight);
    Grid->addWidget(Box, r, 1);
    if (!After.isEmpty()) {
        auto* holder = new QHBoxLayout();
        holder->setSpacing(4);
        for (QWidget* w : After)
            holder->addWidget(w);
        holder->addStretch(1);
        Grid->addLayout(holder, r, 2);
    }
}

void TFormCadEditBase::AddNote(const QString& Text)
{
    auto* note = new QLabel(Text, this);
    note->setWordWrap(true);
    QFont small = note->font();
    small.setItalic(true);
    note->setFont(small);
    // Starts under the boxes and spans the second and third columns, leaving the label column
    // free.
    Grid->addWidget(note, Grid->rowCount(), 1, 1, 2);
}

void TFormCadEditBase::AddObjIdRow(const QString& Label)
{
    AddRow(Label, EditObjID);
}

void TFormCadEditBase::AddAreaRows()
{
    AddRow(QStringLiteral("Площадь:"), EditSq, {new QLabel(QStringLiteral("кв.м."), this), BRefreshSq});
    AddRow(QStringLiteral("Периметр:"), EditPerim, {new QLabel(QStringLiteral("м."), this)});
    AddNote(AreaNote);
}

// Prepares the form for an object that is not in the table yet. Area and perimeter are locked and
// the refresh button is hidden, because WriteFeature works these values out when it is given the
// new number.
void TFormCadEditBase::PrepareNewBoxes()
{
    for (QLineEdit* box : {EditObjID, EditSq, EditPerim})
        box->setText(NewObjectText);
    SetBoxReadOnly(EditSq, true);
    SetBoxReadOnly(EditPerim, true);
    BRefreshSq->hide();
}

// Fills the boxes field by field. If a field fails, the error is shown and the boxes set before it
// keep their new text, so on false the caller should not treat the form as filled.
bool TFormCadEditBase::ReadFeature(const engine::Feature& Feature, const engine::Dataset& Dataset,
                                   engine::Map& Map)
{
    try {
        const engine::RowValues values = Dataset.RowValues(Feature);
        for (const TEditorField& field : ReadFields()) {
            // A field with a Missing handler is optional: when the table lacks it, the handler
            // runs and the field is skipped. Fields without a handler go straight to the row.
            if (field.Missing && !DatasetHasField(Dataset, field.Name)) {
                field.Missing();
                continue;
            }
            field.SetText(values.Item(field.Name).Value());
        }
        // Kept only once every field has been read. The feature is copied, but the map is held by
        // address and must outlive the dialog's use of it.
        FFeature_ = std::make_unique<engine::Feature>(Feature);
        FMap = &Map;
        return true;
    } catch (const std::exception& e) {
        ShowError(ReadCaption, EditorErrorText(e));
        return false;
    }
}

// Writes the boxes into the object's row. A NewId of -1 means an existing object, whose boxes are
// written as they stand; any other value is the number of a new one.
bool TFormCadEditBase::WriteFeature(engine::Feature& Feature, const engine::Dataset& Dataset,
                                    engine::Map& Map, int NewId)
{
    try {
        engine::RowValues values = Dataset.RowValues(Feature);
        // Comes before the loop, because the fields take their text from these boxes; otherwise
        // "<новое>" would be written for the number, area and perimeter.
        if (NewId != -1) {
            // A new object takes its number, area and perimeter whatever the boxes showed.
            EditObjID->setText(QString::number(NewId));
            EditSq->setText(CatalogueAreaText(Feature, Map));
            EditPerim->setText(CataloguePerimeterText(Feature, Map));
        }
        for (const TEditorField& field : WriteFields()) {
            if (field.Missing && !DatasetHasField(Dataset, field.Name)) {
                field.Missing();
                continue;
            }
            // A reference into values, so the SetValue below changes the row that is passed to
            // Update.
            engine::RowValue& value = values.Item(field.Name);
            QString text = field.Text();
            // An empty box is replaced by the blank that suits the column's type, since an empty
            // text does not fit every type.
            if (text.isEmpty())
                FieldTypeBlankValue(value.Field().TypeCode(), text);
            value.SetValue(text);
        }
        // Saved before BeforeUpdate, which gets the feature itself and may change its style.
        const engine::Style style = Feature.Style();
        try {
            BeforeUpdate(Feature);
            Feature.Update(values);
        } catch (...) {
            // The caller's object keeps the style the table still holds.
            Feature.SetStyle(style);
            // Passed on to the outer handler, which shows the message and returns false; the inner
            // one only puts the style back.
            throw;
        }
        return true;
    } catch (const std::exception& e) {
        ShowError(WriteCaption, EditorErrorText(e));
        return false;
    }
}

// Reverses the point order of each part for which Keep returns false; parts are numbered from 1.
// An error stops the work, is shown under TraversalCaption and gives false.
bool TFormCadEditBase::ReverseParts(engine::Feature& Feature, engine::Map& Map,
                                    const std::function<bool(int Part)>& Keep)
{
    // Remembers the map's numeric coordinate system, which is handed back before the update below.
    NumericCoordSysScope numeric(Map);
    try {
        for (int p = 1; p <= Feature.Parts().Count(); ++p) {
            if (Keep(p))
                continue;
            const engine::Points& source = Feature.Parts().Item(p);
            engine::Points reversed;
            // Runs from the last point to the first into a separate list, so points 1, 2, 3 become
            // 3, 2, 1 while the source is still being read. Each coordinate goes through
            // TruncCoord on the way.
            for (int i = source.Count(); i >= 1; --i)
                reversed.AddXY(TruncCoord(source.X(i)), TruncCoord(source.Y(i)));
            SetPartPoints(Feature, Map, reversed, p);
            // The write takes the coordinates in the window's own numeric system.
            Map.SetNumericCoordSys(numeric.Saved());
            Feature.Update();
        }
        return true;
    } catch (const std::exception& e) {
        ShowError(TraversalCaption(), EditorErrorText(e));
        return false;
    }
}

// Leaves parts that run clockwise alone and reverses the others.
bool TFormCadEditBase::FixTraversalDirection(engine::Feature& Feature, engine::Map& Map)
{
    // With the setting off the geometry is not examined, and true tells the caller to go on.
    if (!CadastreSettings.CadastreCorrectUgodieGeometry)
        return true;
    // A part of undetermined direction is reversed too.
    return ReverseParts(Feature, Map,
                        [&](int Part) { return PartOrientation(Feature, Part) == tsClockwiseByAngles; });
}

// Measures the copy kept by ReadFeature, so it does nothing until an object has been read.
void TFormCadEditBase::BRefreshSqClick()
{
    if (!FFeature_ || !FMap)
        return;
    try {
        // Both texts are worked out before either box is changed, so an error cannot leave a new
        // area beside an old perimeter.
        const QString area = CatalogueAreaText(*FFeature_, *FMap);
        const QString perimeter = CataloguePerimeterText(*FFeature_, *FMap);
        EditSq->setText(area);
        EditPerim->setText(perimeter);
    } catch (const std::exception&) {
        // The boxes stay as they were.
    }
}

// Values are remembered only on saving; the cancel path does not come through here.
void TFormCadEditBase::BOkClick()
{
    RememberValues();
    done(mrYes);
}

void TFormCadEditBase::BCancelClick()
{
    done(mrCancel);
}

// Esc and the window's close button arrive here and end as the cancel button does.
void TFormCadEditBase::reject()
{
    BCancelClick();
}

int TFormCadEditBase::ShowModal()
{
    // Any result other than mrYes is reported as mrCancel.
    return engine::RunDialog(*this) == mrYes ? mrYes : mrCancel;
}

void TFormCadEditBase::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // FormShow runs at the first showing only, so FViewOnly has to be set before that.
    if (!Shown_) {
        Shown_ = true;
        FormShow();
    }
}

// Turns the form into a viewer when FViewOnly is set; otherwise it changes nothing.
void TFormCadEditBase::FormShow()
{
    if (!FViewOnly)
        return;
    // The search goes through all descendants, so boxes added by derived forms are locked too.
    for (QLineEdit* box : findChildren<QLineEdit*>()) {
        // The edit line of a combo box goes with its combo box.
        if (qobject_cast<QComboBox*>(box->parentWidget()))
            continue;
        SetBoxReadOnly(box, true);
    }
    for (QComboBox* combo : findChildren<QComboBox*>())
        combo->setEnabled(false);
    BOk->hide();
    BCancel->setText(QStringLiteral("Закрыть"));
    // With the save button hidden, Enter closes the viewer.
    BCancel->setDefault(true);
}

// Gives one handler two triggers: a click on Browse and the Insert key in Box. The stored entry
// serves eventFilter, which sees the key only because the filter is installed here.
void TFormCadEditBase::BindCodeBox(QLineEdit* Box, QPushButton* Browse, std::function<void()> Handler)
{
    CodeBoxes_.append({Box, Handler});
    Box->installEventFilter(this);
    connect(Browse, &QPushButton::clicked, this, Handler);
}

// The box's present code is passed in, and the text changes only when the list returns a choice.
void TFormCadEditBase::PickCode(QLineEdit* Box, const QString& FileName, const QString& Caption, bool Flat)
{
    QString code = Box->text();
    if (PickCodeFromList(FileName, Caption, Flat, code, this))
        Box->setText(code);
}

// Handles Insert in the boxes registered by BindCodeBox. Returning true ends the event there, so
// the line edit does not receive the key; everything else goes on to QDialog.
bool TFormCadEditBase::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Insert)
        for (const CodeBox& c : std::as_const(CodeBoxes_))
            if (c.Box == Watched) {
                c.Handler();
                return true;
            }
    return QDialog::eventFilter(Watched, Event);
}

// Shows a balloon about the quarter or plot an object belongs to. Each obstacle has its own
// message and ends the call: no link, no layer, a failed query, nothing found, several found. Only
// a single match reaches the information text.
void TFormCadEditBase::ShowParentInfo(const QString& Id, TMapXLayer* Layer, TParentKind Kind)
{
    const bool quarter = Kind == TParentKind::Kvartal;
    const QString warning = QStringLiteral("Предупреждение");
    // Both an empty id and "0" mean that the object is not linked to a parent.
    if (Id.isEmpty() || Id == QStringLiteral("0")) {
        ShowBalloonHint(warning,
                        quarter ? QStringLiteral("Нет привязки к кварталу.")
                                : QStringLiteral("Нет привязки к участку."),
                        2, nullptr);
        return;
    }
    if (!Layer || !Layer->Layer) {
        ShowBalloonHint(warning,
                        quarter ? QStringLiteral("Не загружен слой кварталов.")
                                : QStringLiteral("Не загружен слой участка."),
                        2, nullptr);
        return;
    }
    engine::Features found;
    try {
        TIdCondition condition;
        BuildOrCondition({Id}, QStringLiteral("obj_id"), condition);
        // A text that is not a whole number binds nothing and so finds nothing.
        found = condition.IsEmpty() ? Layer->Layer->NoFeatures() : SearchIdCondition(*Layer, condition);
    } catch (const std::exception& e) {
        ShowBalloonHint(QStringLiteral("Ошибка"),
                        QStringLiteral("MapX \"SQL запрос объекта\"\r") + EditorErrorText(e), 2, nullptr);
        return;
    }
    if (found.Count() == 0) {
        ShowBalloonHint(
            warning,
            (quarter ? QStringLiteral("Квартала с кодом \"") : QStringLiteral("Участка с кодом \"")) + Id +
                QStringLiteral("\" не найдено."),
            2, nullptr);
        return;
    }
    // A number held by several objects does not tell which one is the parent, so none is
    // described.
    if (found.Count() > 1) {
        ShowBalloonHint(
            warning,
            (quarter ? QStringLiteral("Кварталов с кодом \"") : QStringLiteral("Участков с кодом \"")) + Id +
                QStringLiteral("\" найдено несколько!"),
            2, nullptr);
        return;
    }
    // Features are counted from 1, and at this point there is exactly one.
    const engine::Feature object = found.Item(1);
    auto value = [&](const char* Field) {
        QString v;
        GetFeatureKeyValue(*Layer->Layer, object, QString::fromLatin1(Field), v);
        return v;
    };
    // A quarter shows its "info" field alone; a plot shows the customer, address, row code and
    // purpose. The "\r" characters break the lines of the balloon.
    QString text;
    if (quarter)
        text = QStringLiteral("Квартал::\r\rИнфо: ") + value("info");
    else
        text = QStringLiteral("Участок::\r\rЗаказчик: ") + value("fio") +
               QStringLiteral("\rАдрес участка: ") + value("address") + QStringLiteral("\rШифр рядка: ") +
               value("code_shifr") + QStringLiteral("\rЦел.исп.: ") + value("code_ci");
    ShowBalloonHint(QStringLiteral("Информация"), text, 0, nullptr);
}
