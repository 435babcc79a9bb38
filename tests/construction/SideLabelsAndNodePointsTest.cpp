// Side-length labels and node points from the main window's commands "Проставить расстояния" and
// "Выделение узлов объекта": the labels' texts and rotations and the points as GDAL reads them from
// the table, where each label stands, the dialogs' remembered values and the refusals of a table.
#include "GdalShapes.h"

#include "MouseConstructionWindow.h"
#include "construction/ConstructionSettings.h"

#include <QRegularExpression>
#include <cmath>

using namespace mousetest;

namespace {

const Ring Square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}; // counter-clockwise
const Ring Path = {{100, 0}, {110, 0}, {110, 10}};                // two sides
const Ring Repeated = {{200, 0}, {210, 0}, {210, 0}, {210, 10}};  // a side of no length
const Ring Pentagon = {{0, 100}, {10, 100}, {20, 110}, {20, 120}, {0, 120}, {0, 100}};
const Ring Straight = {{300, 0}, {310, 0}}; // no direction

// A label as the table holds it: its text and angle as GDAL reads the row's style.
struct Written {
    QString Text;
    int Angle = 0;
};

std::vector<Written> WrittenLabels(const QString& Path, size_t From)
{
    std::vector<Written> labels;
    const std::vector<gdalshapes::Shape> shapes = gdalshapes::Read(Path);
    for (size_t i = From; i < shapes.size(); ++i) {
        const QRegularExpressionMatch text =
            QRegularExpression(QStringLiteral("t:\"([^\"]*)\"")).match(shapes[i].Style);
        const QRegularExpressionMatch angle =
            QRegularExpression(QStringLiteral("a:(-?[0-9.]+)")).match(shapes[i].Style);
        if (!text.hasMatch())
            continue;
        labels.push_back(
            {text.captured(1), angle.hasMatch() ? int(std::lround(angle.captured(1).toDouble())) : 0});
    }
    return labels;
}

// The texts of the layer from row From on, as the engine keeps them.
std::vector<engine::Feature> TextObjects(engine::Layer& Layer, int From)
{
    std::vector<engine::Feature> texts;
    const engine::Features all = Layer.AllFeatures();
    for (int i = From; i <= all.Count(); ++i)
        if (all.Item(i).Type() == engine::FeatureType::Text)
            texts.push_back(all.Item(i));
    return texts;
}

// Fills the named fields of the parameter dialog (a combo by its item, or by a typed text when no
// item has it; an edit by its text) and presses "Ок"; the texts shown first go to Seen.
void Answer(testsupport::DialogScripts& Dialogs, TFormDialog& Form, const char* Caption,
            std::vector<std::pair<const char*, QString>> Values, std::map<QString, QString>* Seen = nullptr)
{
    Dialogs.Then([&Form, Caption, Values, Seen](QDialog& D) {
        EXPECT_EQ(D.windowTitle(), QString::fromUtf8(Caption));
        if (Seen)
            for (int i = 0; i < Form.FieldCount; ++i) {
                QWidget* c = Form.Fields[size_t(i)].Control;
                if (auto* combo = qobject_cast<QComboBox*>(c))
                    (*Seen)[c->objectName()] = combo->currentText();
                else if (auto* edit = qobject_cast<QLineEdit*>(c))
                    (*Seen)[c->objectName()] = edit->text();
            }
        for (const auto& [name, value] : Values) {
            QWidget* c = Form.FieldControl(QString::fromLatin1(name));
            ASSERT_NE(c, nullptr) << name;
            if (auto* combo = qobject_cast<QComboBox*>(c)) {
                const int index = combo->findText(value);
                if (index >= 0) {
                    combo->setCurrentIndex(index);
                } else {
                    combo->setCurrentIndex(0);
                    combo->setEditText(value);
                }
            } else if (auto* edit = qobject_cast<QLineEdit*>(c)) {
                edit->setText(value);
            }
        }
        Form.BSave->click();
        if (D.isVisible()) {
            ADD_FAILURE() << Caption << " refused its values";
            D.reject();
        }
    });
}

} // namespace

