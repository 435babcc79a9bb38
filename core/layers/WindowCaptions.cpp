/*
 * Builds window titles from a fixed prefix and the content's name, sending each through CutCaption
 * so that long layer lists stay short.
 */
#include "core/layers/WindowCaptions.h"

#include "core/base/Files.h"
#include "core/layers/LayerLists.h"
#include "core/layers/MapXLayer.h"

namespace {

constexpr int CaptionLimit = 100;

QString CutCaption(const QString& Caption)
{
    // A text of exactly 100 characters stays whole; one of 101 becomes 103 with the dots.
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
    if (Layer.IsReadOnly())
        caption += QStringLiteral(" [только чтение]");
    return caption;
}

QString SurfaceWindowCaption(const QString& FileName)
{
    return CutCaption(QStringLiteral("3D поверхность :: ") + RemoveFileExt(FileName));
}
