// The layer properties dialog and the label properties dialog: their enabling rules, checks, OK's
// rules, the label settings round trip and the clearing of edited labels, on real layers of a real
// map window; and the dialog reached from the layer panel with its result on the engine layer.
#include "app/MainMapDrawUtil.h"
#include "app/RealMapWindowsTest.h"
#include "app/dialogs/TFormLabelProperty.h"
#include "app/dialogs/TFormLayerProperty.h"
#include "app/layerpanel/TFrameLayers.h"
#include "app/mapwindow/MapFormAdapter.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "app/mapwindow/TFormMainMap.h"
#include "common/DialogScripts.h"
#include "common/EngineTables.h"
#include "common/WidgetInput.h"
#include "core/layers/MapXLayer.h"
#include "engine/Dataset.h"
#include "engine/Layer.h"
#include "engine/view/Labels.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>

namespace {

using testsupport::WaitUntil;

// Runs the two property dialogs on the layer of a table opened in a real map window. Open writes
// and opens the table, and Fill copies the layer's state into a dialog, taking the caller's part.
// Edits stay in the widgets, FLabelProps and FStyle until the caller writes them back after OK, as
// the hook in the last test does; clearing edited labels is the exception and changes the layer at
// once. Scripts for nested dialogs are queued before the click that opens them, because that click
// returns after the dialog has closed.
class LayerDialogs : public RealMapWindows {
protected:
    // A map window on one table "parcels" with the fields obj_id and owner.
    TFormMainMap* Open(TFormMain& Form)
    {
        engine::Fields fields;
        fields.AddIntegerField(QStringLiteral("obj_id"));
        fields.AddStringField(QStringLiteral("owner"), 20);
        engine::Map m;
        engine::Features features;
        features.Add(m.FeatureFactory().CreateRegion(testsupport::SquareCorners(0, 0, 100)));
        const QString path = Scratch.file(QStringLiteral("shared/parcels.tab"));
        testsupport::WriteTable(path, fields, features);
        QWidget* seen = nullptr;
        // Connected before OpenFiles, so an early signal is not lost.
        const QMetaObject::Connection watch = QObject::connect(&Form, &TFormMain::ActiveChildChanged,
                                                               [&seen](QWidget* Active) { seen = Active; });
        Form.OpenFiles({path}, nullptr, 1, false);
        // Null when there is no active child or it is not a map window; the wait below is then
        // skipped and Open returns null, which callers check first.
        auto* w = dynamic_cast<TFormMainMap*>(Form.ActiveChild());
        // The main window binds the layer panel when its timer notices the new window.
        const bool noticed = w && WaitUntil([&] { return seen == w; });
        // The lambda writes to a local variable by reference while the form outlives this
        // function, so the connection has to end here.
        QObject::disconnect(watch);
        return noticed ? w : nullptr;
    }
    // Fills the dialog from Layer as the map window's properties command does.
    static void Fill(TFormLayerProperty& D, engine::Layer& Layer)
    {
        // Marks the following widget changes as a fill and not as user input; it has to be lowered
        // again before the dialog is used.
        D.FUpdating = true;
        // The dialog keeps a pointer to the layer, so the layer must outlive it. Clearing the
        // edited labels needs it.
        D.FLayer = &Layer;
        D.LabelLayerName->setText(Layer.Name());
        D.CheckBoxVisible->setChecked(Layer.Visible());
        D.CheckBoxSelectable->setChecked(Layer.Selectable());
        D.CheckBoxAutoLabel->setChecked(Layer.AutoLabel());
        D.FLabelProps = Layer.LabelProperties();
        // Settings that name no dataset get the layer's first one, which gives the label dialog
        // its column list. A layer without datasets leaves the name empty.
        if (D.FLabelProps.Dataset().isEmpty() && !Layer.Datasets().isEmpty())
            D.FLabelProps.SetDataset(Layer.Datasets().first()->Name());
        D.CheckBoxZoomUse->setChecked(Layer.ZoomLayer());
        D.EditZoomMin->setText(QString::number(Layer.ZoomMin()));
        D.EditZoomMax->setText(QString::number(Layer.ZoomMax()));
        D.CheckBoxOverrideStyle->setChecked(Layer.OverrideStyle());
        D.FStyle = Layer.Style();
        D.FUpdating = false;
    }
    static void Click(QAbstractButton* B)
    {
        // click() on a disabled button does nothing, so without this check a wrongly disabled
        // control would show up as a puzzling failure later. A failed ASSERT leaves this helper,
        // not the test that called it.
        ASSERT_TRUE(B->isVisible() && B->isEnabled()) << B->objectName().toStdString();
        B->click();
    }
};

} // namespace

