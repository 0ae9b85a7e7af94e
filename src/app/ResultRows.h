#pragma once

#include "app/ReadyFiles.h"

#include <vector>

class QListWidget;
class QListWidgetItem;

// The rows of the results list box: one for each produced file, in the box's sort order, each
// carrying its entry of the produced files, which only tells the rows apart.

// The rows of every entry, for a caller that holds the list's lock. The first fill gives the box
// the way it sizes the rows, which the two functions here keep in step with the rows.
void FillResultRows(QListWidget& rows, const TReadyFiles& list);

// The rows after the changes that the worker noted (TReadyFiles::Changes), in their order: a
// removed entry's row goes, an added entry's row goes to its place, the other rows and the
// selection stay. A change compares a few names and measures at most one text; the layout of
// the rows that follows takes one size for all of them (the widest row's width).
void FollowResultChanges(QListWidget& rows, const std::vector<TReadyFileChange>& changes);

// The entry of a row; it may have left the list since the row was made.
const TReadyFile* ResultRowEntry(const QListWidgetItem* row);
