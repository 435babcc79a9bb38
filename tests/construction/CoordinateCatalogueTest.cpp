// The coordinate catalogue: its text for small plots worked out by hand (angles, sides, the three
// variants, wide coordinates), and the command "Экспорт координат" of the main window on a real
// MapInfo table, with the text window's lines and the file it saves.
#include "construction/CoordinateCatalogue.h"

#include "MouseConstructionWindow.h"
#include "app/mainwindow/TFormMain.h"
#include "construction/ConstructionSettings.h"
#include "core/gui/TFormDlgEditFile.h"
#include "engine/support/Cp1251.h"

#include <QFileDialog>

using namespace mousetest;

namespace {

const QStringList FullHeader = {
    QStringLiteral("                                                                            "),
    QStringLiteral("                                   КАТАЛОГ                                  "),
    QStringLiteral("                     КООРДИНАТ КУТIВ ЗОВНIШНIХ МЕЖ ДIЛЯНКИ                  "),
    QStringLiteral("                                                                            "),
    QStringLiteral("----------------------------------------------------------------------------"),
    QStringLiteral("¦  Номер  ¦ Внутрiшнi  ¦ Дирекцiйнi ¦ Вiдстань ¦         координати        ¦"),
    QStringLiteral("¦  точки  ¦    кути    ¦    кути    ¦    (м)   ¦---------------------------¦"),
    QStringLiteral("¦         ¦            ¦            ¦          ¦      x      ¦      y      ¦"),
    QStringLiteral("¦---------+------------+------------+----------+-------------+-------------¦"),
};
const QString FullRule = QString(76, QLatin1Char('-'));

const QStringList CoordinatesHeader = {
    QStringLiteral("                                       "),
    QStringLiteral("               КАТАЛОГ                 "),
    QStringLiteral("              КООРДИНАТ                "),
    QStringLiteral("                                       "),
    QStringLiteral("---------------------------------------"),
    QStringLiteral("¦  Номер  ¦         координати        ¦"),
    QStringLiteral("¦  точки  ¦---------------------------¦"),
    QStringLiteral("¦         ¦      x      ¦      y      ¦"),
    QStringLiteral("¦---------+-------------+-------------¦"),
};
const QString CoordinatesRule = QStringLiteral("¦-------------------------------------¦");

const QStringList SidesHeader = {
    QStringLiteral("                                                "),
    QStringLiteral("                  КАТАЛОГ                       "),
    QStringLiteral("       ДОВЖИН ЛІНІЙ ТА ДИРЕКЦІЙНИХ КУТІВ        "),
    QStringLiteral("                                                "),
    QStringLiteral("------------------------------------------------"),
    QStringLiteral("¦  Номер  ¦ Внутрiшнi  ¦ Дирекцiйнi ¦ Вiдстань ¦"),
    QStringLiteral("¦  точки  ¦    кути    ¦    кути    ¦    (м)   ¦"),
    QStringLiteral("¦         ¦            ¦            ¦          ¦"),
    QStringLiteral("¦---------+------------+------------+----------¦"),
};
const QString SidesRule = QString(48, QLatin1Char('-'));

// The clockwise plot of the fixture, stored closed.
const Ring Clockwise = {{10, 10}, {10, 30}, {40, 30}, {40, 10}, {10, 10}};
// Its lines in variant 0, mode 1, angle side "Правый", directional angle "Левый", 2 decimals.
const QStringList ClockwiseLines = {
    QStringLiteral("¦       1 ¦   90°0’00” ¦            ¦          ¦       10.00 ¦       10.00 ¦"),
    QStringLiteral("¦         ¦            ¦    0°0’00” ¦    20.00 ¦             ¦             ¦"),
    QStringLiteral("¦       2 ¦   90°0’00” ¦            ¦          ¦       30.00 ¦       10.00 ¦"),
    QStringLiteral("¦         ¦            ¦   90°0’00” ¦    30.00 ¦             ¦             ¦"),
    QStringLiteral("¦       3 ¦   90°0’00” ¦            ¦          ¦       30.00 ¦       40.00 ¦"),
    QStringLiteral("¦         ¦            ¦  180°0’00” ¦    20.00 ¦             ¦             ¦"),
    QStringLiteral("¦       4 ¦   90°0’00” ¦            ¦          ¦       10.00 ¦       40.00 ¦"),
    QStringLiteral("¦         ¦            ¦  270°0’00” ¦    30.00 ¦             ¦             ¦"),
};

TDinArrayOfPoints Array(const Ring& R)
{
    TDinArrayOfPoints a;
    for (const auto& [x, y] : R) {
        TMapPoint p;
        p.X = x;
        p.Y = y;
        a << p;
    }
    return a;
}

QStringList Lines(const QString& Text)
{
    return Text.split(QLatin1Char('\r'));
}

// Every angle cell of the point lines of a variant-0 or variant-2 text.
QStringList Angles(const QString& Text)
{
    QStringList angles;
    const QStringList lines = Lines(Text);
    for (const QString& line : lines.mid(9, lines.size() - 10))
        if (line.at(8) != QLatin1Char(' '))
            angles << line.mid(11, 12).trimmed();
    return angles;
}

} // namespace

