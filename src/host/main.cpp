#include "host/run_host.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    HostOptions options;
    options.dataDir = defaultDataDir();
    return runHost(application, options);
}
