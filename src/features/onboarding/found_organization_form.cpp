/*
 * Builds the form for founding an organisation, in a grid or stacked, and runs the founding as a
 * coroutine. Enter and the button both go through found(), which checks the name and marks the
 * form busy before the task starts. The task creates the organisation, finishes the setup and then
 * navigates, and it may outlive the form. An organisation already created is remembered in the
 * form, so that after a failure the next press goes straight to the finishing step.
 */
#include "features/onboarding/found_organization_form.h"

#include "core/api/api_exception.h"
#include "core/router/app_router.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/widget_tasks.h"
#include "features/onboarding/onboarding_actions.h"
#include "features/onboarding/onboarding_controls_p.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QLineEdit *formField(const QString &objectName, const QString &hint, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setPlaceholderText(hint);
    field->setMinimumHeight(DesignTokens::kControlHeight);
    return field;
}

// Puts caption, field and optional error line into one column. The layout makes the box the parent
// of both field and error line, whatever parent they were created with.
QWidget *labelled(const QString &caption, QLineEdit *field, ErrorLine *error, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceXs);
    auto *label = plainLabel(caption, box, DesignTokens::of(parent).textPrimary(), 13, true);
    // Buddy and accessible name tie the caption to the field for keyboard and screen reader.
    label->setBuddy(field);
    field->setAccessibleName(caption);
    column->addWidget(label);
    column->addWidget(field);
    if (error)
        column->addWidget(error);
    // Takes up spare height at the bottom, so that side by side both fields stay level when an
    // error line makes only one box taller.
    column->addStretch(1);
    return box;
}

} // namespace

std::optional<QString> validateOrganizationName(const QString &value)
{
    // Outer spaces do not count: " ab " has 2 characters and is refused, "abc" passes. No value
    // means the name is accepted.
    if (value.trimmed().size() < 3)
        return QStringLiteral("Mindestens 3 Zeichen.");
    return std::nullopt;
}

FoundOrganizationForm::FoundOrganizationForm(ProviderScope &scope, bool sideBySide, QWidget *parent)
    : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("found-organization-form"));
    const DesignTokens &tokens = DesignTokens::of(this);
    m_name = formField(QStringLiteral("found-org-name"), QStringLiteral("z. B. Klinikum Donaustadt"), this);
    m_station = formField(QStringLiteral("found-org-station"), QStringLiteral("z. B. Station 4B – Innere Medizin"), this);
    m_error = new ErrorLine(ErrorLine::Look::Field, this);
    m_error->setObjectName(QStringLiteral("found-org-name-error"));
    connect(m_name, &QLineEdit::returnPressed, this, &FoundOrganizationForm::found);
    connect(m_station, &QLineEdit::returnPressed, this, &FoundOrganizationForm::found);

    auto *explanation = plainLabel(
        QStringLiteral("Du wirst Organisations-Admin und kannst danach Mitarbeiter einladen und Kontoarten festlegen."), this,
        tokens.textSecondary(), 13);
    // Created without a parent; the layout it joins below makes the form its owner.
    m_submit = new BusyButton(QStringLiteral("Organisation gründen"));
    m_submit->setObjectName(QStringLiteral("found-org-submit"));
    m_submit->setAction([this] { found(); });

    QWidget *nameBox = labelled(QStringLiteral("Name der Organisation"), m_name, m_error, this);
    // No error line here, because the form checks only the name before sending.
    QWidget *stationBox = labelled(QStringLiteral("Erste Station"), m_station, nullptr, this);
    if (sideBySide) {
        auto *grid = new QGridLayout(this);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(DesignTokens::kSpaceL);
        grid->setVerticalSpacing(DesignTokens::kSpaceM);
        grid->addWidget(nameBox, 0, 0);
        grid->addWidget(stationBox, 0, 1);
        // The hint and the action belong to the whole form, not to one field.
        grid->addWidget(explanation, 1, 0, 1, 2);
        grid->addWidget(m_submit, 2, 0, 1, 2, Qt::AlignRight);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
    } else {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(DesignTokens::kSpaceM);
        column->addWidget(nameBox);
        column->addWidget(stationBox);
        column->addWidget(explanation);
        column->addWidget(m_submit);
    }
}

