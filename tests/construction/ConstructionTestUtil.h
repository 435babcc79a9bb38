// A shown map window with an editable MapInfo table, with this library's dispatchers and the
// construction-tool branch installed for one test, and the globals the constructions change put
// back afterwards.
#pragma once

#include "app/mapwindow/ConstructionToolBranch.h"

#include "app/MainMapDrawUtil.h"
#include "common/DialogScripts.h"
#include "construction/ConstructionSettings.h"
#include "construction/InstallConstruction.h"
#include "construction/MapOperation.h"
#include "construction/OperationFrame.h"
#include "core/gui/TFormDialog.h"
#include "core/settings/MapGlobal.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <map>
#include <vector>

namespace constructiontest {

// RememberedParams, ConstructionParams, CurrentStyle, SaveBuildPoints and FormDialog as a test found them.
struct GlobalsScope {
    TRememberedParams Params = RememberedParams;
    TConstructionParams Construction = ConstructionParams;
    engine::Style Style = CurrentStyle;
    bool SaveBuild = SaveBuildPoints;
    QPointer<TFormDialog> Dialog = FormDialog;
    QString Message = LastMessage;
    ~GlobalsScope()
    {
        RememberedParams = Params;
        ConstructionParams = Construction;
        CurrentStyle = Style;
        SaveBuildPoints = SaveBuild;
        FormDialog = Dialog;
        LastMessage = Message;
    }
};

// The unit tables that the program's start builds, for windows made while the object lives (they
// name their units when they open).
struct UnitNamesScope {
    QList<mxUnitRec> Distance = DistanceUnits;
    UnitNamesScope() { DistanceUnits = BuildDistanceUnits(); }
    ~UnitNamesScope() { DistanceUnits = Distance; }
};

class ConstructionWindow : public drawtest::DrawWindow {
public:
    GlobalsScope Globals;
    TOperationTablesScope Tables;
    TFormDialog Dialog;

    explicit ConstructionWindow(int PreferredKind = 0) : drawtest::DrawWindow(PreferredKind)
    {
        InstallConstruction();
        InstallConstructionToolBranch();
        FormDialog = &Dialog;
        SaveBuildPoints = false;
    }

    // The point symbols of a layer as (x, y), in table order.
    static std::vector<std::pair<double, double>> SymbolPoints(engine::Layer& Layer)
    {
        std::vector<std::pair<double, double>> points;
        const engine::Features all = Layer.AllFeatures();
        for (int i = 1; i <= all.Count(); ++i) {
            const engine::Feature& f = all.Item(i);
            if (f.Type() == engine::FeatureType::Symbol)
                points.emplace_back(f.CenterX(), f.CenterY());
        }
        return points;
    }
    // The pending constructed point, when one is shown on the creation layer.
    std::vector<std::pair<double, double>> Pending() const
    {
        engine::Layer* layer = W->CreationLayer();
        if (!layer || !W->FPendingObject || !W->FPendingFeature)
            return {};
        const engine::Feature shown = layer->GetFeatureByID(W->FPendingObject->FeatureKey());
        return {{shown.CenterX(), shown.CenterY()}};
    }
};

// Answers "Создание точек на заданном расстоянии" with a table text and a step text.
inline void AnswerPointsDialog(testsupport::DialogScripts& Dialogs, TFormDialog& Form, const QString& Table,
                               const QString& Step)
{
    Dialogs.Then([&Form, Table, Step](QDialog&) {
        auto* combo = qobject_cast<QComboBox*>(Form.FieldControl(QStringLiteral("B0")));
        auto* edit = qobject_cast<QLineEdit*>(Form.FieldControl(QStringLiteral("B2")));
        ASSERT_NE(combo, nullptr);
        ASSERT_NE(edit, nullptr);
        // The first layer chosen, then the name typed over it, as a user edits the list's text.
        if (combo->count() > 0)
            combo->setCurrentIndex(0);
        combo->setEditText(Table);
        edit->setText(Step);
        Form.BSave->click();
        if (Form.isVisible()) {
            ADD_FAILURE() << "the dialog refused " << Table.toStdString() << " / " << Step.toStdString()
                          << ": " << edit->text().toStdString();
            Form.reject();
        }
    });
}

// ---- The parameter dialogs of the surveying constructions ----

using Fields = std::vector<std::pair<const char*, QString>>;

// What a dialog offered when it was shown: the text or value of each named field.
using Offered = std::map<QString, QString>;

inline QString FieldText(QWidget* W)
{
    if (auto* spin = qobject_cast<QSpinBox*>(W))
        return QString::number(spin->value());
    if (auto* edit = qobject_cast<QLineEdit*>(W))
        return edit->text();
    if (auto* label = qobject_cast<QLabel*>(W))
        return label->text();
    return QString();
}

// Answers the next dialog, which must be Name: notes what it offered, fills the fields and presses
// "Ок"; with Cancel set it presses "Отменить" instead, after a refused "Ок" when values are given.
inline void Answer(testsupport::DialogScripts& Dialogs, const char* Name, Fields Values,
                   Offered* Seen = nullptr, bool Cancel = false)
{
    Dialogs.Then([Name, Values, Seen, Cancel](QDialog& D) {
        EXPECT_EQ(D.objectName(), QString::fromLatin1(Name));
        if (Seen)
            for (QWidget* w : D.findChildren<QWidget*>())
                if (!w->objectName().isEmpty())
                    (*Seen)[w->objectName()] = FieldText(w);
        for (const auto& [field, value] : Values) {
            QWidget* w = D.findChild<QWidget*>(QString::fromLatin1(field));
            ASSERT_NE(w, nullptr) << field;
            if (auto* spin = qobject_cast<QSpinBox*>(w))
                spin->setValue(value.toInt());
            else if (auto* edit = qobject_cast<QLineEdit*>(w))
                edit->setText(value);
        }
        if (Cancel) {
            // Values to refuse first, when given.
            if (!Values.empty()) {
                D.findChild<QPushButton*>(QStringLiteral("BOk"))->click();
                EXPECT_TRUE(D.isVisible());
            }
            D.findChild<QPushButton*>(QStringLiteral("BCancel"))->click();
            return;
        }
        D.findChild<QPushButton*>(QStringLiteral("BOk"))->click();
        if (D.isVisible()) {
            ADD_FAILURE() << Name << " refused its values";
            D.reject();
        }
    });
}

} // namespace constructiontest
