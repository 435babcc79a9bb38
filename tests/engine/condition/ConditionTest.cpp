/*
 * Runs textual search conditions through the lexer, the parser and the evaluator and compares
 * rows, values, index hints and error texts with tables of expected results. A small in-memory
 * table plays the part of the data source: the evaluator asks it for columns, objects and
 * variables, and its current row number decides which row is read. The search cases are used
 * twice, once for the rows they find and once to prove that the index terms and the object window
 * taken from a condition never rule out a row that matches. The remaining tests cover bound
 * variables, refusal of overly deep input, single expressions, units, function names, comparison
 * rules and tokens.
 */
#include "engine/MapEngineError.h"
#include "engine/condition/ConditionEvaluator.h"
#include "engine/condition/ConditionExpression.h"
#include "engine/condition/ConditionFunctions.h"
#include "engine/condition/ConditionLexer.h"
#include "engine/coords/CoordSys.h"
#include "engine/coords/Units.h"
#include "engine/geometry/GeometryOps.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QStringList>

using engine::ConditionContext;
using engine::ConditionEvaluator;
using engine::ConditionExpression;
using engine::ConditionValue;
using engine::FeatureType;
using engine::GeometryData;
using engine::MapEngineError;

namespace {

// Takes two opposite corners and returns a region with one closed ring: the first point is
// repeated as the fifth.
GeometryData square(double x1, double y1, double x2, double y2)
{
    GeometryData g;
    g.Type = FeatureType::Region;
    g.Parts.append(engine::PointList{{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}, {x1, y1}});
    return g;
}

ConditionValue num(double v)
{
    return ConditionValue::FromNumber(v);
}

ConditionValue str(const QString& s)
{
    return ConditionValue::FromString(s);
}

// A small table in memory: named columns, rows of values with an object, bound variables.
class TableContext : public ConditionContext {
public:
    struct Row {
        QList<ConditionValue> Values;
        GeometryData Object; // Null type = a row without an object
    };

    // A column's position here is the index of its value in every row, so both lists have to be
    // kept in the same order and length.
    QStringList Columns;
    QList<Row> Rows;
    QHash<QString, ConditionValue> Vars; // keys folded to lower case
    // A flat system in metres, so areas and lengths follow directly from the coordinates: a square
    // of side 10 has exactly 100 sq m.
    engine::CoordSys Cs =
        engine::CoordSys::NonEarth(engine::unit::Meter, engine::Rectangle(-1e6, -1e6, 1e6, 1e6));
    // Zero-based index of the row that FieldValue and CurrentObject read. The evaluator does not
    // set it, so whoever evaluates must move it first, and it has to point at an existing row.
    int Current = 0;

