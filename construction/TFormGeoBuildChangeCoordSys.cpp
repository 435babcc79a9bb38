/*
 * Collects the shift, rotation and destination of a coordinate recalculation and keeps named sets
 * of its parameters. ShowCoordSysChangeDialog fills the form from the request, runs it and writes
 * the request back only on acceptance. The chosen radio button is the single source of the mode:
 * Destination turns it into a code that UpdateControls, ValidateInput and Read go by. The preset
 * list is a working copy, loaded from ConstructionParams by Fill; saving and deleting change its
 * items and raise FPresetsChanged, and done stores the list when the dialog closes, by Cancel too.
 */
#include "construction/TFormGeoBuildChangeCoordSys.h"

#include "construction/ConstructionSettings.h"
#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "core/base/PresetFiles.h"
#include "core/base/Strings.h"
#include "core/gui/DialogControls.h"
#include "core/gui/EditFilters.h"
#include "core/gui/TFormDlgMapProj.h"
#include "core/settings/MapGlobal.h"
#include "core/settings/StyleText.h"
#include "engine/view/EngineDialog.h"
#include "platform/MessageService.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

namespace {

constexpr int RowHeight = 21;
// Stands between the fields of a set in the preset file and in ConstructionParams; in the list
// BlankRun takes its place.
const QString FieldSeparator = QStringLiteral(" ** ");

// A run this long pushes the values out of the 200 pixel wide list, so an item shows only its name
// while its text carries the whole set. The same length must serve for joining, splitting and
// converting.
QString BlankRun()
{
    return QString(256, QLatin1Char(' '));
}

QLabel* AddLabel(QWidget* Parent, const QString& Text, int Left, int Top, int Width)
{
    auto* label = new QLabel(Text, Parent);
    label->setGeometry(Left, Top, Width, RowHeight);
    return label;
}

QLineEdit* AddEdit(QWidget* Parent, const QString& Name, int Left, int Top, int Width)
{
    auto* edit = Named(new QLineEdit(QStringLiteral("0.0000"), Parent), Name);
    edit->setGeometry(Left, Top, Width, RowHeight);
    return edit;
}

// The fields of an item: its name and the values behind the blank runs.
QStringList ItemFields(const QString& Item)
{
    // The result has at least one element, even for an empty text, so first() can be taken without
    // a check.
    return Item.split(BlankRun());
}

// Text that does not read as a number counts as 0, so Read needs no error path.
double Number(const QLineEdit* Edit)
{
    double v = 0;
    return ReadTypedNumber(Edit, v) ? v : 0;
}

} // namespace

