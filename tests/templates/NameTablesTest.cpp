// The name tables and small routines of the template files and dialogs: value readers, rectangle
// fitting, information items, alignments and positions, the dialog lists, and system colours drawn
// through the palette.
#include "TemplateTestSupport.h"

#include "app/AppTestSupport.h"
#include "app/mainwindow/TFormMain.h"
#include "core/templates/TemplateColors.h"
#include "templates/model/TTemplate.h"
#include "templates/names/InfoItems.h"
#include "templates/names/TemplateRects.h"
#include "templates/names/TemplateValues.h"
#include "templates/names/TextLayoutNames.h"
#include "templates/objects/DialogCombos.h"
#include "templates/objects/TTemplRegion.h"
#include "templates/window/MainWindowReportsHost.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPalette>

#include <gtest/gtest.h>

using namespace templtest;

// An integer is read only if the whole text is an optional sign followed by digits and fits an
// int. Otherwise the caller's default comes back, here 7, so a stray blank, a letter or a bare
// sign is not read in part.
TEST(TemplateNames, ValuesReadByTheirRules)
{
    EXPECT_EQ(ReadIntValue(QStringLiteral("$PageTop$"), 7), VariableMarker);
    // A leading "$" marks a variable whose value is not known while reading, so a marker number is
    // returned in place of the default; even a lone "$" counts.
    EXPECT_EQ(ReadIntValue(QStringLiteral("$"), 7), -666666);
    EXPECT_EQ(ReadIntValue(QStringLiteral("12a"), 7), 7);
    EXPECT_EQ(ReadIntValue(QStringLiteral("-12"), 7), -12);
    EXPECT_EQ(ReadIntValue(QStringLiteral("+3"), 7), 3);
    EXPECT_EQ(ReadIntValue(QStringLiteral(" 3"), 7), 7);
    EXPECT_EQ(ReadIntValue(QStringLiteral("-"), 7), 7);
    EXPECT_EQ(ReadIntValue(QStringLiteral(""), 7), 7);
    EXPECT_EQ(ReadIntValue(QStringLiteral("2147483647"), 7), 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so the minus sign would be
    // applied to a wider type.
    EXPECT_EQ(ReadIntValue(QStringLiteral("-2147483648"), 7), -2147483647 - 1);
    // One past the largest int, and then a number too long even for 64 bits: both give the default
    // and neither wraps round.
    EXPECT_EQ(ReadIntValue(QStringLiteral("2147483648"), 7), 7);
    EXPECT_EQ(ReadIntValue(QStringLiteral("99999999999999999999"), 7), 7);
    EXPECT_DOUBLE_EQ(ReadFloatValue(QStringLiteral("1.5"), 9), 1.5);
    // The decimal sign is the point whatever the locale. "nan" is refused although Qt's own number
    // parsing accepts it, so no such value can slip into later arithmetic.
    EXPECT_DOUBLE_EQ(ReadFloatValue(QStringLiteral("1,5"), 9), 9);
    EXPECT_DOUBLE_EQ(ReadFloatValue(QStringLiteral("nan"), 9), 9);
    EXPECT_TRUE(YesNoToBool(QStringLiteral("Да"), false));
    EXPECT_FALSE(YesNoToBool(QStringLiteral("Нет"), true));
    // The words are matched with their case, so "да" is neither yes nor no. Asking with both
    // defaults shows that the default is what comes back.
    EXPECT_TRUE(YesNoToBool(QStringLiteral("да"), true));
    EXPECT_FALSE(YesNoToBool(QStringLiteral("да"), false));
    EXPECT_EQ(BoolToYesNo(true), QStringLiteral("Да"));
    EXPECT_EQ(BoolToYesNo(false), QStringLiteral("Нет"));

    QString key, value;
    // The line is cut at the first " = " with both blanks, so a value may itself contain " = ".
    // Without the closing blank there is no separator and the whole line becomes the key, with an
    // empty value.
    SplitKeyValue(QStringLiteral("CustomFields = a = b"), key, value);
    EXPECT_EQ(key, QStringLiteral("CustomFields"));
    EXPECT_EQ(value, QStringLiteral("a = b"));
    SplitKeyValue(QStringLiteral("Background = "), key, value);
    EXPECT_EQ(key, QStringLiteral("Background"));
    EXPECT_EQ(value, QString());
    SplitKeyValue(QStringLiteral("Background ="), key, value);
    EXPECT_EQ(key, QStringLiteral("Background ="));
    SplitKeyValue(QStringLiteral("End Object"), key, value);
    EXPECT_EQ(key, QStringLiteral("End Object"));
    EXPECT_TRUE(value.isEmpty());
}

// Both sides are scaled by the ratio of the tighter side. For 200 x 100 in 50 x 50 the width
// decides and the height is 100 x 50 / 200 = 25; in 100 x 20 the height decides and the width is
// 200 x 20 / 100 = 40.
TEST(TemplateNames, FitRectKeepsTheProportions)
{
    const struct {
        int W, H, MaxW, MaxH;
        TRect Fit;
    } cases[] = {
        {200, 100, 50, 50, {0, 0, 50, 25}},  {100, 200, 50, 50, {0, 0, 25, 50}},
        {100, 100, 40, 60, {0, 0, 40, 40}},  {200, 100, 100, 20, {0, 0, 40, 20}},
        {100, 200, 20, 100, {0, 0, 20, 40}}, {0, 0, 30, 10, {0, 0, 10, 10}},
        {5, 0, 30, 10, {0, 0, 30, 0}},       {3, 1, 5, 5, {0, 0, 5, 2}}, // 1.67 rounds to 2
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.W << " x " << c.H << " in " << c.MaxW << " x " << c.MaxH);
        TRect r;
        FitRect(c.W, c.H, c.MaxW, c.MaxH, r);
        EXPECT_EQ(r, c.Fit);
    }
    TRect moved;
    // The shift applies to both corners, 1 and 3 by 10, 2 and 4 by -1, so the size stays as it
    // was.
    OffsetRectBy(TRect{1, 2, 3, 4}, 10, -1, moved);
    EXPECT_EQ(moved, (TRect{11, 1, 13, 3}));
}

