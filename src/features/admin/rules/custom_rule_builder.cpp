/*
 * Lets a user build or change one custom rule as a single form, with one CustomRuleValues object
 * holding what has been entered. Picking a template goes through changed(), which rebuilds the
 * rule part, refreshes the lasting widgets and asks for a new preview; name, severity and source
 * write into the values directly and start no preview. Preview answers come back asynchronously
 * and count only while their run number is the current one. Saving is a set of callbacks given to
 * DraftSave, whose saving state refresh() turns into disabled controls. The constructor must have
 * built its widgets before the first refresh(), which uses them without null checks.
 */
#include "features/admin/rules/custom_rule_builder.h"

#include "core/api/api_exception.h"
#include "core/format/formatters.h"
#include "core/models/common_enums.h"
#include "core/models/wire_enum.h"
#include "core/settings/program_clock.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/theme/focus_ring.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/breakpoint_box.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/busy_ring.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/draft_save.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/form_kit.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/widget_tasks.h"
#include "features/admin/admin_commands.h"
#include "features/admin/rules/rule_colors.h"
#include "features/admin/rules/rule_editor.h"
#include "features/admin/widgets/admin_card.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <functional>
#include <tuple>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The width handed to BreakpointBox as its threshold; its callback learns the outcome as wide and
// lays out two columns or one.
constexpr int kTwoColumnsFrom = 420;
constexpr int kStepCircle = 20;
constexpr int kShownHits = 3;

// The filled blue circle with the step's number.
class StepCircle final : public QWidget {
public:
    StepCircle(int number, QWidget *parent) : QWidget(parent), m_number(number)
    {
        setFixedSize(kStepCircle, kStepCircle);
        // The number is painted rather than held in a label, so a screen reader learns it from the
        // accessible name.
        setAccessibleName(QString::number(number));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ruleColors().stepCircle);
        painter.drawEllipse(QRectF(rect()));
        QFont font = DesignTokens::of(this).textStyle(TextRole::LabelSmall).withWeight(700).font();
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
};

// Puts a row with the number and caption above the body and wraps both in a card. Adding the body
// to the layout reparents it, so callers may create it with the builder as its parent.
AdminCard *stepCard(int number, const QString &title, QWidget *body, QWidget *parent)
{
    auto *content = new QWidget(parent);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceM);
    auto *head = new QHBoxLayout;
    head->setSpacing(DesignTokens::kSpaceS);
    head->addWidget(new StepCircle(number, content));
    head->addWidget(new RuleCapsLabel(title, {}, content));
    head->addStretch();
    column->addLayout(head);
    column->addWidget(body);
    return new AdminCard(content, DesignTokens::kSpaceL, parent);
}

// Joins the parts that exist. A missing or empty name or an invalid date drops out together with
// its separator, so a hit without a date reads "name · message"; the message is added in any case.
QString hitLine(const CustomRuleHitDto &hit)
{
    QStringList parts;
    if (hit.displayName && !hit.displayName->isEmpty())
        parts << *hit.displayName;
    if (hit.date && hit.date->isValid())
        parts << formatDayMonth(*hit.date);
    parts << hit.message;
    return parts.join(u" · "_s);
}

// The rounded box of the preview, tinted by its tone.
class PreviewBox final : public QWidget {
public:
    explicit PreviewBox(QWidget *parent) : QWidget(parent) { setObjectName(u"custom-preview"_s); }
    // The box paints itself from the stored tone, so a new tone needs update() to become visible.
    void setTone(const AmberPanelColors &tone)
    {
        m_tone = tone;
        update();
    }
    [[nodiscard]] const AmberPanelColors &tone() const { return m_tone; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_tone.border, 1));
        painter.setBrush(m_tone.fill);
        // A pen of width 1 is centred on its path. Moving the path in by half a pixel keeps the
        // whole stroke inside the widget: at a width of 100 the path runs from 0.5 to 99.5 and the
        // stroke from 0 to 100.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }

