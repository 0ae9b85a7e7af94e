#pragma once

#include <QString>

class QWidget;

// The application's forms in creation order, as the language files and the wheel routing walk
// them. Each form joins in its constructor and leaves in its destructor. GUI thread only.
namespace Application {

void Join(QWidget* form);
void Leave(QWidget* form);
int ComponentCount();
// The form at an index in creation order; null outside 0 .. ComponentCount() - 1.
QWidget* Components(int index);

// The application's help file: the page that the help command opens. Empty until set.
QString HelpFile();
void SetHelpFile(const QString& path);

} // namespace Application
