/*
 * Finds map sheet tables, by the current view or by typed numbers, and opens or closes them in a
 * map window. For the view, a grid table is added as a hidden layer, searched with the screen
 * rectangle, and its rows are turned into sheet paths. LoadedSheets of the window records what was
 * opened this way, so that the next load or a close can remove exactly those layers. Searching is
 * kept apart from opening: the Find functions return lists and messages, and the window commands
 * act on them and show dialogs.
 */
#include "webmaps/sheets/SheetLoading.h"

#include "app/mapwindow/MapWindowContext.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/gui/TFormDlgEditFile.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapXLayer.h"
#include "engine/Layer.h"
#include "engine/LayerInfo.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/view/Labels.h"
#include "webmaps/sheets/TFormOpenPlanshet.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <exception>

namespace {

// The hidden layer is removed by this name, so it must not match the name of a layer the user
// works with.
const QString HiddenGridName = QStringLiteral("$planshet_grid$");

// The hidden grid layer leaves the map however the search ends.
class HiddenGrid {
public:
    explicit HiddenGrid(engine::Map& Map) : Map_(Map) {}
    ~HiddenGrid() { Remove(); }
    engine::Layer& Open(const QString& File)
    {
        engine::LayerInfo info(engine::LayerInfo::Table);
        info.AddParameter(QStringLiteral("FileSpec"), File);
        info.AddParameter(QStringLiteral("Name"), HiddenGridName);
        info.AddParameter(QStringLiteral("Visible"), QStringLiteral("0"));
        engine::Layer& layer = Map_.Layers().Add(info);
        // Set only after Add has succeeded; if it throws, there is no layer for Remove to take
        // out.
        Open_ = true;
        return layer;
    }
    void Remove()
    {
        if (!Open_)
            return;
        // Cleared before the attempt, so a second call does nothing even if the removal failed.
        // Errors are swallowed because this also runs from the destructor.
        Open_ = false;
        try {
            Map_.Layers().Remove(HiddenGridName);
        } catch (const std::exception&) {
        }
    }
    HiddenGrid(const HiddenGrid&) = delete;
    HiddenGrid& operator=(const HiddenGrid&) = delete;

private:
    engine::Map& Map_;
    bool Open_ = false;
};

QString failureText(const char* Operation, const QString& Reason)
{
    return QStringLiteral("Операция: ") + QString::fromUtf8(Operation) + QStringLiteral(". Подробнее: ") +
           Reason;
}

// The window's loaded sheets taken out of it (failures do not matter); FSheets emptied.
void removeSheets(MapWindowContext& Window)
{
    // Sheets are looked up by file; one whose layer has already left the window is simply skipped.
    for (const QString& path : std::as_const(Window.LoadedSheets()))
        if (TMapXLayer* rec = FindLayerByFile(Window.LayerRecords(), path))
            Window.RemoveLayer(rec->Name);
    // Emptied after the loop, since the loop walks this very list.
    Window.LoadedSheets().clear();
}

// The end of a sheet command: the layers announced, the view marked for reporting, pending
// messages run.
void announceLayers(MapWindowContext& Window)
{
    Window.LayersChanged();
    Window.SetReportViewChanges(true);
    // Lets the queued events be handled before the caller goes on to show its messages.
    QCoreApplication::processEvents();
}

// Opens a table into the window; false with the reason.
bool openTable(MapWindowContext& Window, const QString& Path, bool ReadOnly, QString& Reason)
{
    // Cleared so that the reason returned comes from this attempt. A refusal and an exception both
    // end as false with Reason filled.
    LastMessage.clear();
    try {
        TMapXLayer* rec = nullptr;
        if (Window.OpenTableLayer(Path, ReadOnly, rec, false))
            return true;
        Reason = LastMessage.isEmpty() ? QStringLiteral("Таблица не открыта.") : LastMessage;
    } catch (const std::exception& e) {
        Reason = QString::fromUtf8(e.what());
    }
    return false;
}

} // namespace

QString SheetLoadErrorLine(const QString& Path, const QString& Reason)
{
    return QStringLiteral("Операция: Загрузка файла \"") + Path + QStringLiteral("\". Подробнее: ") + Reason;
}

