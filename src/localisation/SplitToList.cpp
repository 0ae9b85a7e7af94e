/*
 * Cuts text into the non-empty stretches between occurrences of separator, scanning left to right
 * and skipping the empty stretches between adjacent occurrences.
 */
#include "localisation/SplitToList.h"

int SplitToList(const QString& text, const QString& separator, QStringList& pieces) {
    pieces.clear();
    if (separator.isEmpty()) {
        if (!text.isEmpty())
            pieces.append(text);
        return static_cast<int>(pieces.size());
    }
    qsizetype start = 0;
    for (qsizetype found = text.indexOf(separator); found >= 0;
         found = text.indexOf(separator, start)) {
        // With text "a..b" and separator ".", the first dot gives "a", the second dot gives
        // nothing, and the tail gives "b": two pieces.
        if (found > start)
            pieces.append(text.mid(start, found - start));
        start = found + separator.size();
    }
    if (start < text.size())
        pieces.append(text.mid(start));
    return static_cast<int>(pieces.size());
}
