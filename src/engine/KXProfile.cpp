/*
 * Chooses a profile's title for a language and maps a post-action word to its code.
 */
#include "engine/KXProfile.h"

#include "platform/StringUtils.h"

namespace {

const TKXPLocalizedString* findLang(const TKXPLocalizedStrings& titles, const std::string& lang) {
    // Linear search with an exact, case-sensitive match; when a language appears twice, the first
    // entry wins.
    for (int32_t i = 0; i < titles.Count(); ++i)
        if (titles.Items(i)->Lang == lang)
            return titles.Items(i);
    return nullptr;
}

} // namespace

std::string GetLocalizedTitle(const TKXPLocalizedStrings& titles, const std::string& lang) {
    if (const TKXPLocalizedString* exact = findLang(titles, lang))
        return exact->Text;
    // The recursion goes one level deep: the inner call with "EN" skips this branch, so a missing
    // or empty English title falls through to the first title.
    if (lang != "EN") {
        const std::string english = GetLocalizedTitle(titles, "EN");
        if (!english.empty())
            return english;
    }
    // An empty title list gives an empty string.
    return titles.Count() > 0 ? titles.Items(0)->Text : std::string();
}

std::int32_t ParsePostAction(const std::string& text) {
    const std::string upper = UpperCase(text);
    if (upper == "EMAIL")
        return PostActionEmail;
    if (upper == "FOLDER")
        return PostActionFolder;
    return PostActionNone;
}
