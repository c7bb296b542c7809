#pragma once
// The process-wide owner of the built-in text styles. The table lives in memory (no file is read):
// 25 badges, 7 ribbons, 13 side items, 76 style fonts and 54 presets. The display list holds 53 of
// them in a fixed order, plus the seasonal "MerryChristmas" at index 2 when the manager is made in
// December or January. Nothing changes the table once it is built.

#include "textstyles/SCBSlabTextStyle.h"

#include <memory>
#include <string>
#include <vector>

class SCBTextStylesManager {
public:
    // The one manager, made on first use with the current local month.
    static SCBTextStylesManager& sharedManager();

    // Builds the table as if made in `month` (1-12). The shared manager uses the clock's month;
    // tests make their own managers.
    explicit SCBTextStylesManager(int month);

    // The display list: the same list every call.
    const std::vector<SCBSlabTextStylePtr>& getTextStyles() const { return m_finalTextStylesArray; }

    // The style with exactly this name (case-sensitive), or the first style of the list when no
    // style has it. Never null.
    SCBSlabTextStylePtr getTextStyleWithName(const std::string* name) const;
    SCBSlabTextStylePtr getTextStyleWithName(const std::string& name) const {
        return getTextStyleWithName(&name);
    }

    // Every record of the table, in the order it was made (for checks of the table and the
    // decoration pictures).
    const std::vector<SCBSlabBadgePtr>& badges() const { return m_badges; }
    const std::vector<SCBSlabRibbonPtr>& ribbons() const { return m_ribbons; }
    const std::vector<SCBSlabLeftRightItemPtr>& leftRightItems() const { return m_leftRightItems; }
    const std::vector<SCBConstFontPtr>& styleFonts() const { return m_fonts; }
    // All 54 presets, the seasonal one included, whatever the month.
    const std::vector<SCBSlabTextStylePtr>& allPresets() const { return m_allPresets; }
    // Mistakes of the table found while building it (a preset naming a record that does not
    // exist); each is also logged. Empty for a sound table.
    const std::vector<std::string>& tableErrors() const { return m_tableErrors; }

    // Whether `name` names one of the bundled decoration pictures (badges, ribbons, side items,
    // ornaments, separators). Names read from archives must pass this before they are looked up.
    static bool isDecorationImageName(const std::string& name);

    // The seasonal months: December and January.
    static bool isSeasonalMonth(int month) { return month == 12 || month == 1; }

private:
    std::vector<SCBSlabBadgePtr> m_badges;
    std::vector<SCBSlabRibbonPtr> m_ribbons;
    std::vector<SCBSlabLeftRightItemPtr> m_leftRightItems;
    std::vector<SCBConstFontPtr> m_fonts;
    std::vector<SCBSlabTextStylePtr> m_allPresets;
    std::vector<SCBSlabTextStylePtr> m_finalTextStylesArray;
    std::vector<std::string> m_tableErrors;
};
