#pragma once

// The one visual vocabulary of the program: every colour, text style, radius
// and spacing step that a screen or painter uses comes from here. Tokens are
// fixed values, so any two DesignTokens are interchangeable:
//
//   const DesignTokens &tokens = DesignTokens::of(this);
//   painter.setPen(tokens.severityText(finding.severity()));
//   const ShiftChipPalette chip = tokens.shiftChipPalette(type.code(), parseHexColor(type.color()));
//   label->setFont(DesignTokens::numeric(tokens.textStyle(TextRole::BodySmall)).font());

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <optional>

// Declared only: the tokens name it, and every widget includes this header.
enum class Severity;

class QPainter;
class QRegion;
class QWidget;

// The family the whole program writes in. It names the bundled IBM Plex Sans,
// whose default digits are tabular (see loadApplicationFonts).
inline constexpr char kUiFontFamily[] = "IBMPlexSans";

// A text style whose unset parts are inherited from the font it is applied to.
struct TextStyle {
    std::optional<QString> family;
    std::optional<qreal> pixelSize;      // logical pixels
    std::optional<int> weight;           // 100…900, as QFont::Weight
    std::optional<qreal> lineHeight;     // multiple of the size
    std::optional<qreal> letterSpacing;  // logical pixels
    std::optional<QColor> color;
    std::optional<bool> italic;
    bool tabularFigures = false;

    // The style laid over base. Tabular figures pick the UI family when the
    // style names none: Qt 6.4 cannot switch OpenType features, so tabular
    // digits come from the family whose default digits are tabular.
    [[nodiscard]] QFont font(const QFont &base = QFont()) const;
    // Line height in logical pixels for the font this style gives over base.
    [[nodiscard]] qreal lineHeightPixels(const QFont &base = QFont()) const;

    [[nodiscard]] TextStyle withPixelSize(qreal size) const;
    [[nodiscard]] TextStyle withWeight(int value) const;
    [[nodiscard]] TextStyle withColor(const QColor &value) const;

    bool operator==(const TextStyle &) const = default;
};

// The text roles of the theme, from the largest display text to the smallest label.
enum class TextRole {
    DisplayLarge,
    DisplayMedium,
    DisplaySmall,
    HeadlineLarge,
    HeadlineMedium,
    HeadlineSmall,
    TitleLarge,
    TitleMedium,
    TitleSmall,
    BodyLarge,
    BodyMedium,
    BodySmall,
    LabelLarge,
    LabelMedium,
    LabelSmall,
};

// Fill and text colour of a shift-type chip, in that order.
struct ShiftChipPalette {
    QColor fill;
    QColor text;

    bool operator==(const ShiftChipPalette &other) const
    {
        return fill.rgba() == other.fill.rgba() && text.rgba() == other.text.rgba();
    }
    // "ShiftChipPalette(#DCEBFB, #0E4A86)"
    [[nodiscard]] QString toString() const;
};

// The look of a card: fill, a border on all four sides and rounded corners.
struct CardDecoration {
    QColor color;
    QColor borderColor;
    qreal borderWidth = 1;
    qreal radius = 6;

    // Paints the card into rect, the border inside it.
    void paint(QPainter &painter, const QRectF &rect) const;
    // The same pixels where exposed lies: a part clear of the border and the
    // rounded corners is a plain fill, so a large card whose inside changes
    // is not traced along its edges again.
    void paint(QPainter &painter, const QRectF &rect, const QRegion &exposed) const;
    // The same look as style sheet declarations, for a QFrame that stands for a card.
    [[nodiscard]] QString styleSheet() const;
};

