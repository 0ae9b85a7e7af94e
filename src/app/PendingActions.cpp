// Operations of the main window whose features are built later: each is a named stand-in that
// keeps its callers' order of steps intact.
#include "KorvexUnit1.h"

void TForm1::RunAfterAllAction() {}

void TForm1::PlayFile(const QString&) {}

void TForm1::ShowFileInfo(const QString&) {}
