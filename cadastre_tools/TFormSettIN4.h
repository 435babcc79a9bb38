// "Настройка полей файла *.in4": the field-identifier table in4fields.dat of the program folder, one
// line per field: a sign ("+" the identifier is in use, "-" it is not), the field's name with "_" for
// blanks, "=" and the identifier; Windows-1251 with CRLF line ends. The table is kept by this editor
// only; the IN4 writer and readers use their own fixed keys.
//
// Decisions:
// - The table is written through a temporary file renamed over the old one, so that a failed save
//   leaves the old table whole.
// - A line is written back exactly as it was read unless its sign or identifier was changed here.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QMenu;
class QPushButton;
class QTableWidget;

class TFormSettIN4 : public QDialog {
    Q_OBJECT
public:
    explicit TFormSettIN4(QWidget* Parent = nullptr);

    // The table's file: in4fields.dat in the program folder (GlobalVar.Settings.AppDir).
    static QString FieldListFile();

    // Clears LastMessage and fills the list from the file; false with the reason in LastMessage
    // when it cannot be read (the list is then empty).
    bool LoadFieldList();
    // Writes the list back to the same file, one line per entry; false with the reason in
    // LastMessage (the old file stays whole).
    bool SaveFieldList();

    // One field of the table: the line's name part with its sign, and the identifier.
    int FieldCount() const { return int(Lines_.size()); }
    QString FieldName(int Row) const; // without the sign
    QString FieldId(int Row) const;
    bool FieldUsed(int Row) const; // true unless the sign is "-"

    // Toggles the sign of a row ("+" <-> "-"; a line without a sign becomes "-").
    void ToggleUsed(int Row);
    // "Использовать" and the popup item "Использование": toggles the selected row.
    void BUseClick();
    // "Редактировать", a double click and the popup item: the parameter dialog for the selected row.
    void BEditClick();

    QTableWidget* ValueList = nullptr; // "Название поля", "ID"
    QPushButton* BUse = nullptr;
    QPushButton* BEdit = nullptr;
    QPushButton* BOk = nullptr;     // "Сохранить"
    QPushButton* BCancel = nullptr; // "Отменить"
    QMenu* PopupMenu = nullptr;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void fillRow(int Row);
    void setLine(int Row, bool Used, const QString& Id);

    QStringList Lines_; // the file's lines, as read or as changed here
    bool checkPress_ = false;
    int checkRow_ = -1;
};
