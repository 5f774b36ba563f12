// Three runs under the sanitize preset's null check, one per argument:
//   timer  awaits a QTimer's timeout through QCoro, whose null tag is spared: exits 0;
//   thread awaits a QThread's started the same way, another class's tag: must halt;
//   own    binds a reference to nothing in code of ours: must halt.
// Each run ends with 0 when nothing stopped it, so a halt is the report.

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

#include <cstring>

namespace {

int *g_nowhere = nullptr;

__attribute__((noinline)) bool bindsToNothing(const int &value)
{
    return &value == nullptr;
}

QCoro::Task<void> awaitTimer(QCoreApplication *application)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(1);
    co_await qCoro(&timer, &QTimer::timeout);
    application->quit();
}

QCoro::Task<void> awaitThread(QCoreApplication *application)
{
    QThread thread;
    thread.start();
    co_await qCoro(&thread, &QThread::started);
    thread.quit();
    thread.wait();
    application->quit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const char *what = argc > 1 ? argv[1] : "";
    if (std::strcmp(what, "own") == 0) {
        (void)bindsToNothing(*g_nowhere);
        return 0;
    }
    QCoro::Task<void> run = std::strcmp(what, "thread") == 0 ? awaitThread(&application) : awaitTimer(&application);
    return application.exec();
}
