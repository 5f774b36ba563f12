#pragma once

#include <QWidget>

struct AppLaunch;

// The root of the user interface, kept alive for the whole run.
class VelmoranthixApp final : public QWidget {
    Q_OBJECT
public:
    explicit VelmoranthixApp(const AppLaunch &launch, QWidget *parent = nullptr);
};

// Builds the application into the host's window. Returns 0 on success.
int runApplication(const AppLaunch &launch);
