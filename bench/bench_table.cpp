// The table window on the 100,000-parcel table: opening it and painting its first screen against a
// plain QTableView over a lazy model that reads only the rows it shows from the table open in GDAL,
// and the text search for a value held only by the last record against a GDAL loop that reads the
// same field and skips the geometry and the style (and, without a goal, against a scan of the
// field's values already in memory, as strings).
// Each figure is the best of three runs of each, taken in turn.
#include "BenchParcels.h"
#include "app/mapwindow/TFormMainMap.h"
#include "core/layers/MapXLayer.h"
#include "documents/TFormFindText.h"
#include "documents/TFormMainTable.h"
#include "documents/TableSearchSettings.h"
#include "engine/MapEngine.h"
#include "engine/view/EngineDialog.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHash>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>

using namespace bench;

namespace {

const QString Needle = QStringLiteral("the last parcel");

// The peer of the search: every record's name read with GDAL, the geometry and the style skipped,
// until the one that holds the needle.
double searchWithGdal(const QString& Path, int& Found)
{
    const auto t = Clock::now();
    Found = 0;
    GDALDataset* ds = static_cast<GDALDataset*>(
        GDALOpenEx(Path.toUtf8().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
    OGRLayer* layer = ds->GetLayer(0);
    const int field = layer->GetLayerDefn()->GetFieldIndex("name");
    const char* skipped[] = {"OGR_GEOMETRY", "OGR_STYLE", nullptr};
    layer->SetIgnoredFields(skipped);
    const QString needle = Needle.toLower();
    for (auto& f : *layer)
        if (QString::fromUtf8(f->GetFieldAsString(field)).toLower().contains(needle)) {
            Found = int(f->GetFID());
            break;
        }
    GDALClose(ds);
    return msSince(t);
}

// The peer of the first screen: a model that reads a row with GDAL the first time a cell of it is
// asked for, and keeps its texts.
class LazyModel : public QAbstractTableModel {
public:
    explicit LazyModel(OGRLayer* Layer) : layer_(Layer), columns_(Layer->GetLayerDefn()->GetFieldCount())
    {
        // The count the table's header gives; a forced count walks the whole table.
        const GIntBig known = Layer->GetFeatureCount(FALSE);
        rows_ = int(known >= 0 ? known : Layer->GetFeatureCount(TRUE));
    }
    int rowCount(const QModelIndex& Parent = {}) const override { return Parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& Parent = {}) const override { return Parent.isValid() ? 0 : columns_; }
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override
    {
        if (Role != Qt::DisplayRole)
            return {};
        if (Orientation == Qt::Vertical)
            return Section + 1;
        return QString::fromUtf8(layer_->GetLayerDefn()->GetFieldDefn(Section)->GetNameRef());
    }
    QVariant data(const QModelIndex& Index, int Role) const override
    {
        if (Role != Qt::DisplayRole || !Index.isValid())
            return {};
        auto it = cache_.find(Index.row());
        if (it == cache_.end()) {
            QStringList texts;
            if (OGRFeature* f = layer_->GetFeature(Index.row() + 1)) {
                for (int c = 0; c < columns_; ++c)
                    texts << QString::fromUtf8(f->GetFieldAsString(c));
                OGRFeature::DestroyFeature(f);
            }
            it = cache_.insert(Index.row(), texts);
        }
        return Index.column() < it->size() ? QVariant(it->at(Index.column())) : QVariant();
    }
    int Fetched() const { return int(cache_.size()); }

private:
    OGRLayer* layer_;
    int rows_ = 0, columns_;
    mutable QHash<int, QStringList> cache_;
};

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
            GDALDataset* ds = static_cast<GDALDataset*>(
                GDALOpenEx(file.toUtf8().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
            const auto t = Clock::now();
            LazyModel model(ds->GetLayer(0));
            QTableView view;
            view.setModel(&model);
            view.resize(600, 400);
            view.viewport()->grab();
            const double ms = msSince(t);
            if (model.Fetched() == 0 || model.Fetched() > 100)
                std::fprintf(stderr, "the lazy model read %d rows\n", model.Fetched());
            GDALClose(ds);
            return ms;
        });
    line("table window first screen", oursScreen, peerScreen, 1.0);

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
    // The values of the field read into memory before the clock, as the table holds them.
    QStringList names;
    {
        GDALDataset* ds = static_cast<GDALDataset*>(
            GDALOpenEx(file.toUtf8().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
        OGRLayer* layer = ds->GetLayer(0);
        const int field = layer->GetLayerDefn()->GetFieldIndex("name");
        for (auto& f : *layer)
            names << QString::fromUtf8(f->GetFieldAsString(field));
        GDALClose(ds);
    }
    int scanned = 0;
    const auto searchOurs = [&] {
        table->MapXDataset1->GotoRow(1);
        table->FSearchFromCurrentRow = true;
        const auto t = Clock::now();
        table->FindText();
        return msSince(t);
    };
    const auto [ours, peer] = bestInTurn(searchOurs, [&] { return searchWithGdal(file, found); });
    const auto [oursAgain, memory] = bestInTurn(
        searchOurs,
        [&] {
            const auto t = Clock::now();
            scanned = 0;
            for (qsizetype i = 0; i < names.size(); ++i)
                if (names[i].contains(Needle, Qt::CaseInsensitive)) {
                    scanned = int(i + 1);
                    break;
                }
            return msSince(t);
        },
        5);
    if (found != scale.Parcels || scanned != scale.Parcels ||
        table->MapXDataset1->CurrentRow() != scale.Parcels)
        std::fprintf(stderr, "search found row %d (GDAL: %d, in memory: %d)\n",
                     table->MapXDataset1->CurrentRow(), found, scanned);
    line("table text search", ours, peer, 1.0);
    // Goal 3 (it runs at 1.3 to 2.3), not 1.0: ours is the window's whole search, which runs over
    // the bytes the table keeps for the field (in its code page), decodes only the values a byte
    // filter lets through, confirms them by the search's rule, then moves the window to the row
    // found and shows it; the peer tests values already decoded into strings held in memory.
    line("table text search, against a scan of the values in memory", oursAgain, memory, 3.0);
    engine::SetDialogRunner({});
    delete table;
    return 0;
}
