#pragma once

// The panels of the months around a plan: the one for a neighbour day whose
// month has no plan yet with its button that opens that month, and the note
// that a plan was released despite violations. Names and the release
// comment come from users and are shown as plain text.

#include <QDate>
#include <QFrame>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>

struct ReleaseAcknowledgementDto;

// "Im Februar öffnen" with an open icon on one line, cut with an ellipsis;
// compact: a small text button, else a filled one.
class OpenMonthButton final : public QPushButton {
    Q_OBJECT
public:
    OpenMonthButton(const QDate &date, std::function<void()> onOpen, bool compact = false, QWidget *parent = nullptr);

    [[nodiscard]] QString label() const { return m_label; }
    // As wide as the whole label, however it is cut now.
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();
    QString m_label;
};

// Keyed "neighbour-no-plan": the month with " · kein Plan" above the short
// day, the note that opening creates the plan, and the open button
// ("no-plan-open-month").
class NeighbourNoPlanView final : public QWidget {
    Q_OBJECT
public:
    NeighbourNoPlanView(const QDate &date, std::function<void()> onOpen, std::function<void()> onClose,
                        QWidget *parent = nullptr);
};

// "Freigegeben trotz 2 Verstößen von Eva Berger am 05.03.2026, 07:30 – Begründung: …";
// without " von …" when nobody is named.
[[nodiscard]] QString releaseAcknowledgementText(const ReleaseAcknowledgementDto &acknowledgement);

// The red note of a release despite violations, keyed "release-acknowledgement".
class ReleaseAcknowledgementNote final : public QFrame {
    Q_OBJECT
public:
    explicit ReleaseAcknowledgementNote(const ReleaseAcknowledgementDto &acknowledgement, QWidget *parent = nullptr);
};
