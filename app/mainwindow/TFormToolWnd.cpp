/*
 * Shows the fields of one map object as label-and-editor rows in a floating tool window and writes
 * changed values back through the object's layer. ShowObject remembers the map, layer and object,
 * then builds the rows. Typing or clicking in a row enables the save button, and SaveBtnClick
 * compares, checks and stores the values. RefreshValues reloads the rows from the dataset. The map
 * or layer can go away while the window stays open, so reads and writes look them up again through
 * resolve first. Rows are appended below the existing ones, so Clear has to run before another
 * object is shown in the same window.
 */
#include "app/mainwindow/TFormToolWnd.h"

#include "app/commands/WindowMessages.h"
#include "app/mapwindow/TFormMainMap.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/gui/EditFilters.h"
#include "core/layers/MapXLayer.h"
#include "core/settings/CodeTables.h"
#include "core/settings/StyleText.h"
#include "core/tables/TableFiles.h"
#include "engine/Dataset.h"
#include "engine/Datasets.h"
#include "engine/Field.h"
#include "engine/Layer.h"
#include "engine/Map.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDate>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <cmath>
#include <exception>
#include <limits>

// Width given to the next tool window. closeEvent stores the width of the closing window here, so
// a size chosen by the user carries over until the program ends.
int ToolWindowWidth = 200;

namespace {

constexpr int RowHeight = 21;
// One row plus the gap of 2 below it: 21 + 2 = 23. AddField and AddSaveButton enlarge the window
// by this much, so it has to change together with RowHeight.
constexpr int RowStep = 23;
constexpr int RightMargin = 15;
// Joins an editor to its field: the editor of field 3 is named EField3. SetFieldValue and
// SaveBtnClick find editors by this name, so the number must stay the dataset's field index.
const QString EditorPrefix = QStringLiteral("EField");

QString NotOfType(const QString& Text, const QString& What)
{
    return QStringLiteral("Значение \"%1\" не соответствует типу данных (%2).").arg(Text, What);
}

// A whole number in the range, or none.
bool ParseWhole(const QString& Text, qlonglong Low, qlonglong High)
{
    // Parsing in 64 bits lets a value just outside a 32-bit range, such as 2147483648, be read and
    // then refused by the comparison. Text too large even for 64 bits, or empty, leaves ok false.
    // The caller's text is not altered, though spaces around the number are accepted.
    bool ok = false;
    const qlonglong value = Text.trimmed().toLongLong(&ok);
    return ok && value >= Low && value <= High;
}

} // namespace

TFormToolWnd::TFormToolWnd(QWidget* MainForm, TWindowKind Kind, const QString& Caption)
    : QWidget(MainForm, Qt::Tool | Qt::WindowStaysOnTopHint), FMainForm(MainForm)
{
    // Qt deletes the window after an accepted close, so a pointer to it must not be kept past
    // closeEvent.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("FormToolWnd"));
    SetWindowKind(this, Kind);
    setWindowTitle(Caption);
    setMinimumSize(200, 75);
    // The window's colour is that of an edit's background, as the rows sit on it without frames.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Base));
    setPalette(colours);
    setAutoFillBackground(true);

    PopupMenuLayer = new QMenu(this);
    PopupMenuLayer->setObjectName(QStringLiteral("PopupMenuLayer"));
    POPUP_COPY = PopupMenuLayer->addAction(QStringLiteral("Копировать"));
    POPUP_COPY->setObjectName(QStringLiteral("POPUP_COPY"));
    connect(POPUP_COPY, &QAction::triggered, this, [this] {
        // The caption is looked up at the moment of the click, because Clear removes the label
        // while this menu lives as long as the window.
        auto* caption = findChild<QLabel*>(QStringLiteral("layer_label"));
        if (!caption)
            return;
        const QString text = caption->text();
        // For "Слой: A: B" the first match is at 4, so the copied text starts at 6 and is "A: B".
        const qsizetype colon = text.indexOf(QStringLiteral(": "));
        // The layer name itself may hold ": ": everything after the first one is the name.
        if (colon >= 0)
            QGuiApplication::clipboard()->setText(text.mid(colon + 2));
    });
    resize(ToolWindowWidth, 100);
    // Sets the starting state for rows: first top at 8, nothing modified, height 100. Width is
    // kept, which is why the resize to the stored width comes first.
    Clear();
}

