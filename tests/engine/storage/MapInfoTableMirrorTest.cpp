// After a write, the row a MapInfo table keeps in memory is the row a fresh load of its files
// gives: the same object to the last bit, the same style and the same values. Views that wrote a
// table themselves rely on it to skip reading the files again.
#include "MapInfoTestUtil.h"
#include "common/TestSupport.h"
#include "engine/storage/MapInfoTable.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <QDate>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace engine;
using mapinfotest::points;

namespace {

// The text field is short enough for a long name to be cut.
QList<FieldDef> fields()
{
    return mapinfotest::everyFieldType(12);
}

// Bounds whose grid step (about 0.1 mm) leaves the fine fractions below off.
CoordSys plan()
{
    return CoordSys::NonEarth(7, Rectangle(-100000, -100000, 100000, 100000));
}

GeometryData text(double angle, double height, int position, const QString& caption = QStringLiteral("Текст"))
{
    GeometryData g;
    g.Type = FeatureType::Text;
    g.Anchor = Point(12.3456789, -45.6789123);
    g.Caption = caption;
    g.TextAngle = angle;
    g.TextHeight = height;
    g.TextPosition = position;
    return g;
}

GeometryData shape(FeatureType type, QList<PointList> parts)
{
    GeometryData g;
    g.Type = type;
    g.Parts = std::move(parts);
    return g;
}

Style styled(const std::function<void(Style&)>& set)
{
    Style s;
    set(s);
    return s;
}

struct Case {
    const char* Name;
    Record Row;
};

Record row(GeometryData g, Style s = Style(), QList<QVariant> values = {})
{
    Record r;
    r.Geometry = std::move(g);
    r.ObjectStyle = std::move(s);
    r.Values = std::move(values);
    return r;
}

// Objects, styles and values that the files store otherwise than they are handed over.
QList<Case> cases()
{
    QList<Case> out;
    for (const mapinfotest::ObjectKind& kind : mapinfotest::objectKinds())
        out.append({kind.Name, row(kind.Geometry)});
    const GeometryData fine = shape(FeatureType::Region, {points({{10.123456789, 20.987654321},
                                                                  {30.000049999, 20.987654321},
                                                                  {30.000049999, 40.55555555},
                                                                  {10.123456789, 20.987654321}})});
    GeometryData symbol;
    symbol.Type = FeatureType::Symbol;
    symbol.Anchor = Point(-7.77777777, 8.88888888);
    const GeometryData line =
        shape(FeatureType::Polyline, {points({{0.11111111, 0.22222222}, {3.3333333, 4.4444444}})});
    out += QList<Case>{
        {"region, fine coordinates", row(fine)},
        {"symbol, fine coordinates", row(symbol)},
        {"polyline, fine coordinates", row(line)},
        {"text, angle 450", row(text(450, 2.5, 0))},
        {"text, angle -30", row(text(-30, 2.5, 0))},
        {"text, angle 359.99", row(text(359.99, 2.5, 0))},
        {"text, angle 12.3456", row(text(12.3456, 2.5, 0))},
        {"text, fine height", row(text(0, 1.23456789, 0))},
        {"text, no height", row(text(0, 0, 0))},
        {"text, right", row(text(90, 3, 5))},
        {"text, two lines", row(text(0, 2, 0, QStringLiteral("первая\nвторая")))},
        // The files give the caption back without the blanks that end it.
        {"text, blanks at the end", row(text(200, 3.5, 0, QStringLiteral("  край \t ")))},
        // Rows share a style read back by the look of their texts, whatever the caption holds.
        {"text, a colour in the caption",
         row(text(0, 2, 0, QStringLiteral("1,c:#ff0000,f:Courier New")),
             styled([](Style& s) { s.SetTextFontColor(ColorFromRgb(0, 0, 255)); }))},
        {"text, font and colour", row(text(10, 2, 0), styled([](Style& s) {
                                          s.SetTextFontName(QStringLiteral("Times New Roman"));
                                          s.SetTextFontColor(ColorFromRgb(0, 128, 0));
                                          s.SetTextFontBold(true);
                                          s.SetTextFontItalic(true);
                                          s.SetTextFontUnderline(true);
                                      }))},
        {"text, strike-out and shadow", row(text(0, 2, 0), styled([](Style& s) {
                                                s.SetTextFontStrikeOut(true);
                                                s.SetTextFontShadow(true);
                                            }))},
        {"text, halo", row(text(0, 2, 0), styled([](Style& s) {
                               s.SetTextFontHalo(true);
                               s.SetTextFontBackColor(ColorFromRgb(255, 255, 0));
                           }))},
        {"text, box and halo", row(text(0, 2, 0), styled([](Style& s) {
                                       s.SetTextFontOpaque(true);
                                       s.SetTextFontHalo(true);
                                       s.SetTextFontBackColor(ColorFromRgb(0, 255, 255));
                                   }))},
        {"region, own style", row(fine, styled([](Style& s) {
                                      s.SetRegionPattern(2);
                                      s.SetRegionColor(ColorFromRgb(200, 100, 50));
                                      s.SetRegionBackColor(ColorFromRgb(1, 2, 3));
                                      s.SetRegionBorderStyle(5);
                                      s.SetRegionBorderColor(ColorFromRgb(0, 0, 255));
                                      s.SetRegionBorderWidth(3);
                                      // No part of a region's row: the text and the line groups.
                                      s.SetTextFontName(QStringLiteral("Courier New"));
                                      s.SetLineStyle(26);
                                      s.SetLineColor(ColorFromRgb(255, 0, 0));
                                      s.SetLineWidth(2);
                                  }))},
        {"region, transparent", row(fine, styled([](Style& s) {
                                        s.SetRegionPattern(2);
                                        s.SetRegionTransparent(true);
                                    }))},
        {"polyline, own style", row(line, styled([](Style& s) {
                                        s.SetLineStyle(5);
                                        s.SetLineColor(ColorFromRgb(10, 20, 30));
                                        s.SetLineWidth(3);
                                    }))},
        {"symbol, vector", row(symbol, styled([](Style& s) {
                                   s.SetSymbolType(2);
                                   s.SetSymbolCharacter(40);
                                   s.SetSymbolVectorColor(ColorFromRgb(255, 0, 0));
                                   s.SetSymbolVectorSize(18);
                               }))},
        {"symbol, font", row(symbol, styled([](Style& s) {
                                 s.SetSymbolType(0);
                                 s.SetSymbolCharacter(65);
                                 s.SetSymbolFontName(QStringLiteral("Arial"));
                                 s.SetSymbolFontSize(14);
                                 s.SetSymbolFontColor(ColorFromRgb(0, 0, 200));
                                 s.SetSymbolFontRotation(30);
                             }))},
        {"every value set",
         row(fine, Style(), {QStringLiteral("участок"), 1.23456, QDate(2024, 3, 1), 77, 5, 0.1 + 0.2, true})},
        {"blank values",
         row(fine, Style(),
             {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()})},
        {"empty and short rows", row(fine, Style(), {QString()})},
        {"values as texts",
         row(fine, Style(),
             {QStringLiteral("  отступ  "), QStringLiteral("12,5"), QStringLiteral("01.02.2003"),
              QStringLiteral("12"), QStringLiteral("3"), QStringLiteral("2.5"), QStringLiteral("T")})},
        {"too long, too many decimals", row(fine, Style(),
                                            {QStringLiteral("очень длинное имя участка"), 12345678.98765,
                                             QVariant(), -5, -32768, 1e-300, false})},
        // The file keeps a text in its charset: letters the code page lacks are left out.
        {"letters beyond the charset", row(fine, Style(), {QStringLiteral("а中б😀в\u0098г€")})},
        {"decimals on the edge", row(fine, Style(), {QString(), 0.0005, QVariant(), 0, 0, -0.0, false})},
    };
    return out;
}

Record caseRow(const char* name)
{
    for (const Case& c : cases())
        if (qstrcmp(c.Name, name) == 0)
            return c.Row;
    ADD_FAILURE() << "no case " << name;
    return Record();
}

void expectSameRow(const Record& memory, const Record& file)
{
    EXPECT_EQ(memory.Geometry.Type, file.Geometry.Type);
    EXPECT_EQ(memory.Geometry.Parts, file.Geometry.Parts);
    EXPECT_EQ(memory.Geometry.Anchor.X, file.Geometry.Anchor.X);
    EXPECT_EQ(memory.Geometry.Anchor.Y, file.Geometry.Anchor.Y);
    EXPECT_EQ(memory.Geometry.Caption, file.Geometry.Caption);
    EXPECT_EQ(memory.Geometry.TextHeight, file.Geometry.TextHeight);
    EXPECT_EQ(memory.Geometry.TextAngle, file.Geometry.TextAngle);
    EXPECT_EQ(memory.Geometry.TextPosition, file.Geometry.TextPosition);
    EXPECT_EQ(memory.Geometry.Smooth, file.Geometry.Smooth);
    EXPECT_TRUE(memory.Geometry == file.Geometry) << "the object as a whole";
    EXPECT_TRUE(memory.ObjectStyle == file.ObjectStyle)
        << "style in memory " << memory.ObjectStyle.ToOgrStyleString(memory.Geometry).toStdString()
        << ", in the file " << file.ObjectStyle.ToOgrStyleString(file.Geometry).toStdString();
    ASSERT_EQ(memory.Values.size(), file.Values.size());
    for (qsizetype i = 0; i < memory.Values.size(); ++i) {
        EXPECT_EQ(memory.Values[i], file.Values[i])
            << "field " << i << ": in memory " << memory.Values[i].toString().toStdString() << " ("
            << memory.Values[i].typeName() << "), in the file " << file.Values[i].toString().toStdString();
    }
}

void expectMemoryAsFiles(const MapInfoTable& written, const QString& path, const QList<Case>& rows = cases())
{
    auto fresh = MapInfoTable::Open(path, false);
    ASSERT_EQ(written.RowCount(), fresh->RowCount());
    for (int key = 1; key <= written.RowCount(); ++key) {
        Record memory, file;
        const bool live = written.ReadRow(key, memory);
        ASSERT_EQ(live, fresh->ReadRow(key, file)) << "row " << key;
        if (!live)
            continue;
        SCOPED_TRACE(rows.value((key - 1) % rows.size()).Name);
        SCOPED_TRACE(key);
        expectSameRow(memory, file);
    }
}

// How the rows reach the table: added or rewritten, one by one or in a batch, into a table opened
// from its files (holding a row before rows are added in a batch); or in one go, the table written
// whole when the batch ends.
// A large batch into a large table goes on in a copy of the files in memory.
enum class Way {
    Added,
    AddedInABatch,
    Rewritten,
    RewrittenInABatch,
    RewrittenInACopy,
    FilledInOneGo,
    RewrittenWhole
};

const char* nameOf(Way way)
{
    switch (way) {
    case Way::Added:
        return "added";
    case Way::AddedInABatch:
        return "added in a batch";
    case Way::Rewritten:
        return "rewritten";
    case Way::RewrittenInABatch:
        return "rewritten in a batch";
    case Way::RewrittenInACopy:
        return "rewritten in a batch, in a copy in memory";
    case Way::FilledInOneGo:
        return "a new table filled in one go";
    case Way::RewrittenWhole:
        return "rewritten whole";
    }
    return "";
}

// A table of the rows of every case (Copies times over), each moved and with other values, read
// from its files.
std::unique_ptr<MapInfoTable> tableOfOtherRows(const QString& path, const QList<Case>& all, int copies)
{
    auto t = MapInfoTable::Create(path, fields(), plan());
    t->BeginBatch();
    for (qsizetype i = 0; i < all.size() * copies; ++i) {
        Record first = all[i % all.size()].Row;
        for (PointList& part : first.Geometry.Parts)
            for (Point& p : part)
                p = Point(p.X + 1, p.Y + 2);
        first.Geometry.Anchor = Point(first.Geometry.Anchor.X - 3, first.Geometry.Anchor.Y);
        first.Values = {QStringLiteral("было"), 1.0, QDate(2000, 1, 1), 1, 1, 1.0, false};
        t->AddRow(first);
    }
    t->EndBatch();
    t.reset();
    return MapInfoTable::Open(path, true);
}

} // namespace

