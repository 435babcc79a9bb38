// The settings of the exchange formats, declared and kept by this folder: the DMF import's two
// switches, which the user sets on the page "DMF" of the program settings (section DEFAULTS of the
// settings file), and the parameters the exchange imports' dialogs remember during a run (never stored).
#pragma once

#include "core/coords/Projections.h"

#include <QString>

extern bool DMFLabelsNoBuild; // "При импортировании не отстраивать подписи"; False
extern bool DMFNoError; // "Импортировать, не учитывая ошибки"; False

struct TExchangeParams {
    mxProjection In4ImportProjection; // the IN4 and the cadastral XML imports' one projection
    QString IndexMapTable;            // "kvartals.tab"
    mxProjection IndexMapProjection;  // bounds -10,000,000..10,000,000 on both axes
    QString IndexAnalysisTable;       // "kvartals.tab"
    QString IndexAnalysisField;       // "cadnum"
    mxProjection IndexAnalysisProjection;
    QString LastOldWorkspaceFile; // "Импорт из Mapinfo": the workspace chosen last; empty at start
};
extern TExchangeParams ExchangeParams;
