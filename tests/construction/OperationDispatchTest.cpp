// The code table and the two dispatchers: each code reaches its own routine only, the map-operation
// frame reports failures under the operation's name, releases or keeps the analysis target, closes
// the progress window and puts the numeric coordinate system back.
#include "ConstructionTestUtil.h"
#include "app/mapwindow/MapFormAdapter.h"

#include "core/base/Messages.h"
#include "core/geometry/CoordRounding.h"
#include "core/gui/TFormWait.h"
#include "engine/MapEngineError.h"

using constructiontest::ConstructionWindow;
using mainmaptest::Received;

namespace {

// The routine of each code as the code table gives it, written out by ranges.
QString ExpectedRoutine(int Code)
{
    // Written apart from the program's code table, so a code moved there by mistake shows up as a
    // difference. Codes 66, 67 and those from 76 on fall through to the empty string, which stands
    // for no routine.
    if (Code <= 24 || (Code >= 63 && Code <= 65) || (Code >= 70 && Code <= 73))
        return QStringLiteral("gis");
    if ((Code >= 25 && Code <= 51) || Code == 68 || Code == 69 || Code == 74 || Code == 75)
        return QStringLiteral("construction");
    if (Code >= 52 && Code <= 57)
        return QStringLiteral("adjoiner");
    if (Code >= 58 && Code <= 62)
        return QStringLiteral("design");
    return QString();
}

// The names of the map operations' failure boxes.
const std::map<int, const char*> GisNames = {
    {0, "Объединение объектов"},
    {1, "Удаление части объекта"},
    {2, "Наложение объекта"},
    {3, "Разрезание объекта полилинией"},
    {4, "Удаление внутри объекта"},
    {5, "Замена объекта"},
    {6, "Проверка самопересечений"},
    {7, "Создание буферных зон"},
    {8, "Преобразование в многоугольник"},
    {9, "Преобразование в ломаную"},
    {10, "Раскомбинировать объект"},
    {11, "Сгруппировать объекты"},
    {12, "Вырезать вложенные"},
    {14, "Разделить линию"},
    {15, "Создание подписи"},
    {16, "Создание подписи"},
    {17, "Создание точечного объекта"},
    {18, "Экспорт координат"},
    {19, "Изменение направления обхода"},
    {21, "Поиск узла фигуры"},
    {23, "Создание границы"},
    {24, "Создание нумерации узлов объекта"},
    {63, "Удалить дубликаты узлов"},
    {64, "Раскрасить произвольными цветами"},
    {65, "Преобразование петлей"},
    {70, "Объединение линий"},
    {71, "Поиск дубликатов объектов"},
    {73, "Состыковка сторон"},
};

// The messages of the update bracket in the order the window sent them.
QList<qintptr> WatchSwitches(const mainmaptest::MainStandIn& Main)
{
    // The dispatchers send 0 when they start and 1 when they are done, so a complete run reads as
    // {0, 1}.
    QList<qintptr> result;
    for (const Received& r : Main.Of(WM_MAIN_WATCH_TABLES))
        result << r.LParam;
    return result;
}

} // namespace

