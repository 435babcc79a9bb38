// "Создание границы" grown point by point through the selection of point objects, and "Создание
// буферных зон" around selected objects, from the main window's commands; the table's objects read
// back through GDAL.
#include "MouseConstructionWindow.h"

#include "construction/ConstructionSettings.h"
#include "engine/Dataset.h"
#include "engine/RowValues.h"

using namespace mousetest;

namespace {

// Answers a parameter dialog: notes what each named field offered (text, or the combo's index and
// enabled state), sets the given texts (a combo's text, or its index when Index is set) and saves.
struct FieldAnswer {
    const char* Name;
    QString Text;
    int Index = -1;
};

void AnswerDialog(testsupport::DialogScripts& Dialogs, TFormDialog& Form, const QString& Caption,
                  std::vector<FieldAnswer> Values, std::map<QString, QString>* Offered = nullptr)
{
    Dialogs.Then([&Form, Caption, Values, Offered](QDialog& D) {
        EXPECT_EQ(D.windowTitle(), Caption);
        if (Offered) {
            Offered->clear();
            for (const char* name : {"B0", "B1", "B2", "B3"}) {
                QWidget* w = Form.FieldControl(QString::fromLatin1(name));
                if (auto* combo = qobject_cast<QComboBox*>(w))
                    (*Offered)[QString::fromLatin1(name)] = QString::number(combo->currentIndex()) + "|" +
                                                            combo->currentText() +
                                                            (combo->isEnabled() ? "" : "|off");
                else if (auto* edit = qobject_cast<QLineEdit*>(w))
                    (*Offered)[QString::fromLatin1(name)] = edit->text();
            }
        }
        for (const FieldAnswer& v : Values) {
            QWidget* w = Form.FieldControl(QString::fromLatin1(v.Name));
            ASSERT_NE(w, nullptr) << v.Name;
            if (auto* combo = qobject_cast<QComboBox*>(w)) {
                if (v.Index >= 0) {
                    combo->setCurrentIndex(v.Index);
                } else if (combo->findText(v.Text) >= 0) {
                    combo->setCurrentIndex(combo->findText(v.Text));
                } else {
                    // Typed over the list's first item, as a user edits the list's text.
                    combo->setCurrentIndex(0);
                    combo->setEditText(v.Text);
                }
            } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
                edit->setText(v.Text);
            }
        }
        Form.BSave->click();
        if (Form.isVisible()) {
            ADD_FAILURE() << "the dialog refused its values";
            Form.reject();
        }
    });
}

