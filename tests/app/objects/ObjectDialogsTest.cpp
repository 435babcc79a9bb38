// The object geometry dialogs as the surveyor opens them: "Геоинформация" (F7) in the real main
// window on a selected object of a MapInfo table, the dialog answered through the engine's dialog
// runner, the table read back through GDAL.
#include "app/ObjectTestUtil.h"
#include "app/objects/TFormMapFeaturePLine.h"
#include "app/objects/TFormMapFeatureRegion.h"
#include "app/objects/TFormMapFeatureText.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>

using namespace objecttest;

namespace {

// Tests write a small table, open it, select an object by its key and send the geometry command
// through OpenDialog, whose callback plays the user while the dialog runs. Widgets are read and
// changed inside that callback, and texts needed later are copied into locals of the test.
// Afterwards the checks look at those copies, the collected messages, the layer and the table as
// GDAL reads it. The layer must be editable before a dialog can save, so the saving tests set that
// first.
class ObjectDialogs : public ObjectCommands {
protected:
    // The labels and the X, Y texts of the grid, row by row.
    static QStringList Labels(const TFormMapFeatureParts& D)
    {
        // Column 0 holds the label, column 1 the X and column 2 the Y. The cell items are used
        // without a null check, so the dialog must have filled column 0 in all its rows.
        QStringList labels;
        for (int row = 0; row < D.ListXY->rowCount(); ++row)
            labels << D.ListXY->item(row, 0)->text();
        return labels;
    }
    static QStringList StatLines(const TFormMapFeatureParts& D)
    {
        // An empty memo gives a list with one empty string, not an empty list.
        return D.MemoStat->toPlainText().split(QLatin1Char('\n'));
    }
    // Runs F7 with the runner answering the geometry dialog through Answer (which returns the
    // dialog's result); other dialogs are handed to Other.
    void OpenDialog(const std::function<int(TFormMapFeature&)>& Answer,
                    const std::function<int(QDialog&)>& Other = nullptr)
    {
        // The runner is installed for this one call and holds references to Answer and Other, so
        // the dialog has to open and close while Trigger runs.
        DialogRunnerScope runner([&](QDialog& D) {
            // A dialog opened from within the geometry dialog, such as the save dialog of the
            // GeoJSON export, reaches this same runner while Answer is still executing. The cast
            // tells the two apart.
            if (auto* feature = dynamic_cast<TFormMapFeature*>(&D))
                return Answer(*feature);
            // Without Other an extra dialog is rejected, as if the user had cancelled it.
            return Other ? Other(D) : int(QDialog::Rejected);
        });
        Trigger("ACT_OBJ_GEO");
    }
};

// The labels as the vertex labels read from GDAL: "part-vertex" for several parts, else "vertex".
QStringList ExpectedLabels(const GdalObject& O)
{
    // Two rings of five stored vertices give "1-1" to "1-5" and then "2-1" to "2-5"; a single ring
    // of five gives "1" to "5".
    QStringList labels;
    for (size_t r = 0; r < O.Rings.size(); ++r)
        for (size_t v = 0; v < O.Rings[r].size(); ++v)
            labels << (O.Rings.size() > 1 ? QStringLiteral("%1-%2").arg(r + 1).arg(v + 1)
                                          : QString::number(v + 1));
    return labels;
}

} // namespace

