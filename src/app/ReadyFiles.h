#pragma once

#include "platform/CommonObjectList.h"
#include "ui/SectionLock.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

// A produced file and what to do with it after its profile or the batch.
struct TReadyFile {
    QString FileName;
    // 0 nothing, 1 send by e-mail, 2 show in its folder.
    int32_t PostAction = 0;
};

// An entry that RecordReadyFiles added to the list or removed from it.
struct TReadyFileChange {
    // Only compared, never followed: the record may be gone when the change is read.
    TReadyFile* entry = nullptr;
    QString fileName;
    bool added = false;
};

// The produced files, shared by the batch worker and the GUI thread: every reader and writer
// holds FLock (through a SectionLock) while it touches the list or a record in it.
//
// The list knows where each name stands, so that the worker finds the entry that a result
// replaces in a few steps however long the list is: Add, Delete and Clear keep that index in step
// and are the only ways to change the list (the base list's own, reached past these, would leave
// it behind). A listed record's FileName is not changed.
class TReadyFiles : public TCommonObjectList<TReadyFile> {
public:
    TReadyFiles() : FLock(std::make_unique<TCriticalSection>()) {}

    int32_t Add(TReadyFile* record);
    void Delete(int32_t index);
    void Clear();
    // The order of the entries is the order of their recording, which the index relies on.
    template <typename Compare> void Sort(Compare) = delete;

    // The index of the first entry whose FileName equals path exactly, -1 when none does.
    int32_t Find(const QString& path) const;

    std::unique_ptr<TCriticalSection> FLock;
    // What RecordReadyFiles changed, in its order, since the results list last took the changes
    // or read the whole list: the list box follows a batch by these and holds the lock only to
    // take them, however long the list is.
    std::vector<TReadyFileChange> Changes;

private:
    // Each entry's number in the order of adding, at the entry's index: the numbers only grow
    // along the list, so an entry's index is found from its number by halving.
    std::vector<uint64_t> numbers_;
    // The numbers of the entries of each name, in the list's order.
    QHash<QString, std::vector<uint64_t>> byName_;
    uint64_t nextNumber_ = 0;
};

// The index of the first entry whose FileName equals path exactly, -1 when none does. The caller
// holds the lock.
int32_t FindReadyFile(const TReadyFiles& list, const QString& path);

// Records the existing files among one successful job's result names, under the lock: a name
// already listed leaves its old place (the two start indexes follow that removal) and every
// recorded name stands at the end with the profile's post-action. Both kinds of change are
// noted in Changes.
void RecordReadyFiles(TReadyFiles& list, const QStringList& resultNames, int32_t postAction,
                      int32_t& profileStartIndex, int32_t& batchStartIndex);

// The text form of the saved list: each row followed by the four characters \r\n.
QString ReadyFilesListText(const QStringList& rows);

// Appends the existing files named by a saved text, with post-action 0, under the lock. Lines are
// trimmed; empty lines and missing files are dropped; duplicates are kept.
void RestoreReadyFiles(TReadyFiles& list, const QString& savedText);
