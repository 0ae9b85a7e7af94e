#pragma once

#include "app/KorvexUnit1.h"
#include "app/KorvexUnit2.h"

namespace testsupport {

// The main window with its log window, as the start-up builds them, published in Form1 and
// Form2 for as long as they live.
struct MainAndLogWindows {
    MainAndLogWindows() : log(&form) {
        Form1 = &form;
        Form2 = &log;
    }
    ~MainAndLogWindows() {
        Form2 = nullptr;
        Form1 = nullptr;
    }
    MainAndLogWindows(const MainAndLogWindows&) = delete;
    MainAndLogWindows& operator=(const MainAndLogWindows&) = delete;

    TForm1 form;
    TForm2 log;
};

} // namespace testsupport