// A table that says its rows match its files holds, after every kind of write, exactly the rows
// a fresh load gives; it says so after every write, made row by row, in a batch, or by a batch that
// writes the table whole (a view that wrote the table need not read it again), texts included when
// the batch gave them all; a table written whole that holds texts written before the batch (here
// the rows rewritten through GDAL before the batch turned to writing the table whole) is read again.
TEST(MapInfoTableMirror, AWrittenRowInMemoryIsTheRowTheFilesGive)
{
    QList<Case> withoutTexts;
    for (const Case& c : cases())
        if (c.Row.Geometry.Type != FeatureType::Text)
            withoutTexts.append(c);
    ASSERT_LT(withoutTexts.size(), cases().size());
    for (const Way way : {Way::Added, Way::AddedInABatch, Way::Rewritten, Way::RewrittenInABatch,
                          Way::RewrittenInACopy, Way::FilledInOneGo, Way::RewrittenWhole}) {
        for (const bool texts : {true, false}) {
            SCOPED_TRACE(nameOf(way));
            SCOPED_TRACE(texts ? "every case" : "no texts");
            const QList<Case> all = texts ? cases() : withoutTexts;
            testsupport::ScratchDir dir;
            const QString path = dir.file(QStringLiteral("зеркало.tab"));
            const bool rewrite = way == Way::Rewritten || way == Way::RewrittenInABatch ||
                                 way == Way::RewrittenInACopy || way == Way::RewrittenWhole;
            // A batch rewrites the table whole from 256 writes on, unless they are fewer than an
            // eighth of its rows: then it goes on in a copy in memory.
            const int copies =
                way == Way::RewrittenWhole || way == Way::RewrittenInACopy ? 256 / int(all.size()) + 1 : 1;
            const int tableCopies = way == Way::RewrittenInACopy ? 8 * copies + 8 : copies;
            std::unique_ptr<MapInfoTable> t;
            if (rewrite) {
                t = tableOfOtherRows(path, all, tableCopies);
            } else {
                t = MapInfoTable::Create(path, fields(), plan());
                if (way == Way::AddedInABatch) {
                    // A row before the batch: a batch into a table without rows fills it in one go.
                    t->AddRow(all[0].Row);
                    t.reset();
                    t = MapInfoTable::Open(path, true);
                }
            }
            const qsizetype firstAdded = way == Way::AddedInABatch ? 1 : 0;
            EXPECT_TRUE(t->MatchesFiles()) << "just read";
            const bool batch = way != Way::Added && way != Way::Rewritten;
            if (batch)
                t->BeginBatch();
            for (qsizetype i = rewrite ? 0 : firstAdded; i < all.size() * copies; ++i) {
                if (rewrite)
                    t->UpdateRow(int(i + 1), all[i % all.size()].Row);
                else
                    t->AddRow(all[i].Row);
            }
            // The copy in memory takes the place of the files only when the batch ends.
            const auto mapInode = [&] {
                struct stat st {};
                return ::stat(QFile::encodeName(dir.file(QStringLiteral("зеркало.map"))).constData(), &st) ==
                               0
                           ? st.st_ino
                           : ino_t(0);
            };
            const ino_t inodeInBatch = mapInode();
            if (batch)
                t->EndBatch();
            const bool whole = way == Way::FilledInOneGo || way == Way::RewrittenWhole;
            EXPECT_EQ(mapInode() != inodeInBatch, whole || way == Way::RewrittenInACopy);
            EXPECT_EQ(t->MatchesFiles(), !(way == Way::RewrittenWhole && texts));
            if (t->MatchesFiles())
                expectMemoryAsFiles(*t, path, all);
            t->Reload();
            EXPECT_TRUE(t->MatchesFiles()) << "read again";
        }
    }
}

