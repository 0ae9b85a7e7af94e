#pragma once

#include <QString>
#include <QStringList>

class TGroupedListView;

// The saved state of a grouped list view as JSON text: {"Selected":[...],"Collapsed":[...],
// "Hidden":[...]} with the captions of the ticked items and the headers of the collapsed and the
// hidden groups, in list order; compact, non-ASCII characters written as themselves.
QString ListViewStateText(const TGroupedListView& view);

// Applies such a text: each "Selected" entry ticks the first item of that caption, each
// "Collapsed" or "Hidden" entry adds that flag to the first group of that header. Nothing is
// cleared. A text that is no JSON object, and members that are missing or no arrays, change
// nothing.
void ApplyListViewState(TGroupedListView& view, const QString& text);

// Why such a text cannot be applied whatever the list holds: it is not JSON (Qt's reason and
// where it was met), no JSON object, or its "Selected" member is no array. Empty when it reads.
QString StateTextFault(const QString& text);

// The "Selected" entries of such a text that tick nothing, as ApplyListViewState compares them,
// in their order.
QStringList UnmatchedSelection(const TGroupedListView& view, const QString& text);
