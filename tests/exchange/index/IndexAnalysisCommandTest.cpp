// "Анализировать икк по участкам" from the real main window: the selected plots copied into the
// analysis table, coloured by quarter or by zone (a two-colour palette and a seeded draw), their
// codes in the rows, read back through GDAL; numbers that do not count; the refusals and the
// dialog's checks.
#include "../in4/In4TestSupport.h"

#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/TFormMainMap.h"
#include "common/ValueScope.h"
#include "construction/PaletteColors.h"
#include "core/base/GlobalVar.h"
#include "core/settings/MapGlobal.h"
#include "documents/TableToolCommandsSupport.h"
#include "exchange/ExchangeSettings.h"
#include "exchange/InstallExchange.h"
#include "exchange/index/IndexAnalysisOptions.h"
#include "exchange/index/TFormCadAnalyseIndex.h"

#include <QComboBox>
#include <QRadioButton>
#include <QRandomGenerator>

using namespace in4test;

namespace {

// The fill colour of an OGR style string ("#rrggbb"), empty without a brush.
QString FillColour(const QString& Style)
{
    // The search for the colour starts at the brush, so the colour of another part of the style,
    // such as the pen, is not taken for the fill.
    const qsizetype brush = Style.indexOf(QStringLiteral("BRUSH("));
    if (brush < 0)
        return {};
    const qsizetype c = Style.indexOf(QStringLiteral("fc:#"), brush);
    // The offset 3 skips "fc:" and keeps the "#", and seven characters make the colour:
    // "fc:#FF0000" gives "#ff0000". Lower case lets the tests compare with plain literals.
    return c < 0 ? QString() : Style.mid(c + 3, 7).toLower();
}

// Each test queues its answers to the dialog and to the messages first, then triggers the command,
// then reads the made table from disk. The queue has to be filled before the trigger, because the
// dialog is answered while the command runs.
class IndexAnalysisCommand : public TableToolCommands {
protected:
    void SetUp() override
    {
        TableToolCommands::SetUp();
        InstallExchange();
        ExchangeParams.IndexAnalysisTable = QStringLiteral("kvartals.tab");
        ExchangeParams.IndexAnalysisField = QStringLiteral("cadnum");
        // A copy is widened, so DefaultProjection itself keeps its bounds. The range of ten
        // million each way takes in all coordinates used here.
        mxProjection wide = DefaultProjection;
        wide.CoordSys.Bounds.Defined = true;
        wide.CoordSys.Bounds.XMin = wide.CoordSys.Bounds.YMin = -10000000;
        wide.CoordSys.Bounds.XMax = wide.CoordSys.Bounds.YMax = 10000000;
        ExchangeParams.IndexAnalysisProjection = wide;
        // The file is only written here. A test that needs the two colours calls LoadPalette
        // itself.
        Palette = GlobalVar.Settings.AppDir + QStringLiteral("/palette.dat");
        // The low byte is red: 255 is read back as "#ff0000" and 65280 as "#00ff00".
        testsupport::writeBytes(Palette, "# two colours\r\n1 255\r\n2 65280\r\n");
    }
    void TearDown() override
    {
        // The file goes before the palette is loaded again; the other way round the two colours
        // would stay loaded for the tests that follow.
        QFile::remove(Palette);
        LoadPalette();
        // The dialog's choices outlive the command, as the end of the first test shows, so they
        // are reset between tests.
        ResetIndexAnalysisOptions();
        TableToolCommands::TearDown();
    }
    // A plots table with a field "cadnum" holding Numbers, one square each, all selected.
    std::unique_ptr<TFormMain> OpenPlots(const QStringList& Numbers,
                                         const QString& Name = QStringLiteral("plots.tab"))
    {
        engine::Fields fields;
        fields.AddStringField(QStringLiteral("name"), 20);
        fields.AddStringField(QStringLiteral("cadnum"), 30);
        QList<engine::Feature> squares;
        QList<QList<QVariant>> values;
        for (int i = 0; i < Numbers.size(); ++i) {
            // Squares are 10 wide and start every 20, so they never touch: the third begins at x =
            // 40, which the first test looks for in its third row.
            squares << Rect(20.0 * i, 0, 10, 10);
            values << QList<QVariant>{QStringLiteral("п%1").arg(i + 1), Numbers[i]};
        }
        auto form = Open({Objects(Name, fields, squares, values)});
        // The layer is looked up by the table's base name, "plots" for "plots.tab", and only after
        // Open has put it on the map.
        engine::Layer& layer = LayerOf(QFileInfo(Name).completeBaseName());
        layer.Selection().SelectAll();
        return form;
    }
    // Queues the answer to the next dialog. Edit is copied into the handler because it runs later,
    // inside Trigger; whatever Edit itself captures by reference must still be alive then.
    void AnswerAnalysis(std::function<void(TFormCadAnalyseIndex&)> Edit)
    {
        Dialogs.Then([Edit](QDialog& D) {
            auto* d = dynamic_cast<TFormCadAnalyseIndex*>(&D);
            ASSERT_NE(d, nullptr) << D.objectName().toStdString();
            Edit(*d);
            d->BOk->click();
            // A refused OK leaves the dialog visible. That is recorded as a failure and the dialog
            // is rejected, so the command can return instead of waiting for input.
            if (d->isVisible()) {
                ADD_FAILURE() << "the analysis dialog stayed open";
                d->reject();
            }
        });
    }
    // A seed whose first two palette draws differ.
    static quint32 SeedOfTwoColours()
    {
        // Each seed gets a fresh generator, so the two draws compared are the first two that a
        // command run with this seed would make. The palette must be loaded beforehand.
        for (quint32 seed = 1; seed < 1000; ++seed) {
            QRandomGenerator g(seed);
            // While the scope lives, PickPaletteColor draws from g. It is declared after g and so
            // ends before it.
            const TPaletteRandomScope scope(g);
            if (PickPaletteColor() != PickPaletteColor())
                return seed;
        }
        ADD_FAILURE() << "no seed draws two colours";
        return 1;
    }
    QList<GdalRow> AnalysisRows(const QString& Table)
    {
        // Paths are compared as QFileInfo, so two spellings of one path still match. Null records
        // are skipped. The rows come from the layer's file, not from its memory.
        for (TMapXLayer* r : Map->FLayers)
            if (r && QFileInfo(r->FileName) == QFileInfo(Table))
                return ReadRows(EditedFile(*r));
        ADD_FAILURE() << "the analysis table is not open";
        return {};
    }

