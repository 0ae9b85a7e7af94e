#pragma once

#include "StartUpState.h"
#include "app/KorvexUnit1.h"
#include "app/KorvexUnit2.h"
#include "app/KorvexUnit3.h"
#include "appstrings/Appstrings.h"
#include "settings/Parameters.h"

#include <string>
#include <vector>

namespace testsupport {

// The message table as start-up fills it, taken before anything changed it.
inline const std::vector<std::string>& BuiltInTexts() {
    static const std::vector<std::string> texts = [] {
        PrepareStartUpState();
        std::vector<std::string> all;
        for (int i = 0; i < Appstrings.Count(); ++i)
            all.push_back(Appstrings.Strings(i));
        return all;
    }();
    return texts;
}

// Settings, message table and help texts as a fresh start-up has them.
inline void ResetStartUpState() {
    const std::vector<std::string>& texts = BuiltInTexts();
    for (size_t i = 0; i < texts.size(); ++i)
        Appstrings.Replace(static_cast<int>(i), texts[i]);
    DeclareMainParameters();
    DeclareDataParameters();
}

// The three windows that exist at the end of start-up (main, log and help window, created in
// this order) over a fresh start-up state; freed in the reverse order.
class LiveWindows {
public:
    LiveWindows() {
        ResetStartUpState();
        Form1 = new TForm1();
        Form2 = new TForm2();
        Form3 = new TForm3();
    }
    ~LiveWindows() {
        delete Form3;
        delete Form2;
        delete Form1;
    }
    LiveWindows(const LiveWindows&) = delete;
    LiveWindows& operator=(const LiveWindows&) = delete;
};

} // namespace testsupport
