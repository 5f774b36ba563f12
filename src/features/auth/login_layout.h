#pragma once
// The page frames of the sign-in pages: LoginLayout (brand panel beside the
// form on wide windows, brand row above it on narrow ones) and the simpler
// card frame AuthScaffold of registration and verification.
#include <QPointer>
#include <QString>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

class LoginBrandPanel final : public QWidget {
    Q_OBJECT
public:
    explicit LoginBrandPanel(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

class LoginBrandRow final : public QWidget {
    Q_OBJECT
public:
    explicit LoginBrandRow(QWidget *parent = nullptr);
};

struct LoginLayoutParts {
    QWidget *topLink = nullptr;
    QWidget *body = nullptr;        // required
    QWidget *primaryAction = nullptr;
    QWidget *registerPrompt = nullptr;
    QWidget *serverPill = nullptr;
};

class LoginLayout final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFormMaxWidth = 420;
    static constexpr int kNarrowMaxWidth = 480;

    explicit LoginLayout(LoginLayoutParts parts, QWidget *parent = nullptr);
    // 36 % of the window, at least 380 and at most 560.
    [[nodiscard]] static int brandPanelWidth(int windowWidth);
    [[nodiscard]] bool isWideArrangement() const { return m_wide; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(bool wide);
    LoginLayoutParts m_parts;
    LoginBrandPanel *m_panel;
    LoginBrandRow *m_brandRow;
    QWidget *m_topLinkBox = nullptr;
    QScrollArea *m_scroll;
    QWidget *m_column;
    bool m_wide = false;
    bool m_arranged = false;
};

class AuthScaffold final : public QWidget {
    Q_OBJECT
public:
    AuthScaffold(const QString &title, const QString &subtitle, QWidget *form, QWidget *backButton,
                 QWidget *serverPill = nullptr, QWidget *parent = nullptr);
};