// Registers a recording routine under each code it can, then runs all codes and compares what ran
// with ExpectedRoutine.
TEST(OperationCodes, EveryCodeReachesItsOwnRoutineAndFailsUnderItsName)
{
    ConstructionWindow d;
    QStringList ran;
    // The adjoiner and design codes are reached through hooks of the window and not through a
    // registered operation, so these two stand in for them. They record the code and do not throw.
    MapWindowHooks().CreateAdjoiner =
        OnMapForm([&](TFormMainMap&, int Code) { ran << QStringLiteral("adjoiner %1").arg(Code); });
    MapWindowHooks().DesignPlotByArea =
        OnMapForm([&](TFormMainMap&, int Code) { ran << QStringLiteral("design %1").arg(Code); });
    // Goes on to 80, past the last code in use, 75, so that unused codes are tried as well.
    for (int code = 0; code <= 80; ++code) {
        // The routine notes its code first and then throws, so one run shows both that it was
        // reached and how its failure is reported.
        const bool gis = RegisterGisOperation(code, [&ran](TOperationRun& Run) {
            ran << QStringLiteral("gis %1").arg(Run.Code);
            throw engine::MapEngineError(QStringLiteral("x"));
        });
        const bool construction = RegisterConstruction(code, [&ran](TOperationRun& Run) {
            ran << QStringLiteral("construction %1").arg(Run.Code);
            throw engine::MapEngineError(QStringLiteral("x"));
        });
        SCOPED_TRACE(code);
        // Registration itself tells whose code it is: it returns false for a code of another
        // routine. Code 30, for instance, is refused here and accepted as a construction.
        EXPECT_EQ(gis, ExpectedRoutine(code) == QStringLiteral("gis"));
        EXPECT_EQ(construction, ExpectedRoutine(code) == QStringLiteral("construction"));
    }

    for (int code = 0; code <= 80; ++code) {
        SCOPED_TRACE(code);
        const QString routine = ExpectedRoutine(code);
        const QStringList expected =
            routine.isEmpty() ? QStringList() : QStringList{routine + ' ' + QString::number(code)};

        ran.clear();
        d.Messages.Clear();
        RunMapOperation(*d.W, code);
        // The whole list is compared, so a second run or a run of another routine would fail too.
        EXPECT_EQ(ran, expected);
        const auto errors = d.Messages.OfKind(platform::MessageKind::Error);
        if (routine == QStringLiteral("gis")) {
            ASSERT_EQ(errors.size(), 1);
            // Codes 13, 20, 22 and 72 are map operations without an entry in GisNames; for them
            // the expected name is taken from MapOperationName itself.
            const QString name =
                GisNames.count(code) ? QString::fromUtf8(GisNames.at(code)) : MapOperationName(code);
            EXPECT_EQ(errors[0].Text, QStringLiteral("Операция: ") + name + QStringLiteral("\rОшибка: x"));
            // The bare text of the failure is kept here, without the operation's name that the box
            // adds.
            EXPECT_EQ(LastMessage, QStringLiteral("x"));
        } else if (routine == QStringLiteral("construction")) {
            // A failure a construction does not catch itself passes its frame to the window.
            ASSERT_EQ(errors.size(), 1);
            EXPECT_EQ(errors[0].Text, QStringLiteral("x"));
        } else {
            // The two hooks do not throw, and a code without a routine runs nothing, so no error
            // may appear.
            EXPECT_TRUE(errors.isEmpty());
        }
        // The window must be free again after a routine that threw as well.
        EXPECT_FALSE(d.W->FBusy);

        // Each dispatcher runs its own codes only.
        ran.clear();
        // Both dispatchers get the same code, and at most one may act. Code 30 runs once, through
        // RunConstruction; code 52 runs in neither, because its hook is reached from
        // RunMapOperation.
        d.W->RunGisOperation(code);
        d.W->RunConstruction(code);
        EXPECT_EQ(ran, routine == QStringLiteral("gis") || routine == QStringLiteral("construction")
                           ? expected
                           : QStringList());
    }
    EXPECT_TRUE(MapOperationName(66).isEmpty());
    EXPECT_EQ(MapOperationRoutine(67), TOperationRoutine::None);
    EXPECT_EQ(MapOperationRoutine(76), TOperationRoutine::None);
    EXPECT_STREQ(MapOperationInfo(75).Constant, "moPerpendicularToLineApply");
}

// A dispatcher given a code that is not its own must leave no trace except the pair of watch
// messages.
TEST(OperationCodes, CodesWithoutAnOperationOnlyPassThroughTheBracket)
{
    ConstructionWindow d;
    engine::Map& map = d.W->Map();
    const double zoom = map.Zoom(), x = map.CenterX(), y = map.CenterY();
    // 66 belongs to no routine. The others are valid codes handed to the wrong dispatcher: 30 is a
    // construction, 52 an adjoiner code and 70 a map operation.
    const struct {
        const char* Routine;
        int Code;
    } cases[] = {{"gis", 66}, {"gis", 30}, {"construction", 52}, {"construction", 70}, {"construction", 66}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Routine) + " " + std::to_string(c.Code));
        // An old text is planted so that the check below shows the dispatcher clearing it even
        // when nothing runs.
        LastMessage = QStringLiteral("раньше");
        d.Main.Log.clear();
        if (QString::fromLatin1(c.Routine) == QStringLiteral("gis"))
            d.W->RunGisOperation(c.Code);
        else
            d.W->RunConstruction(c.Code);
        EXPECT_TRUE(LastMessage.isEmpty());
        EXPECT_EQ(WatchSwitches(d.Main), (QList<qintptr>{0, 1}));
        // The two watch messages are all that the main window receives.
        EXPECT_EQ(d.Main.Log.size(), 2);
        EXPECT_FALSE(d.W->FBusy);
        EXPECT_EQ(d.Stored(), 0);
        EXPECT_EQ(d.Previews(), 0);
        // Compared exactly, without a tolerance, because no operation ran that could move the
        // view.
        EXPECT_EQ(map.Zoom(), zoom);
        EXPECT_EQ(map.CenterX(), x);
        EXPECT_EQ(map.CenterY(), y);
        EXPECT_TRUE(d.Messages.Shown.isEmpty());
    }
}