TEST_F(ObjectDialogs, RegionGridLabelsCopyLayoutsAndGeoJson)
{
    // The rings are given open, with four points, but are stored closed: the first vertex is
    // repeated at the end, so this one has five vertices when read back.
    const QList<engine::Point> outer{{0, 0}, {0, 100}, {100, 100}, {100, 0}};
    const QList<engine::Point> second{{300, 0}, {300, 50}, {350, 50}, {350, 0}};
    // The X and Y values lie far apart and two of them are fractional, so a swapped order or a
    // lost decimal shows in the copied text.
    const QList<engine::Point> triangle{{500.5, 10.25}, {510, 30}, {520, 10}};
    engine::Features objects;
    objects.Add(Region({outer, second}));
    objects.Add(Region({outer}));
    objects.Add(Region({triangle}));
    // The objects get the keys 1, 2 and 3 in the order they were added, so key k is stored[k - 1]
    // below.
    ASSERT_NE(Open({Write(QStringLiteral("plots"), objects)}), nullptr);
    const std::vector<GdalObject> stored = Objects(QStringLiteral("plots"));
    ASSERT_EQ(stored.size(), 3u);
    ASSERT_EQ(stored[0].Rings.size(), 2u);

    struct Case {
        int Key;
        QStringList Labels;
    };
    // Key 1 has two parts and key 2 has one, which covers both forms of label.
    const Case cases[] = {{1, ExpectedLabels(stored[0])}, {2, ExpectedLabels(stored[1])}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Key);
        Select(QStringLiteral("plots"), {c.Key});
        QStringList labels, numbered;
        OpenDialog([&](TFormMapFeature& D) {
            auto& region = dynamic_cast<TFormMapFeatureRegion&>(D);
            EXPECT_EQ(region.windowTitle(), QStringLiteral("Объект - Область"));
            labels = Labels(region);
            region.POPUP_COPY_TO_CLIPBOARD2Click();
            // The size check further down also proves that the copy has no final line break, since
            // that would add an empty last element here.
            numbered = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
            return int(mrCancel);
        });
        EXPECT_EQ(labels, c.Labels);
        // "(№,X,Y)" numbers the rows 1 to the total, whatever the parts.
        ASSERT_EQ(numbered.size(), c.Labels.size());
        // In the two-part region the sixth row is labelled "2-1" in the grid, yet its copied line
        // must begin with "6,".
        for (int i = 0; i < numbered.size(); ++i)
            EXPECT_TRUE(numbered[i].startsWith(QString::number(i + 1) + QLatin1Char(',')))
                << numbered[i].toStdString();
    }
    // The expected labels are themselves computed from the stored rings, so these literals make
    // sure that both forms really occurred.
    EXPECT_EQ(cases[0].Labels.first(), QStringLiteral("1-1"));
    EXPECT_TRUE(cases[0].Labels.contains(QStringLiteral("2-1")));
    EXPECT_EQ(cases[1].Labels.first(), QStringLiteral("1"));

    // The triangle: the (№ Y X Z) layout of its stored vertices.
    Select(QStringLiteral("plots"), {3});
    QString zCopy, xyCopy, yxCopy;
    OpenDialog([&](TFormMapFeature& D) {
        auto& region = dynamic_cast<TFormMapFeatureRegion&>(D);
        // The items overwrite one another's text in the clipboard, so it has to be read straight
        // after each trigger.
        for (QAction* item : region.PopupMenuXY->actions()) {
            item->trigger();
            const QString text = QApplication::clipboard()->text();
            // The names are compared whole: "POPUP_COPY_TO_CLIPBOARD" is also the beginning of the
            // other two, and a prefix test would mix them up.
            if (item->objectName() == QStringLiteral("POPUP_COPY_TO_CLIPBOARD4"))
                zCopy = text;
            else if (item->objectName() == QStringLiteral("POPUP_COPY_TO_CLIPBOARD"))
                xyCopy = text;
            else if (item->objectName() == QStringLiteral("POPUP_COPY_TO_CLIPBOARD3"))
                yxCopy = text;
        }
        return int(mrCancel);
    });
    const auto& ring = stored[2].Rings.at(0);
    ASSERT_GE(ring.size(), 3u);
    EXPECT_FALSE(zCopy.endsWith(QLatin1Char('\n')));
    const QStringList zLines = zCopy.split(QStringLiteral("\r\n"));
    ASSERT_EQ(zLines.size(), int(ring.size()));
    // The stored vertex (500.5, 10.25) comes out as its number after "z", then Y, then X, then a
    // height of 0.
    EXPECT_EQ(zLines[0], QStringLiteral("z1 10.25 500.5 0"));
    EXPECT_EQ(zLines[1], QStringLiteral("z2 30 510 0"));
    EXPECT_EQ(zLines[2], QStringLiteral("z3 10 520 0"));
    EXPECT_TRUE(xyCopy.startsWith(QStringLiteral("500.5; 10.25\r\n510; 30\r\n"))) << xyCopy.toStdString();
    EXPECT_TRUE(yxCopy.startsWith(QStringLiteral("10.25; 500.5\r\n30; 510\r\n"))) << yxCopy.toStdString();

    // GeoJSON of the two-part region, written through the save dialog.
    Select(QStringLiteral("plots"), {1});
    const QString json = Scratch.file(QStringLiteral("out/plot.json"));
    // The folder has to exist before the export, which is given a path inside it.
    QDir().mkpath(QFileInfo(json).path());
    // JSON1Click opens the save dialog from inside the first callback. It is no TFormMapFeature,
    // so the runner passes it to AnswerFileDialog, which supplies the path.
    OpenDialog(
        [&](TFormMapFeature& D) {
            auto& region = dynamic_cast<TFormMapFeatureRegion&>(D);
            EXPECT_EQ(region.SaveDialogFile->windowTitle(), QStringLiteral("Сохранить файл"));
            region.JSON1Click();
            return int(mrCancel);
        },
        AnswerFileDialog(json));
    QFile file(json);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(
        text.startsWith(QStringLiteral("{\"type\":\"MultiPolygon\",\"coordinates\":[[[[0,0],[0,100],")))
        << text.toStdString();
    // The rings are parted once; within a ring the points are separated by ",".
    EXPECT_EQ(text.count(QStringLiteral("]],[[")), 1);
    // The closing vertex [0,0] is written out too, so the first ring ends on the point it began
    // with.
    EXPECT_TRUE(text.contains(QStringLiteral("[100,0],[0,0]],[[300,0],[300,50]"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("]]],\"properties\":{\"coordSys\":\"SC63\"}}")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1Char('\n')));
    EXPECT_TRUE(Messages.Shown.isEmpty());

    // A name that cannot be written (a folder holds it): the message, the folder left alone.
    const QString blocked = Scratch.file(QStringLiteral("out/taken.json"));
    ASSERT_TRUE(QDir().mkpath(blocked));
    OpenDialog(
        [&](TFormMapFeature& D) {
            dynamic_cast<TFormMapFeatureRegion&>(D).JSON1Click();
            return int(mrCancel);
        },
        AnswerFileDialog(blocked));
    // No message had been shown up to the successful export, so this one can only come from the
    // blocked name.
    ASSERT_EQ(Messages.Shown.size(), 1);
    EXPECT_EQ(Messages.Shown[0].Text.toStdString(),
              (QStringLiteral("Ошибка доступа к файлу: \"") + blocked + QLatin1Char('"')).toStdString());
    EXPECT_TRUE(QFileInfo(blocked).isDir());
}

