#pragma once

// The three data states of every screen, shown the same way: the data, a
// skeleton while loading, or an error view with a German text and a retry
// button. A failure that only reports an account switch is never shown: the
// error view reloads once, 300 ms after it appeared, instead.
//
//   auto *view = AsyncValueView<QList<Item>>::watching(scope, itemsProvider,
//       [](const QList<Item> &items, QWidget *current) -> QWidget * { return new ItemList(items); },
//       this);

#include "core/state/provider.h"
#include "core/widgets/icons.h"
#include "core/widgets/skeletons.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

class QPushButton;
class QVBoxLayout;

// A centred icon, title, optional message and optional action button.
class EmptyState final : public QWidget {
    Q_OBJECT
public:
    struct Action {
        QString label;
        std::function<void()> onTap;
        std::optional<Icon> icon{};
    };

    EmptyState(Icon icon, const QString &title, const QString &message = {},
               std::optional<Action> action = std::nullopt, QWidget *parent = nullptr);

    [[nodiscard]] Icon icon() const { return m_icon; }
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString message() const;
    [[nodiscard]] QPushButton *actionButton() const { return m_action; }

private:
    Icon m_icon;
    QPushButton *m_action = nullptr;
};

// Waits while shown and then calls its action once; drawn empty, so an
// account switch never flashes an error.
class ReloadHolder final : public QWidget {
    Q_OBJECT
public:
    explicit ReloadHolder(std::function<void()> reload, std::chrono::milliseconds delay = std::chrono::milliseconds(300),
                          QWidget *parent = nullptr);

    [[nodiscard]] bool hasFired() const { return m_fired; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::function<void()> m_reload;
    QTimer m_timer;
    bool m_started = false;
    bool m_fired = false;
};

// Any failure (possibly wrapped) with a retry action.
class ErrorView final : public QWidget {
    Q_OBJECT
public:
    ErrorView(std::exception_ptr error, std::function<void()> retry, const QString &title = {},
              QWidget *parent = nullptr);

    // Null for the account-change failure, which shows the reload holder instead.
    [[nodiscard]] EmptyState *emptyState() const { return m_state; }
    [[nodiscard]] ReloadHolder *reloadHolder() const { return m_holder; }

    // How long the reload holder waits; tests shorten it.
    static void setAccountChangedReloadDelay(std::chrono::milliseconds delay);
    [[nodiscard]] static std::chrono::milliseconds accountChangedReloadDelay();

private:
    EmptyState *m_state = nullptr;
    ReloadHolder *m_holder = nullptr;
};

// The skeleton of a variant, with its loading label for assistive technology.
class LoadingView final : public QWidget {
    Q_OBJECT
public:
    explicit LoadingView(const QString &label = {}, SkeletonVariant variant = SkeletonVariant::List,
                         std::optional<int> count = std::nullopt, QWidget *parent = nullptr);

    [[nodiscard]] SkeletonVariant variant() const { return m_variant; }
    [[nodiscard]] QWidget *skeleton() const { return m_skeleton; }

private:
    SkeletonVariant m_variant;
    QWidget *m_skeleton = nullptr;
};

// The untyped part of AsyncValueView: one of content, loading view or error view.
class AsyncValueViewBase : public QWidget {
    Q_OBJECT
public:
    // Empty: a screen's own widget for a state without anything to load
    // (no station yet), shown with showEmpty().
    enum class Shown { Nothing, Data, Loading, Error, Empty };

