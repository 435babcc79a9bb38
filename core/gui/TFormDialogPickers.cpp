// The parameter dialog's keys and pickers (colour, font, style, projection, files, expressions) and
// its checks of the values before it closes.
#include "core/gui/TFormDialog.h"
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

using namespace tformdialog;

// ---- keys and pickers ----

bool TFormDialog::eventFilter(QObject* Watched, QEvent* Event)
{
    // Events are taken over only for a field's own control inside FieldsHost; everything else goes
    // to the base class.
    auto* widget = qobject_cast<QWidget*>(Watched);
    if (!widget || !FieldsHost->isAncestorOf(widget))
        return QDialog::eventFilter(Watched, Event);
    const QVariant tag = widget->property(TagProperty);
    // A widget without the property gives an invalid variant, which toInt would turn into 0 and so
    // into the first field.
    if (!tag.isValid())
        return QDialog::eventFilter(Watched, Event);
    const int index = tag.toInt();
    // Captions and buttons carry the same tag as the control, so the index alone is not enough;
    // the widget must also be the slot's Control.
    if (!validField(index) || Fields[size_t(index)].Control != widget)
        return QDialog::eventFilter(Watched, Event);
    // Returning true keeps the double click from the edit, which would otherwise select a word.
    if (Event->type() == QEvent::MouseButtonDblClick) {
        FieldPick(index);
        return true;
    }
    // A key that fieldKey declines returns false here and goes on to the control as ordinary
    // typing.
    if (Event->type() == QEvent::KeyPress)
        return fieldKey(index, static_cast<QKeyEvent*>(Event)->key());
    return QDialog::eventFilter(Watched, Event);
}

// Returns true when the key was used up. F2 counts as used for every watched control, even where
// FieldPick finds nothing to open.
bool TFormDialog::fieldKey(int Index, int Key)
{
    const TCreatedCtrl& f = Fields[size_t(Index)];
    if (Key == Qt::Key_F2 || (Key == Qt::Key_Space && pickedBySpace(f.Kind))) {
        FieldPick(Index);
        return true;
    }
    if (Key == Qt::Key_F12 && f.Kind == dfExpression) {
        if (auto* e = qobject_cast<QLineEdit*>(f.Control)) {
            // insert replaces any selected text and leaves the cursor after the closing mark.
            e->insert(QStringLiteral("«»"));
            return true;
        }
    }
    return false;
}

// The common entry for the picker button, the keys and the double click. It checks the index and
// that the control exists and is enabled, and the kind decides the control's class, so the pick
// methods it calls use their casts without testing them.
void TFormDialog::FieldPick(int Index)
{
    if (!validField(Index))
        return;
    const TCreatedCtrl& f = Fields[size_t(Index)];
    if (!f.Control || !f.Control->isEnabled())
        return;
    switch (f.Kind) {
    case dfColor:
        pickColor(Index);
        break;
    case dfRichText:
        pickRichText();
        break;
    case dfFont:
        pickFont(Index);
        break;
    case dfExpression:
        pickExpression(Index);
        break;
    case dfSymbolStyle:
    case dfLineStyle:
    case dfRegionStyle:
    case dfTextStyle:
        pickStyle(Index);
        break;
    case dfProjection:
        pickProjection(Index);
        break;
    case dfOpenFile:
        pickOpenFile(Index);
        break;
    case dfSaveFile:
        pickSaveFile(Index);
        break;
    default: // the map field has nothing to pick yet
        break;
    }
}

void TFormDialog::pickColor(int Index)
{
    auto* edit = qobject_cast<QLineEdit*>(Fields[size_t(Index)].Control);
    // The picker starts from the stored number, not from the colour on screen, which may be a
    // palette substitute. The edit changes only if PickColor returns true.
    qint32 colour = edit->property(ColorProperty).toInt();
    if (PickColor(this, colour))
        setEditColor(edit, colour);
}

