/*
 * Builds and runs the settings dialog for entering the selected plots into the catalogue
 * automatically; the entering itself is left to the caller, which reads the choices from the form.
 * Text boxes are tied to the settings file by object name: CadAutoKeys lists the names, and the
 * same strings are the keys in the file. The constructor sets defaults and then lets stored texts
 * replace them, while every way of closing through done writes the texts back. CreateFormCadAuto
 * makes the single shared form, which then lives until the application object goes.
 */
#include "cadastre_tools/TFormCadAuto.h"

#include "cadastre/TFormDlgEditCode.h"
#include "cadastre_tools/adjoiners/TFormAdjoinCreate.h"
#include "core/base/GlobalVar.h"
#include "core/base/IniFiles.h"
#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"
#include "engine/view/EngineDialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// A QPointer turns null by itself when the form is deleted, so a test of it tells whether the form
// still exists.
QPointer<TFormCadAuto> FormCadAuto;

namespace {

// The captions of the restriction rows, top to bottom (zone kinds 0..8).
const char* const RestrictionRowCaptions[TFormCadAuto::RestrictionRows] = {
    "ЛЭП <1кв", "ЛЭП >1кв", "канализ", "телефон", "теплотр", "водопров", "газопров", "водоохр", "культурн"};

const char* const MemoLines[] = {"Утилита заносит в кадастровый каталог ",
                                 "все выделенные участки автоматически",
                                 "",
                                 "Перед применением проверить:",
                                 "1) Никакой участок еще в базу не занесен",
                                 "2) Выставлен нужным масштаб",
                                 "3) Все участки по часовой стрелке",
                                 "",
                                 "Способ работы:                    ",
                                 "1) Каждый участок заносится в базу как ",
                                 "квартал, участок, угодье с одинаковыми ",
                                 "шифром  и целевым",
                                 "2) Создается оформление (нумерация, ",
                                 "длины)",
                                 "3) Создаются автоматически смежники",
                                 "(по № участка соседнего или как земли ",
                                 "с.с.)",
                                 "4) Если указан путь, то каждый участок",
                                 "извлекается на печать, имя файла как № ",
                                 "участка и сохраняется рабочий набор"};

// Row and Column count from 1, while EditOgr is indexed from 0: the box EditOgr[0][2] is named
// EditOgr1_3. The constructor and CadAutoKeys both build names here, which keeps box and stored
// key in step; a changed pattern would no longer find texts saved under the old one.
QString RestrictionKey(int Row, int Column)
{
    return QStringLiteral("EditOgr%1_%2").arg(Row).arg(Column);
}

// Name becomes the object name by which EditOfKey finds the box. A MaxLength of 0 leaves Qt's own
// limit in place.
QLineEdit* Edit(QWidget* Parent, const QString& Name, int MaxLength = 0)
{
    auto* edit = Named(new QLineEdit(Parent), Name);
    if (MaxLength > 0)
        edit->setMaxLength(MaxLength);
    return edit;
}

QLabel* Grey(QWidget* Parent, const QString& Text)
{
    auto* label = new QLabel(Text, Parent);
    label->setStyleSheet(QStringLiteral("color: gray"));
    return label;
}

// Deleting a null pointer does nothing, so this is harmless when the form has already gone or when
// the routine was registered more than once.
void DeleteFormCadAuto()
{
    delete FormCadAuto.data();
}

} // namespace

// Names the boxes whose texts are kept between runs: five single ones, three for each restriction
// row, and the path. With nine rows that makes 5 + 27 + 1 = 33 keys. The check boxes, the radio
// buttons and EditSaveColNum are not among them, so a new form starts those from the constructor's
// values.
QStringList CadAutoKeys()
{
    QStringList keys{QStringLiteral("EditShifr"), QStringLiteral("EditCI"), QStringLiteral("Edit6zem"),
                     QStringLiteral("EditAdjNearText"), QStringLiteral("EditAdjArroundText")};
    for (int row = 1; row <= TFormCadAuto::RestrictionRows; ++row)
        for (int column = 1; column <= 3; ++column)
            keys << RestrictionKey(row, column);
    keys << QStringLiteral("EditPath");
    return keys;
}

