// The built-in blocks of the text object, drawn on a recording device at four pixels a millimetre: the
// options, the rows and grid lines of the ruled tables, the legend samples of the restriction
// explication, the row range of the co-owner lists and the columns of the boundary descriptions.
#include "RecordingPaintDevice.h"
#include "TemplateTestSupport.h"

#include "core/base/DateTimeText.h"
#include "core/base/Strings.h"
#include "templates/expressions/FieldEvaluators.h"
#include "templates/model/TTemplate.h"
#include "templates/objects/TTemplText.h"
#include "templates/objects/TextBlocks.h"

#include <QFontMetrics>
#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <set>

using namespace templtest;

namespace {

class ItemStub : public TFieldEvaluators {
public:
    QMap<QString, QString> Items;
    QString EvalDbField(const QString&, const QString&) override { return QString(); }
    QString EvalInfoItem(const QString& Name, const QString&) override { return Items.value(Name); }
    QString EvalLandUseCodeArea(const QString&) override { return QString(); }
    QString EvalObjectItem(const QString&, const QString&) override { return QString(); }
};

class TextBlockLayouts : public ::testing::Test {
protected:
    void SetUp() override { savedNames_ = DateNames(); }
    void TearDown() override { SetDateNames(savedNames_); }

    // A text object at (0, 0) of Width x Height mm showing Text, whose item Item gives Lines, drawn
    // by its screen pass on Device.
    void Draw(RecordingPaintDevice& Device, const QString& Text, const QString& Item, const QString& Lines,
              int Width = 100, int Height = 100)
    {
        stub.Items[Item] = Lines;
        TTemplText t(&engine_);
        t.FLeft = t.FTop = 0;
        t.FWidth = Width;
        t.FHeight = Height;
        t.FText = Text;
        t.FFont.setPointSize(FontSize); // small enough for every header at this scale
        t.UpdateDeviceSize();
        t.FToScreen = true;
        QPainter p(&Device);
        t.Render(p);
    }

    static constexpr int FontSize = 6;
    UnitsScope units_{4.0};
    ItemStub stub;
    ScopedFieldEvaluators evaluators_{stub};
    TTemplate engine_;

private:
    TDateNames savedNames_;
};

// The heights of the horizontal lines, and the places of the vertical ones, each once.
std::set<int> HorizontalYs(const RecordingPaintDevice& D)
{
    std::set<int> ys;
    for (const PaintRecord& r : D.Of(PaintRecord::Line))
        if (r.LineAt.y1() == r.LineAt.y2())
            ys.insert(int(r.LineAt.y1()));
    return ys;
}

std::set<int> VerticalXs(const RecordingPaintDevice& D)
{
    std::set<int> xs;
    for (const PaintRecord& r : D.Of(PaintRecord::Line))
        if (r.LineAt.x1() == r.LineAt.x2())
            xs.insert(int(r.LineAt.x1()));
    return xs;
}

// The first text record of Content; a failure and an empty record when there is none.
const PaintRecord* TextRecord(const RecordingPaintDevice& D, const QString& Content)
{
    for (const PaintRecord& r : D.Records())
        if (r.What == PaintRecord::Text && r.Content == Content)
            return &r;
    ADD_FAILURE() << "no text " << Content.toStdString();
    static const PaintRecord none;
    return &none;
}

const QString Explication = QStringLiteral("Экспликация - Угодья");

} // namespace