// An alias is accepted on reading but its code has one name of its own: "Код 6-зем" gives 7, and 7
// gives "Шифр рядка". A file read with the alias and saved again would therefore carry the other
// name.
TEST(TemplateNames, InformationItemsAndTheirAliases)
{
    EXPECT_EQ(InfoItemFromName(QStringLiteral("Участок - Код 6-зем"), 0), 7);
    EXPECT_EQ(InfoItemName(7), QStringLiteral("Участок - Шифр рядка"));
    EXPECT_EQ(InfoItemFromName(QStringLiteral("Участок - Название 6-зем"), 0), 8);
    EXPECT_EQ(InfoItemFromName(QStringLiteral("Участок - Каталог координат (дируглы)"), 0), 12);
    EXPECT_EQ(InfoItemName(12), QStringLiteral("Участок - Каталог дируглов"));
    EXPECT_EQ(InfoItemFromName(QStringLiteral("масштаб"), -1), -1);
    // Codes start at 1, so 0 and the 87 past the end have no name.
    EXPECT_EQ(InfoItemName(0), QString());
    EXPECT_EQ(InfoItemName(87), QString());
    // Reading a name back must give its own code. Two codes sharing a name, or an alias taken over
    // by another item, would show up here.
    for (int code = 1; code <= InfoItemCount; ++code) {
        SCOPED_TRACE(code);
        ASSERT_FALSE(InfoItemName(code).isEmpty());
        EXPECT_EQ(InfoItemFromName(InfoItemName(code), 0), code);
    }
    EXPECT_EQ(InfoItemName(86), QStringLiteral("Участок - Расстояния до пунктов ДГМ"));
    // The short items have a numbering of their own, and a name from the full table is not found
    // among them.
    EXPECT_EQ(ShortInfoItemFromName(QStringLiteral("Сводная (краткая)"), 0), 8);
    EXPECT_EQ(ShortInfoItemFromName(QStringLiteral("Участок - Площадь"), 0), 0);
}

// One loop checks both tables through function pointers. The position of a name in its list is its
// code, so reordering a list would change what the stored numbers mean.
TEST(TemplateNames, AlignmentsAndPositionsReadBackEveryName)
{
    const struct {
        QStringList (*Names)();
        int (*FromName)(const QString&, int);
        QString (*Name)(int);
        int Count;
    } tables[] = {{&AlignNames, &AlignFromName, &AlignName, 4},
                  {&PositionNames, &PositionFromName, &PositionName, 3}};
    for (const auto& t : tables) {
        const QStringList names = t.Names();
        ASSERT_EQ(names.size(), t.Count);
        for (int i = 0; i < names.size(); ++i) {
            SCOPED_TRACE(names[i].toStdString());
            EXPECT_EQ(t.FromName(names[i], -1), i);
            EXPECT_EQ(t.Name(t.FromName(names[i], -1)), names[i]);
        }
        // The count is the first code past the end and has no name; a name in lower case is not
        // recognised either.
        EXPECT_EQ(t.Name(t.Count), QString());
        EXPECT_EQ(t.FromName(names[0].toLower(), -1), -1);
    }
    EXPECT_EQ(AlignName(taJustify), QStringLiteral("По ширине"));
    EXPECT_EQ(PositionFromName(QStringLiteral("Вертикально2"), 0), tpVertical2);
}

