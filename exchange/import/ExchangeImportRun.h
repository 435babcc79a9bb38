// What the "Импорт IN4" and "Импорт XML" commands do alike around their own reading: the common
// part of the dialog's choice read from and kept in the run's options, and the run itself: the
// table path remembered, the files listed (or found in the first one's folder), the import table
// made anew when asked, its layer found or opened in the active map window, the reading silent
// when errors are not to be shown, and the main window brought to the front.
#pragma once

#include "exchange/import/ExchangeImportDialog.h"

#include <QString>
#include <QStringList>
#include <functional>

class TFormMain;
class TFormMainMap;

// The remembered options into Choice's common part / Choice's common part into the options.
void ReadExchangeImportChoice(TExchangeImportChoice& Choice);
void KeepExchangeImportChoice(const TExchangeImportChoice& Choice);

// Mask: the kind of file looked for in a folder ("*.in4"); CadnumWidth: the CADNUM width of a new
// table. Read gets the window showing the table and the files.
void RunExchangeImport(TFormMain& Main, const TExchangeImportChoice& Choice, const QString& Mask,
                       int CadnumWidth, const std::function<void(TFormMainMap&, const QStringList&)>& Read);
