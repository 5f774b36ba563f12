#pragma once

// The self-update's banner below every page of the shell. It takes no space
// unless a release is offered and shown at this time (a postponed one hides
// only while nothing downloads); wide selects its wider outer margins.
//
//   auto *banner = new UpdateBanner(scope, /*wide=*/true, shell);

#include <QPointer>
#include <QWidget>

class ProviderScope;
class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
struct UpdateState;

class UpdateBanner final : public QWidget {
    Q_OBJECT
public:
    UpdateBanner(ProviderScope &scope, bool wide, QWidget *parent = nullptr);

    // From this width on, symbol, texts and buttons stand on one line.
    static constexpr int kOneLineWidth = 560;

    [[nodiscard]] bool isOneLine() const { return m_oneLine; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refresh(const UpdateState &state);
    void placeButtons();

    QPointer<ProviderScope> m_scope;
    QWidget *m_card = nullptr;
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    class TwoLineLabel *m_detail = nullptr;
    QProgressBar *m_bar = nullptr;
    QWidget *m_buttons = nullptr;
    QHBoxLayout *m_buttonRow = nullptr;
    QHBoxLayout *m_top = nullptr;
    QVBoxLayout *m_column = nullptr;
    bool m_oneLine = true;
    QString m_spoken;
};
