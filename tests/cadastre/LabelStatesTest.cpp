// The saved label states of a workspace read item by item: what converts is taken, what does not
// counts as 0 ("keep"), and no value the engine would refuse comes out.
#include "cadastre/LabelStates.h"

#include <gtest/gtest.h>

TEST(LabelStates, ItemsAndFieldsAsTheWorkspaceKeepsThem)
{
    const struct {
        const char* State;
        QList<TLabelState> Expected;
    } cases[] = {
        {"", {}},
        {"512.5*300.25*10/0*0*0", {{512.5, 300.25, 10, 0}, {0, 0, 0, 0}}},
        {"5*6*12*30/0*0*0*0/7*8*abc*-45", {{5, 6, 12, 30}, {0, 0, 0, 0}, {7, 8, 0, -45}}},
        // Missing fields, empty items, a trailing "/" and fields beyond the fourth.
        {"1*2/", {{1, 2, 0, 0}, {0, 0, 0, 0}}},
        {"/3*4*5", {{0, 0, 0, 0}, {3, 4, 5, 0}}},
        {"1*2*3*4*5*6", {{1, 2, 3, 4}}},
        // Numbers the program does not write: a comma, an exponent, blanks, no digits.
        {"1,5*2e3* 7 *x", {{0, 0, 7, 0}}},
        {"-1.25*-0.5*-3*-90", {{-1.25, -0.5, 0, -90}}},
        // Sizes and angles the engine refuses count as 0; huge numbers too.
        {"1*1*1000*40000", {{1, 1, 0, 0}}},
        {"1*1*0*0", {{1, 1, 0, 0}}},
        {"99999999999999999999*1*99999999999*-99999999999", {{99999999999999999999.0, 1, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.State);
        const QList<TLabelState> states = ParseLabelStates(QString::fromLatin1(c.State));
        ASSERT_EQ(states.size(), c.Expected.size());
        for (qsizetype i = 0; i < states.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(states[i].X, c.Expected[i].X);
            EXPECT_EQ(states[i].Y, c.Expected[i].Y);
            EXPECT_EQ(states[i].Size, c.Expected[i].Size);
            EXPECT_EQ(states[i].Angle, c.Expected[i].Angle);
        }
    }
    EXPECT_FALSE(ParseLabelState(QStringLiteral("0*0*10")).MovesPoint());
    EXPECT_TRUE(ParseLabelState(QStringLiteral("0*0.5*0")).MovesPoint());
}
