#pragma once

#include "ui/MessageApplication.h"

#include <QTest>

// QTEST_MAIN with the application object that the program's window messages need (see
// TMessageApplication), so that ThreadSanitizer sees a posted message handed over as it is
// delivered, as in the program.
#define KORVEX_QTEST_MAIN(TestObject)                                                              \
    int main(int argc, char** argv) {                                                              \
        TMessageApplication application(argc, argv);                                               \
        application.setAttribute(Qt::AA_Use96Dpi, true);                                           \
        TestObject test;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
