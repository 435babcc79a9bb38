/*
 * Extends the common catalogue editor with one info box and pairs four table columns with their
 * boxes in ReadFields. RememberValues copies the info text into a static, and PrepareNew puts it
 * into the box of the next new quarter.
 */
#include "cadastre/TFormCadEditKvartal.h"

#include <QLineEdit>

QString TFormCadEditKvartal::RememberedInfo;

TFormCadEditKvartal::TFormCadEditKvartal(QWidget* Owner)
    : TFormCadEditBase(QStringLiteral(":: Квартал"), Owner)
{
    setObjectName(QStringLiteral("TFormCadEditKvartal"));
    EditInfo = NewEdit(QStringLiteral("EditInfo"), 100);
    AddObjIdRow(QStringLiteral("id квартала:"));
    AddNote(QStringLiteral("Заполняются автоматически, не редактируются"));
    AddRow(QStringLiteral("Инфо:"), EditInfo);
    AddNote(QStringLiteral("Необяз-ные для ХМЛ. Используются в отчетах"));
    AddAreaRows();
}

void TFormCadEditKvartal::PrepareNew()
{
    PrepareNewBoxes();
    // Filled after PrepareNewBoxes, so whatever that step does to the boxes cannot overwrite the
    // remembered text.
    EditInfo->setText(RememberedInfo);
}

QList<TEditorField> TFormCadEditKvartal::ReadFields()
{
    return {BoxField(QStringLiteral("obj_id"), EditObjID), BoxField(QStringLiteral("info"), EditInfo),
            BoxField(QStringLiteral("obj_sq"), EditSq), BoxField(QStringLiteral("obj_perim"), EditPerim)};
}

void TFormCadEditKvartal::RememberValues()
{
    RememberedInfo = EditInfo->text();
}

QString TFormCadEditKvartal::TraversalCaption() const
{
    return QStringLiteral("MapX \"Изменение направления обхода квартала\"");
}