private:
    AmberPanelColors m_tone = ruleColors().previewNeutral;
};

} // namespace

// One template: its label over its description, blue while current.
class CustomRuleBuilder::TemplateTile final : public QAbstractButton {
public:
    TemplateTile(CustomRuleTemplate value, QWidget *parent) : QAbstractButton(parent), m_value(value)
    {
        setObjectName(u"custom-template-"_s + enumWire(value));
        setCheckable(true);
        // Which tile is current is decided by the template in m_values, and refresh() writes it
        // into the tiles. The buttons therefore need no exclusivity among themselves.
        setAutoExclusive(false);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(customRuleTemplateTitle(value));
        exposeAsSelectable(this, SelectableRole::Button);
        // With the horizontal hint ignored, long label texts cannot widen a tile; the equal column
        // stretches of the grid decide its width and the labels wrap within it.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceSM, DesignTokens::kSpaceM,
                                   DesignTokens::kSpaceSM);
        column->setSpacing(DesignTokens::kSpaceXxs);
        const DesignTokens &t = DesignTokens::of(parent);
        auto *title = textLabel(customRuleTemplateTitle(value), TextRole::BodyMedium, this,
                                {.color = t.textPrimary(), .weight = 600});
        auto *about = textLabel(customRuleTemplateExample(value), TextRole::BodySmall, this,
                                {.color = ruleColors().tileDescription});
        for (QLabel *label : {title, about}) {
            label->setWordWrap(true);
            // Mouse events over the text go straight to the tile, which makes its whole surface
            // one button.
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            column->addWidget(label);
        }
    }
    [[nodiscard]] CustomRuleTemplate value() const { return m_value; }
    [[nodiscard]] QSize sizeHint() const override { return layout()->sizeHint(); }
    [[nodiscard]] QSize minimumSizeHint() const override { return layout()->minimumSize(); }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    // The height follows from the inner layout at the given width, so a narrower tile grows taller
    // as its labels wrap.
    [[nodiscard]] int heightForWidth(int width) const override { return layout()->heightForWidth(width); }

protected:
    // QAbstractButton leaves painting to its subclasses, so fill, border and focus ring are drawn
    // here. The labels are child widgets and appear on top.
    void paintEvent(QPaintEvent *) override
    {
        const RuleColors &c = ruleColors();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool current = isChecked();
        const qreal pen = current ? 1.5 : 1;
        painter.setPen(QPen(current ? c.tileSelectedBorder : c.tileBorder, pen));
        painter.setBrush(current ? c.tileSelectedFill : QColor(Qt::white));
        // The inset is half the pen, which keeps the outline inside the widget: 0.75 for the
        // current tile with its 1.5 pen, 0.5 for the others.
        const QRectF box = QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
        painter.drawRoundedRect(box, 8, 8);
        paintFocusRing(painter, *this, 8);
    }

private:
    CustomRuleTemplate m_value;
};

// Goes back to the first of the month before adding one, so the day never has to be clamped and
// the year rolls over by itself: 31 January 2026 becomes 1 January and then 1 February, and 15
// December 2026 gives 1 January 2027.
QDate CustomRuleBuilder::previewMonth(const QDateTime &now)
{
    const QDate today = now.date();
    return QDate(today.year(), today.month(), 1).addMonths(1);
}