TEST_F(LayerDialogs, TheSwitchesFollowVisibilityAndOkKeepsAnEditableLayerVisibleAndSelectable)
{
    TFormMain form;
    TFormMainMap* w = Open(form);
    ASSERT_NE(w, nullptr);
    engine::Layer& layer = *w->FindRecord("parcels")->Layer;

    {
        // Each block builds and fills its own dialog, so no ticks or results carry over from the
        // block before.
        TFormLayerProperty d;
        Fill(d, layer);
        // Fill does not touch this box, so the test ticks it itself.
        d.CheckBoxEditable->setChecked(true);
        d.show();
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Параметры слоя"));
        for (QWidget* c :
             std::initializer_list<QWidget*>{d.CheckBoxEditable, d.CheckBoxSelectable, d.CheckBoxAutoLabel,
                                             d.BPickLabel, d.BClearCustomLabels})
            EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
        // Hiding the layer has to disable the editing, selection and labelling controls together.
        Click(d.CheckBoxVisible);
        for (QWidget* c :
             std::initializer_list<QWidget*>{d.CheckBoxEditable, d.CheckBoxSelectable, d.CheckBoxAutoLabel,
                                             d.BPickLabel, d.BClearCustomLabels})
            EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
        Click(d.BOk);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        // The box was ticked and merely disabled; OK clears it, because a hidden layer is not left
        // editable.
        EXPECT_FALSE(d.CheckBoxEditable->isChecked());
    }
    {
        TFormLayerProperty d;
        Fill(d, layer);
        d.CheckBoxSelectable->setChecked(false);
        d.show();
        Click(d.CheckBoxEditable);
        Click(d.BOk);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_TRUE(d.CheckBoxEditable->isChecked());
        // The reverse rule: the layer stays visible here, and making it editable forces the
        // selectable box on, although it was cleared before the dialog was shown.
        EXPECT_TRUE(d.CheckBoxSelectable->isChecked());
    }
    {
        // The style buttons follow "Единообразное оформление" and show the style's samples.
        TFormLayerProperty d;
        Fill(d, layer);
        // Set explicitly, so the click below is sure to switch the box on whatever style the layer
        // came with.
        d.CheckBoxOverrideStyle->setChecked(false);
        d.show();
        EXPECT_FALSE(d.BPickStyleRegion->isEnabled());
        Click(d.CheckBoxOverrideStyle);
        EXPECT_TRUE(d.BPickStyleRegion->isEnabled());
        // The style samples are 30 by 30 pixels, and the region button shows an icon.
        EXPECT_EQ(d.Samples[2].size(), QSize(30, 30));
        EXPECT_FALSE(d.BPickStyleRegion->icon().isNull());
        // A caller that hides the label switch hides both label buttons.
        d.CheckBoxAutoLabel->hide();
        // Hiding a box emits no toggled signal, so the controls are updated by hand. The label
        // buttons follow the visibility of the box and not just its tick.
        d.UpdateControls();
        EXPECT_FALSE(d.BPickLabel->isVisible());
        EXPECT_FALSE(d.BClearCustomLabels->isVisible());
        Click(d.BCancel);
        EXPECT_EQ(d.result(), QDialog::Rejected);
    }
}

