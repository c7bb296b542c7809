#pragma once
// One background photo: from the application's cloud catalogue, the seasonal set or a stock-photo
// search. Made blank and filled by a parser.

#include "content/SCBBlendMode.h"

#include <memory>
#include <optional>
#include <string>

class SCBBackgroundImageObject {
public:
    SCBBackgroundImageObject() = default;

    std::optional<std::string> identifier;
    std::optional<std::string> thumbnailImageURL;
    std::optional<std::string> imageURL;
    bool isNew = false;
    int order = 0;
    std::optional<std::string> author;
    std::optional<std::string> attributionURL;
    std::optional<std::string> downloadLocation;
    int imageSource = SCBStockImagesSourceNone; // an SCBStockImagesSource
};

using SCBBackgroundImageObjectPtr = std::shared_ptr<SCBBackgroundImageObject>;
