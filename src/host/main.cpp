/*
 * Creates the QApplication, sets the default data folders and returns runHost's result.
 */
#include "host/run_host.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    HostOptions options;
    options.folders = defaultDataFolders();
    return runHost(application, options);
}
