#pragma once

#include <string>
#include <vector>

// What the batch reads of one ticked profile row: where it stands in the profile list, the
// profile it names and its caption.
struct TProfileRow {
    bool exists = false;
    int row = -1;
    int profileIndex = -1;
    std::string caption;
};

// What the batch reads of one source row, with the output-folder choice as it stands then.
struct TSourceRow {
    bool exists = false;
    std::string source;
    bool useFolder = false;
    std::string folder;
};

// Where the batch reads its rows and ticks: the main window's profile list, source list and
// output folder, as they stand on the GUI thread at the moment of each read. Called on the
// worker thread; an implementation never lets the worker touch a control itself.
class TBatchSource {
public:
    // The first ticked row from row on; exists is false when there is none. The list cannot
    // change while a batch runs, so the rows without a tick are passed over in one read.
    virtual TProfileRow TickedProfileRow(int row) = 0;
    // The source at row with the output-folder choice; exists is false past the last row.
    virtual TSourceRow SourceRow(int row) = 0;
    // The texts of the source rows from row on, in one read: the batch keeps its results off
    // every file of the list, the rows still to come included.
    virtual std::vector<std::string> SourceFiles(int row) = 0;

protected:
    TBatchSource() = default;
    ~TBatchSource() = default;
};