TEST(CoordinateCatalogue, AnglesSidesAndWidthsAsWorkedOutByHand)
{
    TCatalogueOptions options;
    options.AngleSide = 1;
    {
        TCoordinateCatalogue c(options);
        c.AddRing(Array({{10, 10}, {10, 30}, {40, 30}, {40, 10}}));
        EXPECT_EQ(c.Text(), (FullHeader + ClockwiseLines + QStringList{FullRule}).join(QLatin1Char('\r')));
    }
    const Ring counterClockwise = {{10, 10}, {40, 10}, {40, 30}, {10, 30}};
    const QString a90 = QStringLiteral("90°0’00”"), a270 = QStringLiteral("270°0’00”");
    const struct {
        const char* Name;
        Ring Plot;
        int Mode, AngleSide;
        QString Angle;
    } cases[] = {
        {"clockwise, left", Clockwise, 0, 0, a270},
        {"clockwise, right", Clockwise, 0, 1, a90},
        {"counter-clockwise, left", counterClockwise, 0, 0, a90},
        {"counter-clockwise, right", counterClockwise, 0, 1, a270},
        {"clockwise, mode 2 ignores the side", Clockwise, 1, 0, a270},
        {"clockwise, mode 2, right", Clockwise, 1, 1, a270},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TCatalogueOptions o;
        o.AngleMode = c.Mode;
        o.AngleSide = c.AngleSide;
        TCoordinateCatalogue catalogue(o);
        Ring ring = c.Plot;
        if (ring.front() == ring.back())
            ring.pop_back();
        catalogue.AddRing(Array(ring));
        EXPECT_EQ(Angles(catalogue.Text()), QStringList(4, c.Angle));
    }

    // Mode 2: point 1 carries the angle at point 4 and the side 4 -> 1; the direction stays 1 -> 2.
    {
        TCatalogueOptions o;
        o.AngleMode = 1;
        TCoordinateCatalogue c(o);
        c.AddRing(Array({{10, 10}, {10, 30}, {40, 30}, {40, 10}}));
        const QStringList lines = Lines(c.Text());
        EXPECT_EQ(
            lines.at(9),
            QStringLiteral("¦       1 ¦  270°0’00” ¦            ¦          ¦       10.00 ¦       10.00 ¦"));
        EXPECT_EQ(
            lines.at(10),
            QStringLiteral("¦         ¦            ¦    0°0’00” ¦    30.00 ¦             ¦             ¦"));
    }
    // Directional angle "Правый": the reverse direction; a triangle gives angles that are not square.
    {
        TCatalogueOptions o;
        o.DirSide = 1;
        o.Variant = TCatalogueVariant::Sides;
        TCoordinateCatalogue c(o);
        // (0,0) -> (0,10) -> (10,10): at (0,0) the clockwise turn from the direction to (10,10) (45°)
        // to the direction to (0,10) (0°) is 315°.
        c.AddRing(Array({{0, 0}, {0, 10}, {10, 10}}));
        EXPECT_EQ(Lines(c.Text()),
                  (SidesHeader + QStringList{
                                     QStringLiteral("¦       1 ¦  315°0’00” ¦            ¦          ¦"),
                                     QStringLiteral("¦         ¦            ¦  180°0’00” ¦    10.00 ¦"),
                                     QStringLiteral("¦       2 ¦  270°0’00” ¦            ¦          ¦"),
                                     QStringLiteral("¦         ¦            ¦  270°0’00” ¦    10.00 ¦"),
                                     QStringLiteral("¦       3 ¦  315°0’00” ¦            ¦          ¦"),
                                     QStringLiteral("¦         ¦            ¦   45°0’00” ¦    14.14 ¦"),
                                     SidesRule,
                                 }));
    }
    // Four decimals of a seven-digit coordinate: a 12-character cell widens the line by one.
    {
        TCatalogueOptions o;
        o.Variant = TCatalogueVariant::Coordinates;
        o.CoordDigits = 4;
        TCoordinateCatalogue c(o);
        c.AddPoint(1, 2345678.9123, 5412345.6789);
        EXPECT_EQ(Lines(c.Text()),
                  (CoordinatesHeader + QStringList{
                                           QStringLiteral("¦       1 ¦ 5412345.6789 ¦ 2345678.9123 ¦"),
                                           CoordinatesRule,
                                       }));
    }
    // Cut to four decimals first, then rounded: 10.0049999 becomes 10.0050, which reads 10.01, and
    // 20.0044999 becomes 20.0044, which reads 20.00.
    {
        TCatalogueOptions o;
        o.Variant = TCatalogueVariant::Coordinates;
        TCoordinateCatalogue c(o);
        c.AddPoint(7, 10.0049999, 20.0044999);
        EXPECT_EQ(Lines(c.Text()).at(9), QStringLiteral("¦       7 ¦       20.00 ¦       10.01 ¦"));
    }
    // No ring: the head and the closing rule.
    EXPECT_EQ(TCoordinateCatalogue(TCatalogueOptions()).Text(),
              (FullHeader + QStringList{FullRule}).join(QLatin1Char('\r')));
}

