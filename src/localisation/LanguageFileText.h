#pragma once

#include <QString>

// The program's own texts break lines with LF; the language file's texts break them with
// CR LF, as the files of every platform do.
inline QString FileLineBreaks(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

inline QString ProgramLineBreaks(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
