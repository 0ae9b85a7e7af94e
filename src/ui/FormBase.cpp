#include "FormBase.h"

#include <QMimeData>
#include <QUrl>

namespace {

const TDropFiles* dropOf(WPARAM drop) {
    return reinterpret_cast<const TDropFiles*>(drop);
}

} // namespace

UINT DragQueryFileCount(WPARAM drop) {
    return drop ? static_cast<UINT>(dropOf(drop)->Files.size()) : 0;
}

QString DragQueryFile(WPARAM drop, UINT index) {
    if (index >= DragQueryFileCount(drop))
        return {};
    return dropOf(drop)->Files.at(static_cast<qsizetype>(index));
}

void DragFinish(WPARAM) {}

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
