// The cosmetic layer's commands in the real main window: saving its objects as a table (read back
// through GDAL, reopened from a working copy, other windows reloading it, a failed save leaving the
// old table as it was), clearing it after the question, and dropping edited labels.
#include "app/LayerToolsTestUtil.h"
#include "core/tables/TableFiles.h"
#include "engine/view/Labels.h"

#include <stdexcept>

using namespace layertools;

namespace {

// The save steps throw at a step for as long as it lives.
struct FailingSaveStep {
    explicit FailingSaveStep(int Step)
    {
        Stop = Step;
        TableSaveStepHook = [](int S) {
            if (S == Stop)
                throw std::runtime_error("сбой записи");
        };
    }
    ~FailingSaveStep() { TableSaveStepHook = nullptr; }
    static inline int Stop = -1;
};

class CosmeticLayer : public LayerTools {
protected:
    // A region and a text on the window's cosmetic layer.
    static void DrawScratch(TFormMainMap& W)
    {
        engine::Layer& cosmetic = W.Map().Layers().Item(CosmeticLayerName);
        cosmetic.AddFeature(Rect(W.Map(), 10, 10, 30, 20));
        cosmetic.AddFeature(
            W.Map().FeatureFactory().CreateText(engine::Point(50, 50), QStringLiteral("Дом")));
    }
    static int CosmeticCount(TFormMainMap& W)
    {
        return W.Map().Layers().Item(CosmeticLayerName).FeatureCount();
    }
    // The first layer below the cosmetic and scratch layers.
    static QString TopDataLayer(TFormMainMap& W)
    {
        for (const auto& layer : W.Map().Layers())
            if (layer->Name() != CosmeticLayerName && !IsObjProcessLayerName(layer->Name()))
                return layer->Name();
        return {};
    }
};

} // namespace