CustomRuleBuilder::CustomRuleBuilder(ProviderScope &scope, CustomRuleBuilderInputs inputs, QWidget *parent)
    : QWidget(parent), m_scope(&scope), m_inputs(std::move(inputs)),
      m_save(new DraftSave(this, [this] {
          rebuildRule();
          refresh();
      }))
{
    setObjectName(u"custom-rule-builder"_s);
    // Must come before the parts are built, since the tiles, severity and text fields take their
    // starting state from m_values. A new rule passes a null pointer.
    m_values = CustomRuleValues::start(m_inputs.rule ? &*m_inputs.rule : nullptr);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceL);

    column->addLayout(buildHeading());

    // Step 1: the tiles, in one or two columns by the width.
    auto *tiles = new BreakpointBox(kTwoColumnsFrom, [this](bool wide) { return buildTiles(wide); }, this);
    column->addWidget(stepCard(1, u"Vorlage"_s, tiles, this));

    // Step 2: rebuilt on every change (the sentence depends on every value).
    auto *ruleHolder = new QWidget(this);
    m_ruleSlot = new QVBoxLayout(ruleHolder);
    m_ruleSlot->setContentsMargins(0, 0, 0, 0);
    column->addWidget(stepCard(2, u"Regel"_s, ruleHolder, this));

    // Step 3: the severity, which neither renames nor previews.
    column->addWidget(stepCard(3, u"Wenn verletzt"_s, buildSeverity(), this));

    buildNameAndSource(column);
    // Without a station there is no preview box. m_preview then stays null, which makes
    // refreshPreviewBox() return at once.
    if (m_inputs.stationId)
        column->addWidget(buildPreviewBox());

    // Created without a message; refresh() shows it while m_saveError holds one and hides it
    // otherwise.
    m_error = new NoticeBox({}, NoticeTone::Violation, {}, std::nullopt, this);
    m_error->setObjectName(u"custom-error"_s);
    column->addWidget(m_error);

    column->addLayout(buildActions());
    column->addStretch();

    // These two come last because they write into widgets made above. They send no preview
    // request; that waits for the first show event.
    rebuildRule();
    refresh();
}

QVBoxLayout *CustomRuleBuilder::buildHeading()
{
    const DesignTokens &t = DesignTokens::of(this);
    // An existing rule is titled by its ruleId, not by its name, which can change while the user
    // types.
    const QString title = m_inputs.rule ? m_inputs.rule->ruleId + u" bearbeiten"_s : u"Eigene Regel anlegen"_s;
    auto *heading = new QVBoxLayout;
    heading->setSpacing(DesignTokens::kSpaceXs);
    heading->addWidget(textLabel(title, TextRole::TitleLarge, this,
                                 {.color = t.textPrimary(), .weight = 700, .objectName = u"custom-title"_s}));
    auto *intro = textLabel(
        u"Wähle eine Vorlage und passe die Werte an – die Regel prüft jeden Plan wie die anderen Regeln."_s,
        TextRole::BodyMedium, this, {.color = t.textSecondary(), .objectName = u"custom-intro"_s});
    intro->setWordWrap(true);
    heading->addWidget(intro);
    return heading;
}

QWidget *CustomRuleBuilder::buildSeverity()
{
    const DesignTokens &t = DesignTokens::of(this);
    auto *severity = new QWidget(this);
    auto *severityColumn = new QVBoxLayout(severity);
    severityColumn->setContentsMargins(0, 0, 0, 0);
    severityColumn->setSpacing(DesignTokens::kSpaceS);
    // The segments start without a handler and the explanation below without text. refresh()
    // supplies both, so that the handler can be withheld during a save.
    m_segments = new RuleSeveritySegments(u"new"_s, m_values.severities(), m_values.severity, {}, severity);
    severityColumn->addWidget(m_segments);
    m_explanation = textLabel({}, TextRole::BodySmall, severity,
                              {.color = t.textSecondary(), .objectName = u"custom-severity-explanation"_s});
    m_explanation->setWordWrap(true);
    severityColumn->addWidget(m_explanation);
    return severity;
}

