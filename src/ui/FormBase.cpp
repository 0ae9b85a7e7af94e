/*
 * Serves the file-drop calls from a TDropFiles record that the drop handle points to, and reads
 * the local paths out of a Qt drag's MIME data.
 */
#include "ui/FormBase.h"

#include <QMimeData>
#include <QUrl>

UINT DragQueryFileCount(HDROP drop) {
    return drop ? static_cast<UINT>(drop->Files.size()) : 0;
}

QString DragQueryFile(HDROP drop, UINT index) {
    if (index >= DragQueryFileCount(drop))
        return {};
    return drop->Files.at(static_cast<qsizetype>(index));
}

// Nothing to release: the record is a local of the form's dropEvent.
void DragFinish(HDROP) {}

void DragAcceptFiles(QWidget* window, bool accept) {
    if (window)
        window->setAcceptDrops(accept);
}

QStringList DroppedLocalFiles(const QMimeData* data) {
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    return files;
}
