// The quarter, plot and conditional-plot editors on a real catalogue: new objects numbered and
// measured from their geometry, existing ones written as the boxes stand, blanks for empty boxes,
// the view-only look, remembered values, refused values that change nothing, parent information
// and the code boxes.
#include "EditorTestSupport.h"

using namespace editortest;

namespace {

// Used as the info of quarter 1 by the parent-information tests too, whose balloons must repeat it
// after "Инфо: ".
const QString Info = QStringLiteral("Квартал тест");

// The balloons shown, as "title|text".
QStringList Balloons(const platform::RecordingMessageService& Messages)
{
    // Messages of other kinds are left out, so a test that expects no errors has to check
    // Messages.Shown itself. Title and text are joined so that one comparison covers both, in the
    // order the balloons came.
    QStringList list;
    for (const platform::ShownMessage& m : Messages.OfKind(platform::MessageKind::Balloon))
        list << m.Caption + QLatin1Char('|') + m.Text;
    return list;
}

} // namespace

TEST_F(EditorTest, ANewQuarterIsNumberedAndMeasuredFromItsGeometryAndItsInfoOfferedNextTime)
{
    // The odd width makes rounding visible: the area 1234.56789 x 1 must be stored with four
    // decimals as 1234.5679, and the perimeter 2 x (1234.56789 + 1) = 2471.13578 with two as
    // 2471.14.
    engine::Feature quarter = Add(Kvartal, {ClockwiseRect(0, 0, 1234.56789, 1)});
    {
        TFormCadEditKvartal dialog;
        dialog.PrepareNew();
        // The answer is queued before ShowModal, which returns only once the dialog is closed. The
        // checks inside therefore see the dialog as the user does, visible and with its final
        // button texts.
        Dialogs.Then([&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral(":: Квартал"));
            // Number, area and perimeter are not known until the object is written, so the three
            // boxes hold a placeholder and cannot be edited.
            EXPECT_EQ(dialog.EditObjID->text(), QStringLiteral("<новое>"));
            EXPECT_EQ(dialog.EditSq->text(), QStringLiteral("<новое>"));
            EXPECT_EQ(dialog.EditPerim->text(), QStringLiteral("<новое>"));
            EXPECT_TRUE(dialog.EditObjID->isReadOnly());
            EXPECT_TRUE(dialog.EditSq->isReadOnly());
            EXPECT_TRUE(dialog.EditPerim->isReadOnly());
            EXPECT_FALSE(dialog.EditInfo->isReadOnly());
            EXPECT_FALSE(dialog.BRefreshSq->isVisible());
            EXPECT_EQ(dialog.BOk->text(), QStringLiteral("Сохранить"));
            // Empty because nothing has been confirmed yet. RememberedInfo is a static member and
            // outlives each dialog, so a value left over from an earlier one would appear here.
            EXPECT_EQ(dialog.EditInfo->text(), QString());
            testsupport::TypeText(dialog.EditInfo, Info);
            dialog.BOk->click();
        });
        ASSERT_EQ(dialog.ShowModal(), mrYes);
        // Whatever the boxes show, a new object takes its values from the geometry.
        dialog.EditSq->setText(QStringLiteral("5"));
        dialog.EditObjID->setText(QStringLiteral("99"));
        // The last argument is the number for a new object: the row must get 7, not the 99 in the
        // box, and the measured area, not the 5. Calls for existing objects pass -1.
        ASSERT_TRUE(dialog.WriteFeature(quarter, *Kvartal->GetDataset(), Window.Map(), 7));
    }
    QList<QMap<QString, QString>> rows = Rows(QStringLiteral("kvartal_cdb"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]["obj_id"], QStringLiteral("7"));
    EXPECT_EQ(rows[0]["info"], Info);
    EXPECT_EQ(rows[0]["obj_sq"], QStringLiteral("1234.5679"));
    EXPECT_EQ(rows[0]["obj_perim"], QStringLiteral("2471.14"));
    EXPECT_EQ(rows[0]["parent_id"], QStringLiteral("0")); // untouched
    EXPECT_EQ(rows[0]["cadnum"], QString());              // untouched, never written

    // The next new quarter of the run is offered the confirmed info; a cancelled dialog changes
    // nothing of what is remembered.
    for (bool confirm : {false, true}) {
        // The cancelled turn has to come first: it must leave the remembered info alone, so the
        // second turn is still offered the same text. Only the second, confirmed turn replaces it
        // with "другое".
        TFormCadEditKvartal next;
        next.PrepareNew();
        EXPECT_EQ(next.EditInfo->text(), Info);
        Dialogs.Then([&](QDialog&) {
            next.EditInfo->setText(QStringLiteral("другое"));
            (confirm ? next.BOk : next.BCancel)->click();
        });
        EXPECT_EQ(next.ShowModal(), confirm ? mrYes : mrCancel);
        EXPECT_EQ(TFormCadEditKvartal::RememberedInfo, confirm ? QStringLiteral("другое") : Info);
    }
    EXPECT_TRUE(Messages.Shown.isEmpty());
}

