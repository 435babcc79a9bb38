/*
 * Range-checks the integer label settings before storing them. Both ends of each range are
 * accepted, so an offset of 0 or 50 passes and 51 throws MapEngineError. The check precedes the
 * assignment, so a refused value leaves the previous setting in place.
 */
#include "engine/LabelProperties.h"

#include "engine/MapEngineError.h"

namespace engine {

void LabelProperties::SetLineType(int v)
{
    if (v < 0 || v > 2)
        throw MapEngineError(QStringLiteral("Неверный тип выноски подписи: %1").arg(v));
    lineType_ = v;
}

void LabelProperties::SetOffset(int v)
{
    if (v < 0 || v > 50)
        throw MapEngineError(QStringLiteral("Смещение подписи должно быть от 0 до 50: %1").arg(v));
    offset_ = v;
}

void LabelProperties::SetLabelMax(int v)
{
    if (v < 1 || v > 32767)
        throw MapEngineError(QStringLiteral("Число подписей должно быть от 1 до 32767: %1").arg(v));
    labelMax_ = v;
}

void LabelProperties::SetPosition(int v)
{
    if (v < 0 || v > 8)
        throw MapEngineError(QStringLiteral("Неверное положение подписи: %1").arg(v));
    position_ = v;
}

} // namespace engine
