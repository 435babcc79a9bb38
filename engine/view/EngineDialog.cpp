/*
 * Dialogs are shown through one process-wide runner: RunDialog calls it when it is set and
 * otherwise runs the dialog's own exec. AddOkCancel ties its buttons to accept and reject, which
 * gives exec its result. ColorButton takes both the caller's values and the user's choices through
 * SetValue, which keeps number, swatch and signal in step.
 */
#include "engine/view/EngineDialog.h"

#include "engine/Style.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QPixmap>
#include <QVBoxLayout>

namespace engine {

namespace {
DialogRunner& runner()
{
    static DialogRunner r;
    return r;
}
} // namespace

void SetDialogRunner(DialogRunner r)
{
    runner() = std::move(r);
}

int RunDialog(QDialog& d)
{
    return runner() ? runner()(d) : d.exec();
}

void AddOkCancel(QDialog& d, QVBoxLayout* box)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    box->addWidget(buttons);
}

ColorButton::ColorButton(QWidget* parent, const QString& objectName, qint32 value) : QPushButton(parent)
{
    setObjectName(objectName);
    setIconSize(QSize(40, 14));
    SetValue(value);
    connect(this, &QPushButton::clicked, this, &ColorButton::choose);
}

void ColorButton::SetValue(qint32 v)
{
    // Bits above the low 24 are dropped before the comparison, so 0x10000FF set over 0xFF redraws
    // the swatch but emits nothing.
    v &= 0xFFFFFF;
    const bool changed = v != value_;
    value_ = v;
    QPixmap swatch(iconSize());
    swatch.fill(ColorToQColor(v));
    setIcon(QIcon(swatch));
    if (changed)
        emit ValueChanged(v);
}

void ColorButton::choose()
{
    const QColor c = QColorDialog::getColor(ColorToQColor(value_), this, QStringLiteral("Цвет"));
    // A cancelled chooser returns an invalid colour, which leaves the value alone.
    if (c.isValid())
        SetValue(ColorFromQColor(c));
}

} // namespace engine