TEST_F(EditorTest, AnExistingQuarterIsWrittenAsTheBoxesStandWithBlanksForEmptyBoxes)
{
    // The stored area 55.0000 and perimeter 33.00 deliberately disagree with the 10 x 20 geometry,
    // whose true values are 200 and 60. An unwanted recalculation on reading or writing would show
    // at once.
    engine::Feature quarter = Add(Kvartal, {ClockwiseRect(0, 0, 10, 20)},
                                  {0, 12, 3, QStringLiteral("старое"), QStringLiteral("К-1"),
                                   QStringLiteral("55.0000"), QStringLiteral("33.00")});
    TFormCadEditKvartal dialog;
    ASSERT_TRUE(dialog.ReadFeature(quarter, *Kvartal->GetDataset(), Window.Map()));
    EXPECT_EQ(dialog.EditObjID->text(), QStringLiteral("12"));
    EXPECT_EQ(dialog.EditInfo->text(), QStringLiteral("старое"));
    EXPECT_EQ(dialog.EditSq->text(), QStringLiteral("55.0000"));
    EXPECT_EQ(dialog.EditPerim->text(), QStringLiteral("33.00"));
    Dialogs.Then([&](QDialog&) {
        EXPECT_TRUE(dialog.BRefreshSq->isVisible());
        EXPECT_FALSE(dialog.EditSq->isReadOnly());
        dialog.EditInfo->clear();
        dialog.EditSq->clear();
        dialog.BOk->click();
    });
    ASSERT_EQ(dialog.ShowModal(), mrYes);
    // With -1 no new number is given, and the row keeps the 12 that was read into the box.
    ASSERT_TRUE(dialog.WriteFeature(quarter, *Kvartal->GetDataset(), Window.Map(), -1));
    QList<QMap<QString, QString>> rows = Rows(QStringLiteral("kvartal_cdb"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]["obj_id"], QStringLiteral("12"));
    // The parent link and cadastral number were not changed in the dialog, so the write must leave
    // them as stored.
    EXPECT_EQ(rows[0]["parent_id"], QStringLiteral("3"));
    EXPECT_EQ(rows[0]["cadnum"], QStringLiteral("К-1"));
    // The blank of a character field is one blank.
    EXPECT_EQ(rows[0]["info"], QStringLiteral(" "));
    EXPECT_EQ(rows[0]["obj_sq"], QStringLiteral(" "));
    // Not recomputed on an edit: the perimeter stays as the box showed it.
    EXPECT_EQ(rows[0]["obj_perim"], QStringLiteral("33.00"));

    // "Обновить с геометрии объекта" measures the object read.
    dialog.BRefreshSq->click();
    // Measured from the object kept since ReadFeature: 10 x 20 = 200 and 2 x (10 + 20) = 60,
    // replacing the emptied area and the stored 33.00.
    EXPECT_EQ(dialog.EditSq->text(), QStringLiteral("200.0000"));
    EXPECT_EQ(dialog.EditPerim->text(), QStringLiteral("60.00"));
    EXPECT_TRUE(Messages.Shown.isEmpty());
}

