/*
 * Maps an operation code to the routine of the map window that runs it and to the name shown when
 * it fails. The table Operations holds one row per code and is read by position, so the order of
 * its rows must follow the values of TMapOperation; the constant names kept in the rows are not
 * compared with the enum. MapOperationInfo is the one way into the table, and its range check
 * covers the other functions, which go through it. RunMapOperation uses the routine alone to
 * choose among four methods of the window and passes the code on unchanged.
 */
#include "construction/MapOperation.h"

#include "app/mapwindow/MapWindowContext.h"

#include <array>

namespace {

using R = TOperationRoutine;

// Codes 0 to 75 in order. Constructions report their own failures; their names here are those of
// their main stage.
const std::array<TMapOperationInfo, MaxMapOperation + 1> Operations = {{
    {R::GisOperation, "moUnionObjects", "Объединение объектов"},
    {R::GisOperation, "moErasePart", "Удаление части объекта"},
    {R::GisOperation, "moKeepOverlap", "Наложение объекта"},
    {R::GisOperation, "moSplitByPolyline", "Разрезание объекта полилинией"},
    {R::GisOperation, "moCutLoop", "Удаление внутри объекта"},
    {R::GisOperation, "moReplaceGeometry", "Замена объекта"},
    {R::GisOperation, "moCheckPolygons", "Проверка самопересечений"},
    {R::GisOperation, "moBufferZones", "Создание буферных зон"},
    {R::GisOperation, "moToRegion", "Преобразование в многоугольник"},
    {R::GisOperation, "moToPolyline", "Преобразование в ломаную"},
    {R::GisOperation, "moDecombine", "Раскомбинировать объект"},
    {R::GisOperation, "moCombine", "Сгруппировать объекты"},
    {R::GisOperation, "moCutNested", "Вырезать вложенные"},
    {R::GisOperation, "moSplitLineAtNode", "Разделить полилинию по узлу"},
    {R::GisOperation, "moSplitLineAtNodeClick", "Разделить линию"},
    {R::GisOperation, "moLabelLengths", "Создание подписи"},
    {R::GisOperation, "moLabelAreas", "Создание подписи"},
    {R::GisOperation, "moNodesToPoints", "Создание точечного объекта"},
    {R::GisOperation, "moExportCoordinates", "Экспорт координат"},
    {R::GisOperation, "moChangeDirection", "Изменение направления обхода"},
    {R::GisOperation, "moSetFirstNode", "Задать первую точку"},
    {R::GisOperation, "moSetFirstNodeClick", "Поиск узла фигуры"},
    {R::GisOperation, "moBuildBorder", "Создание границы"},
    {R::GisOperation, "moBuildBorderSelection", "Создание границы"},
    {R::GisOperation, "moNumberNodes", "Создание нумерации узлов объекта"},
    {R::Construction, "moMiddlePoint", "Создание объекта"},
    {R::Construction, "moPointsAtDistance", "Создание точек на заданном расстоянии"},
    {R::Construction, "moAngularNotch", "Создание объекта"},
    {R::Construction, "moLinearNotch", "Создание объекта"},
    {R::Construction, "moPerpendiculars", "Создание объекта"},
    {R::Construction, "moDirectSurvey", "Создание объекта"},
    {R::Construction, "moPolarPoint", "Создание объекта"},
    {R::Construction, "moExtendLine", "Продление линии"},
    {R::Construction, "moExtendLineApply", "Продление линии"},
    {R::Construction, "moExtendToCrossing", "Продление линий до пересечения"},
    {R::Construction, "moExtendToObject", "Продление линии до объекта"},
    {R::Construction, "moExtendToObjectSelection", "Продление линии до объекта"},
    {R::Construction, "moParallelShift", "Параллельный перенос"},
    {R::Construction, "moParallelShiftApply", "Параллельный перенос"},
    {R::Construction, "moParallelSide", "Сторону параллельно"},
    {R::Construction, "moParallelSideClick", "Поиск стороны фигуры"},
    {R::Construction, "moParallelSideApply", "Отстроить сторону параллельно"},
    {R::Construction, "moCircleAtNode", "Окружность вокруг узла"},
    {R::Construction, "moCircleAtNodeClick", "Поиск узла фигуры"},
    {R::Construction, "moCircleAtNodeApply", "Отстроить окружность от узла"},
    {R::Construction, "moBuildByCoordinates", "Создание нового объекта"},
    {R::Construction, "moCrossingNodes", "Создание точек в пересечениях объектов"},
    {R::Construction, "moRecalcCoordinates", "Перерасчет координат"},
    {R::Construction, "moRecalcCoordinatesApply", "Перерасчет координат"},
    {R::Construction, "moRoundCoordinates", "Округление координат"},
    {R::Construction, "moPicketsCsv", "Построение пикетов"},
    {R::Construction, "moPicketsTxt", "Построение пикетов"},
    {R::Adjoiner, "moAdjoinerStart", ""},
    {R::Adjoiner, "moAdjoinerAddPoint", ""},
    {R::Adjoiner, "moAdjoinerLeaderMove", ""},
    {R::Adjoiner, "moAdjoinerLeaderClick", ""},
    {R::Adjoiner, "moAdjoinerFinish", ""},
    {R::Adjoiner, "moAdjoinerStore", ""},
    {R::PlotDesign, "moDesignBySide", ""},
    {R::PlotDesign, "moDesignThroughNode", ""},
    {R::PlotDesign, "moDesignClick", ""},
    {R::PlotDesign, "moDesignCancelWait", ""},
    {R::PlotDesign, "moDesignCompute", ""},
    {R::GisOperation, "moRemoveDuplicateNodes", "Удалить дубликаты узлов"},
    {R::GisOperation, "moRandomColours", "Раскрасить произвольными цветами"},
    {R::GisOperation, "moLoopsToHoles", "Преобразование петлей"},
    {R::None, "", ""},
    {R::None, "", ""},
    {R::Construction, "moRecalcCoordSys", "Перерасчет системы координат"},
    {R::Construction, "moCutSeventhDigit", "Отсечение 7-й цифры координат"},
    {R::GisOperation, "moJoinLines", "Объединение линий"},
    {R::GisOperation, "moSelectDuplicates", "Поиск дубликатов объектов"},
    {R::GisOperation, "moDockSide", "Пристыковать сторону"},
    {R::GisOperation, "moDockSideSelection", "Состыковка сторон"},
    {R::Construction, "moPerpendicularToLine", "Опустить перпендикуляр на линию"},
    {R::Construction, "moPerpendicularToLineApply", "Опустить перпендикуляр на линию"},
}};

// Its fields keep their defaults: the routine None and two empty strings. It lives as long as the
// program, so MapOperationInfo can return a reference to it for a code outside the table.
const TMapOperationInfo NoOperation;

} // namespace