TFormCadAuto::TFormCadAuto(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormCadAuto"));
    setWindowTitle(QStringLiteral("Автоматизированное занесение в базу"));
    setWindowFlags(windowFlags() | Qt::MSWindowsFixedSizeDialogHint);
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    top->addLayout(left, 1);

    // Codes.
    auto* codes = new QGridLayout;
    // The limit of ten characters applies to setText as well as to typing, so a longer code from
    // the settings file or from the code list is cut to its first ten.
    EditShifr = Edit(this, QStringLiteral("EditShifr"), 10);
    BBrowseShifr = pushButton(this, "BBrowseShifr", QStringLiteral("..."));
    EditCI = Edit(this, QStringLiteral("EditCI"), 10);
    BBrowseCI = pushButton(this, "BBrowseCI", QStringLiteral("..."));
    Edit6zem = Edit(this, QStringLiteral("Edit6zem"), 10);
    BBrowse6zem = pushButton(this, "BBrowse6zem", QStringLiteral("..."));
    // The table copies the widget pointers, so it has to come after the boxes and buttons are
    // created.
    const struct {
        const char* Caption;
        QLineEdit* Box;
        QPushButton* Browse;
    } codeRows[] = {{"Шифр рядка:", EditShifr, BBrowseShifr},
                    {"Целевое использование:", EditCI, BBrowseCI},
                    {"Код угодья:", Edit6zem, BBrowse6zem}};
    int row = 0;
    for (const auto& r : codeRows) {
        codes->addWidget(new QLabel(QString::fromUtf8(r.Caption), this), row, 0);
        codes->addWidget(r.Box, row, 1);
        codes->addWidget(r.Browse, row, 2);
        ++row;
    }
    left->addLayout(codes);
    connect(BBrowseShifr, &QPushButton::clicked, this, &TFormCadAuto::BBrowseShifrClick);
    connect(BBrowseCI, &QPushButton::clicked, this, &TFormCadAuto::BBrowseCIClick);
    connect(BBrowse6zem, &QPushButton::clicked, this, &TFormCadAuto::BBrowse6zemClick);

    // Finishing steps.
    auto* steps = new QHBoxLayout;
    CheckBoxLens = checkBox(this, "CheckBoxLens", "Расстояния");
    CheckBoxNodes = checkBox(this, "CheckBoxNodes", "Узлы");
    CheckBoxNums = checkBox(this, "CheckBoxNums", "Нумерация");
    for (QCheckBox* box : {CheckBoxLens, CheckBoxNodes, CheckBoxNums}) {
        box->setChecked(true);
        steps->addWidget(box);
    }
    left->addLayout(steps);

    // Workspaces.
    auto* workspaces = new QGroupBox(this);
    auto* ws = new QGridLayout(workspaces);
    ws->addWidget(new QLabel(QStringLiteral("Путь для сохранения рабочих наборов:"), workspaces), 0, 0, 1, 3);
    EditPath = Edit(workspaces, QStringLiteral("EditPath"));
    BBrowse = pushButton(workspaces, "BBrowse", QStringLiteral("..."));
    ws->addWidget(EditPath, 1, 0, 1, 2);
    ws->addWidget(BBrowse, 1, 2);
    ws->addWidget(Grey(workspaces, QStringLiteral("пусто - если не надо создавать")), 2, 0, 1, 3);
    ws->addWidget(new QLabel(QStringLiteral("также автоматически в рабочем наборе сохраняются все текущие "
                                            "слои карты"),
                             workspaces),
                  3, 0, 1, 3);
    CheckBoxAddSchema = checkBox(workspaces, "CheckBoxAddSchema", "Добавить слой \"схема\"");
    CheckBoxAddCresl = checkBox(workspaces, "CheckBoxAddCresl", "Добавить слой \"привязки\"");
    CheckBoxAddPlan = checkBox(workspaces, "CheckBoxAddPlan", "Добавить слой \"план\"");
    ws->addWidget(CheckBoxAddSchema, 4, 0, 1, 3);
    ws->addWidget(CheckBoxAddCresl, 5, 0, 1, 3);
    ws->addWidget(CheckBoxAddPlan, 6, 0, 1, 3);
    // Both radio buttons have the group box as parent, which makes them exclude each other;
    // checking one at the start is enough to have exactly one choice.
    RadioButtonSaveName =
        Named(new QRadioButton(QStringLiteral("название"), workspaces), "RadioButtonSaveName");
    RadioButtonSaveNum = Named(new QRadioButton(QStringLiteral("№ п\\п"), workspaces), "RadioButtonSaveNum");
    RadioButtonSaveName->setChecked(true);
    ws->addWidget(RadioButtonSaveName, 7, 0);
    ws->addWidget(RadioButtonSaveNum, 7, 1);
    ws->addWidget(new QLabel(QStringLiteral("№ кол-ки"), workspaces), 8, 0);
    EditSaveColNum = Edit(workspaces, QStringLiteral("EditSaveColNum"));
    // The same value that ColumnNumber falls back to when the text is unusable.
    EditSaveColNum->setText(QStringLiteral("1"));
    ws->addWidget(EditSaveColNum, 8, 1);
    left->addWidget(workspaces);
    connect(BBrowse, &QPushButton::clicked, this, &TFormCadAuto::BBrowseClick);

    // Adjoining owners.
    auto* adjoiners = new QGridLayout;
    CheckBoxAdjoiners = checkBox(this, "CheckBoxAdjoiners", "Смежники");
    CheckBoxAdjoiners->setChecked(true);
    BSettAdjoiner = pushButton(this, "BSettAdjoiner", QStringLiteral("настройка стиля"));
    adjoiners->addWidget(CheckBoxAdjoiners, 0, 0);
    adjoiners->addWidget(BSettAdjoiner, 0, 1);
    EditAdjNearText = Edit(this, QStringLiteral("EditAdjNearText"));
    EditAdjNearText->setText(QStringLiteral("землі гр. "));
    EditAdjArroundText = Edit(this, QStringLiteral("EditAdjArroundText"));
    EditAdjArroundText->setText(
        QStringLiteral("землі державної власності не надані у власність чи користування"));
    adjoiners->addWidget(new QLabel(QStringLiteral("Начало соседнего уч."), this), 1, 0);
    adjoiners->addWidget(EditAdjNearText, 1, 1);
    adjoiners->addWidget(new QLabel(QStringLiteral("Начало земель с.с."), this), 2, 0);
    adjoiners->addWidget(EditAdjArroundText, 2, 1);
    left->addLayout(adjoiners);
    connect(BSettAdjoiner, &QPushButton::clicked, this, &TFormCadAuto::BSettAdjoinerClick);

    // Restrictions.
    auto* right = new QVBoxLayout;
    top->addLayout(right, 1);
    CheckBoxOgr = checkBox(this, "CheckBoxOgr", "Найти ограничения в зонах огранич.");
    CheckBoxOgr->setChecked(true);
    right->addWidget(CheckBoxOgr);
    auto* grid = new QGridLayout;
    const char* const headers[] = {"код", "название", "закон"};
    for (int c = 0; c < 3; ++c)
        grid->addWidget(new QLabel(QString::fromUtf8(headers[c]), this), 0, c + 1);
    for (int k = 0; k < RestrictionRows; ++k) {
        grid->addWidget(new QLabel(QString::fromUtf8(RestrictionRowCaptions[k]), this), k + 1, 0);
        for (int c = 0; c < 3; ++c) {
            // Shifted by one in both directions: grid row 0 holds the headings and column 0 the
            // captions, and keys count from 1. For k = 0 and c = 2 the box EditOgr1_3 lands in
            // grid row 1, column 3.
            EditOgr[k][c] = Edit(this, RestrictionKey(k + 1, c + 1));
            grid->addWidget(EditOgr[k][c], k + 1, c + 1);
        }
    }
    right->addLayout(grid);
    Memo = Named(new QPlainTextEdit(this), "Memo");
    Memo->setReadOnly(true);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QStringList lines;
    for (const char* line : MemoLines)
        lines << QString::fromUtf8(line);
    Memo->setPlainText(lines.join(QLatin1Char('\n')));
    right->addWidget(Memo, 1);
    // BOk and BCancel receive their buttons from this call, so the connections below must follow
    // it.
    right->addLayout(okCancelRow(this, QStringLiteral("Начать"), BOk, BCancel));
    // Goes through the form's own done, so the texts are saved before the dialog closes.
    connect(BOk, &QPushButton::clicked, this, [this] { done(mrYes); });
    connect(BCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });

    // Has to stay last: it looks the boxes up by name, so all of them must exist, and stored texts
    // must come after the defaults in order to replace them.
    ReadSettings();
}