TFormToolWnd::~TFormToolWnd() = default;

// ---- Rows ----

void TFormToolWnd::AddLine(const QString& Text)
{
    // Moves FNextTop on but leaves the window height as it is, unlike AddField. The label takes a
    // place in FControls, whose positions SetLine uses as line indexes.
    auto* label = new QLabel(Text, this);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->adjustSize();
    label->move(8, FNextTop);
    label->show();
    FNextTop += label->height() + 2;
    FControls << label;
}

void TFormToolWnd::AddLayerCaption(const QString& Text)
{
    auto* label = new QLabel(Text, this);
    label->setObjectName(QStringLiteral("layer_label"));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
    label->setPalette(colours);
    label->adjustSize();
    // A fixed height keeps the row grid regular: a caption at top 8 puts the next row at 8 + 21 +
    // 2 = 31.
    label->setFixedHeight(RowHeight);
    label->move(8, FNextTop);
    // Without this policy Qt does not emit customContextMenuRequested, and the copy menu would not
    // open.
    label->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(label, &QWidget::customContextMenuRequested, this,
            [this, label](const QPoint& At) { PopupMenuLayer->popup(label->mapToGlobal(At)); });
    label->show();
    FNextTop += label->height() + 2;
    FControls << label;
}

void TFormToolWnd::AddField(const QString& Name, const QString& Value, int Index)
{
    TFormMainMap* map = nullptr;
    TMapXLayer* layer = nullptr;
    engine::Dataset* dataset = nullptr;
    // The row needs the live dataset to learn the field's type, so ShowObject must have set the
    // map, layer and dataset name before. If they cannot be resolved, or the index is refused, no
    // row is added and the window keeps its size.
    if (!resolve(map, layer, dataset))
        return;
    engine::Field field;
    try {
        field = dataset->Fields().Item(Index);
    } catch (const std::exception&) {
        return;
    }
    const bool readOnly = layerReadOnly();
    resize(width(), height() + RowStep);

    auto* label = new QLabel(Name, this);
    label->setObjectName(QStringLiteral("LField") + QString::number(Index));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->adjustSize();
    label->setFixedHeight(RowHeight);
    label->move(8, FNextTop);
    label->show();

    // Each editor starts 8 pixels after its own label, so editors do not line up in a column. A
    // label 60 wide gives 8 + 60 + 8 = 76, and in a window 200 wide the edit then gets 200 - 15 -
    // 76 = 109.
    const int left = label->x() + label->width() + 8;
    QWidget* editor = nullptr;
    if (field.Type() == engine::FieldType::Logical) {
        auto* box = new QCheckBox(this);
        box->setFixedSize(17, RowHeight);
        box->setChecked(Value == QLatin1String("1"));
        box->setEnabled(!readOnly);
        // The clicked signal comes from the user and not from setChecked, so SetFieldValue can
        // update the box without marking the window as modified.
        connect(box, &QCheckBox::clicked, this, &TFormToolWnd::markModified);
        editor = box;
    } else {
        auto* edit = new QLineEdit(Value, this);
        edit->setFixedHeight(RowHeight);
        // Read by placeRightAnchored, which stretches controls with this property to the right
        // margin. Check boxes lack it and keep their fixed width.
        edit->setProperty("AnchorRight", true);
        if (readOnly) {
            edit->setReadOnly(true);
            QPalette colours = edit->palette();
            colours.setColor(QPalette::Base, colours.color(QPalette::Button));
            edit->setPalette(colours);
        } else {
            // Like clicked for the check box, textEdited is not emitted by setText. With
            // textChanged instead, a refresh from the dataset would count as an edit.
            connect(edit, &QLineEdit::textEdited, this, &TFormToolWnd::markModified);
        }
        editor = edit;
    }
    editor->setObjectName(EditorPrefix + QString::number(Index));
    editor->setToolTip(FieldHint(field));
    editor->move(left, FNextTop);
    editor->show();
    FControls << label << editor;
    FNextTop += label->height() + 2;
    // The resize above ran before this editor was in FControls, so its width has to be worked out
    // now.
    placeRightAnchored();
}

