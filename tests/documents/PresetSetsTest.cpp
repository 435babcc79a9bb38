// Preset sets with real workspaces: the current view kept as a set in PreSetsGWP, and a set's
// button that closes every window and opens its workspace.
#include "WorkspaceTestSupport.h"

#include "app/layerpanel/TFormPresetSettings.h"

#include <QAction>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

// Keeps the current view of a map window as preset sets, then changes the view and brings the
// saved one back with a set's button. The dialog script adds the sets and confirms; confirming
// writes one workspace file per set and fills the form's list, from which the tool buttons are
// numbered starting at 0. Pressing a button replaces the open window with one built from the file.
// A second pass through the dialog, cancelled, must leave the list and buttons alone.
TEST_F(WorkspaceTest, TheCurrentViewBecomesAPresetSetThatReopensIt)
{
    const QString plots = Table(QStringLiteral("shared/plots.tab"), 0, 0, 10);
    const QString roads = Table(QStringLiteral("shared/roads.tab"), 20, 20, 10);
    const QString folder = GlobalVar.Settings.AppDir + QStringLiteral("/PreSetsGWP");
    testsupport::DialogScripts dialogs;

    TFormMain form;
    form.resize(1000, 700);
    form.show();
    form.OpenFiles({plots, roads}, nullptr, 0, false);
    ASSERT_EQ(Maps(form).size(), 1);
    ASSERT_EQ(DataLayerNames(Maps(form).first()->Map()).size(), 2);

    dialogs.Then([&](QDialog& D) {
        auto& d = dynamic_cast<TFormMapPreSetsSettings&>(D);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Наборы"));
        EXPECT_FALSE(d.BOk->isEnabled());
        d.BAddCurr->click();
        // The second click meets a name already in use, so the new set gets the suffix _2, which
        // also keeps the two file names apart.
        d.BAddCurr->click();
        ASSERT_EQ(d.NodeCount(), 2);
        EXPECT_EQ(d.TreeViewLayers->topLevelItem(0)->text(0), QStringLiteral("Рабочий набор"));
        EXPECT_EQ(d.TreeViewLayers->topLevelItem(1)->text(0), QStringLiteral("Рабочий набор_2"));
        d.BOk->click();
    });
    form.Action(QStringLiteral("ACT_PRESETS"))->trigger();
    EXPECT_EQ(dialogs.Pending(), 0);
    const QString first = folder + QStringLiteral("/Рабочий набор.gwp");
    ASSERT_TRUE(QFileInfo::exists(first));
    ASSERT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Рабочий набор_2.gwp")));
    ASSERT_EQ(form.FPreSets.size(), 2);
    EXPECT_EQ(form.FPreSets[0].FileName, first);
    EXPECT_EQ(form.FPreSets[1].Description, QStringLiteral("Рабочий набор_2"));
    // The workspace is decoded from Windows-1251 before its text is searched.
    const QString text = engine::Cp1251Decode(testsupport::readBytes(first));
    EXPECT_TRUE(text.startsWith(QStringLiteral("!version 1")));
    EXPECT_TRUE(text.contains(QStringLiteral("plots.tab")));

    // The view changes; the set's button brings the saved one back in a new window.
    QPointer<TFormMainMap> before = Maps(form).first();
    // Closing one of the two tables makes the view differ from the saved one, so two layers later
    // can only come from the workspace.
    before->CloseTablesByFile({roads}, true);
    ASSERT_EQ(DataLayerNames(before->Map()), QStringList{QStringLiteral("plots")});
    QToolButton* button = form.findChild<QToolButton*>(QStringLiteral("TOOL_PRESETS_ITEM0"));
    ASSERT_NE(button, nullptr);
    button->click();
    // The QPointer turns null once the old window is destroyed. Both conditions are awaited, since
    // one window alone could still be the old one.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !before && Maps(form).size() == 1; }))
        << "old window alive: " << bool(before) << ", windows: " << Maps(form).size()
        << ", messages: " << [&] {
               QStringList t;
               for (const auto& m : Messages.Shown)
                   t << m.Text;
               return t.join(u'|').toStdString();
           }();
    QStringList layers = DataLayerNames(Maps(form).first()->Map());
    // Sorted because only the set of layers matters here, not their order.
    layers.sort();
    EXPECT_EQ(layers, (QStringList{QStringLiteral("plots"), QStringLiteral("roads")}));
    EXPECT_TRUE(ErrorTexts().isEmpty()) << ErrorTexts().join('|').toStdString();

    // Cancelled, the lists stay as they are.
    dialogs.Then([](QDialog& D) {
        auto& d = dynamic_cast<TFormMapPreSetsSettings&>(D);
        d.TreeViewLayers->setCurrentItem(d.TreeViewLayers->topLevelItem(0));
        // The deletion happens in the dialog's own list only; cancelling discards it.
        d.BDel->click();
        d.BCancel->click();
    });
    form.Action(QStringLiteral("ACT_PRESETS"))->trigger();
    EXPECT_EQ(form.FPreSets.size(), 2);
    EXPECT_NE(form.findChild<QToolButton*>(QStringLiteral("TOOL_PRESETS_ITEM1")), nullptr);
}
