// What both picket line readers promise for any line: a picket of finite numbers with a name and
// remark without blanks around them, or none at all; the first-line check ParsePicketLine agrees.
#pragma once

#include "core/tables/PicketFiles.h"
#include "engine/support/Cp1251.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

inline int CheckPicketLine(const uint8_t* data, size_t size, TPicketFileKind Kind)
{
    const QString line =
        engine::Cp1251Decode(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    TPicketRecord p;
    if (!ReadPicketLine(line, Kind, p)) {
        if (!p.Name.isEmpty() || p.X != 0 || p.Y != 0 || p.Z != 0 || !p.Remark.isEmpty())
            std::abort();
        return 0;
    }
    if (!std::isfinite(p.X) || !std::isfinite(p.Y) || !std::isfinite(p.Z))
        std::abort();
    if (p.Name != p.Name.trimmed() || p.Remark != p.Remark.trimmed())
        std::abort();
    double x = 0, y = 0;
    if (!ParsePicketLine(line, Kind, x, y) || x != p.X || y != p.Y)
        std::abort();
    return 0;
}
