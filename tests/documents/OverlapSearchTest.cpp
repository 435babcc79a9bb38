// "Найти пересечения с выделенным" as the surveyor runs it from the main window: the report of
// overlaps in hectares and square metres, touching neighbours in either mode, lines and points,
// the plot's own table, the count box and the selection of what was found.
#include "MapObjectToolsSupport.h"

#include "app/mapwindow/TFormMainMap.h"
#include "core/gui/TFormDlgEditFile.h"
#include "documents/DocumentSettings.h"
#include "documents/OverlapSearch.h"
#include "documents/TFormGetTables.h"

#include "core/base/Strings.h"
#include "core/geometry/FeatureGeometry.h"
#include "engine/FeatureFactory.h"

#include <QListWidget>
#include <QPlainTextEdit>

namespace {

class OverlapSearch : public MapObjectTools {
protected:
    // plots: 1 the selected 100 m square at the origin, 2 a neighbour touching its right side;
    // inner: 1 the lower half of the plot; misc: a crossing line, a line touching a corner, a point
    // inside, a text inside.
    std::unique_ptr<TFormMain> OpenPlots()
    {
        engine::Fields fields;
        fields.AddIntegerField(QStringLiteral("id"));
        const QString plots =
            Objects(QStringLiteral("ov/plots.tab"), fields, {Rect(0, 0, 100, 100), Rect(100, 0, 100, 100)});
        const QString inner = Objects(QStringLiteral("ov/inner.tab"), fields, {Rect(0, 0, 100, 50)});
        engine::Points crossing, touching;
        crossing.AddXY(-50, 20);
        crossing.AddXY(150, 20);
        touching.AddXY(100, 100);
        touching.AddXY(150, 150);
        const auto& f = Factory.FeatureFactory();
        const QString misc =
            Objects(QStringLiteral("ov/misc.tab"), fields,
                    {f.CreateLine(crossing), f.CreateLine(touching), f.CreateSymbol(engine::Point(30, 30)),
                     f.CreateText(engine::Point(60, 60), QStringLiteral("t"))});
        auto form = Open({plots, inner, misc});
        SelectPlot();
        return form;
    }
    // Only the plot selected (the search selects what it found).
    void SelectPlot()
    {
        for (const QString& name : {QStringLiteral("inner"), QStringLiteral("misc")})
            LayerOf(name).Selection().ClearSelection();
        LayerOf(QStringLiteral("plots"))
            .Selection()
            .Replace(LayerOf(QStringLiteral("plots")).GetFeatureByID(1));
        EXPECT_TRUE(
            testsupport::WaitUntil([&] { return Map->GetSelectedLayerName() == QStringLiteral("plots"); }));
    }
    // Picks Tables, sets the parameters and returns the report (empty when none was shown).
    std::string Search(TFormMain& Form, const QStringList& Tables, int Mode, bool Details,
                       const QString& Unit)
    {
        Dialogs.Then([Tables](QDialog& D) {
            auto& pick = dynamic_cast<TFormGetTables&>(D);
            for (int i = 0; i < pick.ListBoxFiles->count(); ++i)
                pick.ListBoxFiles->item(i)->setSelected(Tables.contains(pick.ListBoxFiles->item(i)->text()));
            pick.BOk->click();
        });
        Dialogs.Then([=](QDialog&) {
            EXPECT_EQ(FormDialog->windowTitle(), QStringLiteral("Параметры"));
            qobject_cast<QComboBox*>(FormDialog->FieldControl(QStringLiteral("B0")))->setCurrentIndex(Mode);
            qobject_cast<QCheckBox*>(FormDialog->FieldControl(QStringLiteral("B1")))->setChecked(Details);
            Choose(qobject_cast<QComboBox*>(FormDialog->FieldControl(QStringLiteral("B2"))), Unit);
            FormDialog->BSave->click();
        });
        QString report;
        if (Details)
            Dialogs.Then([&](QDialog& D) {
                auto& viewer = dynamic_cast<TFormDlgEditFile&>(D);
                EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Результат проверки наложений"));
                EXPECT_EQ(viewer.FileName, QStringLiteral("Проверка.txt"));
                report = viewer.Lines().join(QChar(13));
                viewer.reject();
            });
        Trigger(Form, "ACT_EXCERPTS_FINDINTERSECT");
        EXPECT_EQ(Dialogs.Pending(), 0);
        return report.toStdString();
    }
};

} // namespace

TEST_F(OverlapSearch, ReportsOverlapsAndTouchingNeighboursByMode)
{
    auto form = OpenPlots();
    // Mode 0 in hectares: the touching neighbour and the plot itself are not found.
    EXPECT_EQ(
        Search(*form, {QStringLiteral("plots"), QStringLiteral("inner")}, 0, true, QStringLiteral("га")),
        QStringLiteral("Найдено объектов: 1\r\rПлощадь исходного объекта: 1.0000\r\r\r"
                       "Объект № 1, S=0.5000, Sнакл.=0.5000")
            .toStdString());
    EXPECT_EQ(SelectedKeys(LayerOf(QStringLiteral("inner"))), QList<int>{1});
    EXPECT_TRUE(SelectedKeys(LayerOf(QStringLiteral("plots"))).isEmpty())
        << "the plot's selection was cleared";
    EXPECT_EQ(DocumentParams.OverlapAreaUnit, QStringLiteral("га"));

    // Mode 1 in square metres: table after table in the list's order (the map's, "inner" above
    // "plots"), the neighbour as a touch.
    SelectPlot();
    EXPECT_EQ(
        Search(*form, {QStringLiteral("plots"), QStringLiteral("inner")}, 1, true, QStringLiteral("кв.м")),
        QStringLiteral("Найдено объектов: 2\r\rПлощадь исходного объекта: 10000.0000\r\r\r"
                       "Объект № 1, S=5000.0000, Sнакл.=5000.0000\r"
                       "Объект № 1, S=10000.0000, Sнакл.=касание")
            .toStdString());
    EXPECT_EQ(SelectedKeys(LayerOf(QStringLiteral("plots"))), QList<int>{2});
    EXPECT_EQ(SelectedKeys(LayerOf(QStringLiteral("inner"))), QList<int>{1});
    EXPECT_EQ(DocumentParams.OverlapSearchMode, 1);
}