TEST_F(EditorTest, AReadOnlyObjectOpensEveryBoxReadOnlyWithOnlyClose)
{
    engine::Feature plot = Add(Dilanka, {ClockwiseRect(0, 0, 10, 10)},
                               {0, 4, 1, 0, QStringLiteral("Иванов"), QStringLiteral("ул. Мира")});
    const QList<QMap<QString, QString>> before = Rows(QStringLiteral("dilanka_cdb"));
    TFormCadEditDilanka dialog;
    ASSERT_TRUE(dialog.ReadFeature(plot, *Dilanka->GetDataset(), Window.Map()));
    // Set after reading and before ShowModal, since the read-only look is checked on the dialog as
    // shown.
    dialog.FViewOnly = true;
    QStringList writable;
    Dialogs.Then([&](QDialog& d) {
        // Every line edit is searched for rather than named, so a box added to the form later is
        // covered as well. Collecting the object names makes a failure tell which box was left
        // writable.
        for (QLineEdit* box : d.findChildren<QLineEdit*>())
            if (!box->isReadOnly())
                writable << box->objectName();
        EXPECT_EQ(dialog.EditFio->palette().color(QPalette::Base), dialog.palette().color(QPalette::Button));
        EXPECT_FALSE(dialog.BOk->isVisible());
        EXPECT_EQ(dialog.BCancel->text(), QStringLiteral("Закрыть"));
        // Enter must not confirm a view-only dialog even though BOk still exists, merely hidden.
        // If the key has already closed the dialog, the Cancel click is skipped; either way the
        // result must be mrCancel.
        testsupport::KeyClick(dialog.EditFio, Qt::Key_Return);
        if (d.isVisible())
            dialog.BCancel->click();
    });
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
    EXPECT_EQ(writable, QStringList());
    EXPECT_EQ(Rows(QStringLiteral("dilanka_cdb")), before);
}

TEST_F(EditorTest, StoredValuesLongerThanTheirBoxesAreWrittenBackWhole)
{
    // Fourteen characters, four more than the ten that can be typed into the box.
    const QString longCode = QStringLiteral("01.02.03.04.05");
    engine::Feature plot = Add(Dilanka, {ClockwiseRect(0, 0, 10, 10)},
                               {0, 4, 1, 0, QStringLiteral("Иванов"), QString(), longCode, longCode});
    TFormCadEditDilanka dialog;
    ASSERT_TRUE(dialog.ReadFeature(plot, *Dilanka->GetDataset(), Window.Map()));
    // QLineEdit cuts text set from code to its maximum length too, so a limit of ten in force
    // while reading would shorten the code here, and the write would then store the shortened
    // value.
    EXPECT_EQ(dialog.EditShifr->text(), longCode);
    // Changing another field shows that the row really was written, and that the long codes
    // survived the write instead of merely being left alone.
    dialog.EditFio->setText(QStringLiteral("Петров"));
    ASSERT_TRUE(dialog.WriteFeature(plot, *Dilanka->GetDataset(), Window.Map(), -1));
    const QList<QMap<QString, QString>> rows = Rows(QStringLiteral("dilanka_cdb"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]["code_shifr"], longCode);
    EXPECT_EQ(rows[0]["code_ci"], longCode);
    EXPECT_EQ(rows[0]["fio"], QStringLiteral("Петров"));
    // Typing keeps to the limit in a new plot.
    TFormCadEditDilanka fresh;
    fresh.PrepareNew(QString());
    testsupport::TypeText(fresh.EditShifr, longCode);
    EXPECT_EQ(fresh.EditShifr->text(), longCode.left(10));
}

