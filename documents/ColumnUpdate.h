// The update run of "Обновить колонку": one field of one table of a map window filled, object by
// object, from the chosen function, inside the window's update bracket and with its "Стоп".
//
// Decisions:
// - Functions 0 and 2 to 6 with another source table pair target object i with source object i
//   (two aligned tables); the run stops after the shorter list.
// - Functions 7 and 11 find the other table's objects by the engine's search with the object bound
//   as the variable "objRegion"; no value is ever pasted into a condition.
// - An overlap counts for function 11 from 0.01 square metres of common area: a shared border alone
//   does not.
// - Numbers into an integer field are rounded to whole numbers (the user was asked); "Добавить
//   значение" appends only a value the function produced (a function that leaves the old value, as
//   9, 10 on a non-text object or 11 without a neighbour, appends nothing).
#pragma once

#include <QString>

class MapLayersHost;

// The functions of "Функция:", by their index in the list.
enum class TUpdateFunction : int {
    SourceField = 0,    // "Поле таблицы"
    Numbering = 1,      // "Нумерация по порядку"
    CentreX = 2,        // "Центр объекта X"
    CentreY = 3,        // "Центр объекта Y"
    AreaSquareM = 4,    // "Площадь объекта (кв.м)"
    AreaHectare = 5,    // "Площадь объекта (га)"
    Perimeter = 6,      // "Периметр объекта (м)"
    Intersections = 7,  // "Кол-во пересечений объектов"
    Value = 8,          // "Значение"
    CadastralCodes = 9, // "Извлечь коатуу:зона:квартал"
    DisplayedText = 10, // "Отображаемый текст"
    Overlaps = 11,      // "Через наложения"
};

// The functions that write a measure with "Точность, знаков" (2 to 6).
bool IsMeasureFunction(TUpdateFunction Function);

// What the dialog chose.
struct TColumnUpdate {
    QString TableName;
    QString FieldName;
    bool OnlySelected = false;
    TUpdateFunction Function = TUpdateFunction::Value;
    QString SourceTable;
    QString SourceField;
    int Precision = 5; // decimals 0..4; 5 "как есть"
    QString Value;
    bool AddValue = false;
};

// Runs the update on M's layer of Update.TableName. Failures are shown in the error box
// "Операция: Выполнение обновления"; objects written before a failure keep their values.
void UpdateColumnValues(MapLayersHost& M, const TColumnUpdate& Update);
