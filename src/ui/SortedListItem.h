#pragma once

#include <QListWidgetItem>

// A row of a sorted list box. The list box keeps its rows in the order that ignores the case of
// every letter, as names on a file system that ignores case sort; rows that differ only in case
// stand by their exact text, so the order is total and a saved list comes back the same.
class TSortedListItem : public QListWidgetItem {
public:
    using QListWidgetItem::QListWidgetItem;
    bool operator<(const QListWidgetItem& other) const override;
};
