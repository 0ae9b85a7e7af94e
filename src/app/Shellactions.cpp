/*
 * Turns produced files into desktop requests: names joined to their folder and checked to exist,
 * then either one xdg-email run with every file attached, or a request to the file manager service
 * to show the files' URIs selected, with opening the folder as the fallback. ShellSendFilesByMail
 * strips the folder's trailing delimiter before ShellGetUIObjectOfFiles joins and checks the
 * names. ShellOpenFolderAndSelectFiles checks the first path's folder and each path before
 * ShowSelected. Any exception ends in false.
 */
#include "app/Shellactions.h"

#include "app/DesktopPrograms.h"
#include "app/FileManagerService.h"
#include "platform/Paths.h"
#include "ui/QtText.h"

#include <QFileInfo>
#include <QUrl>

#include <string>
#include <vector>

namespace {

// What the shell's parsing reports for a path that names nothing.
constexpr HRESULT E_FILE_NOT_FOUND = static_cast<HRESULT>(0x80070002u);

// Any kind of file system object, links followed.
bool NamesSomething(const QString& path) {
    return !path.isEmpty() && QFileInfo::exists(path);
}

// Lets "dir/" and "dir" give the same joins; "/" strips to empty, which would then name no folder.
QString WithoutTrailingDelimiter(const QString& folder) {
    const std::string stripped = ExcludeTrailingPathDelimiter(S(folder));
    // The root keeps its delimiter, or it would name no folder at all.
    return stripped.empty() && !folder.isEmpty() ? QStringLiteral("/") : Q(stripped);
}

// Adds a delimiter only when missing: the root "/" with "a" gives "/a", not "//a".
QString JoinPath(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char(PathDelim)) ? folder + name
                                                   : folder + QLatin1Char(PathDelim) + name;
}

// Every file one argument after its own --attach; a composer that is not there, or that finds no
// mail program, is told.
void HandToMailComposer(const QStringList& files) {
    std::vector<std::string> arguments;
    std::string request = "e-mail";
    for (const QString& file : files) {
        arguments.emplace_back("--attach");
        arguments.push_back(S(file));
        // A space after the first file and commas after the rest: a and b give "e-mail a, b".
        request += (arguments.size() == 2 ? " " : ", ") + S(file);
    }
    RunDesktopTool("xdg-email", arguments, request);
}

QString FileUri(const QString& path) {
    // Percent-encoded, so the URI is all ASCII and Latin-1 decoding keeps it unchanged.
    return QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded());
}

bool ShowSelected(const QString& folder, const QStringList& paths) {
    QStringList uris;
    for (const QString& path : paths)
        uris << FileUri(path);
    switch (ShowItemsInFileManager(uris)) {
    case TShowItemsResult::Shown:
        return true;
    case TShowItemsResult::NotOffered:
        // Without the service, success means only that the handler could be started; Failed falls
        // through to false.
        return OpenWithDesktop(folder, "open " + S(folder));
    case TShowItemsResult::Failed:
        break;
    }
    return false;
}

} // namespace

HRESULT ShellGetUIObjectOfFiles(const QString& folder, const QStringList* names, QStringList* out) {
    if (!DirectoryExists(S(folder)) || names == nullptr || names->isEmpty() || out == nullptr)
        return E_INVALIDARG;
    QStringList paths;
    for (const QString& name : *names) {
        const QString path = JoinPath(folder, name);
        // The first missing name returns at once, leaving out untouched.
        if (!NamesSomething(path))
            return E_FILE_NOT_FOUND;
        paths << path;
    }
    *out = paths;
    return S_OK;
}

bool ShellSendFilesByMail(const QString& folder, const QStringList* names) {
    try {
        QStringList files;
        const HRESULT hr = ShellGetUIObjectOfFiles(WithoutTrailingDelimiter(folder), names, &files);
        if (SUCCEEDED(hr))
            HandToMailComposer(files);
        return SUCCEEDED(hr);
    } catch (...) {
        return false;
    }
}

bool ShellOpenFolderAndSelectFiles(const QStringList* paths) {
    if (paths == nullptr || paths->isEmpty())
        return false;
    try {
        const QString folder = Q(ExtractFileDir(S(paths->first())));
        // Only the first path's folder is checked and shown; paths in other folders are still
        // passed along.
        if (!NamesSomething(folder))
            return false;
        for (const QString& path : *paths) {
            if (!NamesSomething(path))
                return false;
        }
        return ShowSelected(folder, *paths);
    } catch (...) {
        return false;
    }
}
