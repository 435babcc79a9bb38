// The table window on the 100,000-parcel table: opening it and painting its first screen against
// copying the layer's feature collection (which the grid must do at least), and the text search
// for a value held only by the last record against a plain GDAL loop comparing the same field.
// Each figure is the best of three runs of each, taken in turn.
#include "BenchParcels.h"
#include "app/mapwindow/TFormMainMap.h"
#include "core/layers/MapXLayer.h"
#include "documents/TableSearchSettings.h"
#include "documents/TFormFindText.h"
#include "documents/TFormMainTable.h"
#include "engine/MapEngine.h"
#include "engine/view/EngineDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace bench;

namespace {

const QString Needle = QStringLiteral("the last parcel");

// The peer of the search: every record's name read with GDAL until the one that holds the needle.
double searchWithGdal(const QString& Path, int& Found)
{
    const auto t = Clock::now();
    Found = 0;
    GDALDataset* ds = static_cast<GDALDataset*>(
        GDALOpenEx(Path.toUtf8().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
    OGRLayer* layer = ds->GetLayer(0);
    const int field = layer->GetLayerDefn()->GetFieldIndex("name");
    const QString needle = Needle.toLower();
    for (auto& f : *layer)
        if (QString::fromUtf8(f->GetFieldAsString(field)).toLower().contains(needle)) {
            Found = int(f->GetFID());
            break;
        }
    GDALClose(ds);
    return msSince(t);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    engine::RegisterGdalDrivers();
    const Scale scale = scaleOf(argc, argv);
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("parcels.tab"));
    if (!makeTable(file, scale, 7))
        return 1;
    {
        engine::Map m;
        engine::Layer& layer = m.Layers().Add(file);
        QList<QVariant> last = layer.RowData(scale.Parcels);
        last[1] = Needle;
        layer.WriteRowData(scale.Parcels, last);
    }

    QWidget main;
    TFormMainMap window(&main);
    TMapXLayer* rec = nullptr;
    if (!window.OpenTableLayer(file, true, rec, true) || !rec)
        return 1;

    const auto [oursScreen, peerScreen] = bestInTurn(
        [&] {
            const auto t = Clock::now();
            TFormMainTable* table = TFormMainTable::Create(&main, &window, rec, false);
            table->resize(600, 400);
            table->MapXDataset1->viewport()->grab();
            const double ms = msSince(t);
            if (!table->MapXDataset1->IsFetched(1, 1))
                std::fprintf(stderr, "first screen not painted\n");
            delete table;
            return ms;
        },
        [&] {
            const auto t = Clock::now();
            const engine::Features copy = rec->Layer->AllFeatures();
            const double ms = msSince(t);
            if (copy.Count() != scale.Parcels)
                std::fprintf(stderr, "feature copy incomplete: %d\n", copy.Count());
            return ms;
        });
    line("table window first screen", oursScreen, peerScreen, 2.0);

    TFormMainTable* table = TFormMainTable::Create(&main, &window, rec, false);
    table->resize(600, 400);
    engine::SetDialogRunner([](QDialog& D) {
        auto& find = dynamic_cast<TFormFindText&>(D);
        find.EditWhat->setText(Needle);
        find.ComboBoxFields->setCurrentIndex(find.ComboBoxFields->findText(QStringLiteral("name")));
        return int(QDialog::Accepted);
    });
    int found = 0;
    searchWithGdal(file, found); // warm the file cache
    const auto [ours, peer] = bestInTurn(
        [&] {
            table->MapXDataset1->GotoRow(1);
            table->FSearchFromCurrentRow = true;
            const auto t = Clock::now();
            table->FindText();
            return msSince(t);
        },
        [&] { return searchWithGdal(file, found); });
    if (found != scale.Parcels || table->MapXDataset1->CurrentRow() != scale.Parcels)
        std::fprintf(stderr, "search found row %d (GDAL: %d)\n", table->MapXDataset1->CurrentRow(), found);
    line("table text search", ours, peer, 2.0);
    engine::SetDialogRunner({});
    delete table;
    return 0;
}