std::vector<QString> Ids(const QString& Path)
{
    std::vector<QString> ids;
    auto* ds = static_cast<GDALDataset*>(
        GDALOpenEx(Path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    if (!ds)
        return ids;
    OGRLayer* layer = ds->GetLayer(0);
    layer->ResetReading();
    while (OGRFeature* f = layer->GetNextFeature()) {
        ids.push_back(QString::fromUtf8(f->GetFieldAsString("obj_id")));
        OGRFeature::DestroyFeature(f);
    }
    GDALClose(ds);
    return ids;
}

engine::Feature Square(engine::Map& Map, double X, double Y, double Side, qint32 Colour)
{
    engine::Style s;
    s.SetRegionPattern(2);
    s.SetRegionColor(Colour);
    engine::Points p;
    for (const XY& xy : Ring{{X, Y}, {X + Side, Y}, {X + Side, Y + Side}, {X, Y + Side}, {X, Y}})
        p.AddXY(xy.first, xy.second);
    return Map.FeatureFactory().CreateRegion(p, s);
}

} // namespace

TEST_F(RealMapWindows, BorderStripGrowsThroughThePickedPoints)
{
    const QString path = Scratch.file(QStringLiteral("shared/plots.tab"));
    MouseWindow m(Messages, path, [](engine::Map& Map) {
        const engine::FeatureFactory& f = Map.FeatureFactory();
        engine::Features all;
        all.Add(f.CreateSymbol(engine::Point(0, 0)));      // 1
        all.Add(f.CreateSymbol(engine::Point(10, 0)));     // 2
        all.Add(f.CreateSymbol(engine::Point(10, 10)));    // 3
        all.Add(Line(Map, {{0, 20}, {10, 20}}));           // 4
        all.Add(f.CreateText(engine::Point(20, 20), "т")); // 5
        return all;
    });
    ASSERT_NE(m.W, nullptr);
    const auto start = [&](std::vector<FieldAnswer> Values, std::map<QString, QString>* Offered = nullptr) {
        testsupport::DialogScripts dialogs;
        AnswerDialog(dialogs, m.Dialog, QStringLiteral("Создание границы"), std::move(Values), Offered);
        m.Trigger("ACT_OBJBUILD_BORDER");
        EXPECT_EQ(dialogs.Pending(), 0);
    };
    // Selects the object of Row and lets the selection step run.
    const auto pick = [&](int Row) {
        m.W->Map().Layers().ClearSelection();
        m.Select({Row});
        EXPECT_TRUE(drawtest::WaitUntil([&] { return !m.W->TimerSelectionWaiting->isActive(); }));
    };

    // The start values (the table as the program starts); "Слева", width 2, into the table itself.
    ConstructionParams.BorderTable = CosmeticLayerName;
    std::map<QString, QString> offered;
    start({{"B0", QStringLiteral("2")}, {"B1", QString(), 0}, {"B3", QStringLiteral("plots")}}, &offered);
    EXPECT_EQ(offered[QStringLiteral("B0")], QStringLiteral("1"));
    EXPECT_EQ(offered[QStringLiteral("B1")], QStringLiteral("0|Слева"));
    EXPECT_EQ(offered[QStringLiteral("B3")].section(QLatin1Char('|'), 1),
              QStringLiteral("Косметический слой"));
    EXPECT_TRUE(m.W->WaitsForSelection(moBuildBorder));
    EXPECT_TRUE(
        m.HintShown(QStringLiteral("Выделяйте точечные объекты,\rпо котором нужно создать границу.")));

    pick(1);
    pick(2);
    ASSERT_TRUE(drawtest::WaitUntil([&] { return m.Rows().size() == 6; }));
    pick(3);
    const Ring left = {{0, 0}, {10, 0}, {10, 10}, {8, 10}, {8, 2}, {0, 2}, {0, 0}};
    ASSERT_TRUE(drawtest::WaitUntil([&] { return m.Rows().back().Rings.at(0).size() == left.size(); }));
    ExpectRing(m.Rows().back().Rings.at(0), left);
    EXPECT_EQ(m.Rows().back().Type, wkbPolygon);

    // The same point again, a line and a text add nothing; the wait goes on.
    for (int row : {3, 4, 5})
        pick(row);
    ASSERT_EQ(m.Rows().size(), 6u);
    ExpectRing(m.Rows().back().Rings.at(0), left);
    EXPECT_TRUE(m.W->WaitsForSelection(moBuildBorder));

    // The command again stops the wait; once more it starts a new object, the old one stays.
    m.Trigger("ACT_OBJBUILD_BORDER");
    EXPECT_FALSE(m.W->WaitsForSelection(moBuildBorder));
    // "По обе стороны" with the width "-": the last width, a strip twice as wide.
    start({{"B0", QStringLiteral("-")}, {"B1", QString(), 2}, {"B3", QStringLiteral("plots")}}, &offered);
    EXPECT_EQ(offered[QStringLiteral("B0")], QStringLiteral("2"));
    EXPECT_EQ(offered[QStringLiteral("B3")].section(QLatin1Char('|'), 1), QStringLiteral("plots"));
    for (int row : {1, 2, 3})
        pick(row);
    const Ring both = {{0, -2}, {12, -2}, {12, 10}, {8, 10}, {8, 2}, {0, 2}, {0, -2}};
    ASSERT_TRUE(drawtest::WaitUntil([&] {
        const auto rows = m.Rows();
        return rows.size() == 7 && rows.back().Rings.at(0).size() == both.size();
    }));
    ExpectRing(m.Rows().back().Rings.at(0), both);
    ExpectRing(m.Rows()[5].Rings.at(0), left);
    m.Trigger("ACT_OBJBUILD_BORDER");

    // Refusals: no width, a table that is not in the window; nothing waits after them.
    const struct {
        const char* Width;
        const char* Table;
        QString Warning;
    } refusals[] = {
        {"0", "plots", QStringLiteral("Ширина границы не может быть меньше или равной 0.")},
        {"2", "нет такой", QStringLiteral("Слой \"нет такой\" не загружен.")},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.Width);
        Messages.Clear();
        start({{"B0", QString::fromUtf8(r.Width)}, {"B3", QString::fromUtf8(r.Table)}});
        EXPECT_EQ(m.Warnings(), QStringList{r.Warning});
        EXPECT_FALSE(m.W->WaitsForSelection(moBuildBorder));
    }
    EXPECT_TRUE(m.Errors().isEmpty());
}

