#pragma once
// One font of the text-style table or of the watermark font table, with the flags that tell the
// text-style engine what may be done with text set in it. A fresh font may carry ornament items at
// its line ends and is listed at 20 points; every other flag starts NO. A font read from an archive
// takes every field from its key: a missing key reads as none, NO or 0, not as these defaults.

#include "content/Forward.h"
#include "platform/core/Archivable.h"

#include <memory>
#include <optional>
#include <string>

class SCBFont : public core::Archivable {
public:
    SCBFont() = default;

    std::string archiveClassName() const override { return "SCBFont"; }
    void encode(core::KeyedArchiver& archiver) const override;
    void decode(core::KeyedUnarchiver& unarchiver) override;
    // The archived fields, in archive order (model/SCBArchiveFields.h).
    template <class Self, class Fields> static void archiveFields(Self& self, Fields& fields);

    std::optional<std::string> name; // display name; only named fonts are listed to the user
    std::optional<std::string> postScriptName;
    bool curvable = false;
    bool ribbonable = false;
    bool leftRightItemable = true;
    bool alwaysUpperCase = false;
    bool alwaysLowerCase = false;
    bool canBeUsedInWatermarks = false; // kept and archived; nothing reads it
    int defaultListingSize = 20;
};
