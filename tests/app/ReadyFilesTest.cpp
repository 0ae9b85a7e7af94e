/*
 * Tests for TReadyFiles, the list of result files with their post-actions. FindReadyFile looks up
 * a name. RecordReadyFiles appends a job's outputs: it skips files that do not exist, moves a name
 * produced again to the end, and shifts the profile and batch start indexes it takes by reference.
 * ReadyFilesListText and RestoreReadyFiles save the list as text and read it back, keeping only
 * files that exist. The fixture writes real files into a temporary folder for this reason. The
 * last tests share one list between two threads under its lock, and feed random saved texts to the
 * reader.
 */
#include "app/ReadyFiles.h"

#include "TempDir.h"
#include "ui/QtText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace {

// make writes a one-byte file and returns its path. missing returns a path in the same folder that
// is never written. names and actions read the list back in order.
class ReadyFilesTest : public ::testing::Test {
protected:
    QString make(const std::string& relative) { return Q(dir.write(relative, "x").string()); }
    QString missing(const std::string& relative) { return Q((dir.path() / relative).string()); }
    static QStringList names(const TReadyFiles& list) {
        QStringList out;
        for (int32_t i = 0; i < list.Count(); ++i)
            out << list.Items(i)->FileName;
        return out;
    }
    static std::vector<int32_t> actions(const TReadyFiles& list) {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < list.Count(); ++i)
            out.push_back(list.Items(i)->PostAction);
        return out;
    }

    testsupport::TempDir dir;
    TReadyFiles list;
};

// Matching is exact: case counts, "//" is not normalised, and an empty name finds nothing. Of the
// two "/v/a.mp4" entries, index 1 is returned, not 2.
TEST_F(ReadyFilesTest, FindIsExactAndFindsTheFirst) {
    list.Add(new TReadyFile{QStringLiteral("/v/A.mp4"), 0});
    list.Add(new TReadyFile{QStringLiteral("/v/a.mp4"), 1});
    list.Add(new TReadyFile{QStringLiteral("/v/a.mp4"), 2});
    EXPECT_EQ(FindReadyFile(list, QStringLiteral("/v/a.mp4")), 1);
    EXPECT_EQ(FindReadyFile(list, QStringLiteral("/v/A.mp4")), 0);
    EXPECT_EQ(FindReadyFile(list, QStringLiteral("/v//a.mp4")), -1);
    EXPECT_EQ(FindReadyFile(list, QString()), -1);
}

// The index by name follows every way the list changes: adds (restored duplicates among them),
// deletes anywhere, the worker's replacements and clears.
TEST_F(ReadyFilesTest, FindFollowsEveryChangeOfTheList) {
    QStringList pool;
    for (int i = 0; i < 6; ++i)
        pool << make("f" + std::to_string(i));
    // The reference answer: a plain scan for the first equal name, checked against FindReadyFile
    // after every step.
    const auto firstByScan = [&](const QString& name) {
        for (int32_t i = 0; i < list.Count(); ++i)
            if (list.Items(i)->FileName == name)
                return i;
        return -1;
    };
    // A fixed seed, so a failing step number can be reproduced.
    std::mt19937 random(20261216);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    int32_t profileStart = 0, batchStart = 0;
    for (int step = 0; step < 3000; ++step) {
        // Per step: a clear once in 100 steps, a delete at a random index 3 in 10, a restore of
        // two pool names (possibly the same one, which adds duplicates) 2 in 10, and a record
        // otherwise.
        switch (pick(10)) {
        case 0:
            if (pick(10) == 0)
                list.Clear();
            break;
        case 1:
        case 2:
        case 3:
            if (list.Count() > 0)
                list.Delete(pick(list.Count()));
            break;
        case 4:
        case 5:
            RestoreReadyFiles(list, ReadyFilesListText({pool[pick(6)], pool[pick(6)]}));
            break;
        default:
            // Deletes and clears here leave the start indexes alone, so they are clamped to the
            // count before RecordReadyFiles adjusts them.
            profileStart = std::min(profileStart, list.Count());
            batchStart = std::min(batchStart, list.Count());
            RecordReadyFiles(list, {pool[pick(6)], pool[pick(6)]}, 0, profileStart, batchStart);
        }
        for (const QString& name : pool)
            ASSERT_EQ(FindReadyFile(list, name), firstByScan(name)) << step;
    }
    list.Changes.clear();
}

