/*
 * Checks that a layer's selection and a free-standing feature collection both act as ordered sets.
 * Each test starts from a new map whose symbols lie on a diagonal, so key k sits at (k-1, k-1) and
 * the expected bounds can be worked out by hand. Changes are made through the layer's selection,
 * but the map announces them, so the counters connect to the map's signal.
 */
#include "engine/MapEngine.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {
// The result refers to a layer held by m, so m must outlive it. The tests keep using the first
// layer after adding a second, so adding must not move earlier layers.
Layer& layerWithSymbols(Map& m, const QString& name, int n)
{
    LayerInfo info(LayerInfo::Temporary);
    info.AddParameter(QStringLiteral("Name"), name);
    Layer& l = m.Layers().Add(info);
    for (int i = 0; i < n; ++i)
        l.AddFeature(m.FeatureFactory().CreateSymbol(Point(i, i)));
    return l;
}

QList<int> keys(const Selection& s)
{
    QList<int> k;
    // Item counts from 1, hence the inclusive upper bound.
    for (int i = 1; i <= s.Count(); ++i)
        k.append(s.Item(i).FeatureKey());
    return k;
}
} // namespace

TEST(Selection, OrderSetSemanticsAndNotifications)
{
    Map m;
    Layer& l = layerWithSymbols(m, QStringLiteral("a"), 5);
    QList<Layer*> notified;
    QObject::connect(&m, &Map::SelectionChanged, [&](Layer* layer) { notified.append(layer); });

    l.Selection().Add(l.GetFeatureByID(4));
    l.Selection().Add(l.GetFeatureByID(2));
    l.Selection().Add(l.GetFeatureByID(4)); // already selected: count unchanged
    EXPECT_EQ(keys(l.Selection()), (QList<int>{4, 2}));
    // The repeated Add is announced too, so a notification does not prove that the set of keys
    // differs.
    EXPECT_EQ(notified.size(), 3); // every change is announced, the program's own included
    EXPECT_EQ(notified.front(), &l);

    Features clone = l.Selection().Clone();
    EXPECT_EQ(clone.Item(1).FeatureKey(), 4); // copies keep the order

    Features some = l.NoFeatures();
    some.Add(l.GetFeatureByID(1));
    some.Add(l.GetFeatureByID(2));
    l.Selection().Replace(some);
    EXPECT_EQ(keys(l.Selection()), (QList<int>{1, 2}));
    l.Selection().Remove(l.GetFeatureByID(1));
    EXPECT_EQ(keys(l.Selection()), (QList<int>{2}));
    l.Selection().SelectAll();
    EXPECT_EQ(l.Selection().Count(), 5);
    EXPECT_EQ(l.Selection().Bounds(), Rectangle(0, 0, 4, 4));

    // Objects of another layer are refused and nothing changes.
    Layer& other = layerWithSymbols(m, QStringLiteral("b"), 1);
    EXPECT_THROW(l.Selection().Add(other.GetFeatureByID(1)), MapEngineError);
    // A fresh symbol belongs to no layer, so a selection refuses it, while a collection takes it
    // (see the FeatureCollection test).
    EXPECT_THROW(l.Selection().Add(m.FeatureFactory().CreateSymbol(Point())), MapEngineError);
    EXPECT_EQ(l.Selection().Count(), 5);
}

TEST(Selection, DeletedRowsLeaveAndEditsShow)
{
    Map m;
    Layer& l = layerWithSymbols(m, QStringLiteral("a"), 3);
    l.Selection().Add(l.GetFeatureByID(1));
    l.Selection().Add(l.GetFeatureByID(3));
    int changes = 0;
    // Connected after the two Adds, so the counter starts with the deletion. Update and Pack
    // together may add only one more notification.
    QObject::connect(&m, &Map::SelectionChanged, [&] { ++changes; });
    l.DeleteFeature(3);
    EXPECT_EQ(keys(l.Selection()), (QList<int>{1}));
    EXPECT_EQ(changes, 1);
    Feature f = l.GetFeatureByID(1);
    f.Offset(100, 0);
    f.Update();
    EXPECT_EQ(l.Selection().Item(1).Point(), Point(100, 0)); // the stored state
    l.Pack();
    EXPECT_EQ(l.Selection().Count(), 0); // keys changed
    EXPECT_EQ(changes, 2);
}

TEST(Selection, LayersClearSelectionClearsHiddenLayersToo)
{
    Map m;
    Layer& a = layerWithSymbols(m, QStringLiteral("a"), 2);
    Layer& b = layerWithSymbols(m, QStringLiteral("b"), 2);
    b.SetVisible(false);
    a.Selection().SelectAll();
    b.Selection().SelectAll();
    EXPECT_EQ(b.Selection().Count(), 2); // hidden layers keep their selection
    m.Layers().ClearSelection();
    EXPECT_EQ(a.Selection().Count(), 0);
    EXPECT_EQ(b.Selection().Count(), 0);
}

TEST(FeatureCollection, SetSemanticsCommonReplaceAndRemoveByKey)
{
    Map m;
    Layer& l = layerWithSymbols(m, QStringLiteral("a"), 4);
    Features a = l.AllFeatures();
    Features b = l.NoFeatures();
    b.Add(l.GetFeatureByID(3));
    b.Add(l.GetFeatureByID(1));
    Feature loose = m.FeatureFactory().CreateSymbol(Point(9, 9));
    b.Add(loose);
    b.Add(loose);         // the same unattached object
    b.Add(loose.Clone()); // another object
    EXPECT_EQ(b.Count(), 4);
    EXPECT_EQ(b.SourceLayer(), &l);

    // Common narrows the copy only: a still holds its four features for the steps below.
    Features common = a;
    common.Common(b);
    ASSERT_EQ(common.Count(), 2);
    EXPECT_EQ(common.Item(1).FeatureKey(), 1); // this collection's order
    EXPECT_EQ(common.Item(2).FeatureKey(), 3);

    // Keys 3 and 1 are already in a, so only the two unattached symbols are new: 4 + 2 = 6.
    // Dropping key 2 leaves 5, and removing b's four members leaves key 4 alone.
    a.Add(b);
    EXPECT_EQ(a.Count(), 6);
    EXPECT_TRUE(a.RemoveKey(2));
    EXPECT_FALSE(a.RemoveKey(2));
    a.Remove(b);
    EXPECT_EQ(a.Count(), 1);
    EXPECT_EQ(a.Item(1).FeatureKey(), 4);
    a.Replace(b);
    EXPECT_EQ(a.Count(), 4);
    // Key 1 at (0, 0) and the loose symbol at (9, 9) set the corners.
    EXPECT_EQ(a.Bounds(), Rectangle(0, 0, 9, 9));
    EXPECT_THROW(a.Item(5), MapEngineError);
    EXPECT_THROW(Features().Bounds(), MapEngineError);
}
