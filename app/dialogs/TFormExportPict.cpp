/*
 * Collects a picture file name and a size in centimetres, and closes with mrYes once the size
 * passes the checks and any overwrite is confirmed. Browse puts a name with the chosen filter's
 * extension into the read-only name edit. Typing in one size edit runs SizeChanged, which rewrites
 * the other from the paper size. FUpdating mutes that link while code itself writes the edits, so
 * a caller fills the sizes between BeginFill and EndFill. OK goes through ValidateValues, while
 * every way of cancelling ends in mrCancel.
 */
#include "app/dialogs/TFormExportPict.h"

#include "core/gui/DialogControls.h"
#include "core/gui/EditFilters.h"
#include "core/base/Files.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "engine/view/EngineDialog.h"

#include <QBoxLayout>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <iterator>

namespace {

constexpr int kIntDigits = 15;
// This is both the typing limit and the number of decimals SizeChanged writes, so a computed size
// never has more decimals than a typed one may have.
constexpr int kFracDigits = 2;
// The two refusal texts in ValidateValues spell out 100, so they have to change together with this
// value.
constexpr double kMaxSizeCm = 100;

// Ext carries its dot and is in lower case, because FilterIndexOf compares it with a lower-case
// extension and Browse appends it as it stands.
struct TPictureFilter {
    const char* Name;
    const char* Ext;
};

// The save dialog's filters, in the order of their 1-based index.
constexpr TPictureFilter kFilters[] = {
    {"Windows metafile", ".wmf"},
    {"Bitmap", ".bmp"},
    {"Jpeg", ".jpg"},
    {"Tiff", ".tif"},
    {"Gif", ".gif"},
    {"Png", ".png"},
    {"Adobe Photoshop", ".psd"},
};
// The index is 1-based, so list access subtracts 1: 3 - 1 = 2 is the Jpeg entry.
constexpr int kDefaultFilter = 3;

} // namespace

// The list is built once, on the first call. Browse finds the chosen filter by its exact text, for
// example "Jpeg (*.jpg)", so the dialog must be given these same strings.
const QStringList& TFormExportPict::FilterNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const TPictureFilter& f : kFilters)
            list << QStringLiteral("%1 (*%2)").arg(QString::fromLatin1(f.Name), QString::fromLatin1(f.Ext));
        return list;
    }();
    return names;
}

// ".tif" matches at i = 3 and gives 4. An extension outside the table, such as ".jpeg", falls
// through to the default 3.
int TFormExportPict::FilterIndexOf(const QString& FileName)
{
    const QString ext = FileExtLower(FileName);
    for (int i = 0; i < int(std::size(kFilters)); ++i)
        if (ext == QLatin1String(kFilters[i].Ext))
            return i + 1;
    return kDefaultFilter;
}

TFormExportPict::TFormExportPict(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormExportPict"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("Настройка экспорта окна"));

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    EditFileName = new QLineEdit(GroupBox1);
    EditFileName->setObjectName(QStringLiteral("EditFileName"));
    EditFileName->setReadOnly(true);
    EditFileName->setMinimumWidth(320);
    BBrowse = new QPushButton(QStringLiteral("..."), GroupBox1);
    BBrowse->setObjectName(QStringLiteral("BBrowse"));
    // An auto-default button could be pressed by Enter in another control, which would open the
    // save dialog instead of confirming.
    BBrowse->setAutoDefault(false);
    BBrowse->setMaximumWidth(32);
    EditWidth = new QLineEdit(GroupBox1);
    EditWidth->setObjectName(QStringLiteral("EditWidth"));
    EditHeight = new QLineEdit(GroupBox1);
    EditHeight->setObjectName(QStringLiteral("EditHeight"));

    auto* box = new QVBoxLayout(GroupBox1);
    box->addWidget(new QLabel(QStringLiteral("Файл:"), GroupBox1));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(EditFileName, 1);
    fileRow->addWidget(BBrowse);
    box->addLayout(fileRow);
    box->addWidget(new QLabel(QStringLiteral("Размер:"), GroupBox1));
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(EditWidth);
    sizeRow->addWidget(new QLabel(QStringLiteral("-"), GroupBox1));
    sizeRow->addWidget(EditHeight);
    sizeRow->addWidget(new QLabel(QStringLiteral("см"), GroupBox1));
    sizeRow->addStretch(1);
    box->addLayout(sizeRow);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(GroupBox1);
    auto* buttons = okCancelRow(this, QStringLiteral("Сохранить"), BOk, BCancel);
    layout->addLayout(buttons);

    SaveDialog1 = new QFileDialog(this, QStringLiteral("Сохранить файл"));
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    // Qt wants this option set before the mode, the filters and the other properties.
    SaveDialog1->setOption(QFileDialog::DontUseNativeDialog);
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    // A save dialog wants an existing folder; the overwrite question is asked by OK, through the
    // message service, as every question of the program.
    SaveDialog1->setFileMode(QFileDialog::AnyFile);
    SaveDialog1->setOption(QFileDialog::DontConfirmOverwrite);
    SaveDialog1->setNameFilters(FilterNames());
    SaveDialog1->selectNameFilter(FilterNames().at(kDefaultFilter - 1));

    // The dialog sees the edit's key presses first, so Space can open Browse although the edit is
    // read-only.
    EditFileName->installEventFilter(this);
    connect(BBrowse, &QPushButton::clicked, this, &TFormExportPict::Browse);
    for (QLineEdit* edit : {EditWidth, EditHeight})
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { SizeChanged(edit); });
    connect(BOk, &QPushButton::clicked, this, &TFormExportPict::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &TFormExportPict::BCancelClick);
}

