/*
 * Palette colours are mapped once to the meanings used by the rule screens and handed out as one
 * shared, read-only set.
 */
#include "features/admin/rules/rule_colors.h"

#include "core/theme/palette.h"

namespace {

RuleColors makeRuleColors()
{
    using namespace palette;
    // Each colour starts out invalid, so a field added to RuleColors needs a line here.
    RuleColors c;
    c.block = QColor(kDarkRed);
    c.squareOff = QColor(kBorderGrey);
    c.severityLabel = QColor(kInkSoft);
    c.offLabel = QColor(kGreyMid);
    c.ruleId = QColor(kGrey);
    c.name = QColor(kInk);
    c.summary = QColor(kSlate);
    c.rowSelectedFill = QColor(kPaleBlue);
    c.rowSelectedBar = QColor(kBrandBlue);
    c.unsavedDot = QColor(kAmber);
    c.customTag = QColor(kBrandBlue);
    c.unclearSelected = QColor(kMistGrey);
    c.segmentBorder = QColor(kBorderGrey);
    c.boxBorder = QColor(kBorderGrey);
    c.boxFill = QColor(kBandWhite);
    // The order is fill, border, text, as declared; swapped colours would still compile.
    c.amberPanel = {QColor(kCreamFill), QColor(kPanelAmberBorder), QColor(kHintBrown)};
    c.previewSuccess = {QColor(kPanelMint), QColor(kPanelMintBorder), QColor(kPanelGreenText)};
    c.previewNeutral = {QColor(kBandWhite), QColor(kBorderGrey), QColor(kInkSoft)};
    c.stepCircle = QColor(kBrandBlue);
    c.tileSelectedBorder = QColor(kBrandBlue);
    c.tileSelectedFill = QColor(kPaleBlue);
    c.tileBorder = QColor(kBorderGrey);
    c.tileDescription = QColor(kGrey);
    c.fieldError = QColor(kDarkRed);
    return c;
}

} // namespace

const RuleColors &ruleColors()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const RuleColors colors = makeRuleColors();
    return colors;
}