void TFormDialog::pickRichText()
{
    const QString file = RichTextFile();
    // The template is written only when the file is missing, so a document the user has already
    // edited is kept.
    if (!QFileInfo::exists(file)) {
        QSaveFile out(file);
        // QSaveFile puts the file in place only on commit. A failed or short write therefore
        // leaves no partial file that the existence test would accept next time.
        if (!out.open(QIODevice::WriteOnly) || out.write(RichTextTemplate()) != RichTextTemplate().size() ||
            !out.commit()) {
            ShowError(QString(),
                      QStringLiteral("Ошибка записи файла: \"%1\".").arg(QDir::toNativeSeparators(file)));
            return;
        }
    }
    // The document stays open in the word processor for the user; the job's window says how it went.
    StartDocumentJob(file, {}, QString());
}

void TFormDialog::pickFont(int Index)
{
    QWidget* control = Fields[size_t(Index)].Control;
    // The sample edit's own font is the field's value: the dialog starts from it and an accepted
    // choice is stored there.
    QFontDialog dialog(control->font(), this);
    dialog.setObjectName(QStringLiteral("FontDialog1"));
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (engine::RunDialog(dialog) == QDialog::Accepted)
        control->setFont(dialog.selectedFont());
}

void TFormDialog::pickFontColor(int Index)
{
    if (!validField(Index))
        return;
    // The colour button calls this method directly, past FieldPick, so the index, class and
    // enabled state are checked here again.
    auto* sample = qobject_cast<QLineEdit*>(Fields[size_t(Index)].Control);
    if (!sample || !sample->isEnabled())
        return;
    qint32 colour = sample->property(ColorProperty).toInt();
    if (PickColor(this, colour))
        setSampleColor(sample, colour);
}

void TFormDialog::pickExpression(int Index)
{
    auto* edit = qobject_cast<QLineEdit*>(Fields[size_t(Index)].Control);
    // The edit holds an expression of several lines joined by "\r": "a\rb" is edited as two lines
    // and joined the same way. An empty text gives one empty line. If the editor returns false,
    // the text stays untouched.
    QStringList lines = edit->text().split(QLatin1Char('\r'));
    if (EditExpressionLines(lines, this))
        edit->setText(lines.join(QLatin1Char('\r')));
}

void TFormDialog::pickStyle(int Index)
{
    const TCreatedCtrl& f = Fields[size_t(Index)];
    // The pickers receive the very object whose pointer was given to addField, so a choice goes
    // straight into it and there is no copy to hand back. A field without a style has nothing to
    // edit.
    if (!f.Style)
        return;
    bool picked = false;
    switch (f.Kind) {
    case dfSymbolStyle:
        picked = PickSymbolStyle(*f.Style, this);
        break;
    case dfLineStyle:
        picked = engine::PickLine(*f.Style, this);
        break;
    case dfRegionStyle:
        picked = engine::PickRegion(*f.Style, this);
        break;
    // Only dfTextStyle arrives here, since FieldPick sends just the four style kinds to this
    // method.
    default:
        picked = engine::PickText(*f.Style, this);
        break;
    }
    // The sample buttons show drawn images, which would keep the old look until they are redrawn.
    if (picked)
        DrawStyleGlyphs();
}

void TFormDialog::pickProjection(int Index)
{
    const TCreatedCtrl& f = Fields[size_t(Index)];
    // The null test must come first because the second operand dereferences the pointer. The text
    // is then rebuilt from the projection itself, so that the edit and the object agree.
    if (!f.Projection || !PickProjection(*f.Projection, false))
        return;
    QString clause;
    ProjectionClause(*f.Projection, clause);
    auto* edit = qobject_cast<QLineEdit*>(f.Control);
    edit->setText(clause);
    edit->setCursorPosition(0);
}

