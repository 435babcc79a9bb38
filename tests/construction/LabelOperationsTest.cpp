// Node number and area labels from the main window's commands: the texts, where they stand and
// in which layer, the dialogs' remembered values and the refusals of a target layer.
#include "MouseConstructionWindow.h"

#include "construction/ConstructionSettings.h"

#include <cmath>

using namespace mousetest;

namespace {

const Ring Outer = {{0, 0}, {0, 40}, {40, 40}, {40, 0}, {0, 0}};
const Ring Hole = {{10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}};
const Ring Path = {{100, 0}, {110, 0}, {120, 5}};
const Ring Field = {{0, 0}, {250, 0}, {250, 100}, {0, 100}, {0, 0}};
const Ring Square = {{300, 0}, {400.4, 0}, {400.4, 100.4}, {300, 100.4}, {300, 0}};

struct Label {
    QString Text;
    double X, Y;
};

// The texts of a layer in table order.
std::vector<Label> Texts(engine::Layer& Layer)
{
    std::vector<Label> texts;
    const engine::Features all = Layer.AllFeatures();
    for (int i = 1; i <= all.Count(); ++i)
        if (all.Item(i).Type() == engine::FeatureType::Text)
            texts.push_back({all.Item(i).Caption(), all.Item(i).CenterX(), all.Item(i).CenterY()});
    return texts;
}

QStringList Captions(const std::vector<Label>& Labels)
{
    QStringList captions;
    for (const Label& l : Labels)
        captions << l.Text;
    return captions;
}

// Fills the named fields of the parameter dialog (a combo by its item text, or by a typed text
// over its first item when no item has it; an edit by its text) and presses "Ок"; the texts shown
// before go to Seen.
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

// The area unit table the program's start builds, for the dialog's unit list.
struct AreaUnitsScope {
    QList<mxUnitRec> Saved = AreaUnits;
    AreaUnitsScope() { AreaUnits = BuildAreaUnits(); }
    ~AreaUnitsScope() { AreaUnits = Saved; }
};

} // namespace

TEST_F(RealMapWindows, NumberNodesLabelsEachPartFromOneWithoutTheClosingPoint)
{
    const QString path = Scratch.file(QStringLiteral("shared/plots.tab"));
    MouseWindow m(Messages, path, [](engine::Map& Map) {
        engine::Features f;
        f.Add(Region(Map, {Outer, Hole}));                               // 1
        f.Add(Line(Map, Path));                                          // 2
        f.Add(Map.FeatureFactory().CreateSymbol(engine::Point(200, 0))); // 3
        return f;
    });
    ASSERT_NE(m.W, nullptr);
    ConstructionParams.TargetLayerName = CosmeticLayerName; // as a run starts
    ConstructionParams.NodeNumberDistance = 1.0;
    engine::Layer* cosmetic = m.Map().Layers().Find(CosmeticLayerName);
    ASSERT_NE(cosmetic, nullptr);
    const size_t before = Texts(*cosmetic).size();

    {
        testsupport::DialogScripts dialogs;
        std::map<QString, QString> seen;
        Answer(dialogs, m.Dialog, "Нумерация узлов объектов", {{"B2", QStringLiteral("2")}}, &seen);
        m.Select({1, 2, 3});
        m.Trigger("ACT_OBJBUILD_NUMERIC");
        EXPECT_EQ(dialogs.Pending(), 0);
        EXPECT_EQ(seen[QStringLiteral("B0")], CosmeticLayerName);
        EXPECT_EQ(seen[QStringLiteral("B2")], QStringLiteral("1"));
    }
    const std::vector<Label> all = Texts(*cosmetic);
    const std::vector<Label> labels(all.begin() + long(before), all.end());
    EXPECT_EQ(Captions(labels), (QStringList{"1", "2", "3", "4", "1", "2", "3", "4", "1", "2", "3"}));
    // Each number 2 m from its vertex: the outer ring's first at (0,0), the hole's at (10,10), the
    // line's last at (120,5).
    const std::vector<std::pair<size_t, XY>> at = {{0, {0, 0}}, {4, {10, 10}}, {10, {120, 5}}};
    for (const auto& [index, vertex] : at) {
        SCOPED_TRACE(index);
        ASSERT_LT(index, labels.size());
        const double d = std::hypot(labels[index].X - vertex.first, labels[index].Y - vertex.second);
        EXPECT_GT(d, 1.5);
        EXPECT_LT(d, 8);
    }
    EXPECT_EQ(ConstructionParams.NodeNumberDistance, 2.0);

    // A target typed that names no layer of the window, and one for polygons only: refused.
    const size_t now = Texts(*cosmetic).size();
    {
        testsupport::DialogScripts dialogs;
        Answer(dialogs, m.Dialog, "Нумерация узлов объектов", {{"B0", QStringLiteral("нет такой")}});
        m.Select({1});
        m.Trigger("ACT_OBJBUILD_NUMERIC");
    }
    EXPECT_EQ(m.Warnings().value(0), QStringLiteral("Слой \"нет такой\" не загружен."));
    m.Rec->PreferredKind = int(TObjectKind::Polygon);
    {
        testsupport::DialogScripts dialogs;
        Answer(dialogs, m.Dialog, "Нумерация узлов объектов", {{"B0", QStringLiteral("plots")}});
        m.Select({1});
        m.Trigger("ACT_OBJBUILD_NUMERIC");
    }
    EXPECT_EQ(m.Warnings().value(1),
              QStringLiteral("Для слоя \"plots\" разрешено создавать только объекты \"Многоугольник\"."));
    EXPECT_EQ(Texts(*cosmetic).size(), now);
    EXPECT_EQ(m.Rows().size(), 3u);
    EXPECT_TRUE(m.Errors().isEmpty());
}

