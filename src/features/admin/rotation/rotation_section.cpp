#include "features/admin/rotation/rotation_section.h"

#include "features/admin/admin_commands.h"
#include "features/admin/admin_providers.h"
#include "features/admin/rotation/rotation_logic.h"
#include "features/admin/widgets/section_header.h"
#include "features/admin/widgets/split_layout.h"

#include "core/api/error_texts.h"
#include "core/format/formatters.h"
#include "core/models/wire_enum.h"
#include "core/session/session_controller.h"
#include "core/settings/program_clock.h"
#include "core/state/family_watch.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/theme/app_theme.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/admin_save_bar.h"
#include "core/widgets/avatar_initials.h"
#include "core/widgets/content_button.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/divider.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/form_kit.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/month_switcher.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/pill.h"
#include "core/widgets/pill_tabs.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/segmented_choice.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "core/widgets/toggle_switch.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/widget_tasks.h"
#include "core/widgets/writing_order_view.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRotationAvatarSize = 36;
constexpr int kRotationPositionWidth = 28;      // room for "12." in tabular figures
constexpr int kRotationDropLineHeight = 2;      // the line that shows where a dragged row lands
constexpr qreal kRotationWheelGrouped = 300;
constexpr qreal kRotationWheelSingle = 380;
constexpr int kRotationPreviewMonths = 12;
constexpr int kRotationMonthColumn = 112;       // "September 2026" in the preview's rows

QLabel *rotationText(const QString &text, const QString &name, const TextStyle &style, const QColor &color,
                     QWidget *parent)
{
    QLabel *label = plainLabel(text, parent);
    label->setObjectName(name);
    label->setFont(style.font());
    setTextColor(label, color);
    return label;
}

QString rotationMonthText(const YearMonth &month)
{
    return formatYearMonth(month);
}

// Selected or not: the light blue fill of a chosen row, else a hover tint.
void rotationSetChosen(QAbstractButton *button, bool selected)
{
    const DesignTokens &t = DesignTokens::of(button);
    button->setChecked(selected);
    button->setStyleSheet(u"QPushButton#%1 { text-align: left; border: none; border-radius: %2px; padding: 0; "
                          "background: %3; } QPushButton#%1:hover { background: %4; }"_s
                              .arg(button->objectName())
                              .arg(DesignTokens::kRadius)
                              .arg(selected ? t.scheme().primaryContainer.name() : u"transparent"_s,
                                   selected ? t.scheme().primaryContainer.name()
                                            : t.hoverOverlay().name(QColor::HexArgb)));
}