void CustomRuleBuilder::buildNameAndSource(QVBoxLayout *column)
{
    m_name = new QLineEdit(this);
    m_name->setObjectName(u"custom-name"_s);
    m_name->setAccessibleName(u"Name"_s);
    m_name->setMaxLength(120);
    m_name->setText(m_values.nameText);
    m_nameFrame = new FieldFrame(u"Name"_s, m_name, {}, nullptr, this);
    // textEdited fires for the user's typing but not for setText(). The name that refresh() writes
    // into the field therefore does not count as touched.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_values.nameText = text;
        m_values.nameTouched = true;
        refresh();
    });
    column->addWidget(m_nameFrame);

    m_source = new QLineEdit(this);
    m_source->setObjectName(u"custom-source"_s);
    m_source->setAccessibleName(u"Quelle (optional)"_s);
    m_source->setMaxLength(200);
    m_source->setPlaceholderText(u"z. B. Teamvereinbarung 10/2026"_s);
    m_source->setText(m_values.sourceText);
    m_sourceFrame = new FieldFrame(u"Quelle (optional)"_s, m_source, {}, nullptr, this);
    // Stores the text and nothing more: no other widget depends on the source, so no refresh is
    // needed.
    connect(m_source, &QLineEdit::textEdited, this, [this](const QString &text) { m_values.sourceText = text; });
    column->addWidget(m_sourceFrame);
}

QWidget *CustomRuleBuilder::buildPreviewBox()
{
    const DesignTokens &t = DesignTokens::of(this);
    auto *box = new PreviewBox(this);
    m_preview = box;
    auto *previewColumn = new QVBoxLayout(box);
    previewColumn->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceSM, DesignTokens::kSpaceM,
                                      DesignTokens::kSpaceSM);
    previewColumn->setSpacing(DesignTokens::kSpaceXs);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(DesignTokens::kSpaceS);
    m_previewTitle = textLabel({}, TextRole::BodyMedium, box,
                               {.color = t.textPrimary(), .weight = 700, .objectName = u"custom-preview-title"_s});
    m_previewTitle->setWordWrap(true);
    m_previewRing = new BusyRing({.size = 14, .inset = 2}, box);
    m_previewRing->setObjectName(u"custom-preview-busy"_s);
    // The stretch gives the title the free width and keeps the ring at the right edge.
    titleRow->addWidget(m_previewTitle, 1);
    titleRow->addWidget(m_previewRing, 0, Qt::AlignVCenter);
    previewColumn->addLayout(titleRow);
    m_previewLines = new QVBoxLayout;
    m_previewLines->setSpacing(DesignTokens::kSpaceXxs);
    previewColumn->addLayout(m_previewLines);
    return box;
}

QHBoxLayout *CustomRuleBuilder::buildActions()
{
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(u"Abbrechen"_s, this);
    cancel->setFlat(true);
    cancel->setObjectName(u"custom-cancel"_s);
    cancel->setAccessibleName(u"Abbrechen"_s);
    connect(cancel, &QPushButton::clicked, this, [this] {
        // onCancel is optional, and calling an empty std::function would throw.
        if (m_inputs.onCancel)
            m_inputs.onCancel();
    });
    m_cancel = cancel;
    m_saveButton = new BusyButton(m_inputs.rule ? u"Speichern"_s : u"Regel anlegen"_s, std::nullopt, this);
    m_saveButton->setObjectName(u"custom-save"_s);
    m_saveButton->setAction([this] { save(); });
    buttons->addWidget(cancel);
    buttons->addWidget(m_saveButton);
    return buttons;
}

// Starts the preview for the initial values at the first show. A widget gets further show events
// whenever it is hidden and shown again, and m_shownOnce keeps those from sending the request
// anew.
void CustomRuleBuilder::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    refreshPreview();
}

