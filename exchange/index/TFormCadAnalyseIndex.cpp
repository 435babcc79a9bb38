/*
 * Lets the user pick a target table, a field and one of two layers to build, and closes as
 * accepted only when these pass the checks. The caller fills the controls with SetChoice, runs the
 * dialog and reads Choice afterwards; the controls themselves hold the state in between. The field
 * list given at construction both fills the combo box and decides which field names are accepted.
 */
#include "exchange/index/TFormCadAnalyseIndex.h"

#include "core/base/Files.h"
#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"
#include "core/gui/TFormDialog.h"
#include "engine/view/EngineDialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Focus moves to the control at fault and the hint is attached to it. The dialog stays open,
// because the callers return without accepting.
void refuse(QWidget* Control, const QString& Text)
{
    Control->setFocus();
    ShowBalloonHint(QStringLiteral("Предупреждение"), Text, 2, Control);
}

} // namespace

TFormCadAnalyseIndex::TFormCadAnalyseIndex(const QStringList& Fields, QWidget* Parent)
    : QDialog(Parent), Fields_(Fields)
{
    setObjectName(QStringLiteral("FormCadAnalyseIndex"));
    setWindowTitle(QStringLiteral("Анализ участков для икк"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    EditFileTAB = lineEdit(this, "EditFileTAB");
    // Created without a parent: the dialog becomes its owner once the grid joins the main layout,
    // and deletes it with itself.
    BFileTAB = Named(new QPushButton(QStringLiteral("...")), "BFileTAB");
    grid->addWidget(new QLabel(QStringLiteral("Сохранить в файл:")), 0, 0);
    grid->addWidget(EditFileTAB, 0, 1);
    grid->addWidget(BFileTAB, 0, 2);
    ComboBoxField = Named(new QComboBox(this), "ComboBoxField");
    // Being editable, the box can hold text that is not in its list, so BOkClick compares the text
    // with Fields_.
    ComboBoxField->setEditable(true);
    ComboBoxField->addItems(Fields);
    grid->addWidget(new QLabel(QStringLiteral("Поле кадастрового номера:")), 1, 0);
    grid->addWidget(ComboBoxField, 1, 1, 1, 2);
    layout->addLayout(grid);
    CheckBoxZ = Named(new QRadioButton(QStringLiteral("Отстроить зоны")), "CheckBoxZ");
    CheckBoxKv = Named(new QRadioButton(QStringLiteral("Отстроить кварталы")), "CheckBoxKv");
    // The group is exclusive by default, so checking one button clears the other.
    auto* group = new QButtonGroup(this);
    group->addButton(CheckBoxZ);
    group->addButton(CheckBoxKv);
    layout->addWidget(CheckBoxZ);
    layout->addWidget(CheckBoxKv);
    layout->addLayout(okCancelRow(this, QStringLiteral("Анализ"), BOk, BCancel));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(BFileTAB, &QPushButton::clicked, this, [this] { BFileTABClick(); });
    connect(BOk, &QPushButton::clicked, this, [this] { BOkClick(); });
    connect(BCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TFormCadAnalyseIndex::SetChoice(const TIndexAnalysisChoice& Choice)
{
    EditFileTAB->setText(Choice.Table);
    CheckBoxZ->setChecked(Choice.Zones);
    // Zones win when both flags are set: Zones = true with Quarters = true checks only CheckBoxZ.
    // With both false a new dialog has neither button checked, and BOkClick refuses that.
    CheckBoxKv->setChecked(Choice.Quarters && !Choice.Zones);
    const int at = int(Fields_.indexOf(Choice.Field));
    // A remembered field that this layer lacks is still shown as text, so the user sees it and has
    // to choose another.
    if (at >= 0)
        ComboBoxField->setCurrentIndex(at);
    else
        ComboBoxField->setCurrentText(Choice.Field);
}

TIndexAnalysisChoice TFormCadAnalyseIndex::Choice() const
{
    return {EditFileTAB->text().trimmed(), CheckBoxZ->isChecked(), CheckBoxKv->isChecked(),
            ComboBoxField->currentText()};
}

void TFormCadAnalyseIndex::BFileTABClick()
{
    QFileDialog dialog(this, QStringLiteral("Сохранить файл Mapinfo Table"));
    dialog.setObjectName(QStringLiteral("SaveDialogTAB"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(FileDialogNameFilters(QStringLiteral("Mapinfo table|*.tab")));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A name typed without an extension gets one: "plan" comes back as "plan.tab".
    dialog.setDefaultSuffix(QStringLiteral("tab"));
    // "Анализ" asks itself before it replaces a table.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QFileInfo at(EditFileTAB->text().trimmed());
    // The dialog starts at the entered file only if its folder exists; otherwise it keeps its own
    // start folder.
    if (!EditFileTAB->text().trimmed().isEmpty() && at.dir().exists()) {
        dialog.setDirectory(at.absolutePath());
        dialog.selectFile(at.fileName());
    }
    if (engine::RunDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    EditFileTAB->setText(dialog.selectedFiles().first());
}

// The checks run in a fixed order and the first that fails ends the click. The overwrite question
// comes before the field and layer checks, so it is asked again on the next click if one of those
// refuses.
void TFormCadAnalyseIndex::BOkClick()
{
    // Backslashes are turned in a local copy only, so that one search for "/" finds a folder in
    // either spelling: "D:\maps\a.tab" passes, while a bare "a.tab" is refused below. Choice still
    // returns the text as typed, trimmed.
    const QString table = QString(EditFileTAB->text().trimmed()).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (table.isEmpty()) {
        refuse(EditFileTAB, QStringLiteral("Файл не указан."));
        return;
    }
    if (!table.contains(QLatin1Char('/'))) {
        refuse(EditFileTAB, QStringLiteral("Путь не указан."));
        return;
    }
    if (FileExistsQuiet(table) &&
        AskConfirmation(QStringLiteral("Файл: \"%1\" существует. Перезаписать его?").arg(table),
                        mbOKCancel) != mrOk) {
        EditFileTAB->setFocus();
        return;
    }
    // The comparison is exact and case-sensitive, so a typed name must match a field of the layer
    // letter for letter.
    if (!Fields_.contains(ComboBoxField->currentText())) {
        refuse(ComboBoxField, QStringLiteral("Поле не указано."));
        return;
    }
    if (!CheckBoxZ->isChecked() && !CheckBoxKv->isChecked()) {
        refuse(CheckBoxKv, QStringLiteral("Не выбран слой."));
        return;
    }
    accept();
}
