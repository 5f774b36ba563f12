/*
 * Draws the plan feature's forms, sheets and editors as images from fixed sample data.
 * renderPlanGalleryPage chooses by page name: "plan-forms" is built as a plain widget, while the
 * other pages open a sheet, editor or message over a temporary window. Both kinds then go through
 * grabWindow, which lets the event loop settle before taking the picture. The widgets read the
 * sample plans and the session through provider overrides in galleryScope and legendScope, each
 * built on first use and then shared by later renders. Those scopes are parented to qApp, so the
 * application object must exist before the first page is drawn.
 */
#include "gallery/plan_gallery.h"

#include "gallery/gallery_list.h"
#include "gallery/gallery_registry.h"
#include "gallery/widget_gallery.h"

#include "core/models/plan_models.h"
#include "core/session/session_controller.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/clock_time_field.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/shift_type_picker.h"
#include "core/widgets/skeletons.h"
#include "core/widgets/snack_bar.h"
#include "features/plan/held_plan.h"
#include "features/plan/plan_legend.h"
#include "features/plan/plan_providers.h"
#include "features/plan/widgets/plan_sheets.h"
#include "features/plan/widgets/pool_duty_editor.h"
#include "features/plan/widgets/neighbour_days.h"
#include "features/plan/widgets/save_feedback.h"
#include "features/plan/widgets/weeks_sheet.h"
#include "features/plan/widgets/writing_hours.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include <memory>
#include <tuple>