TEST_F(CosmeticLayer, SavingWritesAnIdTableOpensItOnTopAndEmptiesTheLayer)
{
    const QString t = Table(QStringLiteral("t"));
    TFormMain form;
    TFormMainMap* other = Open(form, {t});
    TFormMainMap* w = Open(form, {t});
    ASSERT_NE(other, nullptr);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(other, w);
    DrawScratch(*w);
    ASSERT_EQ(CosmeticCount(*w), 2);

    // The target exists: the main window asks before it is replaced.
    DialogRunnerScope runner(AnswerFileDialog(t));
    Messages.Answer(platform::MessageButton::Yes);
    Trigger(form, "ACT_MAP_COSMETIC_SAVE");

    // One integer field "id" and both objects, read by GDAL; no description line, no marker left.
    const GdalTable written = ReadTable(t);
    ASSERT_TRUE(written.Opened);
    EXPECT_EQ(written.Columns, QStringList{QStringLiteral("id:Integer")});
    EXPECT_EQ(written.Rows.size(), 2);
    const auto objects = drawtest::ReadWithGdal(t);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].Type, wkbPolygon);
    QFile tab(t);
    ASSERT_TRUE(tab.open(QIODevice::ReadOnly));
    EXPECT_FALSE(tab.readAll().contains("Description"));
    EXPECT_FALSE(QFile::exists(WaitFileName(t)));
    EXPECT_EQ(QDir(Shared).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});

    // The window has "t" already: the new layer is "t_2", on top below the service layers, from a
    // working copy; the cosmetic layer is empty.
    TMapXLayer* added = w->FindRecord(QStringLiteral("t_2"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(TopDataLayer(*w), QStringLiteral("t_2"));
    EXPECT_EQ(w->Map().Layers().Item(1).Name(), CosmeticLayerName);
    EXPECT_FALSE(added->WorkFile.isEmpty());
    EXPECT_NE(QFileInfo(added->WorkFile).absolutePath(), QFileInfo(t).absolutePath());
    EXPECT_EQ(added->Layer->FeatureCount(), 2);
    EXPECT_TRUE(added->Layer->Selectable());
    EXPECT_EQ(CosmeticCount(*w), 0);
    EXPECT_TRUE(form.Recent().Items().contains(t));

    // Both windows that showed "t.tab" read the new files.
    EXPECT_EQ(other->FindRecord(QStringLiteral("t"))->Layer->FeatureCount(), 2);
    EXPECT_EQ(w->FindRecord(QStringLiteral("t"))->Layer->FeatureCount(), 2);
}

TEST_F(CosmeticLayer, AFailedSaveAndACancelledQuestionLeaveTheOldTableAsItWas)
{
    const QString t = Table(QStringLiteral("t"));
    TFormMain form;
    TFormMainMap* w = Open(form, {Table(QStringLiteral("base"))});
    ASSERT_NE(w, nullptr);
    DrawScratch(*w);
    const auto before = TableBytes(t);
    ASSERT_GE(before.size(), 4);

    // The new files are made, then the save fails before they replace the old ones.
    {
        FailingSaveStep failing(1);
        Messages.Clear();
        EXPECT_FALSE(w->SaveCosmeticLayer(t));
    }
    ASSERT_EQ(Messages.Shown.size(), 1);
    EXPECT_EQ(Messages.Shown[0].Text, QStringLiteral("Операция: Создание таблицы\rОшибка: сбой записи"));
    EXPECT_EQ(TableBytes(t), before);
    EXPECT_EQ(QDir(Shared).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
    EXPECT_EQ(w->FindRecord(QStringLiteral("t")), nullptr);
    EXPECT_EQ(CosmeticCount(*w), 2);
    EXPECT_FALSE(QFile::exists(WaitFileName(t)));

    // "t.tab" open with unsaved edits in another window: its closing question comes first, and
    // Cancel stops before anything is written.
    TFormMainMap* editing = Open(form, {t});
    ASSERT_NE(editing, nullptr);
    TMapXLayer* rec = editing->FindRecord(QStringLiteral("t"));
    ASSERT_NE(rec, nullptr);
    rec->Layer->AddFeature(Rect(editing->Map(), 500, 500, 10, 10));
    rec->Modified = true;
    Messages.Clear();
    Messages.Answer(platform::MessageButton::Cancel);
    EXPECT_FALSE(w->SaveCosmeticLayer(t));
    ASSERT_EQ(Messages.Shown.size(), 1);
    EXPECT_EQ(Messages.Shown[0].Text, QStringLiteral("Таблица \"t\" была изменена. Сохранить ее?"));
    EXPECT_EQ(TableBytes(t), before);
    EXPECT_NE(editing->FindRecord(QStringLiteral("t")), nullptr);
    EXPECT_EQ(CosmeticCount(*w), 2);

    // "No" drops the edits and closes that layer; then the save goes through.
    Messages.Clear();
    Messages.Answer(platform::MessageButton::No);
    EXPECT_TRUE(w->SaveCosmeticLayer(t));
    EXPECT_EQ(editing->FindRecord(QStringLiteral("t")), nullptr);
    EXPECT_EQ(ReadTable(t).Columns, QStringList{QStringLiteral("id:Integer")});
    EXPECT_EQ(drawtest::ReadWithGdal(t).size(), 2u);
}

TEST_F(CosmeticLayer, ClearingAsksFirstAndCustomLabelsGoFromTableLayersOnly)
{
    TFormMain form;
    TFormMainMap* w = Open(form, {Table(QStringLiteral("t"))});
    ASSERT_NE(w, nullptr);
    DrawScratch(*w);
    engine::Layer& cosmetic = w->Map().Layers().Item(CosmeticLayerName);
    cosmetic.Selection().SelectAll();
    const QString question = QStringLiteral("Удалить объекты с косметического слоя?");

    // The map window's popup item: Cancel keeps the objects.
    QAction* popup = w->Action(QStringLiteral("ACT_COSMETIC_CLEAR"));
    ASSERT_NE(popup, nullptr);
    Messages.Answer(platform::MessageButton::Cancel);
    popup->trigger();
    ASSERT_EQ(Messages.Shown.size(), 1);
    EXPECT_EQ(Messages.Shown[0].Text, question);
    EXPECT_EQ(CosmeticCount(*w), 2);

    // Yes deletes them, selected ones included.
    Messages.Clear();
    Messages.Answer(platform::MessageButton::Yes);
    popup->trigger();
    EXPECT_EQ(CosmeticCount(*w), 0);
    EXPECT_EQ(cosmetic.Selection().Count(), 0);

    // The main window's command on an empty layer: the question, then nothing at all.
    Messages.Clear();
    Messages.Answer(platform::MessageButton::Yes);
    Trigger(form, "ACT_MAP_COSMETIC_CLEAR");
    ASSERT_EQ(Messages.Shown.size(), 1);
    EXPECT_EQ(Messages.Shown[0].Text, question);
    EXPECT_EQ(CosmeticCount(*w), 0);

    // "Убрать произвольные подписи": the table's edited labels go, the cosmetic layer's stay.
    engine::Layer& table = *w->FindRecord(QStringLiteral("t"))->Layer;
    engine::Labels::Of(table).Add(engine::Label());
    engine::Labels::Of(table).Add(engine::Label());
    engine::Labels::Of(cosmetic).Add(engine::Label());
    Messages.Clear();
    Trigger(form, "ACT_MAP_CUSTOMLABELS_CLEAR");
    EXPECT_TRUE(Messages.Shown.isEmpty());
    EXPECT_EQ(engine::Labels::Of(table).Count(), 0);
    EXPECT_EQ(engine::Labels::Of(cosmetic).Count(), 1);
}
