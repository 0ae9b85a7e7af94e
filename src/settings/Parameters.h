#pragma once

#include "settings/TAppParameters.h"

#include <cstdint>
#include <memory>

// The program's two parameter sets; null until their declaration routine has run.
extern std::unique_ptr<TAppParameters> MainParameters;
extern std::unique_ptr<TAppParameters> DataParameters;

// Identifiers of the main set.
extern int32_t TransTypeID;
extern int32_t ShowWindowID;
extern int32_t OutputFolderID;
extern int32_t UseOutputFolderID;
extern int32_t ShowHelpID;
extern int32_t ExitAfterID;
extern int32_t RunAtStartID;
extern int32_t HiddenmodeID;
extern int32_t ForceLanguageID;
extern int32_t WindowWidthID;
extern int32_t WindowHeightID;
extern int32_t WindowTopID;
extern int32_t WindowLeftID;
extern int32_t BottomPanelHID;
extern int32_t TopPanelHID;
extern int32_t ReadyFilesListID;
extern int32_t MaximizedID;

// Identifiers of the data set.
extern int32_t PlayCommandID;
extern int32_t PlayCommandVisibleID;
extern int32_t InfoCommandID;
extern int32_t InfoCommandOutputInNewWindowID;
extern int32_t CustomAfterActionTitleID;
extern int32_t CustomAfterActionCommandID;
extern int32_t CustomAfterActionResetActionID;

// Creates MainParameters with its seventeen parameters; loads nothing.
void DeclareMainParameters();
// Creates DataParameters, kept in Data/<program>.ini beside the executable, and writes that file
// with the defaults when it is missing; an existing file is never touched.
void DeclareDataParameters();
