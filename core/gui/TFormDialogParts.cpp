/*
 * Provides the helpers that the dialog's field building and its pickers share: tests of a field's
 * kind, line-break conversion, colours of edits, combo selection, sample drawing and the exchange
 * of settings with a file dialog. The functions keep no state of their own; a colour is stored in
 * a property of its edit, where the pickers read it back. Settings are applied before a file
 * dialog runs and read back after it is accepted, so the chosen filter is kept for the next
 * opening.
 */
#include "core/gui/TFormDialogParts.h"

#include "core/base/Files.h"
#include "core/base/GlobalVar.h"
#include "core/coords/Projections.h"
#include "core/gui/DialogValues.h"
#include "core/gui/EditFilters.h"
#include "core/gui/ExpressionEditor.h"
#include "core/gui/OfficeJobs.h"
#include "core/gui/TFormDlgMapProj.h"
#include "core/gui/TFormSymbolPick.h"
#include "core/gui/UserColors.h"
#include "core/settings/StyleText.h"
#include "core/templates/TemplateColors.h"
#include "core/templates/TemplateDrawing.h"
#include "core/templates/TemplateNames.h"
#include "engine/Style.h"
#include "engine/view/EngineDialog.h"
#include "engine/view/StyleDialogs.h"
#include "engine/view/StyleSamples.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tformdialog {

// Relies on the style kinds being consecutive values from dfSymbolStyle to dfTextStyle; a new one
// must go inside that range. hasPickerButton leaves them out because addField gives them a sample
// button instead.
bool isStyleKind(int Kind)
{
    return Kind >= dfSymbolStyle && Kind <= dfTextStyle;
}

// The edits of these kinds are read-only, so space has no other use in them. Expression and file
// edits accept typing, and there a space must remain a character.
bool pickedBySpace(int Kind)
{
    return Kind == dfColor || Kind == dfRichText || Kind == dfMap || Kind == dfFont || Kind == dfProjection;
}

bool hasPickerButton(int Kind)
{
    return pickedBySpace(Kind) || Kind == dfExpression || Kind == dfOpenFile || Kind == dfSaveFile;
}

int rightOf(const QWidget* W)
{
    return W->x() + W->width();
}

QString toDisplayLines(const QString& Text)
{
    QString t = Text;
    // Pairs go first; otherwise "\r\n" would turn into two line breaks. "a\r\nb\rc" becomes three
    // lines.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

// Not an exact inverse of toDisplayLines: a text that came with "\r\n" goes back with a single
// "\r".
QString fromDisplayLines(const QString& Text)
{
    QString t = Text;
    t.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return t;
}

void setEditColor(QLineEdit* Edit, qint32 Colour)
{
    Edit->setProperty(ColorProperty, Colour);
    QPalette pal = Edit->palette();
    QColor shown = TemplateQColor(Colour); // system colours in the palette's colours
    if (!shown.isValid())                  // "clNone"
        shown = pal.color(QPalette::Button);
    pal.setColor(QPalette::Base, shown);
    pal.setColor(QPalette::Window, shown);
    Edit->setPalette(pal);
}

void setSampleColor(QLineEdit* Edit, qint32 Colour)
{
    Edit->setProperty(ColorProperty, Colour);
    QPalette pal = Edit->palette();
    QColor shown = TemplateQColor(Colour);
    if (!shown.isValid()) // "clNone": the text as the palette draws it
        shown = QGuiApplication::palette().color(QPalette::Text);
    pal.setColor(QPalette::Text, shown);
    Edit->setPalette(pal);
}

void setButtonFaceBackground(QLineEdit* Edit)
{
    QPalette pal = Edit->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Button));
    Edit->setPalette(pal);
}

void selectKeepingText(QComboBox* Combo, int Index, const QString& Text)
{
    // Blocking the combo's signals keeps its listeners from taking this change for a choice by the
    // user.
    const QSignalBlocker block(Combo);
    Combo->setCurrentIndex(Index);
    if (Combo->isEditable() && Combo->currentText() != Text)
        Combo->setEditText(Text);
}