TEST_F(LayerDialogs, ANegativeZoomLimitIsZeroUnlessTheRangeIsOn)
{
    TFormMain form;
    TFormMainMap* w = Open(form);
    ASSERT_NE(w, nullptr);
    engine::Layer& layer = *w->FindRecord("parcels")->Layer;
    TFormLayerProperty d;
    Fill(d, layer);
    d.CheckBoxZoomUse->setChecked(false);
    d.show();
    EXPECT_FALSE(d.EditZoomMin->isEnabled());
    d.EditZoomMin->setText(QStringLiteral("-5"));
    d.EditZoomMax->setText(QString());
    Click(d.BOk);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // With the range off, limits that cannot be used are replaced by 0 without a message, and OK
    // still goes through.
    EXPECT_EQ(d.EditZoomMin->text(), QStringLiteral("0"));
    EXPECT_EQ(d.EditZoomMax->text(), QStringLiteral("0"));
    EXPECT_TRUE(Messages.Shown.isEmpty());

    // The same dialog is used a second time; its Accepted result is reset first so that it does
    // not linger into the next run.
    d.setResult(0);
    d.show();
    Click(d.CheckBoxZoomUse);
    EXPECT_TRUE(d.EditZoomMin->isEnabled());
    // Letters typed into a zoom edit go at once.
    d.EditZoomMin->setText(QString());
    testsupport::TypeText(d.EditZoomMin, QStringLiteral("-1x2"));
    // The "x" is dropped and the rest is kept: "-1x2" becomes "-12". The minus sign is allowed
    // while typing, so the negative value is caught by OK and not by the edit.
    EXPECT_EQ(d.EditZoomMin->text(), QStringLiteral("-12"));
    Click(d.BOk);
    EXPECT_TRUE(d.isVisible());
    const QList<platform::ShownMessage> balloons = Messages.OfKind(platform::MessageKind::Balloon);
    ASSERT_EQ(balloons.size(), 1);
    EXPECT_EQ(balloons[0].Caption, QStringLiteral("Предупреждение"));
    EXPECT_EQ(balloons[0].Text, QStringLiteral("Значение не может быть меньше 0."));
    // A refused OK leaves the text alone, unlike the replacement by 0 while the range is off.
    EXPECT_EQ(d.EditZoomMin->text(), QStringLiteral("-12"));
}