const TMapOperationInfo& MapOperationInfo(int Code)
{
    // Both ends are checked because Code is signed: -1 turned into size_t would be a huge index.
    // The last valid code is 75, and 76 gets NoOperation. Codes 66 and 67 pass this check and find
    // rows of their own with the routine None.
    if (Code < 0 || Code > MaxMapOperation)
        return NoOperation;
    // The code is the index, with no search. A new code therefore needs its row at exactly that
    // position and a higher MaxMapOperation, which sizes the array; with one row left out, the
    // later codes would shift and the last row would be filled with defaults, without a compile
    // error.
    return Operations[static_cast<size_t>(Code)];
}

TOperationRoutine MapOperationRoutine(int Code)
{
    return MapOperationInfo(Code).Routine;
}

QString MapOperationName(int Code)
{
    // The rows hold plain char strings, read here as UTF-8. The result is empty for the adjoiner
    // and plot design codes, 52 to 62, for 66 and 67, and for codes out of range.
    return QString::fromUtf8(MapOperationInfo(Code).Name);
}

void RunMapOperation(MapWindowContext& Window, int Code)
{
    // Code 32 has a Construction row and goes to RunConstruction(32), 65 goes to
    // RunGisOperation(65), and 66 and 200 both end in None.
    switch (MapOperationRoutine(Code)) {
    case TOperationRoutine::GisOperation:
        Window.RunGisOperation(Code);
        break;
    case TOperationRoutine::Construction:
        Window.RunConstruction(Code);
        break;
    case TOperationRoutine::Adjoiner:
        Window.CreateAdjoiner(Code);
        break;
    case TOperationRoutine::PlotDesign:
        Window.DesignPlotByArea(Code);
        break;
    // Written as a case and not as a default, which lets a compiler that checks switches over
    // enums report a routine added without a branch.
    case TOperationRoutine::None:
        break;
    }
}
