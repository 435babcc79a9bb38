/*
 * Edits a conditional plot through the same base mechanism as the ordinary plot editor, with two
 * links instead of one: the quarter and the plot named by erase_id. Three boxes reuse columns that
 * the ordinary editor fills with other data, so the meaning of a stored value depends on which
 * editor handles the row. The ownership code travels through a static member from RememberValues
 * to the next PrepareNew.
 */
#include "cadastre/TFormCadEditDilankaUmovna.h"

#include <QLineEdit>
#include <QPushButton>

// Shared by all instances of this editor and separate from the codes the ordinary plot editor
// remembers.
QString TFormCadEditDilankaUmovna::RememberedPF;

namespace {

const QString PFFile = QStringLiteral("code_pf.txt");
const QString PFCaption = QStringLiteral("Форма собственности:");

} // namespace

TFormCadEditDilankaUmovna::TFormCadEditDilankaUmovna(QWidget* Owner)
    : TFormCadEditBase(QStringLiteral(":: Условный участок"), Owner)
{
    setObjectName(QStringLiteral("TFormCadEditDilankaUmovna"));
    const QString info = QStringLiteral("Показать информацию");
    EditParentID = NewEdit(QStringLiteral("EditParentID"), 0);
    BShowParentInfo = NewButton(QStringLiteral("BShowParentInfo"), QStringLiteral("?"), info);
    BShowParentInfo->setFlat(true);
    EditEraseID = NewEdit(QStringLiteral("EditEraseID"), 0);
    BShowEraseInfo = NewButton(QStringLiteral("BShowEraseInfo"), QStringLiteral("?"), info);
    BShowEraseInfo->setFlat(true);
    EditCM = NewEdit(QStringLiteral("EditCM"), 100);
    EditNM = NewEdit(QStringLiteral("EditNM"), 100);
    EditPF = NewEdit(QStringLiteral("EditPF"), 10);
    BBrowsePF = NewButton(QStringLiteral("BBrowsePF"), QStringLiteral("..."), QString());

    AddRow(QStringLiteral("id квартала:"), EditParentID, {BShowParentInfo});
    // This row holds the link to the other plot (erase_id); the object's own id follows in the
    // next row under a different label.
    AddRow(QStringLiteral("id участка:"), EditEraseID, {BShowEraseInfo});
    AddObjIdRow(QStringLiteral("id объекта:"));
    AddNote(QStringLiteral("Заполняются автоматически, не редактируются"));
    AddRow(QStringLiteral("Название:"), EditCM);
    AddRow(QStringLiteral("Земля...:"), EditNM);
    AddRow(PFCaption, EditPF, {BBrowsePF});
    AddNote(QStringLiteral("В IN4 это блоки NM  CM  PF"));
    AddAreaRows();

    connect(BShowParentInfo, &QPushButton::clicked, this, &TFormCadEditDilankaUmovna::BShowParentInfoClick);
    connect(BShowEraseInfo, &QPushButton::clicked, this, &TFormCadEditDilankaUmovna::BShowEraseInfoClick);
    BindCodeBox(EditPF, BBrowsePF, [this] { BBrowsePFClick(); });
    // Focus starts at the name, past the link and id rows, which PrepareNew fills for a new
    // object.
    EditCM->setFocus();
}

void TFormCadEditDilankaUmovna::PrepareNew(const QString& ParentId, const QString& EraseId)
{
    // Both links come from the caller and the ownership code from the last remembered one; name
    // and land are left untouched.
    PrepareNewBoxes();
    EditParentID->setText(ParentId);
    EditEraseID->setText(EraseId);
    EditPF->setText(RememberedPF);
}

void TFormCadEditDilankaUmovna::BShowParentInfoClick()
{
    ShowParentInfo(EditParentID->text(), FKvartalLayer, TParentKind::Kvartal);
}

void TFormCadEditDilankaUmovna::BShowEraseInfoClick()
{
    // Unlike the quarter button, this one needs the plot layer and the plot kind. The id, layer
    // and kind must be changed together, or the id is searched among the wrong objects.
    ShowParentInfo(EditEraseID->text(), FDilankaLayer, TParentKind::Dilanka);
}

void TFormCadEditDilankaUmovna::BBrowsePFClick()
{
    // The last argument marks the list as flat; the ordinary plot's two code lists pass false.
    PickCode(EditPF, PFFile, PFCaption, true);
}

QList<TEditorField> TFormCadEditDilankaUmovna::ReadFields()
{
    // The name goes to fio, the land to address and the ownership code to code_ci. Renaming a
    // column here to match its box would break rows already stored. As no field is optional, a
    // table without erase_id fails to read or write.
    return {BoxField(QStringLiteral("parent_id"), EditParentID),
            BoxField(QStringLiteral("erase_id"), EditEraseID),
            BoxField(QStringLiteral("obj_id"), EditObjID),
            BoxField(QStringLiteral("fio"), EditCM),
            BoxField(QStringLiteral("address"), EditNM),
            BoxField(QStringLiteral("code_ci"), EditPF),
            BoxField(QStringLiteral("obj_sq"), EditSq),
            BoxField(QStringLiteral("obj_perim"), EditPerim)};
}

void TFormCadEditDilankaUmovna::RememberValues()
{
    RememberedPF = EditPF->text();
}

QString TFormCadEditDilankaUmovna::TraversalCaption() const
{
    return QStringLiteral("MapX \"Изменение направления обхода участка\"");
}