    QString Palette;
    // Scratch belongs to the base class, so it is already constructed when this initialiser runs.
    QString Out = Scratch.file(QStringLiteral("kvartals.tab"));
};

// Ten digits of KOATUU, two of zone, three of quarter and four of plot: 3220880000 01 002 0015.
// The second number has colons and must count the same. The first two lie in quarter 002, the
// third in 003, all in zone 01.
const QStringList ThreePlots{"3220880000010020015", "3220880000:01:002:0016", "3220880000010030001"};

} // namespace

TEST_F(IndexAnalysisCommand, QuartersAndZonesGetTheirColours)
{
    LoadPalette();
    // With a seed whose first two draws were equal, two quarters could get one colour and the
    // count of colours would fail by chance.
    const quint32 seed = SeedOfTwoColours();
    auto form = OpenPlots(ThreePlots);
    struct Case {
        bool Zones;
        QString Found;
        QStringList Codes;
        int Colours;
    } cases[] = {
        {false, "Всего найдено: 2", {"3220880000|01|002", "3220880000|01|002", "3220880000|01|003"}, 2},
        {true, "Всего найдено: 1", {"3220880000|01|", "3220880000|01|", "3220880000|01|"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Found.toStdString());
        // The generator starts anew for each case, so the draws of the first case do not shift
        // those of the second.
        QRandomGenerator g(seed);
        const TPaletteRandomScope scope(g);
        Messages.Clear();
        // The second case writes over the table of the first and is asked about it. In the first
        // case nothing is asked, so no answer is queued that could be left over.
        if (QFileInfo::exists(Out))
            Messages.Answer(platform::MessageButton::Ok);
        AnswerAnalysis([&](TFormCadAnalyseIndex& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Анализ участков для икк"));
            EXPECT_EQ(d.ComboBoxField->currentText(), QStringLiteral("cadnum"));
            d.EditFileTAB->setText(Out);
            (c.Zones ? d.CheckBoxZ : d.CheckBoxKv)->setChecked(true);
        });
        Trigger(*form, "ACT_CAD_INDEKSNA_ANALYSE");
        // The checks inside the handler run only if the dialog came up; an empty queue proves that
        // it did.
        EXPECT_EQ(Dialogs.Pending(), 0);
        EXPECT_EQ(Texts(platform::MessageKind::Information), QStringList{c.Found});
        const QList<GdalRow> rows = AnalysisRows(Out);
        QStringList codes;
        // The set folds equal colours together, so its size is the number of colours used: two for
        // the quarters 002 and 003, one for the single zone 01.
        QSet<QString> colours;
        for (const GdalRow& r : rows) {
            codes << r.Values.value("код_коатуу") + "|" + r.Values.value("код_зоны") + "|" +
                         r.Values.value("код_квартала");
            colours.insert(FillColour(r.Style));
            EXPECT_EQ(r.Kind, QStringLiteral("region"));
        }
        EXPECT_EQ(codes, c.Codes);
        EXPECT_EQ(colours.size(), c.Colours);
        // Which of the two colours comes first depends on the seed, so either one is accepted.
        EXPECT_TRUE(colours.contains(QStringLiteral("#ff0000")) ||
                    colours.contains(QStringLiteral("#00ff00")))
            << colours.values().join(",").toStdString();
        // The rows are indexed below, so a wrong count has to stop the test here.
        ASSERT_EQ(rows.size(), 3);
        // The two plots of quarter 002 share their colour.
        EXPECT_EQ(FillColour(rows[0].Style), FillColour(rows[1].Style));
        // The third row still holds the third square, so the copies keep the order of the plots.
        EXPECT_EQ(OpenRing(rows[2].Points).value(0), QPointF(40, 0));
    }
    // The last case chose zones, and the choice is kept after the dialog has closed.
    EXPECT_TRUE(IndexAnalysisOptions().BuildZones);
}

TEST_F(IndexAnalysisCommand, OnlyValidNumbersCountAndAnEmptyTableStaysOpen)
{
    // 18 digits, 20 digits, 19 digits followed by a letter, and an empty value: each misses the 19
    // digits of a number in its own way.
    auto form = OpenPlots({"322088000001002001", "32208800000100200150", "3220880000010000000x", ""});
    AnswerAnalysis([&](TFormCadAnalyseIndex& d) { d.EditFileTAB->setText(Out); });
    Trigger(*form, "ACT_CAD_INDEKSNA_ANALYSE");
    EXPECT_EQ(Texts(platform::MessageKind::Information), QStringList{QStringLiteral("Всего найдено: 0")});
    // AnalysisRows reports a failure when the table is not open, so this line checks both that the
    // layer is there and that it has no rows.
    EXPECT_TRUE(AnalysisRows(Out).isEmpty());
    // The field widths 10, 2 and 3 are the lengths of the three codes.
    EXPECT_EQ(ReadGdal(Out).Fields,
              QStringList({"код_коатуу:String:10", "код_зоны:String:2", "код_квартала:String:3"}));
}

TEST_F(IndexAnalysisCommand, RefusalsComeBeforeAnythingIsMade)
{
    auto form = OpenPlots(ThreePlots);
    const QString own = Scratch.file(QStringLiteral("plots.tab"));
    // The bytes of the plots' data file are kept to show that the refused command has not written
    // into it.
    const QByteArray before = testsupport::readBytes(Scratch.file(QStringLiteral("plots.dat")));
    const qsizetype layers = Map->FLayers.size();
    // The plots' own file, written in other capitals.
    Messages.Answer(platform::MessageButton::Ok);
    AnswerAnalysis(
        [&](TFormCadAnalyseIndex& d) { d.EditFileTAB->setText(Scratch.file(QStringLiteral("PLOTS.TAB"))); });
    Trigger(*form, "ACT_CAD_INDEKSNA_ANALYSE");
    EXPECT_EQ(Texts(platform::MessageKind::Warning),
              QStringList{QStringLiteral("Слой, где выделены участки, и слой икк должны отличаться.")});
    EXPECT_EQ(testsupport::readBytes(Scratch.file(QStringLiteral("plots.dat"))), before);
    EXPECT_EQ(Map->FLayers.size(), layers);

    // The dialog's checks, each a balloon that keeps it open.
    Dialogs.Then([&](QDialog& D) {
        auto* d = dynamic_cast<TFormCadAnalyseIndex*>(&D);
        ASSERT_NE(d, nullptr);
        // Each row breaks one thing: no file name, a name without a folder, a field that the plots
        // table does not have. The last row uses the full path Out, so only the field can be
        // refused.
        struct Refusal {
            QString Table, Field;
            const char* Text;
        } refusals[] = {
            {"", "cadnum", "Файл не указан."},
            {"kvartals.tab", "cadnum", "Путь не указан."},
            {Out, "нема", "Поле не указано."},
        };
        for (const Refusal& r : refusals) {
            // Cleared each round, so the list compared below holds this round's balloon alone.
            Messages.Clear();
            d->EditFileTAB->setText(r.Table);
            d->ComboBoxField->setCurrentText(r.Field);
            d->BOk->click();
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(Texts(platform::MessageKind::Balloon), QStringList{QString::fromUtf8(r.Text)});
        }
        d->BCancel->click();
    });
    Messages.Clear();
    Trigger(*form, "ACT_CAD_INDEKSNA_ANALYSE");
    EXPECT_EQ(Dialogs.Pending(), 0);
    EXPECT_FALSE(QFileInfo::exists(Out));

    // A selection on two layers.
    const QString other = Objects(QStringLiteral("other.tab"),
                                  [] {
                                      engine::Fields f;
                                      f.AddStringField(QStringLiteral("cadnum"), 30);
                                      return f;
                                  }(),
                                  {Rect(100, 100, 10, 10)});
    // The wait lasts until the layer's record can be found; only then can LayerOf and the
    // selection below work on it.
    Map->OpenLayers({other}, false);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Map->FindRecord(QStringLiteral("other")) != nullptr; }));
    // The plots selected by OpenPlots are still selected, so now two layers have a selection.
    LayerOf(QStringLiteral("other")).Selection().SelectAll();
    Messages.Clear();
    // The command is called through its hook here, not through the action.
    MainWindowHooks().AnalyseIndexMapCommand(*form);
    EXPECT_EQ(Texts(platform::MessageKind::Warning),
              QStringList{QStringLiteral("Выделены объекты должны быть только на одном слое.")});
    // The two dialogs are those of the earlier runs. The third run is refused before a dialog
    // appears.
    EXPECT_TRUE(Dialogs.Shown.size() == 2);
}
