// "Создание легенды" from the main window: the source tables and the caption field, the rows of
// distinct styles, the block-size checks, and the legend written into the target table, read back
// through GDAL and measured in millimetres of the display.
#include "FinishingTestSupport.h"

#include "documents/DocumentSettings.h"
#include "documents/TFormLegendCreate.h"
#include "documents/TFormLegendTable.h"
#include "engine/Map.h"

#include <QComboBox>
#include <QListWidget>
#include <QTableWidget>
#include <algorithm>

namespace {

class Legends : public FinishingTest {
protected:
    void SetUp() override
    {
        FinishingTest::SetUp();
        // The legend settings the program starts with.
        DocumentParams.LegendCaption = QStringLiteral("УМОВНІ ПОЗНАЧЕННЯ");
        DocumentParams.LegendBlockWidth = 10;
        DocumentParams.LegendBlockHeight = 5;
        DocumentParams.LegendFont = QFont(QStringLiteral("Times New Roman"), 10);
    }
    engine::Style Fill(qint32 Colour)
    {
        engine::Style s;
        s.SetRegionPattern(2);
        s.SetRegionColor(Colour);
        return s;
    }
    // "грунти_2020": two red squares (Shifr "Ш1", "Ш2"), a blue one ("Ш3") and a green one ("");
    // "ground": one red square (Shifr "другой"); "legend": empty.
    QStringList Tables()
    {
        engine::Fields fields;
        fields.AddStringField(QStringLiteral("Shifr"), 10);
        fields.AddIntegerField(QStringLiteral("n"));
        const auto object = [](double X, const QString& Shifr) {
            return mapcommands::TObject{mapcommands::Square(X, 0, 10), false, QString(), {Shifr, 1}};
        };
        const QString soils = MakeTable(QStringLiteral("грунти_2020"), fields,
                                        {object(0, QStringLiteral("Ш1")), object(20, QStringLiteral("Ш2")),
                                         object(40, QStringLiteral("Ш3")), object(60, QString())});
        const QString ground =
            MakeTable(QStringLiteral("ground"), fields, {object(80, QStringLiteral("другой"))});
        const QString legend = MakeTable(QStringLiteral("legend"), fields, {});
        // The table opened last lies on top: the soils above "ground".
        return {ground, soils, legend};
    }
    void Restyle()
    {
        engine::Layer& soils = Layer(QStringLiteral("грунти_2020"));
        const qint32 colours[] = {0x0000FF, 0x0000FF, 0xFF0000, 0x00FF00};
        for (int key = 1; key <= 4; ++key) {
            engine::Feature f = soils.GetFeatureByID(key);
            f.SetStyle(Fill(colours[key - 1]));
            soils.UpdateFeature(f);
        }
        engine::Feature g = Layer(QStringLiteral("ground")).GetFeatureByID(1);
        g.SetStyle(Fill(0x0000FF));
        Layer(QStringLiteral("ground")).UpdateFeature(g);
    }
    static void Pick(QListWidget* List, const QString& Text)
    {
        const auto found = List->findItems(Text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << Text.toStdString();
        List->setCurrentItem(found.first(), QItemSelectionModel::Select);
    }
    // The first dialog: both data tables picked (the soils' caption field preselected).
    void PickTables(QStringList* Fields = nullptr)
    {
        Dialogs.Then([Fields](QDialog& D) {
            auto& d = dynamic_cast<TFormLegendTable&>(D);
            EXPECT_FALSE(d.BOk->isEnabled());
            Pick(d.ListBoxFiles, QStringLiteral("грунти_2020"));
            EXPECT_TRUE(d.BOk->isEnabled());
            if (Fields)
                for (auto* item : d.ListBoxFields->selectedItems())
                    *Fields << item->text();
            Pick(d.ListBoxFiles, QStringLiteral("ground"));
            d.BOk->click();
        });
    }
    // Objects of the legend table by GDAL: (type, style, top y, bottom y).
    struct Drawn {
        OGRwkbGeometryType Type;
        QString Style;
        double Top, Bottom;
    };
    std::vector<Drawn> Legend()
    {
        std::vector<Drawn> result;
        for (const objecttest::GdalObject& o : Objects(QStringLiteral("legend"))) {
            double top = -1e30, bottom = 1e30;
            for (const auto& ring : o.Rings)
                for (const auto& p : ring) {
                    top = std::max(top, p.second);
                    bottom = std::min(bottom, p.second);
                }
            result.push_back({o.Type, o.Style, top, bottom});
        }
        return result;
    }
    double Millimetre() { return Map().Zoom() / Map().PaperWidth() / 10; }
};

} // namespace

TEST_F(Legends, RowsOfDistinctStylesWithAFrameTwoBlocksDown)
{
    ASSERT_NE(Open(Tables()), nullptr);
    Restyle();
    W->MakeLayerEditable(QStringLiteral("legend"));
    QStringList preselected;
    PickTables(&preselected);
    QStringList rowCaptions;
    Dialogs.Then([&](QDialog& D) {
        auto& d = dynamic_cast<TFormLegendCreate&>(D);
        EXPECT_EQ(d.EditCaption->text(), QStringLiteral("УМОВНІ ПОЗНАЧЕННЯ"));
        EXPECT_EQ(d.EditWidth->text(), QStringLiteral("10"));
        EXPECT_EQ(d.EditHeight->text(), QStringLiteral("5"));
        EXPECT_EQ(d.ComboBoxDstTables->currentText(), QStringLiteral("legend"));
        for (int r = 0; r < d.GridStyles->rowCount(); ++r)
            rowCaptions << d.GridStyles->item(r, 2)->text();
        // Block sizes outside (0, 100] are refused, 100 is taken.
        for (const char* bad : {"0", "100.5", ""}) {
            SCOPED_TRACE(bad);
            d.EditHeight->setText(QString::fromLatin1(bad));
            d.BOk->click();
            EXPECT_TRUE(d.isVisible());
        }
        d.EditHeight->setText(QStringLiteral("100"));
        d.EditWidth->setText(QStringLiteral("0"));
        d.BOk->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(Balloons().size(), 4);
        for (const QString& b : Balloons())
            EXPECT_EQ(b, QStringLiteral("Значение не может быть меньше 0, 0 или больше 100 ."));
        d.EditWidth->setText(QStringLiteral("10"));
        d.EditHeight->setText(QStringLiteral("5"));
        d.EditCaption->setText(QStringLiteral("Грунты"));
        d.BOk->click();
    });
    Trigger("ACT_MAP_LEGEND_CREATE");
    ASSERT_EQ(Dialogs.Pending(), 0);
    EXPECT_EQ(preselected, QStringList{QStringLiteral("Shifr")});
    // Red (first met in the soils and again in "ground"), blue, green with an empty caption.
    EXPECT_EQ(rowCaptions, (QStringList{QStringLiteral("Ш1"), QStringLiteral("Ш3"), QString()}));
    EXPECT_EQ(DocumentParams.LegendCaption, QStringLiteral("Грунты"));
    EXPECT_EQ(DocumentParams.LegendDestTable, QStringLiteral("legend"));

    // Title, three samples with their captions, the frame.
    const std::vector<Drawn> drawn = Legend();
    ASSERT_EQ(drawn.size(), 8u) << Texts(platform::MessageKind::Error).join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(drawn[0].Style.contains(QStringLiteral("Грунты"))) << drawn[0].Style.toStdString();
    EXPECT_TRUE(drawn[2].Style.contains(QStringLiteral("Ш1"))) << drawn[2].Style.toStdString();
    EXPECT_TRUE(drawn[6].Style.contains(QStringLiteral("\"...\""))) << drawn[6].Style.toStdString();
    const double mm = Millimetre();
    const double firstTop = drawn[1].Top;
    EXPECT_NEAR(drawn[1].Top - drawn[1].Bottom, 5 * mm, 1e-3);
    EXPECT_NEAR(drawn[3].Top, firstTop - 7 * mm, 1e-3);
    EXPECT_NEAR(drawn[5].Top, firstTop - 14 * mm, 1e-3);
    const Drawn& frame = drawn[7];
    EXPECT_EQ(frame.Type, wkbLineString);
    EXPECT_NEAR(frame.Bottom, firstTop - 3 * 7 * mm, 1e-3);
    EXPECT_TRUE(Texts(platform::MessageKind::Error).isEmpty());
}

TEST_F(Legends, AnUncheckedRowLeavesNoGap)
{
    ASSERT_NE(Open(Tables()), nullptr);
    Restyle();
    W->MakeLayerEditable(QStringLiteral("legend"));
    PickTables();
    Dialogs.Then([](QDialog& D) {
        auto& d = dynamic_cast<TFormLegendCreate&>(D);
        ASSERT_EQ(d.GridStyles->rowCount(), 3);
        d.GridStyles->item(1, 1)->setCheckState(Qt::Unchecked);
        d.BOk->click();
    });
    Trigger("ACT_MAP_LEGEND_CREATE");
    ASSERT_EQ(Dialogs.Pending(), 0);
    const std::vector<Drawn> drawn = Legend();
    ASSERT_EQ(drawn.size(), 6u);
    const double mm = Millimetre();
    // Red and green, one block apart; the frame's bottom two blocks below the first row's top.
    EXPECT_TRUE(drawn[1].Style.toLower().contains(QStringLiteral("fc:#ff0000")))
        << drawn[1].Style.toStdString();
    EXPECT_TRUE(drawn[3].Style.toLower().contains(QStringLiteral("fc:#00ff00")))
        << drawn[3].Style.toStdString();
    EXPECT_NEAR(drawn[3].Top, drawn[1].Top - 7 * mm, 1e-3);
    EXPECT_NEAR(drawn[5].Bottom, drawn[1].Top - 2 * 7 * mm, 1e-3);
    EXPECT_EQ(DocumentParams.LegendCaptions,
              (QStringList{QStringLiteral("Ш1"), QStringLiteral("\t"), QString()}));
}
