/*
 * Makes restriction-zone tables and the map base of requests, and opens them in the active map
 * window. For zones, the dialog fills a choice, the choice goes into the cadastre settings, and
 * the names built from it decide both which files are looked for and which tables CreateTableSet
 * makes. The requests base is opened when its file is found and is otherwise created after a
 * confirmation. Both handlers take the target window at the start and pass it to OpenFiles once
 * the files exist.
 */
#include "cadastre/RestrictionTables.h"

#include "app/mainwindow/MainWindowContext.h"
#include "app/mapwindow/MapWindowContext.h"
#include "app/mapwindow/MapWindowHost.h"
#include "cadastre/CadastreSettings.h"
#include "cadastre/CadastreToolDialogs.h"
#include "cadastre/CatalogueCreation.h"
#include "core/base/Files.h"
#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/coords/Projections.h"
#include "core/layers/LayerLookup.h"
#include "core/settings/MapGlobal.h"
#include "core/tables/TableFiles.h"
#include "engine/coords/CoordSys.h"
#include "platform/WaitCursor.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

void (*ZoneTableStagedHook)(int Index) = nullptr;

// The one set of dialogs shared by every caller, built on the first call. The zone handler takes
// EditZoneTables from it, so that has to be set before the command can do anything.
TCadastreToolDialogs& CadastreToolDialogs()
{
    static TCadastreToolDialogs dialogs;
    return dialogs;
}

namespace {

const QString ZonePrefix = QStringLiteral("зона_");

QString TablePath(const QString& Folder, const QString& Name)
{
    return Folder + QLatin1Char('/') + Name + QStringLiteral(".tab");
}

// The existing file of a table in Folder (any case of its name), empty when there is none.
QString ExistingTable(const QString& Folder, const QString& Name)
{
    // The path found counts only when a file is really there, so callers can take a non-empty
    // result as an existing table.
    const QString file = FindTableFile(TablePath(Folder, Name), QStringLiteral(".tab"));
    return FileExistsQuiet(file) ? file : QString();
}

// The first zone table of Names that exists in Folder while its line table does not: the dialog
// asks only about line tables.
QString UnaskedExistingZoneTable(const QString& Folder, const QStringList& Names)
{
    for (const QString& name : Names) {
        // Names without the prefix are line tables, which the dialog has already asked about.
        if (!name.startsWith(ZonePrefix))
            continue;
        const QString existing = ExistingTable(Folder, name);
        // Cutting the five characters of "зона_" gives the line table's name: "зона_X" is looked
        // up as "X". When that line table exists the zone table is passed over, because the user
        // has already answered for the pair.
        if (!existing.isEmpty() && ExistingTable(Folder, name.mid(ZonePrefix.size())).isEmpty())
            return existing;
    }
    return {};
}

} // namespace

engine::Fields ZoneLineTableFields()
{
    engine::Fields fields;
    fields.AddIntegerField(QStringLiteral("nnn"));
    return fields;
}

engine::Fields ZoneTableFields()
{
    // Built on the line table's fields, so "nnn" comes first in both kinds of table and a change
    // there reaches both.
    engine::Fields fields = ZoneLineTableFields();
    fields.AddStringField(QStringLiteral("code_ogr"), 25);
    fields.AddStringField(QStringLiteral("code_pi"), 10);
    fields.AddStringField(QStringLiteral("termin_pi"), 50);
    fields.AddStringField(QStringLiteral("date_pi"), 50);
    fields.AddStringField(QStringLiteral("nomer_pi"), 200);
    fields.AddStringField(QStringLiteral("inn_pi"), 50);
    return fields;
}

QString RequestsBasePath()
{
    return GlobalVar.Settings.AppDir + QStringLiteral("/Grado/заяви.tab");
}

