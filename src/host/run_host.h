#pragma once

#include <QString>

#include <functional>

class QApplication;
class HostWindow;

// Where the program's parts lie: one folder (bin/data) in the build tree,
// two in an installation.
struct DataFolders {
    QString modules;  // libapp.so, libapp_stacks.so
    QString data;     // fonts/, icons/, translations/
};

struct HostOptions {
    DataFolders folders;
    QString instanceDir;                              // lock and socket of the one running copy; empty: the user's runtime folder
    std::function<void(HostWindow &)> onFirstFrame;   // tests look at the window here
};

// Prepares the process, opens the main window, loads the application library
// from the data folder and runs the event loop. Returns 1 when the window or
// the application cannot be created, else 0 once the window is closed or a
// SIGTERM, SIGINT or SIGHUP arrived. A start while another copy of the
// program runs for the same user brings that copy's window to the front and
// returns 0 at once.
[[nodiscard]] int runHost(QApplication &application, const HostOptions &options);

// The folders of the program in programDir: the installed layout's
// (<prefix>/lib/<multiarch>/velmoranthix and <prefix>/share/velmoranthix
// beside <prefix>/bin), else the build folder's (bin/data for both),
// whichever holds libapp.so first; the build folder's when neither does, so
// the load reports the missing library. The log says which it took.
[[nodiscard]] DataFolders findDataFolders(const QString &programDir);

// The folders of this program (findDataFolders of the program file's folder).
[[nodiscard]] DataFolders defaultDataFolders();
