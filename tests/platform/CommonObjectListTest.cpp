/*
 * Tests TCommonObjectList, which takes raw pointers and destroys the records it holds. Each Record
 * writes its id into a shared log when destroyed, so a test can see which records were destroyed
 * and in what order.
 */
#include "platform/CommonObjectList.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

struct Record {
    Record(int id, std::vector<int>& log) : id(id), log(log) {}
    ~Record() { log.push_back(id); }
    int id;
    std::vector<int>& log;
};

TEST(CommonObjectList, DestroysEveryRecordOnceLastFirst) {
    std::vector<int> destroyed;
    {
        TCommonObjectList<Record> list;
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(list.Add(new Record(i, destroyed)), i - 1);
    }
    EXPECT_EQ(destroyed, (std::vector<int>{3, 2, 1}));
}

TEST(CommonObjectList, DeleteDestroysAtOnceAndShiftsLaterEntries) {
    std::vector<int> destroyed;
    TCommonObjectList<Record> list;
    Record* third = nullptr;
    list.Add(new Record(1, destroyed));
    list.Add(new Record(2, destroyed));
    list.Add(third = new Record(3, destroyed));
    list.Delete(1);
    EXPECT_EQ(destroyed, std::vector<int>{2});
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(1), third);
    EXPECT_EQ(list.IndexOf(third), 1);
}

TEST(CommonObjectList, NullEntriesEmptyListsAndForeignRecords) {
    std::vector<int> destroyed;
    TCommonObjectList<Record> list;
    list.Clear();
    // A null entry is kept as an entry and found at index 0; Clear destroys only record 7.
    list.Add(nullptr);
    list.Add(new Record(7, destroyed));
    // Not in the list, so it is destroyed only when the test ends, after the log is checked.
    Record stranger(9, destroyed);
    EXPECT_EQ(list.IndexOf(&stranger), -1);
    EXPECT_EQ(list.IndexOf(nullptr), 0);
    list.Clear();
    EXPECT_EQ(destroyed, std::vector<int>{7});
    EXPECT_EQ(list.Count(), 0);
}

TEST(CommonObjectList, IndexOutsideTheListThrowsAndChangesNothing) {
    std::vector<int> destroyed;
    TCommonObjectList<Record> list;
    list.Add(new Record(1, destroyed));
    // Both an index equal to Count and a negative index throw.
    EXPECT_THROW(list.Items(1), std::out_of_range);
    EXPECT_THROW(list.Items(-1), std::out_of_range);
    EXPECT_THROW(list.Delete(5), std::out_of_range);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_TRUE(destroyed.empty());
}

} // namespace
