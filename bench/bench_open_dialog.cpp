// Listing a folder of 20,000 map sheets in the open dialog: ShowFolder for "Таблицы Mapinfo (*.tab)"
// sorted by name with the list view laid out and painted, against QDir::entryInfoList of the same
// folder with the same filter, sorted by name, put into a plain model of name, type and date (the
// date read as a row is shown) in a tree view of the same size and columns, laid out and painted.
// Each figure is the best of three runs, taken in turn.
#include "BenchParcels.h"
#include "app/open/TFormOpenDialog.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>

namespace {

// The files of a listing as a user of Qt shows them: the file's name, its type and its date.
class PeerFilesModel : public QAbstractTableModel {
public:
    void SetFiles(QFileInfoList Files)
    {
        beginResetModel();
        files_ = std::move(Files);
        endResetModel();
    }
    int rowCount(const QModelIndex& Parent = QModelIndex()) const override
    {
        return Parent.isValid() ? 0 : int(files_.size());
    }
    int columnCount(const QModelIndex& Parent = QModelIndex()) const override { return Parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override
    {
        if (!Index.isValid() || Role != Qt::DisplayRole)
            return {};
        const QFileInfo& file = files_[Index.row()];
        switch (Index.column()) {
        case 0:
            return file.fileName();
        case 1:
            return QString();
        default:
            return file.lastModified().toString(QStringLiteral("yyyy.MM.dd hh:mm"));
        }
    }
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override
    {
        if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole)
            return {};
        static const char* const captions[] = {"Имя", "Тип", "Дата изменения"};
        return QString::fromUtf8(captions[Section]);
    }

private:
    QFileInfoList files_;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    constexpr int Files = 20000;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    for (int i = 0; i < Files; ++i) {
        QFile file(
            dir.filePath(QStringLiteral("M-36-%1.tab").arg((i * 7919) % Files, 5, 10, QLatin1Char('0'))));
        if (!file.open(QIODevice::WriteOnly))
            return 1;
    }
    // Other files of a sheet set, which the type leaves out.
    for (int i = 0; i < Files / 4; ++i)
        QFile(dir.filePath(QStringLiteral("M-36-%1.dat").arg(i, 5, 10, QLatin1Char('0'))))
            .open(QIODevice::WriteOnly);

    TFormOpenDialog dialog(nullptr, {dir.path()});
    dialog.show();
    QApplication::processEvents();
    // The peer's view: the size and columns of the dialog's list.
    PeerFilesModel peerModel;
    QTreeView peerView;
    peerView.setModel(&peerModel);
    peerView.setRootIsDecorated(false);
    peerView.setUniformRowHeights(true);
    peerView.setSelectionMode(QAbstractItemView::ExtendedSelection);
    peerView.setSelectionBehavior(QAbstractItemView::SelectRows);
    peerView.setColumnWidth(0, dialog.ListViewFiles->columnWidth(0));
    peerView.setColumnWidth(1, dialog.ListViewFiles->columnWidth(1));
    peerView.resize(dialog.ListViewFiles->size());
    peerView.show();
    QApplication::processEvents();
    double ours = 1e300, peer = 1e300;
    for (int run = 0; run < 3; ++run) {
        auto t = bench::Clock::now();
        dialog.ShowFolder(dir.path());
        dialog.ListViewFiles->doItemsLayout();
        dialog.ListViewFiles->viewport()->repaint();
        ours = std::min(ours, bench::msSince(t));
        if (dialog.ListedNames().size() != Files) {
            std::fprintf(stderr, "listed %d files\n", int(dialog.ListedNames().size()));
            return 1;
        }

        t = bench::Clock::now();
        const QFileInfoList list =
            QDir(dir.path()).entryInfoList({QStringLiteral("*.tab")}, QDir::Files, QDir::Name);
        peerModel.SetFiles(list);
        peerView.doItemsLayout();
        peerView.viewport()->repaint();
        peer = std::min(peer, bench::msSince(t));
        if (list.size() != Files || peerModel.rowCount() != Files)
            return 1;
    }
    bench::line("open_dialog_list", ours, peer, 1.0);
    return 0;
}
