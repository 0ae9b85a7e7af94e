#pragma once

#include "KXProfile.h"
#include "ProcessByFfmpeg.h"
#include "ProcessByFfmpegCallback.h"
#include "TranscoderCallBack.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct _xmlNode;

// The job runner: owns the profile model, reads the profile files into it, and runs one job (a
// profile applied to a source file) as a temporary shell script.
class TTranscoder : public TProcessByFfmpegCallback {
public:
    TTranscoder();
    ~TTranscoder();
    TTranscoder(const TTranscoder&) = delete;
    TTranscoder& operator=(const TTranscoder&) = delete;

    void ProcessProgress(int frame, double seconds, bool* stop) override;
    void ProcessOutput(std::string chunk) override;

    // 0 done (or stopped on request), 1 the script failed, -1 no such profile, no script file,
    // or a result name that stands for the source file. resultFiles receives the expanded
    // result names.
    int Transcode(const std::string& inputFile, const std::string& outputFolder, int profileIndex,
                  std::vector<std::string>& resultFiles);
    // The first script name in the temporary folder that does not exist yet.
    std::string MakeScriptFileName();
    int RunScript(const std::string& inputFile, const std::string& outputFolder,
                  const std::string& scriptFile);

    static std::string ExpandPlaceholders(const std::string& inputFile,
                                          const std::string& outputFolder, const std::string& text,
                                          bool scriptMode);

    // Profile files. Every failure is absorbed: the file, group or profile concerned is skipped.
    bool LoadProfileFile(const std::string& path);
    // The same for a document already in memory; url names it for relative references.
    bool LoadProfileDocument(std::string_view bytes, const std::string& url);
    bool ParseGroup(TKXSection* section, _xmlNode* group);
    int FindSection(const TKXSection* section) const;
    bool ParseProfile(TKXProfile* profile, _xmlNode* element);

    std::unique_ptr<TKXProfiles> Profiles;
    std::unique_ptr<TKXSections> Sections;
    TTranscoderCallBack* CallBack = nullptr;
    std::unique_ptr<TProcessByFfmpeg> ProcessByFfmpeg;

private:
    bool loadRoot(_xmlNode* root);
    void loadGroup(_xmlNode* group);
    void loadProfile(_xmlNode* element, TKXSection* section);
};

// The program's one job runner, created and deleted by the main window.
extern TTranscoder* Transcoder;
