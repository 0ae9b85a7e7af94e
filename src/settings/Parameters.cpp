/*
 * Declares the program's two parameter sets as tables of Declaration rows. Each row becomes a
 * TAppParameter added to its set, and the ID that the set assigns is written back to a global.
 * MainParameters holds options, window layout and command-line switches, saved in the user's
 * application-data settings file or nowhere. DataParameters holds the play, info and after-action
 * commands in a settings file beside the executable, which is written with its defaults when
 * missing. Each call makes its set anew, replacing any earlier one.
 */
#include "settings/Parameters.h"

#include "platform/Paths.h"
#include "platform/ProgramFile.h"

#include <filesystem>
#include <system_error>

std::unique_ptr<TAppParameters> MainParameters;
std::unique_ptr<TAppParameters> DataParameters;

// Each ID stays -1 until its declaration routine runs.
int32_t TransTypeID = -1;
int32_t ShowWindowID = -1;
int32_t OutputFolderID = -1;
int32_t UseOutputFolderID = -1;
int32_t ShowHelpID = -1;
int32_t ExitAfterID = -1;
int32_t RunAtStartID = -1;
int32_t HiddenmodeID = -1;
int32_t ForceLanguageID = -1;
int32_t WindowWidthID = -1;
int32_t WindowHeightID = -1;
int32_t WindowTopID = -1;
int32_t WindowLeftID = -1;
int32_t BottomPanelHID = -1;
int32_t TopPanelHID = -1;
int32_t ReadyFilesListID = -1;
int32_t MaximizedID = -1;

int32_t PlayCommandID = -1;
int32_t PlayCommandVisibleID = -1;
int32_t InfoCommandID = -1;
int32_t InfoCommandOutputInNewWindowID = -1;
int32_t CustomAfterActionTitleID = -1;
int32_t CustomAfterActionCommandID = -1;
int32_t CustomAfterActionResetActionID = -1;

namespace {

constexpr const char* company = "Ostrel Software";
constexpr const char* application = "Transcoder";
constexpr const char* general = "General";

// One row of a declaration table, holding TAppParameter's constructor arguments in order plus the
// address that receives the resulting ID.
struct Declaration {
    int32_t* id;
    const char* name;
    const char* option;
    int32_t storage;
    const char* section;
    int32_t type;
    Variant defaultValue;
    const char* controlPath;
    const char* help;
};

void declare(TAppParameters& set, const Declaration& d) {
    // Add takes ownership and returns the item's index; the ID is read back from the stored item,
    // not taken to equal the index.
    const int32_t index = set.Add(std::make_unique<TAppParameter>(
        d.name, d.option, d.storage, d.section, d.type, d.defaultValue, d.controlPath, d.help));
    *d.id = set.Items(index)->ID;
}

Declaration dataDeclaration(int32_t* id, const char* name, int32_t type, Variant defaultValue) {
    // Every data parameter is kept in the program's own settings file, in the General section,
    // with no option, control or help.
    return {id, name, "", stProgramIni, general, type, std::move(defaultValue), "", ""};
}

} // namespace