void TFormDialog::pickOpenFile(int Index)
{
    const TCreatedCtrl& f = Fields[size_t(Index)];
    auto* edit = qobject_cast<QLineEdit*>(f.Control);
    // The edit may hold several paths joined by semicolons; the dialog starts from the first, so
    // "a.txt;b.txt" opens at a.txt.
    OpenDialog1.FileName = edit->text().section(QLatin1Char(';'), 0, 0);
    QFileDialog dialog(this, QStringLiteral("Открыть файл"));
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(OpenDialog1.MultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    applyFileDialogSettings(dialog, OpenDialog1);
    if (engine::RunDialog(dialog) != QDialog::Accepted)
        return;
    readFileDialogSettings(dialog, OpenDialog1);
    // The settings keep only the first path, so the complete selection is taken from the dialog.
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return;
    edit->setText(OpenDialog1.MultiSelect ? files.join(QLatin1Char(';')) : files.first());
    // A linked field gets a suggested output path beside the first picked file. Only the last
    // suffix is replaced: "/data/map.v1.tab" with a default extension of "txt" gives
    // "/data/map.v1.txt". A link of -1 marks a field without one.
    const int linked = f.LinkedField;
    if (!validField(linked))
        return;
    if (auto* target = qobject_cast<QLineEdit*>(Fields[size_t(linked)].Control)) {
        const QFileInfo picked(files.first());
        target->setText(picked.path() + QLatin1Char('/') + picked.completeBaseName() + QLatin1Char('.') +
                        SaveDialog1.DefaultExt);
    }
}

void TFormDialog::pickSaveFile(int Index)
{
    auto* edit = qobject_cast<QLineEdit*>(Fields[size_t(Index)].Control);
    SaveDialog1.FileName = edit->text();
    QFileDialog dialog(this, QStringLiteral("Сохранить файл"));
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The overwrite question is left to checkValue, which asks it on accepting and so also covers
    // a path typed by hand. Asking here too would put the same question twice.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    applyFileDialogSettings(dialog, SaveDialog1);
    if (engine::RunDialog(dialog) != QDialog::Accepted)
        return;
    readFileDialogSettings(dialog, SaveDialog1);
    const QStringList files = dialog.selectedFiles();
    if (!files.isEmpty())
        edit->setText(files.first());
}

// ---- accepting ----

bool TFormDialog::fail(int Index, const QString& Text)
{
    // Moves the focus to the field at fault and returns false, so a check can report and stop in
    // one statement. An empty text moves the focus without a balloon. The control must exist,
    // which ValidateFields makes sure of before any check.
    QWidget* control = Fields[size_t(Index)].Control;
    control->setFocus(Qt::OtherFocusReason);
    if (!Text.isEmpty())
        ShowBalloonHint(WarningTitle, Text, 2, control);
    return false;
}

bool TFormDialog::checkValue(int Index)
{
    const TCreatedCtrl& f = Fields[size_t(Index)];
    QString text;
    // Fields are read by object name, which is the name addField gave the control.
    GetFieldText(f.Control->objectName(), text);
    switch (f.Kind) {
    case dfEdit: {
        double v = 0;
        if (!TryTextToFloat(text, v))
            return fail(Index, QStringLiteral("Введите число."));
        // With this check on, zero is refused as well as text that is not a number; negative
        // numbers pass unless NonNegative is also set.
        if (v == 0)
            return fail(Index, QStringLiteral("Значение поля не может быть равным 0."));
        return true;
    }
    case dfCombo:
        return text.isEmpty() ? fail(Index, QStringLiteral("Поле не имеет значения.")) : true;
    case dfOpenFile: {
        if (text.isEmpty())
            return fail(Index, QStringLiteral("Файл не указан."));
        // Each path of a multiple selection is tested, and the first one missing ends the check
        // and is named in the message.
        for (const QString& file : text.split(QLatin1Char(';'))) {
            if (!FileExistsQuiet(file))
                return fail(Index, QStringLiteral("Файл не существует:\r\"%1\".").arg(file));
        }
        return true;
    }
    case dfSaveFile: {
        if (text.isEmpty())
            return fail(Index, QStringLiteral("Файл не указан."));
        // A bare name such as "map.txt" is refused, while "out/map.txt" passes; either kind of
        // slash will do.
        if (!text.contains(QLatin1Char('/')) && !text.contains(QLatin1Char('\\')))
            return fail(Index, QStringLiteral("Путь не указан."));
        // The question comes only if the file exists. Cancelling it counts as a failure without a
        // message, as the user has just made that choice.
        if (FileExistsQuiet(text) &&
            AskConfirmation(QStringLiteral("Файл: \"%1\" существует. Перезаписать?").arg(text),
                            mbYes | mbCancel) == mrCancel)
            return fail(Index, QString());
        return true;
    }
    default:
        return true;
    }
}

bool TFormDialog::checkNonNegative(int Index)
{
    const TCreatedCtrl& f = Fields[size_t(Index)];
    if (f.Kind != dfEdit)
        return true;
    QString text;
    GetFieldText(f.Control->objectName(), text);
    double v = 0;
    if (!TryTextToFloat(text, v))
        return fail(Index, QStringLiteral("Введите число."));
    // Zero is allowed here, unlike in checkValue: 0 passes and -1 fails. A field with both flags
    // therefore accepts only numbers above zero.
    if (v < 0)
        return fail(Index, QStringLiteral("Значение поля не может быть меньше 0."));
    return true;
}

bool TFormDialog::checkNumber(int Index)
{
    const TCreatedCtrl& f = Fields[size_t(Index)];
    if (f.Kind != dfEdit || f.NumberCheck == ncNone)
        return true;
    QString text;
    GetFieldText(f.Control->objectName(), text);
    // The parsed numbers are thrown away; only whether the text parses matters, as a whole number
    // for ncInteger and as a real one for other settings.
    int whole = 0;
    double real = 0;
    const bool ok = f.NumberCheck == ncInteger ? TryTextToInt(text, whole) : TryTextToFloat(text, real);
    return ok ? true : fail(Index, QStringLiteral("Введите число."));
}

bool TFormDialog::ValidateFields()
{
    // Disabled fields and bare captions are left out of both passes, so a disabled required field
    // does not block the dialog.
    auto active = [this](int i) {
        const TCreatedCtrl& f = Fields[size_t(i)];
        return f.Control && f.Control->isEnabled();
    };
    // Missing required values are looked for in all fields first. That way the user is not asked
    // about overwriting a file while another field is still empty.
    for (int i = 0; i < FieldCount; ++i) {
        const TCreatedCtrl& f = Fields[size_t(i)];
        if (!active(i) || !f.Required)
            continue;
        if (f.Kind == dfEdit && qobject_cast<QLineEdit*>(f.Control)->text().isEmpty())
            return fail(i, QStringLiteral("Поле должно иметь значение."));
        if ((f.Kind == dfCombo || f.Kind == dfList) && FieldItemIndex(f.Control->objectName()) < 0)
            return fail(i, QStringLiteral("Значение поля должно быть выбрано из списка."));
    }
    for (int i = 0; i < FieldCount; ++i) {
        const TCreatedCtrl& f = Fields[size_t(i)];
        if (!active(i))
            continue;
        // The first failure ends the pass, so only one field at a time is reported. checkNumber
        // has no flag in front of it because it tests NumberCheck itself.
        if (f.ValueCheck && !checkValue(i))
            return false;
        if (f.NonNegative && !checkNonNegative(i))
            return false;
        if (!checkNumber(i))
            return false;
    }
    return true;
}

void TFormDialog::BSaveClick()
{
    // If a check fails the dialog stays open, with the focus already on the field concerned.
    if (ValidateFields())
        done(QDialog::Accepted);
}
