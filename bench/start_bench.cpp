// The start of the program against a bare Qt window, each in a process of
// its own, alternating: process start to the first frame of the window.
//
//   QT_QPA_PLATFORM=offscreen build/ci/bench/start_bench [runs]
//
// Each run of "--child app" is the host with the application library from
// the build's data folder (the program's own start, signed out); "--child
// bare" shows an empty QWidget of the same size. Prints the median of each
// ("app ms X", "bare ms X") and last "start ratio X" (the medians' ratio;
// the machine's load cancels out).

#include "host/host_window.h"
#include "host/run_host.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QPaintEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Tells the first paint, then ends the event loop. Told the way the host
// window tells its first frame: right after the paint, ahead of queued work.
class BareWindow final : public QWidget {
protected:
    bool event(QEvent *event) override
    {
        if (event->type() != kFrameEvent)
            return QWidget::event(event);
        std::printf("frame\n");
        std::fflush(stdout);
        QCoreApplication::quit();
        return true;
    }

    void paintEvent(QPaintEvent *) override
    {
        if (m_told)
            return;
        m_told = true;
        QCoreApplication::postEvent(this, new QEvent(kFrameEvent), Qt::HighEventPriority);
    }

private:
    static inline const QEvent::Type kFrameEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
    bool m_told = false;
};

int runChild(int argc, char **argv, bool app)
{
    QApplication application(argc, argv);
    if (!app) {
        BareWindow window;
        window.setGeometry(HostWindow::kOriginX, HostWindow::kOriginY, HostWindow::kWidth, HostWindow::kHeight);
        window.show();
        return application.exec();
    }
    HostOptions options;
    QString built = qEnvironmentVariable("VELMORANTHIX_DATA_DIR");
    if (built.isEmpty())
        built = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/data"));
    options.folders = {built, built};
    options.onFirstFrame = [](HostWindow &window) {
        std::printf("frame\n");
        std::fflush(stdout);
        window.close();
    };
    return runHost(application, options);
}

// Process start to its "frame" line, in milliseconds; negative on failure.
double timeChild(const QString &program, const QString &kind, const QString &home)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Preferences and keyring files of a fresh install, never the user's.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    child.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    child.start(program, {QStringLiteral("--child"), kind});
    while (child.waitForReadyRead(20000)) {
        if (child.readAll().contains("frame")) {
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            child.waitForFinished(20000);
            return ms;
        }
    }
    child.kill();
    child.waitForFinished();
    return -1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    if (argc >= 3 && qstrcmp(argv[1], "--child") == 0)
        return runChild(1, argv, qstrcmp(argv[2], "app") == 0);

    const int runs = argc >= 2 ? std::max(1, QByteArray(argv[1]).toInt()) : 9;
    QCoreApplication application(argc, argv);
    const QString program = QCoreApplication::applicationFilePath();
    QTemporaryDir home;
    // One of each first, not counted: the files are in the page cache for every counted run.
    (void)timeChild(program, QStringLiteral("app"), home.path());
    (void)timeChild(program, QStringLiteral("bare"), home.path());
    std::vector<double> app;
    std::vector<double> bare;
    for (int i = 0; i < runs; ++i) {
        app.push_back(timeChild(program, QStringLiteral("app"), home.path()));
        bare.push_back(timeChild(program, QStringLiteral("bare"), home.path()));
        std::printf("run %d: app ms %.1f, bare ms %.1f\n", i + 1, app.back(), bare.back());
    }
    const double appMs = median(app);
    const double bareMs = median(bare);
    std::printf("app ms %.1f\n", appMs);
    std::printf("bare ms %.1f\n", bareMs);
    std::printf("start ratio %.2f\n", bareMs > 0 ? appMs / bareMs : -1.0);
    return 0;
}
