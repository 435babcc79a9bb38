// What the parameter dialog's units share: the texts of its hints, the properties its controls
// carry, the combo that shows style samples and the helpers of its fields and file pickers. For the
// dialog's own units only.
#pragma once

#include "core/gui/TFormDialog.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPainter>
#include <QStylePainter>
#include <QStyledItemDelegate>

namespace tformdialog {

inline constexpr const char* TagProperty = "Tag";

inline constexpr const char* ColorProperty = "ColorValue";

inline const QString AllFilesFilter = QStringLiteral("Все файлы|*.*");

inline const QString WarningTitle = QStringLiteral("Предупреждение");

inline const QString HintSpace =
    QStringLiteral("Пробел, F2, двойной щелчок или кнопка - переход для изменения");

inline const QString HintF2 = QStringLiteral("F2, двойной щелчок или кнопка - переход для изменения");

bool isStyleKind(int Kind);

// Kinds whose edit opens its picker on space as well as on F2.
bool pickedBySpace(int Kind);

bool hasPickerButton(int Kind);

int rightOf(const QWidget* W);

// Multi-line texts of the program join their lines with a carriage return.
QString toDisplayLines(const QString& Text);

QString fromDisplayLines(const QString& Text);

// The edit's colour shows as its background; the number itself travels in a property, so that a
// system colour given by the caller comes back unchanged.
void setEditColor(QLineEdit* Edit, qint32 Colour);

// The sample of a font field that carries a colour shows its text in that colour; the number travels
// in a property, as a colour field's does.
void setSampleColor(QLineEdit* Edit, qint32 Colour);

void setButtonFaceBackground(QLineEdit* Edit);

// An item index chosen while the combo keeps Text in its edit (Qt would put the item's text there).
void selectKeepingText(QComboBox* Combo, int Index, const QString& Text);

// The item whose text equals the combo's text (without regard to case, as a string list finds it).
int itemOfText(const QComboBox* Combo, const QString& Text);

// Draws the sample of a pen-style or hatch-pattern name into R, on white.
void drawComboSample(QPainter& P, const QRect& R, int IconKind, const QString& Text);

// The items of a combo with samples: drawn on white, the chosen one framed.
class ComboSampleDelegate : public QStyledItemDelegate {
public:
    ComboSampleDelegate(int IconKind, QObject* Parent) : QStyledItemDelegate(Parent), IconKind_(IconKind) {}
    void paint(QPainter* P, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        drawComboSample(*P, Option.rect, IconKind_, Index.data(Qt::DisplayRole).toString());
        if (Option.state & (QStyle::State_Selected | QStyle::State_HasFocus)) {
            P->save();
            P->setPen(QPen(Qt::gray, 1, Qt::DotLine));
            P->drawRect(Option.rect.adjusted(0, 0, -1, -1));
            P->restore();
        }
    }

private:
    int IconKind_;
};

// A combo of the dialog: a plain editable combo until SetComboIcons makes it a list with samples, whose
// closed face then shows the chosen item's sample.
class TDialogCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    int IconKind = 0;

protected:
    void paintEvent(QPaintEvent* Event) override
    {
        if (IconKind == 0) {
            QComboBox::paintEvent(Event);
            return;
        }
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        option.currentText.clear();
        option.currentIcon = QIcon();
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        const QRect field =
            style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        if (currentIndex() >= 0)
            drawComboSample(painter, field, IconKind, currentText());
    }
};

void applyFileDialogSettings(QFileDialog& Dialog, const TFileDialogSettings& Settings);

void readFileDialogSettings(const QFileDialog& Dialog, TFileDialogSettings& Settings);

} // namespace tformdialog