// The colours of the forms, notices and panels around the roster by use:
// notices in four tones, the shift-type options, the time box, the hours of
// the writing phase and the weeks against their maximum, the save feedback.
struct PanelColors {
    // Notices: fill, border and icon per tone.
    QColor infoFill, infoBorder, infoIcon;
    QColor warningFill, warningBorder, warningIcon;
    QColor violationFill, violationBorder, violationIcon;
    QColor successFill, successBorder, successIcon;
    // Shift-type options of the picker.
    QColor optionBorder, optionFill;
    QColor optionSelectedBorder, optionSelectedFill, optionCheck;
    // The framed box of own times.
    QColor timeBoxFill, timeBoxBorder;
    // Hours against the target: accent (bar), text and icon per state, the bar's track.
    QColor hoursRemainingAccent, hoursRemainingText, hoursRemainingIcon;
    QColor hoursReachedAccent, hoursReachedText;
    QColor hoursOverAccent, hoursOverText;
    QColor hoursTrack;
    QColor hoursReachedCardFill, hoursReachedCardBorder, hoursOverCardBorder;
    QColor hoursLink;  // "Meine Wochen" and its chevron
    // A week against its maximum: accent, fill and text per status.
    QColor weekOkAccent, weekOkFill, weekOkText;
    QColor weekNearAccent, weekNearFill, weekNearText;
    QColor weekOverAccent, weekOverFill, weekOverText;
    QColor weekFigure;   // work time of an ok week
    QColor weekLine;     // border and separators of the weeks card
    QColor quietText;    // partial-week notes and the counting note
    // Save feedback and the release note.
    QColor savedCheck;   // the check mark of a save without findings
    QColor alertFill;    // cards that report a violation (with violationCardBorder)
    QColor gavel;        // the release note's icon
    // The administration kit.
    QColor tagDefault;      // a tag chip without a colour of its own
    QColor swatchBorder;    // an unselected colour swatch
    QColor actionBarFill;   // the form pane's action bar
    QColor switchTrackOff;  // a toggle switch that is off
    QColor switchThumb;
    // Detail views of the roster and the staffing gap menu.
    QColor cellOkText;           // "Keine Auffälligkeiten …"
    QColor unknownTypeChip;      // the chip of a shift type the plan does not list
    QColor noteFill, noteText;   // PanelNote
    QColor keyCapFill, keyCapBorder;  // the keys of the guide's shortcut lines
    QColor afterReleaseFill, afterReleaseBorder, afterReleaseDot, afterReleaseTitle;
    QColor staffingOkCheck;      // a met requirement in the day's table
    QColor gapHeading;           // the heading of a gap's actions and the menu's rule line
    QColor overdueText;          // an overdue planning deadline
    QColor tabSelectedText, tabUnderline, tabCountFill, tabCountText;
    QColor marketAccent, poolAccent, tileDisabled;
    // Administration sections: the default colours of new shift types per
    // category (free also for a category outside the list), the selected
    // row of a section list and the amber of a missing station admin.
    QColor shiftDefaultDay, shiftDefaultNight, shiftDefaultOnCall, shiftDefaultTraining, shiftDefaultAbsence,
        shiftDefaultFree;
    QColor adminSelectedRow;
    QColor adminAmber;
    // Time off: the preview of what a request credits, plain and with an error.
    QColor timeOffPreviewFill, timeOffPreviewBorder, timeOffPreviewIcon, timeOffPreviewDetail;
    QColor timeOffPreviewErrorFill, timeOffPreviewErrorBorder, timeOffPreviewErrorIcon, timeOffPreviewErrorDetail;
};

// The colour roles of the light scheme, seeded from the brand blue.
struct ColorScheme {
    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor secondary;
    QColor onSecondary;
    QColor secondaryContainer;
    QColor onSecondaryContainer;
    QColor tertiary;
    QColor onTertiary;
    QColor error;
    QColor onError;
    QColor errorContainer;
    QColor onErrorContainer;
    QColor surface;
    QColor surfaceBright;
    QColor surfaceDim;
    QColor surfaceContainerLowest;
    QColor surfaceContainerLow;
    QColor surfaceContainer;
    QColor surfaceContainerHigh;
    QColor surfaceContainerHighest;
    QColor onSurface;
    QColor onSurfaceVariant;
    QColor outline;
    QColor outlineVariant;
    QColor inverseSurface;
    QColor onInverseSurface;
    QColor inversePrimary;
    QColor shadow;
    QColor surfaceTint;
    QColor scrim;
};

