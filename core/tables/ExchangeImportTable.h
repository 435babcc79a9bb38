// The table an exchange file (IN4, cadastral XML, JSON coordinates) is imported into: fifteen character
// fields, made in the run's cache folder and named by the source's lower-case title.
#pragma once

#include "engine/Fields.h"

#include <QString>
#include <QStringList>

// CADNUM CadnumWidth (20; the cadastral XML command makes it 25), DS 10, SD 2, BC 3, SC 4, AD 250,
// NM 250, TX 250, AU 250, KZ 50, CV 50, AS 50, TD 200, PZ 250, LE 250, all character fields.
engine::Fields ExchangeImportFields(int CadnumWidth = 20);
// CacheDir + "/" + the lower-case title of Source + ".tab"; when a table of InUse already has that
// name (compared ignoring case), "_2", "_3", ... is added to the title.
QString ExchangeImportTablePath(const QString& CacheDir, const QString& Source, const QStringList& InUse);

// The kinds of objects an exchange import makes ("Зона" or "Квартал", "Участок", "Угодья",
// "Смежников", "Ограничения"); an IN4 file has no restrictions.
struct TExchangeImportKinds {
    bool Zones = false;
    bool Plots = true;
    bool LandUses = false;
    bool Adjoiners = false;
    bool Restrictions = false;
};

// What one exchange import reads into: the import table (its file, found among the map window's
// layers) and the kinds of objects made.
struct TExchangeImportTarget {
    QString Table;
    TExchangeImportKinds Kinds;
};
