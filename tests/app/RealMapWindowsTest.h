// Main-window tests with the program's own map windows: the real window factory, and pick lists
// answered with every layer picked.
#pragma once

#include "AppTestSupport.h"
#include "app/dialogs/LayerPickDialogs.h"
#include "app/mapwindow/TFormMainMap.h"
#include "core/base/Messages.h"

#include <QListWidget>

class RealMapWindows : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        TFormMainMap::InstallFactory();
        SavedPick = PickLayersExec;
        PickLayersExec = [](TFormLayerPick& Dialog) {
            Dialog.ListBoxFiles->selectAll();
            return int(mrYes);
        };
    }
    void TearDown() override
    {
        PickLayersExec = SavedPick;
        AppTest::TearDown();
    }
    std::function<int(TFormLayerPick&)> SavedPick;
};
