#pragma once

// The on/off switch of forms and settings pages, alone or as a row with a
// title and an optional second line.
//
//   auto *row = new SwitchRow(u"Benachrichtigungen per E-Mail"_s, u"Zusätzlich zur App"_s, true, this);
//   connect(row, &SwitchRow::toggled, this, [](bool on) { … });

#include <QAbstractButton>
#include <QWidget>

class QMouseEvent;

// A painted on/off switch; checkable, announced as a check box. Its key
// (object name), tool tip and disabled state are the button's own; the
// three-quarter size sits in dense rows such as the rule list.
class ToggleSwitch final : public QAbstractButton {
    Q_OBJECT
public:
    enum class Size { Regular, ThreeQuarter };

    explicit ToggleSwitch(QWidget *parent = nullptr, Size size = Size::Regular);
    [[nodiscard]] Size switchSize() const { return m_size; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Size m_size;
};

// A switch with a title and an optional second line; a tap anywhere on the row switches it.
class SwitchRow final : public QWidget {
    Q_OBJECT
public:
    SwitchRow(const QString &title, const QString &subtitle = {}, bool checked = false, QWidget *parent = nullptr);

    [[nodiscard]] ToggleSwitch *toggle() const { return m_switch; }
    [[nodiscard]] bool isChecked() const;
    void setChecked(bool checked);
    // The second line, for switches whose explanation follows their state.
    void setSubtitle(const QString &subtitle);
    // The title, for switches whose wording follows other input (also the switch's name).
    void setTitle(const QString &title);
    [[nodiscard]] QString title() const;

Q_SIGNALS:
    void toggled(bool checked);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ToggleSwitch *m_switch;
};