TEST_F(LayerDialogs, ClearingEditedLabelsActsAtOnceAndTheLabelSettingsComeBack)
{
    TFormMain form;
    TFormMainMap* w = Open(form);
    ASSERT_NE(w, nullptr);
    engine::Layer& layer = *w->FindRecord("parcels")->Layer;
    // One default label is enough to make the layer count as having edited labels.
    engine::Labels::Of(layer).Add(engine::Label());
    ASSERT_EQ(engine::Labels::Of(layer).Count(), 1);

    TFormLayerProperty d;
    Fill(d, layer);
    // Switched off so that finding it on after the label dialog proves that confirming that dialog
    // did it.
    d.CheckBoxAutoLabel->setChecked(false);
    d.show();
    // Cancel on the question keeps the labels; OK removes them, even when the dialog is cancelled.
    Messages.Answer(platform::MessageButton::Cancel);
    Click(d.BClearCustomLabels);
    EXPECT_EQ(engine::Labels::Of(layer).Count(), 1);
    // The answer has to be set before the click, because the question is asked while the click is
    // being handled.
    Messages.Answer(platform::MessageButton::Ok);
    Click(d.BClearCustomLabels);
    const QList<platform::ShownMessage> questions = Messages.OfKind(platform::MessageKind::Question);
    // One question for each click: the earlier Cancel is not remembered.
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions[1].Text, QStringLiteral("Отменить индивидуальную настройку подписей на этом слое?"));
    EXPECT_EQ(engine::Labels::Of(layer).Count(), 0);

    // "Настройка": the column list from the layer's dataset; confirmed, labelling is switched on.
    testsupport::DialogScripts scripts;
    scripts.Then([](QDialog& Dialog) {
        auto& l = dynamic_cast<TFormLabelProperty&>(Dialog);
        EXPECT_EQ(l.windowTitle(), QStringLiteral("Настройка подписей"));
        QStringList items;
        for (int i = 0; i < l.ComboBoxField->count(); ++i)
            items << l.ComboBoxField->itemText(i);
        EXPECT_EQ(items, (QStringList{"[нет]", "obj_id", "owner"}));
        // Entry 0 is "[нет]" and obj_id is entry 1, so index 2 selects "owner".
        l.ComboBoxField->setCurrentIndex(2);
        l.PositionButtons[3]->click();
        // The button names count from 1 and the stored values from 0, so this one is expected back
        // as LineType 2.
        l.RadioButtonLineType3->click();
        l.EditOffset->setText(QStringLiteral("7"));
        l.EditMax->setText(QStringLiteral("150"));
        l.CheckBoxOverlap->click();
        l.BOk->click();
    });
    Click(d.BPickLabel);
    EXPECT_EQ(scripts.Pending(), 0);
    EXPECT_TRUE(d.CheckBoxAutoLabel->isChecked());
    EXPECT_EQ(d.FLabelProps.DataField(), QStringLiteral("owner"));
    EXPECT_EQ(d.FLabelProps.Position(), 3);
    EXPECT_EQ(d.FLabelProps.LineType(), 2);
    EXPECT_EQ(d.FLabelProps.Offset(), 7);
    EXPECT_EQ(d.FLabelProps.LabelMax(), 150);
    // The click reversed the overlap setting in FLabelProps while the layer still has the old one:
    // the dialog works on its own copy and does not write to the layer.
    EXPECT_NE(d.FLabelProps.Overlap(), layer.LabelProperties().Overlap());

    // Cancelled, nothing changes; "[нет]" clears the column.
    scripts.Then([](QDialog& Dialog) { dynamic_cast<TFormLabelProperty&>(Dialog).BCancel->click(); });
    // Switched off again, since confirming turned it on; a cancelled label dialog must leave it
    // off.
    d.CheckBoxAutoLabel->setChecked(false);
    Click(d.BPickLabel);
    EXPECT_FALSE(d.CheckBoxAutoLabel->isChecked());
    EXPECT_EQ(d.FLabelProps.DataField(), QStringLiteral("owner"));
    // The reopened dialog has to start from the settings confirmed earlier, column and position
    // included, and not from those of the layer.
    scripts.Then([](QDialog& Dialog) {
        auto& l = dynamic_cast<TFormLabelProperty&>(Dialog);
        EXPECT_EQ(l.ComboBoxField->currentText(), QStringLiteral("owner"));
        EXPECT_TRUE(l.PositionButtons[3]->isChecked());
        l.ComboBoxField->setCurrentIndex(0);
        l.BOk->click();
    });
    Click(d.BPickLabel);
    EXPECT_TRUE(d.FLabelProps.DataField().isEmpty());

    Click(d.BCancel);
    // Cancelling does not bring back the labels removed before, because that removal was not part
    // of the pending edits.
    EXPECT_EQ(engine::Labels::Of(layer).Count(), 0);
}