TEST_F(RealMapWindows, LengthLabelsStandOutsideEachSideAndReadUpright)
{
    const QString path = Scratch.file(QStringLiteral("shared/plots.tab"));
    MouseWindow m(Messages, path, [](engine::Map& Map) {
        engine::Features f;
        f.Add(Region(Map, {Square}));   // 1
        f.Add(Line(Map, Path));         // 2
        f.Add(Line(Map, Repeated));     // 3
        f.Add(Region(Map, {Pentagon})); // 4
        f.Add(Line(Map, Straight));     // 5
        return f;
    });
    ASSERT_NE(m.W, nullptr);
    // As a run starts.
    TLengthLabelSettings& s = ConstructionParams.LengthLabelSettings;
    s = TLengthLabelSettings();
    s.Table = CosmeticLayerName;
    s.Offset = 1.0;
    s.Unit = 7;
    s.Digits = 2;
    s.Placement = 0;
    s.VertexDigits = -1;
    const auto label = [&](std::initializer_list<int> Rows,
                           std::vector<std::pair<const char*, QString>> Values,
                           std::map<QString, QString>* Seen = nullptr) {
        const size_t before = m.Rows().size();
        {
            testsupport::DialogScripts dialogs;
            Answer(dialogs, m.Dialog, "Проставить расстояния", Values, Seen);
            m.Select(Rows);
            m.Trigger("ACT_OBJBUILD_GETLEN");
            EXPECT_EQ(dialogs.Pending(), 0);
        }
        return before;
    };

    // The square with the defaults, into the table itself: four level labels "10.00".
    std::map<QString, QString> seen;
    const size_t rows = label({1}, {{"B0", QStringLiteral("plots")}}, &seen);
    EXPECT_EQ(seen[QStringLiteral("B0")], CosmeticLayerName);
    EXPECT_EQ(seen[QStringLiteral("B2")], QStringLiteral("1"));
    EXPECT_EQ(seen[QStringLiteral("B3")], QStringLiteral("метры"));
    EXPECT_EQ(seen[QStringLiteral("B4")], QString());
    EXPECT_EQ(seen[QStringLiteral("B5")], QStringLiteral("2"));
    EXPECT_EQ(seen[QStringLiteral("B6")], QStringLiteral("На расстоянии"));
    EXPECT_EQ(seen[QStringLiteral("B7")], QStringLiteral("-1"));
    std::vector<Written> written = WrittenLabels(m.Rec->WorkFile, rows);
    ASSERT_EQ(written.size(), 4u);
    for (const Written& w : written) {
        EXPECT_EQ(w.Text, QStringLiteral("10.00"));
        EXPECT_EQ(w.Angle % 360, 0);
    }
    // Each text beyond the point 1 m outside its side's middle, on the side away from the middle:
    // below (5,-1), right of (11,5), above (5,11) and left of (-1,5).
    const std::vector<engine::Feature> texts = TextObjects(*m.Rec->Layer, int(rows) + 1);
    ASSERT_EQ(texts.size(), 4u);
    const struct {
        double X, Y;   // the point 1 m outside the middle
        double Dx, Dy; // the box's top-left corner from it, in box widths and heights
    } beyond[] = {{5, -1, 0, 0}, {11, 5, 0, 1}, {5, 11, 0, 1}, {-1, 5, -1, 1}};
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        const engine::Rectangle box = texts[i].Bounds();
        // The table keeps coordinates to about a tenth of a millimetre.
        EXPECT_NEAR(box.XMin, beyond[i].X + beyond[i].Dx * box.Width(), 1e-3);
        EXPECT_NEAR(box.YMax, beyond[i].Y + beyond[i].Dy * box.Height(), 1e-3);
        // Nothing of the text over the square.
        EXPECT_TRUE(box.XMax <= 0 || box.XMin >= 10 || box.YMax <= 0 || box.YMin >= 10);
    }

    // The polyline: no side back to its start; a side of no length: no label.
    size_t from = label({2, 3}, {{"B0", QStringLiteral("plots")}});
    written = WrittenLabels(m.Rec->WorkFile, from);
    ASSERT_EQ(written.size(), 4u);

    // Along the sides, with a suffix: west-east 360, south-west to north-east 405, south-north 270,
    // east-west 360, north-south 450.
    from = label({4}, {{"B0", QStringLiteral("plots")},
                       {"B4", QStringLiteral("м")},
                       {"B5", QStringLiteral("1")},
                       {"B6", QStringLiteral("Параллельно")}});
    const std::vector<engine::Feature> along = TextObjects(*m.Rec->Layer, int(from) + 1);
    ASSERT_EQ(along.size(), 5u);
    const int rotations[] = {360, 405, 270, 360, 450};
    const char* lengths[] = {"10.0м", "14.1м", "10.0м", "20.0м", "20.0м"};
    for (size_t i = 0; i < along.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(along[i].Caption(), QString::fromUtf8(lengths[i]));
        // The table keeps the angle within a turn.
        EXPECT_EQ(along[i].Style().TextRotation(), rotations[i] % 360);
    }
    written = WrittenLabels(m.Rec->WorkFile, from);
    ASSERT_EQ(written.size(), 5u);
    for (size_t i = 0; i < written.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(written[i].Text, QString::fromUtf8(lengths[i]));
        EXPECT_EQ(written[i].Angle % 360, rotations[i] % 360);
    }
    EXPECT_EQ(s.Suffix, QStringLiteral("м"));
    EXPECT_EQ(s.Placement, 1);

    // "-1" stays "-1" in the dialog and means the vertices as stored; a negative offset becomes 0.
    label({1}, {{"B0", QStringLiteral("plots")}, {"B7", QStringLiteral("-1")}, {"B2", QStringLiteral("-2")}});
    EXPECT_EQ(s.VertexDigits, -2);
    EXPECT_EQ(s.Offset, 0.0);
    label({1}, {{"B0", QStringLiteral("plots")}}, &seen);
    EXPECT_EQ(seen[QStringLiteral("B7")], QStringLiteral("-1"));
    EXPECT_TRUE(m.Errors().isEmpty()) << m.Errors().join(QLatin1Char('|')).toStdString();

    // A line without a direction: the error box, nothing written.
    from = label({5}, {{"B0", QStringLiteral("plots")}});
    EXPECT_EQ(m.Rows().size(), from);
    EXPECT_EQ(m.Errors().value(0),
              QStringLiteral("Операция: Проверка объекта\rОшибка: Определение направления обхода."));

    // A typed table that names no layer, and one for polygons only: refused before anything is made.
    from = label({1}, {{"B0", QStringLiteral("нет такой")}});
    EXPECT_EQ(m.Warnings().value(0), QStringLiteral("Слой \"нет такой\" не загружен."));
    m.Rec->PreferredKind = int(TObjectKind::Polygon);
    label({1}, {{"B0", QStringLiteral("plots")}});
    EXPECT_EQ(m.Warnings().value(1),
              QStringLiteral("Для слоя \"plots\" разрешено создавать только объекты \"Многоугольник\"."));
    EXPECT_EQ(m.Rows().size(), from);
}