TEST_F(ObjectDialogs, StatisticsOfARegionAndOfAPolyline)
{
    engine::Features objects;
    objects.Add(Region({{{0, 0}, {0, 100}, {100, 100}, {100, 0}}}));
    objects.Add(Line({{0, 0}, {30, 40}}));
    ASSERT_NE(Open({Write(QStringLiteral("plots"), objects)}), nullptr);

    Select(QStringLiteral("plots"), {1});
    QStringList lines;
    OpenDialog([&](TFormMapFeature& D) {
        lines = StatLines(dynamic_cast<TFormMapFeatureParts&>(D));
        // The fixed-width font matters for the layout: the line of the minimum has one more space
        // after its colon, which puts its numbers under those of the maximum.
        EXPECT_EQ(dynamic_cast<TFormMapFeatureParts&>(D).MemoStat->font().family(),
                  QStringLiteral("Courier New"));
        return int(mrCancel);
    });
    const QString unit = QStringLiteral(" (") + W->FCoordUnitText + QLatin1Char(')');
    // The whole list is compared, so a missing, extra or moved line fails. The square of side 100
    // gives area 10000 and perimeter 400; its five nodes include the closing one, and going up,
    // right and down is clockwise. The units come from the main window, not from literals.
    EXPECT_EQ(
        lines,
        (QStringList{QStringLiteral("Границы объекта:"), QStringLiteral("  Минимум:  0, 0") + unit,
                     QStringLiteral("  Максимум: 100, 100") + unit, QStringLiteral("Центр: 50, 50") + unit,
                     QStringLiteral("Площадь: 10000 (") + W->FAreaUnitText + QLatin1Char(')'),
                     QStringLiteral("Периметр: 400 (") + W->FLengthUnitText + QLatin1Char(')'),
                     QStringLiteral("Кол-во узлов: 5"), QStringLiteral("Кол-во полигонов: 1"),
                     QStringLiteral("Направление обхода: По часовой")}));

    Select(QStringLiteral("plots"), {2});
    lines.clear();
    QString title;
    OpenDialog([&](TFormMapFeature& D) {
        title = D.windowTitle();
        // The cast to a reference also checks the class of the dialog: any other type throws
        // std::bad_cast instead of returning null.
        lines = StatLines(dynamic_cast<TFormMapFeaturePLine&>(D));
        return int(mrCancel);
    });
    EXPECT_EQ(title, QStringLiteral("Объект - Полилиния"));
    // The segment from (0, 0) to (30, 40) has length 50, the square root of 900 + 1600.
    EXPECT_TRUE(lines.contains(QStringLiteral("Периметр: 50 (") + W->FLengthUnitText + QLatin1Char(')')))
        << lines.join(QLatin1Char('|')).toStdString();
    for (const QString& line : lines)
        EXPECT_FALSE(line.startsWith(QStringLiteral("Площадь:"))) << line.toStdString();
}