    // Ignores case and returns -1 for a name that is no column, which leaves the evaluator to look
    // elsewhere or to report it.
    int FieldIndex(const QString& name) const override
    {
        for (int i = 0; i < Columns.size(); ++i)
            if (Columns[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    // Does no range check: the index must come from FieldIndex, and the current row must have a
    // value for each column.
    ConditionValue FieldValue(int index) const override { return Rows[Current].Values[index]; }
    // Returns null for a row without an object, so callers have to test the result. The pointer
    // leads into Rows and is good only while that list is unchanged.
    const GeometryData* CurrentObject() const override
    {
        const GeometryData& g = Rows[Current].Object;
        return g.Type == FeatureType::Null ? nullptr : &g;
    }
    const engine::CoordSys& ObjectCoordSys() const override { return Cs; }
    // Gives null for a name that was not bound, which differs from a variable bound to an empty
    // value. The pointer refers to the entry inside the hash, so a later Bind may make it stale.
    const ConditionValue* Variable(const QString& name) const override
    {
        auto it = Vars.constFind(name.toLower());
        return it == Vars.constEnd() ? nullptr : &it.value();
    }

    // Folds the name the same way as the lookup does; without that a variable bound as objRegion
    // would not be found. Binding a name again replaces its value.
    void Bind(const QString& name, const ConditionValue& v) { Vars.insert(name.toLower(), v); }

    // Row numbers (from 1) that match, in stored order.
    QList<int> Search(const QString& condition)
    {
        const ConditionExpression e = ConditionExpression::Parse(condition);
        // One evaluator serves the whole scan. It holds on to this context and sees each row
        // through Current, which is why the loop counts with the member and not with a local
        // variable.
        ConditionEvaluator eval(e, *this);
        QList<int> found;
        for (Current = 0; Current < Rows.size(); ++Current)
            if (eval.Matches())
                found.append(Current + 1);
        // Puts the context back on the first row for callers that evaluate directly. An exception
        // skips this, but the next search starts from 0 in any case.
        Current = 0;
        return found;
    }
};

// The parcels table the cases run against.
TableContext parcels()
{
    TableContext t;
    t.Columns = {"obj_id", "parent_id", "parent_rel", "code_ogr", "pt_x", "pt_y", "name"};
    // The rows differ on purpose: rows 1 and 3 overlap, row 4 has no object, row 5 lies far from
    // the others and keeps its id as text, and pt_x mixes numbers, exponent notation and plain
    // words.
    t.Rows = {
        {{num(12), num(3), str("nam"), str("01.02"), str("100.50"), str("200.25"), str("Иванов")},
         square(0, 0, 10, 10)},
        {{num(13), num(5), str("pts"), str("01.03"), str("100.5"), str("200.25"), str("иванова")},
         square(20, 0, 30, 10)},
        {{num(14), num(3), str("le1"), str("A\"B"), str("7"), str("8"), str("Петров_1")},
         square(5, 5, 15, 15)},
        {{num(15), num(7), str("le2"), str(""), str("abc"), str(""), str("Сидоренко")}, GeometryData()},
        // An id kept as text, as some tables store them.
        {{str("16"), num(5), str("brd"), str("02"), str("1e2"), str("0"), str("")},
         square(100, 100, 200, 200)},
    };
    // Spans x 8..22 and y 8..12, so it reaches into row 1 (up to 10), row 2 (from 20) and row 3
    // (5..15), but not into row 5.
    t.Bind("objRegion", ConditionValue::FromObject(square(8, 8, 22, 12)));
    // Lies wholly inside row 1 and clear of row 3, which begins at 5, so a condition on it singles
    // out one row.
    t.Bind("DilObj", ConditionValue::FromObject(square(1, 1, 2, 2)));
    return t;
}

// The expected rows are numbered from 1 and listed in stored order, since they are compared as
// lists.
struct SearchCase {
    const char* condition;
    QList<int> rows;
};

// An entry added here is also run through the index test, so it must hold there too. For the
// integer division, 12, 13 and 14 divided by 5 give 2, while 15 and 16 give 3. For the buffer, the
// small square ends at x 2 and grows by 19 to 21, which is just enough to reach row 2 at x 20.
const SearchCase kSearchCases[] = {
    // What the program writes.
    {"obj_id=12", {1}},
    {"obj_id=16", {5}},
    {"parent_id=3", {1, 3}},
    {"parent_id=3 OR parent_id=5 OR parent_id=3", {1, 2, 3, 5}},
    {"parent_id=3 or parent_id=7", {1, 3, 4}},
    {"obj_id=12 AND parent_rel=\"nam\"", {1}},
    {"(obj_id=13) and (parent_rel=\"pts\")", {2}},
    {"parent_id=3 AND (parent_rel=\"le1\" OR parent_rel=\"le2\")", {3}},
    {"code_ogr=\"01.03\" OR code_ogr=\"02\"", {2, 5}},
    {"code_ogr=\"A\"\"B\"", {3}},
    {"code_ogr<>\"\"", {1, 2, 3, 5}},
    {"name LIKE \"иванов%\"", {1, 2}},
    {"name LIKE \"Иванов\"", {1}},
    {"pt_x=\"100.50\" and pt_y=\"200.25\"", {1}},
    {"obj Intersects objRegion", {1, 2, 3}},
    {"objRegion INTERSECTS obj", {1, 2, 3}},
    {"(parent_rel=\"nam\") and (obj Intersects DilObj)", {1}},
    {"(obj Intersects objRegion) and (parent_rel=\"le1\") and (parent_id=3)", {3}},
    // Precedence: AND before OR, NOT before AND, comparisons before NOT.
    {"parent_id=3 AND parent_rel=\"le1\" OR parent_rel=\"le2\"", {3, 4}},
    {"parent_rel=\"le2\" OR parent_id=3 AND parent_rel=\"le1\"", {3, 4}},
    {"NOT parent_id=3 AND obj_id>13", {4, 5}},
    {"NOT (parent_id=3 AND obj_id>13)", {1, 2, 4, 5}},
    {"NOT NOT parent_id=7", {4}},
    // Comparisons, numbers as text, arithmetic in conditions.
    {"obj_id>=13 AND obj_id<15", {2, 3}},
    {"obj_id<>12 AND obj_id<=14", {2, 3}},
    {"pt_x=100.5", {1, 2}},
    {"pt_x=100", {5}},
    {"pt_x>\"50\"", {3, 4}}, // text against text: "7" and "abc" sort after "50", "100.5" and "1e2" before
    {"obj_id = parent_id * 4", {1}},
    {"obj_id - 10 = parent_id + 1", {3, 5}}, // row 5 keeps its id as text
    {"obj_id \\ 5 = 2", {1, 2, 3}},
    // LIKE: % any run, _ one character, any case, NOT LIKE.
    {"name LIKE \"Петров_1\"", {3}},
    {"name LIKE \"петров__\"", {3}},
    {"name LIKE \"%ов_\"", {2}},
    {"name LIKE \"%\"", {1, 2, 3, 4, 5}},
    {"name LIKE \"_%\"", {1, 2, 3, 4}},
    {"name NOT LIKE \"%ов%\"", {4, 5}},
    {"code_ogr LIKE \"01._2\"", {1}},
    // Case and layout do not matter.
    {"OBJ_ID=12 and PARENT_REL=\"NAM\"", {1}},
    {"parent_id=3\r\nAND\nparent_rel=\"le1\"", {3}},
    {"`parent_rel`=\"le1\"", {3}},
    // Spatial operators.
    {"obj CONTAINS DilObj", {1}},
    {"obj CONTAINS ENTIRE DilObj", {1}},
    {"obj CONTAINS PART objRegion", {1, 2, 3}},
    {"DilObj WITHIN obj", {1}},
    {"DilObj ENTIRELY WITHIN obj", {1}},
    {"obj PARTLY WITHIN objRegion", {1, 2, 3}},
    {"obj ENTIRELY WITHIN objRegion", {}},
    {"obj WITHIN objRegion", {3}}, // only row 3 has its centre (10,10) inside
    {"objRegion CONTAINS obj", {3}},
    {"Object Intersects objRegion", {1, 2, 3}},
    {"obj intersects Buffer(DilObj, 32, 19, \"m\")", {1, 2, 3}},
    {"obj intersects MBR(objRegion) and not obj intersects DilObj", {2, 3}},
    // Measures and object functions.
    {"Area(obj, \"sq m\") = 100", {1, 2, 3}},
    {"Area(obj, \"hectare\") = 1", {5}},
    {"Perimeter(obj, \"m\") = 400", {5}},
    {"CentroidX(obj) = 25", {2}},
    {"ObjectType(obj) = 0", {1, 2, 3, 5}},
    {"ObjectType(obj) = 6", {4}},
    {"NOT obj", {4}},
    {"obj AND parent_id=5", {2, 5}},
    {"Str$(obj) = \"Region\"", {1, 2, 3, 5}},
    {"Left$(name, 2) = \"ив\" AND Len(name) = 6", {1}},
    {"Val(pt_x) > 99", {1, 2, 5}},
};

} // namespace

TEST(Condition, SearchReturnsTheRightRowsInStoredOrder)
{
    TableContext t = parcels();
    for (const SearchCase& c : kSearchCases) {
        // Names the condition in any failure reported below, as the loop alone would not show
        // which entry went wrong.
        SCOPED_TRACE(c.condition);
        EXPECT_EQ(t.Search(QString::fromUtf8(c.condition)), c.rows);
    }
}

// A bound object is tested against every row in a prepared form: its answers must be those of the
// plain test, for touching borders and corners, holes and objects of every kind.
TEST(Condition, ABoundObjectSharesPointsAsThePlainTestSays)
{
    TableContext t;
    t.Columns = {"n"};
    // A point object keeps its position in Anchor and not in Parts, unlike the lines and regions.
    auto symbol = [](double x, double y) {
        GeometryData g;
        g.Type = FeatureType::Symbol;
        g.Anchor = {x, y};
        return g;
    };
    auto line = [](engine::PointList points) {
        GeometryData g;
        g.Type = FeatureType::Polyline;
        g.Parts.append(points);
        return g;
    };
    // The bound square runs from 0 to 30 with its hole from 10 to 20. The objects are placed on,
    // inside or just beyond those borders.
    const QList<GeometryData> objects = {
        square(12, 12, 18, 18),             // 1: inside the hole
        square(30, 0, 40, 10),              // 2: touches the outer border
        square(30, 30, 40, 40),             // 3: touches a corner only
        square(20, 12, 25, 18),             // 4: overlaps, touching the hole
        line({{5, -5}, {5, 40}}),           // 5: crosses
        symbol(15, 15),                     // 6: in the hole
        symbol(10, 15),                     // 7: on the hole's border
        line({{11, 11}, {19, 19}}),         // 8: in the hole
        square(31, 31, 40, 40),             // 9: apart
    };
    // The value of n and the position in the list agree, so row numbers from Search can be
    // compared directly with i + 1 in the loop below.
    for (const GeometryData& g : objects)
        t.Rows.append({{num(t.Rows.size() + 1)}, g});
    // A square with a square hole (even-odd: the inner ring cuts it out).
    GeometryData holed = square(0, 0, 30, 30);
    // Only the ring of the helper's square is taken and added as a second part of the same region.
    holed.Parts.append(square(10, 10, 20, 20).Parts.first());
    t.Bind("objHoled", ConditionValue::FromObject(holed));

    // Objects 1, 6 and 8 are left out because they lie wholly in the hole, and 9 because it starts
    // at 31, past the border at 30. Contact is enough: 2 shares an edge, 3 only the corner (30,
    // 30), and 7 is a point on the border of the hole.
    const QList<int> expected = {2, 3, 4, 5, 7};
    // The geometry routine is asked first and held to the same expected list, so a difference
    // further down points at the condition code and not at the geometry.
    QList<int> plain;
    for (int i = 0; i < objects.size(); ++i)
        if (engine::GeometryOps::Intersects(objects[i], holed))
            plain.append(i + 1);
    EXPECT_EQ(plain, expected);
    // All four spellings ask whether the two objects share a point, with the bound object on
    // either side, so they must agree with each other as well.
    for (const char* condition : {"obj Intersects objHoled", "objHoled INTERSECTS obj",
                                  "obj CONTAINS PART objHoled", "obj PARTLY WITHIN objHoled"}) {
        SCOPED_TRACE(condition);
        EXPECT_EQ(t.Search(QString::fromUtf8(condition)), expected);
    }
}

TEST(Condition, IndexTermsNeverLoseAMatchingRow)
{
    // For every case: each reported term must hold on every matching row under IndexKey, so a layer
    // that looks rows up through an index finds the same rows as a full scan.
    TableContext t = parcels();
    for (const SearchCase& c : kSearchCases) {
        SCOPED_TRACE(c.condition);
        const ConditionExpression e = ConditionExpression::Parse(QString::fromUtf8(c.condition));
        ConditionEvaluator eval(e, t);
        // The terms are worked out once for a condition and not for each row, so they may depend
        // on the variables but must hold for the whole table.
        const QList<engine::ConditionIndexTerm> terms = eval.IndexTerms();
        engine::Rectangle window;
        const bool hasWindow = eval.ObjectWindow(window);
        // Only matching rows are checked. A term may let through rows that do not match, since the
        // full condition still decides about them, but it must not drop one that does.
        for (int row : c.rows) {
            t.Current = row - 1;
            for (const engine::ConditionIndexTerm& term : terms) {
                const QString key = ConditionValue::IndexKey(t.FieldValue(term.FieldIndex));
                bool listed = false;
                // The values of a term are alternatives, so the row needs to agree with one of
                // them. Keys are compared and not raw values because a lookup through an index
                // works on keys; text "16" in row 5 must be found by the number 16.
                for (const ConditionValue& v : term.Values)
                    listed = listed || ConditionValue::IndexKey(v) == key;
                EXPECT_TRUE(listed) << "row " << row << " field " << term.FieldName.toStdString();
            }
            // A window may be reported only if a matching row has to have an object. The
            // dereference below counts on that, as CurrentObject returns null for row 4.
            if (hasWindow) {
                EXPECT_TRUE(t.CurrentObject()->PointBounds().Intersects(window)) << "row " << row;
            }
        }
        // The next condition gets its evaluator and terms with the table on the first row again.
        t.Current = 0;
    }
}

TEST(Condition, IndexTermsOfTheGeneratedForms)
{
    TableContext t = parcels();
    struct Case {
        const char* condition;
        QStringList fields;     // one term per field, in order
        QList<int> valueCounts; // values per term
        bool window;
    };
    // Equalities on one column joined by OR become one term with all their values, repeats
    // included: 3, 5, 3 gives three. AND adds up the terms of both sides. An OR over different
    // columns, a NOT or a comparison other than equality gives none, because a matching row could
    // then hold a value outside any list.
    const Case cases[] = {
        {"obj_id=12", {"obj_id"}, {1}, false},
        {"12=obj_id", {"obj_id"}, {1}, false},
        {"parent_id=3 OR parent_id=5 OR parent_id=3", {"parent_id"}, {3}, false},
        {"obj_id=12 AND parent_rel=\"nam\"", {"obj_id", "parent_rel"}, {1, 1}, false},
        {"parent_id=3 AND (parent_rel=\"le1\" OR parent_rel=\"le2\")",
         {"parent_id", "parent_rel"},
         {1, 2},
         false},
        {"(obj Intersects objRegion) and (parent_rel=\"lin\") and (parent_id=4)",
         {"parent_rel", "parent_id"},
         {1, 1},
         true},
        {"parent_id=3 OR obj_id=5", {}, {}, false},
        {"NOT obj_id=1", {}, {}, false},
        {"obj_id>3", {}, {}, false},
        {"obj_id=12 OR obj Intersects objRegion", {}, {}, false},
        {"objRegion INTERSECTS obj", {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        const ConditionExpression e = ConditionExpression::Parse(QString::fromUtf8(c.condition));
        ConditionEvaluator eval(e, t);
        const auto terms = eval.IndexTerms();
        // Stops on a wrong number of terms, since the loop reads the expected lists at the same
        // index.
        ASSERT_EQ(terms.size(), c.fields.size());
        for (int i = 0; i < terms.size(); ++i) {
            EXPECT_EQ(terms[i].FieldName, c.fields[i]);
            EXPECT_EQ(terms[i].FieldIndex, t.FieldIndex(c.fields[i]));
            EXPECT_EQ(terms[i].Values.size(), c.valueCounts[i]);
        }
        engine::Rectangle w;
        EXPECT_EQ(eval.ObjectWindow(w), c.window);
        if (c.window) {
            // The window is the bounding rectangle of objRegion, whichever side of the operator
            // the row's object stands on.
            EXPECT_EQ(w, engine::Rectangle(8, 8, 22, 12));
        }
    }
}

TEST(Condition, VariablesCarryValuesThatAreNeverReadAsText)
{
    TableContext t = parcels();
    t.Bind("pid", num(5));
    EXPECT_EQ(t.Search("parent_id = pid"), QList<int>({2, 5}));
    // A value that would change a pasted condition stays one value.
    t.Bind("rel", str("nam\" OR parent_rel<>\""));
    EXPECT_EQ(t.Search("parent_rel = rel"), QList<int>());
    t.Bind("rel", str("le1"));
    EXPECT_EQ(t.Search("parent_rel = rel AND parent_id = 3"), QList<int>({3}));
    // A bound parameter is indexable like a constant.
    ConditionEvaluator eval(ConditionExpression::Parse("parent_id = pid"), t);
    ASSERT_EQ(eval.IndexTerms().size(), 1);
    EXPECT_EQ(eval.IndexTerms()[0].Values[0].Number(), 5);
    // The text form of a constant for callers that must write one.
    EXPECT_EQ(ConditionExpression::QuoteText("A\"B"), "\"A\"\"B\"");
    // The doubled quote is read back as a single one, so the text survives the way through the
    // parser and finds the row that contains it.
    EXPECT_EQ(t.Search("code_ogr=" + ConditionExpression::QuoteText("A\"B")), QList<int>({3}));
}

TEST(Condition, ErrorsThrowWithTheirTexts)
{
    // Several cases fail only while a row is evaluated, such as the missing column or the division
    // by zero, so the table must not be empty.
    TableContext t = parcels();
    struct Case {
        const char* condition;
        const char* message; // part of the text
    };
    // Positions in the messages count characters from 1. "obj_id=" has seven characters, so the
    // missing operand is reported at 8, one past the end.
    const Case cases[] = {
        {"", "условие пустое"},
        {"   \r\n", "условие пустое"},
        {"obj_id=", "Синтаксическая ошибка в позиции 8: условие обрывается"},
        {"obj_id=12 parent_id=3", "Синтаксическая ошибка в позиции 11"},
        {"имя =", "Синтаксическая ошибка в позиции 6"}, // characters, not bytes
        {"(obj_id=12", "закрывающая скобка"},
        {"obj_id=12)", "позиции 10"},
        {"name LIKE \"abc", "не закрыта кавычка"},
        {"obj_id = 12 AND", "обрывается"},
        {"obj_id = AND 1", "ожидается выражение, а не \"AND\""},
        {"obj_id # 1", "недопустимый символ \"#\""},
        {"obj ENTIRELY objRegion", "ожидается WITHIN"},
        {"Foo(1)", "неизвестная функция \"Foo\""},
        {"Left$(\"a\")", "функции Left$ нужно аргументов: 2, передано: 1"},
        {"Distance(,,,, \"m\")", "ожидается выражение"},
        {"Area(obj, \"parsec\")", "Неизвестная единица измерения площади: \"parsec\""},
        {"Area(obj, \"m\") > 1", "Неизвестная единица измерения площади: \"m\""},
        {"obj intersects 5", "ожидается объект"},
        {"unknown_col = 1", "Колонка \"unknown_col\" не найдена в таблице"},
        {"obj Intersects nothere", "Переменная \"nothere\" не задана"},
        {"obj Intersects Selection", "Переменная \"Selection\" не задана"},
        {"Area(Selection, \"sq m\") > 0", "Переменная \"Selection\" не задана"},
        {"obj_id / 0 = 1", "Деление на ноль"},
        {"obj_id \\ 0 = 1", "Деление на ноль"},
        {"Sqr(-1) = 1", "Недопустимый аргумент функции Sqr"},
        {"Log(0) = 1", "Недопустимый аргумент функции Log"},
        {"obj = objRegion", "Объекты нельзя сравнивать"},
        {"obj + 1 = 2", "Объект нельзя использовать"},
        {"obj_id", "логическое значение"},
        {"name", "логическое значение"},
        {"Area(obj, unitname) > 0", "Колонка \"unitname\" не найдена"},
        {"Space$(40000) = \"\"", "Недопустимый аргумент функции Space$"},
        {"10 ^ 400 > 1", "не является конечным числом"},
        {"Chr$(300) = \"\"", "Недопустимый аргумент функции Chr$"},
        {"Year(name) = 1", "ожидается дата"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        try {
            // Searching covers both stages, so a case passes whether the error is raised by the
            // parser or during evaluation.
            t.Search(QString::fromUtf8(c.condition));
            ADD_FAILURE() << "no error";
        } catch (const MapEngineError& e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.message))) << e.text().toStdString();
        }
    }
    // A name that is both a column and a variable is refused rather than guessed.
    t.Bind("parent_id", num(1));
    EXPECT_THROW(t.Search("parent_id = 1"), MapEngineError);
}

TEST(Condition, DeepNestingIsRefusedWithoutExhaustingTheStack)
{
    TableContext t = parcels();
    const int n = 50000; // far beyond what a recursive parser without a limit survives
    // Each text makes a different rule nest or chain: brackets, NOT, unary minus, power, sums,
    // equality, function calls and the spatial operator. A limit that missed one of these routes
    // would show up in its own entry.
    const QStringList deep = {
        QString(n, u'(') + "1=1" + QString(n, u')'),
        QString("NOT ").repeated(n) + "1=1",
        QString(n, u'-') + "1=1",
        QString("1^").repeated(n) + "1=1",
        QString("1+").repeated(n) + "1=1",
        QString("1=").repeated(n) + "1",
        QString("Abs(").repeated(n) + "1" + QString(n, u')') + "=1",
        QString("obj intersects ").repeated(n) + "obj",
    };
    for (const QString& text : deep) {
        SCOPED_TRACE(text.left(20).toStdString());
        try {
            // Nothing is evaluated here: the refusal has to come from the parser itself, before a
            // tree of this depth is built.
            ConditionExpression::Parse(text);
            ADD_FAILURE() << "accepted";
        } catch (const MapEngineError& e) {
            EXPECT_TRUE(e.text().startsWith("Синтаксическая ошибка")) << e.text().toStdString();
            // Two wordings are accepted, because a text may be refused either for its nesting or
            // for its overall size, and which limit is met first depends on its form.
            EXPECT_TRUE(e.text().contains("вложенность") || e.text().contains("слишком сложное"))
                << e.text().toStdString();
        }
    }
    // Nesting within the limits works, and a long OR list is flat, not deep.
    const int depth = ConditionExpression::MaxNesting - 1;
    EXPECT_EQ(t.Search(QString(depth, u'(') + "obj_id=12" + QString(depth, u')')), QList<int>({1}));
    QStringList terms;
    // These ids run from 1000 to 20999 and none is in the table. The one that matches is added
    // last, so row 3 is found only if the whole chain is read and evaluated.
    for (int i = 0; i < 20000; ++i)
        terms.append(QStringLiteral("obj_id=%1").arg(1000 + i));
    terms.append("obj_id=14");
    EXPECT_EQ(t.Search(terms.join(" OR ")), QList<int>({3}));
}

namespace {

// Results are compared in their text form, so one table can hold every kind: numbers without
// trailing zeros, logical values as T or F, dates as eight digits and objects by the name of their
// type.
struct ValueCase {
    const char* expression;
    const char* text; // ToText of the result
};

// Evaluated against row 1 of a one-row table: a 100 m square (0,0)-(100,100).
const ValueCase kValueCases[] = {
    // Operators and precedence.
    {"2+3*4", "14"},
    {"(2+3)*4", "20"},
    {"10-4-3", "3"},
    {"2^3^2", "512"},
    {"-2^2", "-4"},
    {"2^-1", "0.5"},
    {"7 \\ 2", "3"},
    {"-7 \\ 2", "-3"},
    {"7 / 2", "3.5"},
    {"\"a\" + 1", "a1"},
    {"\"ФИО: \" + fio + Chr$(13) + Area(obj, \"sq m\")", "ФИО: Иванов И.И.\r10000"},
    {"1 < 2", "T"},
    {"\"abc\" = \"ABC\"", "T"},
    {"\"10\" < \"9\"", "T"},
    {"10 < \"9\"", "F"},
    {"NOT 1 = 2", "T"},
    // Text functions.
    {"Str$(12)", "12"},
    {"Str$(0.1)", "0.1"},
    {"Str$(1/4)", "0.25"},
    {"Str$(-3)", "-3"},
    {"Str$(1 = 1)", "T"},
    {"Val(\"12abc\")", "12"},
    {"Val(\"abc\")", "0"},
    {"Val(\"  -1.5e1x\")", "-15"},
    {"Val(\".5\")", "0.5"},
    {"Chr$(65)", "A"},
    {"Chr$(192) + Chr$(255) + Chr$(168)", "АяЁ"},
    {"Asc(\"Я\")", "223"},
    {"Asc(\"A\")", "65"},
    {"Asc(\"\")", "0"},
    {"Left$(\"Кадастр\", 3)", "Кад"},
    {"Left$(\"Кадастр\", -1)", ""},
    {"Right$(\"Кадастр\", 3)", "стр"},
    {"Mid$(\"Кадастр\", 2, 3)", "ада"},
    {"Mid$(\"abc\", 5, 2)", ""},
    {"Mid$(\"abc\", 0, 2)", "ab"},
    {"UCase$(\"ёж abc\")", "ЁЖ ABC"},
    {"LCase$(\"ЁЖ ABC\")", "ёж abc"},
    {"Proper$(\"иван пЕТРОВ-сидоров\")", "Иван Петров-Сидоров"},
    {"Len(\"абв\")", "3"},
    {"LTrim$(\"  a \") + \"|\"", "a |"},
    {"RTrim$(\"  a \") + \"|\"", "  a|"},
    {"Space$(3) + \"|\"", "   |"},
    {"InStr(1, \"abcabc\", \"ca\")", "3"},
    {"InStr(4, \"abcabc\", \"b\")", "5"},
    {"InStr(1, \"abc\", \"B\")", "0"},
    {"StringCompare(\"a\", \"B\")", "1"},
    {"StringCompare(\"abc\", \"abc\")", "0"},
    {"StringCompare(\"a\", \"b\")", "-1"},
    {"StringCompareIntl(\"а\", \"б\")", "-1"},
    // Numbers.
    {"Abs(-3)", "3"},
    {"Sgn(-2) + Sgn(0) * 10", "-1"},
    {"Sqr(16)", "4"},
    {"Int(-1.5)", "-2"},
    {"Fix(-1.5)", "-1"},
    {"Round(2.675, 0.01)", "2.68"},
    {"Round(1250, 100)", "1300"},
    {"Round(-2.5, 1)", "-3"},
    {"Round(3.7, 0)", "3.7"},
    {"Maximum(2, 5)", "5"},
    {"Minimum(2, 5)", "2"},
    {"Exp(0) + Log(1) + Cos(0) + Sin(0) + Tan(0) + Atn(0) + Asin(0)", "2"},
    {"Round(Acos(-1), 0.0001)", "3.1416"},
    {"Format$(1234.5, \"#,###.00\")", "1,234.50"},
    {"Format$(0.256, \"0.0%\")", "25.6%"},
    {"Format$(-5, \"#\")", "-5"},
    {"Format$(3.14159, \"0.00\")", "3.14"},
    {"Format$(0.5, \"#.##\")", ".5"},
    {"Format$(-0.001, \"0.00\")", "0.00"},
    {"Format$(-5, \"0;(0)\")", "(5)"},
    {"Format$(12345.678, \"0.00E+00\")", "1.23E+04"},
    {"Format$(7, \"№ 000\")", "№ 007"},
    {"FormatNumber$(1234567.5)", "1,234,567.5"},
    {"FormatNumber$(-999)", "-999"},
    {"DeformatNumber$(\"1,234.5\")", "1234.5"},
    // Dates.
    {"Str$(StringToDate(\"13.12.2026\"))", "20261213"},
    {"FormatDate$(StringToDate(\"2026-12-13\"))", "13.12.2026"},
    {"Year(StringToDate(\"13.12.2026\")) * 10000 + Month(\"20261213\") * 100 + Day(\"13.12.2026\")",
     "20261213"},
    {"Weekday(StringToDate(\"20261213\"))", "1"},
    {"Str$(StringToDate(\"31.12.2026\") + 1)", "20270101"},
    {"StringToDate(\"14.12.2026\") - StringToDate(\"13.12.2026\")", "1"},
    {"StringToDate(\"13.12.2026\") = 20261213", "T"},
    {"CurDate() > StringToDate(\"01.01.2000\")", "T"},
    // Objects and measures (plan metres).
    {"Area(obj, \"sq m\")", "10000"},
    {"Area(obj, \"hectare\")", "1"},
    {"Area(obj, \"sq km\")", "0.01"},
    {"Perimeter(obj, \"m\")", "400"},
    {"Perimeter(obj, \"km\")", "0.4"},
    {"ObjectLen(obj, \"m\")", "400"},
    {"Distance(0, 0, 3, 4, \"m\")", "5"},
    {"Distance(0, 0, 3000, 4000, \"km\")", "5"},
    {"CentroidX(obj) + CentroidY(obj)", "100"},
    {"Str$(Centroid(obj)) + \" \" + CentroidX(Centroid(obj))", "Point 50"},
    {"Area(MBR(obj), \"sq m\")", "10000"},
    {"ObjectType(obj)", "0"},
    {"Round(Area(Buffer(obj, 100, 10, \"m\"), \"sq m\"), 1)", "14314"},
    {"Area(obj, unit_name)", "1"},
};

} // namespace

TEST(Condition, ExpressionsGiveTheirValues)
{
    TableContext t;
    t.Columns = {"fio", "unit_name"};
    // The second column holds a unit name, so that a unit can also be taken from the row instead
    // of a quoted constant: 10000 sq m read in hectares gives 1.
    t.Rows = {{{str("Иванов И.И."), str("hectare")}, square(0, 0, 100, 100)}};
    // Some entries fix rules that are easy to break: 2^3^2 is 2^9 = 512 because powers group from
    // the right, and -2^2 is -4 because the sign is applied last. Round takes a step and sends
    // halves away from zero, so 1250 by 100 gives 1300. The buffered square has 10000 + 4 * 100 *
    // 10 + about 314 for the round corners, so 14314.
    for (const ValueCase& c : kValueCases) {
        SCOPED_TRACE(c.expression);
        try {
            // Evaluated directly and not through Search, which would demand a logical result. The
            // context's Current is still 0, so the one row is read.
            const ConditionValue v = ConditionExpression::Parse(QString::fromUtf8(c.expression)).Evaluate(t);
            EXPECT_EQ(v.ToText(), QString::fromUtf8(c.text));
        } catch (const MapEngineError& e) {
            // An error counts against its own entry and the loop goes on, so one bad expression
            // does not hide the rest.
            ADD_FAILURE() << e.text().toStdString();
        }
    }
}

TEST(Condition, EveryUnitOfTheBuilderIsKnown)
{
    // The quoted unit names the expression builder inserts.
    const char* lengths[] = {"ch", "cm", "ft",  "in", "km",        "li", "m",
                             "mi", "mm", "nmi", "rd", "survey ft", "yd"};
    const char* areas[] = {"acre",  "hectare", "perch", "rood",  "sq ch", "sq cm", "sq ft",        "sq in",
                           "sq km", "sq li",   "sq m",  "sq mi", "sq mm", "sq rd", "sq survey ft", "sq yd"};
    TableContext t;
    // The row has an object and no values, which is enough as these expressions read no column.
    t.Rows = {{{}, square(0, 0, 100, 100)}};
    for (const char* u : lengths) {
        SCOPED_TRACE(u);
        // A unit name the engine does not know raises an error here, so each name must be accepted
        // before its factor is checked.
        const double len =
            ConditionExpression::Parse(QStringLiteral("ObjectLen(obj, \"%1\")").arg(u)).Evaluate(t).Number();
        const int code = engine::ConditionUnitCode(u, engine::ConditionUnitKind::Distance);
        // Converting back must give the perimeter of 400 m whatever the unit: in km the length is
        // 0.4, and 0.4 * 1000 = 400. No table of expected factors is needed, and the tolerance
        // allows for rounding.
        EXPECT_NEAR(len * engine::UnitToMeters(code), 400.0, 1e-6);
    }
    for (const char* u : areas) {
        SCOPED_TRACE(u);
        const double area =
            ConditionExpression::Parse(QStringLiteral("Area(obj, \"%1\")").arg(u)).Evaluate(t).Number();
        const int code = engine::ConditionUnitCode(u, engine::ConditionUnitKind::Area);
        // The same round trip for areas: one hectare times 10000 gives the 10000 sq m of the
        // square.
        EXPECT_NEAR(area * engine::AreaUnitToSquareMeters(code), 10000.0, 1e-6);
    }
}

TEST(Condition, EveryFunctionOfTheBuilderExists)
{
    const char* names[] = {"Abs",           "Acos",   "Area",      "Asc",           "Asin",
                           "Atn",           "Buffer", "Centroid",  "CentroidX",     "CentroidY",
                           "Chr$",          "Cos",    "CurDate",   "Day",           "DeformatNumber$",
                           "Distance",      "Exp",    "Fix",       "Format$",       "FormatDate$",
                           "FormatNumber$", "InStr",  "Int",       "LCase$",        "Left$",
                           "Log",           "LTrim$", "Maximum",   "MBR",           "Mid$",
                           "Minimum",       "Month",  "ObjectLen", "ObjectType",    "Perimeter",
                           "Proper$",       "Right$", "Round",     "RTrim$",        "Sgn",
                           "Sin",           "Space$", "Sqr",       "StringCompare", "StringCompareIntl",
                           "StringToDate",  "Str$",   "Tan",       "UCase$",        "Val",
                           "Weekday",       "Year"};
    for (const char* n : names) {
        EXPECT_NE(engine::ConditionFunction::Find(QString::fromLatin1(n)), nullptr) << n;
        // Function names are found in any case, so the upper-case form must lead to an entry too.
        EXPECT_NE(engine::ConditionFunction::Find(QString::fromLatin1(n).toUpper()), nullptr) << n;
    }
}

TEST(Condition, ValueComparisonRules)
{
    struct Case {
        ConditionValue a, b;
        bool equal;
        int order; // sign of Compare
    };
    // Next to a number, text is read as a number when it is one, so "012" and " 12 " equal 12.
    // Empty text is not zero and sorts before numbers, while "12a" sorts after 12. Two texts are
    // compared as text without regard to case, which puts "10" before "9". A date counts as its
    // eight-digit number, and an empty date equals empty text.
    const Case cases[] = {
        {num(12), str("12"), true, 0},
        {num(12), str("012"), true, 0},
        {num(12), str(" 12 "), true, 0},
        {num(12), str(""), false, 1},
        {num(0), str(""), false, 1},
        {num(12), str("12a"), false, -1},
        {str("abc"), str("ABC"), true, 0},
        {str("Ёлка"), str("ёлка"), true, 0},
        {str("10"), str("9"), false, -1},
        {str("100.5"), str("100.50"), false, -1},
        {ConditionValue::FromDate(QDate(2026, 12, 13)), num(20261213), true, 0},
        {ConditionValue::FromDate(QDate(2026, 12, 13)), str("20261214"), false, -1},
        {ConditionValue::FromDate(QDate()), str(""), true, 0},
        {ConditionValue::FromDate(QDate()), num(0), false, -1},
        {ConditionValue::FromLogical(true), str("T"), true, 0},
        {ConditionValue::FromLogical(false), num(0), true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.a.ToText() + " ? " + c.b.ToText()).toStdString());
        EXPECT_EQ(ConditionValue::Equals(c.a, c.b), c.equal);
        EXPECT_EQ(ConditionValue::Equals(c.b, c.a), c.equal);
        const int o = ConditionValue::Compare(c.a, c.b);
        // Compare promises a sign and not a particular size, so its result is reduced to -1, 0 or
        // 1 before the check.
        EXPECT_EQ(o < 0 ? -1 : (o > 0 ? 1 : 0), c.order);
        const int r = ConditionValue::Compare(c.b, c.a);
        // Swapping the operands must turn the sign round; a sort by this comparison would
        // otherwise have no consistent order.
        EXPECT_EQ(r < 0 ? -1 : (r > 0 ? 1 : 0), -c.order);
        // Equal values need the same key, or a lookup through an index would miss rows that a scan
        // finds. Logical values are exempt from this check.
        if (c.equal && !c.a.IsLogical() && !c.b.IsLogical()) {
            EXPECT_EQ(ConditionValue::IndexKey(c.a), ConditionValue::IndexKey(c.b));
        }
    }
}

TEST(Condition, LexerSplitsTokensAndKeepsPositions)
{
    using K = engine::ConditionToken::Kind;
    const auto tokens = engine::ConditionLexer::Tokenize(
        QString::fromUtf8("код_1<>\"a\"\"b\"\r\n AND `my col`>=.5e1 Chr$(13)"));
    // The lexer does not single out keywords: AND comes out as an ordinary identifier and the
    // parser decides what it means. The final End token is part of the list.
    const QList<K> kinds = {K::Identifier, K::NotEqual,     K::String,     K::Identifier,
                            K::Identifier, K::GreaterEqual, K::Number,     K::Identifier,
                            K::LeftParen,  K::Number,       K::RightParen, K::End};
    ASSERT_EQ(tokens.size(), kinds.size());
    for (int i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(tokens[i].Type, kinds[i]) << i;
    EXPECT_EQ(tokens[0].Text, QString::fromUtf8("код_1"));
    // Token positions count characters from 0, whereas the error messages count from 1. The name
    // before this token has five characters, so the operator starts at 5.
    EXPECT_EQ(tokens[1].Position, 5);
    // The outer quotes are removed and the doubled one inside becomes a single character, so the
    // parser gets the plain value.
    EXPECT_EQ(tokens[2].Text, "a\"b");
    EXPECT_EQ(tokens[3].Text, "AND");
    EXPECT_FALSE(tokens[3].Quoted);
    EXPECT_EQ(tokens[4].Text, "my col");
    // This flag is what lets the parser tell a name in back quotes from a keyword, since the text
    // of the token no longer shows the quotes.
    EXPECT_TRUE(tokens[4].Quoted);
    EXPECT_EQ(tokens[6].Number, 5.0);
    EXPECT_EQ(tokens[7].Text, "Chr$");
    // A keyword in back quotes is a name: a column called "and".
    TableContext t;
    t.Columns = {"and"};
    t.Rows = {{{num(1)}, GeometryData()}, {{num(2)}, GeometryData()}};
    // The unquoted word joins the two comparisons, while both quoted ones, in either case, name
    // the column. Row 2 holds 2 and is the one that satisfies both sides.
    EXPECT_EQ(t.Search("`and` = 2 and `AND` > 1"), QList<int>({2}));
}