// Searches the grid table for sheets under the current view and sorts them into existing files and
// error lines. Failure returns set only the Failure text and leave Outcome as it was constructed.
// The hidden layer is gone by the time the caller gets the result.
TSheetsInView FindSheetsInView(engine::Map& Map, const TPrePlanshetInfo& Set, int MaxSheets)
{
    TSheetsInView out;
    // Declared before everything that uses the layer, because grid points into it and stays valid
    // only while it is open.
    HiddenGrid hidden(Map);
    engine::Layer* grid = nullptr;
    try {
        grid = &hidden.Open(Set.SetkaFileName);
        // The exception is caught just below, so a wrong layer type is reported like a file that
        // cannot be opened.
        if (grid->Type() != 0)
            throw std::runtime_error("Файл сетки не векторный слой.");
    } catch (const std::exception& e) {
        out.Failure = failureText("Открывание файла сетки", QString::fromUtf8(e.what()));
        return out;
    }
    engine::Feature view;
    try {
        // Two opposite screen corners are enough: the other two are put together from their
        // coordinates to form the search rectangle.
        const engine::Point a = Map.ScreenToMap(QPointF(0, 0));
        const engine::Point b = Map.ScreenToMap(QPointF(Map.Width(), Map.Height()));
        engine::Points corners;
        corners.AddXY(a.X, a.Y);
        corners.AddXY(b.X, a.Y);
        corners.AddXY(b.X, b.Y);
        corners.AddXY(a.X, b.Y);
        view = Map.FeatureFactory().CreateRegion(corners);
    } catch (const std::exception& e) {
        out.Failure = failureText("Создание объекта экрана", QString::fromUtf8(e.what()));
        return out;
    }
    engine::Features found;
    try {
        found = grid->SearchWithinFeature(view, 1);
    } catch (const std::exception& e) {
        out.Failure = failureText("Поиск планшетов в пределах экрана", QString::fromUtf8(e.what()));
        return out;
    }
    if (found.Count() == 0) {
        out.Outcome = TSheetsInView::NoneFound;
        return out;
    }
    // A count equal to MaxSheets still passes. The limit applies to grid objects found, before it
    // is known whether their files exist.
    if (found.Count() > MaxSheets) {
        out.Outcome = TSheetsInView::TooMany;
        return out;
    }
    try {
        for (int i = 1; i <= found.Count(); ++i) {
            const QList<QVariant> row = grid->RowData(found.Item(i).FeatureKey());
            // The sheet's name is derived from the first column of the grid row; rows with an
            // empty value are passed over without an error.
            const QString value = row.isEmpty() ? QString() : row.first().toString();
            if (value.isEmpty())
                continue;
            const QString name = SheetNameOfGridValue(value);
            const QString path = SheetTablePath(Set.PlanshetPath, name);
            // A missing file does not stop the search; it becomes an error line. If no path could
            // be made, one is composed from folder and name just for the message.
            if (!path.isEmpty() && QFileInfo(path).isFile())
                out.Sheets << path;
            else
                out.Errors << SheetLoadErrorLine(path.isEmpty() ? Set.PlanshetPath + QLatin1Char('/') + name +
                                                                      QStringLiteral(".tab")
                                                                : path,
                                                 QStringLiteral("Файл не найден."));
        }
    } catch (const std::exception& e) {
        // A failure midway discards the partial lists, so the caller never opens half a result.
        out.Sheets.clear();
        out.Errors.clear();
        out.Failure = failureText("Загрузка планшетов", QString::fromUtf8(e.what()));
        return out;
    }
    out.Outcome = TSheetsInView::Found;
    return out;
}

// Blanks around numbers and empty pieces are dropped: " 012, ,7" gives "012" and "7". Repeated
// numbers are kept.
QStringList SplitSheetNumbers(const QString& Text)
{
    QStringList numbers;
    for (const QString& part : Text.split(QLatin1Char(','))) {
        const QString number = part.trimmed();
        if (!number.isEmpty())
            numbers << number;
    }
    return numbers;
}

void FindSheetsByNumber(const QString& Folder, const QStringList& Numbers, QStringList& Found,
                        QStringList& Missing)
{
    // Order is kept in both lists. Found receives paths ready to open, while Missing receives the
    // numbers as given, for the warning.
    for (const QString& number : Numbers) {
        const QString path = SheetTablePath(Folder, number);
        if (!path.isEmpty() && QFileInfo(path).isFile())
            Found << path;
        else
            Missing << number;
    }
}