namespace {

// Station 4 in March 2026. galleryPlan repeats the station, year and month as plain numbers, so
// the two have to change together.
const PlanKey kGalleryKey(4, YearMonth(2026, 3));
// The signed-in user of both scopes, and the person the sample findings, hours and most cells
// belong to. The colleague in the editors' plans is user 8.
constexpr qint64 kGalleryUser = 7;

// The working minutes are passed in and not worked out from the times, so a caller has to take the
// break off itself: 6:45 to 14:15 is 450 minutes, given as 420.
ShiftTypeDto galleryShift(qint64 id, const QString &code, const QString &name, ShiftCategory category, int sortOrder,
                          std::optional<LocalTime> start, std::optional<LocalTime> end, qint64 work,
                          const QString &color)
{
    ShiftTypeDto t;
    t.id = id;
    t.code = code;
    t.name = name;
    t.category = category;
    t.sortOrder = sortOrder;
    t.startTime = start;
    t.endTime = end;
    t.workMinutes = work;
    t.color = color;
    return t;
}

// The ids are used elsewhere by number: the picker on the forms page is given 3 and the training
// entry in editorPlan points to 5. The sort order starts again at 1 in each category. Types
// without times carry zero working minutes.
QList<ShiftTypeDto> galleryShiftTypes()
{
    return {
        galleryShift(1, QStringLiteral("F"), QStringLiteral("Frühdienst"), ShiftCategory::Day, 1, LocalTime(6, 45),
                     LocalTime(14, 15), 420, QStringLiteral("#5AA9F0")),
        galleryShift(2, QStringLiteral("S"), QStringLiteral("Spätdienst"), ShiftCategory::Day, 2, LocalTime(13, 45),
                     LocalTime(21, 15), 420, QStringLiteral("#F0A020")),
        galleryShift(3, QStringLiteral("HD"), QStringLiteral("Hauptdienst mit langem Namen"), ShiftCategory::Day, 3,
                     LocalTime(7, 0), LocalTime(19, 0), 690, QStringLiteral("#1E7FE6")),
        galleryShift(4, QStringLiteral("ND"), QStringLiteral("Nachtdienst"), ShiftCategory::Night, 1, LocalTime(19, 0),
                     LocalTime(7, 0), 660, QStringLiteral("#2F4253")),
        galleryShift(5, QStringLiteral("FB"), QStringLiteral("Fortbildung"), ShiftCategory::Training, 1, std::nullopt,
                     std::nullopt, 0, QStringLiteral("#8E44AD")),
        galleryShift(6, QStringLiteral("U"), QStringLiteral("Urlaub"), ShiftCategory::Absence, 1, std::nullopt,
                     std::nullopt, 0, QStringLiteral("#34A65F")),
        galleryShift(7, QStringLiteral("X"), QStringLiteral("Frei"), ShiftCategory::Free, 1, std::nullopt, std::nullopt,
                     0, QStringLiteral("#34A65F")),
    };
}

// The status is set by the caller and not compared with the minutes here, so a sample has to give
// a status that suits its numbers.
WeekSummaryDto galleryWeek(qint64 iso, WeekStatus status, qint64 work, std::optional<qint64> max, bool partial)
{
    WeekSummaryDto w;
    w.isoWeek = iso;
    // Monday 5 January 2026 starts ISO week 2, so week 10 is 8 * 7 = 56 days later, on 2 March.
    // The anchor date holds for 2026 only.
    w.from = QDate(2026, 1, 5).addDays((iso - 2) * 7);
    w.to = w.from.addDays(6);
    w.status = status;
    w.workMinutes = work;
    w.maxMinutes = max;
    w.partial = partial;
    return w;
}

// The three totals are independent arguments and have to agree with the target of 9600 minutes:
// 7200 planned leaves 2400, and 9900 planned is 300 over.
EmployeeSummaryDto gallerySummary(qint64 planned, qint64 remaining, qint64 over)
{
    EmployeeSummaryDto s;
    s.userId = kGalleryUser;
    s.targetMinutes = 9600;
    s.plannedWorkMinutes = planned;
    s.remainingMinutes = remaining;
    s.overMinutes = over;
    // The weeks are the same whatever totals are passed in. Against the limit of 2880 minutes (48
    // h), 2700 is marked as near and 3000 as over, so the sheet has the three statuses to show.
    s.weeks = {galleryWeek(10, WeekStatus::Ok, 2310, 2880, true), galleryWeek(11, WeekStatus::Near, 2700, 2880, false),
               galleryWeek(12, WeekStatus::Over, 3000, 2880, false), galleryWeek(13, WeekStatus::Ok, 1980, 2880, false),
               galleryWeek(14, WeekStatus::Ok, 840, 2880, true)};
    return s;
}

// The default date is the same day as kEditorDay, which ties a finding to the cell the editors
// open. Pass std::nullopt for a finding that belongs to no single day.
Finding galleryFinding(const QString &rule, Severity severity, const QString &title, const QString &message,
                       std::optional<QDate> date = QDate(2026, 3, 12))
{
    Finding f;
    f.ruleId = rule;
    f.severity = severity;
    f.userId = kGalleryUser;
    f.date = date;
    f.title = title;
    f.message = message;
    return f;
}

// A plan with one employee and no shift types, days or assignments, enough for the hours indicator
// and the weeks sheet. The summary is a parameter so that hoursSection can build one plan for each
// state of the hours.
MonthPlanPtr galleryPlan(const EmployeeSummaryDto &summary)
{
    MonthPlanDto::Fields f;
    f.id = 12;
    f.stationId = 4;
    f.year = 2026;
    f.month = 3;
    PlanEmployeeDto me;
    me.userId = kGalleryUser;
    me.displayName = QStringLiteral("Anna Huber");
    f.employees = {me};
    // The finding has no date because an average over 17 weeks cannot be pinned to one cell. The
    // arguments are positional: findings go second and the employee summaries third.
    f.validation = ValidationDto(
        {}, {galleryFinding(QStringLiteral("R28D"), Severity::Warning, QStringLiteral("Durchschnitt über 48 h"),
                            QStringLiteral("Im Schnitt der letzten 17 Wochen 49:10 h pro Woche."), std::nullopt)},
        {summary}, {});
    return std::make_shared<const MonthPlanDto>(std::move(f));
}

// The answer to a save that left one warning and two violations, all on the same user and day. It
// feeds the feedback panel on the forms page as well as the quick-save message, so a change here
// shows in several pictures.
AssignmentChangeResponse galleryReply()
{
    AssignmentChangeResponse r;
    r.planVersion = 9;
    r.cellFindings = {galleryFinding(QStringLiteral("R05"), Severity::Warning, QStringLiteral("Wunsch nicht erfüllt"),
                                     QStringLiteral("Für diesen Tag war ein freier Tag gewünscht.")),
                      galleryFinding(QStringLiteral("R03"), Severity::Violation, QStringLiteral("Ruhezeit unterschritten"),
                                     QStringLiteral("Zwischen Spät- und Frühdienst liegen nur 9:30 h.")),
                      galleryFinding(QStringLiteral("R01"), Severity::Violation, QStringLiteral("Tageshöchstarbeitszeit"),
                                     QStringLiteral("12:30 h an einem Tag."))};
    return r;
}

// The editors' plans: station 5 as the user writes, station 6 before the user's turn.
const PlanKey kEditorKey(5, YearMonth(2026, 3));
const PlanKey kWishKey(6, YearMonth(2026, 3));
// The training entry, the colleague's own time and the pool duty all lie on this day, and the
// editors open on it. Moving only one of them would leave an editor without its sample entry.
const QDate kEditorDay(2026, 3, 12);

// Builds one of two situations around the same two employees. With wishOnly there is a writing
// order in which user 8 is writing and the gallery's user waits in second place, and there are no
// assignments. Otherwise there is no order, but the day has two assignments, a finding and a pool
// duty.
MonthPlanPtr editorPlan(qint64 stationId, bool wishOnly)
{
    MonthPlanDto::Fields f;
    // Gives 25 and 26 for stations 5 and 6, apart from the 12 of galleryPlan.
    f.id = 20 + stationId;
    f.stationId = stationId;
    f.stationName = QStringLiteral("Chirurgie 2");
    f.year = 2026;
    f.month = 3;
    PlanEmployeeDto me;
    me.userId = kGalleryUser;
    me.displayName = QStringLiteral("Anna Huber");
    me.gender = Gender::Female;
    PlanEmployeeDto colleague;
    colleague.userId = 8;
    colleague.displayName = QStringLiteral("Bernd Koller");
    f.employees = {me, colleague};
    QList<ShiftTypeDto> types = galleryShiftTypes();
    for (ShiftTypeDto &type : types) {
        // These breaks fit the working minutes of the types with fixed times: the night duty spans
        // 720 minutes, and 720 - 60 = 660. The early duty spans 450, and 450 - 30 = 420.
        type.breakMinutes = type.category == ShiftCategory::Night ? 60 : 30;
        // This type has no times of its own, so the training entry below brings its own start, end
        // and note.
        if (type.code == QStringLiteral("FB")) {
            type.freeTimes = true;
            type.noteEntry = true;
            type.breakMinutes = 0;
        }
    }
    // Takes the next free id after the seven shared types and sorts behind "X" in the same
    // category. It is appended after the loop and so keeps the default break.
    ShiftTypeDto wish = galleryShift(8, QStringLiteral("W"), QStringLiteral("Wunschfrei"), ShiftCategory::Free, 2,
                                     std::nullopt, std::nullopt, 0, QStringLiteral("#9AA8B6"));
    types.append(wish);
    f.shiftTypes = types;
    if (wishOnly) {
        WritingTurnDto first;
        first.userId = 8;
        first.displayName = colleague.displayName;
        first.position = 1;
        WritingTurnDto second;
        second.userId = kGalleryUser;
        second.displayName = me.displayName;
        second.position = 2;
        f.writingOrder = {first, second};
        // The single id and the list name the same writer and have to stay in step.
        f.currentWriterUserId = 8;
        f.currentWriterUserIds = QList<qint64>{8};
    } else {
        f.currentWriterUserIds = QList<qint64>{};
        // Refers to type 5, "FB", and is not marked custom although it has times, because that
        // type lets them be set freely. "cell-editor-type" opens this cell.
        AssignmentDto training;
        training.id = 301;
        training.userId = kGalleryUser;
        training.date = kEditorDay;
        training.shiftTypeId = 5;
        training.custom = false;
        training.startTime = LocalTime(8, 30);
        training.endTime = LocalTime(15, 0);
        training.note = QStringLiteral("Wundmanagement, Seminarraum 3");
        // An entry with times but no shift type, marked custom instead: 9:00 to 15:00 is 360
        // minutes, less 45 for the break. "cell-editor-own-time" opens this cell.
        AssignmentDto own;
        own.id = 302;
        own.userId = 8;
        own.date = kEditorDay;
        own.custom = true;
        own.startTime = LocalTime(9, 0);
        own.endTime = LocalTime(15, 0);
        own.breakMinutes = 45;
        f.assignments = {training, own};
        f.validation = ValidationDto(
            {}, {galleryFinding(QStringLiteral("R05"), Severity::Warning, QStringLiteral("Wunsch nicht erfüllt"),
                                QStringLiteral("Für diesen Tag war ein freier Tag gewünscht."))},
            {}, {});
        // Person 31 is the first row of galleryPoolPeople; id, name and qualification are repeated
        // here and have to match it. The duty runs past midnight, so its end of 6:00 is earlier in
        // the day than its start and belongs to the next morning.
        PoolDutyDto night;
        night.id = 401;
        night.poolPersonId = 31;
        night.firstName = QStringLiteral("Maria");
        night.lastName = QStringLiteral("Berger");
        night.displayName = QStringLiteral("Maria Berger");
        night.qualification = Qualification::Pfa;
        night.date = kEditorDay;
        night.custom = true;
        night.startTime = LocalTime(22, 0);
        night.endTime = LocalTime(6, 0);
        f.poolDuties = {night};
        f.includesPoolAndMarket = true;
    }
    // March has 31 days, so the bound is fixed to the month used above. Qt counts weekdays from
    // Monday as 1, which makes Sunday 1 March a 7.
    for (int day = 1; day <= 31; ++day) {
        CalendarDayDto d;
        d.date = QDate(2026, 3, day);
        d.weekday = d.date.dayOfWeek();
        f.days.append(d);
    }
    return std::make_shared<const MonthPlanDto>(std::move(f));
}

// The last two numbers of a row are the duties done here and the day of the last one, with 0 for
// somebody who has had none.
QList<PoolPersonDto> galleryPoolPeople()
{
    const QList<std::tuple<QString, QString, Qualification, int, int>> rows{
        {QStringLiteral("Maria"), QStringLiteral("Berger"), Qualification::Pfa, 6, 2},
        {QStringLiteral("Jonas"), QStringLiteral("Leitner"), Qualification::Dgkp, 3, 27},
        {QStringLiteral("Sophie"), QStringLiteral("Gruber-Wallner"), Qualification::Dgkp, 1, 14},
        {QStringLiteral("Emir"), QStringLiteral("Hodžić"), Qualification::Pa, 0, 0},
        {QStringLiteral("Lena"), QStringLiteral("Moser"), Qualification::Pfa, 2, 9}};
    QList<PoolPersonDto> people;
    // Ids follow the order of the rows, 31 to 35. Maria Berger has to stay first, because the pool
    // duty in editorPlan and the page "pool-editor-picked" refer to her as 31.
    qint64 id = 31;
    for (const auto &[first, last, qualification, duties, day] : rows) {
        PoolPersonDto p;
        p.id = id++;
        p.firstName = first;
        p.lastName = last;
        p.displayName = first + QLatin1Char(' ') + last;
        p.qualification = qualification;
        p.dutiesHere = duties;
        // Day 0 leaves the date unset. A day above 20 is put in February and the others in March,
        // so 27 becomes 27 February and 14 becomes 14 March. A new row must not use 29 to 31,
        // which February 2026 does not have.
        if (day > 0)
            p.lastUsedHere = day > 20 ? QDate(2026, 2, day) : QDate(2026, 3, day);
        people << p;
    }
    return people;
}

// One scope for the whole run of the gallery: the plan and the session are fixed values.
ProviderScope &galleryScope()
{
    // The lambda runs once, on the first call, and later calls get the same scope. The parent qApp
    // owns it.
    static ProviderScope *scope = [] {
        auto *s = new ProviderScope(qApp);
        const MonthPlanPtr plan = galleryPlan(gallerySummary(7200, 2400, 0));
        // The lambda keeps a shared pointer to the finished plan, so each read gives the same
        // object and nothing is rebuilt between pages.
        s->overrideWith(heldPlanProvider(kGalleryKey), [plan](Ref &) { return plan; });
        const MonthPlanPtr editing = editorPlan(kEditorKey.stationId, false);
        s->overrideWith(heldPlanProvider(kEditorKey), [editing](Ref &) { return editing; });
        const MonthPlanPtr wishes = editorPlan(kWishKey.stationId, true);
        s->overrideWith(heldPlanProvider(kWishKey), [wishes](Ref &) { return wishes; });
        // Overridden for station 5 only, since the pool editor is opened with kEditorKey. The
        // people arrive through a coroutine, which is why the renderer runs the event loop before
        // it looks into that editor.
        s->overrideWith(poolPeopleProvider(kEditorKey.stationId),
                        [](Ref) -> QCoro::Task<QList<PoolPersonDto>> { co_return galleryPoolPeople(); });
        // No station is chosen in this session. The legend needs one together with a role, hence
        // its separate scope.
        Session session;
        session.user.id = kGalleryUser;
        session.user.displayName = QStringLiteral("Anna Huber");
        s->overrideWithValue(sessionProvider, std::optional<Session>(session));
        return s;
    }();
    return *scope;
}

// The legend as a station administrator sees it, with the staffing entries.
ProviderScope &legendScope()
{
    // Built once like galleryScope. Only the session is overridden, with the administrator's role
    // at station 4.
    static ProviderScope *scope = [] {
        auto *s = new ProviderScope(qApp);
        Session session;
        session.user.id = kGalleryUser;
        session.user.displayName = QStringLiteral("Anna Huber");
        session.station = StationChoice{kGalleryKey.stationId, QStringLiteral("Chirurgie 2"), StationRole::StationAdmin};
        s->overrideWithValue(sessionProvider, std::optional<Session>(session));
        return s;
    }();
    return *scope;
}

// Adding a widget to the layout makes it a child of the box, so the caller hands over the widgets
// and has only the box to look after.
QWidget *galleryColumn(const QList<QWidget *> &widgets)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    for (QWidget *w : widgets)
        layout->addWidget(w);
    return box;
}

