/*
 * Hit-tests the legend box; a hidden or zero-sized one rejects every point.
 */
#include "engine/Legend.h"

namespace engine {

bool Legend::Contains(double x, double y) const
{
    if (!visible_ || width_ <= 0 || height_ <= 0)
        return false;
    return left_ < x && x < left_ + width_ && top_ < y && y < top_ + height_;
}

} // namespace engine
