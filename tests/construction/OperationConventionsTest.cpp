// The conventions the operations share: the three scopes of taking objects, the object-kind check
// with its warning and the notice after deletions.
#include "ConstructionTestUtil.h"

#include "app/mapwindow/WindowLayers.h"
#include "construction/OperationConventions.h"

using constructiontest::ConstructionWindow;

TEST(OperationConventions, TheThreeScopesTakeTheSelectionsInMapAndSelectionOrder)
{
    ConstructionWindow d;
    engine::Map& map = d.W->Map();
    // A second layer above the editable one, each with a selection.
    TMapXLayer* top = mainmaptest::AddMemoryLayer(*d.W, QStringLiteral("верх"));
    engine::Layer& edit = *d.Record->Layer;
    const engine::Feature point = edit.AddFeature(map.FeatureFactory().CreateSymbol(engine::Point(150, 150)));
    const engine::Feature square = edit.AddFeature(mainmaptest::Square(map, 140, 140, 5, 0x00FF00));
    // The square is selected first although the point was added first, so the expected order s, p
    // shows that objects come in selection order and not in stored order.
    edit.Selection().Add(square);
    edit.Selection().Add(point);
    top->Layer->Selection().Add(top->Layer->AllFeatures().Item(1));
    d.W->UpdateSelectionInfo(true);
    // The cases for the selection layer rest on this: the window has to regard the upper layer as
    // the one holding the selection.
    ASSERT_EQ(d.W->GetSelectedLayerName(), QStringLiteral("верх"));

    // The layer's name is part of the key because objects of different layers can have equal
    // feature keys.
    const auto keys = [](const QList<TTakenObject>& Objects) {
        QStringList result;
        for (const TTakenObject& o : Objects)
            result << o.Layer->Name + ':' + QString::number(o.Feature.FeatureKey());
        return result;
    };
    const QString s = drawtest::TableName + ':' + QString::number(square.FeatureKey());
    const QString p = drawtest::TableName + ':' + QString::number(point.FeatureKey());
    const QString t = QStringLiteral("верх:1");
    // Types is a mask of object kinds, and 0 takes every kind. With otPolyline | otText neither
    // the square nor the point matches, so the list is empty. Over all layers the upper layer
    // comes first, then the editable one in its selection order: t, s, p; with otRegion the point
    // drops out.
    const struct {
        TObjectScope Scope;
        unsigned Types;
        QStringList Expected;
    } cases[] = {
        {TObjectScope::EditableLayer, 0, {s, p}},
        {TObjectScope::EditableLayer, otSymbol, {p}},
        {TObjectScope::EditableLayer, otPolyline | otText, {}},
        {TObjectScope::SelectionLayer, 0, {t}},
        {TObjectScope::AllLayers, 0, {t, s, p}},
        {TObjectScope::AllLayers, otRegion, {t, s}},
    };
    TWindowLayers layers(*d.W);
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Scope) * 100 + int(c.Types));
        EXPECT_EQ(keys(TakeObjects(layers, c.Scope, c.Types)), c.Expected);
    }
    // The two lookups must give different records, since the editable layer and the selection
    // layer differ here.
    EXPECT_EQ(EditableLayerRecord(layers), d.Record);
    EXPECT_EQ(SelectionLayerRecord(layers), top);
}

TEST(OperationConventions, TheKindCheckWarnsWithTheLayersKindAndDeletionsAreAnnounced)
{
    ConstructionWindow d;
    // Kinds 0 and 1 both admit a symbol. Kind 2 refuses the symbol but admits a polyline, and kind
    // 3 refuses the polyline. The warning names the kind the layer permits, not the one that was
    // tried.
    const struct {
        int Kind;
        int Tool;
        const char* Warning; // nullptr: admitted
    } cases[] = {
        {0, mtSymbol, nullptr},
        {1, mtSymbol, nullptr},
        {2, mtSymbol, "Для слоя \"участки\" разрешено создавать только объекты \"Линия\"."},
        {3, mtPolyline, "Для слоя \"участки\" разрешено создавать только объекты \"Многоугольник\"."},
        {2, mtPolyline, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kind * 100 + c.Tool);
        // Each case must count its own warnings only.
        d.Messages.Clear();
        d.Record->PreferredKind = c.Kind;
        // The return value and the warning go together: false comes with exactly one warning, true
        // with none.
        EXPECT_EQ(LayerAdmitsTool(*d.Record, c.Tool), c.Warning == nullptr);
        const auto warnings = d.Messages.OfKind(platform::MessageKind::Warning);
        ASSERT_EQ(warnings.size(), c.Warning ? 1 : 0);
        if (c.Warning)
            EXPECT_EQ(warnings[0].Text, QString::fromUtf8(c.Warning));
    }

    TWindowLayers layers(*d.W);
    NotifyFeaturesDeleted(layers, d.Record);
    // One notice is sent per call. It carries the window and the record, so a receiver can tell
    // which table of which window changed.
    const auto sent = d.Main.Of(WM_FEATURES_DELETED);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].WParam, MessageParam(d.W.get()));
    EXPECT_EQ(sent[0].LParam, static_cast<qintptr>(MessageParam(d.Record)));
}
