/*
 * Checks the captions of map, table and surface windows: which layer names they list, where long
 * text is cut, and what is added after the cut.
 */
#include "core/layers/WindowCaptions.h"
#include "core/layers/LayerLists.h"
#include "core/layers/MapXLayer.h"
#include "engine/MapEngine.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(WindowCaptions, CaptionsAreCutAfterAHundredCharacters)
{
    Map m;
    // "Карта :: " is 9 characters; names of 20 characters joined by ", " make 150 in all.
    const QString a(QStringLiteral("А").repeated(45));
    const QString b(QStringLiteral("Б").repeated(45));
    const QString c(QStringLiteral("В").repeated(47));
    // New layers go on top, so creating them in the order c, b, a makes the text read a, b, c. The
    // three service layers created after them must not appear in it.
    m.Layers().CreateLayer(c);
    m.Layers().CreateLayer(b);
    m.Layers().CreateLayer(a);
    m.Layers().CreateLayer(CosmeticLayerName);
    m.Layers().CreateLayer(QStringLiteral("(ObjProcessCreateLayer)"));
    m.Layers().CreateLayer(QStringLiteral("GEOCONTAINER: снимок"));
    EXPECT_EQ(MapLayerNamesText(m), a + QStringLiteral(", ") + b + QStringLiteral(", ") + c);
    // The full text has 9 + 45 + 2 + 45 + 2 + 47 = 150 characters; the first 100 and three dots
    // make 103.
    const QString caption = MapWindowCaption(m);
    EXPECT_EQ((QStringLiteral("Карта :: ") + MapLayerNamesText(m)).size(), 150);
    EXPECT_EQ(caption.size(), 103);
    EXPECT_TRUE(caption.endsWith(QStringLiteral("...")));
    EXPECT_TRUE(caption.startsWith(QStringLiteral("Карта :: ") + a));

    Map small;
    small.Layers().CreateLayer(QStringLiteral("участки"));
    EXPECT_EQ(MapWindowCaption(small), QStringLiteral("Карта :: участки"));

    TMapXLayer record;
    record.Name = QStringLiteral("Я").repeated(120);
    record.ReadOnly = true;
    // The read-only note is added after the cut, so it stays readable however long the name is.
    const QString table = TableWindowCaption(record);
    EXPECT_EQ(table, (QStringLiteral("Данные :: ") + record.Name).left(100) + QStringLiteral("...") +
                         QStringLiteral(" [только чтение]"));
    EXPECT_EQ(SurfaceWindowCaption(QStringLiteral("/data/рельеф.grd")),
              QStringLiteral("3D поверхность :: /data/рельеф"));
}