// Nothing is removed from the list, so neither start index moves.
TEST_F(ReadyFilesTest, RecordingSkipsMissingFilesAndAppendsInOrder) {
    const QString a = make("a.mp4"), b = make("b.mp4");
    int32_t profileStart = 0, batchStart = 0;
    RecordReadyFiles(list, {a, missing("gone.mp4"), b}, 1, profileStart, batchStart);
    EXPECT_EQ(names(list), QStringList({a, b}));
    EXPECT_EQ(actions(list), (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(profileStart, 0);
    EXPECT_EQ(batchStart, 0);
}

TEST_F(ReadyFilesTest, ReproducedFileMovesToTheEndAndStartIndexesFollow) {
    const QString old1 = make("old1.mkv"), again = make("again.mkv"), old2 = make("old2.mkv");
    const QString fresh = make("fresh.mkv");
    for (const QString& name : {old1, again, old2})
        list.Add(new TReadyFile{name, 0});
    // The batch began after the three restored entries; this profile after one of its own.
    list.Add(new TReadyFile{fresh, 2});
    // Recording "again" takes it out at index 1 and appends it. The indexes above 1 drop by one:
    // batch 3 becomes 2 and profile 4 becomes 3.
    int32_t batchStart = 3, profileStart = 4;
    RecordReadyFiles(list, {again}, 1, profileStart, batchStart);
    EXPECT_EQ(names(list), QStringList({old1, old2, fresh, again}));
    EXPECT_EQ(actions(list), (std::vector<int32_t>{0, 0, 2, 1}));
    EXPECT_EQ(batchStart, 2);
    EXPECT_EQ(profileStart, 3);
    // Only an index above the removed entry moves; one at the removed entry stays.
    RecordReadyFiles(list, {fresh}, 1, profileStart, batchStart);
    EXPECT_EQ(names(list), QStringList({old1, old2, again, fresh}));
    EXPECT_EQ(batchStart, 2);
    EXPECT_EQ(profileStart, 2);
}

// Meeting a again takes it out of place 0 and appends it after b.
TEST_F(ReadyFilesTest, NameTwiceInOneJobIsRecordedOnceAtItsSecondPlace) {
    const QString a = make("a.mp4"), b = make("b.mp4");
    int32_t profileStart = 0, batchStart = 0;
    RecordReadyFiles(list, {a, b, a}, 2, profileStart, batchStart);
    EXPECT_EQ(names(list), QStringList({b, a}));
}

// The second profile's record replaces the entry and its post-action. profileStart was 1, which is
// above the removed index 0, so it drops to 0.
TEST_F(ReadyFilesTest, SecondProfileWritingTheSamePathKeepsOneEntryWithItsPostAction) {
    const QString out = make("same.mp4");
    int32_t profileStart = 0, batchStart = 0;
    RecordReadyFiles(list, {out}, 1, profileStart, batchStart);
    profileStart = list.Count();
    RecordReadyFiles(list, {out}, 2, profileStart, batchStart);
    EXPECT_EQ(names(list), QStringList({out}));
    EXPECT_EQ(actions(list), (std::vector<int32_t>{2}));
    EXPECT_EQ(profileStart, 0);
    EXPECT_EQ(batchStart, 0);
}

// The separator is the literal four characters backslash, r, backslash, n, written after every row
// including the last. Cyrillic text passes unchanged.
TEST(ReadyFilesListText, EachRowIsFollowedByTheFourCharacters) {
    EXPECT_EQ(ReadyFilesListText({}), QString());
    EXPECT_EQ(ReadyFilesListText({QStringLiteral("a"), QStringLiteral("b")}),
              QStringLiteral("a\\r\\nb\\r\\n"));
    EXPECT_EQ(ReadyFilesListText({QStringLiteral("/видео/ф.mp4")}),
              QStringLiteral("/видео/ф.mp4\\r\\n"));
}

// Spaces and the tab are trimmed, the empty line and the missing file are dropped, and a last line
// without a separator is still read. Restoring keeps the duplicate a.
TEST_F(ReadyFilesTest, RestoringKeepsExistingTrimmedNamesAndDropsTheRest) {
    const QString a = make("a.mp4"), b = make("b b.mp4");
    const QString text = QStringLiteral("  ") + a + QStringLiteral("\t\\r\\n\\r\\n") +
                         missing("deleted.mp4") + QStringLiteral("\\r\\n") + b +
                         QStringLiteral("\\r\\n") + a;
    RestoreReadyFiles(list, text);
    EXPECT_EQ(names(list), QStringList({a, b, a}));
    EXPECT_EQ(actions(list), (std::vector<int32_t>{0, 0, 0}));
}

TEST_F(ReadyFilesTest, RestoringEmptyTextGivesEmptyList) {
    RestoreReadyFiles(list, QString());
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(ReadyFilesTest, WrittenListReadsBackToTheSameFiles) {
    const QString a = make("x/один.mkv"), b = make("x/two.mkv");
    RestoreReadyFiles(list, ReadyFilesListText({a, b}));
    EXPECT_EQ(names(list), QStringList({a, b}));
}

// The name splits into "dir" and "file.mp4", and only the first piece, the file made as "dir",
// comes back.
TEST_F(ReadyFilesTest, PathHoldingTheFourCharactersIsCutWhenReadBack) {
    // Here the four characters can only stand inside a file name; the pieces are read as names.
    const QString whole = make("dir\\r\\nfile.mp4");
    const QString head = make("dir");
    RestoreReadyFiles(list, ReadyFilesListText({whole}));
    EXPECT_EQ(names(list), QStringList({head}));
}

// The worker records while the GUI thread reads and removes entries, each under the lock.
TEST_F(ReadyFilesTest, WorkerAndGuiThreadShareTheListUnderItsLock) {
    QStringList files;
    for (int i = 0; i < 40; ++i)
        files << make(std::string("f").append(std::to_string(i)).append(".mp4"));
    std::atomic<bool> done{false};
    std::thread worker([&] {
        int32_t profileStart = 0, batchStart = 0;
        for (int round = 0; round < 50; ++round)
            for (const QString& f : files)
                RecordReadyFiles(list, {f}, round % 3, profileStart, batchStart);
        done = true;
    });
    int removed = 0;
    // Each pass holds the lock and checks that no name appears twice, which recording keeps true
    // by moving a repeat to the end.
    while (!done) {
        SectionLock lock(list.FLock.get());
        std::set<QString> seen;
        for (int32_t i = 0; i < list.Count(); ++i)
            ASSERT_TRUE(seen.insert(list.Items(i)->FileName).second);
        if (list.Count() > 5) {
            list.Delete(list.Count() / 2);
            ++removed;
        }
    }
    worker.join();
    // Each of the 40 names is held at most once.
    EXPECT_LE(list.Count(), files.size());
    EXPECT_GT(removed + list.Count(), 0);
}

} // namespace

namespace {

// Saved texts made of random lines between the separators the reader knows: exactly the
// existing files, trimmed, come back, in their order and with post-action 0.
TEST_F(ReadyFilesTest, RandomSavedTextsRestoreExactlyTheExistingFiles) {
    const QStringList existing = {make("one.mkv"), make("два два.mp4"), make("x/3.webm")};
    // All four separators split lines: the literal four characters, CR LF, LF and CR.
    const QStringList lineBreaks = {QStringLiteral("\\r\\n"), QStringLiteral("\r\n"),
                                    QStringLiteral("\n"), QStringLiteral("\r")};
    const QString junkChars = QStringLiteral("ab/.:;'\"\t  \x01\x7fЖ$%");
    std::mt19937 random(20261215);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 2000; ++round) {
        QString text;
        QStringList expected;
        // Zero to seven lines, each closed by a separator, so junk never joins a name.
        const int lines = pick(8);
        for (int i = 0; i < lines; ++i) {
            switch (pick(4)) {
            case 0:
            case 1: {
                const QString name = existing[pick(existing.size())];
                // Up to two characters of padding on each side. The expected name shows that the
                // control character 0x02 is stripped along with spaces and tabs.
                text += QStringLiteral(" \t").left(pick(3)) + name +
                        QStringLiteral("\x02 ").left(pick(3));
                expected << name;
                break;
            }
            case 2:
                // Missing files and junk lines add nothing to the expected names.
                text += missing("missing" + std::to_string(pick(3)) + ".mp4");
                break;
            default:
                for (int c = pick(6); c > 0; --c)
                    text += junkChars[pick(junkChars.size())];
            }
            text += lineBreaks[pick(lineBreaks.size())];
        }
        TReadyFiles restored;
        RestoreReadyFiles(restored, text);
        ASSERT_EQ(names(restored), expected) << S(text);
        for (int32_t i = 0; i < restored.Count(); ++i)
            ASSERT_EQ(restored.Items(i)->PostAction, 0);
    }
}

} // namespace
