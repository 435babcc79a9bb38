// "Настройка экспорта окна": the picture file and its size in centimetres for the export of a map
// window. The caller fills the file name, the size (2 decimals) and the window's paper size
// (SetPaperSize, inside BeginFill/EndFill) and after OK (mrYes) reads the name and the size.
// Decisions:
// - The file name is chosen only through the save dialog (Space in the name or "..."), which opens
//   on the filter of the name's extension; the chosen filter's extension replaces the name's.
// - Width and height keep the window's proportion (2 decimals); with no paper size they are left
//   apart.
// - OK asks before an existing file is replaced, then wants 0 < width, height <= 100.
#pragma once

#include <QDialog>

class QFileDialog;
class QGroupBox;
class QLineEdit;
class QPushButton;

class TFormExportPict : public QDialog {
    Q_OBJECT
public:
    explicit TFormExportPict(QWidget* Parent = nullptr);

    QGroupBox* GroupBox1 = nullptr;
    QLineEdit* EditFileName = nullptr;
    QPushButton* BBrowse = nullptr;
    QLineEdit* EditWidth = nullptr;
    QLineEdit* EditHeight = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;
    QFileDialog* SaveDialog1 = nullptr;

    // The save dialog's filters in their order; FilterIndexOf gives the 1-based filter of a file
    // name by its lower-case extension (3, "Jpeg", for any other).
    static const QStringList& FilterNames();
    static int FilterIndexOf(const QString& FileName);

    void BeginFill() { FUpdating = true; }
    void EndFill() { FUpdating = false; }
    // The window's size on paper in centimetres, which the width and height keep in proportion.
    void SetPaperSize(double Width, double Height)
    {
        FPaperWidth = Width;
        FPaperHeight = Height;
    }

    // Runs the save dialog from the name in EditFileName; on confirmation the chosen name, with
    // the chosen filter's extension, goes into EditFileName.
    void Browse();
    // The checks of OK in their order (the overwrite question first); false keeps the dialog open.
    bool ValidateValues();

    void BOkClick();
    void BCancelClick();
    void reject() override;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void SizeChanged(QLineEdit* Edit);
    bool refuse(QLineEdit* Edit, const QString& Text);

    double FPaperWidth = 0;
    double FPaperHeight = 0;
    bool FUpdating = false;
};
