// Shared pieces of the table-tool tests (column update, selection by style, find and replace,
// record ranges): tables of chosen fields and objects, the layers and records of the one map
// window, the selection as row keys and the texts the user was shown.
#pragma once

#include "TableWindowTestSupport.h"

#include "core/layers/MapXLayer.h"
#include "engine/Layer.h"

#include <QComboBox>
#include <algorithm>

class TableToolsTest : public TableWindowTest {
protected:
    // A rectangle with its lower left corner at (X, Y).
    engine::Feature Rect(double X, double Y, double W, double H, const engine::Style& Style = engine::Style())
    {
        engine::Points p;
        p.AddXY(X, Y);
        p.AddXY(X + W, Y);
        p.AddXY(X + W, Y + H);
        p.AddXY(X, Y + H);
        return Factory.FeatureFactory().CreateRegion(p, Style);
    }
    // A table under the scratch folder with these fields, objects and values (in column order).
    QString Objects(const QString& Relative, const engine::Fields& Fields, const QList<engine::Feature>& List,
                    const QList<QList<QVariant>>& Values = {})
    {
        engine::Features fs;
        for (const engine::Feature& f : List)
            fs.Add(f);
        const QString path = Scratch.file(Relative);
        testsupport::WriteTable(path, Fields, fs, Values);
        return path;
    }

    // Opens Files into one map window of a new main window; Map is that window.
    std::unique_ptr<TFormMain> Open(const QStringList& Files)
    {
        auto form = OpenMain(Files);
        Map = MapOf(*form);
        return form;
    }
    engine::Layer& LayerOf(const QString& Name) { return Map->Map().Layers().Item(Name); }
    TMapXLayer& Record(const QString& Name) { return *Map->FindRecord(Name); }
    // The file the table's edits went to (its working copy).
    QString Edited(const QString& Name) { return EditedFile(Record(Name)); }

    static QList<int> SelectedKeys(const engine::Layer& Layer)
    {
        QList<int> keys;
        for (const engine::Feature& f : Layer.Selection().Clone())
            keys << f.FeatureKey();
        std::sort(keys.begin(), keys.end());
        return keys;
    }
    QStringList Texts(platform::MessageKind Kind) const { return Messages.TextsOfKind(Kind); }
    static void Choose(QComboBox* List, const QString& Text)
    {
        const int i = List->findText(Text, Qt::MatchExactly);
        ASSERT_GE(i, 0) << Text.toStdString();
        List->setCurrentIndex(i);
    }

    engine::Map Factory;
    testsupport::DialogScripts Dialogs;
    TFormMainMap* Map = nullptr;
};