// The roster grid's colours by use: member, header, name and difference
// cells, the staffing footer, the pool rows and the marks inside cells.
struct RosterColors {
    // Cells and lines.
    QColor plainFill;        // any cell without a state of its own
    QColor ownRowFill;       // the signed-in user's row
    QColor weekendFill;      // member cells of weekends and holidays
    QColor neighbourFill;    // neighbour-month cells and headers
    QColor bandFill;         // group heading band, footer cells without problem
    QColor line;             // 1 px lines between cells
    QColor frame;            // lines of the header row and the name column
    QColor separator;        // 2 px line between the month and a neighbour column
    QColor missingHatch;     // hatch of a neighbour month without plan
    QColor selection;        // frame of the selected cell
    // Day headers.
    QColor todayBlue;        // today's weekday and day number, its band, the selected day
    QColor holidayRed;       // weekday of a weekend day or holiday
    QColor holidayBand;      // band under a weekend day or holiday
    QColor holidayFill;      // header of a weekend day or holiday
    QColor selectedDayFill;  // header of the selected day
    QColor headerText;       // weekday, corner and column labels
    QColor neighbourText;    // texts of neighbour-month headers
    QColor dayNumber;        // day of the month
    // Names and balances.
    QColor nameText;
    QColor subtitleText;
    QColor positionText;     // the writing position number
    QColor headingText;      // group heading labels
    QColor toneText;         // a plain balance
    QColor pendingText;      // a balance while the person still writes
    QColor warningToneFill;
    QColor warningToneText;
    QColor violationToneFill;
    QColor violationToneText;
    // Row tags.
    QColor tagDone;
    QColor tagWritingFill;
    QColor tagWritingText;
    QColor tagUnclearText;
    QColor tagUnclearFrame;
    QColor tagSkipped;
    // Marks inside member cells.
    QColor noteCorner;       // note corner; shift chip without shift type
    QColor sickRed;          // the "K" chip when no sick rule applies
    QColor afterRelease;     // dot of a duty changed after release
    QColor swapBlue;         // swap icon, border of an open swap
    QColor openSwapFill;
    QColor appliedSwapFill;
    QColor timeOffInk;       // time-off badge: border of a request, fill of a decision
    QColor timeOffRequestText;
    QColor timeOffDecidedText;
    QColor timeOffRequestFill;
    // Staffing footer.
    QColor staffingMet;      // check mark of a fulfilled day
    QColor staffingEmpty;    // "–" of a day without requirement
    QColor gapRed;           // round gap button
    QColor marketBlue;       // "Markt" button of a fully offered gap
    QColor gapButtonText;    // plus and "Markt"
    QColor focusFrame;       // keyboard focus frame of a gap button
    QColor badgeMetText;
    QColor badgeMetFill;
    QColor badgeMetBorder;
    QColor badgeGapText;
    QColor badgeGapFill;
    QColor badgeGapBorder;
    // Pool rows.
    QColor poolFill;
    QColor poolHoverFill;    // a tappable pool day cell under the pointer
    QColor poolBar;          // 2 px bar above the first pool row
    QColor poolText;         // pool texts, chip text, "Pool" under a check mark
    QColor poolChipStroke;
    QColor poolChipFill;
    QColor poolGhostStroke;  // the dashed "+" of the add row
};

// The plan review's colours: the tones of the staffing day card, the
// severity filter chips, the writing-order banner.
struct ReviewColors {
    // Tones of a staffing verdict: text, background and dot (the check mark when fulfilled).
    QColor violationText, violationFill, violationDot;
    QColor warningText, warningFill, warningDot;
    QColor fulfilledText, fulfilledFill, fulfilledMark;
    QColor staffDot;         // a filled dot of staff within the bound
    QColor coveredWindow;    // covered part of a window bar
    QColor windowOutline;
    // Severity filter chips that are switched off.
    QColor chipOffBorder, chipOffText;
    // Findings list.
    QColor groupBand, groupLine;
    // Writing-order banner.
    QColor ownTurnStrip;     // the narrow own-turn strip (white content)
    QColor ownGroupFill;     // the own group's line in the narrow grouped banner
};

// The plan history by use: badges by tone, milestone bars, timeline nodes,
// the summary tile after release, the selected filter chip and avatars.
struct HistoryColors {
    // Badges: fill, border and text per tone (after release, swap, time off).
    QColor afterReleaseFill, afterReleaseBorder, afterReleaseText;
    QColor swapFill, swapBorder, swapText;
    QColor timeOffFill, timeOffBorder, timeOffText;
    // Milestone bars: a status change (green) and a writing turn (grey).
    QColor statusInk, statusFill, statusBorder;
    QColor writingInk, writingFill, writingBorder;
    // Timeline nodes: icon circle fill and icon, and the ring dot, by kind.
    QColor nodeSwapFill, nodeSwapIcon, ringSwap;
    QColor nodeQuietFill, nodeQuietIcon, ringQuiet;   // start and writing
    QColor nodeStatusFill, nodeStatusIcon, ringStatus;
    QColor nodeEditFill, nodeEditIcon, ringEdit;      // edit and delete
    QColor nodeLateFill, nodeLateIcon, ringLate;      // edit and delete after release
    QColor line;             // the timeline's joining line
    QColor unknownCode;      // chip of a code the plan does not know
    QColor emptyOutline;     // dashed outline of an empty value
    QColor boxFill, boxBorder; // the light boxes of changes and comments
    QColor commentText;
    QColor chipSelectedBorder, chipSelectedFill;
    QColor avatars[4];       // by the name's length modulo 4
};