TEST(TextBlockOptions, ReadBlockOption)
{
    const QString prefix = QStringLiteral("[ИНФО Экспликация - Угодья]");
    const struct {
        const char* After;
        const char* Name;
        int Value;
    } cases[] = {
        {" высота = 9", "ВЫСОТА", 9},
        {" ВЫСОТА=0", "ВЫСОТА", 7},
        {" ВЫСОТА=x", "ВЫСОТА", 7},
        {" ВЫСОТА=-3", "ВЫСОТА", 7},
        {" ВЫСОТА=3, высота=5", "ВЫСОТА", 5},
        {" ВЫСОТА=5, ВЫСОТА=x", "ВЫСОТА", 7}, // the last one wins, and it is no number
        {" С=3, ПО=4", "С", 3},
        {" С=3, ПО=4", "ПО", 4},
        {" :ВЫСОТА: =: 12", "ВЫСОТА", 12},
        {"", "ВЫСОТА", 7},
        {" ВЫСОТА", "ВЫСОТА", 7},
        {" ВЫСОТА=99999999999", "ВЫСОТА", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.After);
        EXPECT_EQ(ReadBlockOption(prefix + QString::fromUtf8(c.After), prefix, QString::fromUtf8(c.Name), 7),
                  c.Value);
    }
}