QWidget *timesSection()
{
    auto *section = new CustomTimeSection({});
    section->start()->setText(QStringLiteral("07:30"));
    // Not a valid time of day, to go with the message set for "endTime" below. The messages are
    // put in by hand under their field names, so this picture does not depend on a check of the
    // input.
    section->end()->setText(QStringLiteral("25:00"));
    section->setFieldErrors({{QStringLiteral("endTime"), QStringLiteral("Bitte eine Uhrzeit zwischen 00:00 und 23:59.")},
                             {QStringLiteral("breakMinutes"), QStringLiteral("Die Pause ist kürzer als gesetzlich vorgesehen.")}});
    return new TimeBox(QStringLiteral("Eigene Zeit"), {section});
}

// The strip belongs to the wide writing-order banner only.
QWidget *hoursSection(bool wide)
{
    ProviderScope &scope = galleryScope();
    QList<QWidget *> indicators;
    // Three states against the target of 9600 minutes: 2400 still open, exactly reached, and 300
    // over. Each indicator is handed its own plan instead of the one held in the scope.
    for (const EmployeeSummaryDto &summary :
         {gallerySummary(7200, 2400, 0), gallerySummary(9600, 0, 0), gallerySummary(9900, 0, 300)})
        indicators << new WritingHoursIndicator(scope, kGalleryKey, galleryPlan(summary), kGalleryUser, true);
    if (wide) {
        indicators << new WritingHoursIndicator(scope, kGalleryKey, galleryPlan(gallerySummary(7200, 2400, 0)),
                                                kGalleryUser, false);
    }
    return galleryColumn(indicators);
}