// The plan-change log (features/activity): the pills' tones as fill, border
// and text, and the colour of each kind's badge and icon.
struct LogColors {
    // Pills of the cards, the detail and the station table; the after-release
    // tag and the open requests' "Deine Antwort" take the shortened tone.
    QColor moreFill, moreBorder, moreText;              // more hours
    QColor shortenedFill, shortenedBorder, shortenedText;
    QColor deletedFill, deletedBorder, deletedText;     // deleted duties and rejected changes
    QColor neutralFill, neutralBorder, neutralText;     // ±0 h, swaps, other request states
    QColor timeOffFill, timeOffBorder, timeOffText;
    QColor vacationFill, vacationBorder, vacationText;
    QColor sickFill, sickBorder, sickText;
    // Kind badges of the cards and icons of the open requests.
    QColor kindEntered;      // also a cover and a changed duty
    QColor kindExtended;     // also a sick report ended and a released plan
    QColor kindShortened;
    QColor kindDeleted;      // also a sick report
    QColor kindSwapped;
    QColor kindTimeOff;
    QColor kindVacation;
    QColor kindQuiet;        // a revoked time off and an unknown kind
    // The summary line: normal, struck and muted spans; the own-time box.
    QColor lineText, lineStruck, lineMuted;
    QColor ownTimeFill, ownTimeText, ownTimeNightText;
    // The date tile: fill, weekday on weekdays and on weekends, day figure.
    QColor dateTileFill, dateTileWeekday, dateTileWeekend, dateTileDay;
};

// The own-shift views by meaning: cards by state, the next-shift card, the
// colleague chips, the month calendar's days, the sick entry and the day actions.
struct MyShiftsColors {
    QColor ink;              // dark text of titles and day numbers
    QColor muted;            // grey text: weekdays, past days, free entries, counts
    QColor accent;           // today, the selected day's ring, open swaps, the enter action
    QColor weekendText;      // Saturday, Sunday and holidays
    QColor neighbourNumber;  // day numbers of the neighbouring months
    QColor selectedFill;     // the selected calendar day
    QColor ownTimeFill, ownTimeNightFill;  // squares of own times
    QColor freeFill;         // square of a free entry
    QColor cardBorder, pastBorder, pastFill;
    QColor nextBorder, nextBandFill, nextBandText, nextDot;
    QColor progressTrack, progressBar;
    QColor chipFill, chipBorder, chipText, chipDash, chipOverlapText;
    QColor okCheck;          // "Keine Regelverstöße"
    QColor sickFill, sickBorder, sickBadgeFill, sickTitle;
    QColor hintFill, hintBorder, hintText, hintQuiet;
    QColor actionEnter, actionSwap, actionTimeOff, actionVacation, actionHistory;
};

// The notification centre: the meaning of each type's icon, and the tile's marks.
struct NotificationColors {
    QColor info;       // a request or a piece of information (blue)
    QColor granted;    // something granted or done (green)
    QColor refused;    // something refused or revoked (red)
    QColor attention;  // something that needs attention (amber)
    QColor closed;     // something withdrawn or closed (grey)
    QColor timeOff;    // a time-off request (slate blue)
    QColor sickness;   // sickness (dark red)
    QColor unreadDot;
    QColor highAccent;     // the left line of an important notification
    QColor highTint;       // its background while unread
    QColor importantFill, importantText;  // the "Wichtig" badge
    QColor swipeFill, swipeText;          // behind a tile swiped to delete
};

