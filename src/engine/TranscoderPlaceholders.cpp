#include "engine/Transcoder.h"

#include "platform/Paths.h"
#include "platform/StringUtils.h"

namespace {

// Inside double quotes /bin/sh still treats these four characters specially.
std::string escapeForShell(const std::string& value) {
    std::string escaped;
    escaped.reserve(value.size());
    for (char c : value) {
        if (c == '\\' || c == '$' || c == '`' || c == '"')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::string fileNameWithoutExt(const std::string& path) {
    return ChangeFileExt(ExtractFileName(path), "");
}

std::string extensionWithoutDot(const std::string& path) {
    const std::string ext = ExtractFileExt(path);
    return (!ext.empty() && ext[0] == '.') ? ext.substr(1) : ext;
}

std::string escapedProgramFolder(const std::string& folder) {
    return StringReplaceAll(StringReplaceAll(folder, "\\", "\\\\"), ":", "\\:");
}

} // namespace

std::string TTranscoder::ExpandPlaceholders(const std::string& inputFile,
                                            const std::string& outputFolder,
                                            const std::string& text, bool scriptMode) {
    const std::string input = scriptMode ? escapeForShell(inputFile) : inputFile;
    const std::string output = scriptMode ? escapeForShell(outputFolder) : outputFolder;
    const std::string programFolder = ExecutableDir();

    // The order matters: no placeholder occurs inside a later one, and text inserted by an
    // earlier placeholder is searched by the later ones.
    std::string result = StringReplaceAll(text, "{I}", input);
    result = StringReplaceAll(result, "{IP}", ExtractFileDir(input));
    result = StringReplaceAll(result, "{IN}", fileNameWithoutExt(input));
    result = StringReplaceAll(result, "{IE}", extensionWithoutDot(input));
    result = StringReplaceAll(result, "{OP}", ExcludeTrailingPathDelimiter(output));
    result = StringReplaceAll(result, "{TP}", programFolder);
    result = StringReplaceAll(result, "{WT}", TempFolder());
    result = StringReplaceAll(result, "{TPE}", escapedProgramFolder(programFolder));
    return result;
}