// With duplicate texts the first item wins; -1 means that no item matches.
int itemOfText(const QComboBox* Combo, const QString& Text)
{
    for (int i = 0; i < Combo->count(); ++i)
        if (Combo->itemText(i).compare(Text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void drawComboSample(QPainter& P, const QRect& R, int IconKind, const QString& Text)
{
    // Clip, scale and pen are changed below, and the item delegate goes on to draw its frame with
    // the same painter, so the state has to be restored. An IconKind other than 1 or 3 leaves the
    // rectangle plain white.
    P.save();
    P.fillRect(R, Qt::white);
    P.setPen(Qt::black);
    if (IconKind == 1) {
        const int style = PenStyleFromName(Text, 0);
        if (style == tpsClear) {
            P.drawText(R, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("[нет]"));
        } else {
            QPen pen(Qt::black, 1, TemplPenStyle(style));
            P.setPen(pen);
            // The line runs through the middle: a top of 10 and a height of 24 give y = 22.
            const int y = R.top() + int(std::nearbyint(R.height() / 2.0));
            P.drawLine(R.left(), y, R.left() + R.width(), y);
        }
    } else if (IconKind == 3) {
        const int pattern = BrushPatternFromName(Text, 0);
        if (pattern == 0) {
            P.drawText(R, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("[нет]"));
        } else {
            TTemplBrush brush;
            brush.Color = 0;
            brush.Style = quint8(pattern);
            brush.UseBackground = false;
            TTemplBorder border;
            border.Color = 0xFFFFFF;
            border.Width = 1;
            // The picture is 4 pixels smaller than R each way, so 100 by 20 gives 96 by 16. The
            // minimum of 1 keeps the scale below from dividing by zero in a tiny cell.
            const QRect size(0, 0, std::max(1, R.width() - 4), std::max(1, R.height() - 4));
            const QPicture picture = CreateRegionMetafile(brush, size, border, false);
            QRect target;
            GrowRect(R, -2, target);
            P.setClipRect(target);
            P.translate(target.topLeft());
            P.scale(double(target.width()) / size.width(), double(target.height()) / size.height());
            P.drawPicture(0, 0, picture);
        }
    }
    P.restore();
}

void applyFileDialogSettings(QFileDialog& Dialog, const TFileDialogSettings& Settings)
{
    Dialog.setOption(QFileDialog::DontUseNativeDialog);
    const QStringList filters = FileDialogNameFilters(Settings.Filter);
    Dialog.setNameFilters(filters);
    // FilterIndex counts from 1, so 1 selects filters.at(0). Zero or a number past the end leaves
    // the dialog's own selection.
    if (Settings.FilterIndex >= 1 && Settings.FilterIndex <= filters.size())
        Dialog.selectNameFilter(filters.at(Settings.FilterIndex - 1));
    Dialog.setDefaultSuffix(Settings.DefaultExt);
    if (!Settings.FileName.isEmpty()) {
        const QFileInfo info(Settings.FileName);
        // QFileInfo reports "." as the path of a bare file name; the dialog then keeps its current
        // directory.
        if (!info.path().isEmpty() && info.path() != QStringLiteral("."))
            Dialog.setDirectory(info.path());
        Dialog.selectFile(info.fileName());
    }
}

void readFileDialogSettings(const QFileDialog& Dialog, TFileDialogSettings& Settings)
{
    // The position is turned back to counting from 1; if the filter is not found, the old index
    // stays. Only the first file is stored, so callers that allow several take the full list from
    // the dialog.
    const int index = int(Dialog.nameFilters().indexOf(Dialog.selectedNameFilter()));
    if (index >= 0)
        Settings.FilterIndex = index + 1;
    const QStringList files = Dialog.selectedFiles();
    if (!files.isEmpty())
        Settings.FileName = files.first();
}

} // namespace tformdialog