// The cards of the administration overview: the text colours of fine, of
// needs attention and of too many, the states of a staffed day, the sick
// note, the card borders and the writing bar.
struct OverviewColors {
    QColor fineText, attentionText, excessText, quietText;
    QColor ink;                       // card titles
    QColor cardBorder, highlightBorder;
    QColor okFill, okBorder, okText;
    QColor shortFill, shortBorder, shortText;
    QColor overFill, overBorder, overText;
    QColor noPlanFill, noPlanBorder, noPlanText;
    QColor weekendText;               // "Sa" and "So" of the staffing cells
    QColor sickFill, sickBorder, sickText;
    QColor link;                      // links and the writing bar
    QColor barTrack;
    QColor tileFill;                  // the tile behind the new colleagues' icon
    QColor pillBorder;                // "Nicht begonnen"
};

class DesignTokens final {
public:
    // The tokens of the installed theme; tokens hold no state, so without a
    // theme (tests, tools) the default instance has the same values.
    [[nodiscard]] static const DesignTokens &of(const QWidget *context = nullptr);

    // Severity of rule findings: text, ring and fill, the same on every screen.
    [[nodiscard]] QColor severityText(Severity severity) const;
    [[nodiscard]] QColor severityRing(Severity severity) const;
    [[nodiscard]] QColor severityFill(Severity severity) const;
    // Roster cell marks: none for info and for no severity (the cell keeps its look).
    [[nodiscard]] std::optional<QColor> cellFill(std::optional<Severity> severity) const;
    [[nodiscard]] std::optional<QColor> cellRing(std::optional<Severity> severity) const;

    // The roster grid's colours.
    [[nodiscard]] const RosterColors &roster() const;

    // Primary buttons that a screen paints itself.
    [[nodiscard]] QColor primaryButton() const;
    // Border of cards that report a violation.
    [[nodiscard]] QColor violationCardBorder() const;
    // Weekend days in month calendars.
    [[nodiscard]] QColor weekendCellFill() const;
    // Days of the neighbouring months in month calendars.
    [[nodiscard]] QColor neighbourFill() const;
    // The animated loading mark: two accent cells, the band and the other cells.
    [[nodiscard]] QColor markBlue() const;
    [[nodiscard]] QColor markGreen() const;
    [[nodiscard]] QColor markBand() const;
    [[nodiscard]] QColor markCell() const;

    // Avatar background of a colleague; callers pass the user id so a colleague keeps one colour.
    [[nodiscard]] QColor colleagueAvatar(qint64 n) const;

    // Chip colours for a shift type: the fixed palettes for known code and colour pairs,
    // otherwise the computed one.
    [[nodiscard]] ShiftChipPalette shiftChipPalette(const QString &code, const QColor &color) const;
    [[nodiscard]] static ShiftChipPalette shiftChipPaletteFor(const QColor &color);

    // A copy of style (or of a plain inheriting style) with tabular figures on.
    [[nodiscard]] static TextStyle numeric(const std::optional<TextStyle> &style = std::nullopt);
    // Defaults: white fill, 1-pixel border in the outline colour, radius 6.
    [[nodiscard]] CardDecoration cardDecoration(std::optional<QColor> color = std::nullopt,
                                                std::optional<QColor> borderColor = std::nullopt,
                                                std::optional<qreal> radius = std::nullopt) const;

    // The theme's text styles, all in the UI family with tabular figures.
    [[nodiscard]] TextStyle textStyle(TextRole role) const;

    [[nodiscard]] const ColorScheme &scheme() const;
    // The forms, notices and panels around the roster.
    [[nodiscard]] const PanelColors &panels() const;
    // The plan review's tones, chips and banners.
    [[nodiscard]] const ReviewColors &review() const;
    // The plan history's badges, bars, nodes and chips.
    [[nodiscard]] const HistoryColors &history() const;
    // The plan-change log's pills, badges and summary lines.
    [[nodiscard]] const LogColors &log() const;
    // The own-shift views.
    [[nodiscard]] const MyShiftsColors &myShifts() const;
    // The notification centre's icons and tiles.
    [[nodiscard]] const NotificationColors &notifications() const;
    // The cards of the administration overview.
    [[nodiscard]] const OverviewColors &overview() const;