// Shows the tones one below the other, once with a heading of its own, and ends with the note on a
// plan released in spite of two violations.
QWidget *noticesSection()
{
    ReleaseAcknowledgementDto ack;
    ack.comment = QStringLiteral("Zwei Kolleginnen im Krankenstand, Ersatz ist angefragt.");
    ack.violationCount = 2;
    UserRef by;
    by.displayName = QStringLiteral("Eva Berger");
    ack.by = by;
    ack.at = QDateTime(QDate(2026, 2, 26), QTime(16, 40));
    return galleryColumn({new NoticeBox(QStringLiteral("Änderungen gelten sofort für offene Monate."), NoticeTone::Info),
                          new NoticeBox(QStringLiteral("Das Guthaben reicht nicht."), NoticeTone::Warning,
                                        QStringLiteral("Achtung")),
                          new NoticeBox(QStringLiteral("Speichern fehlgeschlagen: Der Dienst überschneidet sich."),
                                        NoticeTone::Violation),
                          new NoticeBox(QStringLiteral("Du hast den Dienst bekommen – er steht im Dienstplan."),
                                        NoticeTone::Success),
                          new ReleaseAcknowledgementNote(ack)});
}

QImage grabWindow(QWidget &window)
{
    // Handling one event can post others, such as a layout request followed by a repaint, so a
    // single pass could catch a half-finished state. Both callers have shown the window before
    // they come here.
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
    return window.grab().toImage();
}

} // namespace

