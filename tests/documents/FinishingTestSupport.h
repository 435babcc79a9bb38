// Shared set-up of the tests of the finishing tools (style palette, thematic maps, legends, label
// editing, object chooser): the real main window with the program's map window on MapInfo tables,
// the documents' routines installed for the test, dialogs answered by scripts, the program's
// remembered settings put back afterwards.
#pragma once

#include "app/ObjectTestUtil.h"

#include "common/DialogScripts.h"
#include "common/WidgetInput.h"
#include "core/gui/TFormDialog.h"
#include "core/settings/MapGlobal.h"
#include "documents/DocumentRoutines.h"
#include "documents/DocumentSettings.h"
#include "engine/Selection.h"

#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

class FinishingTest : public objecttest::ObjectCommands {
protected:
    void SetUp() override
    {
        ObjectCommands::SetUp();
        SavedParams = RememberedParams;
        SavedDocumentParams = DocumentParams;
        InstallDocumentRoutines();
    }
    void TearDown() override
    {
        ObjectCommands::TearDown();
        RememberedParams = SavedParams;
        DocumentParams = SavedDocumentParams;
    }

    // The texts shown in boxes of Kind, in order.
    QStringList Texts(platform::MessageKind Kind) const { return Messages.TextsOfKind(Kind); }
    QStringList Balloons() const { return Texts(platform::MessageKind::Balloon); }
    static QList<int> SelectedKeys(const engine::Layer& Layer)
    {
        QList<int> keys;
        for (const engine::Feature& f : Layer.Selection().Clone())
            keys << f.FeatureKey();
        std::sort(keys.begin(), keys.end());
        return keys;
    }
    // A square region of side Side at (X, Y) with a fill colour.
    engine::Feature Square(double X, double Y, double Side, qint32 Fill = 0x00FF00)
    {
        engine::Style s;
        s.SetRegionPattern(2);
        s.SetRegionColor(Fill);
        return Region({mapcommands::Square(X, Y, Side)}, s);
    }
    // The program's parameter dialog answered: field B0 given Text, then "Сохранить".
    void AnswerFormDialog(const QString& Text)
    {
        Dialogs.Then([Text](QDialog& D) {
            auto& d = dynamic_cast<TFormDialog&>(D);
            if (auto* edit = qobject_cast<QLineEdit*>(d.FieldControl(QStringLiteral("B0"))))
                edit->setText(Text);
            d.BSave->click();
        });
    }

    TRememberedParams SavedParams;
    TDocumentParams SavedDocumentParams;
    testsupport::DialogScripts Dialogs;
};
