// The catalogue tests' set-up with the cadastral tools' dialogs installed as the program installs
// them, and the dialogs put back afterwards.
#pragma once

#include "cadastre/CadastreToolDialogs.h"
#include "cadastre/CatalogueTestSupport.h"
#include "cadastre/RestrictionTables.h"
#include "cadastre_tools/CadastreToolsHooks.h"

class CadastreToolsWindowTest : public CatalogueWindowTest {
protected:
    void SetUp() override
    {
        CatalogueWindowTest::SetUp();
        SavedDialogs = CadastreToolDialogs();
        InstallCadastreToolsHooks();
    }
    void TearDown() override
    {
        CadastreToolDialogs() = SavedDialogs;
        ZoneTableStagedHook = nullptr;
        CatalogueWindowTest::TearDown();
    }
    QStringList Texts(platform::MessageKind Kind) const { return Messages.TextsOfKind(Kind); }
    TCadastreToolDialogs SavedDialogs;
    testsupport::DialogScripts Dialogs;
};
