#include "engine/Transcoder.h"

#include "platform/Paths.h"
#include "platform/StringUtils.h"

#include <string_view>
#include <vector>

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

// A template during its expansion: the text that later placeholders search, cut where a value
// was inserted that they must not search. A file's name is no template: "{IE}.mp4" inserted by
// {I} would otherwise point the job at another file.
class Expansion {
public:
    explicit Expansion(const std::string& text) : pieces_{{text, true}} {}

    // Every occurrence in the searched text; the value is never searched again.
    void InsertSealed(std::string_view placeholder, const std::string& value) {
        std::vector<Piece> pieces;
        for (Piece& piece : pieces_) {
            if (!piece.searched) {
                pieces.push_back(std::move(piece));
                continue;
            }
            size_t from = 0;
            for (size_t at; (at = piece.text.find(placeholder, from)) != std::string::npos;
                 from = at + placeholder.size()) {
                pieces.push_back({piece.text.substr(from, at - from), true});
                pieces.push_back({value, false});
            }
            pieces.push_back({piece.text.substr(from), true});
        }
        pieces_ = std::move(pieces);
    }

    // Every occurrence in the searched text; later placeholders search the value as well.
    void Insert(std::string_view placeholder, const std::string& value) {
        for (Piece& piece : pieces_)
            if (piece.searched)
                piece.text = StringReplaceAll(piece.text, placeholder, value);
    }

    std::string Text() const {
        std::string text;
        for (const Piece& piece : pieces_)
            text += piece.text;
        return text;
    }

private:
    struct Piece {
        std::string text;
        bool searched;
    };
    std::vector<Piece> pieces_;
};

// The fixed folders, in the order in which they are inserted.
struct FixedFolder {
    std::string_view placeholder;
    std::string value;
};

std::vector<FixedFolder> fixedFolders() {
    const std::string programFolder = ExecutableDir();
    return {{"{TP}", programFolder},
            {"{WT}", TempFolder()},
            {"{TPE}", escapedProgramFolder(programFolder)}};
}

// A chosen output folder with its fixed folders inserted once: a program folder named after a
// placeholder stays as it is.
std::string expandedOnce(const std::string& folder, const std::vector<FixedFolder>& fixed) {
    Expansion expansion(folder);
    for (const FixedFolder& f : fixed)
        expansion.InsertSealed(f.placeholder, f.value);
    return expansion.Text();
}

} // namespace

TOutputFolder TOutputFolder::BesideSource(const std::string& source) {
    TOutputFolder folder(ExtractFileDir(source));
    folder.besideSource = true;
    return folder;
}

std::string TOutputFolder::Folder() const {
    return besideSource ? path : expandedOnce(path, fixedFolders());
}

std::string TTranscoder::ExpandPlaceholders(const std::string& inputFile,
                                            const TOutputFolder& outputFolder,
                                            const std::string& text, bool scriptMode) {
    const std::string input = scriptMode ? escapeForShell(inputFile) : inputFile;
    const std::string output = ExcludeTrailingPathDelimiter(
        scriptMode ? escapeForShell(outputFolder.path) : outputFolder.path);
    const std::vector<FixedFolder> fixed = fixedFolders();

    // The order matters: no placeholder occurs inside a later one. The input's parts and the
    // output folder are inserted as they are; the template's own fixed folders come last.
    Expansion expansion(text);
    expansion.InsertSealed("{I}", input);
    expansion.InsertSealed("{IP}", ExtractFileDir(input));
    expansion.InsertSealed("{IN}", fileNameWithoutExt(input));
    expansion.InsertSealed("{IE}", extensionWithoutDot(input));
    expansion.InsertSealed("{OP}",
                           outputFolder.besideSource ? output : expandedOnce(output, fixed));
    for (const FixedFolder& f : fixed)
        expansion.Insert(f.placeholder, f.value);
    return expansion.Text();
}
