/*
 * Maps palette entries to the colour roles of the members section and hands them out as one
 * shared, constant set.
 */
#include "features/admin/members/member_colors.h"

#include "core/theme/palette.h"

namespace {

MemberColors makeMemberColors()
{
    MemberColors c;
    c.selectedRow = QColor(palette::kPaleBlue);
    c.orgAdminChip = QColor(palette::kNavy);
    c.employeeChip = QColor(palette::kSlate);
    c.accepted = QColor(palette::kGreen);
    c.open = QColor(palette::kAmber);
    c.exportHintFill = QColor(palette::kPaleBlue);
    c.exportHintBorder = QColor(palette::kFrostBlue);
    c.exportHintText = QColor(palette::kNavy);
    return c;
}

} // namespace

const MemberColors &memberColors()
{
    // Built on the first call and kept until exit, so callers may hold the reference.
    static const MemberColors colors = makeMemberColors();
    return colors;
}
