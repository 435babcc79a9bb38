// MapInfo workspaces (".wor") written by hand as MapInfo writes them, opened through the main
// window's file opening.
#include "WorkspaceTestSupport.h"

#include "documents/TFormWorkspaceLocateFile.h"
#include "engine/Dataset.h"

#include <QCheckBox>
#include <QPushButton>

// Writes workspace files and small tables to disk, opens them with TFormMain::OpenFiles and
// compares the resulting map windows, layers, label settings and error texts with the lines
// written. A "Map From" gives a window with its tables from top to bottom, and the "Set Map" lines
// after it set up that window or one of its layers. An alias that can't be resolved is reported
// and left out while the rest still opens. A script for a dialog has to be queued before
// OpenFiles.
TEST_F(WorkspaceTest, MapInfoWorkspacesOpenTheirMapWindows)
{
    testsupport::DialogScripts dialogs;
    Table(QStringLiteral("mi/a.tab"), 0, 0, 10);
    Table(QStringLiteral("mi/Данные/b.tab"), 50, 50, 10);
    auto wor = [&](const QString& Name, const QString& MapFrom, const QStringList& More = {}) {
        // The order of the lines carries meaning: aliases are declared before "Map From" uses
        // them, and Zoom stands once for the map and once, after "Layer 1", for that layer. More
        // is added at the end, so a "Map From" in it begins a second window after the first one is
        // fully described.
        QStringList lines{"!Workspace",
                          "!Version 950",
                          "!Charset WindowsCyrillic",
                          "Open Table \"a\" As A Interactive",
                          "Open Table \"Данные\\b\" As B Interactive",
                          MapFrom,
                          "  Position (0.05,0.05) Units \"in\"",
                          "Set Map",
                          "  Center (100,200)",
                          "  Zoom 500 Units \"m\"",
                          "  Preserve Zoom Display Zoom",
                          "Set Map",
                          "  Layer 1",
                          "    Display Off",
                          "    Zoom (0, 5000) Units \"m\"",
                          "    centroids on",
                          "    Label Line Arrow Position Above Right Font (\"Arial\",0,9,0) Pen (1,2,0)",
                          "      With Str$(Area(Object, \"sq m\"))",
                          "      Parallel On Auto On Overlap Off Duplicates On Offset 4 Max 20",
                          "      Visibility On"};
        return Workspace(QStringLiteral("mi/") + Name, lines + More);
    };
    struct Case {
        const char* Name;
        const char* MapFrom;
    };
    // The alias list must read the same with and without a blank after the comma.
    for (const Case& c : {Case{"plain.wor", "Map From A,B"}, Case{"blanks.wor", "Map From A, B"}}) {
        SCOPED_TRACE(c.Name);
        TFormMain form;
        form.resize(800, 600);
        form.show();
        form.OpenFiles({wor(QString::fromLatin1(c.Name), QString::fromLatin1(c.MapFrom))}, nullptr, 0, false);
        ASSERT_EQ(Maps(form).size(), 1) << ErrorTexts().join("\n").toStdString();
        TFormMainMap* w = Maps(form).first();
        engine::Map& map = w->Map();
        EXPECT_EQ(DataLayerNames(map), (QStringList{"a", "b"})); // B at the bottom, A on top
        EXPECT_NEAR(map.CenterX(), 100, 1e-9);
        EXPECT_NEAR(map.CenterY(), 200, 1e-9);
        EXPECT_NEAR(map.Zoom(), 500, 1e-9);
        EXPECT_EQ(map.MapUnit(), 7);
        engine::Layer& a = map.Layers().Item(QStringLiteral("a"));
        // Layer 1 is the first name of "Map From", so "Display Off" hides a and leaves b visible.
        EXPECT_FALSE(a.Visible());
        EXPECT_TRUE(map.Layers().Item(QStringLiteral("b")).Visible());
        // Zoom after "Layer 1" is the layer's range, not the map's zoom.
        EXPECT_TRUE(a.ZoomLayer());
        EXPECT_EQ(a.ZoomMin(), 0);
        EXPECT_EQ(a.ZoomMax(), 5000);
        EXPECT_TRUE(a.ShowCentroids());
        const engine::LabelProperties& lp = a.LabelProperties();
        // Arrow is read as line type 2 and "Above Right" as position 3.
        EXPECT_EQ(lp.LineType(), 2);
        EXPECT_EQ(lp.Position(), 3);
        EXPECT_TRUE(lp.Visible());
        EXPECT_TRUE(lp.Parallel());
        EXPECT_TRUE(lp.Duplicate());
        EXPECT_FALSE(lp.Overlap());
        EXPECT_EQ(lp.Offset(), 4);
        EXPECT_EQ(lp.LabelMax(), 20);
        EXPECT_TRUE(a.AutoLabel());
        // The expression after With becomes the data field, with "Object" rewritten to "Obj"; the
        // dataset is asked for its value under that rewritten name below.
        EXPECT_EQ(lp.DataField(), QStringLiteral("Str$(Area(Obj, \"sq m\"))"));
        TMapXLayer* rec = w->FindRecord(QStringLiteral("a"));
        ASSERT_NE(rec, nullptr);
        ASSERT_NE(rec->GetDataset(), nullptr);
        // The computed field gives the area of the 10 m square.
        EXPECT_EQ(rec->GetDataset()->Value(1, lp.DataField()), QStringLiteral("100"));
        EXPECT_TRUE(ErrorTexts().isEmpty()) << ErrorTexts().join("\n").toStdString();
    }

    {
        SCOPED_TRACE("unknown alias, two map windows");
        TFormMain form;
        form.resize(800, 600);
        form.show();
        form.OpenFiles({wor(QStringLiteral("two.wor"), QStringLiteral("Map From A,C"),
                            {"Map From B", "Set Map", "  Center (55,55)"})},
                       nullptr, 0, false);
        // C is declared nowhere. It costs one message only: the first window still opens with a,
        // and the second is read as well.
        EXPECT_EQ(ErrorTexts(),
                  QStringList{QStringLiteral("Операция: Открыть рабочий набор Mapinfo\rНе найден по "
                                             "псевдониму: \"C\" файл таблицы.")});
        ASSERT_EQ(Maps(form).size(), 2);
        QStringList second;
        // The windows are told apart by their layers, so the checks don't depend on the order in
        // which Maps lists them.
        for (TFormMainMap* w : Maps(form))
            if (DataLayerNames(w->Map()) == QStringList{"b"})
                second << w->windowTitle();
        EXPECT_EQ(second.size(), 1);
        bool firstHasA = false;
        for (TFormMainMap* w : Maps(form))
            firstHasA = firstHasA || DataLayerNames(w->Map()) == QStringList{"a"};
        EXPECT_TRUE(firstHasA);
    }
}