// These names are both what gets registered and what the renderer accepts. A new name also needs
// its own branch in renderPlanGalleryPage, because the last branch there draws the quick-save
// message for whatever is left.
QStringList planGalleryPages()
{
    return {QStringLiteral("plan-forms"),       QStringLiteral("weeks-sheet"),        QStringLiteral("quick-save"),
            QStringLiteral("save-feedback"),    QStringLiteral("cell-editor-type"),   QStringLiteral("cell-editor-own-time"),
            QStringLiteral("cell-editor-wish"), QStringLiteral("pool-editor-search"), QStringLiteral("pool-editor-create"),
            QStringLiteral("pool-editor-picked"), QStringLiteral("plan-legend")};
}

QWidget *buildPlanFormsGallery(int width)
{
    auto *page = new QWidget;
    galleryPageBackground(page);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(12, 12, 12, 12);
    auto *title = new QLabel(QStringLiteral("Plan: Formulare"));
    title->setFont(DesignTokens::of().textStyle(TextRole::HeadlineSmall).font());
    column->addWidget(title);
    const QList<QWidget *> sections{
        gallerySection(QStringLiteral("Dienstart"), new ShiftTypePicker(galleryShiftTypes(), 3, {})),
        gallerySection(QStringLiteral("Zeiten"), timesSection()),
        gallerySection(QStringLiteral("Stunden in der Schreibphase"), hoursSection(isWideWidth(width))),
        gallerySection(QStringLiteral("Hinweise"), noticesSection()),
        gallerySection(QStringLiteral("Nach dem Speichern"),
                       galleryColumn({new SaveFeedback(galleryReply(), false, [] {}, [] {}),
                                      new SaveFeedback(AssignmentChangeResponse(), true, {}, [] {})})),
        gallerySection(QStringLiteral("Nachbarmonat ohne Plan"), new NeighbourNoPlanView(QDate(2026, 4, 1), [] {}, [] {})),
    };
    const int columns = isWideWidth(width) ? 2 : 1;
    auto *grid = new QGridLayout;
    grid->setSpacing(8);
    // Fills the grid row by row: with two columns section 3 lands in row 1, column 1, and with one
    // column in row 3, column 0.
    for (qsizetype i = 0; i < sections.size(); ++i)
        grid->addWidget(sections.at(i), int(i / columns), int(i % columns));
    for (int c = 0; c < columns; ++c)
        grid->setColumnStretch(c, 1);
    column->addLayout(grid);
    // Takes up spare height below the grid, so the sections are not pulled apart in a tall window.
    column->addStretch(1);
    return page;
}