namespace {

// What the text window was given.
struct Shown {
    QString Title;
    QStringList Lines;
    QString FileName;
};

// CoordPrecision as a test found it.
struct PrecisionScope {
    int Saved = CoordPrecision;
    ~PrecisionScope() { CoordPrecision = Saved; }
};

class CatalogueWindow : public MouseWindow {
public:
    using MouseWindow::MouseWindow;

    // Selects the rows and gives the command with the options chosen in its dialog (the indices of B0, B4,
    // B7, B11); the choices the dialog offered go to Offered. The text window, when it comes, is closed after
    // saving under SaveAs when that is given.
    std::optional<Shown> Export(std::initializer_list<int> Rows, std::array<int, 4> Choice,
                                std::array<int, 4>* Offered = nullptr, const QString& SaveAs = QString(),
                                bool ByCommand = true)
    {
        Select(Rows);
        testsupport::DialogScripts dialogs;
        TFormDialog& form = Dialog;
        dialogs.Then([&form, Choice, Offered](QDialog& D) {
            EXPECT_EQ(D.windowTitle(), QStringLiteral("Экспорт координат"));
            const char* names[] = {"B0", "B4", "B7", "B11"};
            for (int k = 0; k < 4; ++k) {
                auto* combo = qobject_cast<QComboBox*>(form.FieldControl(QString::fromLatin1(names[k])));
                ASSERT_NE(combo, nullptr) << names[k];
                if (Offered)
                    (*Offered)[size_t(k)] = combo->currentIndex();
                combo->setCurrentIndex(Choice[size_t(k)]);
            }
            form.BSave->click();
            if (D.isVisible()) {
                ADD_FAILURE() << "the options were refused";
                D.reject();
            }
        });
        std::optional<Shown> shown;
        dialogs.Then([&shown, &dialogs, SaveAs](QDialog& D) {
            auto* editor = dynamic_cast<TFormDlgEditFile*>(&D);
            ASSERT_NE(editor, nullptr);
            shown = Shown{editor->windowTitle(), editor->Lines(), editor->FileName};
            if (!SaveAs.isEmpty()) {
                dialogs.Then([SaveAs](QDialog& F) {
                    auto& files = dynamic_cast<QFileDialog&>(F);
                    files.setOption(QFileDialog::DontConfirmOverwrite);
                    files.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(SaveAs);
                    static_cast<QDialog&>(files).accept();
                });
                editor->BSave->click();
            }
            editor->BCancel->click();
        });
        if (ByCommand)
            Trigger("ACT_OBJBUILD_EXPORTCOORDS");
        else
            W->RunGisOperation(moExportCoordinates);
        EXPECT_TRUE(drawtest::WaitUntil([&] { return dialogs.Pending() <= 1; }));
        // A run without a report leaves the text window's script unused.
        if (dialogs.Pending() == 1)
            engine::SetDialogRunner({});
        return shown;
    }
};

const Ring Outer = {{100, 0}, {100, 100}, {200, 100}, {200, 0}, {100, 0}};
const Ring Hole1 = {{110, 10}, {110, 20}, {120, 20}, {120, 10}, {110, 10}};
const Ring Hole2 = {{150, 50}, {150, 70}, {170, 70}, {170, 50}, {150, 50}};
const Ring Doubled = {{300, 0}, {300, 10}, {300, 10}, {310, 10}, {310, 0}, {300, 0}};

} // namespace