TEST(TemplateNames, DialogListsHoldTheirItems)
{
    ObjsScope objs;
    EXPECT_TRUE(DialogComboItems(dckLandUseCodes).isEmpty()); // no "code_6zem.txt"
    QComboBox combo;
    FillDialogCombo(&combo, dckLandUseCodes);
    EXPECT_EQ(combo.count(), 0);

    ASSERT_TRUE(
        testsupport::writeBytes(objs.App(QStringLiteral("code_6zem.txt")),
                                engine::Cp1251Encode(QStringLiteral("*1.1=Рілля\r\n\r\n1.2=Сад\r\nНовый "
                                                                    "классификатор по 1051\r\n2=Інше\r\n"))));
    // The leading "*" is dropped and the blank line skipped. Neither the heading line about the
    // other classifier nor the "2=Інше" after it reaches the list.
    EXPECT_EQ(DialogComboItems(dckLandUseCodes),
              (QStringList{QStringLiteral("1.1=Рілля"), QStringLiteral("1.2=Сад")}));

    EXPECT_EQ(DialogComboItems(dckPenStyles).first(), QStringLiteral("Нет"));
    EXPECT_EQ(DialogComboItems(dckPenStyles).size(), 6);
    EXPECT_EQ(DialogComboItems(dckHatches),
              (QStringList{"Нет", "Горизонтальная", "Вертикальная", "Пересечение", "Диагональное пересечение",
                           "Диагональное влево", "Диагональное вправо", "Точки", "Точки 2", "Точки 3",
                           "Диагональные точки"}));
    const QStringList info = DialogComboItems(dckInfoItems);
    // The 5 separators leave 63 real items, fewer than the names the table holds, and they take up
    // places in the list. A list position is thus no item code; the text has to be looked up.
    EXPECT_EQ(info.size(), 68);
    EXPECT_EQ(info.count(QStringLiteral("---")), 5);
    EXPECT_EQ(info.indexOf(QStringLiteral("---")), 19);
    EXPECT_EQ(info.last(), QStringLiteral("Масштаб"));
    EXPECT_EQ(DialogComboItems(dckShortInfoItems).size(), 6);
    // No host is passed here, so there are no windows to list and just the entry for none remains.
    EXPECT_EQ(DialogComboItems(dckMapWindows), QStringList{QStringLiteral("[нет]")});
    EXPECT_TRUE(DialogComboItems(9).isEmpty());

    QComboBox yesNo;
    yesNo.setEditable(true);
    // Filling keeps the text that was in the box and selects the entry it matches. Case does not
    // matter for this, unlike in YesNoToBool: "нет" finds "Нет".
    yesNo.setEditText(QStringLiteral("нет"));
    FillDialogCombo(&yesNo, dckYesNo);
    EXPECT_EQ(yesNo.currentIndex(), 1);

    // Written out of order and with a library file among them, to show that the list is sorted and
    // holds just the .pet files.
    WriteLines(objs.Objs(QStringLiteral("b.pet")), {});
    WriteLines(objs.Objs(QStringLiteral("a.pet")), {});
    WriteLines(objs.Objs(QStringLiteral("c.peo")), {});
    QListWidget list;
    FillFileList(&list, dckTemplateFiles);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.item(0)->text(), QStringLiteral("a.pet"));
    EXPECT_EQ(list.currentRow(), 0);
    QComboBox files;
    files.setEditable(true);
    files.setEditText(QStringLiteral("b.pet"));
    FillFileList(&files, dckTemplateFiles);
    // The text typed before filling decides the selection, so it is the second file here, whereas
    // the plain list above starts on its first row.
    EXPECT_EQ(files.currentIndex(), 1);
}

class TemplateMapWindowList : public AppTest {};

TEST_F(TemplateMapWindowList, TheMapWindowsOfTheMainWindowInTheirOrder)
{
    TFormMain main;
    for (const QString& name : {QStringLiteral("Карта :: dilanka"), QStringLiteral("Карта :: roads")}) {
        auto* map = new FakeMapWindow(name);
        SetWindowKind(map, wkMap);
        main.AddChildWindow(map);
    }
    // A child window of another kind, which must not turn up among the maps.
    auto* table = new QWidget;
    table->setWindowTitle(QStringLiteral("Таблица"));
    SetWindowKind(table, wkTable);
    main.AddChildWindow(table);
    QComboBox combo;
    TMainWindowReportsHost host(&main);
    // The host gives access to the main window. With none at entry 0, the position of a map in the
    // box is its number counted from 1, as the map object and its MapWnd line use it.
    FillDialogCombo(&combo, dckMapWindows, &host);
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("[нет]"));
    EXPECT_EQ(combo.itemText(1), QStringLiteral("Карта :: dilanka"));
    EXPECT_EQ(combo.itemText(2), QStringLiteral("Карта :: roads"));
}

TEST(TemplateNames, SystemColoursAreDrawnInThePalettesColours)
{
    const UnitsScope units(2.0);
    TTemplate t;
    TTemplRegion region(&t);
    region.FBrush.BackColor = ReadColorValue(QStringLiteral("clBtnFace"), 0);
    region.FWidth = region.FHeight = 20;
    // The region is drawn from a recorded picture, so recording comes after the brush and size are
    // set. At scale 2 the 20 unit square covers 40 pixels, which puts pixel (20, 20) in its
    // middle.
    region.RebuildMetafile();
    const QImage image = Play(*region.FMetafile, 50, 50);
    const QColor button = QApplication::palette().color(QPalette::Active, QPalette::Button);
    EXPECT_TRUE(Near(image.pixel(20, 20), button)) << QColor(image.pixel(20, 20)).name().toStdString();
    // Guards against the number behind the system colour being drawn as if it were an ordinary
    // colour.
    EXPECT_FALSE(Near(image.pixel(20, 20), QColor(0x0F, 0, 0)));
}