// A row of a list of choices: checkable, tinted while selected, the face a layout of labels.
ContentButton *rotationChoiceButton(const QString &name, bool selected, QWidget *parent)
{
    auto *button = new ContentButton(parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setCheckable(true);
    exposeAsSelectable(button, SelectableRole::Button);
    rotationSetChosen(button, selected);
    return button;
}

// Labels on a button's face let its clicks through.
void rotationLetClicksThrough(QWidget *face)
{
    for (QLabel *label : face->findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (Pill *pill : face->findChildren<Pill *>())
        pill->setAttribute(Qt::WA_TransparentForMouseEvents);
}

Pill *rotationBlueChip(const QString &text, const QString &name, QWidget *parent)
{
    const DesignTokens &t = DesignTokens::of(parent);
    auto *chip = new Pill({.text = text, .tone = PillTone::soft(t.scheme().primary), .style = PillStyle::Chip}, parent);
    chip->setObjectName(name);
    return chip;
}

QPushButton *rotationDialogButton(const QString &text, const QString &name, bool filled, QWidget *parent)
{
    QPushButton *button = filled ? new QPushButton(text, parent) : outlinedButton(text, DesignTokens::kControlHeight, parent);
    button->setObjectName(name);
    if (filled)
        setThemeVariant(button, ThemeVariant::FilledButton);
    return button;
}

// "Abbrechen" and the dialog's main action at the end of its column.
std::pair<QPushButton *, QPushButton *> rotationDialogButtons(QVBoxLayout *column, const QString &prefix,
                                                              const QString &confirmLabel, const QString &confirmKey,
                                                              QWidget *parent)
{
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(DesignTokens::kSpaceS);
    buttons->addStretch(1);
    QPushButton *cancel = rotationDialogButton(u"Abbrechen"_s, prefix + u"-cancel"_s, false, parent);
    QPushButton *confirm = rotationDialogButton(confirmLabel, prefix + u'-' + confirmKey, true, parent);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    column->addLayout(buttons);
    return {cancel, confirm};
}

// The dialog in an overlay of the context's window: finish(value) and dismiss() end it.
ModalOverlay *rotationOpenDialog(QWidget *context, QWidget *dialog, int width)
{
    ModalOverlay::Options options;
    options.maxWidth = width;
    options.scrollable = true;
    auto *overlay = new ModalOverlay(context, options);
    overlay->setContent(dialog);
    overlay->open();
    return overlay;
}

// The value the overlay finished with, none when it was dismissed.
template<typename T>
QCoro::Task<std::optional<T>> rotationAwait(ModalOverlay *overlay)
{
    if (!overlay)
        co_return std::nullopt;
    QCoro::Task<std::any> closing = awaitModalOverlay(overlay);
    const std::any result = co_await std::move(closing);
    if (const auto *value = std::any_cast<T>(&result))
        co_return *value;
    co_return std::nullopt;
}

QLabel *rotationDialogTitle(const QString &text, const QString &name, QWidget *parent)
{
    const DesignTokens &t = DesignTokens::of(parent);
    QLabel *title = rotationText(text, name, t.textStyle(TextRole::TitleLarge), t.textPrimary(), parent);
    setThemeVariant(title, ThemeVariant::DialogTitle);
    return title;
}

// Tab follows the layouts of the whole section (editor, preview, save bar),
// also after one part was built again; a preview on its own orders itself.
void rotationOrderTabs(QWidget *from)
{
    QWidget *root = from;
    for (QWidget *w = from; w; w = w->parentWidget()) {
        if (w->objectName() == u"rotation-body"_s) {
            root = w;
            break;
        }
    }
    setTabOrderByLayout(root);
}

QString rotationQualificationLabel(Qualification qualification)
{
    switch (qualification) {
    case Qualification::Student:
        return u"Auszubildende"_s;
    case Qualification::Other:
        return u"Sonstige"_s;
    default:
        return enumLabel(qualification);
    }
}

// The handle a row is dragged by. It reports the press, every move and the
// release in global coordinates; the list decides where the row lands.
class RotationDragHandle final : public QWidget {
public:
    struct Calls {
        std::function<void()> start;
        std::function<void(QPoint)> moved;
        std::function<void()> dropped;
    };

    RotationDragHandle(const QString &name, Calls calls, QWidget *parent) : QWidget(parent), m_calls(std::move(calls))
    {
        setObjectName(name);
        setToolTip(u"Ziehen zum Verschieben"_s);
        setAccessibleName(u"Ziehen zum Verschieben"_s);
        setCursor(Qt::OpenHandCursor);
        setFixedSize(DesignTokens::kControlHeightS, DesignTokens::kControlHeightS);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const DesignTokens &t = DesignTokens::of(this);
        const QRectF box((width() - DesignTokens::kIconL) / 2.0, (height() - DesignTokens::kIconL) / 2.0,
                         DesignTokens::kIconL, DesignTokens::kIconL);
        paintIcon(painter, box, Icon::DragIndicator, isEnabled() ? t.textSecondary() : t.textDisabled());
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return QWidget::mousePressEvent(event);
        m_dragging = true;
        setCursor(Qt::ClosedHandCursor);
        if (m_calls.start)
            m_calls.start();
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!m_dragging)
            return QWidget::mouseMoveEvent(event);
        if (m_calls.moved)
            m_calls.moved(mapToGlobal(event->position().toPoint()));
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (!m_dragging || event->button() != Qt::LeftButton)
            return QWidget::mouseReleaseEvent(event);
        m_dragging = false;
        setCursor(Qt::OpenHandCursor);
        event->accept();
        if (m_calls.dropped)
            m_calls.dropped();
    }

private:
    Calls m_calls;
    bool m_dragging = false;
};

// The rows of one list (the whole wheel or one group). A drag stays inside
// it: the line between two rows shows where the dragged row lands.
class RotationRowList final : public QWidget {
public:
    using Reorder = std::function<void(int from, int to)>;

    RotationRowList(const QString &name, Reorder reorder, QWidget *parent) : QWidget(parent), m_reorder(std::move(reorder))
    {
        setObjectName(name);
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(DesignTokens::kSpaceXs);
        m_line = new QWidget(this);
        m_line->setObjectName(u"rotation-drop-line"_s);
        m_line->setAutoFillBackground(true);
        QPalette palette = m_line->palette();
        palette.setColor(QPalette::Window, DesignTokens::of(this).scheme().primary);
        m_line->setPalette(palette);
        m_line->hide();
    }

    void addRow(QWidget *row)
    {
        m_column->addWidget(row);
        m_rows.append(row);
    }

    RotationDragHandle::Calls callsFor(int index)
    {
        return {.start = [this, index] { start(index); },
                .moved = [this](QPoint global) { moveTo(global); },
                .dropped = [this] { drop(); }};
    }

    // The gap (0 … rows) a drag at y of this list stands in.
    [[nodiscard]] int gapAt(int y) const
    {
        int gap = 0;
        for (const QWidget *row : m_rows) {
            if (y > row->geometry().center().y())
                ++gap;
        }
        return gap;
    }

private:
    void start(int index)
    {
        m_from = index;
        m_gap = index;
    }
    void moveTo(QPoint global)
    {
        if (m_from < 0 || m_rows.isEmpty())
            return;
        m_gap = gapAt(mapFromGlobal(global).y());
        const int y = m_gap < m_rows.size() ? m_rows.at(m_gap)->geometry().top() - m_column->spacing() / 2
                                            : m_rows.last()->geometry().bottom() + 1;
        m_line->setGeometry(0, std::max(0, y - kRotationDropLineHeight / 2), width(), kRotationDropLineHeight);
        m_line->show();
        m_line->raise();
    }
    void drop()
    {
        m_line->hide();
        const int from = std::exchange(m_from, -1);
        if (from < 0)
            return;
        const int to = m_gap > from ? m_gap - 1 : m_gap;
        if (to != from && m_reorder)
            m_reorder(from, to);
    }

    Reorder m_reorder;
    QVBoxLayout *m_column;
    QWidget *m_line;
    QList<QWidget *> m_rows;
    int m_from = -1;
    int m_gap = -1;
};

// One member of a list: position, avatar, name, when it writes first next,
// the move menu and the drag handle.
struct RotationRowInput {
    RotationMemberDto member;
    int index = 0;
    int count = 0;
    YearMonth anchor;
    YearMonth current;
    bool editable = true;
};

QWidget *rotationRow(const RotationRowInput &in, const std::function<void(RotationMoveTarget)> &onMove,
                     RotationRowList *list)
{
    const DesignTokens &t = DesignTokens::of(list);
    const QString id = QString::number(in.member.userId);
    auto *row = new QWidget(list);
    row->setObjectName(u"rotation-row-"_s + id);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(DesignTokens::kSpaceS, DesignTokens::kSpaceXs, 0, DesignTokens::kSpaceXs);
    line->setSpacing(DesignTokens::kSpaceSM);

    QLabel *position = rotationText(QString::number(in.index + 1) + u'.', u"rotation-position-"_s + id,
                                    DesignTokens::numeric(t.textStyle(TextRole::TitleSmall)).withWeight(700),
                                    in.index == 0 ? t.scheme().primary : t.textSecondary(), row);
    position->setWordWrap(false);
    position->setFixedWidth(kRotationPositionWidth);
    line->addWidget(position);
    line->addWidget(new AvatarInitials(in.member.displayName, kRotationAvatarSize, std::nullopt, false, row));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *name = new ElidedTextLabel(in.member.displayName, row);
    name->setObjectName(u"rotation-name-"_s + id);
    name->setFont(t.textStyle(TextRole::BodyLarge).withWeight(500).font());
    setTextColor(name, t.textPrimary());
    texts->addWidget(name);
    const YearMonth next = nextFirstWriterMonth(in.index, std::max(1, in.count), in.anchor, in.current);
    const bool now = next == in.current;
    QLabel *when = rotationText(now ? u"schreibt diesen Monat zuerst"_s : u"zuerst im "_s + rotationMonthText(next),
                                u"rotation-next-"_s + id, t.textStyle(TextRole::BodySmall),
                                now ? t.scheme().primary : t.textSecondary(), row);
    texts->addWidget(when);
    line->addLayout(texts, 1);

    auto *menuButton = new QToolButton(row);
    menuButton->setObjectName(u"rotation-move-"_s + id);
    menuButton->setToolTip(u"Verschieben"_s);
    menuButton->setAccessibleName(u"Verschieben: "_s + in.member.displayName);
    menuButton->setIcon(tintedIcon(Icon::MoreVert, t.textSecondary()));
    menuButton->setAutoRaise(true);
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setFixedSize(DesignTokens::kControlHeightS, DesignTokens::kControlHeightS);
    // The three dots say that a menu opens; no arrow beside them.
    menuButton->setStyleSheet(u"QToolButton::menu-indicator { image: none; width: 0; }"_s);
    auto *menu = new QMenu(menuButton);
    menu->setObjectName(u"rotation-move-menu-"_s + id);
    const struct {
        RotationMoveTarget target;
        const char16_t *key;
        QString label;
        bool enabled;
    } entries[] = {
        {RotationMoveTarget::Top, u"top", u"An den Anfang"_s, in.index > 0},
        {RotationMoveTarget::Up, u"up", u"Eins nach oben"_s, in.index > 0},
        {RotationMoveTarget::Down, u"down", u"Eins nach unten"_s, in.index < in.count - 1},
        {RotationMoveTarget::Bottom, u"bottom", u"Ans Ende"_s, in.index < in.count - 1},
    };
    for (const auto &entry : entries) {
        QAction *action = menu->addAction(entry.label);
        action->setObjectName(u"rotation-move-"_s + QString::fromUtf16(entry.key) + u'-' + id);
        action->setEnabled(entry.enabled);
        QObject::connect(action, &QAction::triggered, row, [onMove, target = entry.target] { onMove(target); });
    }
    menuButton->setMenu(menu);
    menuButton->setEnabled(in.editable);
    line->addWidget(menuButton);

    auto *handle = new RotationDragHandle(u"rotation-drag-"_s + id, list->callsFor(in.index), row);
    handle->setEnabled(in.editable);
    line->addWidget(handle);
    return row;
}

} // namespace

// ---------------------------------------------------------------- group editor