TEST(TextBlockOptions, TheFirstMatchingPrefixNamesTheBlock)
{
    const struct {
        const char* Text;
        int Code; // 0: no block
    } cases[] = {
        {"[ИНФО Экспликация - Угодья]", 81},
        {"[ИНФО Экспликация - Угодья2] ВЫСОТА=5", 84},
        {"[ИНФО Экспликация - Угодья ]", 0},
        {"[ИНФО Опис меж (для держакта посткор)]", 72},
        {"[ИНФО Список совладельцев (для держакта нов)]", 75},
        {" [ИНФО Экспликация - Угодья]", 0},
        {"[ИНФО Участок - Площадь]", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const TTextBlock* b = FindTextBlock(QString::fromUtf8(c.Text));
        EXPECT_EQ(b ? b->Code : 0, c.Code);
    }
    EXPECT_EQ(TextBlocks().size(), 10u);
}

TEST_F(TextBlockLayouts, ALandUseExplicationTakesItsRowHeightFromItsOption)
{
    const QString lines = QStringLiteral("Рілля\t0.5000\r\rПасовища\t-1\tнемає\rСіножаті\t0.2000\r"
                                         "Всього\t0.7000\rУ тому числі забудовані\t0.0100");
    const struct {
        const char* Option;
        int RowMm;
    } cases[] = {{" высота = 9", 9}, {" ВЫСОТА=0", 7}, {" ВЫСОТА=x", 7}, {"", 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Option);
        RecordingPaintDevice d(1000, 1000);
        Draw(d, QStringLiteral("[ИНФО ") + Explication + QLatin1Char(']') + QString::fromUtf8(c.Option),
             Explication, lines);
        // Title 5 mm, then the header, three body rows and two totals; a line at every row's end.
        const int top = 20, row = 4 * c.RowMm;
        std::set<int> expected{top};
        for (int k = 1; k <= 6; ++k)
            expected.insert(top + k * row);
        EXPECT_EQ(HorizontalYs(d), expected);
        EXPECT_EQ(VerticalXs(d), (std::set<int>{0, 40, 40 + 4 * 73, 40 + 4 * 73 + 68}));
    }
    RecordingPaintDevice d(1000, 1000);
    Draw(d, QStringLiteral("[ИНФО ") + Explication + QLatin1Char(']'), Explication, lines);
    const QStringList texts = d.Texts();
    EXPECT_EQ(texts.mid(0, 4),
              (QStringList{QStringLiteral("Експлікація земельних угідь"), QStringLiteral("№ п/п"),
                           QStringLiteral("Назва угіддя"), QStringLiteral("Площа, га")}));
    // Numbered lines, a line without a number showing its alternative, the two totals in bold.
    EXPECT_EQ(texts.mid(4),
              (QStringList{QStringLiteral("1."), QStringLiteral("Рілля"), QStringLiteral("0.5000"),
                           QStringLiteral("Пасовища"), QStringLiteral("немає"), QStringLiteral("2."),
                           QStringLiteral("Сіножаті"), QStringLiteral("0.2000"), QStringLiteral("Всього"),
                           QStringLiteral("0.7000"), QStringLiteral("У тому числі забудовані"),
                           QStringLiteral("0.0100")}));
    EXPECT_TRUE(TextRecord(d, QStringLiteral("№ п/п"))->Font.italic());
    EXPECT_FALSE(TextRecord(d, QStringLiteral("Рілля"))->Font.italic());
    EXPECT_FALSE(TextRecord(d, QStringLiteral("Рілля"))->Font.bold());
    EXPECT_TRUE(TextRecord(d, QStringLiteral("Всього"))->Font.bold());
    EXPECT_EQ(TextRecord(d, QStringLiteral("Експлікація земельних угідь"))->Font.pointSize(), FontSize + 1);
    // A text of one line draws it as its total; none draws the title and the header.
    RecordingPaintDevice one(1000, 1000);
    Draw(one, QStringLiteral("[ИНФО ") + Explication + QLatin1Char(']'), Explication,
         QStringLiteral("Всього\t0.7000"));
    EXPECT_TRUE(TextRecord(one, QStringLiteral("Всього"))->Font.bold());
    RecordingPaintDevice none(1000, 1000);
    Draw(none, QStringLiteral("[ИНФО ") + Explication + QLatin1Char(']'), Explication, QString());
    EXPECT_EQ(none.Texts().size(), 4);
    EXPECT_EQ(HorizontalYs(none), (std::set<int>{20, 48}));
}

TEST_F(TextBlockLayouts, ListsOfLandUsesAndRealEstate)
{
    RecordingPaintDevice d(1000, 1000);
    Draw(d, QStringLiteral("[ИНФО Экспликация - Угодья2]"), QStringLiteral("Экспликация - Угодья2"),
         QStringLiteral("001.01\tРілля\t0.5\r-1\tЗабудовані\t0.1\r\tРазом\t0.6"));
    EXPECT_EQ(d.Texts(),
              (QStringList{QStringLiteral("Перелік земельних угідь"), QStringLiteral("№ п/п"),
                           QStringLiteral("Назва угіддя"), QStringLiteral("Код"), QStringLiteral("Площа, га"),
                           QStringLiteral("1."), QStringLiteral("Рілля"), QStringLiteral("001.01"),
                           QStringLiteral("0.5"), QStringLiteral("Забудовані"), QStringLiteral("-1"),
                           QStringLiteral("0.1"), QStringLiteral("Разом"), QStringLiteral("0.6")}));
    EXPECT_TRUE(TextRecord(d, QStringLiteral("Разом"))->Font.bold());
    EXPECT_EQ(VerticalXs(d), (std::set<int>{0, 40, 40 + 4 * 56, 40 + 4 * 73, 40 + 4 * 90}));
    EXPECT_EQ(*HorizontalYs(d).rbegin(), 20 + 4 * 36); // the default 9 mm rows

    RecordingPaintDevice empty(1000, 1000);
    Draw(empty, QStringLiteral("[ИНФО Экспликация - Недвижимость]"),
         QStringLiteral("Экспликация - Недвижимость"), QString());
    EXPECT_TRUE(empty.Records().isEmpty());
    RecordingPaintDevice estate(1000, 1000);
    Draw(estate, QStringLiteral("[ИНФО Экспликация - Недвижимость]"),
         QStringLiteral("Экспликация - Недвижимость"),
         QStringLiteral("А\tЖитловий будинок\t0.0120\r-1\tСарай\t0.0010"));
    EXPECT_EQ(estate.Texts().mid(5),
              (QStringList{QStringLiteral("1."), QStringLiteral("Житловий будинок"), QStringLiteral("А"),
                           QStringLiteral("0.0120"), QStringLiteral("Сарай"), QStringLiteral("0.0010")}));
    EXPECT_EQ(*HorizontalYs(estate).rbegin(), 20 + 4 * 15); // 5 mm rows: header and two rows
}

TEST_F(TextBlockLayouts, ARestrictionExplicationWithoutLinesSaysSoInBold)
{
    RecordingPaintDevice d(1000, 1000);
    Draw(d, QStringLiteral("[ИНФО Экспликация - Ограничения]"), QStringLiteral("Экспликация - Ограничения"),
         QString());
    const auto texts = d.Of(PaintRecord::Text);
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0].Content.trimmed(), QStringLiteral("Обмеження(обтяженя) на"));
    EXPECT_EQ(texts[1].Content, QStringLiteral("земельну ділянку відсутні"));
    for (const PaintRecord& t : texts) {
        EXPECT_TRUE(t.Font.bold());
        EXPECT_EQ(t.Font.pointSize(), FontSize + 2);
        EXPECT_LE(t.Box.bottom(), 48 + 1); // within 12 mm
    }
    EXPECT_TRUE(d.Of(PaintRecord::Line).isEmpty());
    EXPECT_TRUE(d.Of(PaintRecord::Rect).isEmpty());
}

