#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <stdexcept>

// A secret text store of the current user (the desktop's keyring). Values
// are texts under text keys. Failures throw SecureStorageError; callers that
// must go on with empty state catch it and write a German debug text.
class SecureStorage {
public:
    static constexpr auto kPlatformKey = "secure-storage";
    virtual ~SecureStorage() = default;

    // None when the key holds nothing.
    [[nodiscard]] virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    [[nodiscard]] virtual QCoro::Task<void> write(QString key, QString value) = 0;
    // Removing a key that holds nothing is not an error.
    [[nodiscard]] virtual QCoro::Task<void> remove(QString key) = 0;
    // Whether what is written here is still there at the next start: false
    // for memory only and for a keyring that cannot be used (no Secret
    // Service on the session bus). Never throws. Inline, so that the keyring
    // in the late-loaded stacks library needs nothing of this one's.
    [[nodiscard]] virtual QCoro::Task<bool> isPersistent() { co_return true; }
};

class SecureStorageError final : public std::runtime_error {
public:
    explicit SecureStorageError(const QString &reason) : std::runtime_error(reason.toStdString()) {}
};

// Kept in memory only: what tests use (standing in for a working keyring),
// and the fall-back when the host registered no keyring, which reports
// itself as not persistent.
class InMemorySecureStorage final : public SecureStorage {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;
    QCoro::Task<bool> isPersistent() override;

    // For tests: what is stored now, and a failure for every next call.
    [[nodiscard]] const QHash<QString, QString> &values() const { return m_values; }
    void setFailing(bool failing) { m_failing = failing; }
    void setPersistent(bool persistent) { m_persistent = persistent; }

private:
    QHash<QString, QString> m_values;
    bool m_failing = false;
    bool m_persistent = true;
};