    [[nodiscard]] Shown shown() const { return m_shown; }
    [[nodiscard]] QWidget *currentWidget() const { return m_current; }
    void setLoadingLabel(const QString &label) { m_loadingLabel = label; }
    // The skeleton while loading (a list of six rows unless set).
    void setSkeleton(SkeletonVariant variant, std::optional<int> count = std::nullopt)
    {
        m_skeleton = variant;
        m_skeletonCount = count;
    }
    // The error view's heading; its own by the kind of failure unless set.
    void setErrorTitle(const QString &title) { m_errorTitle = title; }
    // The object names of the loading and the error view, for a screen whose
    // callers find them by name.
    void setStateNames(const QString &loading, const QString &error)
    {
        m_loadingName = loading;
        m_errorName = error;
    }
    void setRetry(std::function<void()> retry) { m_retry = std::move(retry); }
    // A 2 px running line over the top of the data while it reloads.
    void setShowsRefreshLine(bool shows);
    [[nodiscard]] bool isRefreshLineShown() const;
    // Shows the screen's widget for a state with nothing to load, in place
    // of whatever is shown (it takes the widget).
    void showEmpty(QWidget *content);
    // A failed reload behind data keeps showing that data instead of the
    // error view, for screens whose refresh reports the failure itself
    // (RefreshAction). A failure without any data, and an account change,
    // still show the error view.
    void setKeepDataOnError(bool keep) { m_keepDataOnError = keep; }
    [[nodiscard]] bool keepsDataOnError() const { return m_keepDataOnError; }

signals:
    void stateShown(AsyncValueViewBase::Shown shown);

protected:
    explicit AsyncValueViewBase(QWidget *parent);
    void resizeEvent(QResizeEvent *event) override;
    void showData(QWidget *content, bool refreshing = false);
    void showLoading();
    void showError(std::exception_ptr error);
    void retry();
    [[nodiscard]] bool keepsDataThrough(std::exception_ptr error) const;

private:
    void replaceWith(QWidget *widget, Shown shown);
    void placeRefreshLine(bool visible);

    QVBoxLayout *m_layout;
    QPointer<QWidget> m_current;
    Shown m_shown = Shown::Nothing;
    QString m_loadingLabel;
    SkeletonVariant m_skeleton = SkeletonVariant::List;
    std::optional<int> m_skeletonCount;
    QString m_errorTitle;
    QString m_loadingName;
    QString m_errorName;
    QWidget *m_refreshLine = nullptr;
    std::function<void()> m_retry;
    bool m_keepDataOnError = false;
};

// Shows an AsyncValue<T>. The builder gets the data and the content shown now
// (null the first time, or after loading or an error); returning that same
// widget keeps it, so a screen may update its content in place.
template<typename T>
class AsyncValueView final : public AsyncValueViewBase {
public:
    using Builder = std::function<QWidget *(const T &data, QWidget *current)>;

    AsyncValueView(Builder builder, std::function<void()> retry, QWidget *parent = nullptr)
        : AsyncValueViewBase(parent), m_builder(std::move(builder))
    {
        setRetry(std::move(retry));
    }

    // Follows a provider for as long as the view lives; retry invalidates it.
    template<typename P>
    [[nodiscard]] static AsyncValueView *watching(ProviderScope &scope, const P &provider, Builder builder,
                                                  QWidget *parent = nullptr, const QString &loadingLabel = {})
    {
        QPointer<ProviderScope> scopeGuard(&scope);
        auto *view = new AsyncValueView(std::move(builder), [scopeGuard, &provider] {
            if (scopeGuard)
                scopeGuard->invalidate(provider);
        }, parent);
        view->setLoadingLabel(loadingLabel);
        watchProvider(view, scope, provider, [view](const AsyncValue<T> &value) { view->setValue(value); });
        return view;
    }

    void setValue(const AsyncValue<T> &value)
    {
        if (value.hasError() && value.hasValue() && keepsDataThrough(value.error())) {
            showValue(value.value());
            return;
        }
        value.when([this, refreshing = value.isRefreshing()](const T &data) { showValue(data, refreshing); },
                   [this] { showLoading(); }, [this](std::exception_ptr error) { showError(error); });
    }

private:
    void showValue(const T &data, bool refreshing = false)
    {
        QWidget *current = shown() == Shown::Data ? currentWidget() : nullptr;
        showData(m_builder(data, current), refreshing);
    }

    Builder m_builder;
};
