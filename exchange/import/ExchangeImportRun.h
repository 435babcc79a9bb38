// What the "Импорт IN4" and "Импорт XML" commands do alike around their own reading: the dialog
// started from the run's options and its choice kept there, and the run itself: the
// table path remembered, the files listed (or found in the first one's folder), the import table
// made anew when asked, its layer found or opened in the active map window, the reading silent
// when errors are not to be shown, and the main window brought to the front.
#pragma once

#include "exchange/import/ExchangeImportDialog.h"

#include <QString>
#include <QStringList>
#include <functional>

class MainWindowContext;
class MapWindowContext;

// Dialog started from the remembered options; on "Сохранить" its choice is kept and given in
// Choice; false when it was cancelled (the options stay as they were).
bool AskExchangeImportChoice(TExchangeImportDialog& Dialog, TExchangeImportChoice& Choice);

// Mask: the kind of file looked for in a folder ("*.in4"); CadnumWidth: the CADNUM width of a new
// table. Read gets the window showing the table, the table with the kinds chosen, and the files.
void RunExchangeImport(
    MainWindowContext& Main, const TExchangeImportChoice& Choice, const QString& Mask, int CadnumWidth,
    const std::function<void(MapWindowContext&, const TExchangeImportTarget&, const QStringList&)>& Read);
