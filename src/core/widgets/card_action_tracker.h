#pragma once

// The running action of each card of a list, by the card's key: marked from
// the press until the action ends (its dialogs included), with a busy value
// once the server call has started. A second press on a card that runs is
// refused. The marks live in the list, so a card rebuilt meanwhile finds them.
//
//   auto run = tracker->tryStart(key);
//   if (!run) return;                       // already running
//   ... dialog ...
//   run->setBusy(1);                        // the call starts
//   co_await command;                       // the mark ends with run

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class CardActionTracker final : public QObject {
    Q_OBJECT
public:
    explicit CardActionTracker(QObject *parent = nullptr) : QObject(parent) {}

    // Ends its key's mark when it goes; tolerates the tracker going first.
    class Run final {
    public:
        Run(CardActionTracker *tracker, QString key) : m_tracker(tracker), m_key(std::move(key)) {}
        Run(const Run &) = delete;
        Run &operator=(const Run &) = delete;
        ~Run();

        void setBusy(int value = 1);
        void clearBusy();

    private:
        QPointer<CardActionTracker> m_tracker;
        QString m_key;
    };

    // None while the key runs already.
    [[nodiscard]] std::unique_ptr<Run> tryStart(const QString &key);

    [[nodiscard]] bool isRunning(const QString &key) const { return m_running.contains(key); }
    // The busy value of the key's action, none before its call started.
    [[nodiscard]] std::optional<int> busy(const QString &key) const;

signals:
    void changed(const QString &key);

private:
    void finish(const QString &key);
    void setBusyValue(const QString &key, std::optional<int> value);

    QHash<QString, std::optional<int>> m_running;
};
