#pragma once

#include "platform/Hresult.h"

#include <QString>
#include <QStringList>

// Actions on produced files that go through the desktop: handing files to the user's e-mail
// program as attachments of a new message, and showing files selected in their folder. GUI
// thread only; every exception is caught inside.

// The one object that stands for the named files of one folder together: the list of their full
// paths. folder has no trailing delimiter; names are bare file names. E_INVALIDARG when folder
// is not a directory, names is null or empty, or out is null; a failure for a name that names
// nothing (the first such name ends the work); S_OK with out filled otherwise.
HRESULT ShellGetUIObjectOfFiles(const QString& folder, const QStringList* names, QStringList* out);

// Starts the desktop's mail composer (xdg-email) once with every named file of the folder
// attached, and does not wait for it; when no mail program takes them, the user is told
// (DesktopPrograms.h). folder may end with a delimiter. True when the files could all be found,
// whatever becomes of the mail program; false otherwise or on any exception.
bool ShellSendFilesByMail(const QString& folder, const QStringList* names);

// Shows the files of paths selected in the folder of the first path, through the file manager
// on the session bus; without one, opens that folder with the desktop's handler, which tells
// when no program opens it (DesktopPrograms.h). False at once for a null or empty list; false
// when the folder or a path names nothing; else whether the file manager accepted the request
// (or the handler could be started).
bool ShellOpenFolderAndSelectFiles(const QStringList* paths);
