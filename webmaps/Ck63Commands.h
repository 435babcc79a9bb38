// The main window's SK-63 commands: the one "СК63-WGS84" form of the run, "Параметры СК63-WGS84"
// and "Перерасчет координат СК63 <-> WGS84".
#pragma once

class QWidget;
class MainWindowContext;

// The start's entry: FormCK63 made with the main window as its owner.
QWidget* CreateCk63Form(MainWindowContext& Main);
// Shows FormCK63 modally.
void EditCk63Params(MainWindowContext& Main);
// Shows the recalculation dialog modally, made on first use (owner the main window) and kept.
void RecalcCk63(MainWindowContext& Main);
