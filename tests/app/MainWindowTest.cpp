#include "app/TFormMain.h"

#include <QMdiArea>
#include <gtest/gtest.h>

TEST(MainWindow, IsAnMdiFrame)
{
    TFormMain form;
    ASSERT_NE(form.MdiArea(), nullptr);
    EXPECT_EQ(form.centralWidget(), form.MdiArea());
}
