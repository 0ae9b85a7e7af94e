/*
 * Keeps the list of produced files with a name index, records a job's results into it, and
 * converts it to and from its saved text form. Add and Delete number each entry and update the
 * per-name vectors; Find uses these to reach an entry's index by binary search.
 */
#include "app/ReadyFiles.h"

#include "platform/Paths.h"
#include "platform/StringUtils.h"
#include "ui/QtText.h"

#include <algorithm>

namespace {

// The four literal characters backslash, r, backslash, n, which stand for a line break in the
// saved text.
const QString Separator = QStringLiteral("\\r\\n");
const QString LineBreak = QStringLiteral("\r\n");

bool fileExists(const QString& path) {
    return FileExists(S(path));
}

} // namespace

int32_t TReadyFiles::Add(TReadyFile* record) {
    // Numbers are handed out in adding order and appended, so numbers_ stays ascending and each
    // name's vector stays in list order.
    const uint64_t number = nextNumber_++;
    const int32_t index = TCommonObjectList::Add(record);
    numbers_.push_back(number);
    byName_[record->FileName].push_back(number);
    return index;
}

void TReadyFiles::Delete(int32_t index) {
    const TReadyFile* record = Items(index);
    const uint64_t number = numbers_[static_cast<size_t>(index)];
    const auto named = byName_.find(record->FileName);
    std::erase(named.value(), number);
    if (named.value().empty())
        byName_.erase(named);
    numbers_.erase(numbers_.begin() + index);
    TCommonObjectList::Delete(index);
}

void TReadyFiles::Clear() {
    TCommonObjectList::Clear();
    numbers_.clear();
    byName_.clear();
}

int32_t TReadyFiles::Find(const QString& path) const {
    const auto named = byName_.constFind(path);
    if (named == byName_.cend())
        return -1;
    // Example: with numbers_ [0, 2, 5] and the name's first number 2, the index is 1.
    const auto at = std::lower_bound(numbers_.begin(), numbers_.end(), named.value().front());
    return static_cast<int32_t>(at - numbers_.begin());
}

int32_t FindReadyFile(const TReadyFiles& list, const QString& path) {
    return list.Find(path);
}

void RecordReadyFiles(TReadyFiles& list, const QStringList& resultNames, int32_t postAction,
                      int32_t& profileStartIndex, int32_t& batchStartIndex) {
    SectionLock lock(list.FLock.get());
    for (const QString& name : resultNames) {
        if (!fileExists(name))
            continue;
        const int32_t old = FindReadyFile(list, name);
        if (old != -1) {
            // Removing an entry before a start index shifts the later entries down by one; the
            // index follows, so it keeps naming the same entry.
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
    // Rows "a" and "b" become a, the four characters, b, the four characters. A real line break
    // inside a row is written the same way.
    return text.replace(LineBreak, Separator);
}

void RestoreReadyFiles(TReadyFiles& list, const QString& savedText) {
    QString text = savedText;
    text.replace(Separator, LineBreak);
    const std::vector<std::string> lines = SplitLines(S(text));
    SectionLock lock(list.FLock.get());
    // Lines are parsed before the lock is taken; the lock covers only the adding.
    for (const std::string& line : lines) {
        const QString name = Q(Trim(line));
        if (!name.isEmpty() && fileExists(name))
            list.Add(new TReadyFile{name, 0});
    }
}