// Called by the BreakpointBox with the current width class, and returns a parentless widget for it
// to place. The tile list starts afresh, so that refresh() and fixTabOrder() work on the tiles of
// this content and not on those of an earlier one.
QWidget *CustomRuleBuilder::buildTiles(bool wide)
{
    m_tiles.clear();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceS);
    const auto groups = {CustomRuleTemplateGroup::Sequences, CustomRuleTemplateGroup::Amounts,
                         CustomRuleTemplateGroup::FreeTime, CustomRuleTemplateGroup::WhoAndWhen};
    // Indexed by the numeric value of the group, so the order must match CustomRuleTemplateGroup.
    // A new group needs a name here as well as an entry in the list above.
    static const QStringList groupNames{u"sequences"_s, u"amounts"_s, u"freeTime"_s, u"whoAndWhen"_s};
    const int columns = wide ? 2 : 1;
    for (CustomRuleTemplateGroup group : groups) {
        auto *caption = new RuleCapsLabel(customRuleTemplateGroupCaption(group), {}, content);
        caption->setObjectName(u"custom-template-group-"_s + groupNames.at(int(group)));
        column->addWidget(caption);
        auto *grid = new QGridLayout;
        grid->setSpacing(DesignTokens::kSpaceS);
        for (int c = 0; c < columns; ++c)
            grid->setColumnStretch(c, 1);
        int index = 0;
        // Walking the whole enum for each group keeps the templates of a group in enum order. A
        // template whose group is not in the list above gets no tile.
        for (const auto &member : WireEnumTraits<CustomRuleTemplate>::kMembers) {
            if (customRuleTemplateGroup(member.value) != group)
                continue;
            auto *tile = new TemplateTile(member.value, content);
            tile->setChecked(member.value == m_values.ruleTemplate);
            // Set here as well as in refresh(), because a change of width can build new tiles
            // while a save is running.
            tile->setEnabled(!m_save->isSaving());
            connect(tile, &QAbstractButton::clicked, this, [this, value = member.value] {
                // A checkable button has already toggled itself when clicked arrives, so clicking
                // the current tile would leave it unchecked. refresh() restores the check from
                // m_values.
                if (m_save->isSaving() || value == m_values.ruleTemplate) {
                    refresh();
                    return;
                }
                changed([value](CustomRuleValues &v) { v.pick(value); });
            });
            // Fills row by row: the tile with index 3 lands in row 1, column 1 when there are two
            // columns, and in row 3, column 0 when there is one.
            grid->addWidget(tile, index / columns, index % columns);
            m_tiles << tile;
            ++index;
        }
        column->addLayout(grid);
    }
    // Queued, because the new content has no parent yet and the tab order can only link widgets of
    // one window. During construction the later widgets may not exist yet either.
    QMetaObject::invokeMethod(this, &CustomRuleBuilder::fixTabOrder, Qt::QueuedConnection);
    return content;
}

void CustomRuleBuilder::fixTabOrder()
{
    // The save button is created by the last build step that adds to the chain, so once it exists
    // the name, source and cancel widgets used below exist too.
    if (!m_segments || !m_saveButton)
        return;
    QList<QWidget *> chain;
    for (TemplateTile *tile : std::as_const(m_tiles))
        chain << tile;
    const auto focusable = [&chain](QWidget *root) {
        // findChildren() lists a parent before its children and siblings in the order they were
        // added, so the tab order inside a part follows the order of its construction. The bit
        // test accepts StrongFocus but not ClickFocus, and labels are left out even if they can
        // take focus.
        for (QWidget *w : root->findChildren<QWidget *>())
            if (w->focusPolicy() & Qt::TabFocus && !qobject_cast<QLabel *>(w))
                chain << w;
    };
    if (m_ruleBody)
        focusable(m_ruleBody);
    focusable(m_segments);
    chain << m_name << m_source << m_cancel << m_saveButton;
    // Links neighbours from front to back: for A, B, C first A to B, then B to C. A pair in
    // different windows is skipped, since Qt cannot link it.
    for (qsizetype i = 1; i < chain.size(); ++i)
        if (chain.at(i - 1)->window() == chain.at(i)->window())
            QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
}

// A local message goes before the server's, but only once showLocal is set. An empty result means
// that the field has no error, so before the first save attempt an invalid name shows nothing of
// its own.
QString CustomRuleBuilder::fieldMessage(const QString &local, bool showLocal, const QString &key) const
{
    if (showLocal && !local.isEmpty())
        return local;
    return serverError(key);
}