namespace {
// A square of the editable layer, selected and marked as the analysis target.
void MarkTarget(ConstructionWindow& D)
{
    engine::Layer& layer = *D.Record->Layer;
    const engine::Feature square = layer.AddFeature(mainmaptest::Square(D.W->Map(), 140, 140, 10, 0x00FF00));
    layer.Selection().Replace(square);
    // The selection was changed directly on the layer, so the window is brought up to date before
    // the target is marked.
    D.W->UpdateSelectionInfo(true);
    D.W->SetAnalysisTarget(1);
    ASSERT_TRUE(D.W->HasAnalysisTarget());
}

// Saved is initialised before the constructor's body runs, so it holds the old mode, and the
// destructor puts that back on any way out of the block.
struct SilentScope {
    bool Saved = SilentMode;
    explicit SilentScope(bool On) { SilentMode = On; }
    ~SilentScope() { SilentMode = Saved; }
};
} // namespace

TEST(GisOperationFrame, AFailureIsShownUnderTheNameClosesTheProgressAndKeepsTheTarget)
{
    ConstructionWindow d;
    MarkTarget(d);
    bool progressShown = false;
    // The operation opens the progress window and throws without closing it, which leaves the
    // closing to the frame.
    RegisterGisOperation(moErasePart, [&](TOperationRun& Run) {
        Run.Window().BeginLongOperation(500, true);
        // Noted from inside the operation, since the progress window is gone once the run returns.
        // FormWait may also be null, here and in the check afterwards.
        progressShown = FormWait && FormWait->isVisible();
        throw engine::MapEngineError(QStringLiteral("x"));
    });
    d.W->RunGisOperation(moErasePart);
    EXPECT_TRUE(progressShown);
    EXPECT_FALSE(FormWait && FormWait->isVisible());
    // The main window has to accept input again after the failed run.
    EXPECT_TRUE(d.Main.isEnabled());
    const auto errors = d.Messages.OfKind(platform::MessageKind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].Caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(errors[0].Text, QStringLiteral("Операция: Удаление части объекта\rОшибка: x"));
    EXPECT_EQ(LastMessage, QStringLiteral("x"));
    // A failure keeps the target, unlike the warning in the next test, which releases it.
    EXPECT_TRUE(d.W->HasAnalysisTarget());
    // The closing 1 is sent although the operation threw.
    EXPECT_EQ(WatchSwitches(d.Main), (QList<qintptr>{0, 1}));

    // A stage of its own names the failure.
    d.Messages.Clear();
    RegisterGisOperation(moCheckPolygons, [](TOperationRun& Run) {
        // A stage set before the throw replaces the operation's name in the box.
        Run.Stage = QStringLiteral("Проверка наложений");
        throw engine::MapEngineError(QStringLiteral("y"));
    });
    d.W->RunGisOperation(moCheckPolygons);
    ASSERT_EQ(d.Messages.OfKind(platform::MessageKind::Error).size(), 1);
    EXPECT_EQ(d.Messages.OfKind(platform::MessageKind::Error)[0].Text,
              QStringLiteral("Операция: Проверка наложений\rОшибка: y"));
}