// Reduces the result to two values, so a caller need only compare with mrYes; whatever else ends
// the dialog counts as cancelled.
int TFormCadAuto::ShowModal()
{
    return engine::RunDialog(*this) == mrYes ? int(mrYes) : int(mrCancel);
}

// Qt's reject calls done, so Escape and the window's close button arrive here as well as the two
// buttons. The texts are therefore saved on cancelling too. Any result other than mrYes is turned
// into mrCancel, including the Rejected that Qt passes, and a failed save warns but does not keep
// the dialog open.
void TFormCadAuto::done(int Result)
{
    WriteSettings();
    QDialog::done(Result == mrYes ? int(mrYes) : int(mrCancel));
}

// Accepts whole numbers from 0 to 50, with spaces around them ignored, and gives 1 for everything
// else. So " 7 " gives 7 and "50" gives 50, while "51", "-1", "abc" and an empty box all give 1.
int TFormCadAuto::ColumnNumber() const
{
    bool ok = false;
    const int value = EditSaveColNum->text().trimmed().toInt(&ok);
    return ok && value >= 0 && value <= 50 ? value : 1;
}

// Row counts from 1, so row 1 reads EditOgr[0]. A row outside the table gives three empty texts
// instead of reading past the array, and the caller can rely on three entries in every case: code,
// name, law.
QStringList TFormCadAuto::RestrictionTexts(int Row) const
{
    if (Row < 1 || Row > RestrictionRows)
        return {QString(), QString(), QString()};
    return {EditOgr[Row - 1][0]->text(), EditOgr[Row - 1][1]->text(), EditOgr[Row - 1][2]->text()};
}