void TFormToolWnd::AddSaveButton()
{
    // Without the button SaveBtn_ stays null, which is why the other methods test it before use.
    if (layerReadOnly())
        return;
    resize(width(), height() + RowStep);
    SaveBtn_ = new QPushButton(QStringLiteral("Сохранить"), this);
    SaveBtn_->setObjectName(QStringLiteral("SaveBtn"));
    SaveBtn_->setFlat(false);
    SaveBtn_->setCursor(Qt::PointingHandCursor);
    SaveBtn_->setFixedSize(65, RowHeight);
    SaveBtn_->move(width() - RightMargin - SaveBtn_->width(), FNextTop);
    // Stays disabled until markModified reports the first edit.
    SaveBtn_->setEnabled(false);
    connect(SaveBtn_, &QPushButton::clicked, this, &TFormToolWnd::SaveBtnClick);
    SaveBtn_->show();
    FModified = false;
}

void TFormToolWnd::SetLine(int Index, const QString& Text)
{
    // A missing line is appended after the existing controls, whatever Index was. An existing one
    // is changed if it is a label; an editor at that position is left alone.
    if (!HasLine(Index)) {
        AddLine(Text);
        return;
    }
    if (auto* label = qobject_cast<QLabel*>(FControls[Index])) {
        label->setText(Text);
        label->adjustSize();
    }
}

void TFormToolWnd::SetFieldValue(const QString& /*Name*/, const QString& Value, int Index)
{
    // The row is found by field index alone, since the field name plays no part. A field without a
    // row, such as one with no source column, matches nothing and the call has no effect.
    const QString name = EditorPrefix + QString::number(Index);
    for (QWidget* control : std::as_const(FControls)) {
        if (control->objectName() != name)
            continue;
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            edit->setText(Value);
        else if (auto* box = qobject_cast<QCheckBox*>(control))
            box->setChecked(Value == QLatin1String("1"));
    }
}

void TFormToolWnd::RefreshValues()
{
    TFormMainMap* map = nullptr;
    TMapXLayer* layer = nullptr;
    engine::Dataset* dataset = nullptr;
    // Overwrites whatever was typed but not saved. If the object cannot be resolved or is not
    // stored, the rows keep their text, yet the modified mark is still cleared below.
    if (resolve(map, layer, dataset) && FFeature.IsStored()) {
        try {
            const engine::Fields fields = dataset->Fields();
            for (int j = 1; j <= fields.Count(); ++j)
                if (!fields.Item(j).SourceColumn().isEmpty())
                    SetFieldValue(fields.Item(j).Name(), ValueText(*dataset, FFeature, j), j);
        } catch (const std::exception&) {
            // An object deleted meanwhile keeps the values last shown.
        }
    }
    FModified = false;
    UpdateSaveButton();
}

void TFormToolWnd::Clear()
{
    // The controls leave the window at once; they are freed once no handler of theirs runs.
    for (QWidget* control : std::as_const(FControls)) {
        control->hide();
        control->setObjectName(QString());
        control->setParent(nullptr);
        control->deleteLater();
    }
    // The list and the button pointer must be emptied before the resize at the end, because
    // resizing leads to placeRightAnchored, which walks both.
    FControls.clear();
    if (SaveBtn_) {
        SaveBtn_->hide();
        SaveBtn_->setObjectName(QString());
        SaveBtn_->setParent(nullptr);
        SaveBtn_->deleteLater();
        SaveBtn_ = nullptr;
    }
    FModified = false;
    FNextTop = 8;
    resize(width(), 100);
}

void TFormToolWnd::Forget()
{
    // Cuts the link to the object but leaves the rows on screen. From here on ShownLayer gives
    // null, so RefreshValues reads nothing, SaveBtnClick writes nothing and the layer counts as
    // read-only.
    FMapWindow = nullptr;
    FLayer = nullptr;
    FLayerRef.reset();
    FFeature = engine::Feature();
    FDatasetName.clear();
}

void TFormToolWnd::UpdateSaveButton()
{
    if (SaveBtn_)
        SaveBtn_->setEnabled(FModified);
}

void TFormToolWnd::markModified()
{
    FModified = true;
    UpdateSaveButton();
}

