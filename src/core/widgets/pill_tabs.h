#pragma once

// A segmented tab bar. Values are QVariants so that callers use their own
// type (an enum, an id, a text); a tap reports the tapped value, also when it
// is selected already.

#include "core/widgets/icons.h"

#include <QAbstractButton>
#include <QList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

struct PillTab {
    QVariant value;
    QString label;
    std::optional<Icon> icon{};
    QString key{};  // object name of the tab's segment
};

class PillTabs final : public QWidget {
    Q_OBJECT
public:
    PillTabs(QList<PillTab> tabs, QVariant selected, std::function<void(const QVariant &)> onChanged,
             bool compact = false, QWidget *parent = nullptr);

    void setSelected(const QVariant &value);
    [[nodiscard]] QVariant selected() const { return m_selected; }
    [[nodiscard]] QList<QAbstractButton *> segments() const { return m_segments; }

signals:
    void tabActivated(const QVariant &value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<PillTab> m_tabs;
    QVariant m_selected;
    bool m_compact;
    QList<QAbstractButton *> m_segments;
};