// The search goes through all levels of children, which is needed for EditPath because it sits
// inside the group box. The result is null when no line edit has that name, and both users of this
// method check for it.
QLineEdit* TFormCadAuto::EditOfKey(const QString& Key) const
{
    return findChild<QLineEdit*>(Key);
}

void TFormCadAuto::ReadSettings()
{
    const QString file = GlobalVar.Settings.IniFile;
    if (file.isEmpty())
        return;
    for (const QString& key : CadAutoKeys()) {
        // A missing key reads as an empty text, the same as a key stored empty, and in both cases
        // the box keeps what it has. That is how the default beginnings of the adjoiners' texts
        // survive a first run.
        const QString value = IniReadString(file, CadAutoSection, key, QString());
        if (QLineEdit* edit = EditOfKey(key); edit && !value.isEmpty())
            edit->setText(value);
    }
}

void TFormCadAuto::WriteSettings()
{
    const QString file = GlobalVar.Settings.IniFile;
    if (file.isEmpty())
        return;
    // The texts are gathered first and handed over in one call, so a file that cannot be written
    // brings one warning and not one for each box. When all boxes are empty the file is not
    // touched.
    QList<QPair<QString, QString>> values;
    for (const QString& key : CadAutoKeys())
        if (QLineEdit* edit = EditOfKey(key); edit && !edit->text().isEmpty())
            values << qMakePair(key, edit->text());
    if (!values.isEmpty() && !IniWriteValues(file, CadAutoSection, values))
        ShowWarning(QStringLiteral("Не удалось сохранить настройки в файл:\r") + file + QLatin1Char('\r') +
                    LastMessage);
}

// The list gets the box's present text as its starting code. The box is changed only after a
// confirmed choice; on false the typed text stays, even if code was altered meanwhile.
void TFormCadAuto::PickCode(QLineEdit* Box, const QString& FileName, const QString& Caption)
{
    QString code = Box->text();
    if (PickCodeFromList(FileName, Caption, false, code, this))
        Box->setText(code);
}

void TFormCadAuto::BBrowseShifrClick()
{
    PickCode(EditShifr, QStringLiteral("code_shifr.txt"), QStringLiteral("Шифр рядка:"));
}

void TFormCadAuto::BBrowseCIClick()
{
    PickCode(EditCI, QStringLiteral("code_ci.txt"), QStringLiteral("Целевое использование:"));
}

void TFormCadAuto::BBrowse6zemClick()
{
    PickCode(Edit6zem, QStringLiteral("code_6zem.txt"), QStringLiteral("код угодья (см. по 1051):"));
}

void TFormCadAuto::BBrowseClick()
{
    QFileDialog dialog(this, QStringLiteral("Выберите директорию"));
    dialog.setObjectName(QStringLiteral("FolderDialog"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // Starts in the folder already entered; with an empty box Qt chooses the starting folder.
    if (!EditPath->text().isEmpty())
        dialog.setDirectory(EditPath->text());
    // Cancelling leaves the path as it was, and the check for an empty list protects the first()
    // below.
    if (engine::RunDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    EditPath->setText(dialog.selectedFiles().first());
}

void TFormCadAuto::BSettAdjoinerClick()
{
    EditAdjoinerDrawingOptions(this);
}

// Calling it again while the form exists changes nothing, so callers may use it before each
// showing. The form has no parent widget to delete it, and a widget must not outlive the
// application object; the post routine, which Qt runs while that object is being destroyed,
// deletes it in time.
void CreateFormCadAuto()
{
    if (FormCadAuto)
        return;
    FormCadAuto = new TFormCadAuto();
    // The application owns the form: it goes with the application object, after every window.
    qAddPostRoutine(&DeleteFormCadAuto);
}
