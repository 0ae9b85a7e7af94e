/*
 * Cuts a command template into words with shell-style quoting but no expansion, and finds the
 * program file a first word names. SplitCommandWords skips blanks, then builds each word character
 * by character. It hands quotes to two helpers that move the shared index past the quoted part.
 * FindProgram tries each PATH folder in order.
 */
#include "platform/CommandWords.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool escapableInDoubleQuotes(char c) {
    return c == '"' || c == '\\' || c == '$' || c == '`';
}

// Appends the double-quoted part that starts after the opening quote at i; i ends after the
// closing quote (or at the end of the text).
void takeDoubleQuoted(std::string_view text, size_t& i, std::string& word) {
    while (i < text.size() && text[i] != '"') {
        // The backslash is dropped only before one of these four characters, so "a\nb" keeps its
        // backslash and gives a\nb.
        if (text[i] == '\\' && i + 1 < text.size() && escapableInDoubleQuotes(text[i + 1]))
            ++i;
        word += text[i++];
    }
    if (i < text.size())
        ++i;
}

// No escapes here: everything up to the next single quote is copied, and an unclosed quote takes
// the rest of the text.
void takeSingleQuoted(std::string_view text, size_t& i, std::string& word) {
    const size_t end = text.find('\'', i);
    const size_t stop = end == std::string_view::npos ? text.size() : end;
    word.append(text.substr(i, stop - i));
    i = end == std::string_view::npos ? text.size() : end + 1;
}

bool isExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

std::string searchPath() {
    if (const char* path = std::getenv("PATH"))
        return path;
    // What execvp searches when PATH is unset.
    return "/bin:/usr/bin";
}

} // namespace

std::vector<std::string> SplitCommandWords(std::string_view text) {
    std::vector<std::string> words;
    size_t i = 0;
    for (;;) {
        while (i < text.size() && isBlank(text[i]))
            ++i;
        // Trailing blanks and empty text end here without adding a word.
        if (i == text.size())
            return words;
        // The word exists once a non-blank is seen, so "" yields an empty word.
        std::string word;
        while (i < text.size() && !isBlank(text[i])) {
            const char c = text[i++];
            if (c == '"')
                takeDoubleQuoted(text, i, word);
            else if (c == '\'')
                takeSingleQuoted(text, i, word);
            else
                word += c;
        }
        words.push_back(std::move(word));
    }
}

std::string FindProgram(const std::string& word) {
    // A word with a slash is returned unchecked, even when no such file exists.
    if (word.empty() || word.find('/') != std::string::npos)
        return word;
    const std::string folders = searchPath();
    size_t start = 0;
    for (;;) {
        const size_t end = folders.find(':', start);
        // For PATH "/bin::/usr/bin" this gives "/bin", "" (tried as "."), then "/usr/bin", which
        // runs to the end via npos.
        std::string folder = folders.substr(start, end == std::string::npos ? end : end - start);
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + word;
        if (isExecutableFile(candidate))
            return candidate;
        if (end == std::string::npos)
            return "";
        start = end + 1;
    }
}
