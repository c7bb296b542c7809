#pragma once
// One background photo: from the application's cloud catalogue, the seasonal set or a stock-photo
// search. Made blank and filled by a parser. Its archive keeps every field, so a search answered
// from the stock-photo cache still credits its author and tracks its download; an archive written
// with only imageURL, thumbnailImageURL, isNew and author reads the others as none or 0. No field
// holds a key or client id (the tracking request adds it when it is sent).

#include "content/Forward.h"
#include "model/SCBStockImagesSource.h"
#include "platform/core/Archivable.h"

#include <memory>
#include <optional>
#include <string>

class SCBBackgroundImageObject : public core::Archivable {
public:
    SCBBackgroundImageObject() = default;

    std::string archiveClassName() const override { return "SCBBackgroundImageObject"; }
    void encode(core::KeyedArchiver& archiver) const override;
    void decode(core::KeyedUnarchiver& unarchiver) override;
    // The archived fields, in archive order (model/SCBArchiveFields.h).
    template <class Self, class Fields> static void archiveFields(Self& self, Fields& fields);

    std::optional<std::string> identifier;
    std::optional<std::string> thumbnailImageURL;
    std::optional<std::string> imageURL;
    bool isNew = false;
    int order = 0;
    std::optional<std::string> author;
    std::optional<std::string> attributionURL;
    std::optional<std::string> downloadLocation;
    SCBStockImagesSource imageSource = SCBStockImagesSourceNone;
};