TEST_F(LayerDialogs, TheLabelDialogChecksItsNumbers)
{
    struct Case {
        const char* Max;
        const char* Offset;
        const char* Message; // empty: accepted
    };
    // Both upper limits are inclusive: 32767 is accepted and 32768 refused for the maximum, 50 is
    // accepted and 51 refused for the offset. The maximum must also be above 0.
    const Case cases[] = {
        {"0", "2", "Значение не может быть меньше или равным 0."},
        {"", "2", "Значение не может быть меньше или равным 0."},
        {"32767", "2", ""},
        {"32768", "2", "Значение не может превышать 32767."},
        {"100", "50", ""},
        {"100", "51", "Значение не может превышать 50."},
        {"100", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Max) + " / " + c.Offset);
        // The rows share one recorder, and a refused row expects exactly one balloon of its own.
        Messages.Clear();
        TFormLabelProperty l;
        // The same bracket around LoadFrom as in Fill, with default settings and no dataset.
        l.FUpdating = true;
        l.LoadFrom(engine::LabelProperties(), nullptr);
        l.FUpdating = false;
        l.show();
        l.EditMax->setText(QString::fromLatin1(c.Max));
        l.EditOffset->setText(QString::fromLatin1(c.Offset));
        l.BOk->click();
        const QList<platform::ShownMessage> balloons = Messages.OfKind(platform::MessageKind::Balloon);
        if (*c.Message) {
            EXPECT_TRUE(l.isVisible());
            ASSERT_EQ(balloons.size(), 1);
            EXPECT_EQ(balloons[0].Text, QString::fromUtf8(c.Message));
        } else {
            EXPECT_FALSE(l.isVisible());
            EXPECT_EQ(l.result(), QDialog::Accepted);
            EXPECT_TRUE(balloons.isEmpty());
        }
    }
    // Letters typed into the offset go at once; without a dataset no expression can be made.
    TFormLabelProperty l;
    // This dialog was not loaded, so it has no dataset; BBuildField then answers with a balloon
    // and does not open the builder.
    l.show();
    l.EditOffset->clear();
    testsupport::TypeText(l.EditOffset, QStringLiteral("1a2"));
    EXPECT_EQ(l.EditOffset->text(), QStringLiteral("12"));
    Messages.Clear();
    l.BBuildField->click();
    const QList<platform::ShownMessage> balloons = Messages.OfKind(platform::MessageKind::Balloon);
    ASSERT_EQ(balloons.size(), 1);
    EXPECT_EQ(balloons[0].Text, QStringLiteral("Составление выражений недоступно."));
}

TEST_F(LayerDialogs, AComputedColumnIsAddedAsOneLine)
{
    TFormMain form;
    TFormMainMap* w = Open(form);
    ASSERT_NE(w, nullptr);
    engine::Dataset* dataset = w->FindRecord("parcels")->GetDataset();
    ASSERT_NE(dataset, nullptr);
    // BuildExpression is a static hook shared by all label dialogs. The old value is saved when
    // restore is created, before the replacement, and put back even if an ASSERT ends the test.
    // The replacement refers to a local list, so it must not outlive the test.
    struct Restore {
        decltype(TFormLabelProperty::BuildExpression) Saved = TFormLabelProperty::BuildExpression;
        ~Restore() { TFormLabelProperty::BuildExpression = Saved; }
    } restore;
    QStringList offered;
    TFormLabelProperty::BuildExpression = [&offered](QWidget*, const QStringList& Columns,
                                                     QString& Expression) {
        offered = Columns;
        // Stands in for an expression typed on two lines. Returning true reports it as confirmed,
        // so the dialog goes on to add the column.
        Expression = QStringLiteral("owner +\r\n\"-\" + obj_id");
        return true;
    };
    TFormLabelProperty l;
    l.FUpdating = true;
    l.LoadFrom(engine::LabelProperties(), dataset);
    l.FUpdating = false;
    l.show();
    l.BBuildField->click();
    // The offered columns are the table's two fields followed by "obj".
    EXPECT_EQ(offered, (QStringList{"obj_id", "owner", "obj"}));
    const QString added = l.ComboBoxField->currentText();
    EXPECT_FALSE(added.contains(QLatin1Char('\r')));
    EXPECT_FALSE(added.contains(QLatin1Char('\n')));
    // Two table fields plus one computed column: the line break must not split the expression into
    // two.
    EXPECT_EQ(dataset->Fields().Count(), 3);
    EXPECT_GT(dataset->Fields().IndexOf(added), 0);
}