void CustomRuleBuilder::rebuildRule()
{
    // The field being typed into keeps its focus and cursor through the rebuild.
    QString focusName;
    // Stays at -1 when the focused widget is not a line edit, and then no cursor is restored.
    int cursor = -1;
    if (m_ruleBody) {
        // Read before the old body is taken away, since the focus goes with it. The widget is
        // found again by object name, so a field must carry the same name in the old and the new
        // body.
        if (QWidget *focused = QApplication::focusWidget(); focused && m_ruleBody->isAncestorOf(focused)) {
            focusName = focused->objectName();
            if (auto *line = qobject_cast<QLineEdit *>(focused))
                cursor = line->cursorPosition();
        }
        m_ruleSlot->removeWidget(m_ruleBody);
        retireContent(m_ruleBody);
    }
    m_ruleBody = buildRuleBody();
    m_ruleSlot->addWidget(m_ruleBody);
    m_ruleBody->show();  // at once, so that the focus can go back into it
    if (!focusName.isEmpty()) {
        if (auto *again = m_ruleBody->findChild<QWidget *>(focusName)) {
            // QLineEdit selects its whole text when focused by Tab or a shortcut. This reason
            // avoids that, so the next key typed does not replace the entry.
            again->setFocus(Qt::OtherFocusReason);
            // The text may have become shorter in the rebuild: a cursor at 5 in a text that now
            // has 3 characters goes to 3.
            if (auto *line = qobject_cast<QLineEdit *>(again); line && cursor >= 0)
                line->setCursorPosition(std::min(cursor, int(line->text().size())));
        }
    }
    fixTabOrder();
}

// Brings the widgets that outlive a rebuild in line with m_values, the errors and the saving
// state. The rule part is not touched here; rebuildRule() replaces it as a whole.
void CustomRuleBuilder::refresh()
{
    for (TemplateTile *tile : std::as_const(m_tiles)) {
        tile->setChecked(tile->value() == m_values.ruleTemplate);
        tile->setEnabled(!m_save->isSaving());
    }
    // Left empty during a save, so the segments get no handler to change the severity with.
    std::function<void(RuleSeverity)> onSeverity;
    if (!m_save->isSaving())
        onSeverity = [this](RuleSeverity severity) {
            m_values.severity = severity;
            refresh();
        };
    m_segments->setState(m_values.severities(), m_values.severity, onSeverity);
    m_explanation->setText(ruleSeverityExplanation(m_values.severity));

    // setText() moves the cursor to the end, so writing back an equal text would disturb typing in
    // the middle of the name.
    if (m_name->text() != m_values.nameText)
        m_name->setText(m_values.nameText);
    m_nameFrame->setHint(m_values.nameTouched ? QString() : u"Folgt der Regel, bis du ihn änderst."_s);
    // The name has a local check, shown after a failed save attempt, as well as the server's
    // message; the source has the server's message alone.
    const QString nameMessage = fieldMessage(m_values.nameError(), m_submitted, u"name"_s);
    m_nameFrame->setError(nameMessage.isEmpty() ? std::nullopt : std::optional<QString>(nameMessage));
    const QString sourceMessage = serverError(u"source"_s);
    m_sourceFrame->setError(sourceMessage.isEmpty() ? std::nullopt : std::optional<QString>(sourceMessage));
    m_name->setEnabled(!m_save->isSaving());
    m_source->setEnabled(!m_save->isSaving());

    m_error->setVisible(m_saveError.has_value());
    if (m_saveError)
        m_error->setMessage(*m_saveError);
    m_cancel->setEnabled(!m_save->isSaving());
    m_saveButton->setBusy(m_save->isSaving());
    refreshPreviewBox();
}

