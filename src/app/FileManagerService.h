#pragma once

#include <QStringList>

// What the desktop's file manager made of a request to show items.
enum class TShowItemsResult {
    Shown,      // it accepted the request
    NotOffered, // no session bus, or no file manager there offers the service
    Failed,     // it is there but refused, or did not answer in time
};

// Asks the file manager on the session bus (org.freedesktop.FileManager1.ShowItems) to open the
// folders of the items, given as file URIs, with the items selected; waits for its answer.
TShowItemsResult ShowItemsInFileManager(const QStringList& uris);
