#pragma once

#include <QString>
#include <QStringList>

// Cuts text at every occurrence of separator into pieces, leaving out the empty ones (separators
// at either end or in a row leave nothing behind). Empties pieces first; returns their number.
int SplitToList(const QString& text, const QString& separator, QStringList& pieces);
