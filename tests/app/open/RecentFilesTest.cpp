/*
 * Drives RecentFiles through its public calls: adding, loading and saving the list in an INI file,
 * and building the menu from it. Tests that touch the disk take their path from one helper inside
 * a ScratchDir of their own, so a second object can read back what the first one saved. The order
 * newest first ties the tests together: the item list, the numbered INI keys and the menu
 * positions all follow it.
 */
#include "app/open/RecentFiles.h"
#include "common/TestSupport.h"
#include "core/base/IniFiles.h"

#include <QAction>
#include <QGridLayout>
#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>
#include <gtest/gtest.h>

namespace {

QString Ini(const testsupport::ScratchDir& Scratch)
{
    return Scratch.file("veldmark.ini");
}

} // namespace

TEST(RecentFiles, LoadingStopsAtTheFirstEmptyKey)
{
    testsupport::ScratchDir scratch;
    // File2 is present but empty, so File3 is not taken although it holds a path: a gap ends the
    // list and is not skipped.
    testsupport::writeBytes(Ini(scratch),
                            "[RecentFiles]\r\nFile0=/a/one.tab\r\nFile1=/a/two.gwp\r\nFile2=\r\n"
                            "File3=/a/four.tab\r\n");
    RecentFiles recent;
    recent.Load(Ini(scratch));
    EXPECT_EQ(recent.Items(), (QStringList{"/a/one.tab", "/a/two.gwp"}));
}

TEST(RecentFiles, MissingSettingsGiveAnEmptyList)
{
    testsupport::ScratchDir scratch;
    RecentFiles recent;
    recent.Load(Ini(scratch));
    EXPECT_TRUE(recent.Items().isEmpty());
}

TEST(RecentFiles, NewestFirstWithoutCaseDuplicatesAndWithoutEncodedNames)
{
    RecentFiles recent;
    recent.Add(QStringList{"/d/A.tab", "/d/b.tab"});
    EXPECT_EQ(recent.Items(), (QStringList{"/d/b.tab", "/d/A.tab"}))
        << "the last of several added ends first";
    // Differs from /d/A.tab in case alone, so it replaces that entry, and the new spelling moves
    // to the front.
    recent.Add("/D/a.TAB");
    EXPECT_EQ(recent.Items(), (QStringList{"/D/a.TAB", "/d/b.tab"})) << "one entry, spelled as just opened";
    recent.Add(QStringList{"*2F642F632E746162", "", "/d/c.tab"});
    EXPECT_EQ(recent.Items(), (QStringList{"/d/c.tab", "/D/a.TAB", "/d/b.tab"}));
}

TEST(RecentFiles, The26thEntryDropsTheOldest)
{
    RecentFiles recent;
    for (int i = 0; i < 25; ++i)
        recent.Add(QStringLiteral("/f/%1.tab").arg(i));
    ASSERT_EQ(recent.Items().size(), 25);
    EXPECT_EQ(recent.Items().last(), "/f/0.tab");
    // The list is full with 25 entries, 0 to 24; one more pushes out /f/0.tab and leaves /f/1.tab
    // as the oldest.
    recent.Add("/f/new.tab");
    EXPECT_EQ(recent.Items().size(), 25);
    EXPECT_EQ(recent.Items().first(), "/f/new.tab");
    EXPECT_EQ(recent.Items().last(), "/f/1.tab");
    EXPECT_FALSE(recent.Items().contains("/f/0.tab"));
}

TEST(RecentFiles, SavingThreeEmptiesTheKeysAfterThem)
{
    testsupport::ScratchDir scratch;
    // Old entries beyond the new list must not come back at the next start.
    for (int n = 0; n < 25; ++n)
        ASSERT_TRUE(IniWriteString(Ini(scratch), "RecentFiles", QStringLiteral("File%1").arg(n), "/old.tab"));
    RecentFiles recent;
    recent.Add(QStringList{"/c.tab", "/b.tab", "/a.tab"});
    ASSERT_TRUE(recent.Save(Ini(scratch)));
    EXPECT_EQ(IniReadString(Ini(scratch), "RecentFiles", "File0", "?"), "/a.tab");
    EXPECT_EQ(IniReadString(Ini(scratch), "RecentFiles", "File2", "?"), "/c.tab");
    // The default "?" tells a missing key from an empty one: Save has to leave File3 to File24
    // present with no value.
    for (int n = 3; n < 25; ++n)
        EXPECT_EQ(IniReadString(Ini(scratch), "RecentFiles", QStringLiteral("File%1").arg(n), "?"), "") << n;
    RecentFiles again;
    again.Load(Ini(scratch));
    EXPECT_EQ(again.Items(), recent.Items());
}

TEST(RecentFiles, MenuShowsNamesInColumnsOfTenAndOpensTheFullPath)
{
    RecentFiles recent;
    // Added from 24 down to 0, so t0 is the newest and an entry's index equals the number in its
    // name.
    for (int i = 24; i >= 0; --i)
        recent.Add(QStringLiteral("/data/t%1.tab").arg(i));
    QMenu menu;
    QString opened;
    recent.BuildMenu(&menu, [&opened](const QString& Path) { opened = Path; });
    auto* grid = menu.findChild<QWidget*>("RecentFilesGrid");
    ASSERT_NE(grid, nullptr);
    auto* layout = qobject_cast<QGridLayout*>(grid->layout());
    ASSERT_NE(layout, nullptr);
    // Column is index / 10 and row is index % 10: index 24 sits in column 2, row 4.
    const struct {
        int Index, Row, Column;
    } places[] = {{0, 0, 0}, {9, 9, 0}, {10, 0, 1}, {20, 0, 2}, {24, 4, 2}};
    for (const auto& p : places) {
        auto* button = qobject_cast<QToolButton*>(layout->itemAtPosition(p.Row, p.Column)->widget());
        ASSERT_NE(button, nullptr) << p.Index;
        EXPECT_EQ(button->defaultAction()->objectName(), QStringLiteral("RecentFile%1").arg(p.Index));
        EXPECT_EQ(button->text(), QStringLiteral("t%1.tab").arg(p.Index));
        EXPECT_EQ(button->toolTip(), QStringLiteral("/data/t%1.tab").arg(p.Index));
    }
    menu.findChild<QAction*>("RecentFile10")->trigger();
    EXPECT_EQ(opened, "/data/t10.tab");
}

TEST(RecentFiles, EmptyListShowsNone)
{
    RecentFiles recent;
    QMenu menu;
    recent.BuildMenu(&menu, {});
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(menu.actions().first()->text(), "(нет)");
}
