// "Конвертировать полилинию" run through its action in a real main window: the dialog answered by
// the dialog scripts, the objects of the target table read back through GDAL in the order they were
// made, the remembered choices, the layer checks and the map's numeric system.
#include "cadastre_tools/PowerLine.h"
#include "CadastreToolsTestSupport.h"
#include "app/commands/WindowMessages.h"
#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/TFormMainMap.h"
#include "cadastre/GdalRows.h"
#include "common/ValueScope.h"
#include "core/layers/MapLayersHost.h"
#include "core/tables/TableFiles.h"
#include "engine/FeatureFactory.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/Parts.h"
#include "engine/Points.h"
#include "engine/Selection.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <cmath>

namespace {

using Line = QList<QPointF>;

QString Num(double V)
{
    return QString::number(std::round(V * 1e4) / 1e4 + 0.0);
}

// "L x1 y1 x2 y2" for a line, "S x y" for a symbol.
QStringList Objects(const QString& Path)
{
    QStringList objects;
    for (const cadastretest::GRow& row : cadastretest::ReadRows(Path)) {
        const Line points = row.Parts.value(0);
        QString text = points.size() == 1 ? QStringLiteral("S") : QStringLiteral("L");
        for (const QPointF& p : points)
            text += QLatin1Char(' ') + Num(p.x()) + QLatin1Char(' ') + Num(p.y());
        objects << text;
    }
    return objects;
}

// The choices typed into the dialog.
struct Choice {
    int Arrow = 0;
    int Scale = 0;
    QString Table = QStringLiteral("лэп_знаки");
    bool Delete = false;
};

} // namespace

class PowerLineTest : public CadastreToolsWindowTest {
public:
    void SetUp() override
    {
        CadastreToolsWindowTest::SetUp();
        DefaultProjection = cadastretest::PlanProjection();
        const QString folder = Folder(QStringLiteral("lines"));
        Form = std::make_unique<TFormMain>();
        const QString signs = MakeTable(folder, QStringLiteral("лэп_знаки"));
        Form->OpenFiles({signs}, nullptr, 1, false);
        W = dynamic_cast<TFormMainMap*>(Form->ActiveMapWindow());
        ASSERT_NE(W, nullptr);
        ASSERT_TRUE(W->OpenLayers(
            {MakeTable(folder, QStringLiteral("трасса")), MakeTable(folder, QStringLiteral("ЛЕП_до1квт"))},
            false));
        ASSERT_NE(Layer("трасса"), nullptr);
        ASSERT_NE(Layer("лэп_знаки"), nullptr);
        // A layer for lines only.
        Layer("ЛЕП_до1квт")->PreferredKind = 2;
    }
    void TearDown() override
    {
        Form.reset();
        CadastreToolsWindowTest::TearDown();
    }
    static QString MakeTable(const QString& Folder, const QString& Name)
    {
        const QString path = Folder + QLatin1Char('/') + Name + QStringLiteral(".tab");
        engine::Fields fields;
        fields.AddIntegerField(QStringLiteral("nnn"));
        EXPECT_TRUE(CreateTabFile(path, DefaultProjection, fields, false)) << LastMessage.toStdString();
        return path;
    }
    TMapXLayer* Layer(const char* Name) const { return W->FindRecord(QString::fromUtf8(Name)); }
    QString Path(const char* Name) const { return Layer(Name)->Layer->FileSpec(); }
    // A polyline of the parts given on "трасса", selected with those selected before.
    engine::Feature AddPolyline(const QList<Line>& Parts)
    {
        engine::Parts parts;
        for (const Line& l : Parts) {
            engine::Points points;
            for (const QPointF& p : l)
                points.AddXY(p.x(), p.y());
            parts.Add(points);
        }
        engine::Feature added;
        {
            TMapUpdateGuard update(*W);
            added = Layer("трасса")->Layer->AddFeature(W->Map().FeatureFactory().CreateLine(parts));
        }
        Layer("трасса")->Layer->Selection().Add(added);
        return added;
    }
    // Answers the next dialog with C (nullopt: cancels it) and keeps what it showed first.
    void Answer(std::optional<Choice> C)
    {
        Dialogs.Then([this, C](QDialog& d) {
            auto* arrow = qobject_cast<QComboBox*>(FormDialog->FieldControl(QStringLiteral("B0")));
            auto* scale = qobject_cast<QComboBox*>(FormDialog->FieldControl(QStringLiteral("B1")));
            auto* table = qobject_cast<QComboBox*>(FormDialog->FieldControl(QStringLiteral("B2")));
            auto* remove = qobject_cast<QCheckBox*>(FormDialog->FieldControl(QStringLiteral("B3")));
            ASSERT_TRUE(arrow && scale && table && remove);
            Shown.Caption = d.windowTitle();
            Shown.Arrow = arrow->currentIndex();
            Shown.Scale = scale->currentIndex();
            Shown.Table = table->currentText();
            Shown.Delete = remove->isChecked();
            ShownTables.clear();
            for (int i = 0; i < table->count(); ++i)
                ShownTables << table->itemText(i);
            if (!C) {
                FormDialog->BCancel->click();
                return;
            }
            arrow->setCurrentIndex(C->Arrow);
            scale->setCurrentIndex(C->Scale);
            table->setCurrentText(C->Table);
            remove->setChecked(C->Delete);
            FormDialog->BSave->click();
            if (d.isVisible())
                d.reject();
        });
    }
    // Runs the command through its action when the window enables it (a selected line), else as the
    // action would run it; answers whether the action was enabled.
    bool Convert()
    {
        Messages.Clear();
        Form->UpdateActionStates();
        QAction* action = Form->Action(QStringLiteral("ACT_OGR_CONVERT"));
        const bool enabled = action->isEnabled();
        if (enabled)
            action->trigger();
        else
            MapWindowHooks().ConvertToPowerLine(*W);
        EXPECT_EQ(Dialogs.Pending(), 0);
        return enabled;
    }
    QStringList Told() const
    {
        QStringList told;
        for (const platform::ShownMessage& m : Messages.Shown)
            told << (m.Kind == platform::MessageKind::Warning ? QStringLiteral("W: ")
                                                              : QStringLiteral("E: ")) +
                        m.Text;
        return told;
    }

