#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;

// One running program per user. The first start holds a lock file in the
// user's runtime folder and listens on a local socket beside it; a later start
// connects there, which brings the running window to the front, and ends.
//
//   SingleInstance instance(runtimeFolder);
//   if (instance.claim() == SingleInstance::Claim::HandedOver)
//       return 0;
//   connect(&instance, &SingleInstance::activationRequested, ...);
//
// The socket is a plain Unix socket rather than QLocalServer: the network
// library stays out of the process until after the first frame.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        First,      // this start runs; it listens for later ones
        HandedOver, // another copy runs and was told; this start ends
        Alone,      // no lock possible (no runtime folder, or it does not answer): this start runs unguarded
    };

    // How long a later start waits for the running one to answer.
    static constexpr int kAnswerWaitMs = 5000;

    explicit SingleInstance(QString folder, QObject *parent = nullptr);
    ~SingleInstance() override;

    [[nodiscard]] Claim claim();
    [[nodiscard]] QString socketPath() const;

Q_SIGNALS:
    // A later start asked for the window.
    void activationRequested();

private:
    bool listen();
    void acceptOne();
    [[nodiscard]] bool askRunning() const;

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    int m_listener = -1;
    QSocketNotifier *m_notifier = nullptr;
};