// Switches flag, button and fields together. The fields become read-only instead of disabled, so
// they keep the focus; it is m_busy that found() checks.
void FoundOrganizationForm::setBusy(bool busy)
{
    m_busy = busy;
    m_submit->setBusy(busy);
    m_name->setReadOnly(busy);
    m_station->setReadOnly(busy);
}

void FoundOrganizationForm::found()
{
    if (m_busy)
        return;
    const std::optional<QString> refused = validateOrganizationName(m_name->text());
    // Set in either case, so that a message from an earlier press does not outlast a valid name.
    m_error->setMessage(refused);
    if (refused)
        return;
    // Busy before the first wait: a second Enter finds it set.
    setBusy(true);
    runReported(this, foundTask());
}

// Everything needed after a wait is copied into locals first, because the form can be destroyed
// while the task is suspended. From the first wait on, members may be touched only after checking
// self.
QCoro::Task<void> FoundOrganizationForm::foundTask()
{
    QPointer<FoundOrganizationForm> self(this);
    ProviderScope *scope = &m_scope;
    // The window outlives the page that the navigation replaces.
    QPointer<QWidget> host(window());
    const std::shared_ptr<AppRouter> router = scope->read(appRouterProvider);
    const std::shared_ptr<OnboardingActions> actions = scope->read(onboardingActionsProvider);
    // Holds a value when an earlier press got past the creation; create() is then skipped and no
    // second organisation arises.
    std::optional<OrganizationDto> organization = m_created;
    const QString name = m_name->text();
    const QString station = m_station->text();
    // Kept for after the try block, where the message can be shown once the form is known to
    // exist.
    std::exception_ptr failure;
    try {
        if (!organization) {
            organization = co_await actions->create(name, station);
            // Stored before finish() runs, since a failure there must leave the created
            // organisation for the next press.
            if (self)
                m_created = organization;
        }
        co_await actions->finish(*organization);
    } catch (...) {
        failure = std::current_exception();
    }
    // Without a failure the organisation holds a value. This part does not depend on the form, so
    // the user is taken on even if it has gone.
    if (!failure) {
        if (host) {
            showInfoSnackBar(host, QStringLiteral("Organisation „") + organization->name
                                       + QStringLiteral("“ wurde angelegt. Du bist Organisations-Admin."));
        }
        // Navigating may destroy the form, which is why self is checked after this and not before.
        router->go(QStringLiteral("/admin"));
    }
    if (!self)
        co_return;
    if (failure)
        m_error->setMessage(describeError(failure));
    // Reached after a failure too, so the user can press again.
    setBusy(false);
}

// Fills the content completely, hands it to the overlay and only then opens it. The form is the
// stacked variant, and the caller gets the opened overlay back.
ModalOverlay *showFoundOrganizationSheet(QWidget *context, ProviderScope &scope)
{
    const DesignTokens &tokens = DesignTokens::of(context);
    auto *overlay = new ModalOverlay(context, {.form = ModalOverlay::Form::BottomSheet, .scrollable = true});
    overlay->setObjectName(QStringLiteral("found-organization-sheet"));
    auto *content = new QWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceM);
    column->addWidget(plainLabel(QStringLiteral("Neue Organisation gründen"), content, tokens.textPrimary(), 20, true));
    column->addWidget(plainLabel(QStringLiteral("Lege eine neue Organisation an, erstelle Stationen und lade dein Team ein."),
                                      content, tokens.textSecondary(), 14));
    column->addSpacing(DesignTokens::kSpaceXs);
    column->addWidget(new FoundOrganizationForm(scope, false, content));
    overlay->setContent(content);
    overlay->open();
    return overlay;
}
