/*
 * Lays out the IN4 import dialog on top of TExchangeImportDialog. The constructor makes the
 * widgets special to IN4 and places the base class's shared ones, such as the table path and the
 * projection, among them. It then tells the base which check box stands for which member of
 * TExchangeImportKinds and hands it the buttons to connect. Picking the IN4 files goes through the
 * base's browseFiles.
 */
#include "exchange/in4/TFormCadImportIN4.h"

#include "core/gui/DialogControls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFormCadImportIN4::TFormCadImportIN4(QWidget* Parent) : TExchangeImportDialog(Parent)
{
    setObjectName(QStringLiteral("FormCadImportIN4"));
    setWindowTitle(QStringLiteral("Импорт IN4"));
    auto* layout = new QVBoxLayout(this);

    auto* in4 = Named(new QGroupBox(QStringLiteral("Файлы IN4")), "GroupBoxIN4");
    auto* in4Layout = new QGridLayout(in4);
    EditFileIN4 = lineEdit(this, "EditFileIN4");
    BFileIN4 = Named(new QPushButton(QStringLiteral("...")), "BFileIN4");
    in4Layout->addWidget(new QLabel(QStringLiteral("IN4:")), 0, 0);
    in4Layout->addWidget(EditFileIN4, 0, 1);
    in4Layout->addWidget(BFileIN4, 0, 2);
    // The base gets the same grid, whose row 0 is already taken by the path line.
    addFileOptions(in4Layout);
    layout->addWidget(in4);

    auto* mode = new QHBoxLayout;
    RadioButtonCatalog =
        Named(new QRadioButton(QStringLiteral("В кадастровый каталог")), "RadioButtonCatalog");
    // With this button disabled and the other one checked at the start, the user cannot leave the
    // build mode.
    RadioButtonCatalog->setEnabled(false);
    RadioButtonBuild = Named(new QRadioButton(QStringLiteral("Отстроить объекты")), "RadioButtonBuild");
    RadioButtonBuild->setChecked(true);
    mode->addWidget(RadioButtonCatalog);
    mode->addWidget(RadioButtonBuild);
    mode->addStretch();
    layout->addLayout(mode);

    GroupBoxDil = Named(new QGroupBox(QStringLiteral("Таблица")), "GroupBoxDil");
    auto* table = new QGridLayout(GroupBoxDil);
    // Must come before the grid is filled: EditFileTAB, RadioButtonSave, RadioButtonOpen and
    // EditProj are placed below but not created in this constructor.
    makeTableControls("Добавить к существующей");
    BFileTAB = Named(new QPushButton(QStringLiteral("...")), "BFileTAB");
    table->addWidget(new QLabel(QStringLiteral("Файл:")), 0, 0);
    // Spans columns 1 and 2, so the two radio buttons of the next row fit side by side beneath it.
    table->addWidget(EditFileTAB, 0, 1, 1, 2);
    table->addWidget(BFileTAB, 0, 3);
    table->addWidget(RadioButtonSave, 1, 1);
    table->addWidget(RadioButtonOpen, 1, 2);
    BProj = Named(new QPushButton(QStringLiteral("...")), "BProj");
    BProjFromFile = Named(new QPushButton(QStringLiteral("Из файла")), "BProjFromFile");
    table->addWidget(new QLabel(QStringLiteral("Проекция:")), 2, 0);
    table->addWidget(EditProj, 2, 1, 1, 2);
    table->addWidget(BProj, 2, 3);
    table->addWidget(BProjFromFile, 3, 3);
    auto* kinds = new QHBoxLayout;
    CheckBoxUseKv = checkBox(this, "CheckBoxUseKv", "Квартал");
    CheckBoxUseDil = checkBox(this, "CheckBoxUseDil", "Участок");
    CheckBoxUseUg = checkBox(this, "CheckBoxUseUg", "Угодья");
    CheckBoxUseSm = checkBox(this, "CheckBoxUseSm", "Смежников");
    for (QCheckBox* box : {CheckBoxUseKv, CheckBoxUseDil, CheckBoxUseUg, CheckBoxUseSm})
        kinds->addWidget(box);
    table->addLayout(kinds, 4, 1, 1, 3);
    // "Квартал" is the exchange imports' zone switch.
    setKindBoxes({{CheckBoxUseKv, &TExchangeImportKinds::Zones},
                  {CheckBoxUseDil, &TExchangeImportKinds::Plots},
                  {CheckBoxUseUg, &TExchangeImportKinds::LandUses},
                  {CheckBoxUseSm, &TExchangeImportKinds::Adjoiners}});
    layout->addWidget(GroupBoxDil);

    layout->addLayout(okCancelRow(this, QStringLiteral("Сохранить"), BOk, BCancel));
    // Ties the window to the size its layout asks for, so it follows when GroupBoxDil is hidden or
    // shown, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Connected after RadioButtonBuild was checked, so that first change does not reach the group
    // box, which is visible by default anyway.
    connect(RadioButtonBuild, &QRadioButton::toggled, GroupBoxDil, &QWidget::setVisible);
    connect(BFileIN4, &QPushButton::clicked, this, [this] { BFileIN4Click(); });
    // Stays near the end because the field and the buttons passed here must exist by now.
    connectButtons(EditFileIN4, BFileTAB, BProj, BProjFromFile);
}

void TFormCadImportIN4::BFileIN4Click()
{
    // The filter is a row of title and mask pairs divided by "|": "in4" with *.in4, then all files
    // with *.*.
    browseFiles(QStringLiteral("Открыть файл in4"), "OpenDialogIN4",
                QStringLiteral("in4|*.in4|Все файлы|*.*"));
}