    std::unique_ptr<TFormMain> Form;
    TFormMainMap* W = nullptr;
    struct {
        QString Caption;
        int Arrow = -1, Scale = -1;
        QString Table;
        bool Delete = false;
    } Shown;
    QStringList ShownTables;
};

TEST_F(PowerLineTest, SignsAlongThePolylineAsATableOfCases)
{
    struct Case {
        const char* Name;
        QList<Line> Parts;
        Choice Chosen;
        QStringList Objects;
    };
    const Choice low, high{1, 0}, highAt2000{1, 2};
    const QList<Case> cases = {
        {"up to 1 kV at 1:500, the last span too short",
         {{{0, 0}, {10, 0}, {10, 3.9}}},
         low,
         {"L 0 0 2 0", "L 2 0 1.5 0.25", "L 2 0 1.5 -0.25", "L 10 0 8 0", "L 8 0 8.5 0.25", "L 8 0 8.5 -0.25",
          "S 0 0", "S 10 0", "S 10 3.9"}},
        {"above 1 kV at 1:500",
         {{{0, 0}, {10, 0}, {10, 3.9}}},
         high,
         {"L 0 0 2 0", "L 2 0 1.5 0.25", "L 2 0 1.5 -0.25", "L 1.5 0 1 0.25", "L 1.5 0 1 -0.25", "L 10 0 8 0",
          "L 8 0 8.5 0.25", "L 8 0 8.5 -0.25", "L 8.5 0 9 0.25", "L 8.5 0 9 -0.25", "S 0 0", "S 10 0",
          "S 10 3.9"}},
        {"above 1 kV at 1:2000",
         {{{0, 0}, {20, 0}}},
         highAt2000,
         {"L 0 0 6 0", "L 6 0 4 1", "L 6 0 4 -1", "L 4 0 2 1", "L 4 0 2 -1", "L 20 0 14 0", "L 14 0 16 1",
          "L 14 0 16 -1", "L 16 0 18 1", "L 16 0 18 -1", "S 0 0", "S 20 0"}},
        {"a span of exactly 4 m: the stubs meet",
         {{{0, 0}, {4, 0}}},
         low,
         {"L 0 0 2 0", "L 2 0 1.5 0.25", "L 2 0 1.5 -0.25", "L 4 0 2 0", "L 2 0 2.5 0.25", "L 2 0 2.5 -0.25",
          "S 0 0", "S 4 0"}},
        {"upwards: left is west",
         {{{0, 0}, {0, 4}}},
         low,
         {"L 0 0 0 2", "L 0 2 -0.25 1.5", "L 0 2 0.25 1.5", "L 0 4 0 2", "L 0 2 -0.25 2.5", "L 0 2 0.25 2.5",
          "S 0 0", "S 0 4"}},
        {"two parts: a pole at the first vertex of each",
         {{{0, 0}, {1, 0}, {1, 1}}, {{5, 5}, {5, 6}}},
         low,
         {"S 0 0", "S 1 0", "S 1 1", "S 5 5", "S 5 6"}},
        {"equal consecutive vertices (after cutting) draw nothing",
         {{{0, 0}, {1, 0}, {1.00004, 0}, {2, 0}}},
         low,
         {"S 0 0", "S 1 0", "S 2 0"}},
        {"a repeated first vertex keeps its pole", {{{0, 0}, {0, 0}, {3, 0}}}, low, {"S 0 0", "S 3 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh target for each case.
        Layer("лэп_знаки")->Layer->Selection().ClearSelection();
        {
            TMapUpdateGuard update(*W);
            for (const engine::Feature& f : Layer("лэп_знаки")->Layer->AllFeatures())
                Layer("лэп_знаки")->Layer->DeleteFeature(f);
        }
        Layer("трасса")->Layer->Selection().ClearSelection();
        AddPolyline(c.Parts);
        const engine::CoordSys numeric = W->Map().NumericCoordSys();
        Answer(c.Chosen);
        EXPECT_TRUE(Convert());
        EXPECT_EQ(Told(), QStringList());
        EXPECT_EQ(Objects(Path("лэп_знаки")), c.Objects);
        EXPECT_TRUE(W->Map().NumericCoordSys() == numeric);
    }
    // Every object in the one style: lines black, pattern 1, width 1; poles vector symbol 34, size 6.
    for (const engine::Feature& f : Layer("лэп_знаки")->Layer->AllFeatures()) {
        const engine::Style s = f.Style();
        if (f.Type() == engine::FeatureType::Polyline) {
            EXPECT_EQ(s.LineColor(), 0);
            EXPECT_EQ(s.LineStyle(), 1);
            EXPECT_EQ(s.LineWidth(), 1);
        } else {
            EXPECT_EQ(s.SymbolCharacter(), 34);
            EXPECT_EQ(s.SymbolVectorSize(), 6);
            EXPECT_EQ(s.SymbolVectorColor(), engine::ColorFromRgb(255, 255, 255));
        }
    }
}

TEST_F(PowerLineTest, DialogStartsFromTheRunsChoicesAndRemembersThem)
{
    AddPolyline({{{0, 0}, {10, 0}}});
    Answer(Choice{1, 3, QStringLiteral("лэп_знаки"), false});
    Convert();
    EXPECT_EQ(Shown.Caption, QStringLiteral("Конвертирование линий в стиль ЛЭП"));
    EXPECT_EQ(Shown.Arrow, 0);
    EXPECT_EQ(Shown.Scale, 0);
    EXPECT_EQ(Shown.Table, QStringLiteral("Косметический слой"));
    EXPECT_FALSE(Shown.Delete);
    // The editable candidates, the editable layer first.
    EXPECT_TRUE(ShownTables.contains(QStringLiteral("лэп_знаки"))) << ShownTables.join(',').toStdString();

    // A layer for lines only is refused, but the choices stay for the next run.
    Answer(Choice{0, 2, QStringLiteral("ЛЕП_до1квт"), true});
    Convert();
    EXPECT_EQ(Shown.Arrow, 1);
    EXPECT_EQ(Shown.Scale, 3);
    EXPECT_EQ(Shown.Table, QStringLiteral("лэп_знаки"));
    // The layer as the window names it.
    EXPECT_EQ(Told(), QStringList{QStringLiteral("W: Для слоя \"") + Layer("ЛЕП_до1квт")->Name +
                                  QStringLiteral("\" разрешено создавать только объекты \"Линия\".")});
    EXPECT_TRUE(cadastretest::ReadRows(Path("ЛЕП_до1квт")).isEmpty());
    EXPECT_EQ(cadastretest::ReadRows(Path("трасса")).size(), 1);

    // A cancelled dialog keeps them too.
    Answer(std::nullopt);
    Convert();
    EXPECT_EQ(Shown.Arrow, 0);
    EXPECT_EQ(Shown.Scale, 2);
    EXPECT_EQ(Shown.Table, QStringLiteral("ЛЕП_до1квт"));
    EXPECT_TRUE(Shown.Delete);
    Answer(std::nullopt);
    Convert();
    EXPECT_EQ(Shown.Table, QStringLiteral("ЛЕП_до1квт"));
    EXPECT_EQ(PowerLineOptions.ScaleIndex, 2);
}

TEST_F(PowerLineTest, DeletingTheSourcesRemovesThePolylinesAndTellsTheMainWindow)
{
    const engine::Feature kept = [this] {
        TMapUpdateGuard update(*W);
        engine::Points other;
        other.AddXY(50, 50);
        other.AddXY(60, 50);
        return Layer("трасса")->Layer->AddFeature(W->Map().FeatureFactory().CreateLine(other));
    }();
    AddPolyline({{{0, 0}, {10, 0}}});
    Answer(Choice{0, 0, QStringLiteral("лэп_знаки"), true});
    Convert();
    EXPECT_EQ(Told(), QStringList());
    EXPECT_EQ(Objects(Path("лэп_знаки")).size(), 8);
    // Only the converted polyline is gone.
    EXPECT_EQ(Objects(Path("трасса")), QStringList{"L 50 50 60 50"});
    EXPECT_EQ(Layer("трасса")->Layer->Selection().Count(), 0);

    // The message names the source layer: on a plain map it is kept.
    engine::Feature again = AddPolyline({{{0, 10}, {10, 10}}});
    TPlainMapLayers plain(W->Map());
    TPowerLineOptions options;
    options.TableName = QStringLiteral("лэп_знаки");
    options.DeleteSources = true;
    engine::Features polylines;
    polylines.Add(again);
    EXPECT_TRUE(DrawPowerLines(plain, QStringLiteral("трасса"), polylines, options));
    ASSERT_EQ(plain.Sent.size(), 1u);
    EXPECT_EQ(plain.Sent[0].first, unsigned(WM_FEATURES_DELETED));
    EXPECT_EQ(plain.Sent[0].second, qintptr(MessageParam(plain.FindLayer(QStringLiteral("трасса")))));
    EXPECT_EQ(plain.UpdateDepth, 0);
}

TEST_F(PowerLineTest, NoPolylineAmongTheSelectionIsTold)
{
    engine::Feature symbol;
    {
        TMapUpdateGuard update(*W);
        symbol =
            Layer("трасса")->Layer->AddFeature(W->Map().FeatureFactory().CreateSymbol(engine::Point(1, 1)));
    }
    Layer("трасса")->Layer->Selection().Add(symbol);
    EXPECT_FALSE(Convert());
    EXPECT_EQ(Told(), QStringList{QStringLiteral("W: Среди выделенных не найдено полилиний.")});
    EXPECT_EQ(Dialogs.Shown.size(), 0);

    // Nothing selected: nothing happens.
    Layer("трасса")->Layer->Selection().ClearSelection();
    EXPECT_FALSE(Convert());
    EXPECT_EQ(Told(), QStringList());
}

TEST_F(PowerLineTest, AFailedDrawingIsReportedAndKeepsTheSourcesAndTheNumericSystem)
{
    AddPolyline({{{0, 0}, {10, 0}}});
    const engine::CoordSys numeric = W->Map().NumericCoordSys();
    PowerLineObjectStagedHook = [](int Index) {
        if (Index == 3)
            throw engine::MapEngineError(QStringLiteral("Таблица не принимает объект."));
    };
    Answer(Choice{0, 0, QStringLiteral("лэп_знаки"), true});
    Convert();
    PowerLineObjectStagedHook = nullptr;
    EXPECT_EQ(Told(), QStringList{QStringLiteral(
                          "E: Операция: Создание линии ЛЭП\rОшибка: Таблица не принимает объект.")});
    EXPECT_TRUE(W->Map().NumericCoordSys() == numeric);
    // What was drawn stays; the source is kept.
    EXPECT_EQ(Objects(Path("лэп_знаки")).size(), 3);
    EXPECT_EQ(Objects(Path("трасса")), QStringList{"L 0 0 10 0"});
}

TEST_F(PowerLineTest, ATargetOpenForReadingIsNotWritten)
{
    const QString path = MakeTable(Folder(QStringLiteral("lines")), QStringLiteral("знаки_чтение"));
    ASSERT_TRUE(W->OpenLayers({path}, true));
    const QString name = Layer("знаки_чтение")->Name;
    AddPolyline({{{0, 0}, {10, 0}}});
    Answer(Choice{0, 0, name, true});
    Convert();
    EXPECT_EQ(Told(),
              QStringList{QStringLiteral("W: Слой: \"") + name + QStringLiteral("\" открыт для чтения.")});
    EXPECT_TRUE(Objects(path).isEmpty());
    EXPECT_EQ(Objects(Path("трасса")).size(), 1);
}
