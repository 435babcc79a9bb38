// Point lists for engine tests written as {{x, y}, ...}.
#pragma once

#include "engine/Points.h"

#include <initializer_list>
#include <utility>

namespace testsupport {

inline engine::Points Pts(std::initializer_list<std::pair<double, double>> xy)
{
    engine::Points p;
    for (const auto& [x, y] : xy)
        p.AddXY(x, y);
    return p;
}

} // namespace testsupport