    // Semantic colours of the frame.
    [[nodiscard]] QColor pageBackground() const;     // behind every page
    [[nodiscard]] QColor canvas() const;             // cards, sheets, dialogs, menus
    [[nodiscard]] QColor divider() const;            // dividers and disabled borders
    [[nodiscard]] QColor border() const;             // the common border of controls and cards
    [[nodiscard]] QColor textPrimary() const;        // body text
    [[nodiscard]] QColor textSecondary() const;      // secondary text, icons, labels
    [[nodiscard]] QColor textDisabled() const;       // hints, disabled text, unticked marks
    [[nodiscard]] QColor textOnAccent() const;       // text on filled buttons, badges, snack bars
    [[nodiscard]] QColor dialogContentText() const;  // the body text of dialogs
    [[nodiscard]] QColor floatingLabel() const;      // floating field labels, selected chip text
    [[nodiscard]] QColor fieldError() const;         // error borders of input fields
    [[nodiscard]] QColor fieldErrorText() const;     // error texts below input fields
    [[nodiscard]] QColor snackBarAction() const;     // action text on snack bars
    // Interaction overlays, the brand blue at low opacity.
    [[nodiscard]] QColor hoverOverlay() const;
    [[nodiscard]] QColor focusOverlay() const;
    [[nodiscard]] QColor highlightOverlay() const;
    [[nodiscard]] QColor splashOverlay() const;
    // Scroll bar thumbs.
    [[nodiscard]] QColor scrollThumb() const;

    // Corner radii in logical pixels.
    static constexpr int kRadius = 6;        // buttons, cards, fields, dialogs, menus
    static constexpr int kRadiusSmall = 4;   // chips, tooltips, check boxes, scroll bars
    static constexpr int kRadiusSheet = 12;  // top corners of bottom sheets
    // Spacing scale in logical pixels, for margins, spacings and gaps. The
    // steps with two names lie between those two (kSpaceSM: between S and M).
    static constexpr int kSpaceXxs = 2;
    static constexpr int kSpaceXs = 4;
    static constexpr int kSpaceXsS = 6;
    static constexpr int kSpaceS = 8;
    static constexpr int kSpaceSM = 10;
    static constexpr int kSpaceM = 12;
    static constexpr int kSpaceML = 14;
    static constexpr int kSpaceL = 16;
    static constexpr int kSpaceLXl = 20;
    static constexpr int kSpaceXl = 24;
    static constexpr int kSpaceXxl = 32;
    // Borders and divider lines; also the inset that keeps content off a 1-pixel border.
    static constexpr int kLineWidth = 1;
    static constexpr int kScrollBarThickness = 6;
    // Heights of controls (buttons, fields, tappable rows).
    static constexpr int kControlHeightS = 32;   // compact buttons and rows inside cards
    static constexpr int kControlHeightM = 36;   // secondary buttons, segments, search fields
    static constexpr int kControlHeight = 40;    // buttons and fields of forms and pages
    static constexpr int kTouchTarget = 44;      // the least a row or button gets that a finger taps
    static constexpr int kControlHeightL = 48;   // the main action of a page or form
    // Icon sizes, square.
    static constexpr int kIconXs = 14;   // beside small text and inside chips
    static constexpr int kIconS = 16;    // beside body text
    static constexpr int kIconM = 18;    // in rows, hints and fields
    static constexpr int kIconL = 20;    // in buttons, icon buttons and a row's chevron
    static constexpr int kIconXl = 22;   // back buttons and the leading icons of list entries
    static constexpr int kIconXxl = 24;  // the marks heading cards, banners and tiles
    // Widths of centred columns, sheets and dialogs.
    static constexpr int kListColumnWidth = 720;    // a list or detail cards alone on a page
    static constexpr int kFormColumnWidth = 640;    // a form or detail page of its own
    static constexpr int kSheetWidth = 520;         // side sheets and wide dialogs
    static constexpr int kDialogWidth = 480;        // dialogs
    static constexpr int kNarrowColumnWidth = 420;  // narrow dialogs, empty states, the sign-in form
    // The widest a page's content column grows (PageFrame).
    static constexpr int kPageColumnWidth = 760;
};

// Colours the server stores as text: "#RRGGBB", "RRGGBB" or "AARRGGBB" (with or
// without "#"). Anything unreadable, and no text, gives the neutral grey #7C8FA3.
[[nodiscard]] QColor parseHexColor(const std::optional<QString> &text);
// "#RRGGBB" in upper case; alpha is dropped.
[[nodiscard]] QString colorToHex(const QColor &color);
// White on dark colours, else the body text colour.
[[nodiscard]] QColor contrastingTextColor(const QColor &color);

// WCAG 2.0 relative luminance of the colour's red, green and blue (alpha ignored).
[[nodiscard]] double relativeLuminance(const QColor &color);
// WCAG contrast ratio, 1 to 21.
[[nodiscard]] double contrastRatio(const QColor &a, const QColor &b);