// The order of the branches is their priority: invalid values hide an old error or result, and an
// error hides the result of an earlier run. The waiting text appears only while there is no result
// at all; otherwise the last result stays and the ring shows that a new one is under way.
void CustomRuleBuilder::refreshPreviewBox()
{
    if (!m_preview)
        return;
    const RuleColors &c = ruleColors();
    const QDate month = m_scope ? previewMonth(programNow(*m_scope)) : QDate();
    const QString m = formatMonthYear(month.year(), month.month());
    const QString station = m_inputs.stationName.value_or(u"dieser Station"_s);
    QString title;
    QStringList lines;
    AmberPanelColors tone = c.previewNeutral;
    if (!m_values.ruleValid()) {
        title = u"Vorschau"_s;
        lines << u"Sobald die Werte stimmen, siehst du hier die Treffer."_s;
    } else if (m_previewError) {
        title = u"Vorschau nicht möglich"_s;
        lines << *m_previewError;
    } else if (!m_previewResult) {
        title = u"Vorschau "_s + m;
        lines << u"Wird berechnet …"_s;
    } else if (m_previewResult->planExists && m_previewResult->count > 0) {
        const qint64 count = m_previewResult->count;
        title = u"Vorschau: im %1 %2× verletzt"_s.arg(m).arg(count);
        for (const CustomRuleHitDto &hit : m_previewResult->hits.mid(0, kShownHits))
            lines << hitLine(hit);
        // The total comes from count and not from the length of hits: a count of 5 gives up to
        // three lines and "… und 2 weitere", a count of 3 gives no such line.
        if (count > kShownHits)
            lines << u"… und %1 weitere"_s.arg(count - kShownHits);
        tone = c.amberPanel;
    } else if (m_previewResult->planExists) {
        title = u"Vorschau: keine Treffer im "_s + m;
        lines << u"Im Plan von %1 wäre die Regel nie verletzt."_s.arg(station);
        tone = c.previewSuccess;
    } else {
        title = u"Vorschau "_s + m;
        // Both values are inserted in one pass, so a percent sign followed by a digit in the
        // station's name is not taken for a placeholder.
        lines << u"Für %1 gibt es auf %2 noch keinen Plan."_s.arg(m, station);
    }
    // The cast holds because buildPreviewBox() is the one place that sets m_preview, and it makes
    // a PreviewBox.
    static_cast<PreviewBox *>(m_preview)->setTone(tone);
    m_previewTitle->setText(title);
    QPalette titlePalette = m_previewTitle->palette();
    titlePalette.setColor(QPalette::WindowText, tone.text);
    m_previewTitle->setPalette(titlePalette);
    m_previewRing->setVisible(m_previewBusy);
    // The lines are made anew on each call, so those of the last call must go first.
    ContentSlot(m_previewLines).clear();
    const QFont small = DesignTokens::numeric(DesignTokens::of(this).textStyle(TextRole::BodySmall)).font();
    for (int i = 0; i < lines.size(); ++i) {
        QLabel *line = plainLabel(lines.at(i), m_preview, tone.text);
        line->setObjectName(u"custom-preview-line-%1"_s.arg(i));
        line->setFont(small);
        line->setWordWrap(true);
        m_previewLines->addWidget(line);
    }
}

// The order matters: server errors belong to the values just replaced, and the name has to follow
// the rule before the rebuild and refresh show it. The preview comes last, as it sends the
// finished values.
void CustomRuleBuilder::changed(const std::function<void(CustomRuleValues &)> &change)
{
    change(m_values);
    m_serverErrors.clear();
    m_values.followName();
    rebuildRule();
    refresh();
    refreshPreview();
}

void CustomRuleBuilder::refreshPreview()
{
    // Counted up even when no request follows, so that an answer still under way for the earlier
    // values is dropped when it arrives.
    const int run = ++m_previewRun;
    if (!m_inputs.stationId || !m_values.ruleValid() || !m_scope) {
        m_previewResult.reset();
        m_previewBusy = false;
        refreshPreviewBox();
        return;
    }
    m_previewBusy = true;
    // The old result is kept on purpose until the new answer replaces it, while an old error goes
    // at once, as it would otherwise cover that result.
    m_previewError.reset();
    CustomRuleRequest request;
    request.definition = m_values.spec();
    // Name, severity and enabled are fixed for the preview, so an empty name does not prevent it
    // and a change of severity needs no new request.
    request.name = u"Vorschau"_s;
    request.severity = RuleSeverity::Warning;
    request.enabled = true;
    refreshPreviewBox();
    // Month and station are settled when the request starts. The builder is passed as a QPointer
    // because it may be destroyed before the answer comes.
    runReported(this, [self = QPointer<CustomRuleBuilder>(this), request = std::move(request),
                       month = previewMonth(programNow(*m_scope)), station = *m_inputs.stationId, run] {
        return sendPreview(self, request, month, station, run);
    });
}

