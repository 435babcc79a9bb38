/*
 * Collects a year, a month and a quarter code as texts of fixed length that can be used in a file
 * name. BOkClick runs CheckField on each field, which reports the first fault beside the field and
 * keeps the dialog open. The caller reads the edits after ShowModal has returned mrOk.
 */
#include "cadastre/TFormNumMezhevi.h"

#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"
#include "engine/view/EngineDialog.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Owner becomes the parent of the edit and its label and deletes them; the caller keeps only a
// plain pointer.
QLineEdit* AddEdit(QFormLayout& Form, QWidget* Owner, const QString& Caption, const char* Name)
{
    auto* edit = new QLineEdit(Owner);
    edit->setObjectName(QString::fromLatin1(Name));
    auto* label = new QLabel(Caption, Owner);
    label->setBuddy(edit);
    Form.addRow(label, edit);
    return edit;
}

// True when the field is fine; otherwise the balloon at it and the focus there.
bool CheckField(QLineEdit* Edit, int Length)
{
    const QString text = Edit->text();
    QString fault;
    // The length is tested first. For a length of 4, "2024" passes, "204" is refused for its
    // length and "20/4" for the slash.
    if (text.size() != Length)
        fault = QStringLiteral("Введите значение из %1 знаков.").arg(Length);
    else if (!TFormNumMezhevi::FitsFileName(text))
        fault = QStringLiteral("Недопустимый символ в значении.");
    if (fault.isEmpty())
        return true;
    Edit->setFocus();
    ShowBalloonHint(QStringLiteral("Предупреждение"), fault, 2, Edit);
    return false;
}

} // namespace

TFormNumMezhevi::TFormNumMezhevi(QWidget* Owner) : QDialog(Owner ? Owner : QApplication::activeWindow())
{
    setObjectName(QStringLiteral("TFormNumMezhevi"));
    setWindowTitle(QStringLiteral("Нумерация межевых знаков"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* box = new QVBoxLayout(this);
    box->setSizeConstraint(QLayout::SetFixedSize);
    auto* form = new QFormLayout();
    EditYear = AddEdit(*form, this, QStringLiteral("Год (0000):"), "EditYear");
    EditMonth = AddEdit(*form, this, QStringLiteral("Месяц (00):"), "EditMonth");
    EditKvartal = AddEdit(*form, this, QStringLiteral("Кад.квартал (000):"), "EditKvartal");
    box->addLayout(form);
    auto* row = okCancelRow(this, QStringLiteral("Сохранить"), BOk, BCancel, {.CancelAutoDefault = false});
    box->addLayout(row);
    connect(BOk, &QPushButton::clicked, this, &TFormNumMezhevi::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &TFormNumMezhevi::BCancelClick);
}

int TFormNumMezhevi::ShowModal()
{
    return engine::RunDialog(*this) == mrOk ? mrOk : mrCancel;
}

bool TFormNumMezhevi::FitsFileName(const QString& Text)
{
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    // Besides the listed signs, control characters are refused, including those from 0x7F to 0x9F
    // that the comparison with 0x20 misses. An empty text passes here; CheckField has already
    // caught it by its length.
    for (const QChar c : Text)
        if (refused.contains(c) || c.unicode() < 0x20 || c.category() == QChar::Other_Control)
            return false;
    return true;
}

void TFormNumMezhevi::BOkClick()
{
    // The && stops at the first faulty field, so only one balloon appears and the focus stays at
    // that field.
    if (CheckField(EditYear, 4) && CheckField(EditMonth, 2) && CheckField(EditKvartal, 3))
        done(mrOk);
}

void TFormNumMezhevi::BCancelClick()
{
    done(mrCancel);
}

void TFormNumMezhevi::reject()
{
    // Esc and the close box also end with mrCancel, without any check of the fields.
    BCancelClick();
}