TEST_F(WorkspaceTest, MapInfoTablesAreFoundInAnyCaseAndMissingOnesAskedFor)
{
    testsupport::DialogScripts dialogs;
    const QString a = Table(QStringLiteral("case/a.tab"), 0, 0, 10);
    const QString b = Table(QStringLiteral("case/Данные/b.tab"), 50, 50, 10);
    const QString ws = Workspace(QStringLiteral("case/old.wor"),
                                 {"!Workspace", "OPEN TABLE \"A\" AS A Interactive",
                                  "Open Table \"C:\\old\\plots\" As P Interactive",
                                  "open table \"Данные\\B.TAB\" as B", "Open Table \"lost\" As L",
                                  "Map From A, P, B, L"});
    // The drive path is no path here: asked for, and skipped with every later missing table.
    dialogs.Then([](QDialog& d) {
        auto& locate = dynamic_cast<TFormWorkspaceLocateFile&>(d);
        EXPECT_EQ(locate.FFileNameIn, QStringLiteral("C:/old/plots.tab"));
        // Ticked before the click, because BSkip ends the dialog. The choice then covers lost.tab
        // too, which is why Shown holds a single dialog although two tables are missing.
        locate.CheckBoxSkipAll->setChecked(true);
        locate.BSkip->click();
    });
    TFormMain form;
    form.resize(800, 600);
    form.show();
    form.OpenFiles({ws}, nullptr, 0, false);
    EXPECT_EQ(dialogs.Shown, QStringList{"FormWorkspaceLocateFile"});
    ASSERT_EQ(Maps(form).size(), 1);
    TFormMainMap* w = Maps(form).first();
    // P and L leave no empty layers behind; a and b keep their order from "Map From".
    EXPECT_EQ(DataLayerNames(w->Map()), (QStringList{"a", "b"}));
    ASSERT_NE(w->FindRecord(QStringLiteral("a")), nullptr);
    ASSERT_NE(w->FindRecord(QStringLiteral("b")), nullptr);
    // The record holds the name as it is on disk, a.tab, and not "A" as the workspace spells it.
    EXPECT_EQ(w->FindRecord(QStringLiteral("a"))->FileName, a);
    EXPECT_EQ(w->FindRecord(QStringLiteral("b"))->FileName, b);
    // One message for each alias left out, also after skipping, and in reverse of "Map From": L
    // comes before P.
    EXPECT_EQ(ErrorTexts(),
              (QStringList{QStringLiteral("Операция: Открыть рабочий набор Mapinfo\rНе найден по псевдониму: "
                                          "\"L\" файл таблицы."),
                           QStringLiteral("Операция: Открыть рабочий набор Mapinfo\rНе найден по псевдониму: "
                                          "\"P\" файл таблицы.")}));
}