QImage renderPlanGalleryPage(const QString &page, QSize windowSize)
{
    // A switch for the whole application, turned on so that pictures do not catch an animation
    // halfway. The function has a single return at its end, so the switch is turned off again on
    // each path; an early return would have to do the same.
    ReducedMotion::setRequested(true);
    QImage picture;
    if (page == QStringLiteral("plan-forms")) {
        std::unique_ptr<QWidget> content(buildPlanFormsGallery(windowSize.width()));
        content->resize(windowSize);
        content->show();
        QApplication::processEvents();
        // Asked only after the first show and a pass of events, when the layout knows its real
        // width. Wrapped text makes the height depend on that width, so heightForWidth comes
        // before the size hint.
        const int needed = content->hasHeightForWidth() ? content->heightForWidth(windowSize.width())
                                                        : content->sizeHint().height();
        // The picture is never lower than the window but may be higher: if the forms need 1900 px
        // in a window of 800, the image is 1900 px high and nothing is cut off.
        content->resize(windowSize.width(), std::max(windowSize.height(), needed));
        content->show();
        picture = grabWindow(*content);
    } else if (planGalleryPages().contains(page)) {
        QWidget window;
        galleryPageBackground(&window);
        window.resize(windowSize);
        auto *title = new QLabel(QStringLiteral("Dienstplan · März 2026"), &window);
        title->setFont(DesignTokens::of().textStyle(TextRole::TitleLarge).font());
        title->move(16, 12);
        window.show();
        if (page == QStringLiteral("weeks-sheet")) {
            showWeeksSheet(&window, galleryScope(), kGalleryKey, kGalleryUser);
        } else if (page == QStringLiteral("plan-legend")) {
            showPlanLegend(&window, legendScope());
        } else if (page == QStringLiteral("cell-editor-type")) {
            // The three cell editors differ in plan and person only: the user's training entry,
            // the colleague's own time, and at station 6 an empty cell while the colleague is
            // writing.
            openCellEditor(&window, galleryScope(), kEditorKey, CellRef(kGalleryUser, kEditorDay));
        } else if (page == QStringLiteral("cell-editor-own-time")) {
            openCellEditor(&window, galleryScope(), kEditorKey, CellRef(8, kEditorDay));
        } else if (page == QStringLiteral("cell-editor-wish")) {
            openCellEditor(&window, galleryScope(), kWishKey, CellRef(kGalleryUser, kEditorDay));
        } else if (page.startsWith(QStringLiteral("pool-editor"))) {
            PoolDutyEditorOptions options;
            if (page == QStringLiteral("pool-editor-picked"))
                options.poolPersonId = 31;
            ModalOverlay *sheet = openPoolDutyEditor(&window, galleryScope(), kEditorKey, kEditorDay, options);
            // Lets the list of people arrive and the sheet build its fields before they are
            // searched by name.
            for (int i = 0; i < 4; ++i)
                QApplication::processEvents();
            if (page == QStringLiteral("pool-editor-create")) {
                // As typed into the search and taken as a new person.
                if (auto *search = sheet->findChild<QLineEdit *>(QStringLiteral("pool-search")))
                    search->setText(QStringLiteral("Anna Maria Huber"));
                // Looked up after the text is set, so the click comes with the name already in the
                // search field. If either widget is absent, its step is left out and the sheet is
                // drawn as it stands.
                if (auto *create = sheet->findChild<QPushButton *>(QStringLiteral("pool-create")))
                    create->click();
            }
        } else {
            // As after a quick save: "Details" closes the message and opens the panel.
            SnackBar *bar = showQuickSaveFeedback(&window, galleryReply());
            // Both remaining pages start from the same message; "quick-save" keeps it, and this
            // one presses its button to get to the panel.
            if (page == QStringLiteral("save-feedback")) {
                QMetaObject::invokeMethod(bar->findChild<QPushButton *>(QStringLiteral("snack-bar-action")), "click");
            }
        }
        // The picture has to be taken before the clean-up. The overlays and the message are then
        // closed while the window still exists, as it is destroyed at the end of this block.
        picture = grabWindow(window);
        for (ModalOverlay *overlay : ModalOverlay::openOverlays(&window))
            overlay->dismiss();
        hideCurrentSnackBar(&window);
    }
    ReducedMotion::setRequested(false);
    return picture;
}

void registerPlanGalleryPages(FeatureRegistry &registry)
{
    addGalleryPages(registry, planGalleryPages(), renderPlanGalleryPage);
}