TFormGeoBuildChangeCoordSys::TFormGeoBuildChangeCoordSys(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FormGeoBuildChangeCoordSys"));
    setWindowTitle(QStringLiteral("Перерасчет системы координат"));
    setFixedSize(560, 400);

    AddLabel(this, QStringLiteral("Смещение по X:"), 8, 8, 110);
    EditOffsetX = AddEdit(this, QStringLiteral("EditOffsetX"), 120, 8, 110);
    AddLabel(this, QStringLiteral("м"), 234, 8, 20);
    AddLabel(this, QStringLiteral("Смещение по Y:"), 8, 34, 110);
    EditOffsetY = AddEdit(this, QStringLiteral("EditOffsetY"), 120, 34, 110);
    AddLabel(this, QStringLiteral("м"), 234, 34, 20);
    AddLabel(this, QStringLiteral("Повернуть на:"), 8, 60, 110);
    EditAngle = AddEdit(this, QStringLiteral("EditAngle"), 120, 60, 110);
    AddLabel(this, QStringLiteral("°"), 234, 60, 20);
    AddLabel(this, QStringLiteral("Точка поворота:"), 8, 86, 110);
    AddLabel(this, QStringLiteral("X:"), 120, 86, 16);
    EditAnglePtX = AddEdit(this, QStringLiteral("EditAnglePtX"), 136, 86, 94);
    AddLabel(this, QStringLiteral("Y:"), 120, 112, 16);
    EditAnglePtY = AddEdit(this, QStringLiteral("EditAnglePtY"), 136, 112, 94);

    auto* group = new QGroupBox(QStringLiteral("Изменить координату как:"), this);
    group->setGeometry(8, 142, 544, 180);
    RadioButtonExists = Named(new QRadioButton(QStringLiteral("все объекты в одну:"), group),
                              QStringLiteral("RadioButtonExists"));
    RadioButtonExists->setGeometry(8, 22, 200, RowHeight);
    ComboBoxTables = Named(new QComboBox(group), QStringLiteral("ComboBoxTables"));
    ComboBoxTables->setGeometry(210, 22, 320, RowHeight);
    RadioButtonNew = Named(new QRadioButton(QStringLiteral("все объекты в новую:"), group),
                           QStringLiteral("RadioButtonNew"));
    RadioButtonNew->setGeometry(8, 48, 200, RowHeight);
    LabelFileName =
        Named(AddLabel(group, QStringLiteral("Файл:"), 210, 48, 40), QStringLiteral("LabelFileName"));
    EditNewFileName = Named(new QLineEdit(group), QStringLiteral("EditNewFileName"));
    EditNewFileName->setGeometry(250, 48, 250, RowHeight);
    BSaveFile = Named(new QPushButton(QStringLiteral("..."), group), QStringLiteral("BSaveFile"));
    BSaveFile->setGeometry(504, 48, 26, RowHeight);
    RadioButtonSame = Named(new QRadioButton(QStringLiteral("Объекты сохранить в своих таблицах"), group),
                            QStringLiteral("RadioButtonSame"));
    RadioButtonSame->setGeometry(8, 74, 300, RowHeight);
    RadioButtonSame->setChecked(true);
    AddLabel(group, QStringLiteral("Проекция таблицы:"), 8, 102, 130);
    EditProj = Named(new QLineEdit(group), QStringLiteral("EditProj"));
    EditProj->setGeometry(140, 102, 390, RowHeight);
    EditProj->setReadOnly(true);
    auto* note =
        new QLabel(QStringLiteral("Вы должны быть уверены, что проекции таблиц позволят разместить пересчи- "
                                  "танные координаты"),
                   group);
    note->setWordWrap(true);
    note->setGeometry(8, 128, 522, 40);

    AddLabel(this, QStringLiteral("Выбрать сохраненные параметры:"), 270, 8, 280);
    ListBoxUser = Named(new QListWidget(this), QStringLiteral("ListBoxUser"));
    ListBoxUser->setGeometry(270, 30, 200, 106);
    BSave = Named(new QPushButton(QStringLiteral("Сохранить"), this), QStringLiteral("BSave"));
    BSave->setGeometry(476, 30, 76, 25);
    BClear = Named(new QPushButton(QStringLiteral("Удалить"), this), QStringLiteral("BClear"));
    BClear->setGeometry(476, 60, 76, 25);

    okCancelButtons(this, QStringLiteral("Ок"), BOk, BCancel);
    BOk->setGeometry(380, 334, 80, 25);
    BCancel->setGeometry(470, 334, 80, 25);

    SaveDialogTAB = Named(new QFileDialog(this, QStringLiteral("Сохранить файл Mapinfo Table")),
                          QStringLiteral("SaveDialogTAB"));
    SaveDialogTAB->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialogTAB->setNameFilter(QStringLiteral("Mapinfo table (*.tab)"));
    SaveDialogTAB->setDefaultSuffix(QStringLiteral("tab"));

    // Each connection captures its own field. FUpdating keeps the filters off while Fill writes,
    // as textChanged fires for text set by code too.
    for (QLineEdit* e : {EditOffsetX, EditOffsetY, EditAnglePtX, EditAnglePtY})
        connect(e, &QLineEdit::textChanged, this, [this, e] {
            if (!FUpdating)
                FilterNumericEdit(e, 15, 4);
        });
    connect(EditAngle, &QLineEdit::textChanged, this, [this] {
        if (!FUpdating)
            FilterNumericEdit(EditAngle, 15, 15);
    });
    // clicked, unlike toggled, does not fire for setChecked, so SetDestination leaves the other
    // controls as they are; UpdateControls has to run after it, as showEvent does.
    for (QRadioButton* b : {RadioButtonExists, RadioButtonNew, RadioButtonSame})
        connect(b, &QRadioButton::clicked, this, &TFormGeoBuildChangeCoordSys::UpdateControls);
    // Fires inside Fill as well, when the tables are added and their projections are not yet
    // stored; the bounds test in UpdateControls covers that moment.
    connect(ComboBoxTables, &QComboBox::currentIndexChanged, this,
            &TFormGeoBuildChangeCoordSys::UpdateControls);
    connect(BSaveFile, &QPushButton::clicked, this, &TFormGeoBuildChangeCoordSys::BSaveFileClick);
    connect(BSave, &QPushButton::clicked, this, &TFormGeoBuildChangeCoordSys::BSaveClick);
    connect(BClear, &QPushButton::clicked, this, &TFormGeoBuildChangeCoordSys::BClearClick);
    connect(ListBoxUser, &QListWidget::itemClicked, this, &TFormGeoBuildChangeCoordSys::ListBoxUserClick);
    connect(BOk, &QPushButton::clicked, this, &TFormGeoBuildChangeCoordSys::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// 0 puts all objects into one existing table, 1 into a new file, 2 keeps each in its own table.
// Read stores the same code as the request's Mode.
int TFormGeoBuildChangeCoordSys::Destination() const
{
    if (RadioButtonExists->isChecked())
        return 0;
    return RadioButtonNew->isChecked() ? 1 : 2;
}

// Codes other than 0 and 1 select the last choice, so an unexpected mode falls back to the
// objects' own tables. The buttons share a parent, so checking one clears the others.
void TFormGeoBuildChangeCoordSys::SetDestination(int Code)
{
    (Code == 0 ? RadioButtonExists : Code == 1 ? RadioButtonNew : RadioButtonSame)->setChecked(true);
}

void TFormGeoBuildChangeCoordSys::Fill(const TCoordSysChangeRequest& R)
{
    FUpdating = true;
    EditOffsetX->setText(FloatToStrGeneral(R.OffsetX));
    EditOffsetY->setText(FloatToStrGeneral(R.OffsetY));
    EditAngle->setText(FloatToStrGeneral(R.Angle));
    EditAnglePtX->setText(FloatToStrGeneral(R.CenterX));
    EditAnglePtY->setText(FloatToStrGeneral(R.CenterY));
    SetDestination(R.Mode);
    ComboBoxTables->clear();
    ComboBoxTables->addItems(R.Tables);
    // An unknown table name falls back to the first table: with tables A and B, B gives 1, C gives
    // 0, and an empty list gives -1, which ValidateInput refuses in mode 0.
    const int at = int(R.Tables.indexOf(R.TableName));
    ComboBoxTables->setCurrentIndex(at >= 0 ? at : (R.Tables.isEmpty() ? -1 : 0));
    // Matched to the tables by index, so both lists must come in the same order.
    FProjections = R.TableProjections;
    EditNewFileName->setText(R.NewFile);
    FNewProjection = R.NewProjection;
    if (!R.StartFolder.isEmpty())
        SaveDialogTAB->setDirectory(R.StartFolder);
    FUpdating = false;
    ListBoxUser->clear();
    for (const QString& line : ConstructionParams.CoordSysChangePresets)
        ListBoxUser->addItem(ItemOfPreset(line));
}

void TFormGeoBuildChangeCoordSys::Read(TCoordSysChangeRequest& R) const
{
    R.OffsetX = Number(EditOffsetX);
    R.OffsetY = Number(EditOffsetY);
    R.Angle = Number(EditAngle);
    R.CenterX = Number(EditAnglePtX);
    R.CenterY = Number(EditAnglePtY);
    R.Mode = Destination();
    // Only the fields of this branch's destination are written; the others keep what the request
    // held. Mode 2 also takes the table name, though the combo box is disabled then.
    if (R.Mode == 1) {
        R.NewFile = EditNewFileName->text();
        R.NewProjection = FNewProjection;
    } else {
        R.TableName = ComboBoxTables->currentText();
    }
}

void TFormGeoBuildChangeCoordSys::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    UpdateControls();
    // Cleared as the dialog opens, so a run without saving or deleting a set rewrites no file.
    FPresetsChanged = false;
}

void TFormGeoBuildChangeCoordSys::UpdateControls()
{
    if (EditAnglePtX->text().isEmpty())
        EditAnglePtX->setText(QStringLiteral("0"));
    if (EditAnglePtY->text().isEmpty())
        EditAnglePtY->setText(QStringLiteral("0"));
    const int code = Destination();
    ComboBoxTables->setEnabled(code == 0);
    for (QWidget* w : {static_cast<QWidget*>(LabelFileName), static_cast<QWidget*>(EditNewFileName),
                       static_cast<QWidget*>(BSaveFile)})
        w->setEnabled(code == 1);
    QString projection;
    // The index is tested at both ends: -1 stands for no table, and the projection list may be
    // shorter than the table list. Mode 2 leaves the caption empty, since the objects go to tables
    // of their own.
    if (code == 0 && ComboBoxTables->currentIndex() >= 0 &&
        ComboBoxTables->currentIndex() < FProjections.size())
        projection = FProjections.at(ComboBoxTables->currentIndex());
    else if (code == 1 && !EditNewFileName->text().isEmpty())
        ProjectionCaption(FNewProjection, false, projection);
    EditProj->setText(projection);
}

bool TFormGeoBuildChangeCoordSys::ValidateInput()
{
    if (EditOffsetX->text().isEmpty())
        EditOffsetX->setText(QStringLiteral("0"));
    if (EditOffsetY->text().isEmpty())
        EditOffsetY->setText(QStringLiteral("0"));
    const int code = Destination();
    if (code == 0 && ComboBoxTables->currentIndex() < 0) {
        ComboBoxTables->setFocus();
        ShowBalloonHint(QStringLiteral("Предупреждение"), QStringLiteral("Таблица не указана."), 2,
                        ComboBoxTables);
        return false;
    }
    if (code == 1) {
        const QString file = EditNewFileName->text();
        if (file.isEmpty()) {
            EditNewFileName->setFocus();
            ShowBalloonHint(QStringLiteral("Предупреждение"), QStringLiteral("Файл не указан."), 2,
                            EditNewFileName);
            return false;
        }
        // The question comes last and only for a file that exists; any answer but OK keeps the
        // dialog open at the name.
        if (QFileInfo::exists(file) && AskConfirmation(QStringLiteral("Файл: \"") + file +
                                                           QStringLiteral("\" существует. Перезаписать его?"),
                                                       mbOKCancel) != mrOk) {
            EditNewFileName->setFocus();
            return false;
        }
    }
    return true;
}

void TFormGeoBuildChangeCoordSys::BOkClick()
{
    if (ValidateInput())
        done(QDialog::Accepted);
}

void TFormGeoBuildChangeCoordSys::BSaveFileClick()
{
    // A copy goes to the picker, so cancelling it leaves the earlier projection. Once accepted,
    // the projection stays even if the file choice that follows is cancelled.
    mxProjection projection = FNewProjection;
    if (!PickProjection(projection, false))
        return;
    FNewProjection = projection;
    if (!EditNewFileName->text().isEmpty())
        SaveDialogTAB->selectFile(EditNewFileName->text());
    if (SaveDialogTAB->exec() != QDialog::Accepted || SaveDialogTAB->selectedFiles().isEmpty())
        return;
    EditNewFileName->setText(SaveDialogTAB->selectedFiles().first());
    UpdateControls();
}

void TFormGeoBuildChangeCoordSys::BSaveClick()
{
    QString name;
    if (QListWidgetItem* item = ListBoxUser->currentItem())
        name = ItemFields(item->text()).first();
    int found = -1;
    // Asks until a name is free or its overwriting is confirmed. The typed name becomes the next
    // default, so No leads back to the question with it still in the field; cancelling either
    // question leaves the list untouched.
    for (;;) {
        platform::TextQuestionRequest request;
        request.Caption = QStringLiteral("Сохранение перерасчета");
        request.Prompt = QStringLiteral("Введите название");
        request.Value = name;
        const std::optional<QString> answer = platform::CurrentMessageService().AskText(request);
        if (!answer)
            return;
        name = *answer;
        // A set's name ends where its values begin, and the file keeps one set a line.
        name.remove(QLatin1Char('\r'));
        name.remove(QLatin1Char('\n'));
        name.replace(FieldSeparator, QStringLiteral(" "));
        name = name.trimmed();
        if (name.isEmpty())
            continue;
        // Reset each round, or a match from a name the user has since changed would be
        // overwritten.
        found = -1;
        // Names differing only in case count as the same set: "north" finds "North".
        for (int i = 0; i < ListBoxUser->count(); ++i)
            if (ItemFields(ListBoxUser->item(i)->text()).first().compare(name, Qt::CaseInsensitive) == 0) {
                found = i;
                break;
            }
        if (found < 0)
            break;
        const int answerCode = AskConfirmation(QStringLiteral("Запись \"") + name +
                                                   QStringLiteral("\" существует. Перезаписать ее?"),
                                               mbYesNoCancel);
        if (answerCode == mrYes)
            break;
        if (answerCode != mrNo)
            return;
    }
    // The order here is the format: ListBoxUserClick puts the values back by position. The texts
    // are stored as typed, without conversion.
    QStringList fields{name};
    for (const QLineEdit* e : {EditOffsetX, EditOffsetY, EditAngle, EditAnglePtX, EditAnglePtY})
        fields << e->text();
    // The name North with 10, 20, 0, 0, 0 gives six fields joined by five runs.
    const QString text = fields.join(BlankRun());
    if (found >= 0)
        ListBoxUser->item(found)->setText(text);
    else
        ListBoxUser->addItem(text);
    FPresetsChanged = true;
}

void TFormGeoBuildChangeCoordSys::BClearClick()
{
    QListWidgetItem* item = ListBoxUser->currentItem();
    if (!item)
        return;
    if (AskConfirmation(QStringLiteral("Удалить запись \"") + ItemFields(item->text()).first() +
                            QStringLiteral("\"?"),
                        mbOKCancel) != mrOk)
        return;
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete ListBoxUser->takeItem(ListBoxUser->row(item));
    FPresetsChanged = true;
}

void TFormGeoBuildChangeCoordSys::ListBoxUserClick()
{
    QListWidgetItem* item = ListBoxUser->currentItem();
    if (!item)
        return;
    const QStringList fields = ItemFields(item->text());
    QLineEdit* edits[] = {EditOffsetX, EditOffsetY, EditAngle, EditAnglePtX, EditAnglePtY};
    // A short set is filled up with zeros: a name and two values give three fields, so both
    // offsets are set and the angle and pivot become 0. Fields past the sixth are ignored.
    for (int i = 0; i < 5; ++i)
        edits[i]->setText(i + 1 < fields.size() ? fields[i + 1] : QStringLiteral("0"));
}

void TFormGeoBuildChangeCoordSys::SavePresets()
{
    if (!FPresetsChanged)
        return;
    QStringList lines;
    for (int i = 0; i < ListBoxUser->count(); ++i)
        lines << PresetOfItem(ListBoxUser->item(i)->text());
    // The copy in memory is replaced along with the file, so the next dialog filled from
    // ConstructionParams shows the same sets.
    ConstructionParams.CoordSysChangePresets = lines;
    FPresetsChanged = false;
    WritePresetFile(CoordSysChangePresetFile(), lines);
}

// "North ** 10 ** 20" becomes North, 256 blanks, 10, 256 blanks, 20; PresetOfItem turns it back.
QString TFormGeoBuildChangeCoordSys::ItemOfPreset(const QString& Line)
{
    return QString(Line).replace(FieldSeparator, BlankRun());
}

QString TFormGeoBuildChangeCoordSys::PresetOfItem(const QString& Item)
{
    return QString(Item).replace(BlankRun(), FieldSeparator);
}

// Accepting, rejecting and the close box all end here, so saved and deleted sets last even when
// the recalculation is cancelled.
void TFormGeoBuildChangeCoordSys::done(int Result)
{
    SavePresets();
    QDialog::done(Result);
}

bool ShowCoordSysChangeDialog(QWidget* Parent, TCoordSysChangeRequest& Request)
{
    TFormGeoBuildChangeCoordSys d(Parent);
    d.Fill(Request);
    if (engine::RunDialog(d) != QDialog::Accepted)
        return false;
    d.Read(Request);
    return true;
}
