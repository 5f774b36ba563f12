/*
 * Sets up a complete surroundings for one screen test: a provider scope whose platform, API
 * client, session, clock and file picker are replaced by controllable ones, plus a window with a
 * layout. Widgets under test read the scope, their requests go to the local server, and the test
 * steers them through the accessors. Time stands still until setNow pushes a new value through
 * testNowProvider, on which the overridden clock depends. Replies belong on the server before a
 * widget that loads data is placed. Teardown order matters, because the scope holds a raw pointer
 * to the registry.
 */
#pragma once

// What the sick-report screen tests share: the loopback server behind the
// scope, the platform fakes (home widget, PDF documents), a file picker that
// answers as told, and a window to place screens in.

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/platform/platform_registry.h"
#include "core/settings/program_clock.h"
#include "features/sick/sick_platform.h"

#include "support/fake_platform.h"
#include "support/http_test_server.h"
#include "support/test_scope.h"
#include "support/test_session.h"
#include "sick_samples.h"

#include <QDateTime>
#include <QList>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <optional>

namespace sick_screen_env {

// Answers each pick with the next queued answer; a cancel when none is left.
class FakeSickFilePicker final : public SickFilePicker {
public:
    // An error wins over a file if both are set. With neither set the answer is a cancel, which is
    // what a default Answer means.
    struct Answer {
        std::optional<SickPickedFile> file;
        std::optional<QString> error; // thrown as SickPickError
    };

    // This is a coroutine, so the SickPickError is kept in the task and surfaces where the caller
    // awaits it, like a failure of a real picker.
    QCoro::Task<std::optional<SickPickedFile>> pick(QWidget *, SickFileSource) override
    {
        // Counted before the answer is chosen, so cancelled and failing picks count too.
        ++asked;
        const Answer answer = answers.isEmpty() ? Answer{} : answers.takeFirst();
        if (answer.error)
            throw SickPickError(*answer.error);
        co_return answer.file;
    }

    void queueFile(QByteArray bytes, QString name) { answers.append({SickPickedFile{std::move(bytes), std::move(name)}, {}}); }

    QList<Answer> answers;
    int asked = 0;
};

// The watched clock's time, changed by hand.
class TestNow final : public Controller<QDateTime> {
public:
    // Only a starting value; ScreenEnv replaces it with its own now while it is being built.
    QDateTime build(Ref &) override { return QDateTime(QDate(2025, 2, 3), QTime(8, 0)); }
    void set(QDateTime now) { setState(std::move(now)); }
};
inline const ControllerProvider<TestNow> testNowProvider(QStringLiteral("testNow"));

class ScreenEnv final {
public:
    explicit ScreenEnv(QDateTime now, QSize windowSize = QSize(800, 900))
        : m_adapter(std::make_shared<testing_support::FakeHomeWidgetAdapter>()),
          m_pdf(std::make_shared<testing_support::FakePdfDocuments>()),
          m_picker(std::make_shared<FakeSickFilePicker>())
    {
        // The registry must be filled through its interface types, since code under test looks
        // fakes up by interface and not by fake class.
        m_registry.add<HomeWidgetAdapter>(m_adapter);
        m_registry.add<PdfDocuments>(m_pdf);
        ProviderScope &s = scope();
        // The scope gets the address of a member, not a copy, so m_registry has to outlive m_env.
        s.overrideWithValue(platformRegistryProvider, &m_registry);
        s.overrideWithValue(apiClientProvider,
                            std::make_shared<ApiClient>(m_server.url(QStringLiteral("/api")), makeHttpClient()));
        s.overrideWith(sessionProvider, [](Ref &ref) { return ref.watch(testing_support::testSessionProvider); });
        // Watching testNowProvider makes the clock rebuild after each set. The inner lambda
        // captures that one time by value, so repeated reads agree until the next change.
        s.overrideWith(clockProvider, [](Ref &ref) {
            const QDateTime now = ref.watch(testNowProvider);
            return ProgramClock([now] { return now; });
        });
        s.controller(testNowProvider).set(now);
        s.overrideWithValue(sickFilePickerProvider, std::shared_ptr<SickFilePicker>(m_picker));
        // Starts signed in as the default member at kStation; a test can set another session
        // through the same controller.
        s.controller(testing_support::testSessionProvider).set(sick_samples::session());
        m_window = std::make_unique<QWidget>();
        m_window->resize(windowSize);
        // Given a parent, the layout installs itself on the window and is owned by it. place()
        // relies on it being there.
        new QVBoxLayout(m_window.get());
    }

    ~ScreenEnv()
    {
        // Widgets go first because they may still use the scope, then the scope goes while the
        // registry and server behind it exist.
        m_window.reset();
        m_env.reset();
    }

    [[nodiscard]] ProviderScope &scope() { return m_env->scope(); }
    [[nodiscard]] HttpTestServer &server() { return m_server; }
    [[nodiscard]] testing_support::FakePdfDocuments &pdf() { return *m_pdf; }
    [[nodiscard]] FakeSickFilePicker &picker() { return *m_picker; }
    [[nodiscard]] QWidget *window() { return m_window.get(); }
    void setNow(QDateTime now) { scope().controller(testNowProvider).set(std::move(now)); }

    // Places widget in the window and shows it.
    template<typename W>
    W *place(W *widget)
    {
        // Adding to the layout makes the window the widget's parent and owner, so the returned
        // pointer is valid only while the window lives.
        m_window->layout()->addWidget(widget);
        m_window->show();
        return widget;
    }

private:
    HttpTestServer m_server;
    PlatformRegistry m_registry;
    std::shared_ptr<testing_support::FakeHomeWidgetAdapter> m_adapter;
    std::shared_ptr<testing_support::FakePdfDocuments> m_pdf;
    std::shared_ptr<FakeSickFilePicker> m_picker;
    std::unique_ptr<testing_support::TestScope> m_env = std::make_unique<testing_support::TestScope>();
    std::unique_ptr<QWidget> m_window;
};

} // namespace sick_screen_env
