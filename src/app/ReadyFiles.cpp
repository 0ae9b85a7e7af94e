#include "app/ReadyFiles.h"

#include "platform/Paths.h"
#include "platform/StringUtils.h"
#include "ui/QtText.h"

namespace {

const QString Separator = QStringLiteral("\\r\\n");
const QString LineBreak = QStringLiteral("\r\n");

bool fileExists(const QString& path) {
    return FileExists(S(path));
}

} // namespace

int32_t FindReadyFile(const TReadyFiles& list, const QString& path) {
    for (int32_t i = 0; i < list.Count(); ++i)
        if (list.Items(i)->FileName == path)
            return i;
    return -1;
}

void RecordReadyFiles(TReadyFiles& list, const QStringList& resultNames, int32_t postAction,
                      int32_t& profileStartIndex, int32_t& batchStartIndex) {
    SectionLock lock(list.FLock.get());
    for (const QString& name : resultNames) {
        if (!fileExists(name))
            continue;
        const int32_t old = FindReadyFile(list, name);
        if (old != -1) {
            if (old < profileStartIndex)
                --profileStartIndex;
            if (old < batchStartIndex)
                --batchStartIndex;
            list.Changes.push_back({list.Items(old), name, false});
            list.Delete(old);
        }
        auto* entry = new TReadyFile{name, postAction};
        list.Add(entry);
        list.Changes.push_back({entry, name, true});
    }
}

QString ReadyFilesListText(const QStringList& rows) {
    QString text;
    for (const QString& row : rows)
        text += row + LineBreak;
    return text.replace(LineBreak, Separator);
}

void RestoreReadyFiles(TReadyFiles& list, const QString& savedText) {
    QString text = savedText;
    text.replace(Separator, LineBreak);
    const std::vector<std::string> lines = SplitLines(S(text));
    SectionLock lock(list.FLock.get());
    for (const std::string& line : lines) {
        const QString name = Q(Trim(line));
        if (!name.isEmpty() && fileExists(name))
            list.Add(new TReadyFile{name, 0});
    }
}
