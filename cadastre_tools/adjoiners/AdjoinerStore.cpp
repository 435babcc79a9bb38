/*
 * Writes one adjoining owner into the catalogue table as a series of rows sharing one obj_id.
 * StoreAdjoiner takes the points and strip edges collected in the window, settles the closing
 * letter with the user, obtains a number and has TAdjoinerRows add border, leaders, letters, name
 * and nodes in that order. Each group runs inside Guarded, which turns an exception into an error
 * box and LastMessage, and the first failed group ends the store. Numbers come from the block
 * BlockNext to BlockEnd while one is open, otherwise from the counter. The window's drawing and
 * creation context must be filled before the call.
 */
#include "cadastre_tools/adjoiners/AdjoinerStore.h"

#include "app/mapwindow/MapWindowContext.h"
#include "cadastre/CadastreSettings.h"
#include "cadastre/ObjectCounter.h"
#include "cadastre_tools/adjoiners/AdjoinerContext.h"
#include "cadastre_tools/adjoiners/AdjoinerDrawing.h"
#include "cadastre_tools/adjoiners/AdjoinerGeometry.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/geometry/CoordRounding.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapXLayer.h"
#include "core/layers/WorkLayers.h"
#include "core/settings/MapGlobal.h"
#include "engine/Dataset.h"
#include "engine/FeatureFactory.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/RowValues.h"
#include "engine/condition/Variables.h"
#include "engine/coords/Units.h"

#include <algorithm>
#include <utility>

void (*AdjoinerRowStagedHook)(TAdjoinerRow Kind) = nullptr;

namespace {

// The reserved numbers not handed out yet: Next up to End (exclusive); none when equal.
int BlockNext = 0, BlockEnd = 0;

// The next reserved number, or one from the counter.
bool TakeObjectNumber(MapWindowContext& Window, int& Number)
{
    // A block starting at 100 with 3 numbers gives 100, 101 and 102; then BlockNext equals
    // BlockEnd at 103 and the counter takes over. A number handed out is not returned to the block
    // if the store fails later.
    if (BlockNext < BlockEnd) {
        Number = BlockNext++;
        return true;
    }
    return IssueObjectNumber(Window, Number);
}

const QString BorderOperation = QStringLiteral("Создание границы смежника в кадастре.");
const QString LeaderOperation = QStringLiteral("Создание линии выноса смежника в кадастре.");
const QString LetterOperation = QStringLiteral("Создание букв выноса границы смежника.");
const QString NameOperation = QStringLiteral("Создание названия смежника.");
const QString NodeOperation = QStringLiteral("Занесение точек смежника в кадастр.");

// The error box of a failed row; LastMessage keeps the reason alone.
void ReportFailure(const QString& Operation, const QString& Reason)
{
    ShowError(QStringLiteral("Ошибка"),
              QStringLiteral("Операция: ") + Operation + QLatin1Char('\r') + Reason);
    // Assigned after the box, so the reason is what remains. StoreSection of the batch clears
    // LastMessage before each store and counts a section as failed when it is no longer empty, so
    // a failure has to leave text here.
    LastMessage = Reason;
}

engine::Point At(const TMapPoint& P)
{
    return engine::Point(P.X, P.Y);
}

// The map's scale denominator: the view's width in metres over the paper's width in metres.
double ScaleDenominator(engine::Map& Map)
{
    const double paper = engine::ConvertDistance(Map.PaperUnit(), engine::unit::Meter, Map.PaperWidth());
    // Written as a negation so that a NaN width is refused together with zero and negative ones,
    // which keeps the division below from running on them.
    if (!(paper > 0))
        return 0;
    // Both widths are converted to metres first because paper and map may use different units. A
    // view 100 m wide on paper 0.2 m wide gives 500.
    const double view = engine::ConvertDistance(Map.MapUnit(), engine::unit::Meter, Map.Zoom());
    return view / paper;
}

// "Поставить \"А\" второй буквой?" for the ring rule Which; false on Cancel.
bool AskRingLetter(TAdjoinerContext& Context, const QString& Which)
{
    const int answer = AskConfirmation(QStringLiteral("Программа определила, что это ") + Which +
                                           QStringLiteral(" смежник, но буква не \"А\" указана.\r"
                                                          "Поставить \"А\" второй буквой?"),
                                       mbYesNoCancel);
    if (answer == mrCancel)
        return false;
    // Answering No changes nothing and still returns true, so the store goes on with the letter
    // the user had given.
    if (answer == mrYes)
        Context.Letter2 = RingClosingLetter;
    return true;
}

// The first letter of the first leader line of Layer that the last node's point object touches;
// empty when none does or the search fails.
QString TouchedLeaderLetter(MapWindowContext& Window, TMapXLayer& Layer)
{
    if (!AdjoinerDrawingOf(Window).NodeFeature)
        return QString();
    try {
        engine::Variables variables;
        // The node's point object enters the search as the variable objRegion, which the condition
        // text refers to by name; the two spellings must stay equal.
        variables.Add(QStringLiteral("objRegion"), *AdjoinerDrawingOf(Window).NodeFeature);
        const engine::Features found = Layer.Layer->Search(
            QStringLiteral("(obj Intersects objRegion) and (parent_rel=\"lin\")"), variables);
        if (found.Count() == 0)
            return QString();
        return Layer.GetDataset()->Value(found.Item(1), QStringLiteral("L_1")).trimmed();
    } catch (const std::exception&) {
        // A failed search counts as no leader touched: the question about the last adjoiner then
        // depends on an empty letter, and the store itself is not stopped.
        return QString();
    }
}

// The two ring questions; false when one was cancelled.
bool CheckRing(MapWindowContext& Window, TMapXLayer& Layer, int PointCount)
{
    const bool second = AdjoinerContextOf(Window).Letter2 == RingClosingLetter;
    // The search is the last operand, so it runs only when the letter is not yet the closing one
    // and the stretch does not have exactly three points.
    if (!second && PointCount != 3 && ClosesRingAtLeader(TouchedLeaderLetter(Window, Layer)))
        if (!AskRingLetter(AdjoinerContextOf(Window), QStringLiteral("последний")))
            return false;
    // Letter2 is read afresh because a Yes to the first question has just changed it, and then the
    // second question is not asked. After a No, both questions can appear in one store.
    if (AdjoinerContextOf(Window).Letter2 != RingClosingLetter &&
        IsWholeRingStretch(PointCount, AdjoinerContextOf(Window).PlotNodeCount))
        if (!AskRingLetter(AdjoinerContextOf(Window), QStringLiteral("единственный")))
            return false;
    return true;
}

// Writes the rows of one owner into one layer.
class TAdjoinerRows {
public:
    // Layer must have its engine layer and dataset, since both are dereferenced here. The context
    // is kept by reference, so Values reads the letters and name as they stand when a row is
    // built.
    TAdjoinerRows(MapWindowContext& Window, TMapXLayer& Layer, int ObjId)
        : Map_(Window.Map()), Layer_(*Layer.Layer), Dataset_(*Layer.GetDataset()),
          ObjId_(QString::number(ObjId)), Context_(AdjoinerContextOf(Window))
    {
    }