// Runs the whole command: dialog, settings, checks, creation, opening. Nothing is written to disk
// before CreateTableSet, so each earlier return leaves the folder as it was.
void ACT_OGR_CREATEExecute(MainWindowContext& Main)
{
    // Null when the active context is not a MapWindowHost; this later decides whether the opened
    // map is zoomed.
    MapWindowHost* target = dynamic_cast<MapWindowHost*>(Main.ActiveMapContext());
    TCadastreParams& r = CadastreParams;
    TZoneTablesChoice choice;
    choice.FileName = r.ZoneTablesFileName;
    choice.Projection = r.ZoneTablesProjection;
    for (int k = 0; k < OgranichenieKindCount; ++k)
        choice.Kinds[k] = r.ZoneLayerList.contains(ZoneLayerNames[k]);
    // With no dialog set the command ends just as it does on Cancel, before the settings are
    // touched.
    const auto& dialog = CadastreToolDialogs().EditZoneTables;
    if (!dialog || !dialog(choice))
        return;
    r.ZoneTablesFileName = choice.FileName;
    r.ZoneTablesProjection = choice.Projection;
    QStringList names;
    for (int k = 0; k < OgranichenieKindCount; ++k)
        if (choice.Kinds[k])
            names << ZoneLayerNames[k] << ZonePrefix + ZoneLayerNames[k];
    // For each chosen kind the list holds the line table's name and then the zone table's. It is
    // stored before the checks below, so the user's choice is remembered even when no table gets
    // made.
    r.ZoneLayerList = names.join(QLatin1Char(','));

    // Only the folder counts: the tables have names of their own.
    const QString folder = RemoveTrailingBackslash(
        QFileInfo(QString(choice.FileName).replace(QLatin1Char('\\'), QLatin1Char('/'))).absolutePath());
    engine::CoordSys coordSys;
    // An unusable projection or no chosen kind ends the command without a message. Past this point
    // names is not empty, which made.first() below relies on.
    if (!ProjectionToCoordSys(choice.Projection, coordSys) || names.isEmpty())
        return;
    const QString existing = UnaskedExistingZoneTable(folder, names);
    if (!existing.isEmpty() &&
        AskConfirmation(QStringLiteral("Файл: \"%1\" существует. Перезаписать?").arg(existing),
                        mbYes | mbCancel) != mrYes)
        return;

    // Made from the last name to the first, as the tables are listed for opening.
    QList<TNewTableSpec> tables;
    QStringList made;
    // Kinds A and B give the names A, зона_A, B, зона_B and so the tables зона_B, B, зона_A, A.
    // The two lists are filled in step, with made holding the full paths in the same order.
    for (auto it = names.crbegin(); it != names.crend(); ++it) {
        tables.append({*it, it->startsWith(ZonePrefix) ? ZoneTableFields() : ZoneLineTableFields()});
        made << TablePath(folder, *it);
    }
    platform::WaitCursor cursor;
    if (!CreateTableSet(Main.DialogParent(), folder, choice.Projection, tables,
                        QStringLiteral("Создание таблиц зон ограничений"), [](int Index) {
                            // The hook is read at each call, so it may be set or cleared at any
                            // time; null, its default, skips it.
                            if (ZoneTableStagedHook)
                                ZoneTableStagedHook(Index);
                        }))
        return;
    Main.OpenFiles(made, target, 0, false);
    // A map that was already open keeps its view.
    if (target)
        return;
    // Without a target the active map is looked up again after opening. It is zoomed only if it
    // holds the first table made, so a map without that table is left alone.
    if (MapWindowContext* opened = Main.ActiveMapContext();
        opened && FindLayerByFile(opened->LayerRecords(), made.first()))
        opened->ZoomToScale(5);
}

void ACT_GRAD_BAZA_PISMAExecute(MainWindowContext& Main)
{
    // Taken before the confirmation box, so the base opens in the window the command was started
    // from.
    MapWindowHost* target = dynamic_cast<MapWindowHost*>(Main.ActiveMapContext());
    const QString path = RequestsBasePath();
    const QString existing = FindTableFile(path, QStringLiteral(".tab"));
    // The path opened is the one the lookup returned, which may differ from RequestsBasePath in
    // letter case.
    if (FileExistsQuiet(existing)) {
        Main.OpenFiles({existing}, target, 0, false);
        return;
    }
    if (AskConfirmation(QStringLiteral("Файл базы обращений не найден. Хотите создать его сейчас?"),
                        mbYes | mbCancel) != mrYes)
        return;
    engine::CoordSys coordSys;
    // Only tests that the default projection can be used; CreateTabFile below is given the
    // projection itself.
    if (!ProjectionToCoordSys(DefaultProjection, coordSys))
        return;
    engine::Fields fields;
    fields.AddStringField(QStringLiteral("obj_id"), 32);
    fields.AddStringField(QStringLiteral("землевласник"), 200);
    fields.AddStringField(QStringLiteral("адреса"), 100);
    fields.AddStringField(QStringLiteral("цильове"), 100);
    fields.AddStringField(QStringLiteral("кадномер"), 19);
    fields.AddStringField(QStringLiteral("площа"), 32);
    fields.AddStringField(QStringLiteral("заява"), 32);
    // Leaves the reason in LastMessage as well as showing it, so the text stays there after the
    // box is closed.
    const auto fail = [](const QString& Reason) {
        LastMessage = Reason;
        ShowError(QString(), QStringLiteral("Операция: Создание таблицы. Ошибка: ") + Reason);
    };
    const QString folder = QFileInfo(path).absolutePath();
    try {
        // Emptied first, so that the text reported when CreateTabFile fails is not left over from
        // an earlier operation.
        LastMessage.clear();
        // mkpath also succeeds when the folder is already there, so only a real failure to make it
        // ends here.
        if (!QDir().mkpath(folder)) {
            fail(QStringLiteral("Не удалось создать папку \"") + folder + QStringLiteral("\"."));
            return;
        }
        if (!CreateTabFile(path, DefaultProjection, fields, false)) {
            fail(LastMessage);
            return;
        }
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
        return;
    }
    // Outside the try block, so trouble while opening the file is not reported as a failed
    // creation.
    Main.OpenFiles({path}, target, 0, false);
}
