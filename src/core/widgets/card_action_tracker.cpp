/*
 * Keeps one hash entry per running key: its presence means running, its value is the busy value.
 * tryStart adds the entry and returns a Run, whose destruction removes it.
 */
#include "core/widgets/card_action_tracker.h"

CardActionTracker::Run::~Run()
{
    if (m_tracker)
        m_tracker->finish(m_key);
}

void CardActionTracker::Run::setBusy(int value)
{
    if (m_tracker)
        m_tracker->setBusyValue(m_key, value);
}

void CardActionTracker::Run::clearBusy()
{
    if (m_tracker)
        m_tracker->setBusyValue(m_key, std::nullopt);
}

std::unique_ptr<CardActionTracker::Run> CardActionTracker::tryStart(const QString &key)
{
    if (m_running.contains(key))
        return nullptr;
    m_running.insert(key, std::nullopt);
    // Sent after the insert, so a listener already finds the key running, still without a busy
    // value.
    emit changed(key);
    return std::make_unique<Run>(this, key);
}

std::optional<int> CardActionTracker::busy(const QString &key) const
{
    const auto it = m_running.constFind(key);
    // None also comes back for a key that is not running; isRunning tells the two apart.
    return it == m_running.cend() ? std::nullopt : *it;
}

void CardActionTracker::finish(const QString &key)
{
    if (m_running.remove(key) > 0)
        emit changed(key);
}

void CardActionTracker::setBusyValue(const QString &key, std::optional<int> value)
{
    const auto it = m_running.find(key);
    // A finished key is not added again, and an unchanged value sends no signal.
    if (it == m_running.end() || *it == value)
        return;
    *it = value;
    emit changed(key);
}
