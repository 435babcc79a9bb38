// Listing a folder of 20,000 map sheets in the open dialog: ShowFolder for "Таблицы Mapinfo (*.tab)"
// sorted by name with the list view laid out and painted, against QDir::entryInfoList of the same
// folder with the same filter, sorted by name. Each figure is the best of three runs, taken in turn.
#include "BenchParcels.h"
#include "app/open/TFormOpenDialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>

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
        peer = std::min(peer, bench::msSince(t));
        if (list.size() != Files)
            return 1;
    }
    bench::line("open_dialog_list", ours, peer, 2.0);
    return 0;
}