bool TFormExportPict::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == EditFileName && Event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Space) {
        Browse();
        // Returning true consumes the key, so the edit does not handle it as well.
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

void TFormExportPict::Browse()
{
    const QString start = EditFileName->text();
    const QFileInfo info(start);
    // With an empty name or a folder that is gone, the save dialog stays in the folder it already
    // had.
    if (!start.isEmpty() && info.dir().exists())
        SaveDialog1->setDirectory(info.absolutePath());
    SaveDialog1->selectNameFilter(FilterNames().at(FilterIndexOf(start) - 1));
    SaveDialog1->selectFile(info.fileName());
    if (engine::RunDialog(*SaveDialog1) != QDialog::Accepted || SaveDialog1->selectedFiles().isEmpty())
        return;
    // indexOf gives -1 for an unknown filter text; max turns that into 0, the first table entry,
    // so the array index stays valid.
    const int filter = std::max<int>(0, FilterNames().indexOf(SaveDialog1->selectedNameFilter()));
    // With the Png filter, a chosen "plan.bmp" becomes "plan.png". ValidateValues later tests this
    // final name for an existing file.
    EditFileName->setText(RemoveFileExt(SaveDialog1->selectedFiles().first()) +
                          QLatin1String(kFilters[filter].Ext));
}

void TFormExportPict::SizeChanged(QLineEdit* Edit)
{
    // Writing the other edit emits its textChanged and would recompute the typed one from a
    // rounded value. On paper of 100 x 3, a width of 1.2 gives 0.036, shown as 0.04, which would
    // turn the width into 1.33.
    if (FUpdating)
        return;
    if (FilterNumericEdit(Edit, kIntDigits, kFracDigits) > 0)
        return;
    // The changed edit sets the direction: from is the paper side of the typed size, to is the
    // side of the computed one.
    QLineEdit* other = Edit == EditWidth ? EditHeight : EditWidth;
    const double from = Edit == EditWidth ? FPaperWidth : FPaperHeight;
    const double to = Edit == EditWidth ? FPaperHeight : FPaperWidth;
    // Without a paper size there is no proportion to keep.
    if (from <= 0 || to <= 0)
        return;
    double value = 0;
    // On paper of 40 x 30, a width of 20 gives a height of 20 * 30 / 40 = 15.00. Text that is no
    // number empties the other edit instead.
    const bool valid = ReadTypedNumber(Edit, value);
    FUpdating = true;
    other->setText(valid ? FloatToStrFixed(kFracDigits, value * to / from) : QString());
    FUpdating = false;
}

// The result is always false, so a failed check can show its hint and return in one statement.
bool TFormExportPict::refuse(QLineEdit* Edit, const QString& Text)
{
    Edit->setFocus();
    ShowBalloonHint(QStringLiteral("Предупреждение"), Text, 2, Edit);
    return false;
}

bool TFormExportPict::ValidateValues()
{
    const QString file = EditFileName->text();
    if (!file.isEmpty() && QFileInfo::exists(file)) {
        const int answer = AskConfirmation(QStringLiteral("Файл \"%1\" существует.\rПерезаписать?").arg(file),
                                           mbOK | mbNo | mbCancel);
        // No puts the focus on the name, where Space opens Browse for another file. Cancel just
        // leaves the dialog open.
        if (answer == mrNo) {
            EditFileName->setFocus();
            return false;
        }
        if (answer != mrOk)
            return false;
    }
    // Filling an empty edit must not rewrite the other one through the proportion.
    FUpdating = true;
    // A blank edit becomes 0 and is then refused by the checks below, so a missing size cannot
    // pass.
    for (QLineEdit* edit : {EditWidth, EditHeight})
        if (edit->text().trimmed().isEmpty())
            edit->setText(QStringLiteral("0"));
    // This must come before the refusals return, or the two sizes would no longer follow each
    // other as the user corrects them.
    FUpdating = false;
    double width = 0, height = 0;
    ReadTypedNumber(EditWidth, width);
    ReadTypedNumber(EditHeight, height);
    if (width <= 0)
        return refuse(EditWidth, QStringLiteral("Ширина не может быть меньше или равной 0."));
    if (height <= 0)
        return refuse(EditHeight, QStringLiteral("Высота не может быть меньше или равной 0."));
    // The limit itself is allowed: 100 passes, 100.01 is refused.
    if (width > kMaxSizeCm)
        return refuse(EditWidth, QStringLiteral("Ширина не может превышать 100 см."));
    if (height > kMaxSizeCm)
        return refuse(EditHeight, QStringLiteral("Высота не может превышать 100 см."));
    return true;
}

void TFormExportPict::BOkClick()
{
    if (ValidateValues())
        done(mrYes);
}

void TFormExportPict::BCancelClick()
{
    done(mrCancel);
}

// Escape and the window's close button arrive here, so they report the same mrCancel as the Cancel
// button.
void TFormExportPict::reject()
{
    done(mrCancel);
}