TEST_F(OverlapSearch, LinesPointsTextsAndTheCountBox)
{
    auto form = OpenPlots();
    EXPECT_EQ(Search(*form, {QStringLiteral("misc")}, 0, true, QStringLiteral("га")),
              QStringLiteral("Найдено объектов: 4\r\rПлощадь исходного объекта: 1.0000\r\r\r"
                             "Объект № 1, S=0 линия, Sнакл.=0 линия\r"
                             "Объект № 2, S=0 линия, Sнакл.=0 точка\r"
                             "Объект № 3, S=0 точка, Sнакл.=0 точка")
                  .toStdString());
    EXPECT_EQ(SelectedKeys(LayerOf(QStringLiteral("misc"))), (QList<int>{1, 2, 3, 4}));

    // Details off: the count box only.
    SelectPlot();
    Messages.Clear();
    EXPECT_EQ(Search(*form, {QStringLiteral("inner")}, 0, false, QStringLiteral("га")), std::string());
    EXPECT_EQ(Texts(platform::MessageKind::Information), QStringList{QStringLiteral("Найдено объектов: 1")});
    EXPECT_FALSE(DocumentParams.OverlapShowDetails);

    // Without a selection nothing is asked.
    for (const QString& name : {QStringLiteral("plots"), QStringLiteral("inner"), QStringLiteral("misc")})
        LayerOf(name).Selection().ClearSelection();
    ASSERT_TRUE(
        testsupport::WaitUntil([&] { return Map->GetSelectedLayerName() == QStringLiteral("(нет)"); }));
    const qsizetype shown = Dialogs.Shown.size();
    FindIntersections(*Map);
    EXPECT_EQ(Dialogs.Shown.size(), shown);
}

TEST(OverlapAreaUnits, SquareMetresOrHectares)
{
    EXPECT_EQ(OverlapAreaUnitCode(QStringLiteral("кв.м")), 21);
    EXPECT_EQ(OverlapAreaUnitCode(QStringLiteral("га")), 29);
    EXPECT_EQ(OverlapAreaUnitCode(QStringLiteral("акр")), 29);
}

// The report of a concave selected region (an L: the upper right quarter of a 100 m square cut
// out) against objects inside it, in the notch, across the inner corner and crossing themselves:
// line for line that of intersecting every object with the region and measuring both.
TEST(OverlapSearchCore, AConcaveRegionReportsWhatIntersectingEveryObjectReports)
{
    engine::Map map;
    const engine::FeatureFactory& f = map.FeatureFactory();
    const auto ring = [&](std::initializer_list<std::pair<double, double>> Corners) {
        engine::Points p;
        for (const auto& [x, y] : Corners)
            p.AddXY(x, y);
        return f.CreateRegion(p);
    };
    const auto square = [&](double X, double Y, double Side) {
        return ring({{X, Y}, {X + Side, Y}, {X + Side, Y + Side}, {X, Y + Side}});
    };
    const engine::Feature selected = ring({{0, 0}, {100, 0}, {100, 50}, {50, 50}, {50, 100}, {0, 100}});
    engine::Features found;
    for (const engine::Feature& object :
         {square(10, 10, 20),                            // inside, away from every edge
          square(60, 60, 30),                            // in the notch: inside the L's box only
          square(40, 40, 20),                            // across the inner corner: three quarters
          square(50, 50, 20),                            // touching the notch's corner from outside
          square(0, 0, 50),                              // inside, along two outer edges
          ring({{20, 60}, {30, 70}, {30, 60}, {20, 70}}), // a bow tie inside: cannot be measured
          square(-10, 80, 30)})                          // across the left edge
        found.Add(object);
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        const TOverlapResult result = SearchLayerOverlaps(map, found, selected, 0, mode, 21);
        // The plain way: every object intersected with the region, both measured.
        QStringList lines;
        int kept = 0;
        for (const engine::Feature& object : found) {
            try {
                const double area = FeatureArea(object, map, 21);
                const engine::Feature common = f.IntersectFeatures(object, selected);
                const double commonArea = FeatureArea(common, map, 21);
                if (commonArea == 0 && mode == 0)
                    continue;
                ++kept;
                lines << QStringLiteral("Объект № %1, S=%2, Sнакл.=%3")
                             .arg(kept)
                             .arg(FloatToStrFixed(4, area))
                             .arg(commonArea != 0 ? FloatToStrFixed(4, commonArea) : QStringLiteral("касание"));
            } catch (const std::exception&) {
            }
        }
        EXPECT_EQ(result.Lines, lines);
        EXPECT_EQ(result.Kept.Count(), kept);
        EXPECT_EQ(kept, mode == 0 ? 4 : 6);
    }
}
