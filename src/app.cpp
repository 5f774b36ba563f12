#include "app.h"

#include "core/format/formatters.h"
#include "core/platform/app_launch.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"

#include <QLayout>

VelmoranthixApp::VelmoranthixApp(const AppLaunch &launch, QWidget *parent)
    : QWidget(parent)
{
    Q_UNUSED(launch);
    setObjectName(QStringLiteral("velmoranthixRoot"));
}

int runApplication(const AppLaunch &launch)
{
    if (!launch.window || !launch.window->layout())
        return 1;
    initializeFormatting();
    (void)loadApplicationFonts(QString::fromStdString(launch.dataDir));
    installAppTheme(buildAppTheme());
    auto *root = new VelmoranthixApp(launch, launch.window);
    launch.window->layout()->addWidget(root);
    return 0;
}