// Another writer of the files (another program, or GDAL directly) ends the agreement, however
// the table writes afterwards; reading the files again restores it.
TEST(MapInfoTableMirror, OnlyTheTablesOwnWritesKeepItsRowsMatchingTheFiles)
{
    testsupport::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("чужой.tab"));
    {
        auto t = MapInfoTable::Create(path, fields(), plan());
        t->AddRow(cases().first().Row);
        t->AddRow(cases().first().Row);
    }
    auto t = MapInfoTable::Open(path, true);
    ASSERT_TRUE(t->MatchesFiles());
    // Rows of the kind they replace: another kind makes the table be written whole.
    t->UpdateRow(1, caseRow("region, fine coordinates"));
    EXPECT_TRUE(t->MatchesFiles()) << "its own write";

    // Row 2 rewritten by another handle: its number field differs.
    const auto writeElsewhere = [&](int number) {
        GDALDataset* ds = static_cast<GDALDataset*>(GDALOpenEx(
            path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, nullptr, nullptr, nullptr));
        ASSERT_NE(ds, nullptr);
        OGRLayer* layer = ds->GetLayer(0);
        OGRFeature* f = layer->GetFeature(2);
        ASSERT_NE(f, nullptr);
        f->SetField(3, number);
        EXPECT_EQ(layer->SetFeature(f), OGRERR_NONE);
        OGRFeature::DestroyFeature(f);
        GDALClose(ds);
    };
    writeElsewhere(99);
    EXPECT_FALSE(t->MatchesFiles()) << "written by another";
    t->Reload();
    EXPECT_TRUE(t->MatchesFiles());
    Record r;
    ASSERT_TRUE(t->ReadRow(2, r));
    EXPECT_EQ(r.Values.value(3).toInt(), 99);

    writeElsewhere(98);
    t->UpdateRow(1, caseRow("region, own style"));
    EXPECT_FALSE(t->MatchesFiles()) << "its own write after another's";
    t->Reload();
    EXPECT_TRUE(t->MatchesFiles());
    expectMemoryAsFiles(*t, path);
}