TEST_F(RealMapWindows, NodePointsMarkEveryNodeOnceInTheChosenTable)
{
    const QString path = Scratch.file(QStringLiteral("shared/plots.tab"));
    MouseWindow m(Messages, path, [](engine::Map& Map) {
        engine::Features f;
        f.Add(Region(Map, {Square})); // 1: stored with its closing point
        f.Add(Line(Map, Path));       // 2
        return f;
    });
    ASSERT_NE(m.W, nullptr);
    // As a run starts.
    TNodePointSettings& s = ConstructionParams.NodePointSettings;
    s.Table = CosmeticLayerName;
    s.Style = CurrentStyle;
    s.Style.SetSymbolType(2);
    s.Style.SetSymbolCharacter(34);
    s.Style.SetSymbolVectorSize(6);
    s.Style.SetSymbolVectorColor(0xFFFFFF);
    const auto points = [&](std::initializer_list<int> Rows,
                            std::vector<std::pair<const char*, QString>> Values,
                            std::map<QString, QString>* Seen = nullptr) {
        const size_t before = m.Rows().size();
        testsupport::DialogScripts dialogs;
        Answer(dialogs, m.Dialog, "Выделение узлов объектов", Values, Seen);
        m.Select(Rows);
        m.Trigger("ACT_OBJBUILD_NODES");
        EXPECT_EQ(dialogs.Pending(), 0);
        const std::vector<Row> all = m.Rows();
        std::vector<XY> made;
        for (size_t i = before; i < all.size(); ++i) {
            EXPECT_EQ(all[i].Type, wkbPoint);
            if (!all[i].Rings.empty())
                made.push_back(all[i].Rings[0][0]);
        }
        return made;
    };

    std::map<QString, QString> seen;
    ASSERT_EQ(m.Rows()[0].Rings[0].size(), 5u);
    std::vector<XY> made = points({1}, {{"B0", QStringLiteral("plots")}}, &seen);
    EXPECT_EQ(seen[QStringLiteral("B0")], CosmeticLayerName);
    EXPECT_EQ(made, (std::vector<XY>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    made = points({2}, {{"B0", QStringLiteral("plots")}}, &seen);
    EXPECT_EQ(seen[QStringLiteral("B0")], QStringLiteral("plots"));
    EXPECT_EQ(made, (std::vector<XY>{{100, 0}, {110, 0}, {110, 10}}));
    // The white vector symbol 34 of size 6.
    const std::vector<gdalshapes::Shape> shapes = gdalshapes::Read(m.Rec->WorkFile);
    ASSERT_FALSE(shapes.empty());
    EXPECT_TRUE(shapes.back().Style.contains(QStringLiteral("mapinfo-sym-34")))
        << shapes.back().Style.toStdString();
    EXPECT_TRUE(shapes.back().Style.contains(QStringLiteral("#ffffff"), Qt::CaseInsensitive))
        << shapes.back().Style.toStdString();

    const size_t rows = m.Rows().size();
    EXPECT_TRUE(points({1}, {{"B0", QStringLiteral("нет такой")}}).empty());
    EXPECT_EQ(m.Warnings().value(0), QStringLiteral("Слой \"нет такой\" не загружен."));
    m.Rec->PreferredKind = int(TObjectKind::Polygon);
    EXPECT_TRUE(points({1}, {{"B0", QStringLiteral("plots")}}).empty());
    EXPECT_EQ(m.Warnings().value(1),
              QStringLiteral("Для слоя \"plots\" разрешено создавать только объекты \"Многоугольник\"."));
    EXPECT_EQ(m.Rows().size(), rows);
    EXPECT_TRUE(m.Errors().isEmpty());
}
