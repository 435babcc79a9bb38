/*
 * Moves the web-map settings between an ini section and the run's one global object by walking a
 * single table that ties each key to a member. Loading changes that object in place, value by
 * value, so it may end up partly updated. Saving first gathers the chosen rows and then hands them
 * over in one call.
 */
#include "webmaps/ck63/WebMapSettings.h"

#include "core/base/IniDocument.h"
#include "core/base/IniFiles.h"
#include "core/settings/StyleText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

TWebMapSettings WebMapSettings;

namespace {

// Exactly one of the two member pointers is non-null in a row: the loops test Text and, when it is
// null, use Number without a check.
struct Row {
    const char* Key;
    QString TWebMapSettings::*Text; // a text value, or
    int TWebMapSettings::*Number;   // a whole number of at least 1
    bool Loader;                    // copied for the loaders
};

const QList<Row>& rows()
{
    static const QList<Row> table = {
        {"PublicMapWms", &TWebMapSettings::PublicMapWms, nullptr, false},
        {"PublicMapPage", &TWebMapSettings::PublicMapPage, nullptr, true},
        {"GoogleMapsApi", &TWebMapSettings::GoogleMapsApi, nullptr, true},
        {"GoogleMapsKey", &TWebMapSettings::GoogleMapsKey, nullptr, true},
        {"SnapshotTimeLimit", nullptr, &TWebMapSettings::SnapshotTimeLimit, false},
    };
    return table;
}

IniDocument readDocument(const QString& Path)
{
    QFile f(Path);
    if (!QFileInfo(Path).isFile() || !f.open(QIODevice::ReadOnly))
        return IniDocument();
    return IniDocument::fromBytes(f.readAll());
}

} // namespace

bool LoadWebMapSettings(const QString& File, const QString& Section)
{
    const IniDocument doc = readDocument(IniFilePath(File));
    bool complete = true;
    for (const Row& row : rows()) {
        QString value;
        if (!doc.findValue(Section, QString::fromLatin1(row.Key), value)) {
            complete = false;
            continue;
        }
        if (row.Text) {
            // Text is taken unchecked, so an empty value found in the file replaces even a
            // built-in default.
            WebMapSettings.*row.Text = value;
        } else {
            int n = 0;
            // A found "0" or "-5" leaves the number held but does not make the result false, which
            // tells of missing keys only.
            if (TryTextToInt(value, n) && n >= 1)
                WebMapSettings.*row.Number = n;
        }
    }
    return complete;
}

bool SaveWebMapSettings(const QString& File, const QString& Section, bool LoaderValuesOnly)
{
    QList<QPair<QString, QString>> values;
    for (const Row& row : rows())
        if (!LoaderValuesOnly || row.Loader)
            values.append({QString::fromLatin1(row.Key), row.Text
                                                             ? WebMapSettings.*row.Text
                                                             : QString::number(WebMapSettings.*row.Number)});
    // The result is not looked at here; the caller learns of a failure only through the write that
    // follows.
    QDir().mkpath(QFileInfo(IniFilePath(File)).absolutePath());
    return IniWriteValues(File, Section, values);
}
