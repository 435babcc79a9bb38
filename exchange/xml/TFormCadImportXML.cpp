/*
 * Lays out the dialog where the user picks the XML files, the table with its projection, and the
 * kinds of objects to import. The constructor builds two grids and a button row from top to bottom
 * and wires the buttons last. The base class TExchangeImportDialog receives the widgets through
 * setKindBoxes and connectButtons, so each widget has to exist before its pointer is passed there.
 */
#include "exchange/xml/TFormCadImportXML.h"

#include "core/gui/DialogControls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Shared by the three "..." buttons; BFromFileProj has a hint of its own.
const QString DataHint = QStringLiteral("Получить данные с объекта");

} // namespace

TFormCadImportXML::TFormCadImportXML(QWidget* Parent) : TExchangeImportDialog(Parent)
{
    setObjectName(QStringLiteral("FormCadImportXML"));
    setWindowTitle(QStringLiteral("Импорт XML"));
    auto* layout = new QVBoxLayout(this);

    auto* files = new QGridLayout;
    EditFileXML = lineEdit(this, "EditFileXML");
    // Made without a parent: the dialog becomes the parent once the grid joins its layout, and
    // deletes the button with itself.
    BOpenXML = Named(new QPushButton(QStringLiteral("...")), "BOpenXML");
    BOpenXML->setToolTip(DataHint);
    files->addWidget(new QLabel(QStringLiteral("XML:")), 0, 0);
    files->addWidget(EditFileXML, 0, 1);
    files->addWidget(BOpenXML, 0, 2);
    addFileOptions(files);
    layout->addLayout(files);

    auto* table = new QGridLayout;
    // Comes before the inherited file, projection and radio controls are set up and placed in the
    // grid below.
    makeTableControls("Открыть файл и добавить");
    EditProj->setMaxLength(100);
    BBrowseTAB = Named(new QPushButton(QStringLiteral("...")), "BBrowseTAB");
    BBrowseTAB->setToolTip(DataHint);
    table->addWidget(new QLabel(QStringLiteral("Файл:")), 0, 0);
    table->addWidget(EditFileTAB, 0, 1, 1, 2);
    table->addWidget(BBrowseTAB, 0, 3);
    table->addWidget(RadioButtonSave, 1, 1);
    table->addWidget(RadioButtonOpen, 1, 2);
    BBrowseProj = Named(new QPushButton(QStringLiteral("...")), "BBrowseProj");
    BBrowseProj->setToolTip(DataHint);
    BFromFileProj = Named(new QPushButton(QStringLiteral("Из файла")), "BFromFileProj");
    BFromFileProj->setToolTip(
        QStringLiteral("Определить проекцию из файла. Гарантирует точность до 4х знаков. "
                       "По первому файлу"));
    table->addWidget(new QLabel(QStringLiteral("Проекция:")), 2, 0);
    table->addWidget(EditProj, 2, 1, 1, 2);
    table->addWidget(BBrowseProj, 2, 3);
    table->addWidget(BFromFileProj, 3, 3);
    table->addWidget(new QLabel(QStringLiteral("Импортировать:")), 4, 0);
    auto* kinds = new QHBoxLayout;
    CheckBoxUseKv = checkBox(this, "CheckBoxUseKv", "Зона");
    CheckBoxUseDil = checkBox(this, "CheckBoxUseDil", "Участок");
    CheckBoxUseUg = checkBox(this, "CheckBoxUseUg", "Угодья");
    CheckBoxUseObm = checkBox(this, "CheckBoxUseObm", "Ограничения");
    CheckBoxUseSm = checkBox(this, "CheckBoxUseSm", "Смежников");
    for (QCheckBox* box : {CheckBoxUseKv, CheckBoxUseDil, CheckBoxUseUg, CheckBoxUseObm, CheckBoxUseSm})
        kinds->addWidget(box);
    // The five boxes share one cell across columns 1 to 3, so they need no grid columns of their
    // own.
    table->addLayout(kinds, 4, 1, 1, 3);
    // Each box is tied to its flag by a member pointer, not by its place in the row; a new kind
    // needs a box above and a pair here.
    setKindBoxes({{CheckBoxUseKv, &TExchangeImportKinds::Zones},
                  {CheckBoxUseDil, &TExchangeImportKinds::Plots},
                  {CheckBoxUseUg, &TExchangeImportKinds::LandUses},
                  {CheckBoxUseObm, &TExchangeImportKinds::Restrictions},
                  {CheckBoxUseSm, &TExchangeImportKinds::Adjoiners}});
    layout->addLayout(table);

    layout->addLayout(okCancelRow(this, QStringLiteral("Сохранить"), BOk, BCancel));
    // The dialog keeps the size its contents ask for and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(BOpenXML, &QPushButton::clicked, this, [this] { BOpenXMLClick(); });
    connectButtons(EditFileXML, BBrowseTAB, BBrowseProj, BFromFileProj);
}

void TFormCadImportXML::BOpenXMLClick()
{
    // The filter alternates label and pattern: "xml" with *.xml, then "Все файлы" with *.*.
    browseFiles(QStringLiteral("Открыть файл in4"), "OpenDialogXML",
                QStringLiteral("xml|*.xml|Все файлы|*.*"), QStringLiteral("xml"));
}