TEST_F(TextBlockLayouts, RestrictionSamplesFollowTheirKindRowByRow)
{
    RecordingPaintDevice d(1000, 1000);
    Draw(d, QStringLiteral("[ИНФО Экспликация - Ограничения]"), QStringLiteral("Экспликация - Ограничения"),
         QStringLiteral("Газопровод\t01.05\tОхоронна зона газопроводу\t0.0100\r"
                        "Невідоме\t01.08\tІнше\t0.0200\rЛЭП\t01.03\tЛінія\t0.0300"));
    // The samples: a white fill, then the outline in the kind's pen and brush.
    QList<PaintRecord> samples;
    for (const PaintRecord& r : d.Of(PaintRecord::Rect))
        if (r.Brush.style() != Qt::SolidPattern || r.Brush.color() != Qt::white)
            samples << r;
    QList<PaintRecord> whites;
    for (const PaintRecord& r : d.Of(PaintRecord::Rect))
        if (r.Brush.style() == Qt::SolidPattern && r.Brush.color() == Qt::white && r.Pen.style() == Qt::NoPen)
            whites << r;
    ASSERT_EQ(samples.size(), 3);
    ASSERT_EQ(whites.size(), 3);
    EXPECT_EQ(samples[0].Brush.color(), QColor(255, 255, 0));
    EXPECT_EQ(samples[0].Brush.style(), Qt::HorPattern);
    EXPECT_EQ(samples[0].Pen.color(), QColor(255, 255, 0));
    EXPECT_EQ(samples[0].Pen.style(), Qt::DotLine);
    EXPECT_EQ(samples[1].Brush.style(), Qt::NoBrush);
    EXPECT_EQ(samples[1].Pen.color(), QColor(Qt::black));
    EXPECT_EQ(samples[1].Pen.style(), Qt::DotLine);
    EXPECT_EQ(samples[2].Brush.style(), Qt::BDiagPattern);
    EXPECT_EQ(samples[2].Brush.color(), QColor(255, 0, 0));
    // Row 1 (below the 5 mm title, the 7 mm header and 1 mm): from 2 mm right of the cell's text to
    // 3 mm left of the column line, from the row's top to 2 mm above its bottom.
    EXPECT_EQ(whites[0].Box.toRect(), QRect(12, 52, 120 - 12 - 12, 28 - 8));
    // The symbols: "г" and "леп", none for the unknown kind.
    const QStringList texts = d.Texts();
    EXPECT_EQ(texts.count(QStringLiteral("г")), 1);
    EXPECT_EQ(texts.count(QStringLiteral("леп")), 1);
    // The broken line beside each symbol: black, solid, across the cell's middle less 1 mm.
    QList<PaintRecord> broken;
    for (const PaintRecord& r : d.Of(PaintRecord::Line))
        if (r.LineAt.y1() == r.LineAt.y2() && r.LineAt.length() < 12)
            broken << r;
    ASSERT_EQ(broken.size(), 4);
    const int cx = (4 + 120) / 2, y = 52 + 14 - 4;
    EXPECT_EQ(broken[0].LineAt.toLine(), QLine(cx - 12, y, cx - 4, y));
    EXPECT_EQ(broken[1].LineAt.toLine(), QLine(cx + 4, y, cx + 12, y));
    EXPECT_EQ(broken[0].Pen.style(), Qt::SolidLine);
    EXPECT_EQ(broken[0].Pen.color(), QColor(Qt::black));
    EXPECT_EQ(broken[2].LineAt.toLine(), QLine(cx - 20, y + 56, cx - 12, y + 56)); // three letters: 5 to 3 mm
    // The texts of every row stay black.
    EXPECT_EQ(TextRecord(d, QStringLiteral("Інше"))->Pen.color(), QColor(Qt::black));
}