void TFormToolWnd::placeRightAnchored()
{
    // The lower limit of 20 keeps an edit from getting a zero or negative width when a long label
    // reaches the right margin.
    for (QWidget* control : std::as_const(FControls))
        if (control->property("AnchorRight").toBool())
            control->setFixedWidth(std::max(20, width() - RightMargin - control->x()));
    if (SaveBtn_)
        SaveBtn_->move(width() - RightMargin - SaveBtn_->width(), SaveBtn_->y());
}

void TFormToolWnd::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    placeRightAnchored();
}

void TFormToolWnd::closeEvent(QCloseEvent* Event)
{
    Clear();
    ToolWindowWidth = width();
    // The window still exists during the message and the callback, so receivers may use the
    // pointer now but must let go of it before returning to the event loop.
    SendWindowMessage(FMainForm, WM_TOOLWND_CLOSED, MessageParam(this), 0);
    if (FOnClosed)
        FOnClosed(this);
    Event->accept();
}

// ---- The object ----

TMapXLayer* TFormToolWnd::ShownLayer() const
{
    // The order matters: FLayer may point to a deleted object, so it is looked for in the map's
    // list before it is read. A new layer could reuse the same address, hence the comparison with
    // the engine layer remembered by ShowObject. The null test comes before it, as an expired
    // reference also locks to null and would match an empty layer.
    if (!FMapWindow || !FLayer || !FMapWindow->FLayers.contains(FLayer) || !FLayer->Layer ||
        FLayer->Layer != FLayerRef.lock())
        return nullptr;
    return FLayer;
}

bool TFormToolWnd::resolve(TFormMainMap*& Map, TMapXLayer*& Layer, engine::Dataset*& Dataset) const
{
    // The outputs are set to null first, so a failed call leaves no stale pointers with the
    // caller.
    Map = nullptr;
    Layer = nullptr;
    Dataset = nullptr;
    if (!ShownLayer())
        return false;
    // The dataset is kept by name and found again each time, as its pointer may not outlive a
    // change of the map's datasets. The layer test then rejects a dataset of the same name that
    // belongs to another layer.
    engine::Dataset* found = FMapWindow->Map().Datasets().Find(FDatasetName);
    if (!found || found->Layer() != FLayer->Layer.get())
        return false;
    Map = FMapWindow.data();
    Layer = FLayer;
    Dataset = found;
    return true;
}

bool TFormToolWnd::layerReadOnly() const
{
    // A layer that is gone counts as read-only, so rows are built locked and saving stops.
    TMapXLayer* layer = ShownLayer();
    return !layer || layer->IsReadOnly() || layer->Layer->IsReadOnly();
}

void TFormToolWnd::ShowObject(TFormMainMap* Map, TMapXLayer* Layer, const engine::Feature& Feature)
{
    // Map and Layer must not be null. These fields are set before any row is added, because
    // AddField and AddSaveButton reach the layer through them.
    FMapWindow = Map;
    FLayer = Layer;
    FLayerRef = Layer->Layer;
    FFeature = Feature;
    FDatasetName.clear();
    AddLayerCaption(QStringLiteral("Слой: ") + Layer->Name);
    engine::Datasets& datasets = Map->Map().Datasets();
    engine::Dataset* dataset = nullptr;
    // Engine collections count from 1. The first dataset named like the layer is taken, and the
    // loop stops there.
    for (int i = 1; i <= datasets.Count() && !dataset; ++i)
        if (datasets.Item(i).Name() == Layer->Name)
            dataset = &datasets.Item(i);
    if (!dataset) {
        AddLine(QStringLiteral("Нет набора данных."));
        return;
    }
    // Must be set before the loop below, since AddField resolves the dataset by this name.
    FDatasetName = dataset->Name();
    try {
        const engine::Fields fields = dataset->Fields();
        for (int j = 1; j <= fields.Count(); ++j) {
            const engine::Field& field = fields.Item(j);
            // Fields without a source column get no row; RefreshValues and SaveBtnClick skip them
            // by the same test.
            if (!field.SourceColumn().isEmpty())
                AddField(field.Name(), ValueText(*dataset, Feature, j), j);
        }
    } catch (const std::exception& e) {
        // Rows built before the failure stay, followed by the error text, and no save button is
        // added.
        AddLine(QString::fromUtf8(e.what()));
        return;
    }
    AddSaveButton();
}

