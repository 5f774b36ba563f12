#pragma once

// The filled button of a form's main action that shows progress. Three
// states: enabled (an action, not busy), disabled (no action), busy
// (disabled, a small ring in place of the label, or of the icon when there
// is one; the label then stays). The caller owns the busy flag.
//
//   auto *save = new BusyButton(u"Speichern"_s);
//   save->setAction([this] { save(); });
//   save->setBusy(true);   // while the request runs

#include "core/widgets/icons.h"

#include <QPushButton>

#include <functional>
#include <optional>

class BusyRing;

class BusyButton final : public QPushButton {
    Q_OBJECT
public:
    explicit BusyButton(const QString &label, std::optional<Icon> icon = std::nullopt, QWidget *parent = nullptr);

    // None disables the button.
    void setAction(std::function<void()> action);
    void setBusy(bool busy);
    // A label that follows a count; the size is asked for again.
    void setLabel(const QString &label);
    // The outlined look of secondary actions (outlinedButton's) in place of the filled one.
    void setOutlined(int minimumHeight);
    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] bool hasAction() const { return bool(m_action); }
    [[nodiscard]] QString label() const { return m_label; }
    // Whether the ring is drawn (busy); for tests and tools.
    [[nodiscard]] bool showsProgress() const { return m_busy; }

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void placeRing();

    QString m_label;
    std::optional<Icon> m_icon;
    std::function<void()> m_action;
    bool m_busy = false;
    bool m_outlined = false;
    BusyRing *m_ring = nullptr;
};