TEST_F(TextBlockLayouts, ACoOwnerListDrawsTheRangeOfItsOptionsWithNumberedRows)
{
    const QString item = QStringLiteral("Список совладельцев (для держакта)");
    const QString lines = QStringLiteral("Петренко І.\t1/2\tдог.1\r\rСидоренко О.\t1/4\tдог.2\r"
                                         "Коваль М.\t1/8\tдог.3\rШевчук Т.\t1/8\tдог.4");
    RecordingPaintDevice d(1000, 1000);
    Draw(d, QStringLiteral("[ИНФО ") + item + QStringLiteral("] С=3, ПО=4"), item, lines);
    EXPECT_EQ(d.Texts(),
              (QStringList{QStringLiteral("3."), QStringLiteral("Сидоренко О."), QStringLiteral("1/4"),
                           QStringLiteral("дог.2"), QStringLiteral("4."), QStringLiteral("Коваль М."),
                           QStringLiteral("1/8"), QStringLiteral("дог.3")}));
    // No title or header: 15 mm rows from the top, the grid over the two rows drawn.
    EXPECT_EQ(HorizontalYs(d), (std::set<int>{0, 60, 120}));
    EXPECT_EQ(VerticalXs(d), (std::set<int>{0, 28, 236, 340, 436}));
    // The last column is centred, the others left-aligned.
    const PaintRecord* number = TextRecord(d, QStringLiteral("3."));
    EXPECT_NEAR(number->Box.left(), 4, 1);
    const PaintRecord* last = TextRecord(d, QStringLiteral("дог.2"));
    EXPECT_NEAR((last->Box.left() + last->Box.right()) / 2, (344 + 436) / 2.0, 1.5);

    // The empty second line uses up its number; a low object stops after the first row that leaves
    // no room for the next.
    RecordingPaintDevice low(1000, 1000);
    Draw(low, QStringLiteral("[ИНФО ") + item + QLatin1Char(']'), item, lines, 110, 35);
    EXPECT_EQ(low.Texts().filter(QRegularExpression(QStringLiteral("^\\d\\.$"))),
              (QStringList{QStringLiteral("1."), QStringLiteral("3.")}));
    // Nothing to draw: no grid either.
    RecordingPaintDevice none(1000, 1000);
    Draw(none, QStringLiteral("[ИНФО ") + item + QStringLiteral("] С=9"), item, lines);
    EXPECT_TRUE(none.Records().isEmpty());
}

TEST_F(TextBlockLayouts, TheNewCoOwnerListAndTheRestrictionList)
{
    const QString owners = QStringLiteral("Список совладельцев (для держакта нов)");
    RecordingPaintDevice d(1000, 1000);
    Draw(d, QStringLiteral("[ИНФО ") + owners + QLatin1Char(']'), owners,
         QStringLiteral("Петренко\t1/2\tА\t0.1"), 160);
    EXPECT_EQ(VerticalXs(d), (std::set<int>{0, 48, 256, 388, 544, 652}));
    const PaintRecord* third = TextRecord(d, QStringLiteral("1/2"));
    EXPECT_NEAR((third->Box.left() + third->Box.right()) / 2, (260 + 388) / 2.0, 1.5);

    const QString restrictions = QStringLiteral("Список ограничений (для держакта нов)");
    RecordingPaintDevice r(1000, 1000);
    Draw(r, QStringLiteral("[ИНФО ") + restrictions + QLatin1Char(']'), restrictions,
         QStringLiteral("01.05\tзона\tохоронна зона  \r\r01.08\tсервітут\tпроїзд"), 130);
    EXPECT_EQ(r.Texts().filter(QRegularExpression(QStringLiteral("^\\d\\.$"))),
              (QStringList{QStringLiteral("1."), QStringLiteral("3.")}));
    EXPECT_EQ(VerticalXs(r), (std::set<int>{0, 44, 164, 244, 332, 412, 488}));
    EXPECT_EQ(HorizontalYs(r), (std::set<int>{0, 40, 80}));
    const PaintRecord* left = TextRecord(r, QStringLiteral("охоронна зона"));
    ASSERT_NE(left, nullptr); // the trailing blanks are gone
    EXPECT_NEAR(left->Box.left(), 248, 1);
}

