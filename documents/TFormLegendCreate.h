// "Создание легенды": the target table, the title, the block size in millimetres, the captions' font
// and the legend's rows (a style sample, a check box and an editable caption each).
#pragma once

#include <QDialog>
#include <QFont>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TFormLegendCreate : public QDialog {
    Q_OBJECT
public:
    explicit TFormLegendCreate(QWidget* Parent = nullptr);

    // One row per style key ("kind caption|style text"), checked, with its caption.
    void SetRows(const QStringList& StyleKeys, const QStringList& Captions);
    // Each row's caption, or a single TAB for an unchecked row.
    QStringList RowCaptions() const;
    bool ValidateInput();
    void EBlockChange(QLineEdit* Edit);
    void BFontClick();
    void BOkClick();

    QComboBox* ComboBoxDstTables = nullptr;
    QLineEdit* EditCaption = nullptr;
    QLineEdit* EditWidth = nullptr;
    QLineEdit* EditHeight = nullptr;
    QPushButton* BFont = nullptr;
    QTableWidget* GridStyles = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;
    bool FLoading = false;

protected:
    void resizeEvent(QResizeEvent* Event) override;
};

// The sample of a row's style key ("Многоугольник", "Ломаная", "Символ", "Текст") in a rectangle of
// Size; blank for other kinds and for a style text that does not read.
QImage LegendRowSample(const QString& StyleKey, const QSize& Size);
