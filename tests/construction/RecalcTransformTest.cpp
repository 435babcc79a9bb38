// The movements of the coordinate recalculation, worked out by hand.
#include "construction/RecalcTransform.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// Holds the flat coordinate array that MakeRecalcTransform reads. Slots that no Set call fills
// stay 0. Set writes its values into consecutive slots from Slot on and returns the object, so one
// row can fill the fit's source and target blocks in a chain. It does not check the range: Slot
// plus the number of values must not exceed rcCount.
struct Coords {
    double V[rcCount] = {};
    Coords& Set(int Slot, std::initializer_list<double> Values)
    {
        int i = Slot;
        for (double v : Values)
            V[i++] = v;
        return *this;
    }
};

} // namespace

// Each row is worked out by hand. The shift from (100, 100) to (103, 104) gives 3 and 4, length 5,
// so (7, -2) lands on (10, 2). The last row's target pair is 9 apart and its source pair 1, yet
// (3, 3) goes to (13, 23): a fit moves and turns but does not scale.
TEST(RecalcTransform, ShiftRotationAndFitMoveTheirPoints)
{
    const struct {
        const char* Name;
        TRecalcAction Action;
        Coords C;
        double X, Y, ExpectX, ExpectY;
        const char* Message;
    } cases[] = {
        {"shift", TRecalcAction::Shift, Coords().Set(rcShiftStart, {100, 100, 103, 104}), 7, -2, 10, 2,
         "Перерасчет координат на расстояние:\r   dX=3\r   dY=4\r   XY=5"},
        {"rotation a quarter clockwise", TRecalcAction::Rotate,
         Coords().Set(rcRotateCentre, {0, 0, 0, 10, 10, 0}), 0, 10, 10, 0,
         "Перерасчет координат на угол:\r  alpha=270\r  alpha в град.=270°0’00”"},
        {"rotation about another centre", TRecalcAction::Rotate,
         Coords().Set(rcRotateCentre, {5, 5, 5, 6, 4, 5}), 6, 5, 5, 6, nullptr},
        {"fit", TRecalcAction::Fit,
         Coords().Set(rcFitSource, {0, 0, 0, 10, 1, 1}).Set(rcFitTarget, {100, 100, 110, 100, 2, 2}), 0, 10,
         110, 100,
         "Перерасчет координат по трем точках:\r   dX=100\r   dY=100\r   XY=141.42135623731\r  alpha=270\r  "
         "alpha "
         "в град.=270°0’00”"},
        {"fit, the third pair changed", TRecalcAction::Fit,
         Coords().Set(rcFitSource, {0, 0, 0, 10, -50, 70}).Set(rcFitTarget, {100, 100, 110, 100, 9, 9}), 0, 0,
         100, 100, nullptr},
        {"fit without a turn", TRecalcAction::Fit,
         Coords().Set(rcFitSource, {1, 1, 1, 2}).Set(rcFitTarget, {11, 21, 11, 30}), 3, 3, 13, 23, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TRecalcTransform t;
        ASSERT_TRUE(MakeRecalcTransform(c.Action, c.C.V, t));
        double x = c.X, y = c.Y;
        t.Apply(x, y);
        EXPECT_NEAR(x, c.ExpectX, 1e-9);
        EXPECT_NEAR(y, c.ExpectY, 1e-9);
        // Rows with a null Message check only the movement.
        if (c.Message) {
            EXPECT_EQ(t.Message(), QString::fromUtf8(c.Message));
        }
    }
}

// A zero angle is refused as a rotation, although a fit without a turn is accepted.
TEST(RecalcTransform, CoincidentPointsAreRefused)
{
    const struct {
        const char* Name;
        TRecalcAction Action;
        Coords C;
    } cases[] = {
        {"shift of length 0", TRecalcAction::Shift, Coords().Set(rcShiftStart, {5, 5, 5, 5})},
        {"start and end in one direction", TRecalcAction::Rotate,
         Coords().Set(rcRotateCentre, {0, 0, 0, 10, 0, 20})},
        {"centre on the start", TRecalcAction::Rotate, Coords().Set(rcRotateCentre, {1, 1, 1, 1, 3, 3})},
        {"source points coincide", TRecalcAction::Fit,
         Coords().Set(rcFitSource, {0, 0, 0, 0}).Set(rcFitTarget, {100, 100, 110, 100})},
        {"target points coincide", TRecalcAction::Fit,
         Coords().Set(rcFitSource, {0, 0, 0, 10}).Set(rcFitTarget, {100, 100, 100, 100})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TRecalcTransform t;
        // The 42 shows that a refused call leaves the caller's transform as it was.
        t.DX = 42;
        EXPECT_FALSE(MakeRecalcTransform(c.Action, c.C.V, t));
        EXPECT_EQ(t.DX, 42);
    }
}