TEST_F(ObjectDialogs, EditModeValidationSavingAndCancel)
{
    // Coordinates finer than the dialogs keep: saving cuts every vertex after its fourth decimal.
    const QList<engine::Point> fine{
        {10.12344999, 20.56786}, {10.12344999, 120.00004}, {110.98765, 120.00004}, {110.98765, 20.56786}};
    engine::Features objects;
    objects.Add(Region({fine}));
    ASSERT_NE(Open({Write(QStringLiteral("plots"), objects)}), nullptr);
    Select(QStringLiteral("plots"), {1});
    const std::vector<GdalObject> before = Objects(QStringLiteral("plots"));
    ASSERT_EQ(before.size(), 1u);
    // The table itself keeps the finer value. It differs from 10.1234 by about 0.00005, so a
    // tolerance of 1e-6 tells an untouched vertex from a saved one.
    EXPECT_NEAR(before[0].Rings[0][0].first, 10.12344999, 1e-6);

    // Not the editable layer: "Закрыть", no "Сохранить"; BSetEdit switches the open dialog.
    W->MakeLayerEditable(QStringLiteral("(нет)"));
    ASSERT_EQ(W->GetEditableLayerName(), QStringLiteral("(нет)"));
    OpenDialog([&](TFormMapFeature& D) {
        EXPECT_TRUE(D.FViewOnly);
        // isHidden reads the button's own state, whereas isVisible would also be false whenever
        // the dialog itself is not on screen.
        EXPECT_TRUE(D.BOk->isHidden());
        EXPECT_EQ(D.BCancel->text(), QStringLiteral("Закрыть"));
        EXPECT_FALSE(D.BSetEdit->isHidden());
        // Ctrl+S of a dialog that only shows does nothing.
        D.BOkClick();
        EXPECT_EQ(D.result(), 0);
        // The button changes the editable layer of the main window, not just the look of the
        // dialog. The second click has to undo both.
        D.BSetEdit->click();
        EXPECT_EQ(W->GetEditableLayerName(), QStringLiteral("plots"));
        EXPECT_FALSE(D.BOk->isHidden());
        EXPECT_EQ(D.BCancel->text(), QStringLiteral("Отменить"));
        D.BSetEdit->click();
        EXPECT_EQ(W->GetEditableLayerName(), QStringLiteral("(нет)"));
        EXPECT_TRUE(D.BOk->isHidden());
        return int(mrCancel);
    });
    EXPECT_EQ(W->GetEditableLayerName(), QStringLiteral("(нет)"));

    // Cancel after an edit: neither the object nor the numeric system change.
    W->MakeLayerEditable(QStringLiteral("plots"));
    // Kept so that the map's numeric system can be compared after the cancelled edit and again
    // after the save.
    const engine::CoordSys numeric = Map().NumericCoordSys();
    OpenDialog([&](TFormMapFeature& D) {
        auto& region = dynamic_cast<TFormMapFeatureRegion&>(D);
        region.ListXY->item(0, 1)->setText(QStringLiteral("500"));
        region.BCancel->click();
        // Returns the result the click itself produced, so the button's own way of closing is what
        // gets tested.
        return region.result();
    });
    EXPECT_EQ(Map().NumericCoordSys(), numeric);
    EXPECT_NEAR(Objects(QStringLiteral("plots"))[0].Rings[0][0].first, 10.12344999, 1e-6);

    // A text that is no number blocks "Сохранить" with the balloon at the grid; the dialog stays open.
    OpenDialog([&](TFormMapFeature& D) {
        auto& region = dynamic_cast<TFormMapFeatureRegion&>(D);
        // Row 1, column 2 is the Y of the second vertex. The rejected cell must become the current
        // one so that the user sees which text to correct.
        region.ListXY->item(1, 2)->setText(QStringLiteral("12 5"));
        region.BOk->click();
        EXPECT_EQ(region.result(), 0);
        EXPECT_EQ(region.ListXY->currentRow(), 1);
        EXPECT_EQ(region.ListXY->currentColumn(), 2);
        // The failed save left the dialog open, so the callback has to end it with a result of its
        // own.
        return int(mrCancel);
    });
    const QList<platform::ShownMessage> balloons = Messages.OfKind(platform::MessageKind::Balloon);
    ASSERT_EQ(balloons.size(), 1);
    EXPECT_EQ(balloons[0].Caption, QStringLiteral("Предупреждение"));
    EXPECT_EQ(balloons[0].Text, QStringLiteral("Значение должно быть вещественным числом."));
    EXPECT_NEAR(Objects(QStringLiteral("plots"))[0].Rings[0][0].first, 10.12344999, 1e-6);

    // Saving unchanged rewrites every vertex cut after its fourth decimal (Ctrl+S's handler).
    OpenDialog([&](TFormMapFeature& D) {
        D.findChild<QAction*>(QStringLiteral("ACT_SAVE"))->trigger();
        return D.result();
    });
    EXPECT_EQ(Map().NumericCoordSys(), numeric);
    const std::vector<GdalObject> after = Objects(QStringLiteral("plots"));
    ASSERT_EQ(after.size(), 1u);
    ASSERT_EQ(after[0].Rings.size(), 1u);
    // The expected values are the nearest with four decimals, not chopped ones: 20.56786 becomes
    // 20.5679 and 120.00004 becomes 120, while the half-way 110.98765 is expected as 110.9876. The
    // fifth vertex closes the ring.
    const std::vector<std::pair<double, double>> cut{
        {10.1234, 20.5679}, {10.1234, 120.0}, {110.9876, 120.0}, {110.9876, 20.5679}, {10.1234, 20.5679}};
    ASSERT_EQ(after[0].Rings[0].size(), cut.size());
    for (size_t i = 0; i < cut.size(); ++i) {
        SCOPED_TRACE(i);
        // The tolerance is far below the 0.0001 step of the saved values, so a neighbouring fourth
        // decimal fails.
        EXPECT_NEAR(after[0].Rings[0][i].first, cut[i].first, 2e-6);
        EXPECT_NEAR(after[0].Rings[0][i].second, cut[i].second, 2e-6);
    }
}