TEST_F(RealMapWindows, ExportCoordinatesShowsTheCatalogueOfTheSelectionAndSavesItAsWindowsText)
{
    const QString path = Scratch.file(QStringLiteral("shared/plots.tab"));
    CatalogueWindow m(Messages, path, [](engine::Map& Map) {
        engine::Features f;
        f.Add(Region(Map, {Clockwise}));                                                      // 1
        f.Add(Region(Map, {Outer, Hole1, Hole2}));                                            // 2
        f.Add(Region(Map, {Doubled}));                                                        // 3
        f.Add(Line(Map, {{400, 0}, {410, 0}}));                                               // 4
        f.Add(Map.FeatureFactory().CreateSymbol(engine::Point(500.004, 1)));                  // 5
        f.Add(Map.FeatureFactory().CreateSymbol(engine::Point(501, 2)));                      // 6
        f.Add(Map.FeatureFactory().CreateSymbol(engine::Point(502, 3)));                      // 7
        f.Add(Map.FeatureFactory().CreateText(engine::Point(600, 0), QStringLiteral("Дом"))); // 8
        return f;
    });
    ASSERT_NE(m.W, nullptr);
    PrecisionScope precision;
    CoordPrecision = 2;
    // As a run starts.
    ConstructionParams.ReportFileName = QStringLiteral("Untitled.txt");
    ConstructionParams.CoordReportVariant = 0;
    ConstructionParams.CoordReportAngleMode = 0;
    ConstructionParams.CoordReportAngleSide = 0;
    ConstructionParams.CoordReportDirSide = 0;

    // The fixture's plot, variant 0, mode 1, angle side "Правый", directional angle "Левый"; saved.
    const QString saved = Scratch.file(QStringLiteral("каталог.txt"));
    std::array<int, 4> offered{};
    std::optional<Shown> shown = m.Export({1}, {0, 0, 1, 0}, &offered, saved);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(offered, (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(shown->Title, QStringLiteral("Экспорт координат"));
    EXPECT_EQ(shown->FileName, QStringLiteral("Untitled.txt"));
    const QStringList expected = FullHeader + ClockwiseLines + QStringList{FullRule};
    EXPECT_EQ(shown->Lines, expected);
    EXPECT_EQ(testsupport::readBytes(saved),
              engine::Cp1251Encode(expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    // The bar and the angle signs are the single bytes of the Cyrillic code page.
    const QByteArray bytes = testsupport::readBytes(saved);
    EXPECT_TRUE(bytes.contains("\xA6       1 \xA6   90\xB0"
                               "0\x92"
                               "00\x94 \xA6"));
    EXPECT_EQ(ConstructionParams.ReportFileName, saved);

    // Again: the previous choices are offered, and the saved name; mode 2 in variant 2.
    shown = m.Export({1}, {2, 1, 1, 0}, &offered);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(offered, (std::array<int, 4>{0, 0, 1, 0}));
    EXPECT_EQ(shown->FileName, saved);
    EXPECT_EQ(shown->Lines.mid(0, 9), SidesHeader);
    EXPECT_EQ(shown->Lines.value(9), QStringLiteral("¦       1 ¦  270°0’00” ¦            ¦          ¦"));
    EXPECT_EQ(shown->Lines.value(10), QStringLiteral("¦         ¦            ¦    0°0’00” ¦    30.00 ¦"));
    EXPECT_EQ(shown->Lines.size(), 9 + 8 + 1);
    EXPECT_EQ(shown->Lines.last(), SidesRule);

    // Variant 1 lists the five stored points, the closing one again.
    shown = m.Export({1}, {1, 0, 1, 0});
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->Lines,
              (CoordinatesHeader + QStringList{
                                       QStringLiteral("¦       1 ¦       10.00 ¦       10.00 ¦"),
                                       QStringLiteral("¦       2 ¦       30.00 ¦       10.00 ¦"),
                                       QStringLiteral("¦       3 ¦       30.00 ¦       40.00 ¦"),
                                       QStringLiteral("¦       4 ¦       10.00 ¦       40.00 ¦"),
                                       QStringLiteral("¦       5 ¦       10.00 ¦       10.00 ¦"),
                                       CoordinatesRule,
                                   }));

    // Two holes: one numbering over the three rings, each ring's last point paired with its first.
    shown = m.Export({2}, {0, 0, 1, 0});
    ASSERT_TRUE(shown.has_value());
    ASSERT_EQ(shown->Lines.size(), 9 + 2 * 12 + 1);
    EXPECT_EQ(shown->Lines.at(9 + 2 * 4),
              QStringLiteral("¦       5 ¦   90°0’00” ¦            ¦          ¦       10.00 ¦      110.00 ¦"));
    EXPECT_EQ(shown->Lines.at(9 + 2 * 7 + 1),
              QStringLiteral("¦         ¦            ¦  270°0’00” ¦    10.00 ¦             ¦             ¦"));
    EXPECT_EQ(shown->Lines.at(9 + 2 * 11),
              QStringLiteral("¦      12 ¦   90°0’00” ¦            ¦          ¦       50.00 ¦      170.00 ¦"));
    EXPECT_EQ(shown->Lines.at(9 + 2 * 11 + 1),
              QStringLiteral("¦         ¦            ¦  270°0’00” ¦    20.00 ¦             ¦             ¦"));

    // Two equal vertices in a row: one point in variant 0, both in variant 1.
    shown = m.Export({3}, {0, 0, 1, 0});
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->Lines.size(), 9 + 2 * 4 + 1);
    shown = m.Export({3}, {1, 0, 1, 0});
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->Lines.size(), 9 + 6 + 1);

    // A polyline in variant 0: the error, no report.
    EXPECT_FALSE(m.Export({4}, {0, 0, 1, 0}).has_value());
    EXPECT_EQ(m.Errors().value(0),
              QStringLiteral("Операция: Экспорт координат\rОшибка: Необходимо выделить один многоугольник."));

    // Three points in variant 1: three lines numbered 1, cut then rounded.
    shown = m.Export({5, 6, 7}, {1, 0, 1, 0});
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->Lines.mid(9), (QStringList{
                                       QStringLiteral("¦       1 ¦        1.00 ¦      500.00 ¦"),
                                       QStringLiteral("¦       1 ¦        2.00 ¦      501.00 ¦"),
                                       QStringLiteral("¦       1 ¦        3.00 ¦      502.00 ¦"),
                                       CoordinatesRule,
                                   }));

    // A text alone: nothing to list, no report (the command is off then; the operation itself).
    EXPECT_FALSE(m.Export({8}, {1, 0, 1, 0}, nullptr, QString(), false).has_value());
    EXPECT_EQ(m.Errors().size(), 1);
}