QString TFormToolWnd::ValueText(const engine::Dataset& Dataset, const engine::Feature& Feature, int Field)
{
    // SaveBtnClick compares editor text with this same result to detect changes. Any change of
    // formatting here must therefore give the same text for display and comparison, or untouched
    // rows would be written.
    const engine::Field field = Dataset.Fields().Item(Field);
    const QString text = Dataset.Value(Feature, Field);
    switch (field.Type()) {
    case engine::FieldType::Logical:
        // An unset logical value reads as false, as the check box shows it.
        return text == QLatin1String("T") ? QStringLiteral("1") : QStringLiteral("0");
    case engine::FieldType::Numeric: {
        double value = 0;
        // Text that is empty or does not read as a number is shown as stored, not replaced by
        // zero.
        if (!text.isEmpty() && ReadTypedNumber(text, value))
            return FloatToStrFixed(field.Decimals(), value);
        return text;
    }
    default:
        return text;
    }
}

QString TFormToolWnd::FieldHint(const engine::Field& Field)
{
    // The limits shown repeat those tested in CheckFieldText, so the two have to be changed
    // together.
    QString hint = QStringLiteral("Тип: ") + FieldTypeCaption(Field.TypeCode());
    switch (Field.Type()) {
    case engine::FieldType::String:
        hint += QStringLiteral("; Длина: ") + QString::number(Field.Width());
        break;
    case engine::FieldType::Numeric:
        hint += QStringLiteral("; Знаков всего: ") + QString::number(Field.Precision()) +
                QStringLiteral(", после запятой: ") + QString::number(Field.Decimals());
        break;
    case engine::FieldType::Date:
        hint += QStringLiteral("; Формат: дд.мм.гггг");
        break;
    case engine::FieldType::Integer:
        hint += QStringLiteral("; Диапазон: -2147483648 .. 2147483647");
        break;
    case engine::FieldType::SmallInt:
        hint += QStringLiteral("; Диапазон: -32768 .. 32767");
        break;
    case engine::FieldType::Float:
        hint += QStringLiteral("; Диапазон: 5.0x10^-324 .. 1.7x10^308");
        break;
    case engine::FieldType::Logical:
        hint += QStringLiteral("; Диапазон: 1 (да) .. 0 (нет)");
        break;
    }
    return hint;
}

bool TFormToolWnd::CheckFieldText(const engine::Field& Field, QString& Text, QString& Message)
{
    // Text is both input and output: on success it may be rewritten to the form to be stored. The
    // original is kept because the numeric branch can rewrite Text and still refuse it, and the
    // message should quote what was typed.
    const QString given = Text;
    Message.clear();
    switch (Field.Type()) {
    case engine::FieldType::String:
        // Longer text is cut to the field width without a message. A width of zero or less means
        // no limit.
        if (Field.Width() > 0)
            Text = Text.left(Field.Width());
        return true;
    case engine::FieldType::Numeric: {
        double value = 0;
        if (TryTextToFloat(Text, value)) {
            // The width is tested after formatting, since the decimals added take room too. With
            // width 6 and two decimals, 1234 grows to 7 characters and is refused.
            Text = FloatToStrFixed(Field.Decimals(), value);
            if (Field.Width() <= 0 || Text.size() <= Field.Width())
                return true;
        }
        Message = NotOfType(given, NumericFieldMask(Field.Precision(), Field.Decimals()));
        return false;
    }
    case engine::FieldType::Date: {
        const QString t = Text.trimmed();
        // The second format takes days and months without a leading zero, so 1.2.2024 is stored as
        // 01.02.2024. A date that does not exist, such as 31.02.2024, fits neither and is refused.
        for (const char* format : {"dd.MM.yyyy", "d.M.yyyy"}) {
            const QDate date = QDate::fromString(t, QString::fromLatin1(format));
            if (date.isValid()) {
                Text = date.toString(QStringLiteral("dd.MM.yyyy"));
                return true;
            }
        }
        Message = NotOfType(given, QStringLiteral("дд.мм.гггг"));
        return false;
    }
    case engine::FieldType::Integer:
        if (ParseWhole(Text, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()))
            return true;
        Message = NotOfType(given, QStringLiteral("-2147483648 .. 2147483647"));
        return false;
    case engine::FieldType::SmallInt:
        if (ParseWhole(Text, -32768, 32767))
            return true;
        Message = NotOfType(given, QStringLiteral("-32768 .. 32767"));
        return false;
    case engine::FieldType::Float: {
        double value = 0;
        if (TryTextToFloat(Text, value)) {
            Text = FloatToStrGeneral(value);
            return true;
        }
        Message = NotOfType(given, QStringLiteral("5.0x10^-324 .. 1.7x10^308"));
        return false;
    }
    case engine::FieldType::Logical:
        if (Text == QLatin1String("0") || Text == QLatin1String("1"))
            return true;
        Message = NotOfType(given, QStringLiteral("1 (да) .. 0 (нет)"));
        return false;
    }
    // A type not handled above is refused, with Message left empty.
    return false;
}