TEST_F(ObjectDialogs, TextDialogSavesTheCaptionAngleAndPoint)
{
    engine::Style style;
    style.SetTextRotation(30);
    engine::Features objects;
    objects.Add(Text({100, 200}, QStringLiteral("Участок"), style));
    ASSERT_NE(Open({Write(QStringLiteral("labels"), objects)}), nullptr);
    W->MakeLayerEditable(QStringLiteral("labels"));
    Select(QStringLiteral("labels"), {1});
    const engine::CoordSys numeric = Map().NumericCoordSys();
    OpenDialog([&](TFormMapFeature& D) {
        auto& text = dynamic_cast<TFormMapFeatureText&>(D);
        EXPECT_EQ(text.windowTitle(), QStringLiteral("Объект- Текст"));
        EXPECT_EQ(text.EditRotation->value(), 30);
        // While the dialog is open the angle is held by EditRotation; FStyle shows 0 although the
        // object was stored with 30.
        EXPECT_EQ(text.FStyle.TextRotation(), 0);
        EXPECT_EQ(text.Memo1->toPlainText(), QStringLiteral("Участок"));
        EXPECT_EQ(text.EditX->text(), QStringLiteral("100"));
        // The mixed line ends and the final break are there on purpose: the stored caption must
        // have a single "\n" between the two lines and nothing after the second.
        text.Memo1->setPlainText(QStringLiteral("Первая\r\nВторая\n"));
        text.EditRotation->setValue(45);
        text.EditY->setText(QStringLiteral("210.5"));
        text.BOk->click();
        return text.result();
    });
    EXPECT_EQ(Map().NumericCoordSys(), numeric);
    // The result is checked twice, in the layer of the open map and then in the table through
    // GDAL, where caption and angle are parts of the style string ("t:" and "a:").
    const engine::Feature stored = Layer(QStringLiteral("labels")).GetFeatureByID(1);
    EXPECT_EQ(stored.Caption(), QStringLiteral("Первая\nВторая"));
    EXPECT_EQ(stored.Style().TextRotation(), 45);
    const std::vector<GdalObject> read = Objects(QStringLiteral("labels"));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_TRUE(read[0].Style.contains(QStringLiteral("t:\"Первая\nВторая\"")))
        << read[0].Style.toStdString();
    EXPECT_FALSE(read[0].Style.contains(QLatin1Char('\r')));
    EXPECT_TRUE(read[0].Style.contains(QStringLiteral("a:45"))) << read[0].Style.toStdString();
    // A point object reads back as one ring holding its single point.
    ASSERT_EQ(read[0].Rings.size(), 1u);
    EXPECT_NEAR(read[0].Rings[0][0].second, 210.5, 1e-6);

    // A Y that is not a number: the error box, the stored text as it was.
    Messages.Shown.clear();
    OpenDialog([&](TFormMapFeature& D) {
        auto& text = dynamic_cast<TFormMapFeatureText&>(D);
        // A valid new caption goes along with the bad Y, so the later check proves that a failed
        // save does not store the caption on its own.
        text.Memo1->setPlainText(QStringLiteral("Другая"));
        // With its signals blocked, EditY takes the bad text without any connected slot reacting
        // to it, so the text is first judged when BOk is clicked.
        text.EditY->blockSignals(true);
        text.EditY->setText(QStringLiteral("12;5"));
        text.EditY->blockSignals(false);
        text.BOk->click();
        return text.result();
    });
    ASSERT_EQ(Messages.Shown.size(), 1);
    EXPECT_EQ(Messages.Shown[0].Caption, QStringLiteral("MapX \"Изменение объекта\""));
    EXPECT_EQ(Layer(QStringLiteral("labels")).GetFeatureByID(1).Caption(), QStringLiteral("Первая\nВторая"));
    EXPECT_EQ(Map().NumericCoordSys(), numeric);
}