RotationGroupEditor::RotationGroupEditor(const QualificationGroups &groups, QWidget *parent)
    : QWidget(parent), m_choice(choiceOf(groups)), m_highest(highestOffered(groups.size()))
{
    setObjectName(u"rotation-groups-dialog"_s);
    const DesignTokens &t = DesignTokens::of(parent);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceL);
    column->addWidget(rotationDialogTitle(u"Gruppen bearbeiten"_s, u"rotation-groups-title"_s, this));
    QLabel *intro = rotationText(u"Jede Gruppe hat ihr eigenes Rad; alle Gruppen schreiben gleichzeitig."_s,
                                 u"rotation-groups-intro"_s, t.textStyle(TextRole::BodyMedium), t.textSecondary(), this);
    column->addWidget(intro);

    auto *presets = new QHBoxLayout;
    presets->setSpacing(DesignTokens::kSpaceS);
    const struct {
        QString key;
        QString label;
        QualificationGroups groups;
    } presetList[] = {
        {u"rotation-groups-preset-two"_s, u"DGKP · PFA + PA"_s, WritingGroups::defaults()},
        {u"rotation-groups-preset-three"_s, u"DGKP · PFA · PA"_s,
         QualificationGroups{{Qualification::Dgkp}, {Qualification::Pfa},
                             {Qualification::Pa, Qualification::Student, Qualification::Other}}},
    };
    for (const auto &preset : presetList) {
        auto *chip = new ChoiceChip(preset.label, this);
        chip->setObjectName(preset.key);
        connect(chip, &QAbstractButton::clicked, this, [this, groups = preset.groups] { setChoice(choiceOf(groups)); });
        presets->addWidget(chip);
    }
    presets->addStretch(1);
    column->addLayout(presets);

    QList<SegmentedOption> numbers;
    for (int n = 1; n <= m_highest; ++n)
        numbers.append({QString::number(n), QString::number(n)});
    auto *lines = new QVBoxLayout;
    lines->setSpacing(DesignTokens::kSpaceS);
    for (const Qualification qualification : WritingGroups::groupable()) {
        auto *line = new QHBoxLayout;
        line->setSpacing(DesignTokens::kSpaceM);
        QLabel *label = rotationText(rotationQualificationLabel(qualification),
                                     u"rotation-groups-label-"_s + enumWire(qualification).toLower(),
                                     t.textStyle(TextRole::BodyMedium), t.textPrimary(), this);
        line->addWidget(label, 1);
        auto *segments = new SegmentedChoice(
            u"rotation-groups-"_s + enumWire(qualification).toLower(), numbers, QString::number(1),
            [this, qualification](const QString &wire) {
                QMap<Qualification, int> choice = m_choice;
                choice[qualification] = wire.toInt();
                setChoice(std::move(choice));
            },
            SegmentedChoice::Width::Compact, this);
        segments->setAccessibleName(u"Gruppe für "_s + rotationQualificationLabel(qualification));
        line->addWidget(segments);
        m_segments.append({qualification, segments});
        lines->addLayout(line);
    }
    column->addLayout(lines);

    m_result = new QLabel(this);
    m_result->setObjectName(u"rotation-groups-result"_s);
    m_result->setTextFormat(Qt::RichText);
    m_result->setWordWrap(true);
    m_result->setFont(t.textStyle(TextRole::BodySmall).font());
    setTextColor(m_result, t.textSecondary());
    column->addWidget(m_result);

    const auto [cancel, apply] = rotationDialogButtons(column, u"rotation-groups"_s, u"Übernehmen"_s, u"apply"_s, this);
    connect(cancel, &QPushButton::clicked, this, &RotationGroupEditor::cancelled);
    connect(apply, &QPushButton::clicked, this, [this] { emit applied(result()); });
    refresh();
}

QMap<Qualification, int> RotationGroupEditor::choiceOf(const QualificationGroups &groups)
{
    QMap<Qualification, int> choice;
    for (const Qualification qualification : WritingGroups::groupable())
        choice.insert(qualification, WritingGroups::groupOf(groups, qualification));
    return choice;
}

int RotationGroupEditor::highestOffered(qsizetype groupCount)
{
    return int(std::clamp<qsizetype>(groupCount, 3, 5));
}

QualificationGroups RotationGroupEditor::result() const
{
    return WritingGroups::fromChoice(m_choice);
}

void RotationGroupEditor::setChoice(QMap<Qualification, int> choice)
{
    m_choice = std::move(choice);
    refresh();
}

void RotationGroupEditor::refresh()
{
    for (const auto &[qualification, segments] : m_segments)
        segments->setSelected(QString::number(std::clamp(m_choice.value(qualification, 1), 1, m_highest)));
    const DesignTokens &t = DesignTokens::of(this);
    QStringList parts;
    const QualificationGroups groups = result();
    for (qsizetype i = 0; i < groups.size(); ++i) {
        parts.append(u"<span style=\"color:%1; font-weight:600\">%2 · %3</span>"_s.arg(
            t.textPrimary().name(), QString::number(i + 1), WritingGroups::nameOf(groups.at(i)).toHtmlEscaped()));
    }
    m_result->setText(u"Ergebnis: "_s + parts.join(u"&nbsp;&nbsp;&nbsp;"_s));
    QStringList plain;
    for (qsizetype i = 0; i < groups.size(); ++i)
        plain.append(QString::number(i + 1) + u" · "_s + WritingGroups::nameOf(groups.at(i)));
    m_result->setAccessibleName(u"Ergebnis: "_s + plain.join(u"   "_s));
}

ModalOverlay *openRotationGroupEditor(QWidget *context, const QualificationGroups &groups)
{
    if (!context)
        return nullptr;
    auto *editor = new RotationGroupEditor(groups);
    ModalOverlay *overlay = rotationOpenDialog(context, editor, RotationGroupEditor::kWidth);
    QObject::connect(editor, &RotationGroupEditor::applied, overlay,
                     [overlay](const QualificationGroups &result) { overlay->finish(result); });
    QObject::connect(editor, &RotationGroupEditor::cancelled, overlay, [overlay] { overlay->dismiss(); });
    return overlay;
}

QCoro::Task<std::optional<QualificationGroups>> askRotationGroups(QWidget *context, QualificationGroups groups)
{
    return rotationAwait<QualificationGroups>(openRotationGroupEditor(context, groups));
}

// ---------------------------------------------------------------- apply-from dialog

RotationApplyFromDialog::RotationApplyFromDialog(QList<YearMonth> fixedMonths, QWidget *parent)
    : QWidget(parent), m_months(std::move(fixedMonths)), m_selected(int(m_months.size()))
{
    setObjectName(u"rotation-apply-from-dialog"_s);
    const DesignTokens &t = DesignTokens::of(parent);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceM);
    column->addWidget(rotationDialogTitle(u"Ab wann gilt die neue Reihenfolge?"_s, u"rotation-apply-from-title"_s, this));
    column->addWidget(rotationText(u"In diesen Monaten wird schon geschrieben. Wer dort fertig ist, bleibt fertig; "
                                   u"Einträge bleiben."_s,
                                   u"rotation-apply-from-text"_s, t.textStyle(TextRole::BodyMedium),
                                   t.dialogContentText(), this));
    auto *options = new QVBoxLayout;
    options->setSpacing(DesignTokens::kSpaceXs);
    const auto addOption = [&](const YearMonth &month, const QString &hint, const QString &key) {
        const int index = int(m_options.size());
        ContentButton *option = rotationChoiceButton(key, false, this);
        auto *row = new QHBoxLayout(option);
        row->setContentsMargins(DesignTokens::kSpaceS, DesignTokens::kSpaceS, DesignTokens::kSpaceS, DesignTokens::kSpaceS);
        row->setSpacing(DesignTokens::kSpaceM);
        QLabel *mark = iconLabel(Icon::RadioButtonUnchecked, t.textSecondary(), DesignTokens::kIconXl, option);
        mark->setObjectName(u"rotation-apply-from-mark"_s);
        row->addWidget(mark, 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        const QString title = u"Ab "_s + rotationMonthText(month);
        texts->addWidget(rotationText(title, key + u"-title"_s, t.textStyle(TextRole::BodyLarge).withWeight(600),
                                      t.textPrimary(), option));
        texts->addWidget(rotationText(hint, key + u"-hint"_s, t.textStyle(TextRole::BodySmall), t.textSecondary(), option));
        row->addLayout(texts, 1);
        rotationLetClicksThrough(option);
        option->setAccessibleName(title + u", "_s + hint);
        connect(option, &QPushButton::clicked, this, [this, index] { select(index); });
        options->addWidget(option);
        m_options.append(option);
    };
    for (const YearMonth &month : std::as_const(m_months)) {
        addOption(month, u"Schreibphase läuft – bekommt die neue Reihenfolge"_s,
                  u"rotation-apply-from-"_s + month.toString());
    }
    const YearMonth after = m_months.isEmpty() ? YearMonth(1970, 1) : m_months.last().next();
    addOption(after, u"Laufende Schreibphasen behalten ihre Reihenfolge"_s, u"rotation-apply-from-later"_s);
    column->addLayout(options);

    const auto [cancel, save] = rotationDialogButtons(column, u"rotation-apply-from"_s, u"Speichern"_s, u"save"_s, this);
    connect(cancel, &QPushButton::clicked, this, &RotationApplyFromDialog::cancelled);
    connect(save, &QPushButton::clicked, this, &RotationApplyFromDialog::confirmed);
    select(m_selected);
}