    // The seven values every row carries.
    engine::RowValues Values(TAdjoinerRow Kind, const QString& ParentNode = QStringLiteral(" ")) const
    {
        // The braces fill the owner by position: number, plot, name, first letter, second letter.
        // All are strings, so a changed order would compile and put values in the wrong columns.
        // The default parent_node is one blank; only node rows pass a number.
        return AdjoinerRowValues(Dataset_,
                                 {ObjId_, Context_.PlotId, Context_.Name, Context_.Letter1, Context_.Letter2},
                                 Kind, ParentNode);
    } // A region or polyline row, its points rounded.
    // The row is added first, then its part 1 is set again from Points inside the numeric
    // coordinate scope, and Update saves that. Points must therefore be the same points Object was
    // made from.
    void AddShape(TAdjoinerRow Kind, const engine::Feature& Object, const engine::Points& Points)
    {
        engine::Feature stored = add(Kind, Object, Values(Kind));
        NumericCoordSysScope numeric(Map_);
        SetPartPoints(stored, Map_, Points, 1);
        stored.Update();
    }
    // A text or point row at P, its point rounded.
    void AddAt(TAdjoinerRow Kind, const engine::Feature& Object, const TMapPoint& P,
               const engine::RowValues& Values)
    {
        engine::Feature stored = add(Kind, Object, Values);
        NumericCoordSysScope numeric(Map_);
        SetFeaturePoint(stored, Map_, At(P));
        stored.Update();
    }
    void set(engine::RowValues& Values, const QString& Field, const QString& Value) const
    {
        // Person data may name a column this table does not have; such a value is skipped and the
        // row is still written.
        if (DatasetHasField(Dataset_, Field))
            SetRowValue(Dataset_, Values, Field, Value);
    }
    engine::FeatureFactory& Factory() { return Map_.FeatureFactory(); }

private:
    engine::Feature add(TAdjoinerRow Kind, const engine::Feature& Object, const engine::RowValues& Values)
    {
        if (AdjoinerRowStagedHook)
            AdjoinerRowStagedHook(Kind);
        return Layer_.AddFeature(Object, Values);
    }