TEST_F(TextBlockLayouts, ABoundaryDescriptionOfSevenLinesInVariant70)
{
    const QString item = QStringLiteral("Опис меж (для держакта)");
    QStringList lines;
    for (int i = 1; i <= 7; ++i)
        lines << QStringLiteral("Власник %1").arg(i);
    RecordingPaintDevice d(2000, 1000);
    Draw(d, QStringLiteral("[ИНФО ") + item + QLatin1Char(']'), item, lines.join(QLatin1Char('\r')), 300);
    const auto texts = d.Of(PaintRecord::Text);
    ASSERT_EQ(texts.size(), 7);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(texts[i].Content, QStringLiteral(" до ") + LetterLabels.at(i + 1) +
                                        QStringLiteral("   Власник %1").arg(i + 1));
        EXPECT_NEAR(texts[i].Box.left(), 40, 1); // the wider indent of the leading lines
        EXPECT_NEAR(texts[i].Box.top(), 24 * i, 1);
        EXPECT_EQ(texts[i].Font.family(), QStringLiteral("Arial"));
        EXPECT_EQ(texts[i].Font.pointSize(), 8);
    }
    EXPECT_EQ(texts[6].Content, QStringLiteral("Ж до А   Власник 7"));
    EXPECT_NEAR(texts[6].Box.top(), 0, 1); // the second column starts at the top
    // It starts at the first column's right edge: 10 mm, its widest text in the object's font, 5 mm.
    QFont objectFont(QStringLiteral("Times New Roman"), FontSize);
    const int widest = QFontMetrics(objectFont, &d).horizontalAdvance(QStringLiteral("А до А    Власник 1"));
    EXPECT_NEAR(texts[6].Box.left(), 40 + widest + 20 + 28, 1);

    // A tab-separated line names its own letters.
    RecordingPaintDevice own(2000, 1000);
    Draw(own, QStringLiteral("[ИНФО ") + item + QLatin1Char(']'), item,
         QStringLiteral("a\rb\rc\rd\re\rf\rКоваль\tX\tY"), 300);
    EXPECT_TRUE(
        own.Texts().join(QString()).endsWith(QStringLiteral("X до Y   Коваль"))); // Latin and Cyrillic runs
    // Variant 71: 4.5 mm steps, ten lines a column, four leading lines.
    const QString item71 = QStringLiteral("Опис меж (для держакта нов)");
    RecordingPaintDevice v71(2000, 1000);
    Draw(v71, QStringLiteral("[ИНФО ") + item71 + QLatin1Char(']'), item71, lines.join(QLatin1Char('\r')),
         300);
    const auto t71 = v71.Of(PaintRecord::Text);
    ASSERT_EQ(t71.size(), 7);
    EXPECT_TRUE(t71[3].Content.startsWith(QStringLiteral(" до ")));
    EXPECT_EQ(t71[4].Content, QStringLiteral("Д до Е   Власник 5"));
    EXPECT_NEAR(t71[4].Box.left(), 28, 1);
    EXPECT_NEAR(t71[6].Box.top(), 6 * 18, 1);
    // None: nothing drawn.
    RecordingPaintDevice none(2000, 1000);
    Draw(none, QStringLiteral("[ИНФО ") + item + QLatin1Char(']'), item, QString(), 300);
    EXPECT_TRUE(none.Records().isEmpty());
}
