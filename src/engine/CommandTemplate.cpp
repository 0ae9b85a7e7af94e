/*
 * Turns a command template into an argument vector for one file: it splits the template first and
 * expands each word afterwards, so a file name can never change the number of words.
 */
#include "engine/CommandTemplate.h"

#include "engine/Transcoder.h"
#include "platform/CommandWords.h"

std::vector<std::string> ExpandCommandWords(const std::string& inputFile,
                                            const std::string& outputFolder,
                                            const std::string& commandTemplate) {
    std::vector<std::string> words = SplitCommandWords(commandTemplate);
    for (std::string& word : words)
        word = TTranscoder::ExpandPlaceholders(inputFile, outputFolder, word, false);
    return words;
}
