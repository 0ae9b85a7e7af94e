#pragma once

class QFileDialog;

// Gives Qt's own file dialog a first size, and widths of its size, type and date columns, at
// which those columns show whole in the interface language: the widest size and date that the
// list writes, the type of a folder and of every file that the dialog's name filters name by its
// extension (a filter for any file names none), and the columns' own titles. The dialog grows,
// within its screen's free area, until the list holds the name column and these three side by
// side; where the screen is too narrow for that, the name column is narrowed. A column that is
// wider already stays so. Nothing for a dialog of the desktop's.
void FitFileColumns(QFileDialog& dialog);
