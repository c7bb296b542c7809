#pragma once
// One background photo: from the application's cloud catalogue, the seasonal set or a stock-photo
// search. Made blank and filled by a parser. Its archive keeps only imageURL, thumbnailImageURL,
// isNew and author (the stock-photo answer cache relies on no more); the other fields of a record
// read back are none or 0.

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