TEST_F(LayerDialogs, ThePanelsPropertiesCommandChangesTheEngineLayer)
{
    TMapWindowHooksScope hooks;
    // The map window's properties command as its contract says: fill, show, write back after OK.
    MapWindowHooks().ShowLayerProperties = OnMapForm([](TFormMainMap&, TMapXLayer* L) {
        TFormLayerProperty d;
        Fill(d, *L->Layer);
        // Returning before any setter is what keeps a cancelled dialog from touching the layer;
        // the return value tells the panel's command whether something changed.
        if (engine::RunDialog(d) == QDialog::Rejected)
            return false;
        L->Layer->SetVisible(d.CheckBoxVisible->isChecked());
        L->Layer->SetSelectable(d.CheckBoxSelectable->isChecked());
        L->Layer->SetZoomLayer(d.CheckBoxZoomUse->isChecked());
        L->Layer->SetZoomMin(d.EditZoomMin->text().toDouble());
        L->Layer->SetZoomMax(d.EditZoomMax->text().toDouble());
        L->Layer->SetOverrideStyle(d.CheckBoxOverrideStyle->isChecked());
        L->Layer->SetStyle(d.FStyle);
        return true;
    });
    TFormMain form;
    form.resize(1000, 700);
    form.show();
    TFormMainMap* w = Open(form);
    ASSERT_NE(w, nullptr);
    form.RefreshLayerFrame();
    TFrameLayers& f = *form.FrameLayers();
    engine::Layer& layer = *w->FindRecord("parcels")->Layer;
    // With its uniform style on, the layer has one child row in the panel. The frame is refreshed
    // again so the tree shows it, which gives the later removal something to remove.
    layer.SetOverrideStyle(true);
    form.RefreshLayerFrame();
    ASSERT_EQ(f.Model()->rowCount(f.NodeOf("parcels")), 1);

    testsupport::DialogScripts scripts;
    scripts.Then([](QDialog& Dialog) {
        auto& d = dynamic_cast<TFormLayerProperty&>(Dialog);
        EXPECT_EQ(d.LabelLayerName->text(), QStringLiteral("parcels"));
        // The clicks toggle: the zoom range goes from off to on, while the uniform style, switched
        // on above, goes off.
        d.CheckBoxZoomUse->click();
        d.EditZoomMin->setText(QStringLiteral("10"));
        d.EditZoomMax->setText(QStringLiteral("2500"));
        d.CheckBoxOverrideStyle->click();
        d.BOk->click();
    });
    // A double click right of the visibility spot opens the properties.
    const QRect row = f.TreeMapLayers->visualRect(f.NodeOf("parcels"));
    // visualRect is in viewport coordinates, so the event goes to the viewport. The offset of 60
    // pixels passes the visibility spot, where a click would have another effect. The dialog has
    // run and closed when this returns.
    testsupport::DoubleClick(f.TreeMapLayers->viewport(), QPoint(row.left() + 60, row.center().y()));
    EXPECT_EQ(scripts.Shown, QStringList{"FormLayerProperty"});
    EXPECT_TRUE(layer.ZoomLayer());
    EXPECT_DOUBLE_EQ(layer.ZoomMin(), 10);
    EXPECT_DOUBLE_EQ(layer.ZoomMax(), 2500);
    EXPECT_FALSE(layer.OverrideStyle());
    // The layer lost its uniform style, so its "style" row goes.
    EXPECT_EQ(f.Model()->rowCount(f.NodeOf("parcels")), 0);

    // Cancelled, nothing changes.
    scripts.Then([](QDialog& Dialog) {
        auto& d = dynamic_cast<TFormLayerProperty&>(Dialog);
        d.CheckBoxVisible->click();
        d.BCancel->click();
    });
    // Reaches the same command through the panel's action and not a double click, so both ways in
    // are covered.
    f.Action(QStringLiteral("ACT_LAYER_PROPERTY"))->trigger();
    EXPECT_EQ(scripts.Shown.size(), 2);
    // The script unticked the visible box before cancelling; the hook returned before SetVisible,
    // so the layer keeps its state.
    EXPECT_TRUE(layer.Visible());
}
