#pragma once

#include "Messages.h"

// The main window's own messages: the batch worker reaches the GUI thread only through these.
inline constexpr UINT WM_START_OR_QUIT = WM_USER + 1;
inline constexpr UINT WM_JOB_PROGRESS = WM_USER + 2;
inline constexpr UINT WM_JOB_START = WM_USER + 3;
inline constexpr UINT WM_PROCESSING_DONE = WM_USER + 4;
inline constexpr UINT WM_JOB_ERROR_PROMPT = WM_USER + 5;
inline constexpr UINT WM_SEND_RESULTS = WM_USER + 6;
inline constexpr UINT WM_RESULTS_CHANGED = WM_USER + 7;
inline constexpr UINT WM_SHOW_RESULT_FOLDERS = WM_USER + 8;

inline constexpr LRESULT IDYES = 6;
inline constexpr LRESULT IDNO = 7;