TEST_F(RealMapWindows, BufferZonesAroundEachObjectOrAllTogether)
{
    const QString path = Scratch.file(QStringLiteral("shared/plots.tab"));
    engine::Style pointStyle;
    pointStyle.SetRegionColor(0x0000FF);
    pointStyle.SetRegionPattern(2);
    MouseWindow m(Messages, path, [&](engine::Map& Map) {
        engine::Features all;
        all.Add(Map.FeatureFactory().CreateSymbol(engine::Point(0, 0), pointStyle)); // 1
        all.Add(Square(Map, 100, 0, 10, 0xFF0000));                                  // 2
        all.Add(Square(Map, 105, 5, 10, 0x00FFFF));                                  // 3
        return all;
    });
    ASSERT_NE(m.W, nullptr);
    {
        engine::Feature f = m.Rec->Layer->AllFeatures().Item(1);
        engine::RowValues values = m.Rec->GetDataset()->RowValues(f);
        values.Item(QStringLiteral("obj_id")).SetValue(QStringLiteral("5"));
        m.W->BeginUpdate();
        f.Update(values);
        m.W->EndUpdate();
    }
    const auto run = [&](std::initializer_list<int> Rows, std::vector<FieldAnswer> Values,
                         std::map<QString, QString>* Offered = nullptr) {
        testsupport::DialogScripts dialogs;
        AnswerDialog(dialogs, m.Dialog, QStringLiteral("Создание буферных зон"), std::move(Values), Offered);
        m.Select(Rows);
        m.Trigger("ACT_ANALITIC_BUFFER");
        EXPECT_EQ(dialogs.Pending(), 0);
    };
    const auto styleOf = [&](int Row) { return m.Rec->Layer->AllFeatures().Item(Row).Style(); };

    // One point, 10 m, 32 segments: a 32-gon of radius 10 around it in the point's style, no values;
    // the mode list is off.
    std::map<QString, QString> offered;
    run({1}, {{"B0", QStringLiteral("10")}, {"B2", QStringLiteral("32")}}, &offered);
    EXPECT_EQ(offered[QStringLiteral("B0")], QStringLiteral("1"));
    EXPECT_EQ(offered[QStringLiteral("B1")].section(QLatin1Char('|'), 1, 1), DistanceUnitLongName(7));
    EXPECT_EQ(offered[QStringLiteral("B2")], QStringLiteral("32"));
    EXPECT_EQ(offered[QStringLiteral("B3")], QStringLiteral("0|Каждого отдельно|off"));
    std::vector<Row> rows = m.Rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3].Type, wkbPolygon);
    EXPECT_NEAR(rows[3].Area, 312.14, 0.01);
    EXPECT_EQ(rows[3].Rings.at(0).size(), 33u);
    for (const XY& p : rows[3].Rings.at(0))
        EXPECT_NEAR(std::hypot(p.first, p.second), 10, 1e-3);
    EXPECT_EQ(styleOf(4).RegionColor(), styleOf(1).RegionColor());
    EXPECT_EQ(styleOf(4).RegionPattern(), styleOf(1).RegionPattern());
    EXPECT_EQ(Ids(m.Rec->WorkFile), (std::vector<QString>{"5", "0", "0", "0"}));
    // The point itself stays.
    ExpectRing(rows[0].Rings.at(0), {{0, 0}});

    // Two overlapping squares "Всех вместе", radius "." (the last one), segments 0 (taken as 3).
    run({2, 3}, {{"B0", QStringLiteral(".")}, {"B2", QStringLiteral("0")}, {"B3", QString(), 1}}, &offered);
    EXPECT_EQ(offered[QStringLiteral("B0")], QStringLiteral("10"));
    EXPECT_EQ(offered[QStringLiteral("B3")], QStringLiteral("0|Каждого отдельно"));
    rows = m.Rows();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[4].Type, wkbPolygon);
    EXPECT_EQ(styleOf(5).RegionColor(), 0xFF0000);
    // It covers both squares and their 10 m surroundings: corners 10 m out along the axes.
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (const XY& p : rows[4].Rings.at(0)) {
        minX = std::min(minX, p.first);
        maxX = std::max(maxX, p.first);
        minY = std::min(minY, p.second);
        maxY = std::max(maxY, p.second);
    }
    EXPECT_NEAR(minX, 90, 1e-3);
    EXPECT_NEAR(maxX, 125, 1e-3);
    EXPECT_NEAR(minY, -10, 1e-3);
    EXPECT_NEAR(maxY, 25, 1e-3);
    EXPECT_GT(rows[4].Area, 15.0 * 15 + 4 * 15 * 10);

    // The next dialog shows the segments used (3) and the mode chosen; 1000 is taken as 100.
    run({2, 3}, {{"B2", QStringLiteral("1000")}, {"B3", QString(), 0}}, &offered);
    EXPECT_EQ(offered[QStringLiteral("B2")], QStringLiteral("3"));
    EXPECT_EQ(offered[QStringLiteral("B3")], QStringLiteral("1|Всех вместе"));
    ASSERT_EQ(m.Rows().size(), 7u); // each square its own buffer
    EXPECT_EQ(styleOf(6).RegionColor(), 0xFF0000);
    EXPECT_EQ(styleOf(7).RegionColor(), 0x00FFFF);
    EXPECT_EQ(ConstructionParams.BufferSegments, 100);
    run({1}, {}, &offered);
    EXPECT_EQ(offered[QStringLiteral("B2")], QStringLiteral("100"));

    // A selection on a layer that is not editable (the main window keeps the command off).
    engine::Layer* cosmetic = m.Map().Layers().Find(CosmeticLayerName);
    ASSERT_NE(cosmetic, nullptr);
    m.W->BeginUpdate();
    const engine::Feature onCosmetic =
        cosmetic->AddFeature(m.Map().FeatureFactory().CreateSymbol(engine::Point(1, 1)));
    m.W->EndUpdate();
    m.Map().Layers().ClearSelection();
    engine::Features picked;
    picked.Add(cosmetic->GetFeatureByID(onCosmetic.FeatureKey()));
    cosmetic->Selection().Replace(picked);
    m.W->UpdateSelectionInfo(false);
    const size_t before = m.Rows().size();
    m.W->RunGisOperation(moBufferZones);
    EXPECT_EQ(m.Warnings(), QStringList{QStringLiteral(
                                "На редактируемом слое нет подходящих объектов.\rСделайте слой "
                                "редактируемым или измените выделение объектов.\rБуфер создается для: "
                                "точка, текст, ломаная, многоугольник.")});
    EXPECT_EQ(m.Rows().size(), before);
    EXPECT_TRUE(m.Errors().isEmpty());
}
