// A drop-down list of colours (the sixteen standard ones by name, and the current colour when it is
// none of them), holding one of the program's colour numbers (red in the low byte).
#pragma once

#include <QComboBox>

class TColorBox : public QComboBox {
    Q_OBJECT
public:
    explicit TColorBox(QWidget* Parent = nullptr);

    qint32 Color() const;
    // Shows Colour; a system colour (a number with its high byte set) shows black.
    void SetColor(qint32 Colour);

signals:
    // The user chose another colour from the list.
    void ColorChanged(qint32 Colour);

private:
    int addColourItem(qint32 Colour, const QString& Name);
    int customItem_ = -1;
};