void DeclareMainParameters() {
    MainParameters = std::make_unique<TAppParameters>(company, application);
    // Window sizes, positions and panel heights default to -1.
    const Variant none = int32_t{-1};
    // The varShortInt rows lose storage and control path in TAppParameter's constructor. A stNone
    // row of another type, such as ShowWindow, is never saved but keeps its control path.
    const Declaration declarations[] = {
        {&TransTypeID, "TransType", "p", stUserAppDataIni, general, varString, "",
         "Form1.ListViewPresets",
         "выбранные профили: {\"Selected\":[\"название1\",\"название2\"]}"},
        {&ShowWindowID, "ShowWindow", "v", stNone, general, varBoolean, false,
         "Form1.CheckBoxWindow", "открывать окно отладки"},
        {&OutputFolderID, "OutputFolder", "o", stUserAppDataIni, general, varString, "",
         "Form1.Edit1", "папка результатов"},
        {&UseOutputFolderID, "UseOutputFolder", "uo", stUserAppDataIni, general, varBoolean, true,
         "Form1.CheckBoxResultFolder", "сохранять все результаты в указанную папку"},
        {&ShowHelpID, "ShowHelp", "h", stNone, "", varShortInt, int32_t{0}, "", "показать справку"},
        {&ExitAfterID, "ExitAfter", "x", stNone, "", varShortInt, int32_t{0}, "",
         "завершить программу после обработки"},
        {&RunAtStartID, "RunAtStart", "r", stNone, "", varShortInt, int32_t{0}, "",
         "запустить обработку файлов при старте программы"},
        {&HiddenmodeID, "Hiddenmode", "s", stNone, "", varShortInt, int32_t{0}, "",
         "не показывать окно программы"},
        {&ForceLanguageID, "ForceLanguage", "l", stNone, "", varString, "", "",
         "установить язык интерфейса"},
        {&WindowWidthID, "WindowWidth", "", stUserAppDataIni, general, varInteger, none, "", ""},
        {&WindowHeightID, "WindowHeight", "", stUserAppDataIni, general, varInteger, none, "", ""},
        {&WindowTopID, "WindowTop", "", stUserAppDataIni, general, varInteger, none, "", ""},
        {&WindowLeftID, "WindowLeft", "", stUserAppDataIni, general, varInteger, none, "", ""},
        {&BottomPanelHID, "BottomPanelH", "", stUserAppDataIni, general, varInteger, none, "", ""},
        {&TopPanelHID, "TopPanelH", "", stUserAppDataIni, general, varInteger, none, "", ""},
        {&ReadyFilesListID, "ReadyFilesList", "", stUserAppDataIni, general, varString, "", "", ""},
        {&MaximizedID, "Maximized", "", stUserAppDataIni, general, varBoolean, false, "", ""},
    };
    for (const Declaration& d : declarations)
        declare(*MainParameters, d);
}

void DeclareDataParameters() {
    DataParameters = std::make_unique<TAppParameters>(company, application);
    // This is the executable's file name with the extension changed to .ini, in Data beside the
    // executable; it is set before Save so that the data set uses this file.
    const std::string file =
        ExecutableDir() + "/Data/" + ChangeFileExt(ExtractFileName(ExecutablePath()), ".ini");
    DataParameters->IniFileNames[stProgramIni] = file;
    const Declaration declarations[] = {
        dataDeclaration(&PlayCommandID, "PlayCommand", varString,
                        "\"{TP}/ffmpeg/bin/ffplay\" -hide_banner -i \"{I}\""),
        dataDeclaration(&PlayCommandVisibleID, "PlayCommandVisible", varBoolean, true),
        dataDeclaration(&InfoCommandID, "InfoCommand", varString,
                        "\"{TP}/ffmpeg/bin/ffprobe\" -hide_banner -pretty -show_format "
                        "-show_streams -i \"{I}\""),
        dataDeclaration(&InfoCommandOutputInNewWindowID, "InfoCommandOutputInNewWindow", varBoolean,
                        true),
        dataDeclaration(&CustomAfterActionTitleID, "CustomAfterActionTitle", varString, ""),
        dataDeclaration(&CustomAfterActionCommandID, "CustomAfterActionCommand", varString, ""),
        dataDeclaration(&CustomAfterActionResetActionID, "CustomAfterActionResetAction", varBoolean,
                        true),
    };
    for (const Declaration& d : declarations)
        declare(*DataParameters, d);
    // Only a missing file is written, with the defaults just declared, so an existing file keeps
    // its edits.
    if (!FileExists(file)) {
        DataParameters->Save();
        // The file serves every user of this copy of the program, though a new settings file
        // is private to the user who writes it: a copy that only its administrator had started
        // could not be started by anyone else.
        std::error_code ignored;
        // Read access for group and others is added to the mode Save gave the file; if this fails,
        // the file keeps that mode.
        std::filesystem::permissions(
            file, std::filesystem::perms::group_read | std::filesystem::perms::others_read,
            std::filesystem::perm_options::add, ignored);
    }
}