TEST(GisOperationFrame, AWarningReleasesTheTargetUnlessSilentModeKeptIt)
{
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent);
        // A new window for each mode, so that the target is marked afresh and nothing carries
        // over.
        ConstructionWindow d;
        MarkTarget(d);
        const engine::Style own = d.W->FTargetSavedStyle;
        // Marking has to change the object's look. Otherwise the last check could not tell a
        // released target from a marked one.
        ASSERT_FALSE(d.Record->Layer->AllFeatures().Item(1).Style() == own);
        // The operation returns normally after its warning, so the frame cannot go by an exception
        // here.
        RegisterGisOperation(moErasePart,
                             [](TOperationRun&) { ShowWarning(QStringLiteral("Нечего удалять.")); });
        {
            // Covers the run alone; the checks below already see the former mode.
            SilentScope quiet(silent);
            d.W->RunGisOperation(moErasePart);
        }
        // Silent mode keeps the target and leaves the warning's text in LastMessage. Otherwise the
        // target is released and LastMessage is empty.
        EXPECT_EQ(d.W->HasAnalysisTarget(), silent);
        EXPECT_EQ(LastMessage.isEmpty(), !silent);
        // Released, the object has its own style again.
        const engine::Feature stored = d.Record->Layer->AllFeatures().Item(1);
        EXPECT_EQ(stored.Style() == own, !silent);
    }
}

TEST(GisOperationFrame, TheNumericCoordinateSystemComesBackAfterEveryRun)
{
    ConstructionWindow d;
    engine::Map& map = d.W->Map();
    // A map in a plan system of its own, so that a local system differs from it.
    map.SetNumericCoordSys(
        engine::CoordSys::NonEarth(engine::unit::Meter, engine::Rectangle(-5e5, -5e5, 5e5, 5e5)));
    // The clause, a text, stands for the whole coordinate system in the comparisons below.
    const QString before = map.NumericCoordSys().Clause();
    engine::Feature point = map.FeatureFactory().CreateSymbol(engine::Point(150, 150));
    QString during;
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        during.clear();
        // One operation serves both dispatchers, which must each restore the system after a normal
        // return and after an exception.
        const auto op = [&, fails](TOperationRun& Run) {
            // Writing the point switches the map's numeric system as a side effect; that is the
            // change the frame has to undo.
            SetFeaturePoint(point, Run.Window().Map(), engine::Point(12345.6, 7.2));
            // Noted during the run, after the switch, so that equality afterwards means a system
            // put back and not one left untouched.
            during = Run.Window().Map().NumericCoordSys().Clause();
            if (fails)
                throw engine::MapEngineError(QStringLiteral("x"));
        };
        RegisterGisOperation(moNodesToPoints, op);
        RegisterConstruction(moRoundCoordinates, op);
        d.W->RunGisOperation(moNodesToPoints);
        EXPECT_NE(during, before);
        EXPECT_EQ(map.NumericCoordSys().Clause(), before);
        during.clear();
        d.W->RunConstruction(moRoundCoordinates);
        EXPECT_NE(during, before);
        EXPECT_EQ(map.NumericCoordSys().Clause(), before);
    }
}

// The construction changes the unit and the view itself, and RestoreView decides whether the frame
// undoes both.
TEST(ConstructionFrame, UnitAndViewComeBackOnlyWhenTheConstructionAsks)
{
    ConstructionWindow d;
    engine::Map& map = d.W->Map();
    const int unit = map.MapUnit();
    const double zoom = map.Zoom(), x = map.CenterX(), y = map.CenterY();
    for (const bool restore : {false, true}) {
        SCOPED_TRACE(restore);
        // The pass without restoring leaves kilometres and the new view behind, so both are set
        // back before the next pass.
        map.SetMapUnit(unit);
        map.ZoomTo(zoom, x, y);
        RegisterConstruction(moRecalcCoordSys, [restore](TOperationRun& Run) {
            Run.RestoreView = restore;
            // The unit changes before the zoom, so the width of 3 is in kilometres.
            Run.Window().Map().SetMapUnit(engine::unit::Kilometer);
            Run.Window().Map().ZoomTo(3, 10, 20);
        });
        d.W->RunConstruction(moRecalcCoordSys);
        EXPECT_EQ(map.MapUnit() == unit, restore);
        EXPECT_EQ(map.CenterX() == x && map.CenterY() == y, restore);
        // Without restoring, the unit is still the kilometre and the zoom reads as the 3 that was
        // set. With it, the first zoom returns in the first unit. The tolerance allows for
        // rounding when units are converted.
        EXPECT_NEAR(map.Zoom(), restore ? zoom : 3, 1e-9);
    }
}
