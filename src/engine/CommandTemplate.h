#pragma once

#include <string>
#include <vector>

// A command template of the settings (the play and information commands) as the argument
// vector for one file: the template is cut into words first, then the placeholders of each word
// are expanded (outside script mode), so whatever the file's name holds stays inside the words
// that name it and can never split one or add another. The first word is the program as the
// template writes it; empty for a template without words.
std::vector<std::string> ExpandCommandWords(const std::string& inputFile,
                                            const std::string& outputFolder,
                                            const std::string& commandTemplate);