TEST_F(RealMapWindows, LabelAreasWritesPrefixAreaAndSuffixAtTheCentre)
{
    const QString path = Scratch.file(QStringLiteral("shared/plots.tab"));
    MouseWindow m(Messages, path, [](engine::Map& Map) {
        engine::Features f;
        f.Add(Region(Map, {Field}));            // 1: 2.5 ha
        f.Add(Region(Map, {Square}));           // 2: 100.4 m square
        f.Add(Line(Map, {{500, 0}, {510, 0}})); // 3
        return f;
    });
    ASSERT_NE(m.W, nullptr);
    AreaUnitsScope units;
    // As a run starts.
    TConstructionParams& r = ConstructionParams;
    r.TargetLayerName = CosmeticLayerName;
    r.AreaLabelUnit = 29;
    r.AreaLabelPrefix = QStringLiteral("P=");
    r.AreaLabelSuffix = QStringLiteral("га.");
    r.AreaLabelDigits = 4;
    r.AreaLabelVertexDigits = -1;
    engine::Layer* cosmetic = m.Map().Layers().Find(CosmeticLayerName);
    ASSERT_NE(cosmetic, nullptr);
    const auto label = [&](std::initializer_list<int> Rows,
                           std::vector<std::pair<const char*, QString>> Values,
                           std::map<QString, QString>* Seen = nullptr) {
        const size_t before = Texts(*cosmetic).size();
        testsupport::DialogScripts dialogs;
        Answer(dialogs, m.Dialog, "Проставить площади", Values, Seen);
        m.Select(Rows);
        m.Trigger("ACT_OBJBUILD_GETSQ");
        EXPECT_EQ(dialogs.Pending(), 0);
        const std::vector<Label> all = Texts(*cosmetic);
        return std::vector<Label>(all.begin() + long(before), all.end());
    };

    // The defaults: hectares to four decimals between "P=" and "га.", at the centre.
    std::map<QString, QString> seen;
    std::vector<Label> made = label({1, 3}, {}, &seen);
    EXPECT_EQ(seen[QStringLiteral("B0")], CosmeticLayerName);
    EXPECT_EQ(seen[QStringLiteral("B2")], QStringLiteral("гектары"));
    EXPECT_EQ(seen[QStringLiteral("B3")], QStringLiteral("P="));
    EXPECT_EQ(seen[QStringLiteral("B4")], QStringLiteral("га."));
    EXPECT_EQ(seen[QStringLiteral("B5")], QStringLiteral("4"));
    EXPECT_EQ(seen[QStringLiteral("B7")], QStringLiteral("-1"));
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].Text, QStringLiteral("P=2.5000га."));
    EXPECT_NEAR(made[0].X, 125, 1e-6);
    EXPECT_NEAR(made[0].Y, 50, 1e-6);

    // Nothing around the area, one decimal.
    made = label({1}, {{"B3", QString()}, {"B4", QString()}, {"B5", QStringLiteral("1")}});
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].Text, QStringLiteral("2.5"));

    // The 100.4 m square as stored, then on vertices rounded to whole metres; it stays as it is.
    made = label({2},
                 {{"B3", QStringLiteral("P=")}, {"B4", QStringLiteral("га.")}, {"B5", QStringLiteral("4")}});
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].Text, QStringLiteral("P=1.0080га."));
    made = label({2}, {{"B7", QStringLiteral("0")}}, &seen);
    EXPECT_EQ(seen[QStringLiteral("B7")], QStringLiteral("-1"));
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].Text, QStringLiteral("P=1.0000га."));
    EXPECT_NEAR(m.Rows()[1].Area, 100.4 * 100.4, 1e-6);
    EXPECT_EQ(r.AreaLabelVertexDigits, 0);

    // Square metres.
    made = label({2}, {{"B2", QStringLiteral("квадратные метры")},
                       {"B7", QStringLiteral("-1")},
                       {"B5", QStringLiteral("2")}});
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].Text, QStringLiteral("P=10080.16га."));

    // A typed table that is not loaded, and a target for polygons only: warned, nothing made.
    EXPECT_TRUE(label({1}, {{"B0", QStringLiteral("нет такой")}}).empty());
    EXPECT_EQ(m.Warnings().value(0), QStringLiteral("Слой \"нет такой\" не загружен."));
    m.Rec->PreferredKind = int(TObjectKind::Polygon);
    EXPECT_TRUE(label({1}, {{"B0", QStringLiteral("plots")}}).empty());
    EXPECT_EQ(m.Warnings().value(1),
              QStringLiteral("Для слоя \"plots\" разрешено создавать только объекты \"Многоугольник\"."));
    EXPECT_EQ(m.Rows().size(), 3u);
    EXPECT_TRUE(m.Errors().isEmpty());
}
