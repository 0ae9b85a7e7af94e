#pragma once

#include <QString>

#include <string>
#include <string_view>

// Below the component layer the program's texts are UTF-8 in std::string; above it they are
// QString. These two are the only crossings, so that no copy of them decodes differently.
inline QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string S(const QString& text) {
    return text.toStdString();
}
