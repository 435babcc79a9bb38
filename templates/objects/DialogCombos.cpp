/*
 * Builds the item lists of the dialogs and puts them into combo and list boxes. A kind number
 * selects the list: fixed texts, names from the number tables, captions from the host, or lines
 * and file names read from disk. File kinds go through FillFileList and the others through
 * DialogComboItems, but both end in addItems, which appends the items and then settles the
 * selection. Nothing is cached, so a list reflects the disk and the host at the moment of the
 * call.
 */
#include "templates/objects/DialogCombos.h"

#include "core/base/Files.h"
#include "core/base/GlobalVar.h"
#include "core/templates/TemplateNames.h"
#include "engine/support/Cp1251.h"
#include "templates/format/ObjsFiles.h"
#include "templates/host/ReportsHost.h"
#include "templates/names/InfoItems.h"
#include "templates/names/TextLayoutNames.h"

#include <QComboBox>
#include <QFile>
#include <QListWidget>

namespace {

// The pen styles with "Нет" first, as the dialogs offer them.
QStringList penStyleItems()
{
    QStringList items{PenStyleName(tpsClear)};
    // The loop needs the styles from tpsSolid to tpsDashDotDot to be consecutive numbers.
    for (int s = tpsSolid; s <= tpsDashDotDot; ++s)
        items << PenStyleName(s);
    return items;
}

QStringList hatchItems()
{
    QStringList items;
    // These are pattern numbers in display order, so a row in the list is not its pattern number:
    // row 1 is pattern 5. A choice has to be turned back by its name.
    for (int p : {0, 5, 6, 3, 4, 2, 1, 7, 8, 9, 10})
        items << BrushPatternName(p);
    return items;
}

// The expression builder's items by code; 0 is the separator "---".
QStringList infoItems()
{
    // The order is that of the list, not of the codes, and some codes, such as 3, 17 and 21, are
    // not offered. A 0 needs its own text because InfoItemName gives "" for it.
    static constexpr int codes[] = {1,  2,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 18, 19,
                                    20, 22, 0,  45, 29, 30, 31, 32, 33, 34, 35, 36, 37, 39, 40, 41, 42,
                                    43, 44, 0,  46, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 62,
                                    60, 61, 63, 0,  64, 65, 66, 67, 68, 69, 0,  81, 84, 83, 82, 0,  80};
    QStringList items;
    for (int code : codes)
        items << (code ? InfoItemName(code) : QStringLiteral("---"));
    return items;
}

// The code list's lines in file order, a leading "*" removed, empty lines skipped, up to the line that
// starts the newer classifier.
QStringList landUseCodes()
{
    QFile file(GlobalVar.Settings.AppDir + QStringLiteral("/code_6zem.txt"));
    // Without the file the list is empty and no error is reported.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList items;
    const QString stop = QStringLiteral("Новый классификатор по 1051");
    for (QString line : engine::Cp1251Decode(file.readAll()).split(QLatin1Char('\n'))) {
        // The carriage return goes first; with it the stop line of a file with Windows line ends
        // would not match below.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line == stop)
            break;
        // The "*" is removed after the stop test and before the empty test, so a line holding only
        // "*" is dropped.
        if (line.startsWith(QLatin1Char('*')))
            line.remove(0, 1);
        if (!line.isEmpty())
            items << line;
    }
    return items;
}

QStringList mapWindowCaptions(ReportsHost* Host)
{
    // "[нет]" is offered even without a host, so that having no map window can be chosen.
    QStringList items{QStringLiteral("[нет]")};
    if (Host)
        items << Host->MapWindowCaptions();
    return items;
}

QString fileMasks(int Kind)
{
    switch (Kind) {
    case dckTemplateFiles:
        return QStringLiteral("*.pet");
    case dckLibraryFiles:
        return QStringLiteral("*.peo");
    case dckStandardFiles:
        return QStringLiteral("*.pes");
    default:
        // The empty mask tells FillFileList that the kind has no files, and the control is then
        // left alone.
        return QString();
    }
}

// Items added to a combo or list; a combo then selects the item equal to its text (without regard
// to case, as a string list finds it) and keeps its text; a list selects its first item or the item
// equal to the text it had.
void addItems(QWidget* Control, const QStringList& Items, bool SelectFirstInList)
{
    if (auto* combo = qobject_cast<QComboBox*>(Control)) {
        // The text is taken before the items are added, because a combo that was empty selects its
        // first item by itself and would lose it.
        const QString text = combo->currentText();
        // Signals are held back so that the passing selections do not reach the dialog as choices
        // of the user.
        const QSignalBlocker block(combo);
        combo->addItems(Items);
        const int at = combo->findText(text, Qt::MatchFixedString);
        // An index of -1, when nothing matches, leaves no item selected.
        combo->setCurrentIndex(at);
        // In an editable combo selecting an index replaces the typed text: "да" would turn into
        // "Да", and an unmatched text would vanish. The text is put back as it was.
        if (combo->isEditable() && combo->currentText() != text)
            combo->setEditText(text);
    } else if (auto* list = qobject_cast<QListWidget*>(Control)) {
        const QString text = list->currentItem() ? list->currentItem()->text() : QString();
        list->addItems(Items);
        if (SelectFirstInList) {
            list->setCurrentRow(list->count() > 0 ? 0 : -1);
        } else {
            // When the old text is not among the items, the list's selection stays as it is.
            const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchFixedString);
            if (!found.isEmpty())
                list->setCurrentItem(found.first());
        }
    }
}

} // namespace

QStringList DialogComboItems(int Kind, ReportsHost* Host)
{
    switch (Kind) {
    case dckYesNo:
        return {QStringLiteral("Да"), QStringLiteral("Нет")};
    case dckPenStyles:
        return penStyleItems();
    case dckDigits:
        return {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                QStringLiteral("5")};
    case dckHatches:
        return hatchItems();
    case dckAligns:
        return AlignNames();
    case dckPositions:
        return PositionNames();
    case dckCorners:
        return {QStringLiteral("Вверху - влева"),    QStringLiteral("Вверху - по центру"),
                QStringLiteral("Вверху - справа"),   QStringLiteral("Внизу - влева"),
                QStringLiteral("Внизу - по центру"), QStringLiteral("Внизу - справа")};
    case dckMapWindows:
        return mapWindowCaptions(Host);
    case dckInfoItems:
        return infoItems();
    case dckLandUseCodes:
        return landUseCodes();
    case dckShortInfoItems: {
        QStringList items;
        for (int code = 1; code <= 6; ++code)
            items << ShortInfoItemName(code);
        return items;
    }
    default:
        // The file kinds 13 to 15 also end here and give no items.
        return {};
    }
}

void FillDialogCombo(QWidget* Control, int Kind, ReportsHost* Host)
{
    addItems(Control, DialogComboItems(Kind, Host), false);
}

void FillFileList(QWidget* Control, int Kind)
{
    const QString masks = fileMasks(Kind);
    if (masks.isEmpty())
        return;
    // Items are added to those already there, so filling a control again without clearing it
    // doubles its entries.
    addItems(Control, ListFolderFiles(ObjsDir(), masks, false), true);
}