// Two new plots go through the dialog one after the other. Only the first turn types the codes, so
// the second plot can get them only from what the first confirmed dialog left remembered.
TEST_F(EditorTest, PlotsEnteredInTurnShareTheirCodesButNeverTheirCustomer)
{
    const QList<engine::Feature> plots = {Add(Dilanka, {ClockwiseRect(0, 0, 10, 10)}),
                                          Add(Dilanka, {ClockwiseRect(20, 0, 30, 10)})};
    const QStringList customers = {QStringLiteral("Иванов"), QStringLiteral("Петров")};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        TFormCadEditDilanka dialog;
        dialog.PrepareNew(QString());
        // On the second turn these checks matter most: "Иванов" and his address have just been
        // confirmed and must not be offered for the next plot.
        EXPECT_EQ(dialog.EditParentID->text(), QString());
        EXPECT_EQ(dialog.EditFio->text(), QString());
        EXPECT_EQ(dialog.EditAddress->text(), QString());
        EXPECT_EQ(dialog.EditCadnum->text(), QString());
        Dialogs.Then([&](QDialog&) {
            dialog.EditFio->setText(customers[i]);
            if (i == 0) {
                dialog.EditAddress->setText(QStringLiteral("ул. Мира, 1"));
                dialog.EditShifr->setText(QStringLiteral("01.01"));
                dialog.EditCI->setText(QStringLiteral("02.03"));
            }
            dialog.BOk->click();
        });
        ASSERT_EQ(dialog.ShowModal(), mrYes);
        engine::Feature plot = plots[i];
        ASSERT_TRUE(dialog.WriteFeature(plot, *Dilanka->GetDataset(), Window.Map(), 10 + i));
    }
    const QList<QMap<QString, QString>> rows = Rows(QStringLiteral("dilanka_cdb"));
    ASSERT_EQ(rows.size(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i]["obj_id"], QString::number(10 + i));
        // The empty link boxes end up as 0 in their integer fields, unlike an empty character
        // field, which is written as one blank.
        EXPECT_EQ(rows[i]["parent_id"], QStringLiteral("0"));
        EXPECT_EQ(rows[i]["erase_id"], QStringLiteral("0"));
        EXPECT_EQ(rows[i]["fio"], customers[i]);
        EXPECT_EQ(rows[i]["code_shifr"], QStringLiteral("01.01"));
        EXPECT_EQ(rows[i]["code_ci"], QStringLiteral("02.03"));
        EXPECT_EQ(rows[i]["obj_sq"], QStringLiteral("100.0000"));
        EXPECT_EQ(rows[i]["obj_perim"], QStringLiteral("40.00"));
    }
    EXPECT_EQ(rows[0]["address"], QStringLiteral("ул. Мира, 1"));
    // The second address was never typed: the single blank is what an empty box writes, and it
    // shows that the first plot's address was not carried over.
    EXPECT_EQ(rows[1]["address"], QStringLiteral(" "));
    EXPECT_TRUE(Messages.Shown.isEmpty());
}

TEST_F(EditorTest, AValueTheFieldRefusesFailsTheWriteAndChangesNothing)
{
    engine::Feature plot = Add(Dilanka, {ClockwiseRect(0, 0, 10, 10)},
                               {0, 4, 1, 0, QStringLiteral("Иванов"), QStringLiteral("ул. Мира")});
    const QList<QMap<QString, QString>> before = Rows(QStringLiteral("dilanka_cdb"));
    // Three ways for text to miss a 32-bit integer field: a trailing letter, a fraction, and a
    // whole number above 2147483647.
    for (const char* bad : {"1a", "1.5", "99999999999"}) {
        SCOPED_TRACE(bad);
        Messages.Clear();
        TFormCadEditDilanka dialog;
        ASSERT_TRUE(dialog.ReadFeature(plot, *Dilanka->GetDataset(), Window.Map()));
        // A valid change goes along with the bad link. The row must still hold "Иванов"
        // afterwards, so the write has to be all or nothing and may not store the fields that
        // would have passed.
        dialog.EditFio->setText(QStringLiteral("Сидоров"));
        dialog.EditParentID->setText(QString::fromLatin1(bad));
        EXPECT_FALSE(dialog.WriteFeature(plot, *Dilanka->GetDataset(), Window.Map(), -1));
        ASSERT_EQ(Messages.Shown.size(), 1);
        EXPECT_EQ(Messages.Shown[0].Kind, platform::MessageKind::Error);
        EXPECT_EQ(Messages.Shown[0].Caption, QStringLiteral("MapX \"Изменение объекта\""));
        EXPECT_FALSE(Messages.Shown[0].Text.isEmpty());
        EXPECT_EQ(Rows(QStringLiteral("dilanka_cdb")), before);
    }
    // The conditional plot's plot link is an integer too.
    TFormCadEditDilankaUmovna umovna;
    // Both editors work on rows of dilanka_cdb, so the conditional-plot editor can read the same
    // row; here the bad text goes into the link to the plot instead of the one to the quarter.
    ASSERT_TRUE(umovna.ReadFeature(plot, *Dilanka->GetDataset(), Window.Map()));
    umovna.EditEraseID->setText(QStringLiteral("x"));
    Messages.Clear();
    EXPECT_FALSE(umovna.WriteFeature(plot, *Dilanka->GetDataset(), Window.Map(), -1));
    EXPECT_EQ(Messages.Shown.value(0).Caption, QStringLiteral("MapX \"Изменение объекта\""));
    EXPECT_EQ(Rows(QStringLiteral("dilanka_cdb")), before);

    // A row that cannot be read opens no dialog.
    Window.BeginUpdate();
    // The variable still refers to the deleted row, so reading it must fail with a message and
    // return false; the caption differs from that of a failed write.
    Dilanka->Layer->DeleteFeature(plot);
    Window.EndUpdate();
    Messages.Clear();
    TFormCadEditDilanka gone;
    EXPECT_FALSE(gone.ReadFeature(plot, *Dilanka->GetDataset(), Window.Map()));
    EXPECT_EQ(Messages.Shown.value(0).Caption, QStringLiteral("MapX \"Чтение свойств объекта\""));
}

