#pragma once

#include <string>
#include <string_view>
#include <vector>

// The words of a command template from the settings, cut as a shell would cut them but without
// any expansion: blanks (space, tab, CR, LF) separate words outside quotes; double quotes group,
// and inside them a backslash takes the next character literally when it is one of " \ $ `;
// single quotes group with no escapes at all; quoted and unquoted parts written next to each
// other form one word, and "" is an empty word. An unclosed quote runs to the end of the text.
std::vector<std::string> SplitCommandWords(std::string_view text);

// The program file a command's first word names: the word itself when it holds a '/', else the
// first executable regular file of that name in the folders of PATH (an empty entry is the
// current folder; without PATH the system's default search path), as the system's search for a
// program named without a folder does. Empty when the word is empty or nothing is found.
std::string FindProgram(const std::string& word);
