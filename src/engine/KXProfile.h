#pragma once

#include "platform/CommonObjectList.h"

#include <cstdint>
#include <string>
#include <vector>

// One title in one language, both exactly as the profile file wrote them.
struct TKXPLocalizedString {
    std::string Lang;
    std::string Text;
};

using TKXPLocalizedStrings = TCommonObjectList<TKXPLocalizedString>;

// A group of profiles.
struct TKXSection {
    TKXPLocalizedStrings Titles;
};

// Post-action codes of a profile.
inline constexpr std::int32_t PostActionNone = 0;
inline constexpr std::int32_t PostActionEmail = 1;
inline constexpr std::int32_t PostActionFolder = 2;

// One conversion profile.
struct TKXProfile {
    TKXPLocalizedStrings Titles;
    // Trimmed, non-empty lines, each ended by LF.
    std::string Script;
    std::int32_t PassCount = 1;
    std::vector<std::string> ResultFileNames;
    std::int32_t PostAction = PostActionNone;
    // Not owned; null for a profile outside any group.
    TKXSection* Section = nullptr;
};

class TKXProfiles : public TCommonObjectList<TKXProfile> {};
class TKXSections : public TCommonObjectList<TKXSection> {};

// The exact language, else a non-empty English title, else the first title, else empty.
std::string GetLocalizedTitle(const TKXPLocalizedStrings& titles, const std::string& lang);
// 1 for "EMAIL", 2 for "FOLDER" (any letter case, nothing trimmed), else 0.
std::int32_t ParsePostAction(const std::string& text);
