#pragma once

#include "Messages.h"

#include <climits>
#include <cstdint>
#include <string>

// The program's own window messages: the main window's, by which the batch worker reaches the
// GUI thread, and the log window's. Each has its number and the functions that pack its
// parameters into a message and unpack them again; neither a sender nor a handler nor a test
// touches wParam or lParam itself. The numbers are each window's own: the log window uses the
// main window's first two for messages of its own.

// The main window.
inline constexpr UINT WM_START_OR_QUIT = WM_USER + 1;
inline constexpr UINT WM_JOB_PROGRESS = WM_USER + 2;
inline constexpr UINT WM_JOB_START = WM_USER + 3;
inline constexpr UINT WM_PROCESSING_DONE = WM_USER + 4;
inline constexpr UINT WM_JOB_ERROR_PROMPT = WM_USER + 5;
inline constexpr UINT WM_SEND_RESULTS = WM_USER + 6;
inline constexpr UINT WM_RESULTS_CHANGED = WM_USER + 7;
inline constexpr UINT WM_SHOW_RESULT_FOLDERS = WM_USER + 8;

// The log window.
inline constexpr UINT WM_LOG_ADD_LINE = WM_USER + 1;
inline constexpr UINT WM_LOG_ADD_TEXT = WM_USER + 2;

// WM_START_OR_QUIT: wParam 0 starts the batch, 1 asks the program to end; any other value does
// nothing.
enum class TStartOrQuit { Start, Quit, Neither };

inline TMessage PackStartOrQuit(TStartOrQuit request) {
    return {WM_START_OR_QUIT, request == TStartOrQuit::Quit ? WPARAM(1) : WPARAM(0), 0, 0};
}

inline TStartOrQuit UnpackStartOrQuit(const TMessage& message) {
    switch (message.WParam) {
    case 0:
        return TStartOrQuit::Start;
    case 1:
        return TStartOrQuit::Quit;
    default:
        return TStartOrQuit::Neither;
    }
}

// WM_JOB_PROGRESS: lParam is the current job's percent. The handler gets it as it came, so that
// it can leave out a value beyond 0 .. 100 however large.
inline TMessage PackJobProgress(int percent) {
    return {WM_JOB_PROGRESS, 0, static_cast<LPARAM>(percent), 0};
}

inline LPARAM UnpackJobProgress(const TMessage& message) {
    return message.LParam;
}

// WM_JOB_START: wParam is the job's number, from 0; lParam holds the profile row in its high
// and the source row in its low 16 bits, so rows beyond 65535 arrive cut to their low 16 bits.
struct TJobStart {
    int Job = 0;
    int ProfileRow = 0;
    int FileRow = 0;
};

inline TMessage PackJobStart(const TJobStart& start) {
    const auto word = [](int row) { return static_cast<std::uint32_t>(row) & 0xFFFF; };
    return {WM_JOB_START, static_cast<WPARAM>(start.Job),
            static_cast<LPARAM>((word(start.ProfileRow) << 16) | word(start.FileRow)), 0};
}

inline TJobStart UnpackJobStart(const TMessage& message) {
    const auto rows = static_cast<std::uint32_t>(message.LParam);
    return {static_cast<int>(message.WParam), static_cast<int>((rows >> 16) & 0xFFFF),
            static_cast<int>(rows & 0xFFFF)};
}

// WM_PROCESSING_DONE: the worker has ended; wParam is 1.
inline TMessage PackProcessingDone() {
    return {WM_PROCESSING_DONE, 1, 0, 0};
}

// WM_JOB_ERROR_PROMPT, sent: wParam points to the question, lParam to its caption; both live
// until the answer has come back. The answer is IDYES to go on.
inline constexpr LRESULT IDYES = 6;
inline constexpr LRESULT IDNO = 7;

struct TJobErrorPrompt {
    const std::string* Text = nullptr;
    const std::string* Caption = nullptr;
};

inline TMessage PackJobErrorPrompt(const TJobErrorPrompt& prompt) {
    return {WM_JOB_ERROR_PROMPT, reinterpret_cast<WPARAM>(prompt.Text),
            reinterpret_cast<LPARAM>(prompt.Caption), 0};
}

inline TJobErrorPrompt UnpackJobErrorPrompt(const TMessage& message) {
    return {reinterpret_cast<const std::string*>(message.WParam),
            reinterpret_cast<const std::string*>(message.LParam)};
}

// WM_SEND_RESULTS and WM_SHOW_RESULT_FOLDERS: wParam is the first, lParam the last index into
// the produced files list. An index that no list can have unpacks as -1.
struct TResultRange {
    int First = 0;
    int Last = 0;
};

inline TMessage PackResultRange(UINT msg, const TResultRange& range) {
    return {msg, static_cast<WPARAM>(range.First), static_cast<LPARAM>(range.Last), 0};
}

inline TMessage PackSendResults(const TResultRange& range) {
    return PackResultRange(WM_SEND_RESULTS, range);
}

inline TMessage PackShowResultFolders(const TResultRange& range) {
    return PackResultRange(WM_SHOW_RESULT_FOLDERS, range);
}

inline TResultRange UnpackResultRange(const TMessage& message) {
    const auto first =
        message.WParam <= static_cast<WPARAM>(INT_MAX) ? static_cast<int>(message.WParam) : -1;
    const auto last = message.LParam >= INT_MIN && message.LParam <= INT_MAX
                          ? static_cast<int>(message.LParam)
                          : -1;
    return {first, last};
}

// WM_RESULTS_CHANGED: the worker has recorded a job's results; no parameters.
inline TMessage PackResultsChanged() {
    return {WM_RESULTS_CHANGED, 0, 0, 0};
}

// WM_LOG_ADD_LINE and WM_LOG_ADD_TEXT: text waits in the log window's pending buffer; no
// parameters.
inline TMessage PackLogAddLine() {
    return {WM_LOG_ADD_LINE, 0, 0, 0};
}

inline TMessage PackLogAddText() {
    return {WM_LOG_ADD_TEXT, 0, 0, 0};
}
