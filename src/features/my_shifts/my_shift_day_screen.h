#pragma once

// The page of one day of the user's own entries ("/my-shifts/day/…"): the
// long day label with the edit button, the day's cards and the actions bar.

#include "core/state/provider.h"

#include <QDate>
#include <QPointer>
#include <QWidget>

#include <memory>

class RefreshAction;
class QVBoxLayout;

class MyShiftDayScreen final : public QWidget {
    Q_OBJECT
public:
    MyShiftDayScreen(ProviderScope &scope, const QDate &date, QWidget *parent = nullptr);
    ~MyShiftDayScreen() override;

    [[nodiscard]] RefreshAction *refreshAction() const { return m_refresh; }

private:
    void follow();

    ProviderScope &m_scope;
    QDate m_date;
    QWidget *m_view = nullptr;
    QWidget *m_editHost = nullptr;
    QWidget *m_actionsHost = nullptr;
    RefreshAction *m_refresh = nullptr;
};