// Static, so that nothing relies on this after the wait. The builder and its scope must be alive
// when it starts; after co_await, self has to be tested before use. The other parameters are taken
// by value and live in the coroutine's frame.
QCoro::Task<void> CustomRuleBuilder::sendPreview(QPointer<CustomRuleBuilder> self, CustomRuleRequest request,
                                                 QDate month, qint64 stationId, int run)
{
    const auto commands = self->m_scope->read(adminCommandsProvider);
    const qint64 organizationId = self->m_inputs.organizationId;
    // The exception is kept rather than handled in the catch block, so that success and failure
    // pass the same check below and an outdated error is dropped like an outdated result.
    std::exception_ptr failure;
    CustomRulePreviewDto answer;
    try {
        answer = co_await commands->previewCustomRule(organizationId, std::move(request), month, stationId);
    } catch (...) {
        failure = std::current_exception();
    }
    // If run 4 is waiting and a change starts run 5, the answer to 4 ends here. It leaves the busy
    // flag alone too, since that now belongs to run 5.
    if (!self || self->m_previewRun != run)
        co_return;
    if (failure)
        self->m_previewError = describeError(failure);
    else
        self->m_previewResult = answer;
    self->m_previewBusy = false;
    self->refreshPreviewBox();
}

void CustomRuleBuilder::save()
{
    // The callbacks run at different times and share their data through these pointers: begin
    // fills commands for write, and write fills saved for the callback that passes it to onSaved.
    const auto saved = std::make_shared<RuleConfigDto>();
    const auto commands = std::make_shared<std::shared_ptr<AdminCommands>>();
    const QPointer<CustomRuleBuilder> self(this);
    m_save->run({
        .check = [this] {
            if (!m_scope)
                return false;
            if (m_values.ruleValid() && m_values.nameError().isEmpty())
                return true;
            // Nothing here sets this back, so after one rejected attempt the name error follows
            // the typing on each refresh.
            m_submitted = true;
            rebuildRule();
            refresh();
            return false;
        },
        .begin = [this, commands] {
            *commands = m_scope->read(adminCommandsProvider);
            m_saveError.reset();
            // Messages of the previous attempt must go before the new one, because failed keeps an
            // existing entry for a key.
            m_serverErrors.clear();
        },
        .write = [this, saved, commands]() -> QCoro::Task<bool> {
            // An existing rule sends its id, a new one sends none. This lambda is a coroutine
            // whose captures live in the lambda object, so that object has to outlast the wait.
            std::optional<QString> ruleId =
                m_inputs.rule ? std::optional<QString>(m_inputs.rule->ruleId) : std::nullopt;
            QCoro::Task<RuleConfigDto> work =
                (*commands)->saveCustomRule(m_inputs.organizationId, std::move(ruleId), m_values.request());
            *saved = co_await std::move(work);
            co_return true;
        },
        .saved = [this, saved] {
            // Redrawn before onSaved is called, since that callback may close the builder; its
            // widgets are not touched afterwards.
            rebuildRule();
            refresh();
            // The section closes the builder and says so.
            if (m_inputs.onSaved)
                m_inputs.onSaved(*saved);
            return QString();
        },
        .failed = [this](std::exception_ptr failure) {
            const std::exception_ptr cause = unwrapError(failure);
            m_saveError = describeError(cause);
            // Only an ApiException brings messages for single fields. The first message per key
            // wins, and refresh() fetches those for "name" and "source" by these keys, while the
            // notice shows the description of the whole error.
            if (const std::optional<ApiException> api = asApiException(cause))
                for (const auto &[key, message] : api->fieldErrors())
                    if (!m_serverErrors.contains(key))
                        m_serverErrors.insert(key, message);
        },
    });
}