void LoadSheetsInView(MapWindowContext& Window, int SetIndex)
{
    const TPrePlanshetInfo set = ReadSheetSet(SheetSetsFile(), SetIndex);
    QStringList errors;
    {
        TLayersUpdateGuard update(Window);
        // The old sheets go before the search, so they are gone even when it fails or finds
        // nothing.
        removeSheets(Window);
        const TSheetsInView found = FindSheetsInView(Window.Map(), set);
        if (found.Outcome == TSheetsInView::Failed) {
            // The bracket is finished by hand here, because the layers are announced and the error
            // shown before the guard leaves its scope.
            update.Finish();
            announceLayers(Window);
            ShowError(QStringLiteral("Открыть планшет"), found.Failure);
            return;
        }
        // Neither case returns: the sheet list is empty then, but the grid below is still opened
        // if the set asks for it.
        if (found.Outcome == TSheetsInView::NoneFound)
            ShowInfo(QStringLiteral("Не найдено планшетов в пределах этого окна."));
        else if (found.Outcome == TSheetsInView::TooMany)
            ShowWarning(QStringLiteral("Попытка открыть более 10 планшетов сразу заблокирована."));
        errors = found.Errors;
        // The grid is opened read-only and only if the window does not have it yet. It is not
        // entered in LoadedSheets, so removeSheets leaves it in the window.
        if (set.ShowGrid == QLatin1String("1") &&
            !FindLayerByFile(Window.LayerRecords(), set.SetkaFileName)) {
            QString reason;
            if (!openTable(Window, set.SetkaFileName, true, reason))
                errors << SheetLoadErrorLine(set.SetkaFileName, reason);
        }
        for (const QString& path : found.Sheets) {
            QString reason;
            // Only sheets that really opened are recorded; the others become error lines and the
            // loop goes on.
            if (openTable(Window, path, false, reason))
                Window.LoadedSheets() << path;
            else
                errors << SheetLoadErrorLine(path, reason);
        }
    }
    // Runs after the block, when the update bracket has been closed. The collected errors follow
    // in one viewer rather than a message for each file.
    announceLayers(Window);
    if (!errors.isEmpty()) {
        ViewerSmallFont = true;
        ShowTextViewer(QStringLiteral("Ошибки загрузки"), errors.join(QLatin1Char('\r')), false);
    }
}

void CloseSheets(MapWindowContext& Window)
{
    {
        TLayersUpdateGuard update(Window);
        removeSheets(Window);
    }
    // Service layers are raised once the bracket has ended and the sheets are out.
    Window.RaiseServiceLayers();
    announceLayers(Window);
}

// Collects sheet numbers from the map as a proposal, lets the user edit them and choose a folder,
// then opens the tables found there.
void OpenSheetsByNumber(MapWindowContext& Window)
{
    QStringList proposed;
    // Each non-empty caption is padded with zeros to a width of 3. Captions are not checked for
    // being numbers; the user can correct the list in the dialog.
    const auto propose = [&proposed](const QString& Text) {
        if (!Text.isEmpty())
            proposed << PadStr(Text, 3, true, QLatin1Char('0'), false);
    };
    // This name stands for no selection, so there is no layer to look up.
    if (Window.SelectionLayerName() != QLatin1String("(нет)"))
        if (TMapXLayer* rec = Window.FindLayer(Window.SelectionLayerName()); rec && rec->Layer)
            for (const engine::Feature& f : rec->Layer->Selection().Clone())
                if (f.Type() == engine::FeatureType::Text)
                    propose(f.Caption());
    // Visible labels of the fitting layers are added to the selected texts. Duplicates are not
    // filtered, so a number may be proposed twice.
    for (TMapXLayer* rec : std::as_const(Window.LayerRecords())) {
        if (!rec || !rec->Layer || !LayerFitsKind(rec, 8))
            continue;
        engine::Labels& labels = rec->Layer->Labels();
        for (int i = 1; i <= labels.Count(); ++i)
            if (labels.Item(i).Visible())
                propose(labels.Item(i).Caption());
    }
    QString numbers = proposed.join(QLatin1Char(','));
    QString folder;
    // The dialog receives the proposal in numbers and gives back the edited text along with the
    // folder; a refusal ends the command with nothing opened.
    if (!AskSheetNumbers(numbers, folder))
        return;
    QStringList found, missing;
    FindSheetsByNumber(folder, SplitSheetNumbers(numbers), found, missing);
    // Missing numbers only cause a warning; the sheets that were found are opened all the same.
    if (!missing.isEmpty())
        ShowWarning(QStringLiteral("Планшеты с номерами \"") + missing.join(QLatin1Char(',')) +
                    QStringLiteral("\" не найдены."));
    if (!found.isEmpty())
        Window.OpenLayers(found, false);
}
