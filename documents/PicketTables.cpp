// "Пикеты cvs (N,x,y,z)" and "Пикеты txt (N y x z)": the dialog with the remembered parameters,
// the projection (the file's plan projection on request) checked against the first point, the empty
// point table with its read-only mark, and the hand-over to the picket construction.
#include "documents/TableTools.h"

#include "app/mainwindow/MainWindowContext.h"
#include "app/mapwindow/MapWindowContext.h"
#include "core/base/IniFiles.h"
#include "core/base/Messages.h"
#include "core/coords/Projections.h"
#include "core/gui/TFormDialog.h"
#include "core/settings/MapGlobal.h"
#include "core/tables/ExchangeExtents.h"
#include "core/tables/PicketFiles.h"
#include "core/tables/TableFiles.h"
#include "documents/DocumentSettings.h"
#include "documents/TableToolSupport.h"
#include "engine/Fields.h"
#include "engine/coords/CoordSys.h"

namespace {

// The remembered parameters of one of the two commands.
struct PicketParams {
    // The members are references into DocumentParams and RememberedParams: writing through them
    // changes the remembered values at once.
    QString& Source;
    engine::Style& Style;
    mxProjection& Projection;
    bool& ProjectionFromFile;
    bool& ReadOnly;
};

PicketParams paramsOf(TPicketFileKind Kind)
{
    TDocumentParams& r = DocumentParams;
    if (Kind == TPicketFileKind::Csv)
        return {r.PicketsCsvSourceFile, RememberedParams.PicketsCsvStyle, r.PicketsCsvProjection,
                r.PicketsCsvProjectionFromFile, r.PicketsCsvReadOnly};
    return {r.PicketsTxtSourceFile, RememberedParams.PicketsTxtStyle, r.PicketsTxtProjection,
            r.PicketsTxtProjectionFromFile, r.PicketsTxtReadOnly};
}

QString checkText(bool On)
{
    return On ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

// Asks until the projection suits or the user insists, then creates the empty table, marks it and
// hands it to the map window for filling. A return on the way ends the command with the steps
// before it left done.
void PicketsExecute(MainWindowContext& Main, TPicketFileKind Kind)
{
    if (!FormDialog)
        return;
    const bool csv = Kind == TPicketFileKind::Csv;
    PicketParams p = paramsOf(Kind);
    // Taken before the dialogs, so the window active at the start of the command is the one handed
    // to OpenToolTables.
    MapWindowContext* target = Main.ActiveMapContext();
    // The entries of the last showing: the dialog comes back with them after the range question.
    QString source = p.Source;
    QString table;
    engine::Style style = p.Style;
    mxProjection projection = p.Projection;
    bool fromFile = p.ProjectionFromFile;
    bool readOnly = p.ReadOnly;
    engine::CoordSys coordSys;
    for (;;) {
        FormDialog->Clear();
        FormDialog->SetCaption(QStringLiteral("Построение пикетов"));
        FormDialog->AddField(dfOpenFile, QStringLiteral("Исходный файл"), QStringLiteral("B0"), source, true,
                             true, 200);
        FormDialog->AddField(dfSaveFile, QStringLiteral("Сохранить таблицу в"), QStringLiteral("B1"), table,
                             true, true, 200);
        FormDialog->AddField(dfSymbolStyle, QStringLiteral("Стиль точки"), QStringLiteral("B2"), style, false,
                             true, 0);
        FormDialog->AddField(dfProjection, QStringLiteral("Проекция"), QStringLiteral("B3"), projection,
                             false, true, 200);
        FormDialog->AddField(dfCheck, QStringLiteral("Проекцию взять из файла"), QStringLiteral("B4"),
                             checkText(fromFile), false, true, 200);
        FormDialog->AddField(dfCheck, QStringLiteral("Таблица только для чтения"), QStringLiteral("B5"),
                             checkText(readOnly), false, true, 200);
        FormDialog->OpenDialog1.Filter =
            csv ? QStringLiteral("N,x,y,z (*.csv)|*.csv") : QStringLiteral("N y x z(*.txt)|*.txt");
        FormDialog->SaveDialog1.Filter = QStringLiteral("Таблицы Mapinfo (*.tab)|*.tab");
        FormDialog->SaveDialog1.DefaultExt = QStringLiteral("tab");
        FormDialog->SetValueCheck(0);
        FormDialog->SetValueCheck(1);
        FormDialog->AlignFields();
        if (FormDialog->ShowModal() != mrOk)
            return;
        FormDialog->GetFieldText(QStringLiteral("B0"), source);
        FormDialog->GetFieldText(QStringLiteral("B1"), table);
        fromFile = FormDialog->FieldChecked(QStringLiteral("B4"));
        readOnly = FormDialog->FieldChecked(QStringLiteral("B5"));
        // Remembered right after OK, so the entries are there for the next run even if a later
        // step refuses.
        p.Source = source;
        p.Style = style;
        p.Projection = projection;
        p.ProjectionFromFile = fromFile;
        p.ReadOnly = readOnly;

        ClearWorkMap();
        // The file's projection goes to the remembered value and is used from there, while the
        // local projection keeps the user's choice. After the range question the dialog therefore
        // starts from that choice again, and the next run of the command from the file's one.
        if (fromFile) {
            mxProjection plan;
            PlanCoordSysOfExchangeFile(source, plan.Params);
            ParseProjectionParams(plan.Params, plan.CoordSys);
            p.Projection = plan;
        }
        // A projection that gives no coordinate system ends the command here, before the table is
        // created.
        if (!ProjectionToCoordSys(p.Projection, coordSys))
            return;
        double x = 0, y = 0;
        // Just the first line is tested. When it cannot be parsed there is no point to check, and
        // the loop ends as if it fitted.
        if (!ParsePicketLine(ReadPicketFirstLine(source), Kind, x, y) ||
            coordSys.Bounds().Contains(engine::Point(x, y)))
            break;
        // OK means choosing another projection and goes round again; Cancel accepts the point
        // outside the bounds and builds the table in the current projection.
        if (AskConfirmation(QStringLiteral("Координата точки выходит за диапазон координат в указанной "
                                           "проекции.\rВыберите другую проекцию?"),
                            mbOKCancel) != mrOk)
            break;
    }
    // Must come before the creation: the table about to be written over may still be open in the
    // program.
    if (!ReleaseTablesForRewrite(Main, {table}))
        return;
    if (!CreateToolTable(Main, table, coordSys, PicketTableFields(Kind), false,
                         QStringLiteral("Построение пикетов, создание таблицы")))
        return;
    // Written between creation and opening, so the mark is already stored when the table is
    // opened. It goes into the .aaa file belonging to the table, as 1 or 0.
    IniWriteString(FindTableFile(table, QStringLiteral(".aaa")), QStringLiteral("PROPERTY"),
                   QStringLiteral("TableReadOnly"), checkText(readOnly));
    // Without a window there is no import and the table stays empty. The import gets the local
    // entries of the last showing.
    if (MapWindowContext* w = OpenToolTables(Main, {table}, target))
        w->ImportPickets(TPicketImportRun{Kind, source, table, style});
}
