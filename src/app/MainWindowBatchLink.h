#pragma once

#include "app/BatchSink.h"
#include "app/BatchSource.h"

class TForm1;

// The batch's view of the main window: the rows it reads, asked of the GUI thread at each read,
// and the reports it makes, posted or sent to the window and appended to the log window.
class TMainWindowBatchLink final : public TBatchSource, public TBatchSink {
public:
    explicit TMainWindowBatchLink(TForm1& window) : window_(window) {}

    TProfileRow TickedProfileRow(int row) override;
    TSourceRow SourceRow(int row) override;
    std::vector<std::string> SourceFiles(int row) override;

    void Post(const TMessage& message) override;
    LRESULT Send(const TMessage& message) override;
    void ShowLog() override;
    void AddLine(const std::string& text) override;
    void AddText(const std::string& text) override;

private:
    TForm1& window_;
};
