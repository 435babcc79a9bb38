/*
 * Builds the edit form for a plot row and ties each box to a table column through one list,
 * ReadFields, which the base also uses for writing because WriteFields is not overridden. The
 * constructor creates the boxes before it lays them out and binds them. For a new plot PrepareNew
 * fills the quarter link and the two codes that RememberValues kept in static members, so the
 * codes pass from one form instance to the next.
 */
#include "cadastre/TFormCadEditDilanka.h"

#include <QLineEdit>
#include <QPushButton>

// Static and initially empty: the first new plot of the run starts with blank codes.
QString TFormCadEditDilanka::RememberedShifr;
QString TFormCadEditDilanka::RememberedCI;

namespace {

const QString ShifrFile = QStringLiteral("code_shifr.txt");
const QString ShifrCaption = QStringLiteral("Шифр рядка:");
const QString CIFile = QStringLiteral("code_ci.txt");
const QString CICaption = QStringLiteral("Целевое использование:");

} // namespace

TFormCadEditDilanka::TFormCadEditDilanka(QWidget* Owner)
    : TFormCadEditBase(QStringLiteral(":: Участок"), Owner)
{
    setObjectName(QStringLiteral("TFormCadEditDilanka"));
    EditParentID = NewEdit(QStringLiteral("EditParentID"), 0);
    BShowParentInfo = NewButton(QStringLiteral("BShowParentInfo"), QStringLiteral("?"),
                                QStringLiteral("Показать информацию"));
    BShowParentInfo->setFlat(true);
    EditFio = NewEdit(QStringLiteral("EditFio"), 100);
    EditAddress = NewEdit(QStringLiteral("EditAddress"), 100);
    EditCadnum = NewEdit(QStringLiteral("EditCadnum"), 20);
    EditShifr = NewEdit(QStringLiteral("EditShifr"), 10);
    BBrowseShifr = NewButton(QStringLiteral("BBrowseShifr"), QStringLiteral("..."), QString());
    EditCI = NewEdit(QStringLiteral("EditCI"), 10);
    BBrowseCI = NewButton(QStringLiteral("BBrowseCI"), QStringLiteral("..."), QString());

    // Rows are appended in call order, so each note must directly follow the rows it explains.
    AddRow(QStringLiteral("id квартала:"), EditParentID, {BShowParentInfo});
    AddObjIdRow(QStringLiteral("id участка:"));
    AddNote(QStringLiteral("Заполняются автоматически, не редактируются"));
    AddRow(QStringLiteral("Заказчик:"), EditFio);
    AddRow(QStringLiteral("Адрес:"), EditAddress);
    AddRow(QStringLiteral("Кад.номер:"), EditCadnum);
    AddNote(QStringLiteral("Необязательные поля, используются для поиска участков в кадастровом каталоге"));
    AddRow(ShifrCaption, EditShifr, {BBrowseShifr});
    AddRow(CICaption, EditCI, {BBrowseCI});
    AddNote(QStringLiteral("Необяз-ные для ХМЛ. Используются в отчетах"));
    AddAreaRows();

    connect(BShowParentInfo, &QPushButton::clicked, this, &TFormCadEditDilanka::BShowParentInfoClick);
    // The handler serves both the button and the Insert key, so connecting the button's click here
    // as well would run it twice.
    BindCodeBox(EditShifr, BBrowseShifr, [this] { BBrowseShifrClick(); });
    BindCodeBox(EditCI, BBrowseCI, [this] { BBrowseCIClick(); });
    // The quarter link comes first in the grid, but typing starts at the customer.
    EditFio->setFocus();
}

void TFormCadEditDilanka::PrepareNew(const QString& ParentId)
{
    // Customer, address and cadastral number are not set here. Only the two codes carry over:
    // after "05" was remembered for the row code, the next new plot shows "05" there.
    PrepareNewBoxes();
    EditParentID->setText(ParentId);
    EditShifr->setText(RememberedShifr);
    EditCI->setText(RememberedCI);
}

void TFormCadEditDilanka::BShowParentInfoClick()
{
    // Text and layer are read at the click, so an id just typed is looked up before it is saved,
    // and the caller may set the layer after construction.
    ShowParentInfo(EditParentID->text(), FKvartalLayer, TParentKind::Kvartal);
}

void TFormCadEditDilanka::BBrowseShifrClick()
{
    PickCode(EditShifr, ShifrFile, ShifrCaption, false);
}

void TFormCadEditDilanka::BBrowseCIClick()
{
    PickCode(EditCI, CIFile, CICaption, false);
}

QList<TEditorField> TFormCadEditDilanka::ReadFields()
{
    // The order is that of the table. No field has a Missing handler, so a table lacking one of
    // these columns fails both reading and writing.
    return {BoxField(QStringLiteral("parent_id"), EditParentID),
            BoxField(QStringLiteral("obj_id"), EditObjID),
            BoxField(QStringLiteral("fio"), EditFio),
            BoxField(QStringLiteral("address"), EditAddress),
            BoxField(QStringLiteral("cadnum"), EditCadnum),
            BoxField(QStringLiteral("code_shifr"), EditShifr),
            BoxField(QStringLiteral("code_ci"), EditCI),
            BoxField(QStringLiteral("obj_sq"), EditSq),
            BoxField(QStringLiteral("obj_perim"), EditPerim)};
}

void TFormCadEditDilanka::RememberValues()
{
    // An emptied box is remembered as empty too, and the next new plot then starts without that
    // code.
    RememberedShifr = EditShifr->text();
    RememberedCI = EditCI->text();
}

QString TFormCadEditDilanka::TraversalCaption() const
{
    return QStringLiteral("MapX \"Изменение направления обхода участка\"");
}