TEST_F(EditorTest, ParentInformationFindsTheQuarterByItsBoundNumber)
{
    // Quarter 1 exists once, number 2 is held by two quarters and number 3 by none, which gives
    // the found, ambiguous and missing answers below.
    Add(Kvartal, {ClockwiseRect(0, 0, 100, 100)}, {0, 1, 0, Info});
    Add(Kvartal, {ClockwiseRect(200, 0, 300, 100)}, {0, 2, 0, QStringLiteral("второй")});
    Add(Kvartal, {ClockwiseRect(400, 0, 500, 100)}, {0, 2, 0, QStringLiteral("двойник")});
    TFormCadEditDilanka dialog;
    dialog.PrepareNew(QString());
    const QString warning = QStringLiteral("Предупреждение|");
    const struct {
        const char* Id;
        // False stands for a quarter layer that is not loaded, which has its own warning even
        // though the number 1 would be found.
        bool Layer;
        QString Balloon;
    } cases[] = {
        {"", true, warning + QStringLiteral("Нет привязки к кварталу.")},
        {"0", true, warning + QStringLiteral("Нет привязки к кварталу.")},
        {"1", false, warning + QStringLiteral("Не загружен слой кварталов.")},
        {"1", true, QStringLiteral("Информация|Квартал::\r\rИнфо: ") + Info},
        {"2", true, warning + QStringLiteral("Кварталов с кодом \"2\" найдено несколько!")},
        {"3", true, warning + QStringLiteral("Квартала с кодом \"3\" не найдено.")},
        {"1a", true, warning + QStringLiteral("Квартала с кодом \"1a\" не найдено.")},
        {"1 OR obj_id=2", true, warning + QStringLiteral("Квартала с кодом \"1 OR obj_id=2\" не найдено.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Id);
        Messages.Clear();
        dialog.FKvartalLayer = c.Layer ? Kvartal : nullptr;
        // The whole text of the box must count as one value. Put into a search expression as it
        // stands, "1 OR obj_id=2" would match quarters 1 and 2; it must match none and be repeated
        // in the warning.
        dialog.EditParentID->setText(QString::fromLatin1(c.Id));
        dialog.BShowParentInfo->click();
        EXPECT_EQ(Balloons(Messages), QStringList{c.Balloon});
    }
    // Messages are cleared on each turn, so this is the balloon of the last case, one of the
    // warnings.
    const platform::ShownMessage shown = Messages.Shown.value(0);
    EXPECT_EQ(shown.Balloon.Icon, platform::BalloonIcon::Warning);
}

TEST_F(EditorTest, AConditionalPlotFindsItsPlotByEraseIdAndItsQuarterByParentId)
{
    Add(Kvartal, {ClockwiseRect(0, 0, 100, 100)}, {0, 1, 0, Info});
    // Plot 5 in quarter 1; a conditional plot 6 cut out of it.
    Add(Dilanka, {ClockwiseRect(0, 0, 50, 50)},
        {0, 5, 1, 0, QStringLiteral("Иванов"), QStringLiteral("ул. Мира"), QStringLiteral("01.01"),
         QStringLiteral("02.03")});
    // Added after plot 5 with no values, so it is the second row read back below and everything in
    // it comes from the editor.
    engine::Feature part = Add(Dilanka, {ClockwiseRect(0, 0, 10, 10)});
    TFormCadEditDilankaUmovna dialog;
    // The quarter's number comes first, then the number of the plot it is cut from; they end up in
    // parent_id and erase_id.
    dialog.PrepareNew(QStringLiteral("1"), QStringLiteral("5"));
    dialog.FKvartalLayer = Kvartal;
    dialog.FDilankaLayer = Dilanka;
    Dialogs.Then([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral(":: Условный участок"));
        // Plot first, then quarter: the balloons are compared below in this order.
        dialog.BShowEraseInfo->click();
        dialog.BShowParentInfo->click();
        // This editor stores its own boxes in the columns the plot editor uses for other things:
        // EditCM goes to fio, EditNM to address and EditPF to code_ci.
        dialog.EditCM->setText(QStringLiteral("Сад"));
        dialog.EditNM->setText(QStringLiteral("Земли запаса"));
        dialog.EditPF->setText(QStringLiteral("100"));
        dialog.BOk->click();
    });
    ASSERT_EQ(dialog.ShowModal(), mrYes);
    EXPECT_EQ(
        Balloons(Messages),
        (QStringList{QStringLiteral("Информация|Участок::\r\rЗаказчик: Иванов\rАдрес участка: ул. Мира\rШифр "
                                    "рядка: 01.01\rЦел.исп.: 02.03"),
                     QStringLiteral("Информация|Квартал::\r\rИнфо: ") + Info}));
    ASSERT_TRUE(dialog.WriteFeature(part, *Dilanka->GetDataset(), Window.Map(), 6));
    const QList<QMap<QString, QString>> rows = Rows(QStringLiteral("dilanka_cdb"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1]["obj_id"], QStringLiteral("6"));
    EXPECT_EQ(rows[1]["parent_id"], QStringLiteral("1"));
    EXPECT_EQ(rows[1]["erase_id"], QStringLiteral("5"));
    EXPECT_EQ(rows[1]["fio"], QStringLiteral("Сад"));
    EXPECT_EQ(rows[1]["address"], QStringLiteral("Земли запаса"));
    EXPECT_EQ(rows[1]["code_ci"], QStringLiteral("100"));
    EXPECT_EQ(rows[1]["code_shifr"], QString()); // not a field of this editor
    // The area of the 10 x 10 part, not of the 50 x 50 plot it belongs to, which would be 2500.
    EXPECT_EQ(rows[1]["obj_sq"], QStringLiteral("100.0000"));

    // The next one is offered the form of ownership, not the name; no plot, no quarter layer.
    TFormCadEditDilankaUmovna next;
    next.PrepareNew(QString(), QString());
    EXPECT_EQ(next.EditPF->text(), QStringLiteral("100"));
    EXPECT_EQ(next.EditCM->text(), QString());
    Messages.Clear();
    // Neither a number nor a layer is set for the first click, and the missing link is what gets
    // reported. Once the number is filled in, the second click reports the missing layer, so the
    // link is checked first.
    next.BShowEraseInfo->click();
    next.EditEraseID->setText(QStringLiteral("5"));
    next.BShowEraseInfo->click();
    EXPECT_EQ(Balloons(Messages), (QStringList{QStringLiteral("Предупреждение|Нет привязки к участку."),
                                               QStringLiteral("Предупреждение|Не загружен слой участка.")}));
}

TEST_F(EditorTest, TheInsertKeyAndTheBrowseButtonsOpenTheirCodeLists)
{
    // Each list is a file of "code=name" lines, and each box has its own: code_shifr.txt for
    // EditShifr, code_ci.txt for EditCI and code_pf.txt for the conditional plot's EditPF.
    WriteProgramFile(QStringLiteral("code_shifr.txt"),
                     {QStringLiteral("01=Пашня"), QStringLiteral("01.01=Сад")});
    WriteProgramFile(QStringLiteral("code_ci.txt"), {QStringLiteral("02=Жильё")});
    WriteProgramFile(QStringLiteral("code_pf.txt"),
                     {QStringLiteral("100=Частная"), QStringLiteral("100.1.1.1=Глубокая")});
    TFormCadEditDilanka dialog;
    dialog.PrepareNew(QString());
    dialog.EditShifr->setText(QStringLiteral("01.01"));
    QString caption, selected;
    auto choose = [&](int Node, bool Confirm) {
        // Node and Confirm are copied because choose has returned by the time the dialog runs
        // this; caption and selected are references to the test's own variables, which are still
        // alive then.
        return [&, Node, Confirm](QDialog& d) {
            auto& form = dynamic_cast<TFormDlgEditCode&>(d);
            caption = form.LabelCaption->text();
            // Read before the current node is changed, so it records what the dialog itself
            // preselected from the box.
            selected = form.TreeView1->currentItem()->text(0);
            if (Node >= 0) {
                QList<QTreeWidgetItem*> all;
                // Nodes are numbered in the order the tree is walked, with "(нет)" as 0. For the
                // first list 1 is "01=Пашня" and 2 is "01.01=Сад".
                for (QTreeWidgetItemIterator it(form.TreeView1); *it; ++it)
                    all << *it;
                form.TreeView1->setCurrentItem(all.value(Node));
            }
            (Confirm ? form.BSave : form.BCancel)->click();
        };
    };
    // Insert in "Шифр рядка": the box's code preselected; cancelling leaves the box.
    Dialogs.Then(choose(1, false));
    testsupport::KeyClick(dialog.EditShifr, Qt::Key_Insert);
    EXPECT_EQ(caption, QStringLiteral("Шифр рядка:"));
    EXPECT_EQ(selected, QStringLiteral("01.01=Сад"));
    // The answer had moved to node 1 before cancelling, so the unchanged box shows that a choice
    // counts only when saved.
    EXPECT_EQ(dialog.EditShifr->text(), QStringLiteral("01.01"));
    // Choosing another node takes its code; "(нет)" empties the box.
    Dialogs.Then(choose(1, true));
    testsupport::KeyClick(dialog.EditShifr, Qt::Key_Insert);
    // Only the part before "=" goes into the box: "01=Пашня" gives "01".
    EXPECT_EQ(dialog.EditShifr->text(), QStringLiteral("01"));
    Dialogs.Then(choose(0, true));
    dialog.BBrowseShifr->click();
    EXPECT_EQ(dialog.EditShifr->text(), QString());
    // Purpose of use, by its button.
    Dialogs.Then(choose(1, true));
    dialog.BBrowseCI->click();
    EXPECT_EQ(caption, QStringLiteral("Целевое использование:"));
    EXPECT_EQ(dialog.EditCI->text(), QStringLiteral("02"));
    // Other keys type as usual.
    testsupport::TypeText(dialog.EditFio, QStringLiteral("И"));
    EXPECT_EQ(dialog.EditFio->text(), QStringLiteral("И"));
    // Three openings for the row code, two by Insert and one by button, and one for the purpose of
    // use. Typing a letter into the customer box opened none.
    EXPECT_EQ(Dialogs.Shown.size(), 4);

    // The conditional plot's form of ownership is a flat list.
    TFormCadEditDilankaUmovna umovna;
    umovna.PrepareNew(QString(), QString());
    Dialogs.Then(choose(2, true));
    testsupport::KeyClick(umovna.EditPF, Qt::Key_Insert);
    EXPECT_EQ(caption, QStringLiteral("Форма собственности:"));
    // The code has four parts, and no entries for the levels between it and "100" are in the file;
    // it must still be reachable as node 2 and be taken whole.
    EXPECT_EQ(umovna.EditPF->text(), QStringLiteral("100.1.1.1"));
    EXPECT_EQ(Dialogs.Pending(), 0);
    EXPECT_TRUE(Messages.Shown.isEmpty());
}
