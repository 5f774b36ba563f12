#pragma once

// Fakes of the platform adapters whose real forms open windows of the
// desktop: they record what they were asked and answer as told.

#include "core/platform/app_lifecycle.h"
#include "core/platform/home_widget_adapter.h"
#include "core/platform/link_launcher.h"
#include "core/platform/pdf_documents.h"
#include "core/platform/service_wait.h"
#include "core/platform/system_notifications.h"

#include <QCoro/QCoroSignal>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <stdexcept>

namespace testing_support {

class FakeLinkLauncher final : public LinkLauncher {
public:
    bool openExternally(const QUrl &url) override
    {
        opened.append(url);
        return accepts;
    }

    QList<QUrl> opened;
    bool accepts = true;
};

class FakePdfDocuments final : public PdfDocuments {
public:
    struct Call {
        QString kind; // "print", "save" or "preview"
        QByteArray pdf;
        QString name;
        std::optional<QRect> anchor;
        KeptFileAccess access = KeptFileAccess::Usual;
    };

    QCoro::Task<void> print(QByteArray pdf, QString documentName, KeptFileAccess access, QWidget *) override
    {
        calls.append({QStringLiteral("print"), pdf, documentName, std::nullopt, access});
        co_return;
    }
    QCoro::Task<bool> save(QByteArray pdf, QString fileName, std::optional<QRect> anchor, KeptFileAccess access,
                           QWidget *) override
    {
        calls.append({QStringLiteral("save"), pdf, fileName, anchor, access});
        // A file dialog that was cancelled but answers late.
        if (holdSaves)
            co_await qCoro(&saveGate, &QTimer::timeout);
        co_return saves;
    }
    // Lets the held saves answer.
    void releaseSaves() { saveGate.start(0); }
    void preview(QByteArray pdf, QString title, QWidget *) override
    {
        calls.append({QStringLiteral("preview"), pdf, title, std::nullopt});
    }
    [[nodiscard]] bool canPrint() const override { return printable; }

    QList<Call> calls;
    bool saves = true;
    bool printable = true;
    bool holdSaves = false;
    QTimer saveGate;
};

// The desktop's notification service: records what it shows and answers the
// start-up as told; `click` plays a click on a shown notification.
class FakeNotificationService final : public SystemNotificationService {
public:
    enum class Start { Ready, NoValue, Refuse, Fail, Never };

    QCoro::Task<std::optional<bool>> initialize(SystemNotificationRegistration registration) override
    {
        ++initializeCalls;
        this->registration = registration;
        switch (start) {
        case Start::Ready:
            co_return true;
        case Start::NoValue:
            co_return std::nullopt;
        case Start::Refuse:
            co_return false;
        case Start::Fail:
            throw std::runtime_error("Dienst fehlt");
        case Start::Never: {
            // A timer never started: the service never answers, and its wait
            // ends only when the service goes (as the desktop's does). The
            // frame's share of waitingStart tells a test when the frame ended.
            const std::shared_ptr<int> frame = waitingStart;
            const ServiceWait outcome = co_await awaitServiceSignal(&never, &QTimer::timeout);
            if (outcome != ServiceWait::Answered)
                throw std::runtime_error("Dienst beendet");
            co_return true;
        }
        }
        co_return true;
    }
    QCoro::Task<void> show(SystemNotificationRequest request) override
    {
        if (showFails)
            throw std::runtime_error("abgelehnt");
        shown.append(request);
        co_return;
    }
    QCoro::Task<std::optional<SystemNotificationLaunch>> launchDetails() override { co_return launch; }

    void click(const QString &payload) const
    {
        if (registration.onClick)
            registration.onClick(payload);
    }

    Start start = Start::Ready;
    bool showFails = false;
    int initializeCalls = 0;
    SystemNotificationRegistration registration;
    QList<SystemNotificationRequest> shown;
    std::optional<SystemNotificationLaunch> launch;
    QTimer never;
    std::shared_ptr<int> waitingStart = std::make_shared<int>(0);
};

// The main window's visibility as the test sets it.
class FakeAppLifecycle final : public AppLifecycle {
public:
    std::unique_ptr<QObject> subscribe(std::function<void(bool shown)> changed) override
    {
        auto holder = std::make_unique<QObject>();
        listeners.append({holder.get(), std::move(changed)});
        return holder;
    }
    void setShown(bool shown)
    {
        for (const auto &[holder, changed] : std::as_const(listeners)) {
            if (holder)
                changed(shown);
        }
    }
    [[nodiscard]] int liveListeners() const
    {
        return int(std::count_if(listeners.cbegin(), listeners.cend(), [](const auto &l) { return !l.first.isNull(); }));
    }

    QList<std::pair<QPointer<QObject>, std::function<void(bool)>>> listeners;
};

// --- Home-screen widget
// An enabled bridge that records every stored text in order. Saves can be
// slowed down one by one (saveDelaysMs, taken in call order) or made to fail.
class FakeHomeWidgetAdapter final : public HomeWidgetAdapter {
public:
    struct Save {
        QString key;
        QString text;
    };

    bool isEnabled() const override { return enabled; }
    QCoro::Task<void> initialize() override
    {
        ++initializeCalls;
        if (initializeFails)
            throw std::runtime_error("Widget fehlt");
        co_return;
    }
    QCoro::Task<void> save(QString key, QString text) override
    {
        ++saveCalls;
        const int delayMs = saveDelaysMs.isEmpty() ? 0 : saveDelaysMs.takeFirst();
        if (delayMs > 0) {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(delayMs);
            co_await qCoro(&timer, &QTimer::timeout);
        }
        if (failingSaves > 0) {
            --failingSaves;
            throw std::runtime_error("Speicher voll");
        }
        saves.append({key, text});
    }
    QCoro::Task<void> updateWidgets() override
    {
        ++updates;
        co_return;
    }

    bool enabled = true;
    bool initializeFails = false;
    int failingSaves = 0;
    QList<int> saveDelaysMs;
    int initializeCalls = 0;
    int saveCalls = 0;
    int updates = 0;
    QList<Save> saves;
};
// The self-update's FakeUpdatePlatform is in support/update_fixture.h: it needs
// core_updates, which the users of this header do not link.

} // namespace testing_support