std::optional<YearMonth> RotationApplyFromDialog::from() const
{
    if (m_selected < m_months.size())
        return m_months.at(m_selected);
    return std::nullopt;
}

void RotationApplyFromDialog::select(int option)
{
    m_selected = option;
    const DesignTokens &t = DesignTokens::of(this);
    for (int i = 0; i < m_options.size(); ++i) {
        auto *button = static_cast<QPushButton *>(m_options.at(i));
        const bool selected = i == option;
        rotationSetChosen(button, selected);
        if (auto *mark = button->findChild<QLabel *>(u"rotation-apply-from-mark"_s)) {
            mark->setPixmap(iconPixmap(selected ? Icon::RadioButtonChecked : Icon::RadioButtonUnchecked,
                                       selected ? t.scheme().primary : t.textSecondary(), DesignTokens::kIconXl,
                                       mark->devicePixelRatioF()));
        }
    }
}

ModalOverlay *openRotationApplyFrom(QWidget *context, const QList<YearMonth> &fixedMonths)
{
    if (!context)
        return nullptr;
    auto *dialog = new RotationApplyFromDialog(fixedMonths);
    ModalOverlay *overlay = rotationOpenDialog(context, dialog, RotationApplyFromDialog::kWidth);
    QObject::connect(dialog, &RotationApplyFromDialog::confirmed, overlay,
                     [overlay, dialog] { overlay->finish(dialog->from()); });
    QObject::connect(dialog, &RotationApplyFromDialog::cancelled, overlay, [overlay] { overlay->dismiss(); });
    return overlay;
}

QCoro::Task<RotationApplyFrom> askRotationApplyFrom(QWidget *context, QList<YearMonth> fixedMonths)
{
    return rotationAwait<std::optional<YearMonth>>(openRotationApplyFrom(context, fixedMonths));
}

// ---------------------------------------------------------------- preview

struct RotationPreview::Watch {
    using Months = FamilyWatch<FutureProviderFamily<QList<RotationMonthDto>, RotationPreviewKey>>;
    Watch(ProviderScope &scope, Months::Callback callback) : months(scope, rotationPreviewProvider, std::move(callback)) {}
    Months months;
};

