// The name the map window gives where it has no layer to name: no selected, editable or modified
// layer ("(нет)"), and the test for it.
#pragma once

#include <QString>

inline const QString NoLayerName = QStringLiteral("(нет)");

// True for "(нет)" and for an empty name.
inline bool IsNoLayer(const QString& Name)
{
    return Name.isEmpty() || Name == NoLayerName;
}