void TFormToolWnd::SaveBtnClick()
{
    TFormMainMap* map = nullptr;
    TMapXLayer* layer = nullptr;
    engine::Dataset* dataset = nullptr;
    if (!resolve(map, layer, dataset) || layerReadOnly() || !FFeature.IsStored())
        return;

    struct TChange {
        QString Field;
        QString Text;
        bool Null = false;
    };
    // Changes are collected first and written together afterwards, so one bad value keeps the
    // others from being stored as well.
    QList<TChange> changes;
    try {
        const engine::Fields fields = dataset->Fields();
        for (int j = 1; j <= fields.Count(); ++j) {
            const engine::Field& field = fields.Item(j);
            if (field.SourceColumn().isEmpty())
                continue;
            QWidget* editor = nullptr;
            // A field whose row was not built has no editor and is passed over, not written as
            // empty.
            for (QWidget* control : std::as_const(FControls))
                if (control->objectName() == EditorPrefix + QString::number(j))
                    editor = control;
            if (!editor)
                continue;
            QString text;
            if (auto* box = qobject_cast<QCheckBox*>(editor))
                text = box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
            else if (auto* edit = qobject_cast<QLineEdit*>(editor))
                text = edit->text();
            if (text == ValueText(*dataset, FFeature, j))
                continue;
            TChange change{field.Name(), text};
            // Empty text skips CheckFieldText, which would refuse it for a date or a whole number.
            // Clearing an editor instead stores the blank value for the field's type.
            if (!text.isEmpty()) {
                QString message;
                if (!CheckFieldText(field, change.Text, message)) {
                    // Nothing is written until every changed value fits.
                    editor->setFocus();
                    ShowBalloonHint(QStringLiteral("Предупреждение"), message, 2, editor);
                    return;
                }
            } else {
                FieldTypeBlankValue(field.TypeCode(), change.Text);
                // The blank date of the tables is no date at all.
                change.Null = field.Type() == engine::FieldType::Date;
            }
            changes << change;
        }
    } catch (const std::exception& e) {
        // Returning here or from the failed update below leaves FModified set, so the button stays
        // enabled and the user can try again.
        ShowOperationError(QStringLiteral("Сохранение значений полей"), QString::fromUtf8(e.what()));
        return;
    }

    if (!changes.isEmpty()) {
        try {
            TMapUpdateGuard bracket(*map);
            // The stored object is read again: its shape may have been edited since it was shown,
            // and only the values are to change.
            engine::Feature current = layer->Layer->GetFeatureByID(FFeature.FeatureKey());
            engine::RowValues values = dataset->RowValues(current);
            for (const TChange& change : std::as_const(changes))
                values.Item(change.Field).SetValue(change.Null ? QVariant() : QVariant(change.Text));
            layer->Layer->UpdateFeature(current, nullptr, &values);
            // Later comparisons and refreshes then work from the object just read again, not from
            // the one first shown.
            FFeature = current;
            bracket.Finish();
        } catch (const std::exception& e) {
            ShowOperationError(QStringLiteral("Сохранение значений полей"), QString::fromUtf8(e.what()));
            return;
        }
        // The message carries the window and no field, so it is sent once per changed value: three
        // changed fields give three messages.
        for (int i = 0; i < changes.size(); ++i)
            SendWindowMessage(FMainForm, WM_TABLE_VALUE_EDITED, MessageParam(this), 0);
    }
    // Also reached when nothing differed, for example after a value was typed and then put back.
    // The button is disabled again without any write.
    FModified = false;
    UpdateSaveButton();
}