RotationPreview::RotationPreview(ProviderScope &scope, qint64 stationId, YearMonth first,
                                 std::optional<QList<RotationMonthDto>> localMonths, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_stationId(stationId), m_first(first), m_local(std::move(localMonths))
{
    setObjectName(u"rotation-preview"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_view = new AsyncValueView<QList<RotationMonthDto>>(
        [this](const QList<RotationMonthDto> &months, QWidget *current) { return build(months, current); },
        [this] { m_scope.invalidateFamily(rotationPreviewProvider); }, this);
    m_view->setSkeleton(SkeletonVariant::List);
    m_view->setKeepDataOnError(true);
    column->addWidget(m_view);
    m_watch = std::make_unique<Watch>(scope, [this](const AsyncValue<QList<RotationMonthDto>> &v) {
        m_saved = v;
        if (!m_local)
            m_view->setValue(v);
    });
    watchProvider(this, scope, sessionProvider, [this](const std::optional<Session> &session) {
        const qint64 viewer = session ? session->user.id : 0;
        if (viewer == m_viewerId)
            return;
        m_viewerId = viewer;
        redraw();
    });
    follow();
}

RotationPreview::~RotationPreview() = default;

void RotationPreview::showMonths(YearMonth first, std::optional<QList<RotationMonthDto>> localMonths)
{
    m_first = first;
    m_local = std::move(localMonths);
    follow();
}

void RotationPreview::setGroupNames(QMap<qint64, QString> names)
{
    if (names == m_groupNames)
        return;
    m_groupNames = std::move(names);
    redraw();
}

void RotationPreview::follow()
{
    // The saved preview stays followed while local months show, so that it is ready when they go.
    const bool moved = m_watch->months.follow(RotationPreviewKey{m_stationId, m_first, kRotationPreviewMonths});
    if (m_local)
        m_view->setValue(AsyncValue<QList<RotationMonthDto>>::data(*m_local));
    else if (!moved)
        m_view->setValue(m_saved);
}

void RotationPreview::redraw()
{
    if (m_local)
        m_view->setValue(AsyncValue<QList<RotationMonthDto>>::data(*m_local));
    else
        m_view->setValue(m_saved);
}

void RotationPreview::select(int index)
{
    m_selected = index;
    redraw();
}

void RotationPreview::setWheel(bool wheel)
{
    m_wheel = wheel;
    redraw();
}

QList<RotationPreview::GroupColumn> RotationPreview::groupColumns(const QList<RotationMonthDto> &months)
{
    QMap<qint64, QString> names;
    for (const RotationMonthDto &month : months) {
        for (const RotationMonthGroupDto &group : month.groups)
            names.insert(group.group, group.name);  // a later month's name wins
    }
    QList<GroupColumn> columns;
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        columns.append({it.key(), it.value()});
    return columns;
}

QString RotationPreview::marksOf(const RotationMonthDto &month, bool firstRow, bool grouped)
{
    QStringList marks;
    if (firstRow && grouped)
        marks.append(u"aktuell"_s);
    if (month.fixed)
        marks.append(u"festgelegt – Schreibphase läuft"_s);
    return marks.join(u" · "_s);
}

QWidget *RotationPreview::build(const QList<RotationMonthDto> &months, QWidget *current)
{
    auto *scroll = qobject_cast<QScrollArea *>(current);
    const int keep = scroll ? scroll->verticalScrollBar()->value() : 0;
    if (!scroll) {
        scroll = verticalScrollArea(nullptr);
        scroll->setObjectName(u"rotation-preview-scroll"_s);
    }
    QWidget *old = scroll->takeWidget();
    if (old)
        retireContent(old);
    scroll->setWidget(content(months));
    scroll->verticalScrollBar()->setValue(keep);
    rotationOrderTabs(this);
    return scroll;
}

QWidget *RotationPreview::content(const QList<RotationMonthDto> &given)
{
    QList<RotationMonthDto> months = given;
    for (RotationMonthDto &month : months) {
        for (RotationMonthGroupDto &group : month.groups)
            group.name = m_groupNames.value(group.group, group.name);
    }
    const DesignTokens &t = DesignTokens::of(this);
    auto *page = new QWidget;
    page->setObjectName(u"rotation-preview-content"_s);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceXl);
    column->setSpacing(DesignTokens::kSpaceS);
    const bool local = m_local.has_value();
    auto *header = new SectionHeader(u"Vorschau: wer schreibt zuerst"_s,
                                     local ? u"Mit deinen ungespeicherten Änderungen berechnet."_s
                                           : u"Die nächsten "_s + QString::number(months.size())
                                               + u" Monate laut gespeichertem Rad."_s,
                                     {}, {}, page);
    header->setObjectName(u"rotation-preview-header"_s);
    column->addWidget(header);
    if (local) {
        auto *notice = new NoticeBox(u"Noch nicht gespeichert. Monate, deren Schreibphase begonnen hat, behalten ihre "
                                     u"Reihenfolge."_s,
                                     NoticeTone::Warning, {}, std::nullopt, page);
        notice->setObjectName(u"rotation-preview-unsaved"_s);
        column->addWidget(notice);
    }

    const bool grouped = std::any_of(months.cbegin(), months.cend(),
                                     [](const RotationMonthDto &m) { return !m.groups.isEmpty(); });
    const QList<GroupColumn> columns = groupColumns(months);
    if (grouped) {
        auto *headings = new QWidget(page);
        headings->setObjectName(u"rotation-preview-headings"_s);
        auto *line = new QHBoxLayout(headings);
        line->setContentsMargins(DesignTokens::kSpaceM, 0, DesignTokens::kSpaceM, 0);
        line->setSpacing(DesignTokens::kSpaceS);
        QLabel *month = rotationText(u"Monat"_s, u"rotation-preview-heading-month"_s, t.textStyle(TextRole::LabelSmall),
                                     t.textSecondary(), headings);
        month->setFixedWidth(kRotationMonthColumn);
        line->addWidget(month);
        for (const GroupColumn &group : columns) {
            auto *heading = new ElidedTextLabel(group.name, headings);
            heading->setObjectName(u"rotation-preview-heading-"_s + QString::number(group.group));
            heading->setFont(t.textStyle(TextRole::LabelSmall).font());
            setTextColor(heading, t.textSecondary());
            line->addWidget(heading, 1);
        }
        column->addWidget(headings);
    }

    const int selected = months.isEmpty() ? -1 : std::clamp(m_selected, 0, int(months.size()) - 1);
    for (int i = 0; i < months.size(); ++i) {
        const RotationMonthDto &month = months.at(i);
        const YearMonth ym(int(month.year), int(month.month));
        ContentButton *row = rotationChoiceButton(u"rotation-preview-row-"_s + QString::number(i), i == selected, page);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceS, DesignTokens::kSpaceM, DesignTokens::kSpaceS);
        line->setSpacing(DesignTokens::kSpaceS);
        QLabel *name = rotationText(rotationMonthText(ym), u"rotation-preview-month"_s,
                                    DesignTokens::numeric(t.textStyle(TextRole::BodyMedium)), t.textSecondary(), row);
        name->setFixedWidth(kRotationMonthColumn);
        line->addWidget(name, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        QStringList spoken{rotationMonthText(ym)};
        if (month.groups.isEmpty()) {
            const QString first = month.firstWriter ? month.firstWriter->displayName : u"–"_s;
            auto *title = new ElidedTextLabel(first, row);
            title->setObjectName(u"rotation-preview-first"_s);
            title->setFont(t.textStyle(TextRole::BodyMedium).withWeight(600).font());
            setTextColor(title, t.textPrimary());
            texts->addWidget(title);
            spoken.append(first);
        } else {
            auto *cells = new QHBoxLayout;
            cells->setSpacing(DesignTokens::kSpaceS);
            for (const GroupColumn &group : columns) {
                QString first = u"–"_s;
                for (const RotationMonthGroupDto &g : month.groups) {
                    if (g.group == group.group && g.firstWriter)
                        first = g.firstWriter->displayName;
                }
                auto *cell = new ElidedTextLabel(first, row);
                cell->setObjectName(u"rotation-preview-cell-"_s + QString::number(group.group));
                cell->setFont(t.textStyle(TextRole::BodyMedium).withWeight(600).font());
                setTextColor(cell, t.textPrimary());
                cells->addWidget(cell, 1);
                spoken.append(group.name + u": "_s + first);
            }
            texts->addLayout(cells);
        }
        const QString marks = marksOf(month, i == 0, grouped);
        if (!marks.isEmpty()) {
            texts->addWidget(rotationText(marks, u"rotation-preview-marks"_s, t.textStyle(TextRole::BodySmall),
                                          t.textSecondary(), row));
            spoken.append(marks);
        }
        line->addLayout(texts, 1);
        if (!grouped && i == 0) {
            line->addWidget(rotationBlueChip(u"aktuell"_s, u"rotation-preview-current"_s, row), 0, Qt::AlignVCenter);
            spoken.append(u"aktuell"_s);
        }
        rotationLetClicksThrough(row);
        row->setAccessibleName(spoken.join(u", "_s));
        connect(row, &QPushButton::clicked, this, [this, i] { select(i); });
        column->addWidget(row);
    }

    if (selected >= 0) {
        const RotationMonthDto &month = months.at(selected);
        const QString monthText = rotationMonthText(YearMonth(int(month.year), int(month.month)));
        auto *views = new SegmentedChoice(u"rotation-view"_s,
                                          {{u"list"_s, u"Liste"_s, Icon::FormatListNumbered},
                                           {u"wheel"_s, u"Rad"_s, Icon::DonutLarge}},
                                          m_wheel ? u"wheel"_s : u"list"_s,
                                          [this](const QString &wire) { setWheel(wire == u"wheel"_s); },
                                          SegmentedChoice::Width::Compact, page);
        views->setAccessibleName(u"Ansicht"_s);
        column->addSpacing(DesignTokens::kSpaceM);
        auto *orderHeader = new SectionHeader(u"Reihenfolge "_s + monthText, {}, {views}, {}, page);
        orderHeader->setObjectName(u"rotation-preview-order-header"_s);
        column->addWidget(orderHeader);
        const qreal wheelSize = grouped ? kRotationWheelGrouped : kRotationWheelSingle;
        // The wheel sits centred at its size; the list takes the whole row, so names are cut only where the row ends.
        const Qt::Alignment orderAlignment = m_wheel ? Qt::AlignHCenter : Qt::Alignment();
        const auto entriesOf = [](const QList<UserRef> &order) {
            QList<WritingOrderEntry> entries;
            for (const UserRef &person : order)
                entries.append({.userId = person.id, .name = person.displayName, .state = WritingOrderState::Waiting,
                                .completedAt = std::nullopt});
            return entries;
        };
        if (month.groups.isEmpty()) {
            auto *view = new WritingOrderView(entriesOf(month.order), m_viewerId, monthText, m_wheel, wheelSize, page);
            view->setObjectName(u"rotation-preview-order"_s);
            column->addWidget(view, 0, orderAlignment);
        } else {
            for (const RotationMonthGroupDto &group : month.groups) {
                QLabel *name = rotationText(group.name, u"rotation-preview-group-"_s + QString::number(group.group),
                                            t.textStyle(TextRole::TitleSmall).withWeight(700), t.textPrimary(), page);
                column->addWidget(name);
                auto *view = new WritingOrderView(entriesOf(group.order), m_viewerId, monthText, m_wheel, wheelSize, page);
                view->setObjectName(u"rotation-preview-order-"_s + QString::number(group.group));
                column->addWidget(view, 0, orderAlignment);
            }
        }
    }
    column->addStretch(1);
    return page;
}

// ---------------------------------------------------------------- section

struct RotationSection::PreviewWatch {
    using Months = FamilyWatch<FutureProviderFamily<QList<RotationMonthDto>, RotationPreviewKey>>;
    PreviewWatch(ProviderScope &scope, Months::Callback callback)
        : months(scope, rotationPreviewProvider, std::move(callback))
    {
    }
    Months months;
};

RotationSection::RotationSection(ProviderScope &scope, qint64 stationId, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_stationId(stationId), m_groups(RotationGroupDto::of(WritingGroups::defaults()))
{
    setObjectName(u"rotation-section"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_view = new AsyncValueView<RotationDto>(
        [this](const RotationDto &, QWidget *current) { return current ? current : body(); },
        [this] { m_scope.invalidate(rotationProvider(m_stationId)); }, this);
    m_view->setSkeleton(SkeletonVariant::List);
    m_view->setKeepDataOnError(true);
    column->addWidget(m_view);
    m_previewWatch = std::make_unique<PreviewWatch>(scope, [this](const AsyncValue<QList<RotationMonthDto>> &months) {
        // The months from before a reload count too; a failure leaves none.
        if (months.hasValue())
            m_serverMonths = months.value();
        else if (months.hasError())
            m_serverMonths.clear();
        if (m_dirty && m_preview) {
            m_preview->setGroupNames(groupNames());
            m_preview->showMonths(currentMonth(), localMonths());
        }
    });
    watchProvider(this, scope, rotationProvider(stationId), [this](const AsyncValue<RotationDto> &value) { watched(value); });
}

RotationSection::~RotationSection() = default;

void RotationSection::watched(const AsyncValue<RotationDto> &value)
{
    if (value.hasData()) {
        m_latest = value.value();
        ++m_latestStamp;
    }
    takeOverIfNew();
    m_view->setValue(value);
    redraw();
}

void RotationSection::takeOverIfNew()
{
    if (m_latest && m_latestStamp != m_takenStamp && !m_dirty) {
        m_takenStamp = m_latestStamp;
        sync(*m_latest);
    }
}

void RotationSection::sync(const RotationDto &rotation)
{
    m_taken = rotation;
    m_members = rotation.members;
    std::stable_sort(m_members.begin(), m_members.end(),
                     [](const RotationMemberDto &a, const RotationMemberDto &b) { return a.position < b.position; });
    m_anchor = YearMonth(int(rotation.anchorYear), int(rotation.anchorMonth));
    m_groupsEnabled = rotation.groupsEnabled;
    m_groups = rotation.groups.isEmpty() ? RotationGroupDto::of(WritingGroups::defaults()) : rotation.groups;
    // One naming everywhere: by the qualifications, as the group editor names its result.
    for (RotationGroupDto &group : m_groups) {
        if (!group.qualifications.isEmpty())
            group.name = WritingGroups::nameOf(group.qualifications);
    }
    m_groupsEdited = false;
    m_dirty = false;
}

void RotationSection::edit(const std::function<void()> &change)
{
    change();
    m_dirty = true;
    m_error.reset();
    redraw();
}

YearMonth RotationSection::currentMonth() const
{
    return YearMonth::fromDate(programNow(m_scope));
}

QList<RotationMemberDto> RotationSection::membersOf(qint64 group) const
{
    QList<RotationMemberDto> members;
    for (const RotationMemberDto &member : m_members) {
        if (member.group == group)
            members.append(member);
    }
    return members;
}

QList<RotationMemberDto> RotationSection::wheel() const
{
    if (!m_groupsEnabled)
        return m_members;
    QList<RotationMemberDto> wheel;
    for (const RotationGroupDto &group : m_groups)
        wheel.append(membersOf(group.group));
    for (const RotationMemberDto &member : m_members) {
        const bool inGroup = std::any_of(m_groups.cbegin(), m_groups.cend(),
                                         [&](const RotationGroupDto &g) { return g.group == member.group; });
        if (!inGroup)
            wheel.append(member);
    }
    return wheel;
}

std::optional<QList<RotationMonthDto>> RotationSection::localMonths() const
{
    if (!m_dirty || !m_anchor)
        return std::nullopt;
    return localRotationPreview(wheel(), *m_anchor, currentMonth(), m_serverMonths, m_groups, m_groupsEnabled);
}

QMap<qint64, QString> RotationSection::groupNames() const
{
    QMap<qint64, QString> names;
    for (const RotationGroupDto &group : m_groups)
        names.insert(group.group, group.name);
    return names;
}

void RotationSection::reorder(std::optional<qint64> group, int from, int to)
{
    QList<RotationMemberDto> working = group ? membersOf(*group) : m_members;
    if (from < 0 || from >= working.size())
        return;
    edit([&] {
        const RotationMemberDto moved = working.takeAt(from);
        working.insert(std::clamp<qsizetype>(to, 0, working.size()), moved);
        if (!group) {
            m_members = working;
            return;
        }
        QList<RotationMemberDto> rebuilt;
        for (const RotationGroupDto &g : std::as_const(m_groups))
            rebuilt.append(g.group == *group ? working : membersOf(g.group));
        for (const RotationMemberDto &member : std::as_const(m_members)) {
            const bool inGroup = std::any_of(m_groups.cbegin(), m_groups.cend(),
                                             [&](const RotationGroupDto &g) { return g.group == member.group; });
            if (!inGroup)
                rebuilt.append(member);
        }
        m_members = rebuilt;
    });
}

void RotationSection::move(std::optional<qint64> group, int index, RotationMoveTarget target)
{
    const int count = int(group ? membersOf(*group).size() : m_members.size());
    int to = index;
    switch (target) {
    case RotationMoveTarget::Top:
        to = 0;
        break;
    case RotationMoveTarget::Up:
        to = index - 1;
        break;
    case RotationMoveTarget::Down:
        to = index + 1;
        break;
    case RotationMoveTarget::Bottom:
        to = count - 1;
        break;
    }
    if (to >= 0 && to < count && to != index)
        reorder(group, index, to);
}

void RotationSection::discard()
{
    if (!m_latest)
        return;
    m_takenStamp = m_latestStamp;
    sync(*m_latest);
    redraw();
}

void RotationSection::editGroups()
{
    if (m_saving)
        return;
    runReported(this, [self = QPointer<RotationSection>(this)] { return editGroupsFlow(self); });
}

QCoro::Task<void> RotationSection::editGroupsFlow(QPointer<RotationSection> self)
{
    QualificationGroups current;
    for (const RotationGroupDto &group : self->m_groups)
        current.append(group.qualifications);
    QCoro::Task<std::optional<QualificationGroups>> asking = askRotationGroups(self, std::move(current));
    const std::optional<QualificationGroups> chosen = co_await std::move(asking);
    if (!chosen || !self)
        co_return;
    MemberQualifications qualifications;
    try {
        QCoro::Task<QList<StationMemberDto>> loading = self->m_scope.future(stationMembersProvider(self->m_stationId));
        const QList<StationMemberDto> members = co_await std::move(loading);
        for (const StationMemberDto &member : members)
            qualifications.insert(member.userId, member.qualification);
    } catch (...) {
        // Without the members the old groups place everyone.
        qualifications.clear();
    }
    if (!self)
        co_return;
    auto regroup = [self, groups = *chosen, qualifications] {
        if (!self)
            return;
        self->edit([&] {
            self->m_members = regroupMembers(self->m_members, self->m_groups, groups, qualifications);
            self->m_groups = RotationGroupDto::of(groups);
            self->m_groupsEdited = true;
        });
    };
    // A save that started while the members loaded would take over its answer
    // after the regrouping and drop it: the regrouping follows the save.
    if (self->m_saving)
        self->m_afterSave.append(std::move(regroup));
    else
        regroup();
}

void RotationSection::save()
{
    if (m_saving || !m_anchor)
        return;
    runReported(this, [self = QPointer<RotationSection>(this)] { return saveFlow(self); });
}

QCoro::Task<void> RotationSection::saveFlow(QPointer<RotationSection> self)
{
    QList<YearMonth> fixed;
    if (self->m_taken) {
        for (const RotationWritingMonthDto &month : self->m_taken->writingMonths) {
            if (month.fixed)
                fixed.append(YearMonth(int(month.year), int(month.month)));
        }
    }
    std::optional<YearMonth> from;
    if (!fixed.isEmpty()) {
        QCoro::Task<RotationApplyFrom> asking = askRotationApplyFrom(self, fixed);
        const RotationApplyFrom answer = co_await std::move(asking);
        if (!answer || !self)
            co_return;
        from = *answer;
    }
    if (self->m_saving || !self->m_anchor)
        co_return;
    // Read before the section turns busy: a failure here leaves it usable (and is reported).
    const std::shared_ptr<AdminCommands> commands = self->m_scope.read(adminCommandsProvider);
    self->m_saving = true;
    self->m_error.reset();
    self->redraw();

    std::optional<QualificationGroups> groups;
    if (self->m_groupsEdited) {
        QualificationGroups lists;
        for (const RotationGroupDto &group : self->m_groups)
            lists.append(group.qualifications);
        groups = lists;
    }
    QList<qint64> userIds;
    for (const RotationMemberDto &member : self->wheel())
        userIds.append(member.userId);
    const qint64 station = self->m_stationId;
    const YearMonth anchor = *self->m_anchor;
    const bool enabled = self->m_groupsEnabled;
    std::exception_ptr failure;
    std::optional<RotationDto> saved;
    try {
        QCoro::Task<RotationDto> work = commands->saveRotation(station, anchor, from, groups, enabled, userIds);
        saved = co_await std::move(work);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    self->m_saving = false;
    if (saved) {
        // What the provider holds now counts as taken: only its reload replaces the answer.
        self->m_takenStamp = self->m_latestStamp;
        self->sync(*saved);
        showInfoSnackBar(self, from ? u"Schreibreihenfolge gespeichert – gilt ab "_s + rotationMonthText(*from) + u'.'
                                    : u"Schreibreihenfolge gespeichert. Monate, deren Schreibphase begonnen hat, "
                                      u"behalten ihre Reihenfolge."_s);
    } else {
        self->m_error = describeError(failure, summaryAndFieldErrorTexts);
    }
    self->redraw();
    for (const std::function<void()> &waiting : std::exchange(self->m_afterSave, {}))
        waiting();
}

// ---------------------------------------------------------------- the section's widgets

QWidget *RotationSection::body()
{
    auto *body = new QWidget;
    body->setObjectName(u"rotation-body"_s);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_split = new SplitBuilder([this](bool wide) { return layoutFor(wide); }, body);
    column->addWidget(m_split, 1);
    m_saveBar = new AdminSaveBar({.bar = u"rotation-save-bar"_s, .state = u"rotation-save-state"_s,
                                  .discard = u"rotation-discard"_s, .save = u"rotation-save"_s},
                                 [this] { save(); }, [this] { discard(); }, body);
    column->addWidget(m_saveBar);
    m_body = body;
    return body;
}

QWidget *RotationSection::layoutFor(bool wide)
{
    m_wide = wide;
    const YearMonth current = currentMonth();
    m_preview = new RotationPreview(m_scope, m_stationId, current, localMonths());
    m_preview->setGroupNames(groupNames());
    QWidget *editor = editorPane();
    QWidget *result = nullptr;
    if (wide) {
        result = new MasterDetailRow(editor, m_preview, kEditorWidth);
    } else {
        auto *tabsPage = new QWidget;
        auto *column = new QVBoxLayout(tabsPage);
        column->setContentsMargins(0, DesignTokens::kSpaceS, 0, 0);
        column->setSpacing(0);
        auto *stack = new QStackedWidget(tabsPage);
        stack->setObjectName(u"rotation-tab-pages"_s);
        auto *tabs = new PillTabs({{0, u"Reihenfolge"_s, Icon::FormatListNumbered, u"rotation-tab-order"_s},
                                   {1, u"Vorschau"_s, Icon::CalendarMonth, u"rotation-tab-preview"_s}},
                                  m_narrowTab, {}, false, tabsPage);
        tabs->setObjectName(u"rotation-tabs"_s);
        connect(tabs, &PillTabs::tabActivated, stack, [this, stack, tabs](const QVariant &tab) {
            m_narrowTab = tab.toInt();
            tabs->setSelected(tab);
            stack->setCurrentIndex(m_narrowTab);
        });
        auto *tabsLine = new QHBoxLayout;
        tabsLine->setContentsMargins(DesignTokens::kSpaceL, 0, DesignTokens::kSpaceL, 0);
        tabsLine->addWidget(tabs);
        column->addLayout(tabsLine);
        stack->addWidget(editor);
        stack->addWidget(m_preview);
        stack->setCurrentIndex(m_narrowTab);
        column->addWidget(stack, 1);
        result = tabsPage;
    }
    fillEditor();
    return result;
}

QWidget *RotationSection::editorPane()
{
    auto *content = new QWidget;
    content->setObjectName(u"rotation-editor"_s);
    m_editorColumn = new QVBoxLayout(content);
    m_editorColumn->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL,
                                       DesignTokens::kSpaceXl);
    m_editorColumn->setSpacing(DesignTokens::kSpaceM);
    m_editorScroll = verticalScrollArea(content);
    m_editorScroll->setObjectName(u"rotation-editor-scroll"_s);
    return m_editorScroll;
}

void RotationSection::redraw()
{
    if (!m_body)
        return;
    m_saveBar->setState({.text = m_dirty ? u"Ungespeicherte Änderungen"_s : u"Gespeichert"_s,
                         .tone = m_dirty ? AdminSaveBar::Tone::Amber : AdminSaveBar::Tone::Quiet,
                         .canDiscard = m_dirty && !m_saving,
                         .canSave = m_dirty,
                         .saving = m_saving});
    const YearMonth current = currentMonth();
    m_previewWatch->months.follow(RotationPreviewKey{m_stationId, current, kRotationPreviewMonths});
    if (m_preview) {
        m_preview->setGroupNames(groupNames());
        m_preview->showMonths(current, localMonths());
    }
    fillEditor();
}

void RotationSection::fillEditor()
{
    if (!m_editorColumn)
        return;
    // The control that had the focus gets it back after the rebuild.
    QWidget *focused = QApplication::focusWidget();
    const QString focusName = focused && m_editorScroll && m_editorScroll->isAncestorOf(focused) ? focused->objectName()
                                                                                                  : QString();
    const int scrolled = m_editorScroll ? m_editorScroll->verticalScrollBar()->value() : 0;
    ContentSlot(m_editorColumn).clear();
    QWidget *host = m_editorColumn->parentWidget();
    const QString count = QString::number(m_members.size());
    const QString subtitle = m_groupsEnabled
        ? u"Jedes Monat rückt in jeder Gruppe der Nächste an die Spitze; der bisher Erste wandert ans Ende."_s
        : u"Jedes Monat rückt der Nächste an die Spitze; der bisher Erste wandert ans Ende. Nach "_s + count
            + u" Monaten ist das Rad einmal durch."_s;
    auto *header = new SectionHeader(u"Schreibreihenfolge ("_s + count + u" im Rad)"_s, subtitle, {}, {}, host);
    header->setObjectName(u"rotation-header"_s);
    m_editorColumn->addWidget(header);
    m_editorColumn->addWidget(groupsSwitch());
    m_editorColumn->addWidget(anchorLine());
    if (m_error) {
        auto *notice = new NoticeBox(*m_error, NoticeTone::Violation, {}, std::nullopt, host);
        notice->setObjectName(u"rotation-error"_s);
        m_editorColumn->addWidget(notice);
    }
    if (m_members.isEmpty()) {
        auto *empty = new EmptyState(Icon::Autorenew, u"Noch niemand im Rad"_s,
                                     u"Stationsmitglieder kommen automatisch ans Ende des Rads."_s, std::nullopt, host);
        empty->setObjectName(u"rotation-empty"_s);
        m_editorColumn->addWidget(empty);
    } else if (m_groupsEnabled) {
        for (const RotationGroupDto &group : std::as_const(m_groups))
            m_editorColumn->addWidget(groupBlock(group));
    } else {
        m_editorColumn->addWidget(rowList(m_members, std::nullopt));
    }
    m_editorColumn->addStretch(1);
    rotationOrderTabs(host);
    if (m_editorScroll)
        m_editorScroll->verticalScrollBar()->setValue(scrolled);
    if (!focusName.isEmpty()) {
        if (auto *again = host->findChild<QWidget *>(focusName); again && again->isEnabled())
            again->setFocus(Qt::OtherFocusReason);
    }
}

QWidget *RotationSection::groupsSwitch()
{
    QWidget *host = m_editorColumn->parentWidget();
    const DesignTokens &t = DesignTokens::of(host);
    QFrame *card = cardFrame(u"rotation-groups-card"_s, host);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceM);
    column->setSpacing(DesignTokens::kSpaceS);
    auto *top = new QHBoxLayout;
    top->setSpacing(DesignTokens::kSpaceM);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(DesignTokens::kSpaceXs);
    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(DesignTokens::kSpaceS);
    QLabel *title = rotationText(u"Nach Gruppen getrennt"_s, u"rotation-groups-switch-title"_s,
                                 t.textStyle(TextRole::TitleSmall).withWeight(600), t.textPrimary(), card);
    title->setWordWrap(false);
    titleLine->addWidget(title);
    titleLine->addWidget(rotationBlueChip(u"Standard"_s, u"rotation-groups-standard"_s, card));
    titleLine->addStretch(1);
    texts->addLayout(titleLine);
    texts->addWidget(rotationText(u"Jede Gruppe hat ihr eigenes Rad und schreibt gleichzeitig. Ausgeschaltet: ein Rad "
                                  u"für alle."_s,
                                  u"rotation-groups-switch-text"_s, t.textStyle(TextRole::BodySmall), t.textSecondary(),
                                  card));
    top->addLayout(texts, 1);
    auto *toggle = new ToggleSwitch(card);
    toggle->setObjectName(u"rotation-groups-switch"_s);
    toggle->setAccessibleName(u"Nach Gruppen getrennt"_s);
    toggle->setChecked(m_groupsEnabled);
    toggle->setEnabled(!m_saving);
    connect(toggle, &QAbstractButton::toggled, this, [this](bool on) { edit([this, on] { m_groupsEnabled = on; }); });
    top->addWidget(toggle, 0, Qt::AlignTop);
    column->addLayout(top);
    if (m_groupsEnabled) {
        auto *line = new QWidget(card);
        line->setObjectName(u"rotation-groups-line"_s);
        auto *flow = new FlowLayout(DesignTokens::kSpaceXs, DesignTokens::kSpaceXs, line);
        flow->setContentsMargins(0, 0, 0, 0);
        QLabel *label = rotationText(u"Gruppen:"_s, u"rotation-groups-label"_s, t.textStyle(TextRole::BodySmall),
                                     t.textSecondary(), line);
        label->setWordWrap(false);
        flow->addWidget(label);
        for (const RotationGroupDto &group : std::as_const(m_groups)) {
            auto *chip = new Pill({.text = QString::number(group.group) + u" · "_s + group.name,
                                   .tone = PillTone::outlined(t.textSecondary()), .style = PillStyle::Chip},
                                  line);
            chip->setObjectName(u"rotation-group-chip-"_s + QString::number(group.group));
            flow->addWidget(chip);
        }
        auto *editButton = new QPushButton(tintedIcon(Icon::Tune, t.scheme().primary), u"Gruppen bearbeiten"_s, line);
        editButton->setObjectName(u"rotation-edit-groups"_s);
        setThemeVariant(editButton, ThemeVariant::TextButton);
        editButton->setEnabled(!m_saving);
        connect(editButton, &QPushButton::clicked, this, &RotationSection::editGroups);
        flow->addWidget(editButton);
        column->addWidget(line);
    }
    return card;
}

QWidget *RotationSection::anchorLine()
{
    QWidget *host = m_editorColumn->parentWidget();
    const DesignTokens &t = DesignTokens::of(host);
    auto *row = new QWidget(host);
    row->setObjectName(u"rotation-anchor-line"_s);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(DesignTokens::kSpaceS);
    QLabel *label = rotationText(u"Position 1 schreibt zuerst im"_s, u"rotation-anchor-label"_s,
                                 t.textStyle(TextRole::BodyMedium), t.textPrimary(), row);
    line->addWidget(label, 1);
    const YearMonth anchor = m_anchor.value_or(currentMonth());
    auto *switcher = new MonthSwitcher(anchor, {}, {}, row);
    switcher->setObjectName(u"rotation-anchor"_s);
    if (!m_saving && m_anchor) {
        switcher->setActions([this] { edit([this] { m_anchor = m_anchor->previous(); }); },
                             [this] { edit([this] { m_anchor = m_anchor->next(); }); });
    }
    line->addWidget(switcher);
    return row;
}

QWidget *RotationSection::rowList(const QList<RotationMemberDto> &members, std::optional<qint64> group)
{
    QWidget *host = m_editorColumn->parentWidget();
    const QString name = group ? u"rotation-rows-"_s + QString::number(*group) : u"rotation-rows"_s;
    auto *list = new RotationRowList(name, [this, group](int from, int to) { reorder(group, from, to); }, host);
    const YearMonth current = currentMonth();
    const YearMonth anchor = m_anchor.value_or(current);
    for (int i = 0; i < members.size(); ++i) {
        const RotationRowInput in{.member = members.at(i), .index = i, .count = int(members.size()), .anchor = anchor,
                                  .current = current, .editable = !m_saving};
        list->addRow(rotationRow(in, [this, group, i](RotationMoveTarget target) { move(group, i, target); }, list));
    }
    return list;
}

QWidget *RotationSection::groupBlock(const RotationGroupDto &group)
{
    QWidget *host = m_editorColumn->parentWidget();
    const DesignTokens &t = DesignTokens::of(host);
    const QList<RotationMemberDto> members = membersOf(group.group);
    auto *block = new QWidget(host);
    block->setObjectName(u"rotation-group-"_s + QString::number(group.group));
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, DesignTokens::kSpaceS, 0, 0);
    column->setSpacing(DesignTokens::kSpaceXs);
    QString heading = u" – "_s + QString::number(members.size()) + u" im Rad"_s;
    if (!members.isEmpty() && m_anchor)
        heading += u" · Position 1 schreibt zuerst im "_s + rotationMonthText(*m_anchor);
    auto *headingLine = new QHBoxLayout;
    headingLine->setSpacing(0);
    QLabel *name = rotationText(group.name, u"rotation-group-name-"_s + QString::number(group.group),
                                t.textStyle(TextRole::TitleSmall).withWeight(700), t.textPrimary(), block);
    name->setWordWrap(false);
    headingLine->addWidget(name, 0, Qt::AlignTop);
    QLabel *rest = rotationText(heading, u"rotation-group-heading-"_s + QString::number(group.group),
                                t.textStyle(TextRole::BodyMedium), t.textSecondary(), block);
    headingLine->addWidget(rest, 1);
    column->addLayout(headingLine);
    if (members.isEmpty()) {
        column->addWidget(rotationText(u"Niemand in dieser Gruppe."_s,
                                       u"rotation-group-empty-"_s + QString::number(group.group),
                                       t.textStyle(TextRole::BodyMedium), t.textSecondary(), block));
    } else {
        column->addWidget(rowList(members, group.group));
    }
    return block;
}
