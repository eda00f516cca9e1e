#include "engine/ParameterTable.h"

// Checks on the table that would otherwise show up only in a host or a saved state.
namespace
{
constexpr bool idsAreUnique() noexcept
{
    for (std::size_t i = 0; i < parameterTable.size(); ++i)
        for (std::size_t j = i + 1; j < parameterTable.size(); ++j)
            if (std::string_view (parameterTable[i].id) == parameterTable[j].id)
                return false;
    return true;
}

// Hosts list the parameters group by group, so each group's rows must follow each other, in the groups' order.
constexpr bool groupsFollowInOrder() noexcept
{
    for (std::size_t i = 1; i < parameterTable.size(); ++i)
        if (parameterTable[i].group < parameterTable[i - 1].group)
            return false;
    return true;
}

constexpr bool defaultsLieInTheirRanges() noexcept
{
    for (const auto& row : parameterTable)
        if (row.defaultValue < row.range.start || row.defaultValue > row.range.end)
            return false;
    return true;
}

constexpr bool everyTrackedIdIsInTheTable() noexcept
{
    for (const auto* id : ParamIds::tracked)
        if (parameterIndex (id) == parameterTable.size()) // by index: a sanitized build can't compare pointers here
            return false;
    return true;
}
} // namespace

static_assert (idsAreUnique());
static_assert (groupsFollowInOrder());
static_assert (defaultsLieInTheirRanges());
static_assert (everyTrackedIdIsInTheTable());
