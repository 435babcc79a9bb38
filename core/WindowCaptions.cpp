/*
 * Builds window titles from a fixed prefix and a name, cut to a bounded length.
 */
#include "core/WindowCaptions.h"

#include "core/Files.h"
#include "core/LayerLists.h"
#include "core/MapXLayer.h"

namespace {

constexpr int CaptionLimit = 100;

// The prefix counts towards the limit; a cut text ends up 103 long.
QString CutCaption(const QString& Caption)
{
    if (Caption.size() > CaptionLimit)
        return Caption.left(CaptionLimit) + QStringLiteral("...");
    return Caption;
}

} // namespace

QString MapWindowCaption(const engine::Map& Map)
{
    return CutCaption(QStringLiteral("Карта :: ") + MapLayerNamesText(Map));
}

QString TableWindowCaption(const TMapXLayer& Layer)
{
    QString caption = CutCaption(QStringLiteral("Данные :: ") + Layer.Name);
    // Added after the cut, so a long name can't push the mark out.
    if (Layer.IsReadOnly())
        caption += QStringLiteral(" [только чтение]");
    return caption;
}

QString SurfaceWindowCaption(const QString& FileName)
{
    return CutCaption(QStringLiteral("3D поверхность :: ") + RemoveFileExt(FileName));
}
