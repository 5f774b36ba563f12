#pragma once

// The folder of downloaded update packages on Linux. The system's temporary
// folder is shared by every user there: another user could create the folder
// first, plant links in it or swap a package before it is opened. So the
// packages live in the user's own cache, and each use checks the folder.

#include <QString>

// The cache location of the program followed by "/updates".
[[nodiscard]] QString linuxUpdateFolder();

// Creates the folder (parents included, itself with mode 0700) and checks
// it: a folder, no link, owned by this user, nothing for group or others.
// Throws std::runtime_error with a German message otherwise.
void preparePrivateFolder(const QString &path);