    engine::Map& Map_;
    engine::Layer& Layer_;
    const engine::Dataset& Dataset_;
    QString ObjId_;
    const TAdjoinerContext& Context_;
};

// Runs Write; on a failure the error box of Operation, and false.
template <typename F> bool Guarded(const QString& Operation, F Write)
{
    try {
        // Several rows can be written in one call. If a later one throws, those already added stay
        // and the caller ends the store with Failed.
        Write();
        return true;
    } catch (const std::exception& e) {
        ReportFailure(Operation, QString::fromUtf8(e.what()));
        return false;
    }
}

// The letter or name as a text when Drawn, else a hidden point.
engine::Feature LabelObject(engine::FeatureFactory& Factory, bool Drawn, const TMapPoint& P,
                            const QString& Caption, int Position, const engine::Style& Style)
{
    if (Drawn)
        return Factory.CreateText(At(P), Caption, Position, Style);
    return Factory.CreateSymbol(At(P), CadastreParams.InvisibleStyle);
}

} // namespace

TAdjoinerStoreResult StoreAdjoiner(MapWindowContext& Window)
{
    const QString table = AdjoinerTableName();
    TMapXLayer* layer = FindLayerByName(Window.LayerRecords(), table);
    if (!layer || !layer->Layer || !layer->GetDataset()) {
        ShowWarning(QStringLiteral("Кадастровый слой: \"") + table + QStringLiteral("\" не найден."));
        return TAdjoinerStoreResult::Failed;
    }
    const TDinArrayOfPoints points = AdjoinerDrawingOf(Window).Points;
    const int n = int(points.size());
    const bool leaders = AdjoinBorderUseDirection;
    // With leaders the first and last points are the outer ends of the leader lines, so three
    // points are needed to leave one node. Without leaders each point is a node and two make a
    // side.
    if (n < (leaders ? 3 : 2)) {
        ReportFailure(BorderOperation, QStringLiteral("Граница смежника задана недостаточным числом точек."));
        return TAdjoinerStoreResult::Failed;
    }
    // Comes after the layer test, because the ring check searches that layer, and before the
    // number is taken and TAdjoinerRows is built, because it may change Letter2.
    if (!SilentMode && !CheckRing(Window, *layer, n))
        return TAdjoinerStoreResult::Cancelled;

    int objId = 0;
    if (!TakeObjectNumber(Window, objId)) {
        ReportFailure(BorderOperation, QStringLiteral("Номер объекта не получен из каталога."));
        return TAdjoinerStoreResult::Failed;
    }
    TAdjoinerRows rows(Window, *layer, objId);
    engine::Map& map = Window.Map();

    // The strip.
    TDinArrayOfPoints left = AdjoinerDrawingOf(Window).LeftLine, right = AdjoinerDrawingOf(Window).RightLine;
    // Each edge must have one point per boundary point. Otherwise the growth is replayed in the
    // steps the window would take: for n = 4 the calls get the first 2, 3 and then 4 points, with
    // both edges carried from call to call.
    if (left.size() != n || right.size() != n) {
        left.clear();
        right.clear();
        for (int i = 2; i <= n; ++i)
            GrowAdjoinerStrip(points.mid(0, i), CadastreSettings.AdjoinBorderType,
                              CadastreSettings.AdjoinBorderHeight, left, right);
    }
    // With leaders the end segments belong to the leader lines, so the edges are cut at both ends
    // before the outline is formed. This works on local arrays, and the cut must follow the size
    // test above.
    if (leaders)
        CutAdjoinerStripEnds(CadastreSettings.AdjoinBorderType, CadastreSettings.AdjoinBorderHeight, left,
                             right);
    const engine::Points outline = AdjoinerStripOutline(left, right);
    if (!Guarded(BorderOperation, [&] {
            rows.AddShape(TAdjoinerRow::Border,
                          rows.Factory().CreateRegion(outline, CadastreSettings.AdjoinBorderStyle), outline);
        }))
        return TAdjoinerStoreResult::Failed;

    // The leaders: the first end's, then the last end's, each from its outer end to the node.
    if (leaders && !Guarded(LeaderOperation, [&] {
            // The pairs are indexes of outer end and node: for n = 5 they are 0 to 1 and 4 to 3.
            // For n = 3 both leaders meet at point 1.
            for (const auto& [outer, node] : {std::pair{0, 1}, std::pair{n - 1, n - 2}}) {
                engine::Points line;
                line.AddXY(points.at(outer).X, points.at(outer).Y);
                line.AddXY(points.at(node).X, points.at(node).Y);
                rows.AddShape(TAdjoinerRow::Leader,
                              rows.Factory().CreateLine(line, CadastreSettings.AdjoinBorderStyle), line);
            }
        }))
        return TAdjoinerStoreResult::Failed;

    engine::Style textStyle;
    CopyStyleScaled(CadastreSettings.AdjoinBorderStyle, textStyle, ScaleDenominator(map));

    // The letters.
    const int letters = CadastreSettings.AdjoinBorderDirectionType;
    // Type 1 draws the first letter, 2 the second, 3 both, and other values neither; without
    // leaders none is drawn. The two rows are written in every case, with a hidden point in place
    // of a letter that is not drawn. Type 2, for instance, gives a point for letter 1 and a text
    // for letter 2.
    const bool drawFirst = leaders && (letters == 1 || letters == 3);
    const bool drawSecond = leaders && (letters == 2 || letters == 3);
    if (!Guarded(LetterOperation, [&] {
            const TMapPoint first = AdjoinerLetterPlace(points, false, CadastreSettings.AdjoinBorderHeight);
            rows.AddAt(TAdjoinerRow::FirstLetter,
                       LabelObject(rows.Factory(), drawFirst, first, AdjoinerContextOf(Window).Letter1, 0,
                                   textStyle),
                       first, rows.Values(TAdjoinerRow::FirstLetter));
            const TMapPoint second = AdjoinerLetterPlace(points, true, CadastreSettings.AdjoinBorderHeight);
            rows.AddAt(TAdjoinerRow::SecondLetter,
                       LabelObject(rows.Factory(), drawSecond, second, AdjoinerContextOf(Window).Letter2, 0,
                                   textStyle),
                       second, rows.Values(TAdjoinerRow::SecondLetter));
        }))
        return TAdjoinerStoreResult::Failed;

    // The name with the person data.
    if (!Guarded(NameOperation, [&] {
            int rotation = 0;
            // AdjoinerNamePlace also fills rotation, so it has to run before the angle is put into
            // the name's style.
            const TMapPoint place = AdjoinerNamePlace(points, leaders, CadastreSettings.AdjoinBorderType,
                                                      CadastreSettings.AdjoinBorderHeight, rotation);
            engine::Style nameStyle = textStyle;
            nameStyle.SetTextRotation(rotation);
            engine::RowValues values = rows.Values(TAdjoinerRow::Name);
            for (const QString& line : AdjoinerContextOf(Window).PersonFields) {
                // Each line has the form field=value: "jur_phiz=физ" has its sign at index 8 and
                // gives field "jur_phiz" and value "физ". A line without the sign, or starting
                // with it, is skipped.
                const int eq = int(line.indexOf(QLatin1Char('=')));
                if (eq <= 0)
                    continue;
                const QString field = line.left(eq).trimmed();
                const int next = int(line.indexOf(QLatin1Char('='), eq + 1));
                // The value ends at a second equals sign if there is one: "a=b=c" gives field "a"
                // and value "b". The field name is trimmed, the value is kept as written.
                const QString value = next < 0 ? line.mid(eq + 1) : line.mid(eq + 1, next - eq - 1);
                rows.set(values, field, value);
            }
            rows.AddAt(TAdjoinerRow::Name,
                       LabelObject(rows.Factory(), CadastreSettings.AdjoinBorderWriteName, place,
                                   AdjoinerContextOf(Window).Name, 5, nameStyle),
                       place, values);
        }))
        return TAdjoinerStoreResult::Failed;

    // The nodes.
    if (!Guarded(NodeOperation, [&] {
            for (const int i : AdjoinerNodeIndexes(n, leaders)) {
                const TMapPoint& node = points.at(i);
                const int k = PlotNodePosition(AdjoinerContextOf(Window).PlotNodes, node);
                // The number is built from the node's position in the plot's ring: position 4
                // gives "1_4". The repair recognises numbered rows by this underscore.
                engine::RowValues values = rows.Values(TAdjoinerRow::Node, QStringLiteral("1_%1").arg(k));
                // Coordinates are stored as text with CoordPrecision decimals. The repair matches
                // nodes to boundary points by comparing such texts, so a different format here
                // would stop them from matching.
                rows.set(values, QStringLiteral("pt_x"), FloatToStrFixed(CoordPrecision, node.X));
                rows.set(values, QStringLiteral("pt_y"), FloatToStrFixed(CoordPrecision, node.Y));
                rows.AddAt(TAdjoinerRow::Node,
                           rows.Factory().CreateSymbol(At(node), CadastreParams.InvisibleStyle), node,
                           values);
            }
        }))
        return TAdjoinerStoreResult::Failed;
    return TAdjoinerStoreResult::Stored;
}

TAdjoinerNumberBlock::TAdjoinerNumberBlock(int First, int Count) : SavedNext_(BlockNext), SavedEnd_(BlockEnd)
{
    // A negative Count is treated as 0, leaving an empty block, so the counter is used at once
    // even inside an outer block that still has numbers.
    BlockNext = First;
    BlockEnd = First + std::max(0, Count);
}

TAdjoinerNumberBlock::~TAdjoinerNumberBlock()
{
    // Puts the outer block back where it stood, so it continues with its next number; what was
    // left of this block is not handed out. Nested blocks must end in reverse order of creation
    // for the saved values to be right.
    BlockNext = SavedNext_;
    BlockEnd = SavedEnd_;
}
