/*
 * Asks what to search for in a table window and carries the answers between the controls and the
 * shared TableSearchSettings. The constructor fills the controls from the last settings, and
 * BOkClick accepts only when a table and a field are current. Accepting stores nothing: the caller
 * has to call StoreSettings, which overwrites the search settings also used by the find and
 * replace dialog.
 */
#include "documents/TFormFindText.h"

#include "core/gui/DialogControls.h"

#include "core/base/Messages.h"
#include "documents/TableSearchSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Saved as the field name when chosen, so it must stay equal to the entry of the same meaning in
// TFormFindReplaceTable.cpp for either dialog to find it again.
const QString AllFields = QStringLiteral("(все)");
} // namespace

TFormFindText::TFormFindText(const QStringList& Tables, const QStringList& Fields, QWidget* Parent)
    : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormFindText"));
    setWindowTitle(QStringLiteral("Поиск"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    EditWhat = new QLineEdit(TableSearchSettings().Search.Text, this);
    EditWhat->setObjectName(QStringLiteral("EditWhat"));
    form->addRow(QStringLiteral("Что:"), EditWhat);
    ComboBoxTables = new QComboBox(this);
    ComboBoxTables->setObjectName(QStringLiteral("ComboBoxTables"));
    ComboBoxTables->addItems(Tables);
    // The remembered table name is not consulted here; the first table offered is taken, or none
    // when the list is empty.
    ComboBoxTables->setCurrentIndex(Tables.isEmpty() ? -1 : 0);
    form->addRow(QStringLiteral("В таблице:"), ComboBoxTables);
    ComboBoxFields = new QComboBox(this);
    ComboBoxFields->setObjectName(QStringLiteral("ComboBoxFields"));
    ComboBoxFields->addItem(AllFields);
    ComboBoxFields->addItems(Fields);
    int field = ComboBoxFields->findText(TableSearchSettings().Search.FieldName, Qt::MatchExactly);
    // With no remembered field, "(все)" at index 0 is taken. A remembered name that this table
    // lacks gives -1 instead: after a search in NAME, a table with only ID and CODE opens with no
    // field chosen, and BOkClick asks for one.
    if (field < 0)
        field = TableSearchSettings().Search.FieldName.isEmpty() ? 0 : -1;
    ComboBoxFields->setCurrentIndex(field);
    form->addRow(QStringLiteral("В поле:"), ComboBoxFields);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("* любое значение"), this));
    CheckBoxHoleWord = new QCheckBox(QStringLiteral("Слово целиком"), this);
    CheckBoxHoleWord->setObjectName(QStringLiteral("CheckBoxHoleWord"));
    CheckBoxHoleWord->setChecked(TableSearchSettings().Search.WholeWord);
    layout->addWidget(CheckBoxHoleWord);
    CheckBoxCaseSensitive = new QCheckBox(QStringLiteral("Учитывать регистр"), this);
    CheckBoxCaseSensitive->setObjectName(QStringLiteral("CheckBoxCaseSensitive"));
    CheckBoxCaseSensitive->setChecked(TableSearchSettings().Search.CaseSensitive);
    layout->addWidget(CheckBoxCaseSensitive);
    // Local pointers suffice, since the buttons are needed only for the two connections below.
    QPushButton *ok = nullptr, *cancel = nullptr;
    layout->addLayout(okCancelRow(this, QStringLiteral("Найти"), ok, cancel));
    connect(ok, &QPushButton::clicked, this, &TFormFindText::BOkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormFindText::BOkClick()
{
    if (ComboBoxTables->currentIndex() < 0) {
        ShowWarning(QStringLiteral("Таблица не указана."));
        ComboBoxTables->setFocus();
        return;
    }
    if (ComboBoxFields->currentIndex() < 0) {
        ShowWarning(QStringLiteral("Поле не указано."));
        ComboBoxFields->setFocus();
        return;
    }
    accept();
}

// Writes the search part only, so the replace and delete settings keep their values. The table
// name stored here is the one the find and replace dialog tries to preselect next time.
void TFormFindText::StoreSettings() const
{
    TableSearchSettings().Search.Text = EditWhat->text();
    TableSearchSettings().Search.WholeWord = CheckBoxHoleWord->isChecked();
    TableSearchSettings().Search.CaseSensitive = CheckBoxCaseSensitive->isChecked();
    TableSearchSettings().Search.TableName = ComboBoxTables->currentText();
    TableSearchSettings().Search.FieldName = ComboBoxFields->currentText();
}
