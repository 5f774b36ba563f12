#include "features/notifications/notification_providers.h"

#include "core/repositories/notification_repository.h"

#include <QCoro/QCoroSignal>
#include <QObject>

// One operation's wait for the request that carries its change.
class NotificationSettingsSave final : public QObject {
    Q_OBJECT

public:
    bool done = false;
    std::exception_ptr error;

    void finish(std::exception_ptr failure)
    {
        if (done)
            return;
        done = true;
        error = std::move(failure);
        Q_EMIT finished();
    }

Q_SIGNALS:
    void finished();
};

namespace {

NotificationSettingsDto applyAll(NotificationSettingsDto record, const auto &pending)
{
    for (const auto &p : pending)
        record = p.change(record);
    return record;
}

void finishAll(const auto &pending, const std::exception_ptr &error)
{
    for (const auto &p : pending)
        p.save->finish(error);
}

} // namespace

NotificationSettingsController::NotificationSettingsController() = default;

NotificationSettingsController::~NotificationSettingsController()
{
    // Operations still waiting end quietly: their page is gone.
    finishAll(m_sending, nullptr);
    finishAll(m_waiting, nullptr);
}

QCoro::Task<NotificationSettingsDto> NotificationSettingsController::build(Ref ref)
{
    ++m_generation;
    m_confirmed.reset();
    finishAll(m_sending, nullptr);
    finishAll(m_waiting, nullptr);
    m_sending.clear();
    m_waiting.clear();
    const std::shared_ptr<NotificationRepository> repository = ref.watch(notificationRepositoryProvider);
    NotificationSettingsDto settings = co_await repository->getSettings();
    if (ref.isCurrent())
        m_confirmed = settings;
    co_return settings;
}

NotificationSettingsDto NotificationSettingsController::shown() const
{
    return applyAll(applyAll(*m_confirmed, m_sending), m_waiting);
}

QCoro::Task<void> NotificationSettingsController::setTypePush(QString typeWire, bool push)
{
    // Named first: GCC 12 destroys a lambda written inside the co_await twice.
    Change change = [typeWire, push](const NotificationSettingsDto &d) { return d.withTypePush(typeWire, push); };
    co_await save(std::move(change));
}

QCoro::Task<void> NotificationSettingsController::setTypeEmail(QString typeWire, bool email)
{
    Change change = [typeWire, email](const NotificationSettingsDto &d) { return d.withTypeEmail(typeWire, email); };
    co_await save(std::move(change));
}

QCoro::Task<void> NotificationSettingsController::setEmailEnabled(bool enabled)
{
    Change change = [enabled](const NotificationSettingsDto &d) { return d.copyWith(enabled, std::nullopt); };
    co_await save(std::move(change));
}

QCoro::Task<void> NotificationSettingsController::resetToRecommended()
{
    Change change = [](const NotificationSettingsDto &d) { return d.recommended(); };
    co_await save(std::move(change));
}

QCoro::Task<void> NotificationSettingsController::save(Change change)
{
    if (!m_confirmed || !state().hasData())
        co_return;
    const auto wait = std::make_shared<NotificationSettingsSave>();
    m_waiting.append({std::move(change), wait});
    setData(shown());
    if (m_sending.isEmpty())
        send();
    if (!wait->done)
        co_await qCoro(wait.get(), &NotificationSettingsSave::finished);
    if (wait->error)
        std::rethrow_exception(wait->error);
}

void NotificationSettingsController::send()
{
    m_sending = std::move(m_waiting);
    m_waiting.clear();
    const NotificationSettingsDto record = applyAll(*m_confirmed, m_sending);
    const std::shared_ptr<NotificationRepository> repository = ref().read(notificationRepositoryProvider);
    auto run = [](NotificationSettingsController *self, ControllerToken life, quint64 generation,
                  std::shared_ptr<NotificationRepository> repository,
                  NotificationSettingsDto record) -> QCoro::Task<void> {
        std::optional<NotificationSettingsDto> answer;
        std::exception_ptr error;
        try {
            answer = co_await repository->updateSettings(std::move(record));
        } catch (...) {
            error = std::current_exception();
        }
        // A released or rebuilt controller applies nothing.
        if (!life.alive() || self->m_generation != generation)
            co_return;
        const QList<Pending> sent = std::move(self->m_sending);
        self->m_sending.clear();
        if (answer)
            self->m_confirmed = *answer;
        self->setData(self->shown());
        finishAll(sent, error);
        if (life.alive() && self->m_generation == generation && self->m_sending.isEmpty() &&
            !self->m_waiting.isEmpty())
            self->send();
    };
    (void)run(this, token(), m_generation, repository, record);
}

#include "notification_providers.moc"
