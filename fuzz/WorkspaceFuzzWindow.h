// A window for the workspace readers whose openers only record their calls: each file "opened"
// becomes a memory layer with one square and a labelled field, so that the keys after it reach a
// real layer; missing files are skipped, located or the reading stopped by turns.
#pragma once

#include "FuzzApplication.h"
#include "core/base/Messages.h"
#include "documents/WorkspaceFormat.h"
#include "documents/WorkspaceWindow.h"
#include "engine/MapEngine.h"

#include <cstdlib>

// The workspace reader drives the virtual methods; the public lists and Asked keep what it did,
// and an argument that breaks a rule ends the run with abort. Map_ holds the layers and Records_
// the records that wrap them, so each opener that succeeds adds to both.
class FuzzWorkspaceWindow : public TWorkspaceWindow {
public:
    struct OpenCall {
        QString File, Ext;
        bool ReadOnly = false;
    };
    QList<OpenCall> Opened;
    QStringList Restored;
    int Asked = 0;

    // The body runs before the members go, so the records are deleted while Map_ and its layers
    // still exist.
    ~FuzzWorkspaceWindow() override { qDeleteAll(Records_); }

    engine::Map& Map() override { return Map_; }
    const TMapXLayerList& Layers() const override { return Records_; }
    // Query layers are not made here: the keys after one are passed over.
    bool OpenQueryLayer(const QString& QueryText, TMapXLayer*& Record) override
    {
        Queries.append(QueryText);
        Record = nullptr;
        return false;
    }
    QStringList Queries;
    bool OpenLayerFile(const QString& File, const QString& Ext, bool ReadOnly, bool,
                       TMapXLayer*& Record) override
    {
        // A name must arrive without the " [readonly]" marker; that state is taken from ReadOnly
        // alone.
        if (File.isEmpty() || File.contains(QStringLiteral(" [readonly]")))
            std::abort();
        // Recorded before the extension is looked at, so refused files count too: a .dbf followed
        // by a .tab names the layer of the second l2.
        Opened.append({File, Ext, ReadOnly});
        Record = nullptr;
        if (Ext != QStringLiteral(".tab") && Ext != QStringLiteral(".shp"))
            return false;
        engine::Fields fields;
        fields.AddStringField(QStringLiteral("name"), 20);
        engine::Features objects;
        engine::Points square;
        square.AddXY(0, 0);
        square.AddXY(10, 0);
        square.AddXY(10, 10);
        objects.Add(Map_.FeatureFactory().CreateRegion(square));
        const QString name = QStringLiteral("l%1").arg(Opened.size());
        engine::LayerInfo info(engine::LayerInfo::Temporary);
        info.AddParameter(QStringLiteral("Name"), name);
        info.AddParameter(QStringLiteral("TableStorageType"), QStringLiteral("MemTable"));
        info.AddParameter(QStringLiteral("Fields"), fields);
        info.AddParameter(QStringLiteral("Features"), objects);
        info.AddParameter(QStringLiteral("AutoCreateDataset"), QStringLiteral("1"));
        info.AddParameter(QStringLiteral("DatasetName"), name);
        // Added at position 1 and fetched from position 1 below, so the record wraps the layer
        // just made.
        Map_.Layers().Add(info, 1);
        Record = new TMapXLayer(Map_.Layers().ItemPtr(1));
        Record->Map = &Map_;
        Record->FileName = File;
        Record->ReadOnly = ReadOnly;
        // The window keeps ownership; the caller's Record is a plain pointer that it must not
        // delete.
        Records_.append(Record);
        return true;
    }
    void AddCosmeticLayer() override
    {
        Map_.Layers().CreateLayer(CosmeticLayerName, QString(), 1);
        Records_.append(new TMapXLayer(Map_.Layers().ItemPtr(1)));
    }
    // A cosmetic layer alone is enough, since it adds a record too.
    bool HasCatalogue() const override { return !Records_.isEmpty(); }
    void RestoreWorkSet(const QString& Params) override
    {
        Restored << Params;
        // Every list item becomes one entry.
        const TWorkSetLists lists = ParseWorkSetParams(Params);
        // Part 1 lists the plots and part 2 the points: "a;1,2;3" must give two plots and one
        // point. A part that is absent or empty is not checked, because counting commas plus one
        // would demand an entry from it.
        const QStringList parts = Params.split(QLatin1Char(';'));
        if (!parts.value(1).isEmpty() && lists.Plots.size() != parts.value(1).count(QLatin1Char(',')) + 1)
            std::abort();
        if (!parts.value(2).isEmpty() && lists.Points.size() != parts.value(2).count(QLatin1Char(',')) + 1)
            std::abort();
    }
    QString& DmfCatalogue() override { return Dmf_; }
    bool LoadLinkedDmf(const QString&) override { return true; }
    void SetCoordPrecision(int Digits) override
    {
        if (Digits < 2 || Digits > 4)
            std::abort();
    }
    std::unique_ptr<TMissingFileQuestion> NewMissingFileQuestion(const QString&) override
    {
        class Question : public TMissingFileQuestion {
        public:
            // Holds a reference to the window's counter, so the turns carry on from one question
            // object to the next; a question must not outlive its window.
            explicit Question(int& Asked) : Asked_(Asked) {}
            bool SkipAll() const override { return false; }
            int Ask(const QString& Missing, QString& Found) override
            {
                if (Missing.isEmpty())
                    std::abort();
                // The first call ignores the file, the second names a replacement, the third
                // cancels and the fourth ignores again. Found is set only along with mrYes.
                switch (Asked_++ % 3) {
                case 0:
                    return mrIgnore;
                case 1:
                    Found = QStringLiteral("/nonexistent/located.tab");
                    return mrYes;
                default:
                    return mrCancel;
                }
            }

        private:
            int& Asked_;
        };
        return std::make_unique<Question>(Asked);
    }

private:
    engine::Map Map_;
    TMapXLayerList Records_;
    QString Dmf_;
};

// The offscreen application the engine's styles and fonts need, made once; message boxes only
// fill LastMessage.
inline void FuzzWorkspaceSetup()
{
    FuzzApplication();
    SilentMode = true;
}
